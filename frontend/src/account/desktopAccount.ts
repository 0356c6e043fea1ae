/**
 * The program's one account session: local storage through the storage helpers, the token in
 * the system keyring through the native commands, requests through the HTTP facility. The
 * rest of the front end calls these functions; tests make sessions of their own with
 * `createAccountSession`.
 */
import { reportError } from '../diagnostics/reportError';
import { telemetryReport } from '../diagnostics/telemetryReport';
import { storageGetJSON, storageRemove, storageSetJSON } from '../model/storage';
import { readAccountToken, readServiceOrigins, removeAccountToken, writeAccountToken } from '../platform/accountToken';
import { message } from '../platform/dialog';
import { httpFetch } from '../platform/http';
import { isNative } from '../platform/native';
import { openUrl } from '../platform/opener';
import { createAccountSession, type ApiFetchOptions, type DesktopAccount } from './accountSession';
import { makeApiFetch } from './apiFetchShim';
import { createSignIn } from './browserSignIn';
import type { SignInResult } from './signInRequests';
import { builtInServiceOrigin, builtInServiceOrigins } from './serviceOrigins';

export type { DesktopAccount, ApiFetchOptions };

/** What the user is told, once per run, when the system has no keyring to keep the sign-in. */
export const sessionOnlyNotice =
  'Tessaline could not keep your sign-in in the system keyring (no Secret Service is running). ' +
  'You stay signed in until Tessaline closes.';

const session = createAccountSession({
  storage: { storageGetJSON, storageSetJSON, storageRemove },
  tokens: { read: readAccountToken, write: writeAccountToken, remove: removeAccountToken },
  origins: () => (isNative() ? readServiceOrigins() : Promise.resolve(builtInServiceOrigins)),
  send: httpFetch,
  onSessionOnly: () => {
    message(sessionOnlyNotice, { title: 'Signed in for this session', kind: 'info' }).catch((failure) =>
      reportError(failure, { operation: 'account:session-only-notice', severity: 'warning' }),
    );
  },
  report: (failure, operation) => reportError(failure, { operation, severity: 'warning' }),
  fallbackOrigin: builtInServiceOrigin,
});

/** Reads the stored account into the session; once, before the desktop's first render. */
export const loadAccount = (): Promise<DesktopAccount | null> => session.loadAccount();
/** Makes the account current and keeps it (the token in the keyring); answers the stored copy. */
export const storeAccount = (account: DesktopAccount): Promise<DesktopAccount> => session.storeAccount(account);
/** Signs out locally: the record and the token are removed. */
export const clearAccount = (): Promise<void> => session.clearAccount();
export const currentAccount = (): DesktopAccount | null => session.currentAccount();
/** The current account's server, or the maker's service origin while nobody is signed in. */
export const accountOrigin = (): string => session.accountOrigin();
/** Resolves once the service origins are known. */
export const accountOriginReady = (): Promise<void> => session.ready();
/** Sends a "/api/…" request to the account's server, with its bearer token when signed in. */
export const apiFetch = (path: string, options?: ApiFetchOptions): Promise<Response> => session.apiFetch(path, options);

let shimInstalled = false;

/**
 * Replaces the page-wide fetch: "/api/…" to the account's server, "/api/auth/session" answered
 * in the page, everything else to the page's own fetch. Installing twice changes nothing.
 */
export function installApiFetchShim(): void {
  if (shimInstalled) return;
  shimInstalled = true;
  const pageFetch = globalThis.fetch.bind(globalThis);
  globalThis.fetch = makeApiFetch({ pageFetch, apiFetch, currentAccount });
}

const signIn = createSignIn({
  session,
  localStorage: () => globalThis.localStorage,
  telemetry: (failure, operation, metadata, severity) => telemetryReport(failure, operation, metadata, severity),
});

/** Starts a browser sign-in (a new verifier is kept); answers the sign-in page's address. */
export const beginBrowserSignIn = (provider: string): Promise<string> => signIn.beginBrowserSignIn(provider);
/** True while a browser sign-in's verifier waits for its code. */
export const hasPendingBrowserSignIn = (): boolean => signIn.hasPendingVerifier();
/** Exchanges a browser sign-in code (deep link or pasted) and signs in. */
export const finishCodeSignIn = (code: string): Promise<SignInResult<DesktopAccount>> => signIn.finishCodeSignIn(code);
/** Makes a session token the current account and reads its profile. */
export const completeSignIn = (token: string): Promise<DesktopAccount> => signIn.completeSignIn(token);

/** What the desktop needs of the account session and sign-in (tests give their own). */
export interface DesktopAccountServices {
  loadAccount: () => Promise<DesktopAccount | null>;
  beginBrowserSignIn: (provider: string) => Promise<string>;
  openUrl: (url: string) => Promise<void>;
  hasPendingBrowserSignIn: () => boolean;
  finishCodeSignIn: (code: string) => Promise<SignInResult<DesktopAccount>>;
  completeSignIn: (token: string) => Promise<DesktopAccount>;
}

export const programAccountServices: DesktopAccountServices = {
  loadAccount,
  beginBrowserSignIn,
  openUrl,
  hasPendingBrowserSignIn,
  finishCodeSignIn,
  completeSignIn,
};
