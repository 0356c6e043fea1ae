import { describe, expect, test } from 'vitest';
import { generateScript } from '../../../bench/generateScript';
import { columnRegions } from '../model/columns';
import { elementsFromBody } from '../model/scriptText';
import { sceneNumbersByElement } from '../model/sceneList';
import { scriptBody } from '../model/titlePage';
import { columnFrames, layoutLines } from './layout/gridLayout';
import { bodyPrefix, openingPreview } from './openingPreview';
import { editorRowsPerPage, paginate } from './layout/pagination';

const gapRows = 4;
const stride = editorRowsPerPage + gapRows;

/** The first page as the whole script lays it out. */
function wholeFirstPage(content: string) {
  const elements = elementsFromBody(scriptBody(content));
  const regions = columnRegions(elements);
  const pagination = paginate(layoutLines(elements), editorRowsPerPage, gapRows, regions);
  const lines = pagination.lines.filter((line) => line.row < stride);
  const frames = columnFrames(elements, lines, undefined, stride, regions).filter((frame) => frame.row < stride);
  const marks = pagination.marks.filter((mark) => mark.row < stride);
  return { lines, frames, marks, sceneNumbers: sceneNumbersByElement(elements) };
}

const speech = (n: number) => `BOB\nLine ${n} of a speech that is long enough to wrap onto a second line of the page.`;
const section = ['/* COLUMNS */', 'ANN\nLeft side.', '/* COLUMN */', 'BOB\nRight side.', '/* END COLUMNS */'].join('\n\n');

describe('the first sheet of a long script', () => {
  test.each([
    ['the generated feature-length script', generateScript()],
    ['a title page and a heading before many speeches', `Title: Long\nAuthor: Ann\n\nINT. HOUSE - DAY\n\n${Array.from({ length: 120 }, (_, i) => speech(i)).join('\n\n')}`],
    // The cut would fall inside the section: it waits for the section's end.
    ['a column section across the budget', `INT. A - DAY\n\n${Array.from({ length: 70 }, (_, i) => `Act ${i}.`).join('\n\n')}\n\n${section}\n\n${Array.from({ length: 80 }, (_, i) => `More ${i}.`).join('\n\n')}`],
    [
      'a speech that runs over the first page',
      `INT. A - DAY\n\n${'Act.\n\n'.repeat(20)}BOB\n${Array.from({ length: 30 }, (_, i) => `Line ${i}.`).join('\n')}\n\n${'More.\n\n'.repeat(150)}`,
    ],
    ['a column section on the first page', `INT. A - DAY\n\n${section}\n\n${Array.from({ length: 150 }, (_, i) => `Act ${i}.`).join('\n\n')}`],
  ])('%s: the same lines, frames, marks and scene numbers as the whole layout', (_name, content) => {
    const preview = openingPreview(content, gapRows);
    expect(preview).toBeDefined();
    const whole = wholeFirstPage(content);
    expect(preview!.lines).toEqual(whole.lines);
    expect(preview!.frames).toEqual(whole.frames);
    expect(preview!.marks).toEqual(whole.marks);
    for (const line of preview!.lines) expect(preview!.sceneNumbers.get(line.element)).toBe(whole.sceneNumbers.get(line.element));
  });

  test.each([
    ['a short script', 'INT. A - DAY\n\nBob waits.'],
    // Runs of blank lines are read as one: many source lines, one page.
    ['a body over the budget that lays out on one page', Array.from({ length: 20 }, (_, i) => `A${i}.`).join('\n'.repeat(9))],
    ['a section that never ends', `INT. A - DAY\n\n/* COLUMNS */\n\n${Array.from({ length: 600 }, (_, i) => `Act ${i}.`).join('\n\n')}`],
    ['no blank line after the budget', Array.from({ length: 900 }, (_, i) => `Line ${i}`).join('\n')],
  ])('none for %s: the editor lays the script out whole', (_name, content) => {
    expect(openingPreview(content, gapRows)).toBeUndefined();
  });

  test('the prefix ends just before a blank line outside every section', () => {
    const body = `${Array.from({ length: 10 }, (_, i) => `L${i}`).join('\n')}\n\n${section}\n\nAfter.\n\nEnd.\n`;
    expect(bodyPrefix(body, 3)).toBe(`${Array.from({ length: 10 }, (_, i) => `L${i}`).join('\n')}\n`);
    expect(bodyPrefix(body, 12)).toBe(body.slice(0, body.indexOf('\n\nAfter.') + 1));
  });
});
