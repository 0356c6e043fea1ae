// @vitest-environment happy-dom
import { cleanup, render } from '@solidjs/testing-library';
import { createMemo, createRoot, createSignal } from 'solid-js';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { doc } from '../model/cursorFixtures';
import { makeElement, type ScriptElement } from '../model/elements';
import { followElementIds, type ElementIds } from './elementIds';
import { layoutLines, type ColumnFrame } from './layout/gridLayout';
import { defaultPageLook } from './lookSettings';
import { pageMetrics } from './layout/pageMetrics';
import { paginate } from './layout/pagination';
import { Sheet } from './Sheet';
import type { RowWindow } from './layout/sheetLayers';

afterEach(cleanup);

// ANN speaks twice, BOB once; the cue lines of ANN are elements 1 and 5.
const elements = doc('h:INT. HALL - DAY', 'c:ANN', 'd:Hi.', 'c:BOB', 'd:Yo.', 'c:ANN', 'd:Bye.');

function drawSheet(
  reading: boolean,
  cues: ReadonlySet<number> | undefined,
  frames: readonly ColumnFrame[] = [],
  window?: RowWindow,
  script: readonly ScriptElement[] = elements,
) {
  const [on, setOn] = createSignal(reading);
  const metrics = pageMetrics(defaultPageLook, 10);
  const pagination = paginate(layoutLines(script), 54, metrics.gapRows);
  const result = render(() => (
    <Sheet
      look={() => defaultPageLook}
      metrics={() => metrics}
      fontIsProportional={() => false}
      pagination={() => pagination}
      frames={() => frames}
      caretElement={() => 0}
      sceneNumbers={() => new Map()}
      window={() => window}
      selection={() => undefined}
      caret={() => ({ x: 0, y: 0, height: 22.5 })}
      showCaret={() => false}
      reading={on}
      partCues={() => cues}
      modifierLabel={() => 'Ctrl+'}
    />
  ));
  const marks = () => [...result.container.querySelectorAll<HTMLElement>('[data-part-cue]')];
  const frameRows = () => [...result.container.querySelectorAll<HTMLElement>('[data-column-frame]')].map((f) => f.style.top);
  return { marks, setOn, frameRows, root: result.container };
}

test('part cues mark the chosen part\'s cue lines, 0.4 cell wider on each side, only in reading mode', () => {
  const sheet = drawSheet(true, new Set([1, 5]));
  // A three-letter cue at indent 22 with 10 px cells: x 150 + 21.6·10, width 3.8·10.
  expect(sheet.marks().map((m) => [m.style.left, m.style.width])).toEqual([
    ['366px', '38px'],
    ['366px', '38px'],
  ]);
  expect(sheet.marks()[0].style.top).toBe(`${2 * 22.5 + 2 * 22.5}px`);
  sheet.setOn(false);
  expect(sheet.marks()).toEqual([]);
});

test('no part chosen, no marks', () => {
  expect(drawSheet(true, undefined).marks()).toEqual([]);
});

test('column frames are drawn only where they reach into the window of drawn rows', () => {
  const frame = (row: number, rowCount: number): ColumnFrame => ({ side: 'left', from: 1, to: 2, col: 0, row, rowCount, width: 28 });
  // Rows 2-4, 10-19 and 40-41 against the window 12..30: only the second reaches into it.
  const frames = [frame(2, 3), frame(10, 10), frame(40, 2)];
  const top = (row: number) => `${row * 22.5 + 2 * 22.5 - 0.28 * 22.5}px`;
  expect(drawSheet(false, undefined, frames, { first: 12, last: 30 }).frameRows()).toEqual([top(10)]);
  cleanup();
  expect(drawSheet(false, undefined, frames).frameRows()).toEqual([top(2), top(10), top(40)]);
});

describe('lines drawn across edits', () => {
  const actions = (...texts: string[]) => texts.map((text) => makeElement('action', text));
  const long = 'A line of action long enough to wrap onto a second row of the sheet, as typing makes it.';

  function drawEditable(start: ScriptElement[]) {
    const [list, setList] = createSignal(start);
    const [rows, setRows] = createSignal<RowWindow | undefined>(undefined);
    const metrics = pageMetrics(defaultPageLook, 10);
    const ids = createRoot(() => createMemo<ElementIds | undefined>((last) => followElementIds(last, list()), undefined));
    const result = render(() => (
      <Sheet
        look={() => defaultPageLook}
        metrics={() => metrics}
        fontIsProportional={() => false}
        pagination={() => paginate(layoutLines(list()), 54, metrics.gapRows)}
        frames={() => []}
        caretElement={() => 0}
        elementIds={() => ids()!}
        sceneNumbers={() => new Map()}
        window={rows}
        selection={() => undefined}
        caret={() => ({ x: 0, y: 0, height: 22.5 })}
        showCaret={() => false}
        reading={() => false}
        modifierLabel={() => 'Ctrl+'}
      />
    ));
    const drawnLines = () => [...result.container.querySelectorAll<HTMLElement>('[data-line-kind]')];
    return { list, setList, drawnLines, setRows, container: result.container };
  }

  it.each([
    ['a new element before them', (l: ScriptElement[]) => [l[0], makeElement('action', 'New.'), ...l.slice(1)]],
    ['a line wrapping above them', (l: ScriptElement[]) => [l[0], makeElement('action', long), ...l.slice(2)]],
  ])('keeps the drawing of every line that only moved, after %s, in the order of the lines', (_, edit) => {
    const sheet = drawEditable(actions('One.', 'Two.', 'Three.', 'Four.'));
    const before = sheet.drawnLines();
    const [three, four] = [before[2], before[3]];
    sheet.setList(edit(sheet.list()));
    const after = sheet.drawnLines();
    expect(after.map((line) => line.textContent)).toEqual(layoutLines(sheet.list()).map((line) => line.text));
    expect(after.at(-2)).toBe(three);
    expect(after.at(-1)).toBe(four);
    expect(after[0]).toBe(before[0]);
    expect(four.style.top).toBe(`${(layoutLines(sheet.list()).at(-1)!.row + 2) * 22.5}px`);
  });

  /** A sheet whose edit just took the second row of a wrapped line away: that row is left hidden. */
  function sheetWithGhost() {
    const sheet = drawEditable(actions('One.', long, 'Three.'));
    const hidden = () => [...sheet.container.querySelectorAll<HTMLElement>('div[style*="visibility: hidden"]')];
    const wrapped = sheet.drawnLines()[2];
    sheet.setList([sheet.list()[0], makeElement('action', 'Two.'), sheet.list()[2]]);
    return { ...sheet, hidden, wrapped };
  }

  describe('with fake timers', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('hides a line an edit takes away and lets it leave once the edits pause; a scrolled-past line leaves at once', () => {
      const sheet = sheetWithGhost();
      expect(sheet.drawnLines().map((line) => line.textContent)).toEqual(['One.', 'Two.', 'Three.']);
      expect(sheet.hidden()).toEqual([sheet.wrapped]);
      vi.advanceTimersByTime(1000);
      expect(sheet.hidden()).toEqual([]);
      expect(sheet.wrapped.isConnected).toBe(false);
      const three = sheet.drawnLines()[2];
      sheet.setRows({ first: 0, last: 3 });
      expect(three.isConnected).toBe(false);
      expect(sheet.hidden()).toEqual([]);
    });

    it('keeps a hidden line while typing goes on within another line, drawing each edit, and lets it leave once that typing pauses', () => {
      const sheet = sheetWithGhost();
      // Each edit keeps every line on its row: the lines drawn are the very ones drawn before.
      for (const typed of ['One!', 'One!!', 'One!!!']) {
        vi.advanceTimersByTime(400);
        sheet.setList([makeElement('action', typed), ...sheet.list().slice(1)]);
        expect(sheet.drawnLines()[0].textContent).toBe(typed);
        expect(sheet.hidden()).toEqual([sheet.wrapped]);
      }
      vi.advanceTimersByTime(500);
      expect(sheet.hidden()).toEqual([sheet.wrapped]);
      vi.advanceTimersByTime(200);
      expect(sheet.hidden()).toEqual([]);
      expect(sheet.drawnLines().map((line) => line.textContent)).toEqual(['One!!!', 'Two.', 'Three.']);
    });
  });

  it('draws a line rewritten in place in a list that kept its identity', () => {
    const metrics = pageMetrics(defaultPageLook, 10);
    const pages = paginate(layoutLines(actions('One.', 'Two.', 'Three.')), 54, metrics.gapRows);
    const [version, setVersion] = createSignal(0);
    const result = render(() => (
      <Sheet
        look={() => defaultPageLook}
        metrics={() => metrics}
        fontIsProportional={() => false}
        pagination={() => (version(), { ...pages })}
        frames={() => []}
        caretElement={() => 0}
        sceneNumbers={() => new Map()}
        window={() => ({ first: -20, last: 40 })}
        selection={() => undefined}
        caret={() => ({ x: 0, y: 0, height: 22.5 })}
        showCaret={() => false}
        reading={() => false}
        modifierLabel={() => 'Ctrl+'}
      />
    ));
    pages.lines[1] = { ...pages.lines[1], text: 'Two, typed.' };
    setVersion(1);
    expect([...result.container.querySelectorAll('[data-line-kind]')].map((line) => line.textContent)).toEqual(['One.', 'Two, typed.', 'Three.']);
  });
});

test('"(MORE)" and a carried cue are drawn on their rows as marks, not lines, and only inside the window', () => {
  const speech = doc('c:BOB', ...Array.from({ length: 60 }, (_, i) => `d:Line ${i + 1}.`));
  const stride = 54 + pageMetrics(defaultPageLook, 10).gapRows;
  const marks = (root: Element) =>
    [...root.querySelectorAll<HTMLElement>('[data-page-mark]')].map((m) => [m.dataset.pageMark, m.textContent, m.style.left, m.style.top]);
  const top = (row: number) => `${2 * 22.5 + row * 22.5}px`;
  const { root } = drawSheet(false, undefined, [], undefined, speech);
  // Dialogue indent 10 and cue indent 22 on 10 px cells, 150 px from the sheet's edge.
  expect(marks(root)).toEqual([
    ['more', '(MORE)', '250px', top(53)],
    ['continued', "BOB (CONT'D)", '370px', top(stride)],
  ]);
  expect([...root.querySelectorAll('[data-line-kind]')].map((l) => l.textContent)).not.toContain('(MORE)');
  cleanup();
  expect(marks(drawSheet(false, undefined, [], { first: stride, last: stride + 20 }, speech).root).map(([kind]) => kind)).toEqual(['continued']);
});
