// @vitest-environment happy-dom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SignInPanel } from './SignInPanel';
import { builtInSignInConfig, type SignInConfig } from './signInConfig';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.innerHTML = '';
});

const settle = () => new Promise((r) => setTimeout(r, 0));
const byId = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;

function mount(options: { config?: SignInConfig; fetchApi?: (path: string, o?: RequestInit) => Promise<Response> } = {}) {
  const [signingIn, setSigningIn] = createSignal(false);
  const onProvider = vi.fn();
  const onEmailToken = vi.fn();
  const requestCode = vi.fn(async () => ({ ok: true as const, value: 'req-1' }));
  const fetchApi = options.fetchApi ?? (async () => new Response(JSON.stringify({ data: { token: 'tok-1' } })));
  const root = document.createElement('div');
  document.body.append(root);
  dispose = render(
    () => (
      <SignInPanel
        bundled={builtInSignInConfig}
        loadConfig={async () => options.config ?? builtInSignInConfig}
        requestCode={requestCode}
        scheme="bkftessa"
        signingIn={signingIn}
        onProvider={onProvider}
        onEmailToken={onEmailToken}
        fetchApi={fetchApi}
        label="Tessaline Desktop"
      />
    ),
    root,
  );
  return { setSigningIn, onProvider, onEmailToken, requestCode };
}

function type(id: string, text: string) {
  const input = byId(id) as HTMLInputElement;
  input.value = text;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('SignInPanel', () => {
  it('shows the built-in providers in order and the divider', () => {
    mount();
    const labels = [...document.querySelectorAll('[data-testid^="signin-provider-"]')].map((b) => b.textContent);
    expect(labels).toEqual(['Continue with Apple', 'Continue with Google', 'Continue with Facebook', 'Continue with Amazon']);
    expect(document.body.textContent).toContain('Sign in to Brackenfold');
    expect(document.body.textContent).toContain('or');
  });

  it('shows texts of a fetched configuration as text, never as markup', async () => {
    const hostile: SignInConfig = {
      ...builtInSignInConfig,
      subtitle: '<img src=x data-injected=1>Welcome',
      providers: [{ id: 'github', label: '<b data-injected=1>GitHub</b>' }],
    };
    mount({ config: hostile });
    await settle();
    expect(byId('signin-subtitle')!.textContent).toBe('<img src=x data-injected=1>Welcome');
    expect(byId('signin-provider-github')!.textContent).toBe('<b data-injected=1>GitHub</b>');
    expect(document.querySelector('[data-injected]')).toBeNull();
  });

  it('waits for the browser with the scheme, offers "Open it again" only after a provider of this panel', async () => {
    const { setSigningIn, onProvider } = mount();
    setSigningIn(true);
    expect(byId('signin-waiting')!.textContent).toContain('bkftessa://');
    expect(byId('signin-open-again')).toBeNull();
    expect((byId('signin-provider-google') as HTMLButtonElement).disabled).toBe(true);
    setSigningIn(false);
    byId('signin-provider-google')!.click();
    setSigningIn(true);
    byId('signin-open-again')!.click();
    expect(onProvider.mock.calls).toEqual([['google'], ['google']]);
  });

  it('sends on Enter, keeps key presses in the field, and signs in with the mailed code', async () => {
    const { requestCode, onEmailToken } = mount();
    const outside = vi.fn();
    window.addEventListener('keydown', outside);
    expect((byId('signin-send') as HTMLButtonElement).disabled).toBe(true);
    type('signin-email', ' ada@example.com ');
    byId('signin-email')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await settle();
    expect(outside).not.toHaveBeenCalled();
    expect(requestCode).toHaveBeenCalledWith(expect.any(Function), 'ada@example.com', 'Tessaline Desktop');
    expect(byId('signin-code-body')!.textContent).toBe("We sent a 6-digit code to ada@example.com. It's good for 15 minutes.");
    type('signin-code', '123456');
    byId('signin-verify')!.click();
    await settle();
    expect(onEmailToken).toHaveBeenCalledWith('tok-1');
    expect(byId('signin-email')).not.toBeNull();
    window.removeEventListener('keydown', outside);
  });

  it('shows the error of a failed verify in its box and stays on the code step', async () => {
    mount({ fetchApi: async () => new Response(JSON.stringify({ error: 'That code is not right.' }), { status: 400 }) });
    type('signin-email', 'ada@example.com');
    byId('signin-send')!.click();
    await settle();
    type('signin-code', '000000');
    byId('signin-verify')!.click();
    await settle();
    expect(byId('signin-error')!.textContent).toBe('That code is not right.');
    expect((byId('signin-code') as HTMLInputElement).value).toBe('000000');
    byId('signin-change-email')!.click();
    expect((byId('signin-email') as HTMLInputElement).value).toBe('ada@example.com');
    expect(byId('signin-error')).toBeNull();
  });
});
