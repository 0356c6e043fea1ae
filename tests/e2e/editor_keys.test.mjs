// The editing keys in the real window, pressed as real keys through X (XTest), so that what WebKit
// makes of each press (input events or none) is what is tested: Delete, Backspace, Ctrl+Backspace,
// Shift+Tab, Home, End and the arrows, with Escape out of the find panel and Tab completion. Each case types a small script, presses its keys, then types
// "|" where the caret is, and compares the drawn lines.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { stopDisplay } from './webdriver.mjs';
import { typing, untitledForSuite } from './editorInput.mjs';
import { canPressKeys, displayOf, pressKeys } from './xinput.mjs';

after(stopDisplay);

const ENTER = '\uE007';
const script = `int. house - day${ENTER}Bob waits here.${ENTER}Ann leaves.`;
const heading = ['scene-heading', 'INT. HOUSE - DAY'];
const bob = ['action', 'Bob waits here.'];

/** The drawn lines, [kind, text] in order, once one of them holds the caret mark "|". */
const linesWithMark = `const l = [...document.querySelectorAll('[data-line-kind]')].map((x) => [x.dataset.lineKind, x.textContent]);
  return l.some((x) => x[1].includes('|')) ? l.filter((x) => x[1] !== '') : null;`;
const inputFocused = 'return document.activeElement?.dataset.testid === "editor-input"';

// The caret starts at the end of "Ann leaves.", the last element.
const cases = [
  ['Delete removes the code point after the caret', ['Home', 'Delete'], [heading, bob, ['action', '|nn leaves.']]],
  ['Delete at the end of an element merges the next one into it', ['Up', 'End', 'Delete'], [heading, ['action', 'Bob waits here.|Ann leaves.']]],
  ['Delete removes a selection and nothing else', ['Shift_L+Home', 'Delete'], [heading, bob, ['action', '|']]],
  ['Delete at the end of the script changes nothing', ['Delete'], [heading, bob, ['action', 'Ann leaves.|']]],
  ['Backspace removes the code point before the caret', ['BackSpace'], [heading, bob, ['action', 'Ann leaves|']]],
  ['Backspace at the start of an element merges it into the one above', ['Home', 'BackSpace'], [heading, ['action', 'Bob waits here.|Ann leaves.']]],
  ['Ctrl+Backspace removes back to the start of the word', ['Control_L+BackSpace'], [heading, bob, ['action', 'Ann |']]],
  ['Ctrl+Backspace removes a selection and nothing else', ['Left', 'Shift_L+Left', 'Shift_L+Left', 'Control_L+BackSpace'], [heading, bob, ['action', 'Ann leav|.']]],
  ['Shift+Tab acts as Tab: an action becomes a cue', ['Shift_L+Tab'], [heading, bob, ['character', 'ANN LEAVES.|']]],
  ['Home goes to the start of the element and End to its end', ['Home', 'Right', 'End', 'Left'], [heading, bob, ['action', 'Ann leaves|.']]],
  ['Left and Right move by one code point', ['Left', 'Left', 'Right'], [heading, bob, ['action', 'Ann leaves|.']]],
  ['Up keeps the column on the line above; Down from the last line goes to the script end', ['Up', 'Down', 'Down'], [heading, bob, ['action', 'Ann leaves.|']]],
  ['Up moves to the same column of the line above', ['Up'], [heading, ['action', 'Bob waits h|ere.'], ['action', 'Ann leaves.']]],
  ['Ctrl+Up goes to the start of the script', ['Control_L+Up'], [['scene-heading', '|INT. HOUSE - DAY'], bob, ['action', 'Ann leaves.']]],
  ['Escape in the find panel gives the focus back, so typing goes on', ['Control_L+f', 'Escape'], [heading, bob, ['action', 'Ann leaves.|']]],
  ['Tab completes a location after "ext. " and keeps its space', ['Return', { text: 'ext. ' }, 'Tab'], [heading, bob, ['action', 'Ann leaves.'], ['scene-heading', 'EXT. HOUSE - DAY|']]],
];

describe('editing keys pressed in the real window', { skip: canPressKeys() ? false : 'no x_keys helper beside the program' }, () => {
  const suite = untitledForSuite();
  let app;
  let display;
  before(() => {
    app = suite.app;
    display = displayOf(suite.home);
    assert.ok(display, 'the program runs on a display');
  });

  for (const [name, keys, expected] of cases) {
    test(name, async () => {
      // A fresh script for each case, in the editor whatever the case before did with the focus:
      // the whole document selected and typed over.
      await app.execute('document.querySelector(\'[data-testid="editor-input"]\').focus()');
      pressKeys(display, 'Control_L+a', 'BackSpace');
      await app.waitFor(`return [...document.querySelectorAll('[data-line-kind]')].every((x) => x.textContent === '')`, {
        what: 'an empty script',
      });
      await app.actions([typing(script)]);
      await app.waitFor(`return [...document.querySelectorAll('[data-line-kind]')].some((x) => x.textContent === 'Ann leaves.')`, {
        what: 'the typed script',
      });
      // Real key presses, and text typed through the driver.
      for (const key of keys) {
        if (typeof key === 'string') pressKeys(display, key);
        else await app.actions([typing(key.text)]);
      }
      assert.equal(await app.execute(inputFocused), true, 'the focus stays in the editor');
      await app.actions([typing('|')]);
      const lines = await app.waitFor(linesWithMark, { what: 'the caret mark typed' });
      assert.deepEqual(lines, expected);
    });
  }
});
