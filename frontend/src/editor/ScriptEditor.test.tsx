// @vitest-environment happy-dom
import { cleanup, render } from '@solidjs/testing-library';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { importPastedText } from '../files/importScript';
import type { DocActions, EditorServices, KeySoundPlayer } from './editorTypes';
import { hiddenFieldText } from './HiddenInput';
import { ScriptEditorWith } from './ScriptEditor';
import { changeReportDelayMs, flushEditsEvent } from './editorSession';

interface Mounted {
  reports: string[];
  calls: unknown[][];
  input: HTMLTextAreaElement;
  root: HTMLElement;
  unmount: () => void;
}

const silentPlayer: KeySoundPlayer = { keyDown() {}, keyUp() {}, typed() {}, releaseAll() {} };

/** The editor's services on the test's timers, with this player and first-sheet swap. */
function servicesWith(player: KeySoundPlayer, afterPaint: EditorServices['afterPaint']): EditorServices {
  return {
    player,
    importPaste: importPastedText,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    afterPaint,
  };
}

function mount(content: string, docActions?: DocActions, onChange?: (text: string) => void, autoFocus = false): Mounted {
  const reports: string[] = [];
  const calls: unknown[][] = [];
  const player: KeySoundPlayer = {
    keyDown: (...a) => calls.push(['keyDown', ...a]),
    keyUp: (...a) => calls.push(['keyUp', ...a]),
    typed: (...a) => calls.push(['typed', ...a]),
    releaseAll: () => calls.push(['releaseAll']),
  };
  // A long script's first sheet gives way to the editor at once.
  const services = servicesWith(player, (run) => {
    run();
    return () => {};
  });
  const result = render(() => (
    <ScriptEditorWith
      content={content}
      autoFocus={autoFocus}
      services={services}
      docActions={docActions}
      onChange={(text) => {
        reports.push(text);
        onChange?.(text);
      }}
    />
  ));
  const input = result.container.querySelector('[data-testid="editor-input"]') as HTMLTextAreaElement;
  return { reports, calls, input, root: result.container as HTMLElement, unmount: result.unmount };
}

function beforeInput(target: Element, inputType: string, data: string | null = null): InputEvent {
  const event = new InputEvent('beforeinput', { inputType, data, bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  return event;
}

function keyDown(target: EventTarget, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

function typeText(m: Mounted, text: string) {
  for (const ch of Array.from(text)) {
    keyDown(m.input, ch);
    beforeInput(m.input, 'insertText', ch);
  }
}

// The test DOM's composition events carry no data of their own.
function compose(target: Element, type: 'compositionstart' | 'compositionend', data: string) {
  const event = new CompositionEvent(type, { bubbles: true });
  Object.defineProperty(event, 'data', { value: data });
  target.dispatchEvent(event);
}

function paste(target: Element, text: string): Event {
  const event = new Event('paste', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'clipboardData', { value: { getData: () => text, setData() {} } });
  target.dispatchEvent(event);
  return event;
}

const lineTexts = (root: Element) =>
  [...root.querySelectorAll<HTMLElement>('[data-line-kind]')].map((l) => [l.dataset.lineKind, l.textContent]);

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('sheets', () => {
  test('an empty script shows one sheet numbered "1." with an empty heading numbered 1 in both margins', () => {
    const m = mount('');
    const sheets = m.root.querySelectorAll('[data-page-sheet]');
    expect([...sheets].map((s) => s.getAttribute('data-page-sheet'))).toEqual(['0']);
    expect(sheets[0].textContent).toBe('1.');
    expect(lineTexts(m.root)).toEqual([['scene-heading', '']]);
    expect(m.root.querySelector('[data-scene-number-left]')?.getAttribute('data-scene-number-left')).toBe('1');
    expect(m.root.querySelector('[data-scene-number-right]')?.textContent).toBe('1');
  });

  test.each([
    [0, 1305],
    [50, 1355],
  ])('with a page gap of %i the second sheet starts %i px down', (pageGap, top) => {
    localStorage.setItem('bkfme-tessa-settings', JSON.stringify({ pageGap }));
    const body = Array.from({ length: 40 }, (_, i) => `Action line ${i}.`).join('\n\n');
    const m = mount(body);
    const sheets = [...m.root.querySelectorAll<HTMLElement>('[data-page-sheet]')];
    expect(sheets).toHaveLength(2);
    expect(sheets.map((s) => s.style.top)).toEqual(['0px', `${top}px`]);
    expect(sheets.map((s) => s.textContent)).toEqual(['1.', '2.']);
  });

  test('scene numbers follow the host\'s focused scene and hide when the look turns them off', () => {
    const scenes = { list: [0, 1, 2, 3].map((i) => ({ index: i, heading: '', sceneNumber: String(i + 1), startLine: 0, endLine: 0 })), current: 3, focus() {} };
    const m = mount('INT. SHOP - DAY\n\nAnn buys milk.', { scenes });
    expect(m.root.querySelector('[data-scene-number-left]')?.textContent).toBe('4');
    cleanup();
    localStorage.setItem('bkfme-tessa-settings', JSON.stringify({ sceneNumbers: false }));
    const off = mount('INT. SHOP - DAY\n\nAnn buys milk.');
    expect(off.root.querySelector('[data-scene-number-left]')).toBeNull();
  });

  test('a heading whose mark holds its number shows that number in both margins, following what is typed into the mark', () => {
    const m = mount('INT. A #12A#\n\nRain.\n\nINT. B');
    const numbers = () =>
      ['left', 'right'].map((side) => [...m.root.querySelectorAll(`[data-scene-number-${side}]`)].map((n) => n.textContent));
    expect(numbers()).toEqual([['12A', '2'], ['12A', '2']]);
    keyDown(m.input, 'End');
    beforeInput(m.input, 'deleteContentBackward');
    beforeInput(m.input, 'deleteContentBackward');
    expect(numbers()).toEqual([['1', '2'], ['1', '2']]);
    typeText(m, '#');
    expect(numbers()).toEqual([['12', '2'], ['12', '2']]);
    expect(lineTexts(m.root)[0]).toEqual(['scene-heading', 'INT. A #12#']);
  });

  test('column frames mark the side that holds the caret as active', () => {
    const m = mount('INT. HALL - DAY\n\n/* COLUMNS */\n\nANN\nHi.\n\n/* COLUMN */\n\nBOB\nYo.\n\n/* END COLUMNS */');
    const frames = () => [...m.root.querySelectorAll('[data-column-frame]')].map((f) => [f.getAttribute('data-column-frame'), f.getAttribute('data-active')]);
    expect(frames()).toEqual([['left', 'false'], ['right', 'false']]);
    keyDown(m.input, 'ArrowDown');
    keyDown(m.input, 'ArrowDown');
    expect(frames()).toEqual([['left', 'true'], ['right', 'false']]);
  });

  test('a selection over an empty line draws a 2 px sliver there; the caret shows only while focused and unselected', () => {
    const m = mount('Ann waits.');
    keyDown(m.input, 'End');
    beforeInput(m.input, 'insertParagraph');
    beforeInput(m.input, 'insertParagraph');
    expect(m.root.querySelector('[data-testid="editor-caret"]')).toBeNull();
    m.input.focus();
    expect(m.root.querySelector('[data-testid="editor-caret"]')).not.toBeNull();
    keyDown(m.input, 'a', { ctrlKey: true });
    expect(m.root.querySelector('[data-testid="editor-caret"]')).toBeNull();
    const rects = [...m.root.querySelectorAll<HTMLElement>('[data-selection-rect]')];
    expect(rects.length).toBeGreaterThanOrEqual(2);
    expect(rects.some((r) => r.style.width === '2px')).toBe(true);
  });

  test('a document of nothing but column markers lays out no line and the editor keeps working', () => {
    const m = mount('');
    const event = paste(m.input, '/* COLUMNS */\n/* COLUMN */\n/* END COLUMNS */');
    expect(event.defaultPrevented).toBe(true);
    expect(lineTexts(m.root)).toEqual([]);
    keyDown(m.input, 'ArrowDown');
    keyDown(m.input, 'ArrowUp');
    typeText(m, 'x');
    expect(m.root.querySelector('[data-testid="editor-input"]')).not.toBeNull();
  });
});

describe('the hidden input', () => {
  test('typed text, Enter and Backspace are cancelled and become edits; the field keeps its two spaces', () => {
    const m = mount('');
    typeText(m, 'int. house - day');
    const enter = beforeInput(m.input, 'insertParagraph');
    keyDown(m.input, 'Tab');
    typeText(m, 'bob');
    beforeInput(m.input, 'insertLineBreak');
    typeText(m, 'Hello!');
    const back = beforeInput(m.input, 'deleteContentBackward');
    typeText(m, '.');
    expect([enter.defaultPrevented, back.defaultPrevented]).toEqual([true, true]);
    expect(lineTexts(m.root)).toEqual([
      ['scene-heading', 'INT. HOUSE - DAY'],
      ['character', 'BOB'],
      ['dialogue', 'Hello.'],
    ]);
    expect(m.input.value).toBe(hiddenFieldText);
  });

  test('every key the editor handles prevents its default; keys it leaves alone do not', () => {
    const m = mount('INT. HOUSE - DAY\n\nBob waits.');
    const handled = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'Tab'].map((k) => keyDown(m.input, k).defaultPrevented);
    expect(handled).toEqual(Array(7).fill(true));
    expect(keyDown(m.input, 'z', { ctrlKey: true }).defaultPrevented).toBe(true);
    const left = ['a', 'Enter', 'Backspace', 'Delete', 'Escape'].map((k) => keyDown(m.input, k).defaultPrevented);
    expect(left).toEqual(Array(5).fill(false));
    expect(keyDown(m.input, 's', { ctrlKey: true }).defaultPrevented).toBe(false);
  });

  test('an input method\'s composed text enters as typed text once; its updates never do', () => {
    const m = mount('Bob');
    keyDown(m.input, 'ArrowDown');
    compose(m.input, 'compositionstart', '');
    const update = beforeInput(m.input, 'insertCompositionText', 'か');
    keyDown(m.input, 'Process', { isComposing: true });
    expect(update.defaultPrevented).toBe(false);
    expect(lineTexts(m.root)[0][1]).toBe('Bob');
    compose(m.input, 'compositionend', '漢字');
    expect(lineTexts(m.root)[0][1]).toBe('Bob漢字');
    expect(m.calls.filter((c) => c[0] === 'keyDown').map((c) => c[1])).toEqual(['ArrowDown']);
    expect(m.calls.filter((c) => c[0] === 'typed')).toEqual([['typed', 'char', '字', 3]]);

    // Where the platform commits through its own input event first, the end adds nothing more.
    compose(m.input, 'compositionstart', '');
    beforeInput(m.input, 'insertFromComposition', 'é');
    compose(m.input, 'compositionend', 'é');
    expect(lineTexts(m.root)[0][1]).toBe('Bob漢字é');
    expect(m.input.value).toBe(hiddenFieldText);
  });

  test('key-down sounds skip Ctrl and Cmd; every key-up is passed on; blur releases and flushes', () => {
    const m = mount('Bob');
    m.input.focus();
    keyDown(m.input, 'a', { code: 'KeyA' });
    keyDown(m.input, 'a', { code: 'KeyA', ctrlKey: true });
    keyDown(m.input, 'a', { code: 'KeyA', metaKey: true });
    m.input.dispatchEvent(new KeyboardEvent('keyup', { key: 'a', code: 'KeyA', bubbles: true }));
    m.input.dispatchEvent(new KeyboardEvent('keyup', { key: 'Dead', code: '', bubbles: true }));
    beforeInput(m.input, 'insertText', 'x');
    m.input.blur();
    expect(m.calls.filter((c) => c[0] !== 'typed')).toEqual([
      ['keyDown', 'a', 'KeyA', 0, false],
      ['keyUp', 'KeyA'],
      ['keyUp', 'Dead'],
      ['releaseAll'],
    ]);
    expect(m.reports).toHaveLength(1);
  });

  test('in reading mode text input is cancelled and changes nothing', () => {
    const m = mount('Bob', { reading: { on: true, locked: false, toggle() {} } });
    const event = beforeInput(m.input, 'insertText', 'x');
    expect(event.defaultPrevented).toBe(true);
    expect(lineTexts(m.root)[0][1]).toBe('Bob');
    expect(m.root.querySelector('[data-testid="editor-scroll"]')?.getAttribute('data-reading')).toBe('true');
  });
});

describe('change reports to the host', () => {
  test('Ctrl+S within 120 ms of typing reports the last keystroke before the host\'s own handler', () => {
    const seen: string[] = [];
    const m = mount('Bob');
    const hostSave = (event: KeyboardEvent) => {
      if (event.key === 's') seen.push(m.reports.at(-1) ?? 'nothing reported');
    };
    window.addEventListener('keydown', hostSave);
    typeText(m, 'x');
    keyDown(window, 's', { ctrlKey: true });
    window.removeEventListener('keydown', hostSave);
    expect(seen).toEqual(['xBob']);
  });

  test('unmounting with a report pending reports once; the page being hidden, or a call for pending edits, flushes too', () => {
    const m = mount('Bob');
    typeText(m, 'x');
    window.dispatchEvent(new Event('pagehide'));
    expect(m.reports).toEqual(['xBob']);
    typeText(m, 'w');
    window.dispatchEvent(new Event(flushEditsEvent));
    expect(m.reports).toEqual(['xBob', 'xwBob']);
    typeText(m, 'y');
    m.unmount();
    vi.advanceTimersByTime(500);
    expect(m.reports).toEqual(['xBob', 'xwBob', 'xwyBob']);
  });

  test('a pasted title page alone adds its new fields and reports without an undo step', () => {
    const m = mount('Title: Night\n\nBob waits.');
    paste(m.input, ['Title: Other', 'Author: Ann', '', 'INT. A - DAY', '', 'X', '', 'Y', '', 'Z'].slice(0, 3).join('\n') + '\n\n\n\n\n\n');
    // The report's timer, then the task that hands its text over.
    vi.advanceTimersByTime(changeReportDelayMs + 1);
    expect(m.reports.at(-1)).toMatch(/^Title: Night\nAuthor: Ann\n\nBob waits\.$/);
    keyDown(m.input, 'z', { ctrlKey: true });
    vi.advanceTimersByTime(changeReportDelayMs + 1);
    expect(m.reports.at(-1)).toContain('Author: Ann');
  });
});

describe('drawn rows', () => {
  test('only the rows in view and 12 either side are drawn once the scroll box has a height', () => {
    const body = Array.from({ length: 400 }, (_, i) => `Action line ${i}.`).join('\n\n');
    const m = mount(body);
    expect(m.root.querySelectorAll('[data-line-kind]').length).toBe(400);
    const box = m.root.querySelector('[data-testid="editor-scroll"]') as HTMLElement;
    Object.defineProperty(box, 'clientHeight', { configurable: true, value: 900 });
    box.scrollTop = 5000;
    box.dispatchEvent(new Event('scroll'));
    const drawn = m.root.querySelectorAll('[data-line-kind]').length;
    // 900 px is 40 rows of 22.5 px; with 12 rows either side at most 65 rows, half of them blank.
    expect(drawn).toBeGreaterThan(20);
    expect(drawn).toBeLessThanOrEqual(33);
    // A hidden box (height 0) keeps the window it had.
    Object.defineProperty(box, 'clientHeight', { configurable: true, value: 0 });
    box.dispatchEvent(new Event('scroll'));
    expect(m.root.querySelectorAll('[data-line-kind]').length).toBe(drawn);
  });
});

describe('focus and scrolling', () => {
  test('with autoFocus the hidden input takes the focus at mount and again when the window regains it', () => {
    const m = mount('Bob', undefined, undefined, true);
    expect(document.activeElement).toBe(m.input);
    const other = document.createElement('button');
    document.body.append(other);
    other.focus();
    window.dispatchEvent(new Event('focus'));
    expect(document.activeElement).toBe(m.input);
    other.remove();
  });

  test('Ctrl+F opens the find panel with the focus in its query field', async () => {
    const m = mount('Bob waits.');
    m.input.focus();
    expect(keyDown(m.input, 'f', { ctrlKey: true }).defaultPrevented).toBe(true);
    await Promise.resolve();
    const panel = m.root.querySelector('[data-testid="script-find-panel"]');
    expect(panel).not.toBeNull();
    expect(panel?.contains(document.activeElement)).toBe(true);
  });

  test.each([
    ['Escape in the find query', 'find', (panel: Element) => keyDown(panel.querySelector('input')!, 'Escape')],
    ['the find panel\'s close button', 'find', (panel: Element) => (panel.querySelector('button[aria-label="Close find"]') as HTMLElement).click()],
    ['Escape in a settings control', 'settings', (panel: Element) => keyDown(panel.querySelector('select, input')!, 'Escape')],
  ] as const)('closing a panel by %s gives the focus back to the hidden input, so typing and undo act', async (_how, menu, close) => {
    const m = mount('Bob waits.');
    m.input.focus();
    if (menu === 'find') keyDown(m.input, 'f', { ctrlKey: true });
    else (m.root.querySelector('[data-testid="script-settings"]') as HTMLElement).click();
    await Promise.resolve();
    const panel = m.root.querySelector(`[data-bar-menu="${menu}"] > :last-child`)!;
    const control = panel.querySelector<HTMLElement>('select, input')!;
    control.focus();
    expect(document.activeElement).toBe(control);
    close(panel);
    await Promise.resolve();
    expect(m.root.querySelector(`[data-bar-menu="${menu}"]`)?.querySelector('input, select')).toBeNull();
    expect(document.activeElement).toBe(m.input);
  });

  test('a panel closed while the focus moved on to another control leaves it there', async () => {
    const m = mount('Bob waits.');
    m.input.focus();
    keyDown(m.input, 'f', { ctrlKey: true });
    await Promise.resolve();
    const other = document.createElement('input');
    document.body.append(other);
    other.focus();
    keyDown(m.root.querySelector('[data-testid="script-find-panel"] input')!, 'Escape');
    await Promise.resolve();
    expect(document.activeElement).toBe(other);
    other.remove();
  });

  test('a caret move out of view scrolls it back within 40 px of the edge; undo does not scroll', async () => {
    const body = Array.from({ length: 100 }, (_, i) => `Action line ${i}.`).join('\n\n');
    const m = mount(body);
    const box = m.root.querySelector('[data-testid="editor-scroll"]') as HTMLElement;
    Object.defineProperty(box, 'clientHeight', { configurable: true, value: 300 });
    const caretBottom = () => {
      const caret = m.root.querySelector<HTMLElement>('[data-testid="editor-input"]')!;
      return parseFloat(caret.style.top) + parseFloat(caret.style.height);
    };
    keyDown(m.input, 'ArrowDown', { ctrlKey: true });
    await Promise.resolve();
    expect(box.scrollTop).toBeCloseTo(caretBottom() - 300 + 40);
    beforeInput(m.input, 'insertParagraph');
    await Promise.resolve();
    const scrolled = box.scrollTop;
    expect(scrolled).toBeCloseTo(caretBottom() - 300 + 40);
    keyDown(m.input, 'z', { ctrlKey: true });
    await Promise.resolve();
    expect(box.scrollTop).toBe(scrolled);
    // The first row sits 2 line heights (45 px) down: the box scrolls to 40 px above it.
    keyDown(m.input, 'ArrowUp', { ctrlKey: true });
    await Promise.resolve();
    expect(box.scrollTop).toBe(5);
  });
});

describe('reading mode through the bar', () => {
  test('a part picked from the bar highlights its cues; the reading button reports before it toggles', () => {
    const order: string[] = [];
    const reading = { on: true, locked: false, toggle: () => order.push('toggle') };
    const m = mount('INT. HALL - DAY\n\nANN\nHi.\n\nBOB\nYo.\n\nANN\nBye.', { reading }, (text) => order.push(`report ${text.length}`));
    (m.root.querySelector('[data-testid="script-part"]') as HTMLElement).click();
    (m.root.querySelector('[data-part-choice="ANN"]') as HTMLElement).click();
    expect(m.root.querySelectorAll('[data-part-cue]')).toHaveLength(2);
    expect(m.root.querySelector('[data-selection-rect], [data-testid="editor-caret"]')).toBeNull();
    keyDown(m.input, 'a', { code: 'KeyA' });
    expect(m.calls.filter((c) => c[0] === 'keyDown')).toEqual([]);

    const editing = mount('Bob', { reading: { on: false, locked: false, toggle: () => order.push('toggle') } }, (text) => order.push(`report ${text}`));
    typeText(editing, 'x');
    (editing.root.querySelector('[data-testid="script-reading"]') as HTMLElement).click();
    expect(order).toEqual(['report xBob', 'toggle']);
  });
});

describe('opening a long script', () => {
  const longScript = `INT. HOUSE - DAY\n\n${Array.from({ length: 200 }, (_, i) => `BOB\nLine ${i}.`).join('\n\n')}`;
  const lineTexts = (root: ParentNode) => [...root.querySelectorAll('[data-line-kind]')].map((l) => l.textContent);

  test('shows the first sheet at once, then the whole editor after that sheet has been painted', () => {
    let painted: (() => void) | undefined;
    const services = servicesWith(silentPlayer, (run) => {
      painted = run;
      return () => (painted = undefined);
    });
    const reports: string[] = [];
    const result = render(() => <ScriptEditorWith content={longScript} services={services} onChange={(t) => reports.push(t)} />);
    const root = result.container;
    expect(root.querySelector('[data-testid="script-opening"]')).not.toBeNull();
    expect(root.querySelector('[data-testid="editor-input"]')).toBeNull();
    expect(root.querySelectorAll('[data-page-sheet]').length).toBe(1);
    const first = lineTexts(root);
    expect(first.slice(0, 3)).toEqual(['INT. HOUSE - DAY', 'BOB', 'Line 0.']);

    painted!();
    expect(root.querySelector('[data-testid="script-opening"]')).toBeNull();
    const input = root.querySelector('[data-testid="editor-input"]') as HTMLTextAreaElement;
    expect(input).not.toBeNull();
    expect(root.querySelectorAll('[data-page-sheet]').length).toBeGreaterThan(5);
    // The whole editor draws the first sheet's lines as the first sheet showed them.
    expect(lineTexts(root).slice(0, first.length)).toEqual(first);
    expect(reports).toEqual([]);
  });

  test('an editor closed before its first sheet was painted never becomes the whole editor', () => {
    let cancelled = false;
    const services = servicesWith(silentPlayer, () => () => (cancelled = true));
    const result = render(() => <ScriptEditorWith content={longScript} services={services} />);
    result.unmount();
    expect(cancelled).toBe(true);
  });
});
