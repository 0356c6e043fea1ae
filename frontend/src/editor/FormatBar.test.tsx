// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createSignal, type JSX } from 'solid-js';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ElementPosition } from '../model/elements';
import { listScenes } from '../model/sceneList';
import { createEditorSession, type EditorSession } from './editorSession';
import type { DocActions } from './editorTypes';
import { FormatBar, type FormatBarControls } from './FormatBar';
import { useFormatBarState } from './formatBarState';
import { makePageLookState } from './lookSettings';
import { ReadingControls } from './ReadingControls';

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

/** Bar controls over signals, as the editor's format-bar state gives them. */
function barControls(): FormatBarControls {
  const flag = (initial = false) => createSignal(initial);
  const [titlePage, setTitlePage] = flag();
  const [find, setFind] = flag();
  const [query, setQuery] = createSignal('');
  const [replacement, setReplacement] = createSignal('');
  const [scenes, setScenes] = flag();
  const [settings, setSettings] = flag();
  const [exportMenu, setExport] = flag();
  return {
    showTitlePage: titlePage,
    toggleTitlePage: setTitlePage,
    showFind: find,
    toggleFind: setFind,
    findQuery: query,
    setFindQuery: setQuery,
    replaceText: replacement,
    setReplaceText: setReplacement,
    showScenes: scenes,
    toggleScenes: () => setScenes((v) => !v),
    setShowScenes: setScenes,
    showSettings: settings,
    toggleSettings: () => setSettings((v) => !v),
    setShowSettings: setSettings,
    showExport: exportMenu,
    toggleExport: () => setExport((v) => !v),
    setShowExport: setExport,
    barOffset: () => 0,
    barDragging: () => false,
    barHidden: () => false,
    beginBarDrag: () => {},
  };
}

interface Setup {
  bar?: FormatBarControls;
  readingControls?: (bar: FormatBarControls, session: EditorSession) => JSX.Element;
  content?: string;
  caret?: [number, number];
  docActions?: DocActions;
  reading?: boolean;
  suggestions?: string[];
}

function renderBar(setup: Setup = {}) {
  const events: string[] = [];
  const timers: (() => void)[] = [];
  const session: EditorSession = createEditorSession({
    content: setup.content ?? 'The hall.\n',
    onChange: () => (text) => events.push(`report:${text}`),
    setTimeout: (run) => timers.push(run),
    clearTimeout: () => {},
  });
  if (setup.caret) session.applyCaretMove((c) => c.move(new ElementPosition(...setup.caret!)));
  const bar = setup.bar ?? barControls();
  const look = makePageLookState({ measureRulers: () => undefined, cell: createSignal, microtask: () => {} });
  const focusInput = vi.fn();
  const view = render(() => (
    <FormatBar
      session={session}
      bar={bar}
      look={look}
      docActions={setup.docActions}
      reading={setup.reading ?? false}
      modifierLabel="Ctrl+"
      suggestions={setup.suggestions ?? []}
      ownScenes={listScenes(session.cursor().elements)}
      pageCount={1}
      focusInput={focusInput}
      readingControls={setup.readingControls?.(bar, session)}
    />
  ));
  const chip = (kind: string) => view.container.querySelector<HTMLElement>(`[data-element-button="${kind}"]`)!;
  const visibleMarks = () =>
    [...view.container.querySelectorAll<HTMLElement>('[data-element-button] [data-element-key]')]
      .filter((mark) => mark.style.opacity !== '0')
      .map((mark) => `${mark.closest<HTMLElement>('[data-element-button]')!.dataset.elementButton} ${mark.textContent}`);
  const texts = () => session.cursor().elements.map((e) => `${e.kind}:${e.text}`);
  return { ...view, session, bar, events, timers, focusInput, chip, visibleMarks, texts };
}

const speech = 'INT. HALL - DAY\n\nANNA\nWell then.\n';

describe('element strip', () => {
  test('in an action, Action shows Enter and Character shows Tab; the focused kind is active', () => {
    const { visibleMarks, chip } = renderBar({ content: 'The hall is dark.\n', caret: [0, 17] });
    expect(visibleMarks()).toEqual(['action ⏎', 'character ⇥']);
    expect(chip('action').dataset.active).toBe('true');
    expect(chip('character').dataset.active).toBe('false');
    expect(chip('character').title).toBe('Tab');
  });

  test('in dialogue the Parenthetical button opens a parenthetical at the caret', () => {
    const { chip, texts, visibleMarks, session } = renderBar({ content: speech, caret: [2, 10] });
    expect(visibleMarks()).toEqual(['action ⏎', 'parenthetical ⇥']);
    fireEvent.click(chip('parenthetical'));
    expect(texts()).toEqual(['scene-heading:INT. HALL - DAY', 'character:ANNA', 'dialogue:Well then.', 'parenthetical:()']);
    expect(session.cursor().caret).toEqual(new ElementPosition(3, 1));
    expect(session.history.past).toHaveLength(1);
  });

  test('a button that is not the Tab kind sets the kind of the whole element', () => {
    const { chip, texts } = renderBar({ content: 'cut to black.\n', caret: [0, 3] });
    fireEvent.click(chip('scene-heading'));
    expect(texts()).toEqual(['scene-heading:CUT TO BLACK.']);
  });

  test('with suggestions no element button shows "⇥"; the first pill does and applies its text', () => {
    const { container, visibleMarks, texts } = renderBar({
      content: 'ANNA\nHi.\n\nAN\n',
      caret: [2, 2],
      suggestions: ['ANNA', 'ANTON'],
    });
    expect(visibleMarks().filter((m) => m.endsWith('⇥'))).toEqual([]);
    const pills = [...container.querySelectorAll<HTMLElement>('[data-suggestion]')];
    expect(pills.map((p) => p.textContent)).toEqual(['ANNA⇥', 'ANTON']);
    fireEvent.click(pills[1]);
    expect(texts()[2]).toBe('character:ANTON');
  });

  test('"2 Col" inserts a section; inside it the column chips replace it, and a kind button leaves it in one step', () => {
    const { container, chip, texts, session } = renderBar({ content: 'The hall.\n', caret: [0, 9] });
    fireEvent.click(screen.getByTestId('script-columns'));
    expect(screen.queryByTestId('script-columns')).toBeNull();
    const columns = () => [...container.querySelectorAll<HTMLElement>('[data-column-button]')];
    expect(columns().map((c) => [c.textContent, c.dataset.active, c.title])).toEqual([
      ['Ctrl+1', 'true', 'Left column — again to leave the columns'],
      ['Ctrl+2', 'false', 'Right column — again to leave the columns'],
    ]);
    fireEvent.click(columns()[1]);
    expect(columns().map((c) => c.dataset.active)).toEqual(['false', 'true']);
    session.applyEdit((c) => c.insert('BEN'));

    const steps = session.history.past.length;
    fireEvent.click(chip('transition'));
    expect(session.history.past.length).toBe(steps + 1);
    expect(texts().at(-1)).toBe('transition:');
    expect(session.cursor().elementIndex).toBe(texts().length - 1);
    expect(screen.getByTestId('script-columns')).toBeTruthy();
  });

  test('column chips that change nothing record nothing', () => {
    const { container, session } = renderBar({ content: 'The hall.\n', caret: [0, 9] });
    fireEvent.click(screen.getByTestId('script-columns'));
    const steps = session.history.past.length;
    fireEvent.click(container.querySelector('[data-column-button="right"]')!);
    expect(session.history.past.length).toBe(steps);
  });
});

describe('tool group', () => {
  const ids = (container: HTMLElement) =>
    [...container.querySelectorAll('button[aria-label]')].map((b) => b.getAttribute('data-testid') ?? b.getAttribute('aria-label'));

  test.each([
    ['no host', undefined, false, ['Title page', 'script-find', 'script-scenes', 'script-settings', 'Undo', 'Redo']],
    [
      'files mode',
      { exports: [], onSave() {}, onClose() {} },
      false,
      ['Title page', 'script-find', 'script-scenes', 'script-settings', 'Undo', 'Redo', 'script-save', 'script-export-menu', 'script-close'],
    ],
    [
      'an account scene',
      { scenes: { list: [], current: 2, focus() {} }, onHistory() {}, onShowFullScript() {} },
      false,
      ['script-find', 'script-scenes', 'script-settings', 'script-history', 'Undo', 'Redo', 'script-full-script', 'script-save', 'script-export-menu', 'script-close'],
    ],
    ['reading mode', { exports: [] }, true, ['script-find', 'script-scenes', 'script-settings', 'script-export-menu', 'script-close']],
  ] as const)('with %s', (_, docActions, reading, expected) => {
    const { container } = renderBar({ docActions: docActions as DocActions | undefined, reading });
    expect(ids(container)).toEqual(expected);
    expect(container.querySelectorAll('[data-element-button]').length).toBe(reading ? 0 : 6);
  });

  test.each([
    ['local', '#b45309', 'Saved in this browser. Sign in to keep it with your account.', 'local'],
    ['pending', 'transparent', 'Save (Ctrl+S)', 'pending'],
    ['', 'transparent', 'Save (Ctrl+S)', 'idle'],
  ])('save status %j', (saveStatus, background, title, word) => {
    renderBar({ docActions: { saveStatus: saveStatus as DocActions['saveStatus'] } });
    const button = screen.getByTestId('script-save');
    expect([button.style.background, button.title, button.dataset.saveStatus]).toEqual([background, title, word]);
  });

  test('Save sends the pending report before the host saves', () => {
    const events: string[] = [];
    const setup = renderBar({ docActions: { onSave: () => events.push('save') } });
    setup.session.applyEdit((c) => c.insert('!'));
    fireEvent.click(screen.getByTestId('script-save'));
    expect([...setup.events.map((e) => e.slice(0, 7)), ...events]).toEqual(['report:', 'save']);
  });

  test('choosing an export entry closes the menu, reports, then runs the entry', () => {
    const seen: unknown[] = [];
    const setup = renderBar({
      docActions: { exports: [{ id: 'pdf', label: 'PDF', run: () => seen.push(['run', setup.bar.showExport(), setup.events.length]) }] },
    });
    setup.session.applyEdit((c) => c.insert('!'));
    fireEvent.click(screen.getByTestId('script-export-menu'));
    fireEvent.click(screen.getByTestId('script-export-pdf'));
    expect(seen).toEqual([['run', false, 1]]);
    expect(screen.queryByTestId('script-export-pdf')).toBeNull();
  });

  test('undo and redo buttons step through the history', () => {
    const { session, texts } = renderBar();
    session.applyEdit((c) => c.insert('X'));
    fireEvent.click(screen.getByLabelText('Undo'));
    expect(texts()).toEqual(['action:The hall.']);
    fireEvent.click(screen.getByLabelText('Redo'));
    expect(texts()).toEqual(['action:XThe hall.']);
  });

  test('every bar button keeps the focus where it was', () => {
    const { container } = renderBar({ docActions: { exports: [] } });
    const buttons = [...container.querySelectorAll('button')];
    expect(buttons.length).toBeGreaterThan(10);
    for (const button of buttons) {
      const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
      button.dispatchEvent(press);
      expect(press.defaultPrevented, button.outerHTML.slice(0, 80)).toBe(true);
    }
  });

  test('menus sit in wrappers named for the bar state', () => {
    const { container } = renderBar({ docActions: {} });
    const names = [...container.querySelectorAll('[data-bar-menu]')].map((w) => w.getAttribute('data-bar-menu'));
    expect(names).toEqual(['find', 'scenes', 'settings', 'export']);
  });
});

describe('menus', () => {
  const twoScenes = 'INT. HALL - DAY\n\nDark.\n\nEXT. YARD - NIGHT\n\nRain.\n';

  test('choosing a scene in files mode closes the menu, focuses the input and puts the caret at the heading', () => {
    const { bar, session, focusInput } = renderBar({ content: twoScenes, caret: [3, 2] });
    fireEvent.click(screen.getByTestId('script-scenes'));
    fireEvent.click(screen.getByText('EXT. YARD - NIGHT'));
    expect(bar.showScenes()).toBe(false);
    expect(focusInput).toHaveBeenCalledTimes(1);
    expect(session.cursor().caret).toEqual(new ElementPosition(2, 0));
  });

  test('choosing a host scene sends the pending report first', () => {
    const order: string[] = [];
    const setup = renderBar({
      docActions: { scenes: { list: [], current: undefined, focus: (index) => order.push(`focus:${index}`) } },
    });
    setup.session.applyEdit((c) => c.insert('!'));
    fireEvent.click(screen.getByTestId('script-scenes'));
    fireEvent.click(screen.getByText('Full script'));
    expect([...setup.events.map((e) => e.slice(0, 7)), ...order]).toEqual(['report:', 'focus:undefined']);
  });

  test('find opens from its button with the query focused and Replace All works through the bar', async () => {
    const { session, texts } = renderBar({ content: 'INT. HALL - DAY\n\nANNA\nHello anna.\n' });
    fireEvent.click(screen.getByTestId('script-find'));
    await Promise.resolve();
    const query = screen.getByPlaceholderText('Find');
    expect(document.activeElement).toBe(query);
    fireEvent.input(query, { target: { value: 'anna' } });
    fireEvent.input(screen.getByPlaceholderText('Replace'), { target: { value: 'bea' } });
    fireEvent.click(screen.getByText('Replace All'));
    expect(texts()).toEqual(['scene-heading:INT. HALL - DAY', 'character:BEA', 'dialogue:Hello bea.']);
    expect(session.history.past).toHaveLength(1);
    fireEvent.click(screen.getByTestId('script-find'));
    expect(screen.queryByTestId('script-find-panel')).toBeNull();
  });

  test('the settings panel edits the look and its slot closes it', () => {
    const Extra = (props: { close: () => void }) => (
      <button type="button" onClick={() => props.close()}>
        Send feedback
      </button>
    );
    const { bar } = renderBar({ docActions: { settingsExtra: Extra } });
    fireEvent.click(screen.getByTestId('script-settings'));
    fireEvent.click(screen.getByText('Scene numbers'));
    expect(JSON.parse(localStorage.getItem('bkfme-tessa-settings')!).sceneNumbers).toBe(false);
    fireEvent.click(screen.getByText('Send feedback'));
    expect(bar.showSettings()).toBe(false);
  });
});

describe('short labels', () => {
  test('the bar switches labels as its row narrows and widens', () => {
    const observers: (() => void)[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          observers.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    const { container } = renderBar();
    const strip = container.querySelector<HTMLElement>('[data-short-labels]')!;
    const row = strip.parentElement!;
    const tools = row.lastElementChild as HTMLElement;
    let rowWidth = 1000;
    Object.defineProperty(row, 'clientWidth', { get: () => rowWidth });
    Object.defineProperty(strip, 'scrollWidth', { get: () => (strip.dataset.shortLabels === 'true' ? 300 : 520) });
    tools.getBoundingClientRect = () => ({ width: 400 }) as DOMRect;
    const labelsAt = (width: number) => {
      rowWidth = width;
      observers.forEach((run) => run());
      return [strip.dataset.shortLabels, container.querySelector('[data-element-button="character"]')!.textContent];
    };
    expect(labelsAt(1000)).toEqual(['false', '⇥Character']);
    expect(labelsAt(935)).toEqual(['true', '⇥Char']);
    expect(labelsAt(936)).toEqual(['false', '⇥Character']);
  });
});

describe('handle', () => {
  test('a click on the handle slides the bar down to its handle and a second brings it back', () => {
    const bar = useFormatBarState({ barHeight: () => 60, cell: createSignal });
    renderBar({ bar });
    const root = screen.getByTestId('script-format-bar');
    const handle = screen.getByTestId('script-bar-handle');
    const click = () => {
      fireEvent.pointerDown(handle, { clientY: 100 });
      fireEvent.pointerUp(window, { clientY: 100 });
      return [root.dataset.barHidden, root.style.marginBottom, handle.title];
    };
    expect(handle.title).toBe('Drag down to hide the toolbar');
    expect(click()).toEqual(['true', '-46px', 'Drag out the toolbar']);
    expect(click()).toEqual(['false', '0px', 'Drag down to hide the toolbar']);
  });
});

describe('reading mode in the bar', () => {
  test('the reading controls lead the tools, the part menu is a bar menu and find has no replacement', () => {
    const bar = useFormatBarState({ barHeight: () => 60, cell: createSignal });
    const { container } = renderBar({
      bar,
      content: 'INT. HALL - DAY\n\nANNA\nHello.\n',
      reading: true,
      docActions: { exports: [] },
      readingControls: (_, session) => (
        <ReadingControls on locked={false} onToggle={() => {}} bar={bar} elements={session.cursor().elements} />
      ),
    });
    const tools = [...container.querySelectorAll('button[data-testid]')].map((b) => b.getAttribute('data-testid'));
    expect(tools.slice(0, 4)).toEqual(['script-reading', 'script-part', 'script-find', 'script-scenes']);
    expect([...container.querySelectorAll('[data-bar-menu]')].map((w) => w.getAttribute('data-bar-menu'))).toEqual([
      'part',
      'find',
      'scenes',
      'settings',
      'export',
    ]);
    fireEvent.click(screen.getByTestId('script-find'));
    expect(screen.queryByPlaceholderText('Replace')).toBeNull();
  });
});
