import { describe, expect, it } from 'vitest';
import { columnLinesOf, dropStrayMarkerLines, isColumnMarker } from '../frontend/src/model/columns';
import { parseTitlePage, scriptBody } from '../frontend/src/model/titlePage';
import { generateScript } from './generateScript';

const script = generateScript();
const body = scriptBody(script);
const lines = body.split('\n');

const heading = /^(INT\.|EXT\.|INT\.\/EXT\.) [A-Z0-9 -]+ - [A-Z ]+$/;
const cue = /^[A-Z][A-Z0-9 .'-]+( \([^)]*\))?$/;
const parenthetical = /^\(.*\)$/;

/** The speech blocks of the body: runs of lines after a blank line that open with a cue. */
function speechBlocks(): string[][] {
  const blocks: string[][] = [];
  let run: string[] = [];
  for (const line of [...lines, '']) {
    if (line !== '') run.push(line);
    else {
      if (run.length > 1 && cue.test(run[0]!) && !isColumnMarker(run[0]!)) blocks.push(run);
      run = [];
    }
  }
  return blocks;
}

describe('generateScript', () => {
  it('is deterministic for a seed and varies with it', () => {
    expect(generateScript()).toBe(script);
    expect(generateScript({ seed: 7 })).toBe(generateScript({ seed: 7 }));
    expect(generateScript({ seed: 7 })).not.toBe(generateScript({ seed: 8 }));
  });

  it('is feature length by default and scales with the pages asked for', () => {
    const bytes = new TextEncoder().encode(script).length;
    expect(bytes).toBeGreaterThan(180_000);
    expect(bytes).toBeLessThan(320_000);
    expect(script.split('\n').length).toBeGreaterThan(5_000);
    const short = generateScript({ pages: 10 });
    expect(short.length).toBeLessThan(script.length / 10);
    expect(short.length).toBeGreaterThan(script.length / 20);
  });

  it('opens with a title page of known keys, a multi-line contact and one blank line before the body', () => {
    const { page, bodyStartLine } = parseTitlePage(script);
    expect(page.title).toBe('Low Tide at Harrow Point');
    expect(page.contact).toBe('Vale & Partners\n14 Quay Street');
    expect(script.split('\n')[bodyStartLine - 1]).toBe('');
    expect(lines[0]).toBe('FADE IN:');
    expect(body.endsWith('\n')).toBe(false);
  });

  it('holds every kind of element', () => {
    const blocks = speechBlocks();
    expect(lines.filter((l) => heading.test(l)).length).toBeGreaterThan(80);
    expect(blocks.length).toBeGreaterThan(500);
    expect(blocks.some((b) => / \((V\.O\.|O\.S\.|CONT'D)\)$/.test(b[0]!))).toBe(true);
    expect(blocks.some((b) => b.slice(1).some((l) => parenthetical.test(l)))).toBe(true);
    expect(lines.filter((l) => /^[A-Z ]+TO:$|^FADE TO BLACK\.$/.test(l)).length).toBeGreaterThan(10);
    expect(lines.at(-1)).toBe('> THE END');
    // Action: sentences in mixed case standing alone between blank lines.
    expect(lines.filter((l) => /^[A-Z][a-z].*\.$/.test(l) && !parenthetical.test(l)).length).toBeGreaterThan(500);
  });

  it('keeps each speech block on consecutive lines: cue, then dialogue and parentheticals', () => {
    for (const block of speechBlocks()) {
      const speech = block.slice(1);
      expect(speech.length).toBeGreaterThan(0);
      // A speech ends with dialogue and never holds another cue or a blank.
      expect(parenthetical.test(speech.at(-1)!)).toBe(false);
      expect(speech.some((l) => cue.test(l))).toBe(false);
    }
  });

  it('writes dual dialogue as complete column sections with a speech on each side', () => {
    const { roles, regions } = columnLinesOf(body);
    expect(regions.length).toBeGreaterThan(40);
    expect(dropStrayMarkerLines(body)).toBe(body);
    for (const region of regions) {
      const side = (from: number, to: number) => lines.slice(from + 1, to).filter((l) => l !== '');
      const left = side(region.startLine, region.sepLine);
      const right = side(region.sepLine, region.endLine);
      for (const column of [left, right]) {
        expect(cue.test(column[0]!)).toBe(true);
        expect(column.length).toBeGreaterThan(1);
      }
      expect(lines[region.startLine - 1]).toBe('');
      expect(roles[region.sepLine]).toBe('marker');
    }
  });
});
