/**
 * Signing in: the browser sign-in with its one-shot PKCE verifier, the code that comes back
 * (by deep link or pasted), and the completion of every sign-in into the current account.
 */
import type { AccountSession, DesktopAccount } from './accountSession';
import { codeChallenge, makeCodeVerifier } from './pkce';
import { appLabel, appScheme } from './signInConfig';
import { exchangeSignInCode, type SignInResult } from './signInRequests';

/** The local-storage key of the browser sign-in's verifier (bare text, not JSON). */
export const verifierStorageKey = 'tessaline-pkce-verifier';

/** A report to the telemetry client: failures here are warnings or information. */
export type SignInTelemetry = (failure: unknown, operation: string, metadata: Record<string, unknown>, severity: 'warning' | 'info') => void;

export interface SignInDeps {
  session: Pick<AccountSession, 'storeAccount' | 'currentAccount' | 'accountOrigin' | 'ready' | 'apiFetch'>;
  /** The page's local storage, used directly for the verifier. */
  localStorage: () => Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
  telemetry: SignInTelemetry;
  random?: (bytes: Uint8Array) => Uint8Array;
}

export interface SignIn {
  beginBrowserSignIn(provider: string): Promise<string>;
  /** True while a browser sign-in of this program waits for its code with its verifier kept. */
  hasPendingVerifier(): boolean;
  finishCodeSignIn(code: string): Promise<SignInResult<DesktopAccount>>;
  completeSignIn(token: string): Promise<DesktopAccount>;
}

/** The code of a sign-in link of the program's scheme, or null. */
export function parseSignInCallback(address: string): string | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.protocol.toLowerCase() !== `${appScheme}:`) return null;
  return url.searchParams.get('code');
}

/** The address of the service's sign-in page for the provider, with the hand-off path to come back by. */
export function signInPageAddress(origin: string, provider: string, challenge: string): string {
  const handoff =
    `/api/mobile-session-handoff?scheme=${appScheme}&label=${encodeURIComponent(appLabel)}` +
    `&fallback=page&code_challenge=${challenge}&code_challenge_method=S256`;
  return `${origin}/signin?provider=${encodeURIComponent(provider)}&callbackUrl=${encodeURIComponent(handoff)}`;
}

export function createSignIn(deps: SignInDeps): SignIn {
  const { session } = deps;

  const takeVerifier = (): string | null => {
    try {
      const storage = deps.localStorage();
      const verifier = storage.getItem(verifierStorageKey);
      if (!verifier) return null;
      storage.removeItem(verifierStorageKey);
      return verifier;
    } catch (failure) {
      deps.telemetry(failure, 'tessa.auth.pkce_take', {}, 'warning');
      return null;
    }
  };

  const completeSignIn = async (token: string): Promise<DesktopAccount> => {
    await session.ready();
    const signedIn = await session.storeAccount({ serverUrl: session.accountOrigin(), token });
    try {
      const me = await session.apiFetch('/api/me');
      const body = (await me.json()) as { data?: { email?: unknown; name?: unknown } } | null;
      if (me.status >= 200 && me.status <= 299 && body && typeof body === 'object' && body.data) {
        const { email, name } = body.data;
        return await session.storeAccount({
          ...signedIn,
          ...(typeof email === 'string' ? { email } : {}),
          ...(typeof name === 'string' ? { name } : {}),
        });
      }
    } catch (failure) {
      deps.telemetry(failure, 'tessa.auth.me', {}, 'info');
    }
    return session.currentAccount() ?? signedIn;
  };

  return {
    async beginBrowserSignIn(provider) {
      const verifier = makeCodeVerifier(deps.random);
      try {
        deps.localStorage().setItem(verifierStorageKey, verifier);
      } catch (failure) {
        deps.telemetry(failure, 'tessa.auth.pkce_store', {}, 'warning');
      }
      const challenge = await codeChallenge(verifier);
      await session.ready();
      return signInPageAddress(session.accountOrigin(), provider, challenge);
    },

    hasPendingVerifier() {
      try {
        return !!deps.localStorage().getItem(verifierStorageKey);
      } catch {
        return false;
      }
    },

    async finishCodeSignIn(code) {
      const verifier = takeVerifier();
      const exchanged = await exchangeSignInCode(session.apiFetch, code, verifier);
      if (!exchanged.ok) {
        deps.telemetry(new Error(exchanged.error), 'tessa.auth.exchange', { pkce: verifier !== null }, 'warning');
        return exchanged;
      }
      return { ok: true, value: await completeSignIn(exchanged.value) };
    },

    completeSignIn,
  };
}
