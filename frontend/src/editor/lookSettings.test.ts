import { createMemo, createRoot, createSignal } from 'solid-js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  contrastColor,
  defaultPageLook,
  loadPageLook,
  makePageLookState,
  mixColors,
  pageLookStorageKey,
  savePageLook,
  type RulerWidths,
} from './lookSettings';

const stored = new Map<string, string>();
const store = {
  getItem: (key: string) => stored.get(key) ?? null,
  setItem: (key: string, value: string) => void stored.set(key, value),
  removeItem: (key: string) => void stored.delete(key),
};

beforeEach(() => {
  stored.clear();
  vi.stubGlobal('localStorage', store);
});
afterEach(() => vi.unstubAllGlobals());

describe('loadPageLook', () => {
  it.each([
    ['nothing stored', undefined, {}],
    ['only a size', '{"size":20}', { size: 20 }],
    ['a size of 0, clamped to the slider', '{"size":0}', { size: 11 }],
    ['a negative size', '{"size":-4}', { size: 11 }],
    ['a size above the slider', '{"size":300}', { size: 28 }],
    ['a size as a string', '{"size":"20"}', {}],
    ['a null size', '{"size":null}', {}],
    ['a negative page gap', '{"pageGap":-10}', { pageGap: 0 }],
    ['a huge page gap', '{"pageGap":1e308}', { pageGap: 50 }],
    ['a colour of another form', '{"paper":"red","text":"#12345","sel":"#A0b1C2"}', { sel: '#A0b1C2' }],
    ['a flag of another type', '{"sceneNumbers":"no"}', {}],
    ['an empty font', '{"font":" "}', {}],
    ['a font of our own list', '{"font":"Mono"}', { font: 'Mono' }],
    ['a record that is a list', '[1,2]', {}],
    ['a bare number', '42', {}],
    ['text that is not JSON', '{size', {}],
  ])('%s', (_name, text, changes) => {
    if (text !== undefined) stored.set(pageLookStorageKey, text);
    expect(loadPageLook()).toEqual({ ...defaultPageLook, ...changes });
  });

  it('reads back what savePageLook stored', () => {
    const look = { ...defaultPageLook, size: 18, pageGap: 12, sceneNumbers: false, bg: '#000000' };
    savePageLook(look);
    expect(JSON.parse(stored.get(pageLookStorageKey)!)).toEqual(look);
    expect(loadPageLook()).toEqual(look);
  });
});

describe('look state', () => {
  /** A state whose rulers answer `rulers`, frames and microtasks run on demand. */
  function setup(rulers: (RulerWidths | undefined)[]) {
    const frames: (() => void)[] = [];
    const tasks: (() => void)[] = [];
    let measured = 0;
    const state = makePageLookState({
      measureRulers: () => rulers[Math.min(measured++, rulers.length - 1)],
      nextFrame: (run) => frames.push(run),
      microtask: (run) => tasks.push(run),
    });
    const flush = (queue: (() => void)[]) => queue.splice(0).forEach((run) => run());
    return { state, runFrames: () => flush(frames), runTasks: () => flush(tasks), measures: () => measured };
  }

  it('starts with the defaults and a cell of 9, then loads the stored look at mount and guesses its cell until measured', () => {
    stored.set(pageLookStorageKey, '{"size":20}');
    const { state } = setup([undefined]);
    expect([state.settings(), state.charW(), state.fontIsProportional()]).toEqual([defaultPageLook, 9, false]);
    state.mount();
    expect(state.settings().size).toBe(20);
    expect(state.charW()).toBe(12);
    stored.set(pageLookStorageKey, '{"size":17}');
    const other = setup([undefined]).state;
    other.mount();
    expect(other.charW()).toBe(10);
  });

  it('keeps a measured cell when mounted again', () => {
    stored.set(pageLookStorageKey, '{"size":20}');
    const { state } = setup([{ wide: 12.5, thin: 12.5 }, undefined]);
    state.mount();
    expect(state.charW()).toBe(12.5);
    state.mount();
    expect(state.charW()).toBe(12.5);
  });

  it('counts rulers 0.04 px apart as monospaced', () => {
    const { state } = setup([{ wide: 9.0, thin: 8.96 }]);
    state.mount();
    expect([state.charW(), state.fontIsProportional()]).toEqual([9.0, false]);
  });

  it('switches to glyph cells for a proportional font and measures again at the next frame', () => {
    const { state, runFrames, measures } = setup([{ wide: 9.0, thin: 4.5 }]);
    state.mount();
    expect([state.charW(), state.fontIsProportional(), measures()]).toEqual([9, true, 1]);
    runFrames();
    expect([state.charW(), state.fontIsProportional(), measures()]).toEqual([9.0, true, 2]);
  });

  it('applies and stores a change, clears the flag and measures once the change is applied', () => {
    const { state, runTasks, measures } = setup([{ wide: 8, thin: 4 }, { wide: 10.8, thin: 10.8 }]);
    state.mount();
    expect(state.fontIsProportional()).toBe(true);
    state.updateSettings({ size: 18 });
    expect(JSON.parse(stored.get(pageLookStorageKey)!).size).toBe(18);
    expect([state.fontIsProportional(), measures()]).toEqual([false, 1]);
    runTasks();
    expect([state.settings().size, state.charW(), state.fontIsProportional()]).toEqual([18, 10.8, false]);
  });

  it('stores the defaults on reset', () => {
    const { state } = setup([undefined]);
    state.mount();
    state.updateSettings({ size: 22, bg: '#ffffff' });
    state.resetSettings();
    expect(state.settings()).toEqual(defaultPageLook);
    expect(JSON.parse(stored.get(pageLookStorageKey)!)).toEqual(defaultPageLook);
  });

  it('keeps its values in the cells it is given, so Solid signals follow a change', () => {
    createRoot((dispose) => {
      const state = makePageLookState({ measureRulers: () => undefined, cell: createSignal, microtask: () => {} });
      const lineHeight = createMemo(() => 1.5 * state.settings().size);
      expect(lineHeight()).toBe(22.5);
      state.updateSettings({ size: 20 });
      expect(lineHeight()).toBe(30);
      dispose();
    });
  });
});

describe('colours', () => {
  it.each([
    ['#2a2a2e', 'white'],
    ['#f5f0e6', 'black'],
    ['#808080', 'black'],
    ['#7f7f7f', 'white'],
  ])('contrastColor(%s) is %s', (colour, expected) => {
    expect(contrastColor(colour)).toBe(expected);
  });

  it.each([
    ['#ffffff', '#000000', 0.5, '#808080'],
    ['#1a1a1a', '#f5f0e6', 0.45, '#92908a'],
    ['#d42a02', '#f5f0e6', 1, '#d42a02'],
    ['#d42a02', '#f5f0e6', 0, '#f5f0e6'],
    ['#FFFFFF', '#000000', 0.28, '#474747'],
  ])('mixColors(%s, %s, %d) is %s', (a, b, t, expected) => {
    expect(mixColors(a, b, t)).toBe(expected);
  });
});
