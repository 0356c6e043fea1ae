/**
 * The account session: at most one signed-in account of the maker's service, held for the
 * page's whole life and kept across runs, and the routing of every request to the service
 * (`apiFetch`) to that account's server with its bearer token. The record (server, e-mail,
 * name) lives in local storage; the token only in the token store (the system keyring), never
 * in local storage, a file, a log or an error text.
 */
import type { HttpRequestInit } from '../platform/http';
import { isAccountServer, withoutTrailingSlashes, type ServiceOrigins } from './serviceOrigins';
import type { JsonValue } from '../model/storage';
import type { TokenKept } from '../platform/accountToken';

/** The signed-in account. */
export interface DesktopAccount {
  /** Origin of the service that issued the session, without a trailing "/". */
  serverUrl: string;
  /** Bearer session token issued by the service. */
  token: string;
  email?: string;
  name?: string;
}

/** The local-storage key of the account record (without its token). */
export const accountStorageKey = 'tessaline-desktop-account';

/** The options of an `apiFetch` request: those of a fetch request. */
export type ApiFetchOptions = RequestInit;

/** Where the token is kept; the program's is the system keyring through the native commands. */
export interface TokenStore {
  read(server: string): Promise<string | null>;
  write(server: string, token: string): Promise<TokenKept>;
  remove(): Promise<void>;
}

/** What a session is made of; the program's come from `programAccountSession`. */
export interface AccountSessionDeps {
  storage: {
    storageGetJSON<D>(key: string, fallback: D): JsonValue | D;
    storageSetJSON(key: string, value: unknown): void;
    storageRemove(key: string): void;
  };
  tokens: TokenStore;
  /** The service origins, asked for once. */
  origins: () => Promise<ServiceOrigins>;
  /** The HTTP facility: sends outside the page's own network stack. */
  send: (url: string, init: HttpRequestInit) => Promise<Response>;
  /** Told once per run when the token could only be kept until the program ends. */
  onSessionOnly: () => void;
  /** Failures of the token store, which never carry the token. */
  report: (failure: unknown, operation: string) => void;
  /** The origin used before the native answer arrives. */
  fallbackOrigin: string;
}

export interface AccountSession {
  loadAccount(): Promise<DesktopAccount | null>;
  storeAccount(account: DesktopAccount): Promise<DesktopAccount>;
  clearAccount(): Promise<void>;
  /** The current account, or null. */
  currentAccount(): DesktopAccount | null;
  /** The current account's server, or the maker's service origin while nobody is signed in. */
  accountOrigin(): string;
  /** Resolves once the service origins are known (accountOrigin answers the setting from then on). */
  ready(): Promise<void>;
  apiFetch(path: string, options?: ApiFetchOptions): Promise<Response>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A fetch body in a form the HTTP facility carries. */
async function facilityBody(body: BodyInit | null | undefined): Promise<HttpRequestInit['body']> {
  if (body === undefined || body === null || typeof body === 'string') return body;
  if (body instanceof ArrayBuffer) return body;
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
  if (body instanceof URLSearchParams) return body.toString();
  if (typeof Blob !== 'undefined' && body instanceof Blob) return new Uint8Array(await body.arrayBuffer());
  throw new TypeError('apiFetch: this kind of request body is not supported');
}

export function createAccountSession(deps: AccountSessionDeps): AccountSession {
  let current: DesktopAccount | null = null;
  let origins: ServiceOrigins | null = null;
  let originsAsked: Promise<ServiceOrigins> | null = null;
  let toldSessionOnly = false;

  const knownOrigins = (): Promise<ServiceOrigins> => {
    originsAsked ??= deps.origins().then((answer) => (origins = answer));
    return originsAsked;
  };

  const accountOrigin = () => current?.serverUrl ?? withoutTrailingSlashes(origins?.service ?? deps.fallbackOrigin);

  const writeRecord = (account: DesktopAccount) => {
    const record: Record<string, string> = { serverUrl: account.serverUrl };
    if (account.email !== undefined) record.email = account.email;
    if (account.name !== undefined) record.name = account.name;
    deps.storage.storageSetJSON(accountStorageKey, record);
  };

  const keepToken = async (account: DesktopAccount) => {
    let kept: TokenKept = 'session';
    try {
      kept = await deps.tokens.write(account.serverUrl, account.token);
    } catch (failure) {
      deps.report(failure, 'account:token-write');
    }
    if (kept === 'session' && !toldSessionOnly) {
      toldSessionOnly = true;
      deps.onSessionOnly();
    }
  };

  const clearAccount = async () => {
    current = null;
    deps.storage.storageRemove(accountStorageKey);
    try {
      await deps.tokens.remove();
    } catch (failure) {
      deps.report(failure, 'account:token-remove');
    }
  };

  return {
    currentAccount: () => current,
    accountOrigin,
    ready: async () => {
      await knownOrigins();
    },

    async loadAccount() {
      const record = deps.storage.storageGetJSON<null>(accountStorageKey, null);
      const known = await knownOrigins();
      if (!isRecord(record) || typeof record.serverUrl !== 'string') {
        current = null;
        return null;
      }
      const serverUrl = withoutTrailingSlashes(record.serverUrl);
      if (!isAccountServer(serverUrl, known)) {
        // A record naming any other server is never sent a token: the session is dropped.
        await clearAccount();
        return null;
      }
      const profile = {
        ...(typeof record.email === 'string' ? { email: record.email } : {}),
        ...(typeof record.name === 'string' ? { name: record.name } : {}),
      };
      if (typeof record.token === 'string') {
        // A record written with its token in the clear: the token moves to the token store.
        current = { serverUrl, token: record.token, ...profile };
        writeRecord(current);
        await keepToken(current);
        return current;
      }
      let token: string | null = null;
      try {
        token = await deps.tokens.read(serverUrl);
      } catch (failure) {
        deps.report(failure, 'account:token-read');
      }
      current = typeof token === 'string' && token !== '' ? { serverUrl, token, ...profile } : null;
      return current;
    },

    async storeAccount(account) {
      const copy: DesktopAccount = { ...account, serverUrl: withoutTrailingSlashes(account.serverUrl) };
      current = copy;
      writeRecord(copy);
      await keepToken(copy);
      return copy;
    },

    clearAccount,

    async apiFetch(path, options = {}) {
      await knownOrigins();
      const headers = new Headers(options.headers);
      if (current) headers.set('Authorization', `Bearer ${current.token}`);
      return deps.send(accountOrigin() + path, {
        method: options.method,
        headers,
        body: await facilityBody(options.body),
        signal: options.signal,
      });
    },
  };
}

