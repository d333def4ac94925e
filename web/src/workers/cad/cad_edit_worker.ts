// Lists or rewrites the texts of one drawing: {op "list" | "apply", ...} in, {json} | {file, dxf} | {error} out.
import { browserCadReader } from './cad_modules_browser.ts';
import { answerEdit, type CadEditRequest } from './cad_worker_requests.ts';
import { answerEachRequest } from './worker_port.ts';

const reader = browserCadReader();
answerEachRequest((data) => answerEdit(reader, data as CadEditRequest));
