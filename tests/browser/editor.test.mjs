// The writing surface in Chromium without the native bridge: the root mounts the editor on a
// sheet, real key presses become a heading, a cue and a dialogue, and a feature-length draft
// draws no more lines than the rows in view.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, describe, test } from 'node:test';
import { assertDraftShown, draftKey, openApp, reachEditor, useServerAndBrowser } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The benchmark's generated script (same seed, same text) of about `pages` pages. */
function generatedScript(pages) {
  const script = `import(${JSON.stringify(join(repo, 'bench', 'generateScript.ts'))}).then((m) => process.stdout.write(m.generateScript({ pages: ${pages} })))`;
  return execFileSync(join(repo, 'node_modules', '.bin', 'tsx'), ['-e', script], { maxBuffer: 64 << 20, encoding: 'utf8' });
}

const app = useServerAndBrowser();

/** [kind, text] of every drawn line on the first sheet. */
const firstSheetLines = () => {
  const sheet = document.querySelector('[data-page-sheet="0"]').getBoundingClientRect();
  return [...document.querySelectorAll('[data-line-kind]')]
    .filter((line) => {
      const box = line.getBoundingClientRect();
      return box.top >= sheet.top && box.bottom <= sheet.bottom;
    })
    .map((line) => [line.dataset.lineKind, line.textContent]);
};

describe('without the native bridge', () => {
  test('the root mounts the editor on a sheet and raises no error but the missing native layer', async () => {
    const { page, errors } = await openApp(app.browser.context, app.server.url, { [draftKey]: 'INT. HOUSE - DAY\n\nAnn waits.' });
    try {
      await reachEditor(page);
      assert.ok(await page.locator('#root [data-testid="script-editor"] [data-page-sheet="0"]').count(), 'the editor mounted on a sheet');
      assert.deepEqual(await page.evaluate(firstSheetLines), [
        ['scene-heading', 'INT. HOUSE - DAY'],
        ['action', 'Ann waits.'],
      ], 'the untitled draft is shown');
      // Whatever settles late (a refused native call) is reported by then.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 200))));
      // Without the shell every native call is refused; anything else the page throws is a fault.
      assert.deepEqual(errors.filter((error) => error.name !== 'NativeUnavailableError').map(String), []);
    } finally {
      await page.close();
    }
  });
});

describe('typing into the writing surface', () => {
  test('a heading, a cue and a dialogue appear on the first sheet', async () => {
    const { page } = await openApp(app.browser.context, app.server.url);
    try {
      await reachEditor(page);
      if (!(await page.evaluate(() => document.activeElement?.dataset.testid === 'editor-input'))) {
        await page.locator('[data-page-sheet="0"]').click();
      }
      await page.waitForFunction(() => document.activeElement?.dataset.testid === 'editor-input');
      // Enter after a heading opens an action; Tab makes it a cue, and Enter after a cue opens its dialogue.
      await page.keyboard.type('int. house - day');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Tab');
      await page.keyboard.type('bob');
      await page.keyboard.press('Enter');
      await page.keyboard.type('Hello.');
      await page.waitForFunction((read) => {
        const lines = new Function(`return (${read})()`)();
        return lines.length === 3 && lines[2][1] === 'Hello.';
      }, firstSheetLines.toString(), { timeout: 10000 });
      assert.deepEqual(await page.evaluate(firstSheetLines), [
        ['scene-heading', 'INT. HOUSE - DAY'],
        ['character', 'BOB'],
        ['dialogue', 'Hello.'],
      ]);
    } finally {
      await page.close();
    }
  });
});

describe('a long draft', () => {
  let short;
  let long;
  before(() => {
    short = generatedScript(3);
    long = generatedScript(150);
  });

  /**
   * What the surface draws for `draft` after the scroll box is scrolled to `fraction` of its
   * height: nodes under the surface apart from the sheets and the two-column frames (one per
   * page or section, cheap and always drawn), the lines drawn, the rows in view and the sheets.
   */
  async function drawn(draft, fraction = 0) {
    const { page } = await openApp(app.browser.context, app.server.url, { [draftKey]: draft });
    try {
      await reachEditor(page);
      await assertDraftShown(page, draft);
      if (fraction > 0) {
        const target = await page.evaluate((f) => {
          const box = document.querySelector('[data-testid="editor-scroll"]');
          box.scrollTop = Math.floor((box.scrollHeight - box.clientHeight) * f);
          return box.scrollTop;
        }, fraction);
        // The window follows the scroll: wait for a line drawn near the new top.
        await page.waitForFunction((top) => {
          const box = document.querySelector('[data-testid="editor-scroll"]');
          const boxTop = box.getBoundingClientRect().top;
          return box.scrollTop === top && [...document.querySelectorAll('[data-line-kind]')].some((line) => {
            const y = line.getBoundingClientRect().top - boxTop;
            return y >= 0 && y < box.clientHeight;
          });
        }, target, { timeout: 10000 });
      }
      const figures = await page.evaluate(() => {
        const surface = document.querySelector('[data-testid="editor-scroll"]');
        const container = surface.querySelector('[data-testid="sheet-container"]');
        const lineHeight = parseFloat(getComputedStyle(container).lineHeight);
        const perPage = (el) => el.closest('[data-page-sheet], [data-column-frame]') !== null;
        return {
          nodes: [...surface.querySelectorAll('*')].filter((el) => !perPage(el)).length,
          lines: surface.querySelectorAll('[data-line-kind]').length,
          rowsInView: Math.ceil(surface.clientHeight / lineHeight) + 1,
          sheets: surface.querySelectorAll('[data-page-sheet]').length,
        };
      });
      return figures;
    } finally {
      await page.close();
    }
  }

  test('draws about as much as a short one, at the top and in the middle', async () => {
    const few = await drawn(short);
    assert.ok(few.lines > few.rowsInView / 2, `the short draft fills the view (${few.lines} lines)`);
    const scriptLines = long.split('\n').length;
    for (const fraction of [0, 0.5]) {
      const many = await drawn(long, fraction);
      assert.ok(many.sheets > 100, `${many.sheets} sheets`);
      // The window is the rows in view and 12 rows above and below.
      assert.ok(many.lines <= many.rowsInView + 24, `${many.lines} lines drawn for ${many.rowsInView} rows in view`);
      assert.ok(many.nodes <= 2 * few.nodes, `${many.nodes} nodes for ${scriptLines} script lines against ${few.nodes} for the short draft`);
    }
  });
});
