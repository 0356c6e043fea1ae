import { afterEach, describe, expect, it } from 'vitest';
import { CLOSE_REQUESTED_EVENT } from './event';
import { installFakeChannel, type FakeChannel } from './fakeChannel';
import { onCloseRequested } from './window';

let channel: FakeChannel;
afterEach(() => channel?.remove());

const settle = () => new Promise((r) => setTimeout(r, 0));
const destroyed = () => channel.calls.filter((c) => c.name === 'plugin:window|destroy').length;

describe('the close request', () => {
  it.each([
    { what: 'a handler that lets it pass destroys the window', prevent: false, destroys: 1 },
    { what: 'a handler that prevents it keeps the window', prevent: true, destroys: 0 },
  ])('$what', async ({ prevent, destroys }) => {
    channel = installFakeChannel((name) => (name === 'plugin:event|listen' ? 7 : null));
    await onCloseRequested(async (e) => {
      await Promise.resolve();
      if (prevent) e.preventDefault();
    });
    expect(channel.calls[0]).toEqual({ name: 'plugin:event|listen', args: { event: CLOSE_REQUESTED_EVENT } });
    channel.dispatch(CLOSE_REQUESTED_EVENT, {});
    await settle();
    expect(destroyed()).toBe(destroys);
  });

  it('is no longer heard, and the shell is told, once unlistened', async () => {
    channel = installFakeChannel((name) => (name === 'plugin:event|listen' ? 7 : null));
    const stop = await onCloseRequested(() => {});
    stop();
    stop();
    channel.dispatch(CLOSE_REQUESTED_EVENT, {});
    await settle();
    expect(destroyed()).toBe(0);
    expect(channel.calls.filter((c) => c.name === 'plugin:event|unlisten')).toEqual([
      { name: 'plugin:event|unlisten', args: { event: CLOSE_REQUESTED_EVENT, eventId: 7 } },
    ]);
  });

  it('is not registered when the shell refuses the listener', async () => {
    channel = installFakeChannel((name) => {
      if (name === 'plugin:event|listen') throw 'Command plugin:event|listen not allowed by ACL';
      return null;
    });
    await expect(onCloseRequested(() => {})).rejects.toBe('Command plugin:event|listen not allowed by ACL');
    channel.dispatch(CLOSE_REQUESTED_EVENT, {});
    await settle();
    expect(destroyed()).toBe(0);
  });
});
