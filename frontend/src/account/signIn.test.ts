import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configureReportError } from '../diagnostics/reportError';
import { createSignIn, parseSignInCallback, verifierStorageKey, type SignInDeps } from './browserSignIn';
import { codeChallenge, makeCodeVerifier } from './pkce';
import { builtInSignInConfig, codeBodyFor, fetchSignInConfig } from './signInConfig';
import { exchangeSignInCode, postSignInRequest, requestEmailCode, resendEmailCode, verifyEmailCode } from './signInRequests';

// RFC 7636, appendix B: the verifier, its octets, and its S256 challenge.
const RFC_BYTES = [
  116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121,
];
const RFC_VERIFIER = 'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk';
const RFC_CHALLENGE = 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM';
const SERVICE = 'https://api.service.example';

const json = (status: number, body: unknown) => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });

describe('PKCE', () => {
  it('makes the RFC 7636 verifier and challenge from its bytes', async () => {
    expect(makeCodeVerifier((b) => (b.set(RFC_BYTES), b))).toBe(RFC_VERIFIER);
    expect(await codeChallenge(RFC_VERIFIER)).toBe(RFC_CHALLENGE);
  });

  it('writes random verifiers and their challenges as 43 base64url characters without padding', async () => {
    for (const fill of [0x00, 0xff, 0xfb, 0x3e]) {
      const verifier = makeCodeVerifier((b) => b.fill(fill));
      for (const text of [verifier, await codeChallenge(verifier)]) expect(text).toMatch(/^[A-Za-z0-9_-]{43}$/);
    }
    expect(makeCodeVerifier()).not.toBe(makeCodeVerifier());
  });
});

describe('parseSignInCallback', () => {
  it.each([
    ['bkftessa://auth/callback?code=tsc_abc', 'tsc_abc'],
    ['BKFTESSA://auth/callback?code=tsc_abc', 'tsc_abc'],
    ['bkftessa://auth?state=1&code=a%2Bb%20c', 'a+b c'],
    ['bkftessa://auth/callback?other=1', null],
    ['https://auth/callback?code=tsc_abc', null],
    ['bkftessax://auth?code=1', null],
    ['not a url ?code=1', null],
    ['', null],
  ])('reads %j as %j', (address, code) => {
    expect(parseSignInCallback(address)).toBe(code);
  });
});

describe('postSignInRequest', () => {
  const reports: unknown[] = [];
  beforeEach(() => {
    reports.length = 0;
    configureReportError({ fetch: (_, request) => void reports.push(JSON.parse(request.body)) });
  });

  const pickId = (d: Record<string, unknown>) => (typeof d.id === 'string' && d.id ? d.id : undefined);

  it.each([
    ['success with the picked value', 200, { data: { id: 'r1' } }, { ok: true, value: 'r1' }],
    ['success whose data lacks it', 200, { data: {} }, { ok: false, error: 'Sign-in failed (200)' }],
    ['success whose data lacks it, with an error', 200, { data: {}, error: 'Try later.' }, { ok: false, error: 'Try later.' }],
    ['success without data', 201, {}, { ok: false, error: 'Sign-in failed (201)' }],
    ['refusal with an error', 400, { error: 'Enter a valid email address.' }, { ok: false, error: 'Enter a valid email address.' }],
    ['refusal carrying data', 409, { data: { id: 'r1' } }, { ok: false, error: 'Sign-in failed (409)' }],
    ['refusal with an unreadable body', 502, '<html>Bad gateway</html>', { ok: false, error: 'Sign-in failed (502)' }],
    ['refusal whose error is markup', 400, { error: '<img src=x onerror=alert(1)>' }, { ok: false, error: '<img src=x onerror=alert(1)>' }],
  ])('answers a %s', async (_, status, body, expected) => {
    const fetchApi = vi.fn(async () => json(status, body));
    expect(await postSignInRequest(fetchApi, '/api/app-email-code', { email: 'a' }, pickId)).toEqual(expected);
    expect(fetchApi).toHaveBeenCalledWith('/api/app-email-code', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"email":"a"}',
    });
    expect(reports).toEqual([]);
  });

  it.each([
    ['an error with a message', new Error('connection refused'), 'connection refused'],
    ['an error without one', new Error(''), 'Sign-in failed'],
    ['a text', 'url not allowed on the configured scope: x', 'url not allowed on the configured scope: x'],
  ])('answers a failed request (%s) with its message and reports it', async (_, failure, error) => {
    const answer = await postSignInRequest(() => Promise.reject(failure), '/api/app-email-code-verify', {}, pickId);
    expect(answer).toEqual({ ok: false, error });
    await vi.waitFor(() => expect(reports).toMatchObject([{ operation: 'desktop-signin:/api/app-email-code-verify', severity: 'warning' }]));
  });

  it('sends the four requests with their bodies and picks their values', async () => {
    const sent: [string, unknown][] = [];
    const answerWith = (data: unknown) => async (path: string, options?: RequestInit) => {
      sent.push([path, JSON.parse(String(options?.body))]);
      return json(200, { data });
    };
    expect(await requestEmailCode(answerWith({ id: 'r1' }), 'tessa', '  ada@example.com ', 'Tessaline Desktop')).toEqual({ ok: true, value: 'r1' });
    expect(await resendEmailCode(answerWith({ sent: 'yes' }), 'r1')).toEqual({ ok: false, error: 'Sign-in failed (200)' });
    expect(await verifyEmailCode(answerWith({ token: 'tok' }), 'r1', ' 123456 ')).toEqual({ ok: true, value: 'tok' });
    expect(await exchangeSignInCode(answerWith({ token: '' }), ' tsc_1 ', null)).toEqual({ ok: false, error: 'Sign-in failed (200)' });
    expect(await exchangeSignInCode(answerWith({ token: 'tok' }), 'tsc_1', 'v')).toEqual({ ok: true, value: 'tok' });
    await exchangeSignInCode(answerWith({}), 'tsc_1', '');
    expect(sent).toEqual([
      ['/api/app-email-code', { email: 'ada@example.com', app: 'tessa', label: 'Tessaline Desktop' }],
      ['/api/app-email-code-resend', { id: 'r1' }],
      ['/api/app-email-code-verify', { id: 'r1', code: '123456' }],
      ['/api/mobile-session-exchange', { code: 'tsc_1' }],
      ['/api/mobile-session-exchange', { code: 'tsc_1', codeVerifier: 'v' }],
      ['/api/mobile-session-exchange', { code: 'tsc_1' }],
    ]);
  });
});

describe('the sign-in configuration', () => {
  const fetched = { ...builtInSignInConfig, subtitle: 'From the service.', providers: [{ id: 'github', label: 'Continue with GitHub' }] };

  it('builds the program its providers, texts and divider', () => {
    expect(builtInSignInConfig.providers.map((p) => p.label)).toEqual([
      'Continue with Apple',
      'Continue with Google',
      'Continue with Facebook',
      'Continue with Amazon',
    ]);
    expect(builtInSignInConfig).toMatchObject({ version: 1, app: 'tessa', appName: 'Tessaline', dividerLabel: 'or' });
    expect(codeBodyFor(builtInSignInConfig, 'a$&b@example.com')).toBe("We sent a 6-digit code to a$&b@example.com. It's good for 15 minutes.");
  });

  it.each([
    ['a passing answer, taken whole', 200, { data: fetched }, fetched],
    ['version 2', 200, { data: { ...fetched, version: 2 } }, builtInSignInConfig],
    ['another app', 200, { data: { ...fetched, app: 'lumen' } }, builtInSignInConfig],
    ['providers that are not a list', 200, { data: { ...fetched, providers: {} } }, builtInSignInConfig],
    ['no data', 200, { error: 'x' }, builtInSignInConfig],
    ['a refusal', 500, { data: fetched }, builtInSignInConfig],
    ['an unreadable body', 200, 'nope', builtInSignInConfig],
  ])('keeps %s', async (_, status, body, expected) => {
    const fetchApi = vi.fn(async () => json(status, body));
    expect(await fetchSignInConfig(fetchApi, 'tessa', builtInSignInConfig)).toEqual(expected);
    expect(fetchApi).toHaveBeenCalledWith('/api/app-signin-config?app=tessa');
  });

  it('keeps the built-in configuration when the request fails', async () => {
    expect(await fetchSignInConfig(() => Promise.reject(new Error('offline')), 'tessa', builtInSignInConfig)).toBe(builtInSignInConfig);
  });
});

describe('browser sign-in and its completion', () => {
  let items: Map<string, string>;
  let telemetry: [string, Record<string, unknown>, string][];
  let stored: unknown[];
  let current: { serverUrl: string; token: string; email?: string; name?: string } | null;
  let answers: Record<string, () => Promise<Response>>;
  let requests: [string, RequestInit | undefined][];

  function signIn(overrides: Partial<SignInDeps> = {}) {
    return createSignIn({
      session: {
        ready: async () => {},
        accountOrigin: () => current?.serverUrl ?? SERVICE,
        currentAccount: () => current,
        storeAccount: async (account) => {
          stored.push(account);
          current = account;
          return account;
        },
        apiFetch: async (path, options) => {
          requests.push([path, options]);
          return answers[path]();
        },
      },
      localStorage: () => ({
        getItem: (k) => items.get(k) ?? null,
        setItem: (k, v) => void items.set(k, v),
        removeItem: (k) => void items.delete(k),
      }),
      telemetry: (_, operation, metadata, severity) => telemetry.push([operation, metadata, severity]),
      random: (b) => (b.set(RFC_BYTES), b),
      ...overrides,
    });
  }

  beforeEach(() => {
    items = new Map();
    telemetry = [];
    stored = [];
    current = null;
    requests = [];
    answers = {
      '/api/mobile-session-exchange': async () => json(200, { data: { token: 'tok' } }),
      '/api/me': async () => json(200, { data: { email: 'ada@example.com', name: 'Ada', id: 'u1' } }),
    };
  });
  afterEach(() => vi.restoreAllMocks());

  it('opens the sign-in page with the hand-off path and keeps the verifier', async () => {
    const address = await signIn().beginBrowserSignIn('google');
    expect(address).toBe(
      'https://api.service.example/signin?provider=google&callbackUrl=%2Fapi%2Fmobile-session-handoff%3Fscheme%3Dbkftessa%26label%3DTessaline%2520Desktop%26fallback%3Dpage%26code_challenge%3DE9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM%26code_challenge_method%3DS256',
    );
    const url = new URL(address);
    expect([...url.searchParams.keys()]).toEqual(['provider', 'callbackUrl']);
    expect(url.searchParams.get('callbackUrl')).toContain('label=Tessaline%20Desktop');
    expect(items.get(verifierStorageKey)).toBe(RFC_VERIFIER);
  });

  it('exchanges a code with the kept verifier once, then signs in with the profile', async () => {
    const flow = signIn();
    await flow.beginBrowserSignIn('apple');
    expect(flow.hasPendingVerifier()).toBe(true);
    const result = await flow.finishCodeSignIn(' tsc_1 ');
    expect(result).toEqual({ ok: true, value: { serverUrl: SERVICE, token: 'tok', email: 'ada@example.com', name: 'Ada' } });
    expect(JSON.parse(String(requests[0][1]?.body))).toEqual({ code: 'tsc_1', codeVerifier: RFC_VERIFIER });
    expect(stored).toEqual([{ serverUrl: SERVICE, token: 'tok' }, { serverUrl: SERVICE, token: 'tok', email: 'ada@example.com', name: 'Ada' }]);
    expect(flow.hasPendingVerifier()).toBe(false);
  });

  it('sends a code without a verifier when none is kept and reports the refusal with pkce false', async () => {
    answers['/api/mobile-session-exchange'] = async () => json(400, { error: 'This sign-in needs its code verifier.' });
    const result = await signIn().finishCodeSignIn('tsc_1');
    expect(result).toEqual({ ok: false, error: 'This sign-in needs its code verifier.' });
    expect(JSON.parse(String(requests[0][1]?.body))).toEqual({ code: 'tsc_1' });
    expect(telemetry).toEqual([['tessa.auth.exchange', { pkce: false }, 'warning']]);
    expect(stored).toEqual([]);
  });

  it('consumes the verifier whatever the exchange answers', async () => {
    answers['/api/mobile-session-exchange'] = async () => json(400, {});
    const flow = signIn();
    await flow.beginBrowserSignIn('google');
    expect(await flow.finishCodeSignIn('tsc_1')).toEqual({ ok: false, error: 'Sign-in failed (400)' });
    expect(telemetry).toEqual([['tessa.auth.exchange', { pkce: true }, 'warning']]);
    expect(items.has(verifierStorageKey)).toBe(false);
  });

  it.each([
    ['refused', async () => json(401, { data: { email: 'x' } }), []],
    ['failing', () => Promise.reject(new Error('offline')), [['tessa.auth.me', {}, 'info']]],
    ['unreadable', async () => json(200, '<html>'), [['tessa.auth.me', {}, 'info']]],
  ])('keeps the account with server and token only when the profile read is %s', async (_, me, reported) => {
    answers['/api/me'] = me;
    expect(await signIn().completeSignIn('tok')).toEqual({ serverUrl: SERVICE, token: 'tok' });
    expect(telemetry).toEqual(reported);
  });

  it('reports a verifier that local storage refuses and goes on without it', async () => {
    const refusing = () => ({
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
      removeItem: () => {},
    });
    const flow = signIn({ localStorage: refusing });
    expect(await flow.beginBrowserSignIn('google')).toContain('/signin?provider=google');
    await flow.finishCodeSignIn('tsc_1');
    expect(telemetry.map((t) => t[0])).toEqual(['tessa.auth.pkce_store', 'tessa.auth.pkce_take']);
    expect(JSON.parse(String(requests[0][1]?.body))).toEqual({ code: 'tsc_1' });
  });
});
