/**
 * Local-storage helpers: the one road to the web view's persistent store of
 * string values under string keys. No caller ever sees the store fail: a read
 * that cannot be served answers the caller's default, a write that cannot be
 * done is dropped, and every failure is reported under an operation name that
 * carries the key ("storage:get:" + key and so on). A page without local
 * storage at all answers the defaults and reports nothing.
 */
import { reportError, type ReportOptions } from '../diagnostics/reportError';

/** The part of the page's `Storage` the helpers use. */
export interface StringStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** A value as JSON text can hold it. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** The five helpers, bound to one store and one report sink. */
export interface StorageHelpers {
  storageGet<D = undefined>(key: string, fallback?: D): string | D;
  storageSet(key: string, value: string): void;
  storageRemove(key: string): void;
  storageGetJSON<D>(key: string, fallback: D): JsonValue | D;
  storageSetJSON(key: string, value: unknown): void;
}

/** Where the helpers find the store and send their failures. */
export interface StorageEnvironment {
  /** The store as it is now; none when the page has no local storage. */
  store: () => StringStore | null | undefined;
  report: (failure: unknown, options: ReportOptions) => void;
}

function pageLocalStorage(): StringStore | null | undefined {
  // Reading the property itself may throw where storage is refused; that is
  // a failure of the operation, not an absent store.
  return (globalThis as { localStorage?: StringStore | null }).localStorage;
}

/**
 * Makes the five helpers over one environment. The page uses the exported
 * helpers, which read `globalThis.localStorage` at each call; tests make
 * their own with a failing store or none.
 */
export function makeStorageHelpers(env: StorageEnvironment): StorageHelpers {
  /** Runs one operation on the store; answers `absent` without a store and `failed` on a failure. */
  function attempt<T, A, F>(
    name: string,
    key: string,
    work: (store: StringStore) => T,
    absent: A,
    failed: F,
  ): T | A | F {
    try {
      const store = env.store();
      if (store === null || store === undefined) return absent;
      return work(store);
    } catch (failure) {
      env.report(failure, { operation: `storage:${name}:${key}` });
      return failed;
    }
  }

  return {
    storageGet<D = undefined>(key: string, fallback?: D): string | D {
      const found = attempt('get', key, (store) => store.getItem(key), fallback as D, fallback as D);
      return found ?? (fallback as D);
    },

    storageSet(key: string, value: string): void {
      attempt('set', key, (store) => store.setItem(key, value), undefined, undefined);
    },

    storageRemove(key: string): void {
      attempt('remove', key, (store) => store.removeItem(key), undefined, undefined);
    },

    storageGetJSON<D>(key: string, fallback: D): JsonValue | D {
      return attempt(
        'getJSON',
        key,
        (store): JsonValue | D => {
          const text = store.getItem(key);
          if (text === null || text === undefined || text === '') return fallback;
          try {
            return JSON.parse(text) as JsonValue;
          } catch {
            // The parser's own message quotes the stored text, which must
            // never leave the page in a report.
            throw new SyntaxError('stored text is not valid JSON');
          }
        },
        fallback,
        fallback,
      );
    },

    storageSetJSON(key: string, value: unknown): void {
      attempt(
        'setJSON',
        key,
        (store) => {
          const text: unknown = JSON.stringify(value);
          // undefined, functions and symbols have no JSON text; storing the
          // word "undefined" would only fail on every later read.
          if (typeof text !== 'string') throw new TypeError(`a ${typeof value} value has no JSON text`);
          store.setItem(key, text);
        },
        undefined,
        undefined,
      );
    },
  };
}

const pageStorage = makeStorageHelpers({ store: pageLocalStorage, report: reportError });

/** The string stored under the key; the default (none unless given) when absent or unreadable. */
export const storageGet: StorageHelpers['storageGet'] = pageStorage.storageGet;
/** Stores the string under the key; a failed write is reported and dropped. */
export const storageSet: StorageHelpers['storageSet'] = pageStorage.storageSet;
/** Removes the key; an absent key is no failure. */
export const storageRemove: StorageHelpers['storageRemove'] = pageStorage.storageRemove;
/**
 * The value parsed from the JSON text under the key, whatever its shape (the
 * caller checks it; a stored "null" answers null). Absent or empty text, or
 * text that is not JSON, answers the default.
 */
export const storageGetJSON: StorageHelpers['storageGetJSON'] = pageStorage.storageGetJSON;
/** Stores the JSON text of the value; a value without JSON text stores nothing and is reported. */
export const storageSetJSON: StorageHelpers['storageSetJSON'] = pageStorage.storageSetJSON;
