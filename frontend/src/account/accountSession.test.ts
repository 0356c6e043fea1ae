import { describe, expect, it, vi } from 'vitest';
import { makeStorageHelpers, type StringStore } from '../model/storage';
import { accountStorageKey, createAccountSession, type AccountSessionDeps } from './accountSession';
import { makeApiFetch } from './apiFetchShim';
import type { ServiceOrigins } from './serviceOrigins';

const SERVICE = 'https://api.service.example';
const STAGING = 'https://staging.service.example';

class MemoryStore implements StringStore {
  items = new Map<string, string>();
  getItem = (k: string) => this.items.get(k) ?? null;
  setItem = (k: string, v: string) => void this.items.set(k, v);
  removeItem = (k: string) => void this.items.delete(k);
}

interface SentRequest {
  url: string;
  method?: string;
  headers: Record<string, string>;
  body?: unknown;
}

function setup(options: { origins?: Partial<ServiceOrigins>; keyring?: 'up' | 'down' | 'failing'; answer?: (url: string) => Response } = {}) {
  const store = new MemoryStore();
  const reports: string[] = [];
  const storage = makeStorageHelpers({ store: () => store, report: (_, o) => reports.push(o.operation) });
  const keyring = new Map<string, string>();
  const sent: SentRequest[] = [];
  const onSessionOnly = vi.fn();
  const mode = options.keyring ?? 'up';
  const tokens: AccountSessionDeps['tokens'] = {
    read: async (server) => {
      if (mode === 'failing') throw 'no bus';
      return keyring.get(server) ?? null;
    },
    write: async (server, token) => {
      if (mode === 'failing') throw 'no bus';
      if (mode === 'down') return 'session';
      keyring.clear();
      keyring.set(server, token);
      return 'keyring';
    },
    remove: async () => void keyring.clear(),
  };
  const session = createAccountSession({
    storage,
    tokens,
    origins: async () => ({ service: SERVICE, staging: STAGING, loopback: false, ...options.origins }),
    send: async (url, init) => {
      sent.push({ url, method: init.method, headers: Object.fromEntries(new Headers(init.headers as HeadersInit).entries()), body: init.body });
      return options.answer?.(url) ?? new Response('{}', { status: 200 });
    },
    onSessionOnly,
    report: (_, operation) => reports.push(operation),
    fallbackOrigin: 'https://fallback.example',
  });
  return { session, store, keyring, sent, reports, onSessionOnly };
}

describe('the account record and its token', () => {
  it('keeps the token in the token store only, never in local storage, and drops trailing slashes', async () => {
    const { session, store, keyring } = setup();
    const stored = await session.storeAccount({ serverUrl: `${SERVICE}//`, token: 'tok-1', email: 'ada@example.com' });
    expect(stored).toEqual({ serverUrl: SERVICE, token: 'tok-1', email: 'ada@example.com' });
    expect(JSON.parse(store.getItem(accountStorageKey)!)).toEqual({ serverUrl: SERVICE, email: 'ada@example.com' });
    expect([...store.items.values()].join()).not.toContain('tok-1');
    expect(keyring.get(SERVICE)).toBe('tok-1');

    const again = setup();
    again.store.items = store.items;
    for (const [k, v] of keyring) again.keyring.set(k, v);
    expect(await again.session.loadAccount()).toEqual(stored);
  });

  it('replaces the record whole: fields the caller leaves out are gone', async () => {
    const { session, store } = setup();
    await session.storeAccount({ serverUrl: SERVICE, token: 't', email: 'a@example.com', name: 'Ada' });
    await session.storeAccount({ serverUrl: SERVICE, token: 't' });
    expect(JSON.parse(store.getItem(accountStorageKey)!)).toEqual({ serverUrl: SERVICE });
  });

  it.each([
    ['no record', undefined, 'tok', null],
    ['a record that is not JSON', '{nope', 'tok', null],
    ['a record without serverUrl', JSON.stringify({ email: 'a@example.com' }), 'tok', null],
    ['a serverUrl that is not text', JSON.stringify({ serverUrl: 5 }), 'tok', null],
    ['a record whose token is not kept', JSON.stringify({ serverUrl: SERVICE }), undefined, null],
    ['the staging origin', JSON.stringify({ serverUrl: STAGING }), 'tok', { serverUrl: STAGING, token: 'tok' }],
  ])('loads %s', async (_, record, token, expected) => {
    const { session, store, keyring } = setup();
    if (record !== undefined) store.setItem(accountStorageKey, record);
    if (token) keyring.set(SERVICE, token).set(STAGING, token);
    expect(await session.loadAccount()).toEqual(expected);
    expect(session.currentAccount()).toEqual(expected);
  });

  it.each([
    ['another origin', 'https://evil.example', false, false],
    ['a loopback origin without automation', 'http://localhost:4123', false, false],
    ['a loopback origin with automation', 'http://localhost:4123', true, true],
    ['a loopback address with a path, with automation', 'http://127.0.0.1:4123/api', true, false],
  ])('accepts a stored server of %s only where it may be sent the token', async (_, serverUrl, loopback, accepted) => {
    const { session, store, keyring } = setup({ origins: { loopback } });
    store.setItem(accountStorageKey, JSON.stringify({ serverUrl }));
    keyring.set(serverUrl, 'tok');
    const loaded = await session.loadAccount();
    expect(loaded).toEqual(accepted ? { serverUrl, token: 'tok' } : null);
    if (!accepted) {
      // The session is dropped, not kept for a later try.
      expect(store.getItem(accountStorageKey)).toBeNull();
      expect(keyring.size).toBe(0);
    }
  });

  it('moves a token written in the clear into the token store and rewrites the record without it', async () => {
    const { session, store, keyring } = setup();
    store.setItem(accountStorageKey, JSON.stringify({ serverUrl: SERVICE, token: 'old-clear', name: 'Ada' }));
    expect(await session.loadAccount()).toEqual({ serverUrl: SERVICE, token: 'old-clear', name: 'Ada' });
    expect(keyring.get(SERVICE)).toBe('old-clear');
    expect(JSON.parse(store.getItem(accountStorageKey)!)).toEqual({ serverUrl: SERVICE, name: 'Ada' });
  });

  it('tells the user once when the token lasts for this run only, and keeps the session', async () => {
    for (const keyring of ['down', 'failing'] as const) {
      const { session, onSessionOnly, store } = setup({ keyring });
      await session.storeAccount({ serverUrl: SERVICE, token: 'tok-a' });
      await session.storeAccount({ serverUrl: SERVICE, token: 'tok-b' });
      expect(onSessionOnly).toHaveBeenCalledTimes(1);
      expect(session.currentAccount()?.token).toBe('tok-b');
      expect([...store.items.values()].join()).not.toContain('tok-');
    }
  });

  it('signs out locally: clear then load answers none, and no request is made', async () => {
    const { session, store, keyring, sent } = setup();
    await session.storeAccount({ serverUrl: SERVICE, token: 'tok' });
    await session.clearAccount();
    expect(session.currentAccount()).toBeNull();
    expect(store.getItem(accountStorageKey)).toBeNull();
    expect(keyring.size).toBe(0);
    expect(await session.loadAccount()).toBeNull();
    expect(sent).toEqual([]);
  });
});

describe('routing', () => {
  it('sends to the service origin without a credential, then to the account server with the bearer token', async () => {
    const { session, sent } = setup({ origins: { loopback: true } });
    await session.apiFetch('/api/me', { headers: { Authorization: 'Basic mine', 'X-Kept': '1' } });
    await session.storeAccount({ serverUrl: 'http://localhost:9/', token: 'tok' });
    await session.apiFetch('/api/script?id=a%20b', { method: 'PUT', headers: [['authorization', 'Basic mine']], body: '{"x":1}' });
    expect(sent).toEqual([
      { url: `${SERVICE}/api/me`, method: undefined, headers: { authorization: 'Basic mine', 'x-kept': '1' }, body: undefined },
      { url: 'http://localhost:9/api/script?id=a%20b', method: 'PUT', headers: { authorization: 'Bearer tok' }, body: '{"x":1}' },
    ]);
  });

  it('answers any status as it comes and lets a failure of the facility reject', async () => {
    const { session } = setup({ answer: () => new Response('gone', { status: 404 }) });
    expect((await session.apiFetch('/api/script')).status).toBe(404);
    const failing = createAccountSession({ ...baseDeps(), send: () => Promise.reject(new Error('url not allowed on the configured scope: x')) });
    await expect(failing.apiFetch('/api/me')).rejects.toThrow('url not allowed');
  });
});

function baseDeps(): AccountSessionDeps {
  return {
    storage: makeStorageHelpers({ store: () => new MemoryStore(), report: () => {} }),
    tokens: { read: async () => null, write: async () => 'keyring', remove: async () => {} },
    origins: async () => ({ service: SERVICE, staging: STAGING, loopback: false }),
    send: async () => new Response('{}'),
    onSessionOnly: () => {},
    report: () => {},
    fallbackOrigin: SERVICE,
  };
}

describe('the fetch replacement', () => {
  const page = vi.fn(async () => new Response('page'));
  const api = vi.fn(async (_path: string, _options?: RequestInit) => new Response('api'));

  it.each([
    ['/api/me', 'api', '/api/me'],
    ['/api/script?id=1', 'api', '/api/script?id=1'],
    ['/api/auth/session?x=1', 'api', '/api/auth/session?x=1'],
    ['/api', 'page', undefined],
    ['/apiary/me', 'page', undefined],
    ['api/me', 'page', undefined],
    ['https://api.service.example/api/me', 'page', undefined],
    ['/assets/index.js', 'page', undefined],
  ])('routes %s to the %s', async (address, road, path) => {
    page.mockClear();
    api.mockClear();
    const shim = makeApiFetch({ pageFetch: page, apiFetch: api, currentAccount: () => null });
    const init = { method: 'POST', body: 'b' };
    expect(await (await shim(address, init)).text()).toBe(road);
    if (road === 'api') expect(api).toHaveBeenCalledWith(path, init);
    else expect(page).toHaveBeenCalledWith(address, init);
  });

  it('hands URL and request objects, whose addresses are absolute, to the page fetch unchanged', async () => {
    page.mockClear();
    const shim = makeApiFetch({ pageFetch: page, apiFetch: api, currentAccount: () => null });
    const url = new URL('/api/me', 'tessaline://localhost/');
    const request = new Request('http://localhost/api/me');
    await shim(url);
    await shim(request);
    expect(page.mock.calls).toEqual([
      [url, undefined],
      [request, undefined],
    ]);
  });

  it.each([
    ['signed out', null, undefined, null],
    ['signed in, profile answered', { serverUrl: SERVICE, token: 't' }, new Response('{"data":{"email":"a@example.com"}}'), { user: { email: 'a@example.com' } }],
    ['signed in, profile refused', { serverUrl: SERVICE, token: 't' }, new Response('{"data":{}}', { status: 401 }), null],
    ['signed in, answer without data', { serverUrl: SERVICE, token: 't' }, new Response('{"error":"x"}'), null],
    ['signed in, unreadable answer', { serverUrl: SERVICE, token: 't' }, new Response('<html>'), null],
  ])('answers "/api/auth/session" in the page when %s', async (_, account, me, expected) => {
    const apiFetch = vi.fn(async () => me!);
    const shim = makeApiFetch({ pageFetch: page, apiFetch, currentAccount: () => account });
    const answer = await shim('/api/auth/session');
    expect(answer.status).toBe(200);
    expect(answer.headers.get('Content-Type')).toBe('application/json');
    expect(await answer.json()).toEqual(expected);
    expect(apiFetch.mock.calls).toEqual(account ? [['/api/me']] : []);
  });

  it('lets a failed profile request reject the session answer', async () => {
    const shim = makeApiFetch({
      pageFetch: page,
      apiFetch: () => Promise.reject(new Error('offline')),
      currentAccount: () => ({ serverUrl: SERVICE, token: 't' }),
    });
    await expect(shim('/api/auth/session')).rejects.toThrow('offline');
  });
});
