import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { corpusFiles, describeCorpus, readCorpusText } from '../testing/corpus';
import { classifyLineList } from './classifyLines';
import { dropEmptyColumnSections, dropStrayMarkers } from './columns';
import { sectionsFromDualCues } from './dualCues';
import { makeElement, type ScriptElement } from './elements';
import { elementsFromBody, headingTextOfLine } from './scriptText';
import { scriptBody } from './titlePage';
import { normalizeLineBreaks } from './transitions';
import { trimWhitespace } from './whitespace';

// The body reading reads each line into its element as it is classified and
// skips the column passes a body cannot need; here it is compared with the
// plain form it stands for: classify every line, make the elements, then run
// every repair.

function plainElementsFromBody(body: string): ScriptElement[] {
  const raw = body.split('\n');
  const classified = classifyLineList(raw);
  const elements: ScriptElement[] = [];
  for (let i = 0; i < classified.length; i++) {
    const line = classified[i];
    if (line.type === 'blank') continue;
    const text = line.type === 'scene-heading' ? headingTextOfLine(line, raw[i]) : trimWhitespace(line.text);
    if (text === '') continue;
    const previous = elements[elements.length - 1]?.kind;
    const inSpeech = previous === 'character' || previous === 'dialogue' || previous === 'parenthetical';
    const speech = line.type === 'dialogue' || line.type === 'parenthetical';
    elements.push(makeElement(speech && !inSpeech ? 'action' : line.type, text));
  }
  const repaired = dropEmptyColumnSections(dropStrayMarkers(sectionsFromDualCues(elements)));
  return repaired.length > 0 ? repaired : [makeElement('scene-heading', '')];
}

// Lines of the shapes that decide the reading: headings with printed numbers,
// marks and CONTINUED repeats, cues with "^" and extensions, speech, forced
// marks, column markers, boneyard and notes over lines, whitespace-only lines.
const lines = [
  '', ' ', '\t', 'INT. HOUSE - DAY', 'INT. HOUSE - DAY (CONTINUED)', 'int. house - day', '12 INT. HOUSE - DAY 12',
  'EXT. ROUTE 66 - NIGHT', 'INT. HOUSE - DAY #12#', 'INT. HOUSE - DAY *', 'SCENE 4A: EXT. FIELD', 'I/E. CAR - DAY',
  'INT/EXT. CAR - DAY12', 'EST. CITY - DAY', 'INTERIOR HOUSE', '.HOUSE', '..HOUSE', '. HOUSE', '...', 'BOB', 'BOB ^',
  'MARY (V.O.)', '@McCLANE', '@', '!', '>', '> THE END <', '> CUT TO:', 'CUT TO:', 'LATER:', 'FADE OUT.', '(beat)',
  '(quietly', 'Hello.', '\\!Wow', 'He stops. INT. KITCHEN - DAY', '/* COLUMNS */', '/* COLUMN */', '/* END COLUMNS */',
  ' /* COLUMN */ ', '/* note', 'still boneyard */', '[[a note', 'ends here]]', 'Bob sits.', 'I think so.', 'Ines waves.',
  '\u00c9LOISE', 'ZO\u00cb ^', 'INT. CAF\u00c9 - DAY', '===', '# Act', '= synopsis', 'THE END',
];

describe('the body reading', () => {
  it('gives the elements of the plain reading over bodies of every shape', () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...lines), { maxLength: 40 }), (parts) => {
        const body = parts.join('\n');
        expect(elementsFromBody(body)).toEqual(plainElementsFromBody(body));
      }),
      { numRuns: 3000 },
    );
  });
});

describeCorpus('the body reading over screenplays written by other programs', () => {
  it.each(corpusFiles(/\.fountain$/))('%s gives the elements of the plain reading', (path) => {
    const body = scriptBody(normalizeLineBreaks(readCorpusText(path).replace(/^\uFEFF/, '')));
    expect(elementsFromBody(body)).toEqual(plainElementsFromBody(body));
  });
});
