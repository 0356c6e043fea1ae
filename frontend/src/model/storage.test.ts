import { afterEach, describe, expect, it } from 'vitest';
import { configureReportError, type ReportOptions } from '../diagnostics/reportError';
import {
  makeStorageHelpers,
  storageGet,
  storageGetJSON,
  storageRemove,
  storageSet,
  storageSetJSON,
  type StringStore,
} from './storage';

class MemoryStore implements StringStore {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, String(value));
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

/** A store whose every operation fails, as a refused or full store does. */
const refusingStore: StringStore = {
  getItem: () => { throw new DOMException('The operation is insecure.', 'SecurityError'); },
  setItem: () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); },
  removeItem: () => { throw new DOMException('The operation is insecure.', 'SecurityError'); },
};

function withStore(store: StringStore | undefined | (() => StringStore)) {
  const reports: { failure: unknown; options: ReportOptions }[] = [];
  const helpers = makeStorageHelpers({
    store: typeof store === 'function' ? store : () => store,
    report: (failure, options) => void reports.push({ failure, options }),
  });
  return { ...helpers, reports, operations: () => reports.map((r) => r.options.operation) };
}

describe('reads and writes on a working store', () => {
  it('answers stored strings, empty ones included, and the default only for absent keys', () => {
    const store = new MemoryStore();
    const h = withStore(store);
    h.storageSet('a', 'one');
    h.storageSet('empty', '');
    expect(h.storageGet('a', 'dflt')).toBe('one');
    expect(h.storageGet('empty', 'dflt')).toBe('');
    expect(h.storageGet('missing')).toBeUndefined();
    expect(h.storageGet('missing', 'dflt')).toBe('dflt');
    h.storageRemove('a');
    h.storageRemove('never there');
    expect(store.items.has('a')).toBe(false);
    expect(h.reports).toEqual([]);
  });

  it.each([
    ['an object', '{"open":true,"list":[1,2]}', { open: true, list: [1, 2] }],
    ['a stored null (not the default)', 'null', null],
    ['a bare number', '3', 3],
    ['absent text', undefined, 'dflt'],
    ['empty text', '', 'dflt'],
  ])('getJSON of %s', (_label, stored, expected) => {
    const store = new MemoryStore();
    if (stored !== undefined) store.items.set('k', stored);
    const h = withStore(store);
    expect(h.storageGetJSON('k', 'dflt')).toEqual(expected);
    expect(h.reports).toEqual([]);
  });

  it('round-trips a value through setJSON and getJSON', () => {
    const h = withStore(new MemoryStore());
    const value = { zoom: 1.25, recent: ['/a.fountain', '/b.fdx'], reading: false };
    h.storageSetJSON('look', value);
    expect(h.storageGetJSON('look', null)).toEqual(value);
  });
});

describe('failures', () => {
  it('reports each operation of a refusing store under its name and the key, and answers the default', () => {
    const h = withStore(refusingStore);
    expect(h.storageGet('look', 'dflt')).toBe('dflt');
    expect(h.storageGet('look')).toBeUndefined();
    expect(h.storageGetJSON('place', 'files')).toBe('files');
    expect(h.storageSet('draft', 'INT. HOUSE - DAY')).toBeUndefined();
    expect(h.storageSetJSON('recent', ['/a'])).toBeUndefined();
    expect(h.storageRemove('bookmarks')).toBeUndefined();
    expect(h.operations()).toEqual([
      'storage:get:look',
      'storage:get:look',
      'storage:getJSON:place',
      'storage:set:draft',
      'storage:setJSON:recent',
      'storage:remove:bookmarks',
    ]);
    expect(h.reports.every((r) => Object.keys(r.options).join() === 'operation')).toBe(true);
    expect(h.reports[3]!.failure).toBeInstanceOf(DOMException);
  });

  it('reports text that is not JSON once, without the stored text, and answers the default', () => {
    const store = new MemoryStore();
    store.items.set('session', 'secret-token-text {');
    const h = withStore(store);
    expect(h.storageGetJSON('session', 'dflt')).toBe('dflt');
    expect(h.operations()).toEqual(['storage:getJSON:session']);
    const failure = h.reports[0]!.failure as Error;
    expect(failure).toBeInstanceOf(SyntaxError);
    expect(`${failure.message} ${failure.stack}`).not.toContain('secret-token-text');
  });

  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  it.each([
    ['a cyclic record', cyclic],
    ['a BigInt', 10n],
    ['undefined', undefined],
    ['a function', () => 1],
  ])('setJSON of %s stores nothing, reports, and returns', (_label, value) => {
    const store = new MemoryStore();
    store.items.set('k', '"before"');
    const h = withStore(store);
    expect(() => h.storageSetJSON('k', value)).not.toThrow();
    expect(store.items.get('k')).toBe('"before"');
    expect(h.operations()).toEqual(['storage:setJSON:k']);
  });

  it('counts a store that cannot even be reached as a failure', () => {
    const h = withStore(() => { throw new DOMException('denied', 'SecurityError'); });
    expect(h.storageGet('k', 'dflt')).toBe('dflt');
    expect(h.operations()).toEqual(['storage:get:k']);
  });
});

describe('without local storage', () => {
  it('answers every default and stores or reports nothing', () => {
    const h = withStore(undefined);
    expect(h.storageGet('k')).toBeUndefined();
    expect(h.storageGet('k', 'dflt')).toBe('dflt');
    expect(h.storageGetJSON('k', [1])).toEqual([1]);
    h.storageSet('k', 'v');
    h.storageSetJSON('k', { a: 1 });
    h.storageRemove('k');
    expect(h.reports).toEqual([]);
  });

  it('is how the page helpers behave in plain Node, where there is no localStorage', () => {
    expect('localStorage' in globalThis).toBe(false);
    expect(storageGet('k', 'dflt')).toBe('dflt');
    expect(storageGetJSON('k', null)).toBeNull();
    expect(() => {
      storageSet('k', 'v');
      storageSetJSON('k', 1n);
      storageRemove('k');
    }).not.toThrow();
  });
});

describe('the page helpers', () => {
  afterEach(() => {
    delete (globalThis as { localStorage?: unknown }).localStorage;
  });

  it('report a failing page store through the error reports, with the stored value nowhere in the body', () => {
    const bodies: string[] = [];
    configureReportError({ fetch: (_endpoint, request) => void bodies.push(request.body) });
    const store = new MemoryStore();
    store.items.set('session', '{"token":"abc123');
    (globalThis as { localStorage?: unknown }).localStorage = store;
    expect(storageGetJSON('session', 'none')).toBe('none');
    (globalThis as { localStorage?: unknown }).localStorage = refusingStore;
    storageSet('draft', 'EXT. PIER - NIGHT');
    expect(bodies.map((b) => (JSON.parse(b) as { operation: string }).operation)).toEqual([
      'storage:getJSON:session',
      'storage:set:draft',
    ]);
    expect(bodies.join()).not.toMatch(/abc123|PIER/);
  });
});
