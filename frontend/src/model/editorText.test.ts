import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { editorTextOf } from './editorText';

// Lines of Fountain as other programs and writers make them, with the marks
// and shapes that read differently in different places.
const knownLine = fc.constantFrom(
  '', '', '', 'Title: Night Run', 'Author: Jane', 'Contact:', '   555-0100', '\tPhone: 555-0100',
  'INT. HOUSE - DAY', 'EXT. PARK #12#', '12 INT. HOUSE - 21 12', 'INT. HOUSE - DAY (CONTINUED)', '.HOUSE', '..HOUSE', '.FORCED', '. HOUSE', '...',
  'BOB', 'MARY ^', '@McCLANE', 'BOB:', '1ST COP', 'MAN\u2019S VOICE', 'EDWARD (V.O.) (CONT\u2019D)', 'ZOË', 'Zoë',
  'CUT TO:', 'CUT TO: <', '> THE END <', '>CUT', '> x \\<', 'FADE IN:', 'LATER:', 'THE END', 'SILENCE.',
  '!', '!!', '!Wow', '.NET rocks', '> quote', '\\!Wow', '\\', '(beat)', 'beat', '(unclosed',
  'Hello there.', 'He runs.', '~lyrics', '===', '# Act', '= synopsis', '[[note]]', '/* bone', 'yard */', '   indented',
  '/* COLUMNS */', '/* COLUMN */', '/* END COLUMNS */', '😀',
  '**FADE IN:**', 'He *really* _means_ it.', '***both***', '\\*literal\\*', '> **THE END** <', 'ALICE ^', '@bob ^', 'BOB (V.O.) ^',
  '[[ an open note', 'closed ]] here', '/* outer /* inner */ still */', '*/', ']]', '#12#', '=== ', '~',
);
const piece = fc.constantFrom('A', 'b', ' ', '\t', '!', '>', '<', '@', '.', '^', '#', '(', ')', ':', '~', '=', '*', '_', '\\', '1', 'É', 'INT. ', 'TO:', '/* ', '*/', '[[', ']]', '**');
const randomLine = fc.array(piece, { maxLength: 6 }).map((parts) => parts.join(''));
const randomText = fc.array(fc.oneof({ weight: 3, arbitrary: knownLine }, randomLine), { maxLength: 25 }).map((l) => l.join('\n'));

const script = [
  'Title: Night Run', 'Credit: written by', 'Author: Jane Doe', '', 'FADE IN:', '', 'INT. HOUSE - DAY #1#', '',
  'Ann waits. [[check]]', 'She sits.', '', 'ANN', '(quietly)', 'Hello?', '', 'BOB ^', 'Here.', '', '> THE END <', '',
  '12 EXT. PARK - NIGHT 12', '', '@McCLANE', 'Yippee.', '', 'CUT TO:', '', '.FLASHBACK', '', '~la la', '', '===',
].join('\n');
// The script above with characters put in, taken out and lines moved.
const mutation = fc.oneof(
  fc.tuple(fc.nat(), piece).map(([at, put]) => (text: string) => { const i = at % (text.length + 1); return text.slice(0, i) + put + text.slice(i); }),
  fc.nat().map((at) => (text: string) => { const i = at % Math.max(1, text.length); return text.slice(0, i) + text.slice(i + 1); }),
  fc.tuple(fc.nat(), fc.nat()).map(([a, b]) => (text: string) => {
    const lines = text.split('\n');
    const [line] = lines.splice(a % lines.length, 1);
    lines.splice(b % (lines.length + 1), 0, line);
    return lines.join('\n');
  }),
  fc.nat().map((at) => (text: string) => { const lines = text.split('\n'); lines.splice(at % lines.length, 0, ''); return lines.join('\n'); }),
);
const mutatedText = fc.array(mutation, { minLength: 1, maxLength: 8 }).map((changes) => changes.reduce((text, change) => change(text), script));

describe('the editor text of a script', () => {
  it('reads back as itself: a script read and written once does not change at the next read and write', () => {
    fc.assert(
      fc.property(fc.oneof(randomText, mutatedText), (text) => {
        const once = editorTextOf(text);
        expect(editorTextOf(once)).toBe(once);
      }),
      { numRuns: 20_000, seed: 18 },
    );
  }, 120_000);

  it.each([
    ['a "^" speech beside the one before it', 'x\n\nBOB\nHi.\n\nALICE ^\nHello.'],
    ['a boneyard over lines that would read as a heading and a speech', 'x\n\n/*\n\nINT. HOUSE - DAY\n\nBOB\n\nCUT TO:\n\n*/\n\nAfter.'],
    ['a note over lines', 'x\n\nAnn waits. [[a note\n\nthat ends]] here.'],
    ['centred text with emphasis, lyrics, a page break, a section and a synopsis', 'x\n\n> **THE END** <\n\n~la la\n\n===\n\n# Act\n\n= It begins.'],
    ['dialogue opening with a mark', 'x\n\nBOB\n\\!Wow\n\\.NET rocks\n\\> quote\n\\(beat)'],
    ['a parenthetical and a last cue ending with a colon', 'x\n\nBOB\n(beat)\nHi.\n\n@BOB:'],
    ['a transition ending with "<" and a heading opening with "."', 'x\n\n> CUT TO: \\<\n\n..HOUSE'],
  ])('keeps %s as written', (_name, text) => {
    expect(editorTextOf(text)).toBe(text);
  });
});
