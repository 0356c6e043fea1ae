import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  columnSeparatorMarker,
  columnsEndMarker,
  columnsStartMarker,
  dropEmptyColumnSections,
  dropStrayMarkers,
  isColumnMarker,
} from './columns';
import { classifyLines } from './classifyLines';
import { buildCompletionPool, completionPoolOfElements } from './completion';
import { sectionsFromDualCues } from './dualCues';
import { elementKinds, makeElement, type ElementKind, type ScriptElement } from './elements';
import { openCommentsBefore } from './markup';
import { bodyFromElements, elementsFromBody } from './scriptText';
import { TitlePage, parseTitlePage, scriptBody, withTitlePage, type TitlePageField } from './titlePage';
import { normalizeLineBreaks } from './transitions';
import { corpusFiles, describeCorpus, readCorpusText } from '../testing/corpus';
import { trimWhitespace } from './whitespace';

/** Saves elements and a page as the editor does, reopens the text, and answers what came back. */
function saveAndReopen(elements: readonly ScriptElement[], page: TitlePage) {
  const text = withTitlePage(bodyFromElements(elements), page);
  return { text, page: parseTitlePage(text).page, elements: elementsFromBody(scriptBody(text)) };
}

const bracketed = (text: string) => `${text.startsWith('(') ? '' : '('}${text}${text.endsWith(')') ? '' : ')'}`;

// What a save and a reopen may change, and nothing else:
// texts are trimmed, a parenthetical typed without its brackets gets them, empty elements are
// lost, every line inside boneyard or a note that runs over lines comes back
// as an action of its text, a "^" speech right after another speech comes
// back beside it as a column section, stray markers and sections with both
// columns empty are dropped, an empty result is one empty heading; title-page
// keys and value lines are trimmed and empty value lines dropped.
function expectedElements(elements: readonly ScriptElement[]): ScriptElement[] {
  const nonEmpty = elements.filter((e) => trimWhitespace(e.text) !== '');
  const commented = openCommentsBefore(nonEmpty);
  const kept = nonEmpty.map((e, i) => {
    const text = trimWhitespace(e.text);
    if (commented[i]) return makeElement('action', text);
    if (e.kind === 'parenthetical') return makeElement(e.kind, bracketed(text));
    return makeElement(e.kind, text);
  });
  const repaired = dropEmptyColumnSections(dropStrayMarkers(sectionsFromDualCues(kept)));
  return repaired.length > 0 ? repaired : [makeElement('scene-heading', '')];
}

function expectedFields(page: TitlePage): TitlePageField[] {
  return page.fields.map(({ key, value }) => ({
    key: trimWhitespace(key),
    value: value
      .split('\n')
      .map(trimWhitespace)
      .filter((line) => line !== '')
      .join('\n'),
  }));
}

// Generated scripts: blocks of every kind in any order, whose texts carry
// what a bare line would lose: forcing marks, words that look like printed
// numbers, lines that read as title-page keys, actions that read as
// transitions, headings or cues, headings the classifier does not accept,
// cues that do not fit the cue shape, CONTINUED repeats. Dialogue and
// parentheticals, which no mark can force, stay inside speech blocks and
// read as what they are.
const e = (kind: ElementKind, text: string) => makeElement(kind, text);
const pad = fc.constantFrom('', ' ', '\t', '\u00a0', '  ');
const padded = (text: fc.Arbitrary<string>) =>
  fc.tuple(pad, text, pad).map(([before, t, after]) => before + t + after);
const mark = fc.constantFrom('', '', '', '!', '>', '@', '.', '...', '. ');
const word = fc.constantFrom('rain', 'the', 'door', 'opens', 'café', 'naïve', '😀', 'a', '66', 'slowly');
const prose = fc
  .tuple(mark, fc.array(word, { minLength: 1, maxLength: 5 }), fc.constantFrom('', '.', '?', '!', '...'))
  .map(([m, words, end]) => m + words.join(' ') + end);

const heading = fc.oneof(
  fc
    .tuple(
      fc.constantFrom('', '12 ', '4A. '),
      fc.constantFrom('INT.', 'EXT.', 'INT./EXT.', 'I/E.'),
      fc.constantFrom('HOUSE', 'ROUTE 66', 'APARTMENT 4B', 'BARN - LOFT', 'CAFÉ 😀'),
      fc.constantFrom('', ' - DAY', ' - NIGHT', ' – DUSK', ' - DAY12'),
      fc.constantFrom('', '', ' 12', ' 7B', ' *', ' #3#', ' #1-A#', ' #12A#', ' #I-1-A#', '#4#', ' # 5 #', ' #1.#', ' 12 #12#'),
    )
    .map(([n, setting, place, time, tail]) => `${n}${setting} ${place}${time}${tail}`),
  fc.constantFrom('.HOUSE', '!BANG', '@HOME', '>GATE', 'THE BEACH', 'INT. HOUSE - DAY (CONTINUED)', 'Int kitchen'),
);
// Fountain's constructs beyond the kinds, kept in the text as written.
const construct = fc.constantFrom(
  '# Act One', '## Scene', '= A synopsis.', '===', '=====', '> THE END <', '>No space<', '~Some lyrics', '**FADE IN:**',
  'He *really* _means_ it.', '***Very*** \\*literal\\* stars', 'Ann waits. [[a note]]', '[[a whole note]]', '/* cut */ He waits.',
  '/* a whole boneyard line */', 'An open note [[that goes on', 'and ends here]] after.', '2 * 3 * 4', 'snake_case_name',
);
const action = fc.oneof(
  prose,
  construct,
  fc.constantFrom('!', '!!', '>', 'CUT TO:', 'LATER:', 'FADE IN:', 'Date: June 5, 1985.', 'Foo: bar', 'INT. HOUSE - DAY', 'INT. HOUSE - DAY (CONTINUED)', 'BOB', 'He runs. EXT. STREET'),
);
const transition = fc.constantFrom('CUT TO: <', '> <', 'CUT TO:', 'FADE IN:', 'SMASH CUT TO:', 'LATER:', 'THE END', 'fade out', '!POW:', '@HOME:', '.FADE', '>>');
const cue = fc.constantFrom('BOB:', '1ST COP', 'MAN\u2019S VOICE', 'BOB', 'MARY ANN', 'DR. JONES', "O'BRIEN", 'BOB (V.O.)', 'MARY ^', "AL (CONT'D) ^", '@BOB', '!ZED', '.DOT', 'McCLANE', 'O’BRIEN', 'X', 'CONTACT:', 'bob');
// Speech lines that open with a mark or look like another kind are generated
// too: dialogue "!Wow", ".NET rocks", "> quote", "(beat)", and a
// parenthetical typed without its brackets.
const speechLine = fc.oneof(
  prose.map((t) => e('dialogue', t)),
  fc.constantFrom('!Wow', '.NET rocks', '> quote', '(beat)', '@home', 'CUT TO:', 'INT. HOUSE - DAY', '~la la').map((t) => e('dialogue', t)),
  fc.constantFrom('(beat)', '(to Bob)', '( quietly )', 'beat', 'to Bob', '!', '(unclosed').map((t) => e('parenthetical', t)),
);
const speech = fc
  .tuple(padded(cue), fc.array(fc.tuple(padded(fc.constant('')), speechLine), { minLength: 1, maxLength: 3 }))
  .map(([name, lines]) => [e('character', name), ...lines.map(([p, line]) => e(line.kind, p + line.text))]);
const plainBlock = fc.oneof(
  padded(heading).map((t) => [e('scene-heading', t)]),
  padded(action).map((t) => [e('action', t)]),
  padded(transition).map((t) => [e('transition', t)]),
);
const column = fc.array(speech, { maxLength: 2 }).map((blocks) => blocks.flat());
const section = fc
  .tuple(column, column, fc.boolean())
  .map(([left, right, stray]) => [
    e('action', columnsStartMarker),
    ...left,
    e('action', ` ${columnSeparatorMarker}\t`),
    ...right,
    e('action', columnsEndMarker),
    ...(stray ? [e('action', columnsEndMarker)] : []),
  ]);
const empty = fc.constantFrom('', ' ', '\t').map((t) => [e('action', t)]);
// Boneyard over several lines, closed or left open, around blocks of any kind: every line inside comes back as an action.
const boneyard = fc
  .tuple(fc.constantFrom('/*', '/* cut from here', 'He goes. /*'), fc.array(fc.oneof(plainBlock, speech), { maxLength: 3 }), fc.constantFrom('*/', 'to here */', '*/ He is back.', ''))
  .map(([open, inside, close]) => [e('action', open), ...inside.flat(), ...(close ? [e('action', close)] : [])]);
const titleLikeStart = fc.constantFrom(
  [e('action', 'Date: June 5, 1985.')],
  [e('character', 'CONTACT:'), e('dialogue', 'Call me.')],
  [e('transition', 'TITLE:')],
  [e('action', 'Notes: bring coffee')],
);
const script = fc
  .tuple(
    fc.array(empty, { maxLength: 1 }),
    fc.oneof(plainBlock, speech, titleLikeStart, section),
    fc.array(fc.oneof({ weight: 3, arbitrary: plainBlock }, { weight: 3, arbitrary: speech }, section, empty, boneyard), {
      maxLength: 12,
    }),
  )
  .map(([lead, first, rest]) => [...lead.flat(), ...first, ...rest.flat()]);

const valueLine = fc.oneof(
  fc.array(fc.constantFrom('Night', 'Run', 'by', 'Jane', 'Doe', '(555) 123-4567', '2026', 'é'), { minLength: 1, maxLength: 4 }).map((w) => w.join(' ')),
  fc.constantFrom('', '  '),
);
const value = fc.oneof(
  padded(valueLine),
  fc.array(padded(valueLine), { minLength: 2, maxLength: 3 }).map((lines) => lines.join('\n')),
);
const field = (key: fc.Arbitrary<string>) => fc.tuple(key, value).map(([k, v]) => ({ key: k, value: v }));
const page = fc.oneof(
  fc.constant(new TitlePage()),
  fc
    .tuple(
      field(fc.constantFrom('Title', 'TITLE', 'draft date', 'Author', 'Contact')),
      fc.array(field(fc.constantFrom('Credit', 'Source', 'Foo', 'Rev 2', 'Notes', 'Title')), { maxLength: 4 }),
    )
    .map(([first, rest]) => new TitlePage([first, ...rest])),
);

describe('saving and reopening a script', () => {
  it('gives back the elements and the title page, trimmed and less what the text form cannot hold', () => {
    fc.assert(
      fc.property(script, page, (elements, titlePage) => {
        const reopened = saveAndReopen(elements, titlePage);
        expect(reopened.elements).toEqual(expectedElements(elements));
        expect(reopened.page.fields).toEqual(expectedFields(titlePage));
      }),
      { numRuns: 400 },
    );
  }, 60_000);

  // States that the text form cannot hold are left out: a reading that
  // dropped a line (a stray marker, or a line of only a mark, which reads as
  // an empty element), because the line's loss at the next save changes its
  // neighbours' context; an upper-case cue ending in ":" with no speech after
  // it, which reads as a transition in every form; and a heading that begins
  // with ".", which has no forced form. A column marker is known by its text
  // alone, so its kind is not compared. Nothing else may change.
  it('reads back what it read, for any element list', () => {
    const text = fc
      .array(
        fc.oneof(
          fc.constantFrom('!', '>', '<', '@', '.', '^', '#', '*', ':', '(', ')', '-', ' ', 'A', 'b', '1', '😀'),
          fc.constantFrom('INT. ', 'CUT TO:', 'Title: ', '/* COLUMNS */', '/* COLUMN */', '/* END COLUMNS */', 'BOB', ' 66'),
        ),
        { maxLength: 8 },
      )
      .map((parts) => parts.join(''));
    const anyElements = fc.array(
      fc.tuple(fc.constantFrom(...elementKinds), text).map(([kind, t]) => e(kind, t)),
      { maxLength: 10 },
    );
    fc.assert(
      fc.property(anyElements, page, (elements, titlePage) => {
        const once = saveAndReopen(elements, titlePage);
        const lines = classifyLines(scriptBody(once.text)).filter((line) => line.type !== 'blank');
        fc.pre(lines.length === once.elements.length);
        fc.pre(!once.elements.some((el, i) => el.text === '' || isColonCueAlone(once.elements, i) || isDotHeading(el)));
        const twice = saveAndReopen(once.elements, once.page);
        expect(twice.elements.map(markersAsActions)).toEqual(once.elements.map(markersAsActions));
        expect(twice.page.fields).toEqual(once.page.fields);
      }),
      { numRuns: 400 },
    );
  }, 60_000);
});

function isColonCueAlone(elements: readonly ScriptElement[], i: number): boolean {
  const next = elements[i + 1]?.kind;
  return elements[i].kind === 'character' && elements[i].text.endsWith(':') && next !== 'dialogue' && next !== 'parenthetical';
}

const markersAsActions = (element: ScriptElement) =>
  isColumnMarker(element.text) ? makeElement('action', element.text) : element;
const isDotHeading = (element: ScriptElement) => element.kind === 'scene-heading' && element.text.startsWith('.');

describeCorpus('screenplays written by other programs', () => {
  const files = corpusFiles(/\.fountain$/);

  it('the corpus holds Fountain files', () => {
    expect(files.length).toBeGreaterThan(0);
  });

  it.each(files)('%s reads, and its saved text reads the same', (path) => {
    const text = normalizeLineBreaks(readCorpusText(path).replace(/^\uFEFF/, ''));
    const parsed = parseTitlePage(text);
    const elements = elementsFromBody(scriptBody(text));
    expect(elements.length).toBeGreaterThan(0);
    const reopened = saveAndReopen(elements, parsed.page);
    expect(reopened.elements).toEqual(elements);
    expect(reopened.page.fields).toEqual(parsed.page.fields);
  });

  it.each(files)('%s gives the same completion pool from its elements as from its body', (path) => {
    const text = normalizeLineBreaks(readCorpusText(path).replace(/^\uFEFF/, ''));
    const elements = elementsFromBody(scriptBody(text));
    expect(completionPoolOfElements(elements)).toEqual(buildCompletionPool(bodyFromElements(elements)));
  });
});
