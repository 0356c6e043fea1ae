// The writing surface in the real window: keys typed through WebDriver become a heading, a cue
// and a dialogue on the first sheet; Ctrl+Z undoes the last step; the change report reaches the
// root after the typing stops (the root keeps the reported text as the untitled draft).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { stopDisplay } from './webdriver.mjs';
import { chord, typing, untitledForSuite } from './editorInput.mjs';

after(stopDisplay);

const ENTER = '\uE007';
const TAB = '\uE004';
const CONTROL = '\uE009';
const draftKey = 'tessaline-desktop-draft';

const firstSheetLines = `
  const lines = [...document.querySelectorAll('[data-line-kind]')];
  const sheet = document.querySelector('[data-page-sheet="0"]').getBoundingClientRect();
  return lines
    .filter((l) => { const r = l.getBoundingClientRect(); return r.top >= sheet.top && r.bottom <= sheet.bottom; })
    .map((l) => [l.dataset.lineKind, l.textContent]);`;

describe('typing into the writing surface', () => {
  const suite = untitledForSuite();
  let app;
  before(() => {
    app = suite.app;
  });

  test('a heading, a cue and a dialogue appear on the first sheet', async () => {
    // Enter after a heading opens an action; Tab turns it into a cue, and Enter after a cue opens its dialogue.
    await app.actions([typing(`int. house - day${ENTER}${TAB}bob${ENTER}Hello.`)]);
    const lines = await app.waitFor(`const l = (() => {${firstSheetLines}})(); return l.length === 3 && l[2][1] === 'Hello.' ? l : null;`, {
      what: 'three lines on the first sheet',
    });
    assert.deepEqual(lines, [
      ['scene-heading', 'INT. HOUSE - DAY'],
      ['character', 'BOB'],
      ['dialogue', 'Hello.'],
    ]);
  });

  test('the change report arrives after the typing stops', async () => {
    // On a loaded machine the keys can arrive far enough apart for an earlier report to store a
    // part of the text first, so wait for the report of the whole of it.
    const expected = 'INT. HOUSE - DAY\n\nBOB\nHello.';
    const reported = await app.waitFor(
      `const v = localStorage.getItem(${JSON.stringify(draftKey)}); return v === ${JSON.stringify(JSON.stringify(expected))} ? v : null;`,
      { what: 'the draft of the whole text' },
    );
    assert.equal(JSON.parse(reported), expected);
  });

  test('Ctrl+Z undoes the last step', async () => {
    await app.actions([chord(CONTROL, 'z')]);
    const lines = await app.waitFor(`const l = (() => {${firstSheetLines}})(); return l.length === 3 && l[2][1] === '' ? l : null;`, {
      what: 'the dialogue emptied',
    });
    assert.deepEqual(lines[2], ['dialogue', '']);
    const reported = await app.waitFor(
      `const v = localStorage.getItem(${JSON.stringify(draftKey)}); return v && v.includes('BOB') && !v.includes('Hello') ? v : null;`,
      { what: 'the undone draft' },
    );
    assert.equal(JSON.parse(reported), 'INT. HOUSE - DAY\n\nBOB\n');
  });

  test('Backspace keeps arriving after an arrow moved the caret', async () => {
    // Had the arrow moved the hidden field's own caret before its space, this Backspace would
    // find nothing to delete there and never reach the editor.
    await app.actions([typing('Hi\uE012\uE003')]);
    const lines = await app.waitFor(`const l = (() => {${firstSheetLines}})(); return l.length === 3 && l[2][1] !== 'Hi' ? l : null;`, {
      what: 'the H deleted',
    });
    assert.deepEqual(lines[2], ['dialogue', 'i']);
  });
});
