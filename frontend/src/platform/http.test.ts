import { afterEach, describe, expect, it } from 'vitest';
import { installFakeChannel, type FakeChannel } from './fakeChannel';
import { httpFetch } from './http';

let channel: FakeChannel;
afterEach(() => channel?.remove());

const sent = (status: number, extra: Partial<{ url: string; headers: [string, string][] }> = {}) => ({
  status,
  statusText: 'S',
  url: extra.url ?? 'http://localhost:1/final',
  headers: extra.headers ?? [['Content-Type', 'application/json']],
  rid: 99,
});

describe('httpFetch', () => {
  it('sends the request and answers a Response with the last hop as its url', async () => {
    channel = installFakeChannel((name) => {
      if (name === 'plugin:http|fetch') return 5;
      if (name === 'plugin:http|fetch_send') return sent(201, { headers: [['Set-Cookie', 'a=1'], ['X-A', '1']] });
      if (name === 'plugin:http|fetch_read_body') return new TextEncoder().encode('{"ok":true}').buffer;
      return null;
    });
    const response = await httpFetch('http://localhost:1/api/me', {
      method: 'post',
      headers: { Authorization: 'Bearer t' },
      body: new Uint8Array([104, 105]),
    });
    expect(channel.calls[0].args).toEqual({
      url: 'http://localhost:1/api/me',
      method: 'POST',
      headers: [['Authorization', 'Bearer t']],
      bodyBase64: 'aGk=',
    });
    expect(channel.calls.map((c) => [c.name, c.args.rid])).toEqual([
      ['plugin:http|fetch', undefined],
      ['plugin:http|fetch_send', 5],
      ['plugin:http|fetch_read_body', 99],
    ]);
    expect([response.status, response.url, response.headers.get('x-a')]).toEqual([201, 'http://localhost:1/final', '1']);
    expect(await response.json()).toEqual({ ok: true });
  });

  it.each([204, 304])('answers status %i without reading a body', async (status) => {
    channel = installFakeChannel((name) => (name === 'plugin:http|fetch' ? 5 : name === 'plugin:http|fetch_send' ? sent(status) : null));
    const response = await httpFetch('http://localhost:1/x');
    expect(response.status).toBe(status);
    expect(channel.calls.map((c) => c.name)).toContain('plugin:http|fetch_cancel_body');
    expect(channel.calls.map((c) => c.name)).not.toContain('plugin:http|fetch_read_body');
  });

  it("rejects with the shell's refusal and cancels when aborted", async () => {
    channel = installFakeChannel((name, args) => {
      if (name === 'plugin:http|fetch' && String(args.url).startsWith('http://example.com'))
        throw 'url not allowed on the configured scope: http://example.com/';
      if (name === 'plugin:http|fetch') return 5;
      if (name === 'plugin:http|fetch_send') return new Promise((_, reject) => setTimeout(() => reject('request cancelled: x'), 5));
      return null;
    });
    await expect(httpFetch('http://example.com/')).rejects.toBe('url not allowed on the configured scope: http://example.com/');
    const controller = new AbortController();
    const pending = httpFetch('http://localhost:1/slow', { signal: controller.signal });
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    await expect(pending).rejects.toBe('request cancelled: x');
    expect(channel.calls.some((c) => c.name === 'plugin:http|fetch_cancel' && c.args.rid === 5)).toBe(true);
  });
});
