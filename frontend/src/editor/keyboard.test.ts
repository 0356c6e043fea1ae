import { createRoot } from 'solid-js';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { caretOf, doc, tokens } from '../model/cursorFixtures';
import { ElementPosition } from '../model/elements';
import { bodyFromElements } from '../model/scriptText';
import { changeReportDelayMs, createEditorSession } from './editorSession';
import type { KeySoundPlayer } from './editorTypes';
import { layoutLines } from './layout/gridLayout';
import {
  applyTextInput,
  focusedSuggestions,
  handleEditingKey,
  isApplePlatform,
  makeCompletionPoolCache,
  textInputPlan,
  type KeyContext,
  type KeyPress,
} from './keyboard';
import { paginate } from './layout/pagination';

interface Setup {
  ctx: KeyContext;
  reports: string[];
  sounds: unknown[][];
  player: KeySoundPlayer;
  printed: string[];
}

/** A session over the tokens with the caret (and anchor) placed, and the key context around it. */
function setup(
  docTokens: string[],
  caret: [number, number] = [0, 0],
  anchor?: [number, number],
  onPrint?: () => void,
): Setup {
  const reports: string[] = [];
  const sounds: unknown[][] = [];
  const printed: string[] = [];
  return createRoot(() => {
    const session = createEditorSession({
      content: bodyFromElements(doc(...docTokens)),
      onChange: () => (text) => reports.push(text),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    });
    session.applyCaretMove((c) => {
      if (anchor) c.move(new ElementPosition(...anchor));
      if (anchor) c.extend(new ElementPosition(...caret));
      else c.move(new ElementPosition(...caret));
    });
    const pool = makeCompletionPoolCache(session);
    const ctx: KeyContext = {
      session,
      lines: () => paginate(layoutLines(session.cursor().elements), 54, 4).lines,
      suggestions: () => focusedSuggestions(session.cursor(), () => pool(session.documentRevision())),
      onPrint: () =>
        onPrint &&
        (() => {
          printed.push(reports.at(-1) ?? '');
          onPrint();
        }),
    };
    const player: KeySoundPlayer = {
      keyDown: (...args) => sounds.push(['keyDown', ...args]),
      keyUp: (...args) => sounds.push(['keyUp', ...args]),
      typed: (...args) => sounds.push(['typed', ...args]),
      releaseAll: () => sounds.push(['releaseAll']),
    };
    return { ctx, reports, sounds, player, printed };
  });
}

function press(key: string, mods: Partial<Omit<KeyPress, 'key'>> = {}): KeyPress {
  return { key, code: '', ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, repeat: false, ...mods };
}

const state = (s: Setup) => ({ doc: tokens(s.ctx.session.cursor().elements), caret: caretOf(s.ctx.session.cursor()) });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('text input types', () => {
  test.each([
    ['insertText', 'a', true, ['char', 'a']],
    ['insertText', ' ', true, ['space', ' ']],
    ['insertText', 'née', true, ['char', 'e']],
    ['insertText', '日本😀', true, ['char', '😀']],
    ['insertFromComposition', 'é', true, ['char', 'é']],
    ['insertLineBreak', null, true, ['return', '\n']],
    ['insertParagraph', null, true, ['return', '\n']],
    ['deleteContentBackward', null, true, ['backspace', 'Backspace']],
    ['deleteContentForward', null, true, undefined],
    ['deleteWordBackward', null, true, undefined],
    ['insertText', null, false, undefined],
    ['insertText', '', false, undefined],
    ['insertFromPaste', 'x', false, undefined],
    ['deleteWordForward', null, false, undefined],
    ['deleteSoftLineBackward', null, false, undefined],
    ['insertCompositionText', 'k', false, undefined],
  ] as const)('%s %j: handled %s, sound %j', (type, data, handled, sound) => {
    const plan = textInputPlan(type, data);
    expect(plan !== undefined).toBe(handled);
    expect(plan?.sound && [plan.sound.kind, plan.sound.key]).toEqual(sound);
  });

  test('three typed letters: three char sounds, one undo step, one report 120 ms after the third', () => {
    const s = setup(['a:Bob'], [0, 3]);
    for (const ch of 'xyz') applyTextInput(textInputPlan('insertText', ch)!, s.ctx, s.player);
    expect(s.sounds).toEqual([
      ['typed', 'char', 'x', 3],
      ['typed', 'char', 'y', 4],
      ['typed', 'char', 'z', 5],
    ]);
    // The report's timer, then the task that hands its text over.
    vi.advanceTimersByTime(changeReportDelayMs + 1);
    expect(s.reports).toEqual(['Bobxyz']);
    s.ctx.session.undoEdit();
    expect(state(s).doc).toEqual(['a:Bob']);
  });

  test('a character cue is typed in capitals and the caret column counts its indent', () => {
    const s = setup(['a:Hi.', 'c:B', 'd:Yes.'], [1, 1]);
    applyTextInput(textInputPlan('insertText', 'o')!, s.ctx, s.player);
    applyTextInput(textInputPlan('insertText', 'bby')!, s.ctx, s.player);
    expect(state(s).doc).toEqual(['a:Hi.', 'c:BOBBY', 'd:Yes.']);
    // Outside a column section a cue starts at column 22 whatever its length.
    expect(s.sounds.map((c) => [c[2], c[3]])).toEqual([['o', 23], ['y', 24]]);
  });

  test('Backspace at the start of the script still sounds, records a step and reports the unchanged text', () => {
    const s = setup(['a:Bob'], [0, 0]);
    applyTextInput(textInputPlan('deleteContentBackward', null)!, s.ctx, s.player);
    expect(s.sounds).toEqual([['typed', 'backspace', 'Backspace', 0]]);
    expect(s.ctx.session.history.past).toHaveLength(1);
    vi.advanceTimersByTime(changeReportDelayMs + 1);
    expect(s.reports).toEqual(['Bob']);
  });

  test.each(['deleteContentForward', 'deleteWordBackward', 'deleteContentBackward'])(
    '%s with a selection removes the selection and nothing else',
    (type) => {
      const s = setup(['a:one two three'], [0, 7], [0, 4]);
      applyTextInput(textInputPlan(type, null)!, s.ctx, s.player);
      expect(state(s)).toEqual({ doc: ['a:one  three'], caret: [0, 4] });
    },
  );
});

describe('key bindings of editing mode', () => {
  const two = ['h:INT. HOUSE - DAY', 'a:Bob waits by the door.', 'c:BOB'];
  // [name, press, caret before, anchor before, handled, caret after, has selection after]
  test.each([
    ['Ctrl+A selects all', press('a', { ctrlKey: true }), [1, 3], true, [2, 3], true],
    ['Cmd+A selects all', press('A', { metaKey: true }), [1, 3], true, [2, 3], true],
    ['Ctrl+Left to element start', press('ArrowLeft', { ctrlKey: true }), [1, 5], true, [1, 0], false],
    ['Ctrl+Shift+Right selects to element end', press('ArrowRight', { ctrlKey: true, shiftKey: true }), [1, 5], true, [1, 22], true],
    ['Ctrl+Shift+Up goes to the script start without selecting', press('ArrowUp', { ctrlKey: true, shiftKey: true }), [1, 5], true, [0, 0], false],
    ['Ctrl+Down to the script end', press('ArrowDown', { ctrlKey: true }), [1, 5], true, [2, 3], false],
    ['Left', press('ArrowLeft'), [1, 5], true, [1, 4], false],
    ['Shift+Right extends', press('ArrowRight', { shiftKey: true }), [1, 5], true, [1, 6], true],
    ['Alt+Left one word left', press('ArrowLeft', { altKey: true }), [1, 5], true, [1, 4], false],
    ['Alt+Right one word right', press('ArrowRight', { altKey: true }), [1, 5], true, [1, 9], false],
    ['Up keeps the column on the line before', press('ArrowUp'), [1, 5], true, [0, 5], false],
    ['Up from the first line goes to the start', press('ArrowUp'), [0, 7], true, [0, 0], false],
    ['Down from the last line goes to the end', press('ArrowDown'), [2, 1], true, [2, 3], false],
    ['Shift+Down extends a line down', press('ArrowDown', { shiftKey: true }), [0, 2], true, [1, 2], true],
    ['Home', press('Home'), [1, 5], true, [1, 0], false],
    ['Shift+End', press('End', { shiftKey: true }), [1, 5], true, [1, 22], true],
    ['a letter is left to text input', press('a'), [1, 5], false, [1, 5], false],
    ['Enter is left to text input', press('Enter'), [1, 5], false, [1, 5], false],
    ['Backspace is left to text input', press('Backspace'), [1, 5], false, [1, 5], false],
    ['Ctrl+Backspace is left to the platform', press('Backspace', { ctrlKey: true }), [1, 5], false, [1, 5], false],
    ['Ctrl+C is left to the clipboard', press('c', { ctrlKey: true }), [1, 5], false, [1, 5], false],
    ['Ctrl+V is left to the clipboard', press('v', { ctrlKey: true }), [1, 5], false, [1, 5], false],
    ['Ctrl+S is left to the host', press('s', { ctrlKey: true }), [1, 5], false, [1, 5], false],
    ['Ctrl+P without a print action is left alone', press('p', { ctrlKey: true }), [1, 5], false, [1, 5], false],
    ['Escape outside a column section is left alone', press('Escape'), [1, 5], false, [1, 5], false],
  ] as const)('%s', (_name, key, caret, handled, after, selected) => {
    const s = setup(two, [...caret]);
    expect(handleEditingKey(key, s.ctx)).toBe(handled);
    expect(state(s).caret).toEqual(after);
    expect(s.ctx.session.cursor().hasSelection).toBe(selected);
    expect(state(s).doc).toEqual(tokens(doc(...two)));
  });

  test('Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo', () => {
    const s = setup(['a:Bob'], [0, 3]);
    applyTextInput(textInputPlan('insertText', '!')!, s.ctx, s.player);
    expect(handleEditingKey(press('z', { ctrlKey: true }), s.ctx)).toBe(true);
    expect(state(s).doc).toEqual(['a:Bob']);
    expect(handleEditingKey(press('Z', { ctrlKey: true, shiftKey: true }), s.ctx)).toBe(true);
    expect(state(s).doc).toEqual(['a:Bob!']);
    handleEditingKey(press('z', { metaKey: true }), s.ctx);
    expect(handleEditingKey(press('y', { ctrlKey: true }), s.ctx)).toBe(true);
    expect(state(s).doc).toEqual(['a:Bob!']);
  });

  test('Ctrl+P flushes the pending report before the host prints', () => {
    const s = setup(['a:Bob'], [0, 3], undefined, () => {});
    applyTextInput(textInputPlan('insertText', '!')!, s.ctx, s.player);
    expect(handleEditingKey(press('p', { ctrlKey: true }), s.ctx)).toBe(true);
    expect(s.printed).toEqual(['Bob!']);
  });

  test('Ctrl+1 and Ctrl+2 move between the sides of a column section; outside one nothing is recorded', () => {
    const section = ['a:Before', 'S', 'c:ANN', 'd:Hi.', 'C', 'c:BOB', 'd:Yo.', 'E'];
    const s = setup(section, [6, 1]);
    expect(handleEditingKey(press('1', { ctrlKey: true }), s.ctx)).toBe(true);
    expect(state(s).caret).toEqual([2, 0]);
    expect(handleEditingKey(press('2', { ctrlKey: true }), s.ctx)).toBe(true);
    expect(state(s).caret).toEqual([5, 0]);

    const outside = setup(['a:Bob'], [0, 1]);
    expect(handleEditingKey(press('1', { ctrlKey: true }), outside.ctx)).toBe(true);
    expect(outside.ctx.session.history.past).toHaveLength(0);
  });

  test('Escape in a column section leaves it', () => {
    const s = setup(['S', 'c:ANN', 'C', 'c:BOB', 'E'], [3, 3]);
    expect(handleEditingKey(press('Escape'), s.ctx)).toBe(true);
    expect(s.ctx.session.cursor().isInColumnSection).toBe(false);
  });

  // WebKitGTK names Shift+Tab "Unidentified" and keeps the code "Tab".
  test.each([
    ['Tab', press('Tab', { code: 'Tab' })],
    ['Shift+Tab', press('Tab', { code: 'Tab', shiftKey: true })],
    ['Shift+Tab as WebKitGTK names it', press('Unidentified', { code: 'Tab', shiftKey: true })],
  ])('%s in a cue with two suggestions completes to the first', (_name, key) => {
    const s = setup(['c:BOBBY', 'd:Hi.', 'c:BOBCAT', 'd:Yo.', 'c:BO'], [4, 2]);
    const offered = s.ctx.suggestions();
    expect([...offered].sort()).toEqual(['BOBBY', 'BOBCAT']);
    expect(handleEditingKey(key, s.ctx)).toBe(true);
    expect(state(s).doc.at(-1)).toBe(`c:${offered[0]}`);
  });

  test('Tab without a suggestion applies the Tab rule: an action becomes a cue', () => {
    const s = setup(['a:bob'], [0, 3]);
    expect(handleEditingKey(press('Tab'), s.ctx)).toBe(true);
    expect(state(s).doc).toEqual(['c:BOB']);
  });

  test('another unidentified key is left alone', () => {
    const s = setup(['a:bob'], [0, 3]);
    expect(handleEditingKey(press('Unidentified', { code: 'F13' }), s.ctx)).toBe(false);
    expect(state(s).doc).toEqual(['a:bob']);
  });

  test('the completion pool is built once per document revision', () => {
    const s = setup(['c:BOBBY', 'd:Hi.', 'c:'], [2, 0]);
    const pool = makeCompletionPoolCache(s.ctx.session);
    const first = pool(s.ctx.session.documentRevision());
    expect(pool(s.ctx.session.documentRevision())).toBe(first);
    applyTextInput(textInputPlan('insertText', 'b')!, s.ctx, s.player);
    expect(pool(s.ctx.session.documentRevision())).not.toBe(first);
  });
});

test.each([
  [{ platform: 'MacIntel', userAgent: '' }, true],
  [{ platform: '', userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0)' }, true],
  [{ platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' }, false],
  [undefined, false],
])('isApplePlatform(%j) is %s', (nav, apple) => {
  expect(isApplePlatform(nav)).toBe(apple);
});
