import { describe, expect, it } from 'vitest';
import { titlePageRuns } from './pdfLayoutTitlePage';

const placed = (runs: ReturnType<typeof titlePageRuns>) => runs.map((r) => [r.text, r.x, r.baselineY, r.bold]);

describe('titlePageRuns', () => {
  it('centres the title, credit, author and source from 277.2 down', () => {
    const runs = titlePageRuns({ title: 'Night Run\nPart two', credit: 'by', author: 'Ann Lee\nBo Park', source: 'a novel' });
    expect(placed(runs)).toEqual([
      ['NIGHT RUN', (612 - 9 * 7.2) / 2, 277.2, true],
      ['PART TWO', (612 - 8 * 7.2) / 2, 295.2, true],
      ['by', (612 - 2 * 7.2) / 2, 325.2, false],
      ['Ann Lee', (612 - 7 * 7.2) / 2, 343.2, false],
      ['Bo Park', (612 - 7 * 7.2) / 2, 361.2, false],
      ['a novel', (612 - 7 * 7.2) / 2, 391.2, false],
    ]);
  });

  it('puts the contact bottom left and the revision and draft date bottom right', () => {
    const runs = titlePageRuns({ contact: 'Ann Lee\n555 0100', revision: 'Blue', draftDate: 'June 1' });
    expect(placed(runs)).toEqual([
      ['Ann Lee', 108, 708, false],
      ['555 0100', 108, 720, false],
      ['Blue', 540 - 4 * 7.2, 708, false],
      ['June 1', 540 - 6 * 7.2, 720, false],
    ]);
  });

  it('puts a lone draft date on the last line and prints nothing for empty values', () => {
    expect(placed(titlePageRuns({ draftDate: 'June 1', credit: '', source: '' }))).toEqual([['June 1', 540 - 6 * 7.2, 720, false]]);
  });
});
