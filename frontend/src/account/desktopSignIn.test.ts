import { describe, expect, it, vi } from 'vitest';
import { createDesktopSignIn, type DesktopSignInDeps } from './desktopSignIn';

const account = { serverUrl: 'https://api.service.example', token: 'tok', email: 'ada@example.com' };

function desktop(overrides: Partial<DesktopSignInDeps> = {}) {
  let pending = false;
  const deps: DesktopSignInDeps = {
    beginBrowserSignIn: vi.fn(async () => {
      pending = true;
      return 'https://api.service.example/signin?provider=google';
    }),
    openUrl: vi.fn(async () => {}),
    hasPendingBrowserSignIn: () => pending,
    finishCodeSignIn: vi.fn(async () => {
      pending = false;
      return { ok: true as const, value: account };
    }),
    completeSignIn: vi.fn(async () => account),
    report: vi.fn(),
    onSignedIn: vi.fn(),
    ...overrides,
  };
  return { signIn: createDesktopSignIn(deps), deps, setPending: (p: boolean) => (pending = p) };
}

describe('the desktop sign-in', () => {
  it('completes a pending browser sign-in from a deep link, once', async () => {
    const { signIn, deps } = desktop();
    signIn.show();
    await signIn.chooseProvider('google');
    expect(deps.openUrl).toHaveBeenCalledWith('https://api.service.example/signin?provider=google');
    expect(signIn.signingIn()).toBe(true);
    await signIn.deepLinks(['bkftessa://auth/callback?code=tsc_1', 'bkftessa://auth/callback?code=tsc_2']);
    expect(deps.finishCodeSignIn).toHaveBeenCalledTimes(1);
    expect(deps.finishCodeSignIn).toHaveBeenCalledWith('tsc_1');
    expect(deps.onSignedIn).toHaveBeenCalledWith(account);
    expect([signIn.shown(), signIn.signingIn(), signIn.error()]).toEqual([false, false, '']);
  });

  it.each([
    ['no browser sign-in was started', false, false, 'bkftessa://auth/callback?code=tsc_1'],
    ['the verifier is gone', true, false, 'bkftessa://auth/callback?code=tsc_1'],
    ['the link has no code', true, true, 'bkftessa://auth/callback?other=1'],
    ['the link is of another scheme', true, true, 'https://auth/callback?code=tsc_1'],
  ])('ignores a deep link when %s', async (_, started, verifier, url) => {
    const { signIn, deps, setPending } = desktop();
    if (started) await signIn.chooseProvider('google');
    setPending(verifier);
    await signIn.deepLinks([url]);
    expect(deps.finishCodeSignIn).not.toHaveBeenCalled();
    expect(deps.onSignedIn).not.toHaveBeenCalled();
  });

  it('shows a refused code and ends signing in', async () => {
    const { signIn } = desktop({ finishCodeSignIn: async () => ({ ok: false, error: 'That sign-in code has expired.' }) });
    signIn.show();
    await signIn.chooseProvider('google');
    await signIn.pasteCode('tsc_1');
    expect([signIn.shown(), signIn.signingIn(), signIn.error()]).toEqual([true, false, 'That sign-in code has expired.']);
  });

  it.each([
    ['an error', new Error('Not allowed to open url x'), 'Not allowed to open url x'],
    ['another value', 'nope', 'Could not open your browser'],
  ])('reports a browser that cannot be opened (%s)', async (_, failure, text) => {
    const { signIn, deps } = desktop({ openUrl: () => Promise.reject(failure) });
    await signIn.chooseProvider('google');
    expect([signIn.signingIn(), signIn.error()]).toEqual([false, text]);
    expect(deps.report).toHaveBeenCalledWith(failure, 'tessa.auth.open_browser');
  });

  it('signs in with the token of an e-mail code, and Cancel clears the sheet', async () => {
    const { signIn, deps } = desktop();
    signIn.show();
    await signIn.emailToken('tok');
    expect(deps.completeSignIn).toHaveBeenCalledWith('tok');
    expect(signIn.shown()).toBe(false);
    signIn.show();
    await signIn.chooseProvider('google');
    signIn.cancel();
    expect([signIn.shown(), signIn.signingIn()]).toEqual([false, false]);
  });
});
