/**
 * The sign-in requests to the service. Each answers a `SignInResult` and never throws: the
 * service's `error` text, "Sign-in failed (status)" or the failed request's message is the text
 * the user sees.
 */
import { reportError } from '../diagnostics/reportError';
import { desktopAppId } from './signInConfig';

export type SignInResult<T> = { ok: true; value: T } | { ok: false; error: string };

type Fetch = (path: string, options?: RequestInit) => Promise<Response>;

const nonEmptyText = (value: unknown): string | undefined => (typeof value === 'string' && value.length > 0 ? value : undefined);

/** POSTs `body` as JSON to `path` and picks the result out of the answer's `data`. */
export async function postSignInRequest<T>(
  fetchApi: Fetch,
  path: string,
  body: Record<string, unknown>,
  pick: (data: Record<string, unknown>) => T | undefined,
): Promise<SignInResult<T>> {
  let response: Response;
  try {
    response = await fetchApi(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  } catch (failure) {
    reportError(failure, { operation: `desktop-signin:${path}`, severity: 'warning' });
    const message = failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';
    return { ok: false, error: message || 'Sign-in failed' };
  }
  let answer: unknown = {};
  try {
    answer = await response.json();
  } catch {
    answer = {};
  }
  const record = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
  const success = response.status >= 200 && response.status <= 299;
  const data = record.data;
  const picked = success && 'data' in record && typeof data === 'object' && data !== null ? pick(data as Record<string, unknown>) : undefined;
  if (picked === undefined) {
    const error = 'error' in record && record.error !== undefined && record.error !== null ? String(record.error) : '';
    return { ok: false, error: error || `Sign-in failed (${response.status})` };
  }
  return { ok: true, value: picked };
}

/** Asks the service to mail a six-digit code; answers the request's id. */
export function requestEmailCode(fetchApi: Fetch, app: string, email: string, label: string): Promise<SignInResult<string>> {
  return postSignInRequest(fetchApi, '/api/app-email-code', { email: email.trim(), app, label }, (d) => nonEmptyText(d.id));
}

export function requestDesktopEmailCode(fetchApi: Fetch, email: string, label: string): Promise<SignInResult<string>> {
  return requestEmailCode(fetchApi, desktopAppId, email, label);
}

export function resendEmailCode(fetchApi: Fetch, id: string): Promise<SignInResult<true>> {
  return postSignInRequest(fetchApi, '/api/app-email-code-resend', { id }, (d) => (d.sent === true ? true : undefined));
}

/** Trades the mailed code for a session token. */
export function verifyEmailCode(fetchApi: Fetch, id: string, code: string): Promise<SignInResult<string>> {
  return postSignInRequest(fetchApi, '/api/app-email-code-verify', { id, code: code.trim() }, (d) => nonEmptyText(d.token));
}

/** Trades a browser sign-in code (with its verifier, when there is one) for a session token. */
export function exchangeSignInCode(fetchApi: Fetch, code: string, verifier: string | null | undefined): Promise<SignInResult<string>> {
  const body: Record<string, unknown> = { code: code.trim() };
  if (verifier) body.codeVerifier = verifier;
  return postSignInRequest(fetchApi, '/api/mobile-session-exchange', body, (d) => nonEmptyText(d.token));
}
