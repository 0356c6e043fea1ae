/** A stand-in for the shell's command channel in unit tests of the platform wrappers. */
import type { NativeChannel } from './native';

export interface FakeChannel {
  calls: { name: string; args: Record<string, unknown> }[];
  /** Sends a shell event to the page's listeners. */
  dispatch(event: string, payload: unknown): void;
  remove(): void;
}

/** Installs a channel whose commands `answer` answers (a thrown value rejects the call). */
export function installFakeChannel(answer: (name: string, args: Record<string, unknown>) => unknown): FakeChannel {
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const calls: FakeChannel['calls'] = [];
  const channel: NativeChannel = {
    invoke: async (name, args = {}) => {
      calls.push({ name, args });
      return answer(name, args);
    },
    listen: (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler);
      return () => set.delete(handler);
    },
  };
  const g = globalThis as unknown as { window?: { __TESSALINE__?: NativeChannel } };
  const hadWindow = g.window !== undefined;
  g.window ??= {};
  g.window.__TESSALINE__ = channel;
  return {
    calls,
    dispatch: (event, payload) => listeners.get(event)?.forEach((h) => h(payload)),
    remove: () => {
      if (hadWindow) delete g.window!.__TESSALINE__;
      else delete g.window;
    },
  };
}
