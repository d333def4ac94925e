// Converts one DWG drawing to DXF: in = the DWG bytes, out = {bytes} or {error}.
import { browserCadReader } from './cad_modules_browser.ts';
import { answerConvert } from './cad_worker_requests.ts';
import { answerEachRequest } from './worker_port.ts';

const reader = browserCadReader();
answerEachRequest((data) => answerConvert(reader, data));
