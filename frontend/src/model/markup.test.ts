import { describe, expect, it } from 'vitest';
import { makeElement, type ElementKind } from './elements';
import { bold, elementMarkup, italic, markupOfElements, underline, type ElementMarkup } from './markup';

/** The markup drawn as text: marks in {…}, hidden stretches in [[…]], styled text as b(…), i(…), u(…) and their sums. */
function shown(text: string, markup: ElementMarkup): string {
  const names = (style: number) => `${style & bold ? 'b' : ''}${style & italic ? 'i' : ''}${style & underline ? 'u' : ''}`;
  return markup.pieces
    .map(({ start, end, role, style }) => {
      const part = text.slice(start, end);
      if (role === 'mark') return `{${part}}`;
      if (role === 'hidden') return `<${part}>`;
      return style ? `${names(style)}(${part})` : part;
    })
    .join('');
}

describe('the markup of one element', () => {
  it.each<[string, ElementKind, string, string, string | undefined]>([
    ['italic, bold, bold italic', 'action', 'a *b* **c** ***d***', 'a {*}i(b){*} {**}b(c){**} {***}bi(d){***}', undefined],
    ['underline inside bold', 'action', '**_x_ y**', '{**}{_}bu(x){_}b( y){**}', undefined],
    ['an escaped star stays a literal character', 'action', '\\*not\\* *yes*', '{\\}*not{\\}* {*}i(yes){*}', undefined],
    ['lone stars and stars before spaces do not pair', 'action', '2 * 3 * 4', '2 * 3 * 4', undefined],
    ['an unpaired star stays', 'action', 'a *b', 'a *b', undefined],
    ['a note inside a line', 'action', 'Ann [[check]] waits.', 'Ann <[[check]]> waits.', undefined],
    ['boneyard inside a line', 'dialogue', 'Hi /* cut */ there', 'Hi </* cut */> there', undefined],
    ['nested boneyard', 'action', 'a /* b /* c */ d */ e', 'a </* b /* c */ d */> e', undefined],
    ['emphasis does not pair across a note', 'action', '*a [[x]] b*', '*a <[[x]]> b*', undefined],
    ['a section', 'action', '# Act One', '<# Act One>', 'section'],
    ['a synopsis', 'action', '= It begins.', '<= It begins.>', 'synopsis'],
    ['a page break', 'action', '====', '{====}', 'page-break'],
    ['centred text', 'action', '> THE *END* <', '{>} THE {*}i(END){*} {<}', 'centred'],
    ['lyrics', 'dialogue', '~la *la*', '{~}i(la ){*}i(la){*}', 'lyrics'],
    ['a dual cue', 'character', 'ALICE ^', 'ALICE {^}', undefined],
    ['a column marker is no boneyard', 'action', '/* COLUMNS */', '/* COLUMNS */', undefined],
    ['a heading opening with "#" is no section', 'scene-heading', '#12 HOUSE', '#12 HOUSE', undefined],
    ["a heading's scene number", 'scene-heading', 'INT. HOUSE - DAY #12A#', 'INT. HOUSE - DAY {#12A#}', undefined],
    ['a scene number with spaces in it, after emphasis', 'scene-heading', 'INT. *HOUSE*  # I-1 #', 'INT. {*}i(HOUSE){*}  {# I-1 #}', undefined],
    ['a "#…#" inside a heading is text', 'scene-heading', 'INT. HOUSE #1# - DAY', 'INT. HOUSE #1# - DAY', undefined],
    ['a "#…#" at the end of an action is text', 'action', 'He reads #12#', 'He reads #12#', undefined],
  ])('%s', (_name, kind, text, expected, construct) => {
    const markup = elementMarkup(kind, text);
    expect(shown(text, markup)).toBe(expected);
    expect(markup.construct).toBe(construct);
  });

  it('carries boneyard and notes from element to element, never through a column marker', () => {
    const elements = ['Before /* cut', 'INT. HOUSE', '/* COLUMNS */', 'back */ after', 'a [[note', 'more', 'end]] b'].map((t) =>
      makeElement('action', t),
    );
    expect(markupOfElements(elements).map((markup, i) => shown(elements[i].text, markup))).toEqual([
      'Before </* cut>',
      '<INT. HOUSE>',
      '/* COLUMNS */',
      '<back */> after',
      'a <[[note>',
      '<more>',
      '<end]]> b',
    ]);
  });
});
