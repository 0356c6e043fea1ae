/**
 * The account store's requests to the service, each with a time limit, so that one hung
 * request never blocks later saves, opening or closing; and the SHA-256 digests of delta saves.
 *
 * Exported API: `ScriptAnswer`, `makeScriptRequests(fetch, timers, limitMs)` → `send(method,
 * path, body?)`, `RequestTimedOut`, `sha256Hex(text)`, `defaultRequestLimitMs`.
 */

/** An answer: its status, and for a success its JSON body (a success without JSON fails the request). */
export interface ScriptAnswer {
  readonly status: number;
  readonly ok: boolean;
  /** The body read as JSON; undefined when it was not read (not a success) or empty. */
  readonly body: unknown;
}

/** The failure of a request that took longer than its limit. */
export class RequestTimedOut extends Error {
  constructor(method: string, path: string, limitMs: number) {
    super(`${method} ${path.split('?')[0]} took longer than ${limitMs} ms`);
    this.name = 'RequestTimedOut';
  }
}

/** The timers a time limit needs. */
export interface RequestTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** Longest wait for one request of the store, answer body included. */
export const defaultRequestLimitMs = 30_000;

export type ScriptSend = (method: string, path: string, body?: unknown) => Promise<ScriptAnswer>;

/**
 * Requests through the page's fetch ("/api/…" reaches the account's server with its token).
 * A request that does not end, body included, within the limit is aborted and fails with
 * `RequestTimedOut`; a success whose body is not JSON fails with the parser's error.
 */
export function makeScriptRequests(fetcher: typeof fetch, timers: RequestTimers, limitMs = defaultRequestLimitMs): ScriptSend {
  return async (method, path, body) => {
    const controller = new AbortController();
    let timer: unknown;
    const limit = new Promise<never>((_, reject) => {
      timer = timers.setTimeout(() => {
        const failure = new RequestTimedOut(method, path, limitMs);
        controller.abort(failure);
        reject(failure);
      }, limitMs);
    });
    const exchange = async (): Promise<ScriptAnswer> => {
      const init: RequestInit = { method, signal: controller.signal };
      if (body !== undefined) {
        init.body = JSON.stringify(body);
        init.headers = { 'Content-Type': 'application/json' };
      }
      const response = await fetcher(path, init);
      const ok = response.status >= 200 && response.status <= 299;
      if (!ok) return { status: response.status, ok, body: undefined };
      const text = await response.text();
      return { status: response.status, ok, body: text === '' ? undefined : JSON.parse(text) };
    };
    try {
      return await Promise.race([exchange(), limit]);
    } finally {
      timers.clearTimeout(timer);
    }
  };
}

/** The SHA-256 digest of the text's UTF-8 bytes, 64 lower-case hexadecimal digits. */
export async function sha256Hex(text: string): Promise<string> {
  const digest = await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}
