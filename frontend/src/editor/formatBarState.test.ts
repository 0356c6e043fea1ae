import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFormatBarState, type FormatBarOptions, type ListenerTarget } from './formatBarState';

/** An event target that records its listeners and delivers events to them. */
class FakeTarget implements ListenerTarget {
  readonly listeners = new Map<string, Set<(event: Event) => void>>();
  addEventListener(type: string, listener: (event: Event) => void): void {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(listener);
  }
  removeEventListener(type: string, listener: (event: Event) => void): void {
    this.listeners.get(type)?.delete(listener);
  }
  dispatch(type: string, event: object): void {
    for (const listener of [...(this.listeners.get(type) ?? [])]) listener(event as Event);
  }
  get count(): number {
    return [...this.listeners.values()].reduce((n, set) => n + set.size, 0);
  }
}

/** A press target inside the wrapper named `menu`, or outside every wrapper. */
const inside = (menu?: string) => ({
  closest: (selector: string) => (selector === '[data-bar-menu]' && menu ? { getAttribute: () => menu } : null),
});

function setup(options: Partial<FormatBarOptions> = {}, barHeight = 60) {
  const doc = new FakeTarget();
  const win = new FakeTarget();
  const bar = useFormatBarState({ barHeight: () => barHeight, document: doc, window: win, ...options });
  bar.mount();
  const press = (menu?: string) => doc.dispatch('pointerdown', { target: inside(menu) });
  const menus = () => ({ scenes: bar.showScenes(), settings: bar.showSettings(), export: bar.showExport(), part: bar.showPart(), find: bar.showFind() });
  /** Presses the handle at y 100, moves to each y in turn, then releases. */
  const drag = (...moves: number[]) => {
    bar.beginBarDrag({ clientY: 100, preventDefault: () => {} });
    for (const y of moves) win.dispatch('pointermove', { clientY: y });
    win.dispatch('pointerup', {});
  };
  return { bar, doc, win, press, menus, drag };
}

describe('closing the menus', () => {
  it('closes the scenes menu on a press on the settings button or on the surface', () => {
    const { bar, press, menus } = setup();
    bar.toggleScenes();
    press('settings');
    expect(menus()).toMatchObject({ scenes: false, settings: false });
    bar.toggleScenes();
    press('scenes');
    expect(menus().scenes).toBe(true);
    press();
    expect(menus().scenes).toBe(false);
  });

  it('keeps find open for a press on the surface, closes it for a press in a bar menu', () => {
    const { bar, press, menus } = setup();
    bar.toggleFind(true);
    bar.toggleSettings();
    press('find');
    expect(menus()).toMatchObject({ find: true, settings: false });
    press();
    expect(menus().find).toBe(true);
    press('export');
    expect(menus().find).toBe(false);
  });

  it('closes the bar menus, not find, on Escape and when the window loses the focus', () => {
    const { bar, doc, win, menus } = setup();
    bar.toggleExport();
    bar.toggleFind(true);
    doc.dispatch('keydown', { key: 'Enter' });
    expect(menus().export).toBe(true);
    doc.dispatch('keydown', { key: 'Escape' });
    expect(menus()).toMatchObject({ export: false, find: true });
    bar.setShowPart(true);
    win.dispatch('blur', {});
    expect(menus().part).toBe(false);
  });

  it('keeps the menus open when the focus went to a native chooser opened from inside one', () => {
    let keep = true;
    const { bar, win, menus } = setup({ keepMenusOnBlur: () => keep });
    bar.setShowSettings(true);
    win.dispatch('blur', {});
    expect(menus().settings).toBe(true);
    keep = false;
    win.dispatch('blur', {});
    expect(menus().settings).toBe(false);
  });

  it('closes all menus but the one named, and closes the part menu when a part is picked', () => {
    const { bar, menus } = setup();
    bar.setShowScenes(true);
    bar.setShowSettings(true);
    bar.closeBarMenus('settings');
    expect(menus()).toMatchObject({ scenes: false, settings: true });
    bar.togglePart();
    bar.pickPart('BOB');
    expect([bar.part(), bar.showPart()]).toEqual(['BOB', false]);
  });
});

describe('the edit hint', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('stays up until 2.5 s after the last of two flashes', () => {
    const bar = useFormatBarState({ barHeight: () => 60, document: new FakeTarget(), window: new FakeTarget() });
    bar.flashEditHint();
    vi.advanceTimersByTime(2000);
    bar.flashEditHint();
    vi.advanceTimersByTime(2499);
    expect(bar.editHint()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(bar.editHint()).toBe(false);
  });

  it('is cancelled by hideEditHint and by dispose', () => {
    const bar = useFormatBarState({ barHeight: () => 60, document: new FakeTarget(), window: new FakeTarget() });
    bar.flashEditHint();
    bar.hideEditHint();
    expect(bar.editHint()).toBe(false);
    bar.flashEditHint();
    bar.dispose();
    expect([bar.editHint(), vi.getTimerCount()]).toEqual([false, 0]);
  });
});

describe('dragging the bar', () => {
  it.each([
    ['down 30 of at most 46 hides it fully', [130], 46],
    ['down 20 shows it fully again', [120], 0],
    ['a click hides a shown bar, also with 2 px of movement', [102], 46],
    ['a drag beyond the bar clamps to the greatest offset', [400], 46],
  ])('%s', (_name, moves, offset) => {
    const { bar, drag } = setup({}, 60);
    drag(...moves);
    expect([bar.barOffset(), bar.barHidden(), bar.barDragging()]).toEqual([offset, offset > 0, false]);
  });

  it('shows a hidden bar again on a second click', () => {
    const { bar, drag } = setup({}, 60);
    drag();
    drag(101);
    expect(bar.barOffset()).toBe(0);
  });

  it('follows the pointer while dragging', () => {
    const { bar, win } = setup({}, 60);
    bar.beginBarDrag({ clientY: 100, preventDefault: () => {} });
    win.dispatch('pointermove', { clientY: 110 });
    expect([bar.barOffset(), bar.barDragging()]).toEqual([10, true]);
    win.dispatch('pointermove', { clientY: 50 });
    expect(bar.barOffset()).toBe(0);
  });

  it('closes every menu and the find panel when the bar ends hidden', () => {
    const { bar, drag, menus } = setup({}, 60);
    bar.setShowScenes(true);
    bar.setShowSettings(true);
    bar.setShowExport(true);
    bar.setShowPart(true);
    bar.toggleFind(true);
    drag(140);
    expect(Object.values(menus())).toEqual([false, false, false, false, false]);
  });

  it('prevents the press default and keeps a short bar in view', () => {
    const { bar, drag } = setup({}, 10);
    const preventDefault = vi.fn();
    bar.beginBarDrag({ clientY: 0, preventDefault });
    expect(preventDefault).toHaveBeenCalled();
    drag();
    expect(bar.barOffset()).toBe(0);
  });
});

describe('listeners', () => {
  it('adds its listeners at mount and removes them all, a drag included, at dispose', () => {
    const { bar, doc, win } = setup();
    expect([doc.count, win.count]).toEqual([2, 1]);
    bar.beginBarDrag({ clientY: 100, preventDefault: () => {} });
    expect(win.count).toBe(4);
    bar.dispose();
    expect([doc.count, win.count, bar.barDragging()]).toEqual([0, 0, false]);
  });

  it('removes the drag listeners at release', () => {
    const { win, drag } = setup();
    drag(130);
    expect(win.count).toBe(1);
  });
});
