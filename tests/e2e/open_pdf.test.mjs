// Opening a PDF screenplay in the real window: the program is started with a PDF on its command
// line (one written by another tool from the shared corpus when that is beside the repository,
// else our own small fixture), the PDF reader runs inside the web view under the app scheme and
// its content security policy, and the writing surface then shows that script's words. The time
// from the start to the text shown is printed, never asserted.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { after, describe, test } from 'node:test';
import { appPerTest, launchApp, makeHome, stopDisplay } from './webdriver.mjs';

after(stopDisplay);

const repoRoot = resolve(new URL('../..', import.meta.url).pathname);
const corpus = resolve(repoRoot, '../shared/corpus/screenplain');
// dialogue.pdf when the corpus has it, else its sibling with a blank line in the speech, else ours.
const candidates = [
  { pdf: resolve(corpus, 'dialogue.pdf'), phrases: ['GIRL', 'Let me tell you something.', 'GUY', "I don't wanna."] },
  { pdf: resolve(corpus, 'dialogue-with-blank-line.pdf'), phrases: ['DEALER', 'Dealer gets a seven.', 'Hit or stand sir?'] },
  { pdf: resolve(repoRoot, 'tests/e2e/fixtures/diner.pdf'), phrases: ['MARA', 'We leave before the bus comes.', 'THEO', 'Not without the letter.'] },
];
const chosen = candidates.find((c) => existsSync(c.pdf));
const { pdf } = chosen;

// The surface's lines, joined; null until every expected phrase is there.
const surfaceShows = (phrases) => `
  const t = [...document.querySelectorAll('[data-line-kind]')].map((l) => l.textContent).join('\\n');
  const want = ${JSON.stringify(phrases)};
  return want.every((w) => t.toLowerCase().includes(w.toLowerCase())) ? t : null;`;

// What the page shows besides the surface, to report when the open does not come through.
const pageState = `
  const lines = [...document.querySelectorAll('[data-line-kind]')].map((l) => l.dataset.lineKind + ': ' + l.textContent);
  const boxes = [...document.querySelectorAll('[role=alert], [role=dialog], [role=alertdialog], [data-testid*=error], [data-testid*=dialog]')]
    .map((e) => (e.dataset.testid || e.getAttribute('role')) + ': ' + e.textContent.trim());
  return JSON.stringify({ url: location.href, lines, boxes, body: document.body.innerText.slice(0, 2000) }, null, 2);`;

describe('opening a PDF screenplay', () => {
  const run = appPerTest();

  test('a PDF named on the command line shows its script on the writing surface', async () => {
    // The expected words are those of the Fountain text the PDF was made from.
    const { phrases } = chosen;

    const home = (run.home = makeHome());
    const started = Date.now();
    const app = (run.app = await launchApp({ home, args: [pdf] }));
    let text;
    try {
      text = await app.waitFor(surfaceShows(phrases), { timeoutMs: 30000, what: 'the PDF script on the writing surface' });
    } catch (e) {
      let state = '(the page did not answer)';
      try {
        state = await app.execute(pageState);
      } catch (inner) {
        state += ` ${inner}`;
      }
      throw new Error(`${e.message}\npage: ${state}\ndriver log: ${app.log().slice(-4000)}`);
    }
    console.log(`opening ${pdf} took ${Date.now() - started} ms from the start to the text shown`);
    const kinds = await app.execute(
      'return [...document.querySelectorAll("[data-line-kind]")].map((l) => [l.dataset.lineKind, l.textContent.trim()]).filter((l) => l[1]);',
    );
    console.log(`surface lines: ${JSON.stringify(kinds)}`);
    for (const p of phrases) assert.ok(text.includes(p), `the surface shows ${JSON.stringify(p)}:\n${text}`);
  });
});
