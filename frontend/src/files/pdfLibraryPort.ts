/**
 * The reading library's two halves (its document interface and its parsing
 * part) on one thread, joined by a pair of ports of our own. Each message
 * still reaches the other half as a copy, as across a thread, since the
 * library goes on changing what it has posted; but the copy of plain data is
 * made in script, where the library's own same-thread port serializes and
 * parses every message, which in the web view's engine costs a tenth of a
 * long reading.
 */
import type { PdfLibrary } from './pdfReader';

const nativeClone = globalThis.structuredClone;

/**
 * A copy of `value` as a message carries it: plain objects (with their own
 * enumerable properties, on the ordinary prototype) and arrays copied
 * through, shared and circular parts kept so, buffers in `transfer` handed
 * over as they are; anything else is structured-cloned, which also refuses
 * what cannot be posted.
 */
export function copyMessage(value: unknown, transfer: readonly unknown[] = []): unknown {
  const copies = new Map<object, unknown>();
  const copy = (item: unknown): unknown => {
    if (typeof item === 'function') return nativeClone(item);
    if (typeof item !== 'object' || item === null) return item;
    const known = copies.get(item);
    if (known !== undefined) return known;
    if (Array.isArray(item) && Object.getPrototypeOf(item) === Array.prototype) {
      const out: unknown[] = new Array(item.length);
      copies.set(item, out);
      // Holes stay holes.
      for (let i = 0; i < item.length; i++) if (i in item) out[i] = copy(item[i]);
      return out;
    }
    const proto: unknown = Object.getPrototypeOf(item);
    if (proto !== Object.prototype && proto !== null) {
      const given = ArrayBuffer.isView(item) ? item.buffer : item;
      const out = transfer.includes(given) ? item : nativeClone(item);
      copies.set(item, out);
      return out;
    }
    const out: Record<string, unknown> = {};
    copies.set(item, out);
    for (const key of Object.keys(item)) {
      const field = copy((item as Record<string, unknown>)[key]);
      // A key named like the prototype's accessor is an own field of the copy, as it was of the original.
      if (key === '__proto__') Object.defineProperty(out, key, { value: field, writable: true, enumerable: true, configurable: true });
      else out[key] = field;
    }
    return out;
  };
  return copy(value);
}

type Listener = (event: { data: unknown }) => void;

/** One end of the pair: what it posts reaches the other end's listeners, copied, after the running task's promises. */
class CopyingPort {
  other: CopyingPort | undefined;
  private readonly listeners = new Set<Listener>();

  postMessage(message: unknown, transfer?: readonly unknown[]): void {
    const data = copyMessage(message, transfer);
    const other = this.other;
    void Promise.resolve().then(() => {
      if (other) for (const listener of [...other.listeners]) listener.call(other, { data });
    });
  }

  addEventListener(type: string, listener: Listener, options?: { signal?: AbortSignal }): void {
    if (type !== 'message' || options?.signal?.aborted) return;
    this.listeners.add(listener);
    options?.signal?.addEventListener('abort', () => this.listeners.delete(listener), { once: true });
  }

  removeEventListener(type: string, listener: Listener): void {
    if (type === 'message') this.listeners.delete(listener);
  }

  terminate(): void {
    this.listeners.clear();
    this.other = undefined;
  }
}

/** The parts of the library's two halves that joining them needs. */
export interface PdfLibraryHalves {
  readonly api: PdfLibrary & { PDFWorker: new (options: { port: unknown; verbosity?: unknown }) => { destroy(): void } };
  readonly parsing: { WorkerMessageHandler: { initializeFromPort(port: unknown): void } };
}

/**
 * The library with its parsing part on this thread: each document gets a
 * pair of copying ports, the parsing part served on one end and the document
 * interface on the other, both let go when the document is.
 */
export function libraryOnThisThread({ api, parsing }: PdfLibraryHalves): PdfLibrary {
  return {
    getDocument(source) {
      const pageEnd = new CopyingPort();
      const parsingEnd = new CopyingPort();
      pageEnd.other = parsingEnd;
      parsingEnd.other = pageEnd;
      parsing.WorkerMessageHandler.initializeFromPort(parsingEnd);
      // The parsing part is as quiet as the document was asked to be.
      const worker = new api.PDFWorker({ port: pageEnd, verbosity: source.verbosity });
      const task = api.getDocument({ ...source, worker });
      return {
        promise: task.promise,
        destroy: async () => {
          try {
            await task.destroy();
          } finally {
            worker.destroy();
            pageEnd.terminate();
            parsingEnd.terminate();
          }
        },
      };
    },
  };
}
