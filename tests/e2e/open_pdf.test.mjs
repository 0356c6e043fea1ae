// Opening a PDF screenplay in the real window: the program is started with a PDF from the shared
// corpus on its command line, the PDF reader runs inside the web view under the app scheme and
// its content security policy, and the writing surface then shows that script's words. The time
// from the start to the text shown is printed, never asserted.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { after, afterEach, describe, test } from 'node:test';
import { launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';

after(stopDisplay);

const repoRoot = resolve(new URL('../..', import.meta.url).pathname);
const corpus = resolve(repoRoot, '../shared/corpus/screenplain');
// dialogue.pdf when the corpus has it; otherwise its sibling with a blank line in the speech.
const candidates = [
  { name: 'dialogue', phrases: ['GIRL', 'Let me tell you something.', 'GUY', "I don't wanna."] },
  { name: 'dialogue-with-blank-line', phrases: ['DEALER', 'Dealer gets a seven.', 'Hit or stand sir?'] },
];
const chosen = candidates.find((c) => existsSync(resolve(corpus, `${c.name}.pdf`))) ?? candidates[0];
const pdf = resolve(corpus, `${chosen.name}.pdf`);
const fountain = resolve(corpus, `${chosen.name}.fountain`);
const missing = !existsSync(corpus)
  ? `the corpus folder is absent (${corpus})`
  : !existsSync(pdf)
    ? `no dialogue PDF in ${corpus}`
    : false;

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

describe('opening a PDF screenplay', { skip: missing }, () => {
  let home;
  let app;

  afterEach(async () => {
    await app?.close();
    app = undefined;
    if (home) removeHome(home);
    home = undefined;
  });

  test('a PDF named on the command line shows its script on the writing surface', async () => {
    // The expected words come from the Fountain text the PDF was made from.
    const source = readFileSync(fountain, 'utf8');
    const { phrases } = chosen;
    for (const p of phrases) assert.ok(source.includes(p), `${p} is in ${fountain}`);

    home = makeHome();
    const started = Date.now();
    app = await launchApp({ home, args: [pdf] });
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
