/**
 * The desktop's sign-in: the sheet's state (shown, signing in, error) and its callbacks, and
 * the codes that arrive by deep link. A deep link is acted on only while a browser sign-in
 * started from this sheet is under way and its verifier is kept; any other link is ignored,
 * so a link from elsewhere cannot sign the program in to an account it did not ask for.
 */
import { createSignal, type Accessor } from 'solid-js';
import type { DesktopAccount } from './accountSession';
import { parseSignInCallback } from './browserSignIn';
import type { SignInResult } from './signInRequests';

export interface DesktopSignInDeps {
  beginBrowserSignIn: (provider: string) => Promise<string>;
  openUrl: (url: string) => Promise<void>;
  hasPendingBrowserSignIn: () => boolean;
  finishCodeSignIn: (code: string) => Promise<SignInResult<DesktopAccount>>;
  completeSignIn: (token: string) => Promise<DesktopAccount>;
  report: (failure: unknown, operation: string) => void;
  /** Every successful sign-in. */
  onSignedIn: (account: DesktopAccount) => void;
}

export interface DesktopSignIn {
  shown: Accessor<boolean>;
  signingIn: Accessor<boolean>;
  /** The error text; empty for none. */
  error: Accessor<string>;
  show(): void;
  cancel(): void;
  chooseProvider(provider: string): Promise<void>;
  pasteCode(code: string): Promise<void>;
  emailToken(token: string): Promise<void>;
  /** The URLs of one deep-link event. */
  deepLinks(urls: readonly string[]): Promise<void>;
}

export function createDesktopSignIn(deps: DesktopSignInDeps): DesktopSignIn {
  const [shown, setShown] = createSignal(false);
  const [signingIn, setSigningIn] = createSignal(false);
  const [error, setError] = createSignal('');

  const signedIn = (account: DesktopAccount) => {
    setSigningIn(false);
    setShown(false);
    setError('');
    deps.onSignedIn(account);
  };

  const finish = async (code: string) => {
    const result = await deps.finishCodeSignIn(code);
    if (result.ok) signedIn(result.value);
    else {
      setSigningIn(false);
      setError(result.error);
    }
  };

  return {
    shown,
    signingIn,
    error,
    show: () => setShown(true),
    cancel() {
      setShown(false);
      setSigningIn(false);
      setError('');
    },
    async chooseProvider(provider) {
      setError('');
      setSigningIn(true);
      try {
        await deps.openUrl(await deps.beginBrowserSignIn(provider));
      } catch (failure) {
        setSigningIn(false);
        setError(failure instanceof Error ? failure.message : 'Could not open your browser');
        deps.report(failure, 'tessa.auth.open_browser');
      }
    },
    pasteCode: finish,
    async emailToken(token) {
      signedIn(await deps.completeSignIn(token));
    },
    async deepLinks(urls) {
      for (const url of urls) {
        const code = parseSignInCallback(url);
        if (code === null || !signingIn() || !deps.hasPendingBrowserSignIn()) continue;
        await finish(code);
      }
    },
  };
}
