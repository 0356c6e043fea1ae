import { describe, expect, it } from 'vitest';
import { caretOf, cursorAt, tokens } from '../model/cursorFixtures';
import type { DocumentCursor } from '../model/documentCursor';
import {
  enterKindShown,
  pressBackspace,
  pressEnter,
  pressTab,
  stripParentheses,
  tabKindShown,
  typeText,
} from './typingRules';

/** The document as tokens and the caret after the step. */
function after(cursor: DocumentCursor, step: (c: DocumentCursor) => void): [string[], [number, number]] {
  step(cursor);
  return [tokens(cursor.elements), caretOf(cursor)];
}

const typing = (text: string) => (c: DocumentCursor) => {
  for (const ch of text) typeText(c, ch);
};

describe('typeText', () => {
  it.each([
    ['"(" in an empty dialogue opens a parenthetical', ['c:BOB', 'd:'], 1, 0, typing('('), ['c:BOB', 'p:()'], [1, 1]],
    ['"(" in an empty action gives an action "()"', ['a:'], 0, 0, typing('('), ['a:()'], [0, 1]],
    ['"(" in a dialogue with text goes in alone', ['d:Hi'], 0, 2, typing('('), ['d:Hi('], [0, 3]],
    ['letters in a heading come out in capitals', ['h:'], 0, 0, typing('int'), ['h:INT'], [0, 3]],
    ['letters in a cue come out in capitals', ['c:'], 0, 0, typing('bob'), ['c:BOB'], [0, 3]],
    ['letters in a transition come out in capitals', ['t:'], 0, 0, typing('cut'), ['t:CUT'], [0, 3]],
    ['letters in an action as typed', ['a:'], 0, 0, typing('Bob'), ['a:Bob'], [0, 3]],
    ['letters in a dialogue as typed', ['d:'], 0, 0, typing('hi'), ['d:hi'], [0, 2]],
    ['letters in a parenthetical as typed', ['p:()'], 0, 1, typing('beat'), ['p:(beat)'], [0, 5]],
    ['the full upper-case mapping may lengthen the text', ['c:'], 0, 0, typing('ß'), ['c:SS'], [0, 2]],
    ['a whole composition goes in at once', ['a:'], 0, 0, (c: DocumentCursor) => typeText(c, 'café'), ['a:café'], [0, 4]],
    ['"ext." typed into an empty action makes a heading', ['a:'], 0, 0, typing('ext.'), ['h:EXT.'], [0, 4]],
  ])('%s', (_name, doc, element, offset, step, expectedDoc, expectedCaret) => {
    expect(after(cursorAt(doc, element, offset), step)).toEqual([expectedDoc, expectedCaret]);
  });
});

describe('pressEnter', () => {
  it.each([
    ['CUT TO: in an action becomes a transition and opens a heading', ['a:CUT TO:'], 0, 9, ['t:CUT TO:', 'h:'], [1, 0]],
    ['cut to: in lower case stays an action', ['a:cut to:'], 0, 9, ['a:cut to:', 'a:'], [1, 0]],
    ['an empty cue becomes an action, nothing split', ['c:'], 0, 0, ['a:'], [0, 0]],
    ['an empty action splits into two', ['a:'], 0, 0, ['a:', 'a:'], [1, 0]],
    ['the middle of an action moves the rest into a new action', ['a:Bob runs.'], 0, 3, ['a:Bob', 'a: runs.'], [1, 0]],
    ['a cue opens its dialogue', ['c:BOB'], 0, 3, ['c:BOB', 'd:'], [1, 0]],
    [
      'a parenthetical word is closed and the caret goes to the dialogue after it',
      ['c:BOB', 'p:beat', 'd:Hi.'],
      1,
      4,
      ['c:BOB', 'p:(beat)', 'd:Hi.'],
      [2, 0],
    ],
    ['a parenthetical without a dialogue after it opens one', ['c:BOB', 'p:(beat'], 1, 2, ['c:BOB', 'p:(beat)', 'd:'], [2, 0]],
    ['an empty "( )" joins the dialogue after it', ['c:BOB', 'p:( )', 'd:Hi.'], 1, 1, ['c:BOB', 'd:Hi.'], [1, 0]],
    ['an empty parenthetical at the end becomes a dialogue', ['c:BOB', 'p:()'], 1, 1, ['c:BOB', 'd:'], [1, 0]],
  ])('%s', (_name, doc, element, offset, expectedDoc, expectedCaret) => {
    expect(after(cursorAt(doc, element, offset), pressEnter)).toEqual([expectedDoc, expectedCaret]);
  });
});

describe('pressTab', () => {
  it.each([
    ['the middle of a dialogue splits around a new parenthetical', ['d:Well I never'], 0, 5, ['d:Well', 'p:()', 'd:I never'], [1, 1]],
    ['the end of a dialogue leaves the dialogue and a parenthetical after it', ['d:Hi.'], 0, 3, ['d:Hi.', 'p:()'], [1, 1]],
    ['a parenthetical is left as it is', ['p:(beat)'], 0, 2, ['p:(beat)'], [0, 2]],
    ['an action becomes a cue, in capitals', ['a:bob'], 0, 3, ['c:BOB'], [0, 3]],
    ['a heading becomes a transition', ['h:CUT TO:'], 0, 0, ['t:CUT TO:'], [0, 0]],
  ])('%s', (_name, doc, element, offset, expectedDoc, expectedCaret) => {
    expect(after(cursorAt(doc, element, offset), pressTab)).toEqual([expectedDoc, expectedCaret]);
  });
});

describe('with a selection', () => {
  // "Bob runs." with "ob ru" selected.
  const selected = () => cursorAt(['a:Bob runs.'], 0, 6, [0, 1]);
  it.each([
    ['typing replaces it', typing('x'), ['a:Bxns.'], [0, 2]],
    ['Enter deletes it, then splits', pressEnter, ['a:B', 'a:ns.'], [1, 0]],
    ['Backspace deletes only it', pressBackspace, ['a:Bns.'], [0, 1]],
  ])('%s', (_name, step, expectedDoc, expectedCaret) => {
    expect(after(selected(), step)).toEqual([expectedDoc, expectedCaret]);
  });

  it('Backspace without a selection removes one code point, and joins at an element start', () => {
    expect(after(cursorAt(['a:a😀'], 0, 2), pressBackspace)).toEqual([['a:a'], [0, 1]]);
    expect(after(cursorAt(['a:one', 'a:two'], 1, 0), pressBackspace)).toEqual([['a:onetwo'], [0, 3]]);
  });
});

describe('kinds shown', () => {
  it.each([
    [['p:(beat)'], 'dialogue', undefined],
    [['c:'], 'action', 'transition'],
    [['a:CUT TO:'], 'scene-heading', 'character'],
    [['a:Bob.'], 'action', 'character'],
    [['c:BOB'], 'dialogue', 'transition'],
    [['d:Hi.'], 'action', 'parenthetical'],
    [['t:CUT TO:'], 'scene-heading', 'action'],
    [['h:INT. HOUSE'], 'action', 'transition'],
  ])('%j: Enter %s, Tab %s', (doc, enter, tab) => {
    const cursor = cursorAt(doc, 0, 0);
    expect([enterKindShown(cursor), tabKindShown(cursor)]).toEqual([enter, tab]);
  });

  it.each([
    ['  ( beat )  ', 'beat'],
    ['((beat))', '(beat)'],
    ['beat', 'beat'],
    ['( )', ''],
    ['', ''],
  ])('stripParentheses(%j) is %j', (text, inner) => {
    expect(stripParentheses(text)).toBe(inner);
  });
});
