import { describe, expect, it } from 'vitest';
import { makeElement } from '../../model/elements';
import { layoutLines } from './gridLayout';
import { createMarkupReader, drawnPieces } from './lineMarkup';

describe('the pieces a line is drawn in', () => {
  it('shows the marks of centred text dimmed only while the caret is in it', () => {
    const elements = [makeElement('action', '> THE END <')];
    const [line] = layoutLines(elements);
    const markup = createMarkupReader().of(elements)(0);
    const looks = (editing: boolean) => drawnPieces(line, elements[0].text, markup, editing).map((p) => `${p.look}:${p.text}`);
    expect(looks(false)).toEqual(['hidden:>', 'text: THE END ', 'hidden:<']);
    expect(looks(true)).toEqual(['dim:>', 'text: THE END ', 'dim:<']);
  });

  it('cuts the pieces of an emphasis that a wrap breaks at the lines, and keeps a boneyard open across elements', () => {
    const bold = `**${'word '.repeat(14)}end**`;
    const elements = [makeElement('action', bold), makeElement('action', '/* open'), makeElement('action', 'INT. HOUSE')];
    const lines = layoutLines(elements);
    const read = createMarkupReader().of(elements);
    const drawn = lines.map((line) => drawnPieces(line, elements[line.element].text, read(line.element), false).map((p) => `${p.role}${p.style}:${p.text}`));
    expect(drawn[0][0]).toBe('mark0:**');
    expect(drawn[1].at(-1)).toBe('mark0:**');
    expect(drawn[1][0].startsWith('text1:')).toBe(true);
    expect(drawn.slice(2)).toEqual([['hidden0:/* open'], ['hidden0:INT. HOUSE']]);
  });
});
