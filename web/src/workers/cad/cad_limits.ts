/** The largest drawing any CAD reader accepts (64 MiB). */
export const CAD_SIZE_LIMIT = 67_108_864;
