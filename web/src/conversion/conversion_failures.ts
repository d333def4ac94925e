import { READER_FAILURES } from '../documents/reader_failures';
import { keyedFailureText } from '../i18n/translate';
import { DECODE_FAILED, ENCODE_FAILED, NO_CANVAS, READ_FAILED } from './image_convert';

// The readers' failures and the picture converter's.
export const conversionFailureText = keyedFailureText([...READER_FAILURES, DECODE_FAILED, NO_CANVAS, ENCODE_FAILED, READ_FAILED]);
