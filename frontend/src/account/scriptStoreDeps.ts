/**
 * What the program's account script store is made of: the page's local storage through the
 * storage helpers, requests through the page's fetch (which the account session routes to the
 * signed-in account's server), error reports, notices on the window, the page's timers and
 * events. Tests build their own `ScriptStoreDeps`.
 */
import { flushEditsEvent } from '../editor/editorSession';
import { reportError } from '../diagnostics/reportError';
import { storageGet, storageRemove, storageSet } from '../model/storage';
import { makeScriptRequests, sha256Hex } from './scriptRequests';
import type { ScriptStoreDeps } from './scriptStoreCore';
import { makeShowToast } from './storeNotices';

/** Every key of the page's local storage; none when it cannot be listed. */
function pageStorageKeys(): string[] {
  try {
    const store = globalThis.localStorage;
    return Array.from({ length: store.length }, (_, i) => store.key(i)).filter((key): key is string => key !== null);
  } catch {
    return [];
  }
}

/** The page's session user, asked once for the page's life. */
let sessionAnswer: Promise<unknown> | undefined;
function pageSessionUser(operation: string): Promise<unknown> {
  sessionAnswer ??= (async () => {
    try {
      const response = await globalThis.fetch('/api/auth/session');
      if (response.status < 200 || response.status > 299) return undefined;
      const body: unknown = await response.json();
      return typeof body === 'object' && body !== null ? ((body as { user?: unknown }).user ?? undefined) : undefined;
    } catch (failure) {
      reportError(failure, { operation });
      return undefined;
    }
  })();
  return sessionAnswer;
}

/** The page's events: visibility on the document, the rest on the window. */
const pageEvents: ScriptStoreDeps['page'] = {
  addEventListener: (type, listener) => (type === 'visibilitychange' ? document : window).addEventListener(type, listener),
  removeEventListener: (type, listener) => (type === 'visibilitychange' ? document : window).removeEventListener(type, listener),
  hidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
};

export function programScriptStoreDeps(): ScriptStoreDeps {
  const timers = {
    setTimeout: (run: () => void, ms: number): unknown => globalThis.setTimeout(run, ms),
    clearTimeout: (handle: unknown) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  return {
    storage: { storageGet, storageSet, storageRemove, storageKeys: pageStorageKeys },
    send: makeScriptRequests((input, init) => globalThis.fetch(input, init), timers),
    sessionUser: pageSessionUser,
    report: (failure, operation) => reportError(failure, { operation }),
    showToast: makeShowToast(),
    digest: sha256Hex,
    now: () => Date.now(),
    random: () => Math.random(),
    ...timers,
    flushEditors: () => globalThis.dispatchEvent?.(new Event(flushEditsEvent)),
    page: pageEvents,
  };
}
