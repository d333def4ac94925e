#ifndef CAD_READER_CAD_RESULT_H
#define CAD_READER_CAD_RESULT_H
#include "byte_buffer.h"
#include "cad_reader.h"

cad_result failure(const char *text);
/* Takes ownership of an allocated error text. */
cad_result failure_owned(char *text);
/* Takes the buffer's bytes; a buffer whose growth failed becomes "out of memory". */
cad_result success(byte_buffer *b);
/* The size check every operation makes first, or NULL. */
const char *size_failure(size_t size);

#endif
