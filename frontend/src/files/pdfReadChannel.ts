/**
 * Reading PDFs in a worker of their own: the worker runs the whole reading
 * (the library's parsing and the line assembly) and hands the page thread one
 * finished extract per file, instead of every page's text items crossing the
 * thread boundary one message at a time.
 */
import { PdfReadCancelledError, type PdfTextExtract } from './pdfExtract';
import { packExtract, unpackExtract, type PackedExtract } from './pdfExtractPacking';

/** How a reading goes: `signal` stops it, failing with `PdfReadCancelledError`. */
export interface PdfReadOptions {
  readonly signal?: AbortSignal;
}

/** A reading of one PDF's bytes into its extract. */
export type PdfRead = (bytes: ArrayBuffer | Uint8Array, options?: PdfReadOptions) => Promise<PdfTextExtract>;

/** One end of the channel: a worker, the worker's own scope, or a message port. */
export interface PdfReadPort {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: { readonly data: unknown }) => void) | null;
}

/** The reading worker as the page thread holds it. */
export interface PdfReadWorker extends PdfReadPort {
  onerror: ((event: unknown) => void) | null;
  terminate(): void;
}

/**
 * When a reading's steps happened, in milliseconds since the epoch (both
 * threads' clocks share it): the worker's start and its code loaded, the
 * bytes sent and taken in, the extract answered and taken in (unpacked).
 */
export interface PdfReadTimes {
  readonly workerStarted: number;
  readonly workerReady: number;
  readonly bytesSent: number;
  readonly bytesTaken: number;
  readonly answered: number;
  readonly answerTaken: number;
}

/** Now, on the clock the page thread and the worker share. */
const sharedNow = () => performance.timeOrigin + performance.now();

// Every message of ours carries `pdfRead`, the reading's number: the library, running in the
// same worker, posts its own messages on the same scope, and those are passed over.
type Request = { readonly pdfRead: number; readonly bytes: Uint8Array } | { readonly pdfRead: number; readonly cancel: true };
type WorkerTimes = Pick<PdfReadTimes, 'workerReady' | 'bytesTaken' | 'answered'>;
type Answer =
  | { readonly pdfRead: number; readonly extract: PackedExtract; readonly times: WorkerTimes }
  | { readonly pdfRead: number; readonly failure: { readonly name: string; readonly message: string } };

const isOurs = (data: unknown): data is { pdfRead: number } =>
  typeof data === 'object' && data !== null && typeof (data as { pdfRead?: unknown }).pdfRead === 'number';

/**
 * Answers the reading requests that arrive on `port` with `read` (the
 * worker's side). Readings run side by side; a cancelled one answers with
 * the cancellation.
 */
export function servePdfReads(port: PdfReadPort, read: PdfRead): void {
  const running = new Map<number, AbortController>();
  const workerReady = sharedNow();
  port.onmessage = ({ data }) => {
    if (!isOurs(data)) return;
    const request = data as Request;
    if ('cancel' in request) {
      running.get(request.pdfRead)?.abort();
      return;
    }
    const controller = new AbortController();
    running.set(request.pdfRead, controller);
    const bytesTaken = sharedNow();
    read(request.bytes, { signal: controller.signal }).then(
      (extract) => {
        const times = { workerReady, bytesTaken, answered: sharedNow() };
        const { packed, transfer } = packExtract(extract);
        port.postMessage({ pdfRead: request.pdfRead, extract: packed, times } satisfies Answer, transfer);
      },
      (error: unknown) => {
        const { name, message } = error instanceof Error ? error : new Error(String(error));
        port.postMessage({ pdfRead: request.pdfRead, failure: { name, message } } satisfies Answer);
      },
    ).finally(() => running.delete(request.pdfRead));
  };
}

/** The failure as the page thread raises it: the same kind and the same message for the user. */
function failureOf({ name, message }: { name: string; message: string }): Error {
  if (name === 'PdfReadCancelledError') return new PdfReadCancelledError();
  const error = new Error(message);
  if (name !== 'Error') error.name = name;
  return error;
}

const workerStopped = 'Reading the PDF failed: the PDF reader stopped.';

/** A reading in a worker, with the worker's start ahead of the file. */
export type PdfReading = PdfRead & {
  /**
   * Starts the worker (and the library's loading in it) ahead of a reading,
   * when a PDF is on its way; it ends again when no reading has begun there
   * after `preparedWorkerIdleMs`.
   */
  prepare(): void;
};

/** How long a worker started ahead of a reading waits for one before it ends. */
export const preparedWorkerIdleMs = 20000;

/**
 * The page thread's side: a reading function that hands each PDF to a worker
 * that `start` makes when a reading begins and none runs. The worker is ended
 * once no reading runs there any more: its library and what it loaded for the
 * file would otherwise stay in memory for the rest of the session. A reading
 * stopped by its signal fails at once with `PdfReadCancelledError`, and ends
 * the worker as well unless other readings run there, so a library stuck on a
 * damaged file is stopped too.
 */
export function pdfReadingInWorker(start: () => PdfReadWorker, noteTimes?: (times: PdfReadTimes) => void): PdfReading {
  let worker: PdfReadWorker | undefined;
  let workerStarted = 0;
  let idle: ReturnType<typeof setTimeout> | undefined;
  const waiting = new Map<number, { sent: number; resolve(extract: PdfTextExtract): void; reject(error: Error): void }>();
  let nextRead = 1;

  const keepWaiting = () => {
    if (idle !== undefined) clearTimeout(idle);
    idle = undefined;
  };

  const stop = (failure: Error | undefined) => {
    keepWaiting();
    if (!worker) return;
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
    worker = undefined;
    const left = [...waiting.values()];
    waiting.clear();
    if (failure) for (const read of left) read.reject(failure);
  };

  const running = (): PdfReadWorker => {
    if (worker) return worker;
    workerStarted = sharedNow();
    const started = start();
    started.onmessage = ({ data }) => {
      if (!isOurs(data)) return;
      const answer = data as Answer;
      const read = waiting.get(answer.pdfRead);
      if (!read) return;
      waiting.delete(answer.pdfRead);
      const startedAt = workerStarted;
      if (waiting.size === 0) stop(undefined);
      if ('extract' in answer) {
        const extract = unpackExtract(answer.extract);
        noteTimes?.({ workerStarted: startedAt, bytesSent: read.sent, answerTaken: sharedNow(), ...answer.times });
        read.resolve(extract);
      } else read.reject(failureOf(answer.failure));
    };
    started.onerror = () => stop(new Error(workerStopped));
    worker = started;
    return started;
  };

  const read: PdfRead = (bytes, options = {}) => {
    const { signal } = options;
    if (signal?.aborted) return Promise.reject(new PdfReadCancelledError());
    const id = nextRead++;
    keepWaiting();
    const target = running();
    // Our own copy goes over to the worker, so the caller's bytes stay as they were.
    const copy = new Uint8Array(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
    return new Promise<PdfTextExtract>((resolve, reject) => {
      const onAbort = () => {
        if (!waiting.delete(id)) return;
        reject(new PdfReadCancelledError());
        if (waiting.size === 0) stop(undefined);
        else target.postMessage({ pdfRead: id, cancel: true } satisfies Request);
      };
      const settle = () => signal?.removeEventListener('abort', onAbort);
      const sent = sharedNow();
      waiting.set(id, {
        sent,
        resolve: (extract) => (settle(), resolve(extract)),
        reject: (error) => (settle(), reject(error)),
      });
      signal?.addEventListener('abort', onAbort, { once: true });
      target.postMessage({ pdfRead: id, bytes: copy } satisfies Request, [copy.buffer]);
    });
  };
  const prepare = () => {
    if (worker) return;
    running();
    idle = setTimeout(() => stop(undefined), preparedWorkerIdleMs);
  };
  return Object.assign(read, { prepare });
}
