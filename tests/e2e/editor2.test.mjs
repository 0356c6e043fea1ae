// The writing surface under the mouse in the real window: a drag selects across lines, Ctrl+C and
// Ctrl+V copy them within the script through the system clipboard, reading mode shows no caret
// even after a press on the sheets, and a size chosen in the settings panel is kept after a restart.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';
import { chord, openUntitled, typing, untitledForSuite } from './editorInput.mjs';

after(stopDisplay);

const ENTER = '\uE007';
const CONTROL = '\uE009';
const ARROW_DOWN = '\uE015';
const lookKey = 'bkfme-tessa-settings';
const inputFocused = 'return document.activeElement?.dataset.testid === "editor-input"';

/** The mouse pressed at one viewport point, moved in steps to another and released there. */
function mouseDrag(from, to) {
  const moves = [];
  for (let i = 1; i <= 4; i++) {
    moves.push({
      type: 'pointerMove',
      origin: 'viewport',
      x: Math.round(from.x + ((to.x - from.x) * i) / 4),
      y: Math.round(from.y + ((to.y - from.y) * i) / 4),
      duration: 50,
    });
  }
  return {
    type: 'pointer',
    id: 'mouse',
    parameters: { pointerType: 'mouse' },
    actions: [
      { type: 'pointerMove', origin: 'viewport', x: Math.round(from.x), y: Math.round(from.y), duration: 0 },
      { type: 'pointerDown', button: 0 },
      ...moves,
      { type: 'pointerUp', button: 0 },
    ],
  };
}

function mouseClick(at) {
  return mouseDrag(at, at);
}

/** The drawn lines in order: [kind, text, element]. */
const drawnLines = `return [...document.querySelectorAll('[data-line-kind]')]
  .map((l) => [l.dataset.lineKind, l.textContent, Number(l.dataset.element)]);`;

/** The viewport point at the start of the element's first drawn line, or `dx` px to its right. */
async function pointOnElement(app, element, dx = 1) {
  const rect = await app.execute(
    `const r = document.querySelector('[data-element="' + arguments[0] + '"]').getBoundingClientRect();
     return { left: r.left, top: r.top, height: r.height };`,
    element,
  );
  return { x: rect.left + dx, y: rect.top + rect.height / 2 };
}

const caretShown = 'return document.querySelector(\'[data-testid="editor-caret"]\') !== null';
const selectionRects = 'return document.querySelectorAll("[data-selection-rect]").length';

describe('mouse, clipboard and reading mode', () => {
  const suite = untitledForSuite();
  let app;
  before(async () => {
    app = suite.app;
    await app.actions([typing(`int. hall - day${ENTER}Bob waits.${ENTER}Ann leaves.`)]);
    await app.waitFor(`const l = (() => {${drawnLines}})(); return l.some((x) => x[1] === 'Ann leaves.');`, {
      what: 'the typed lines',
    });
  });

  test('a drag from one line into the next selects across both, and the caret is hidden while it does', async () => {
    const from = await pointOnElement(app, 1);
    const to = await pointOnElement(app, 2, 400);
    await app.actions([mouseDrag(from, to)]);
    const rects = await app.waitFor(selectionRects, { what: 'the selection drawn' });
    assert.ok(rects >= 2, `a selection over two lines draws at least two rectangles, drew ${rects}`);
    assert.equal(await app.execute(caretShown), false);
    assert.equal(await app.execute(inputFocused), true);
  });

  test('Ctrl+C then Ctrl+V at the end of the script pastes the selected lines back as lines', async () => {
    await app.actions([chord(CONTROL, 'c')]);
    // Each key source goes in its own request: sources of one request act side by side, not in turn.
    await app.actions([chord(CONTROL, ARROW_DOWN)]);
    await app.actions([typing(ENTER)]);
    await app.actions([chord(CONTROL, 'v')]);
    const lines = await app.waitFor(`const l = (() => {${drawnLines}})(); return l.length >= 5 ? l : null;`, {
      what: 'the pasted lines',
    });
    assert.deepEqual(
      lines.map(([kind, text]) => [kind, text]),
      [
        ['scene-heading', 'INT. HALL - DAY'],
        ['action', 'Bob waits.'],
        ['action', 'Ann leaves.'],
        ['action', 'Bob waits.'],
        ['action', 'Ann leaves.'],
      ],
    );
  });

  test('in reading mode no caret or selection is drawn, even after a press or a drag on the sheets', async () => {
    // An open document carries its own controls, reading mode among them.
    await app.waitFor('return document.querySelector(\'[data-testid="script-reading"]\') !== null', { what: 'the reading-mode button' });
    await app.click(await app.findElement('[data-testid="script-reading"]'));
    await app.waitFor('return document.querySelector(\'[data-testid="editor-scroll"]\').dataset.reading === "true"', {
      what: 'reading mode',
    });
    await app.actions([mouseClick(await pointOnElement(app, 1, 20))]);
    await app.actions([mouseDrag(await pointOnElement(app, 1), await pointOnElement(app, 3, 60))]);
    assert.equal(await app.execute(caretShown), false);
    assert.equal(await app.execute(selectionRects), 0);
    assert.equal(await app.execute('return document.querySelector(\'[data-testid="script-reading"]\').dataset.reading'), 'true');

    await app.click(await app.findElement('[data-testid="script-reading"]'));
    await app.waitFor('return document.querySelector(\'[data-testid="editor-scroll"]\').dataset.reading === "false"', {
      what: 'editing again',
    });
    await app.actions([mouseClick(await pointOnElement(app, 1, 20))]);
    await app.waitFor(caretShown, { what: 'the caret back after a press' });
  });
});

describe('the settings panel', () => {
  let home;
  before(() => {
    home = makeHome();
  });
  after(() => removeHome(home));

  const lineFontPx = 'return parseFloat(getComputedStyle(document.querySelector("[data-line-kind]")).fontSize)';

  test('a size chosen on the Page tab applies at once and is kept after a restart', async () => {
    let chosen;
    const first = await launchApp({ home });
    try {
      await openUntitled(first);
      await first.waitFor(`return (() => {${lineFontPx}})() === 15`, { what: 'the lines drawn at the default 15 px' });
      await first.click(await first.findElement('[data-testid="script-settings"]'));
      await first.waitFor('return document.querySelector(\'[data-testid="script-settings-panel"]\') !== null', {
        what: 'the settings panel',
      });
      // The first slider of the Page tab is the size (11 to 28); a click at its middle picks about 20.
      await first.click(await first.findElement('[data-testid="script-settings-panel"] input[type="range"]'));
      chosen = await first.waitFor(
        `const v = JSON.parse(localStorage.getItem(${JSON.stringify(lookKey)}) ?? '{}').size; return v && v !== 15 ? v : null;`,
        { what: 'the new size stored' },
      );
      assert.ok(chosen >= 11 && chosen <= 28);
      await first.waitFor(`return (() => {${lineFontPx}})() === ${chosen}`, { what: 'the lines drawn at the new size' });
      assert.equal(await first.execute('return document.querySelector(\'[data-testid="script-settings-panel"]\') !== null'), true);
    } finally {
      await first.close();
    }

    const second = await launchApp({ home });
    try {
      await openUntitled(second);
      await second.waitFor(`return (() => {${lineFontPx}})() === ${chosen}`, { what: `the lines drawn at the kept ${chosen} px` });
    } finally {
      await second.close();
    }
  });
});
