/**
 * The front end's only door to the native layer: `invoke` runs a named native command and
 * `listen` subscribes to a native event. Both go through `window.__TESSALINE__`, which the
 * native side defines before any of the front end's scripts run. Nothing else in the front end
 * touches that object.
 */

/** The JSON argument record of a native command. */
export type InvokeArgs = Record<string, unknown>;

/** What the native side puts into the page. */
export interface NativeChannel {
  invoke(name: string, args?: InvokeArgs): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  /** Whether files were waiting to be opened when the native side made the page. */
  readonly opensWaiting?: boolean;
  /**
   * The answer of the `take_pending_opens` that the native side asked for as the page started,
   * when files were waiting; once, null after that and when none were.
   */
  takeOpensAtStart?(): Promise<unknown> | null;
  /**
   * The reading of the first of those files that the native side began once its take answered
   * (none for a PDF), as a text command's answer; once, null after that and when none were waiting.
   */
  takeTextReadAtStart?(): Promise<TextReadAtStart | null> | null;
}

/** A file's text whose reading the native side began as the page started. */
export interface TextReadAtStart {
  readonly path: string;
  /** The answer of `read_text_file` for `path`. */
  readonly text: Promise<string>;
}

declare global {
  interface Window {
    __TESSALINE__?: NativeChannel;
  }
}

/** Thrown when the page runs outside the program (a plain browser or a test without a channel). */
export class NativeUnavailableError extends Error {
  constructor(what: string) {
    super(`${what}: the native command channel is not available`);
    this.name = 'NativeUnavailableError';
  }
}

function channel(): NativeChannel | undefined {
  return typeof window === 'undefined' ? undefined : window.__TESSALINE__;
}

/** True when the page runs inside the program. */
export function isNative(): boolean {
  return channel() !== undefined;
}

/**
 * Whether files were waiting to be opened (for `take_pending_opens`) when the native side made
 * the page; false outside the program.
 */
export function opensWaitingAtStart(): boolean {
  return channel()?.opensWaiting === true;
}

/**
 * The take of the files waiting at start that the native side began as the page started:
 * its answer once, none after that, when no files were waiting, or outside the program.
 */
export function opensTakenAtStart(): Promise<unknown> | undefined {
  return channel()?.takeOpensAtStart?.() ?? undefined;
}

/**
 * The reading of the first file waiting at start, which the native side began as soon as its
 * take answered: once, none after that, when no files were waiting, or outside the program.
 */
export function textReadAtStart(): Promise<TextReadAtStart | null> | undefined {
  return channel()?.takeTextReadAtStart?.() ?? undefined;
}

/**
 * Runs the native command `name` with `args`. Resolves with its JSON result (an ArrayBuffer
 * for raw bytes); rejects with the command's one-line error text as a string.
 */
export function invoke<T = unknown>(name: string, args: InvokeArgs = {}): Promise<T> {
  const native = channel();
  if (!native) return Promise.reject(new NativeUnavailableError(`invoke ${name}`));
  return native.invoke(name, args) as Promise<T>;
}

/** Calls `handler` with each payload of the native event `event` until the answer is called. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  const native = channel();
  if (!native) throw new NativeUnavailableError(`listen ${event}`);
  let active = true;
  const stop = native.listen(event, (payload) => {
    if (active) handler(payload as T);
  });
  return () => {
    if (!active) return;
    active = false;
    stop();
  };
}

/** The error text of a rejected `invoke`: the native line itself, or the thrown error's message. */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
