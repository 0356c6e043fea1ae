// The sheet draws the Fountain marks of our fixture script: what never prints dimmed, emphasis in
// its styles with its marks dimmed, centred text centred with its marks hidden, lyrics in
// italics, a page break starting the next sheet, a "^" speech beside the one before it, and the
// scene numbers in the margins, a heading's written number in place of the counted one.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import { draftKey, openApp, reachEditor, useServerAndBrowser } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const fixture = readFileSync(join(repo, 'tests', 'fixtures', 'constructs.fountain'), 'utf8');
const app = useServerAndBrowser();

/** Every drawn line: its text, sheet, left edge in character widths from the text area, and its pieces' looks. */
const drawnLines = () => {
  const sheets = [...document.querySelectorAll('[data-page-sheet]')].map((sheet) => sheet.getBoundingClientRect());
  const container = document.querySelector('[data-testid="sheet-container"]').getBoundingClientRect();
  const charWidth = container.width / 85;
  const text = getComputedStyle(document.querySelector('[data-line-kind]')).color;
  return [...document.querySelectorAll('[data-line-kind]')].map((line) => {
    const box = line.getBoundingClientRect();
    const pieces = [...line.querySelectorAll('[data-markup]')].map((piece) => {
      const style = getComputedStyle(piece);
      return {
        text: piece.textContent,
        role: piece.dataset.markup,
        hidden: style.color === 'rgba(0, 0, 0, 0)',
        dim: style.color !== text && style.color !== 'rgba(0, 0, 0, 0)',
        bold: Number(style.fontWeight) >= 700,
        italic: style.fontStyle === 'italic',
        underline: style.textDecorationLine.includes('underline'),
      };
    });
    // The scene numbers drawn in this line's row, left and right.
    const inRow = (side) =>
      [...document.querySelectorAll(`[data-scene-number-${side}]`)]
        .filter((number) => Math.abs(number.getBoundingClientRect().top - box.top) < 1)
        .map((number) => [number.textContent, Math.round((number.getBoundingClientRect().left - container.left) / charWidth)]);
    return {
      text: line.textContent,
      kind: line.dataset.lineKind,
      numbers: [...inRow('left'), ...inRow('right')],
      sheet: sheets.findIndex((sheet) => box.top >= sheet.top && box.bottom <= sheet.bottom),
      column: Math.round((box.left - container.left) / charWidth - 15),
      top: Math.round(box.top),
      pieces,
    };
  });
};

describe('the sheet draws the Fountain marks', () => {
  test('of every construct in the fixture script', async () => {
    const { page } = await openApp(app.browser.context, app.server.url, { [draftKey]: fixture });
    try {
      await reachEditor(page);
      await page.waitForFunction(() => document.querySelectorAll('[data-line-kind]').length > 10);
      // Only the rows in view are drawn: the lines of the first sheet, then of the last.
      const top = await page.evaluate(drawnLines);
      await page.evaluate(() => document.querySelector('[data-page-sheet="1"]').scrollIntoView());
      await page.waitForFunction(() => [...document.querySelectorAll('[data-line-kind]')].some((l) => l.textContent === '> THE END <'));
      const lines = [...top, ...(await page.evaluate(drawnLines))];
      const line = (text) => {
        const found = lines.find((l) => l.text === text);
        assert.ok(found, `a line "${text}" is drawn; drawn: ${lines.map((l) => l.text).join(' | ')}`);
        return found;
      };
      const piece = (text, part) => line(text).pieces.find((p) => p.text === part);

      // What never prints is drawn whole, dimmed.
      for (const text of ['# Act One', '= The night the lights go out.', '/* A cut scene:', 'INT. CELLAR - NIGHT', '*/']) {
        assert.deepEqual(line(text).pieces.map((p) => [p.role, p.dim]), [['hidden', true]], text);
      }
      assert.deepEqual(line('INT. CELLAR - NIGHT').kind, 'action', 'a heading inside boneyard is no heading');
      assert.equal(piece('Mara climbs the *winding* stairs. [[Is this too slow?]]', '[[Is this too slow?]]').dim, true);

      // Emphasis in its styles, its marks dimmed; an escaped star is a literal one, its backslash a mark.
      assert.deepEqual(piece('**FADE IN:**', 'FADE IN:'), { text: 'FADE IN:', role: 'text', hidden: false, dim: false, bold: true, italic: false, underline: false });
      assert.equal(piece('**FADE IN:**', '**').dim, true);
      assert.equal(piece('Mara climbs the *winding* stairs. [[Is this too slow?]]', 'winding').italic, true);
      assert.equal(piece('She reaches the _top_ and stops. ***Nothing*** moves.', 'top').underline, true);
      const nothing = piece('She reaches the _top_ and stops. ***Nothing*** moves.', 'Nothing');
      assert.ok(nothing.bold && nothing.italic, 'bold italic');
      assert.deepEqual(line('An \\*asterisk\\* stays.').pieces.filter((p) => p.role === 'mark').map((p) => p.text), ['\\', '\\']);
      assert.equal(piece('~Row, row, row your boat', 'Row, row, row your boat').italic, true);

      // Centred text: centred on the grid, its marks hidden while the caret is elsewhere.
      const end = line('> THE END <');
      assert.equal(end.column, Math.floor((60 - '> THE END <'.length) / 2));
      assert.deepEqual(end.pieces.filter((p) => p.role === 'mark').map((p) => p.hidden), [true, true]);

      // The page break takes its row at the end of the first sheet; what follows starts the next.
      assert.equal(line('===').sheet, 0);
      assert.equal(line('EXT. SHORE - DAWN #12#').sheet, 1);

      // Scene numbers in both margins (the left one ending at column 13, the right at column 79):
      // the counted one, or the one written in the heading's mark, which is drawn dimmed.
      assert.deepEqual(line('INT. LIGHTHOUSE - NIGHT').numbers, [['1', 12], ['1', 79]]);
      assert.deepEqual(line('EXT. SHORE - DAWN #12#').numbers, [['12', 11], ['12', 79]]);
      assert.deepEqual(line('EXT. SHORE - DAWN #12#').pieces.filter((p) => p.role === 'mark').map((p) => [p.text, p.dim]), [['#12#', true]]);
      assert.ok(piece('EXT. SHORE - DAWN #12#', 'EXT. SHORE - DAWN ').bold, 'the heading drawn bold');

      // The "^" speech stands beside the one before it, its mark dimmed.
      assert.equal(lines.filter((l) => l.text === 'MARA').at(-1).top, line('KEEPER ^').top);
      assert.ok(line('KEEPER ^').column > 30, 'the right column');
      assert.equal(piece('KEEPER ^', '^').dim, true);
    } finally {
      await page.close();
    }
  });
});
