/**
 * Test helpers for the account script store: a local storage in memory, a scripted service
 * that records each request and answers through a handler, and deps over fake timers (the
 * test installs them with `vi.useFakeTimers()`; the deps read the global timers at each call).
 */
import type { CopyStorage } from './browserCopies';
import type { ScriptAnswer, ScriptSend } from './scriptRequests';
import { createHash } from 'node:crypto';
import type { ScriptStoreDeps } from './scriptStoreCore';
import type { StoreNotice } from './storeNotices';

export function memoryStorage(initial: Record<string, string> = {}): CopyStorage & { map: Map<string, string> } {
  const map = new Map(Object.entries(initial));
  return {
    map,
    storageGet: <D>(key: string, fallback?: D) => (map.has(key) ? map.get(key)! : (fallback as D)),
    storageSet: (key, value) => void map.set(key, value),
    storageRemove: (key) => void map.delete(key),
    storageKeys: () => [...map.keys()],
  };
}

export interface SeenCall {
  method: string;
  path: string;
  body: Record<string, unknown> | undefined;
}

/** An answer of the scripted service: a status and its `data`, a thrown failure, or a wait. */
export type Scripted = { status: number; data?: unknown } | Error | Promise<{ status: number; data?: unknown }>;

export function answer(status: number, data?: unknown): { status: number; data?: unknown } {
  return { status, data };
}

export interface TestStoreWorld {
  deps: ScriptStoreDeps;
  storage: ReturnType<typeof memoryStorage>;
  calls: SeenCall[];
  notices: StoreNotice[];
  reports: { operation: string; message: string }[];
  page: { hidden: boolean; listeners: Map<string, Set<(event: Event) => void>>; fire(type: string, event?: Event): void };
  /** Sets how the service answers. */
  serve(handler: (call: SeenCall) => Scripted): void;
  /** What the open editor hands over when asked for the edits it has not reported (nothing by default). */
  onFlush(run: () => void): void;
}

export function testWorld(options: { storage?: Record<string, string>; user?: unknown } = {}): TestStoreWorld {
  const storage = memoryStorage(options.storage);
  const calls: SeenCall[] = [];
  const notices: StoreNotice[] = [];
  const reports: { operation: string; message: string }[] = [];
  let handler: (call: SeenCall) => Scripted = () => answer(500);
  let flush = () => {};
  const send: ScriptSend = async (method, path, body) => {
    const call = { method, path, body: body as Record<string, unknown> | undefined };
    calls.push(call);
    const scripted = await handler(call);
    if (scripted instanceof Error) throw scripted;
    const ok = scripted.status >= 200 && scripted.status <= 299;
    const result: ScriptAnswer = { status: scripted.status, ok, body: ok ? { data: scripted.data } : undefined };
    return result;
  };
  const listeners = new Map<string, Set<(event: Event) => void>>();
  const page = {
    hidden: false,
    listeners,
    fire(type: string, event: Event = new Event(type)) {
      for (const listener of listeners.get(type) ?? []) listener(event);
    },
  };
  const deps: ScriptStoreDeps = {
    storage,
    send,
    sessionUser: async () => options.user ?? { email: 'writer@example.com' },
    report: (failure, operation) => reports.push({ operation, message: failure instanceof Error ? failure.message : String(failure) }),
    showToast: (message, type = 'error') => void notices.push({ message, type }),
    // Node's digest answers in a microtask, so fake timers need no real waits.
    digest: async (text) => createHash('sha256').update(text, 'utf8').digest('hex'),
    now: () => Date.now(),
    random: (() => {
      let n = 0;
      return () => (++n * 0.0137) % 1;
    })(),
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    flushEditors: () => flush(),
    page: {
      addEventListener: (type, listener) => {
        if (!listeners.has(type)) listeners.set(type, new Set());
        listeners.get(type)!.add(listener);
      },
      removeEventListener: (type, listener) => void listeners.get(type)?.delete(listener),
      hidden: () => page.hidden,
    },
  };
  return { deps, storage, calls, notices, reports, page, serve: (next) => (handler = next), onFlush: (run) => (flush = run) };
}
