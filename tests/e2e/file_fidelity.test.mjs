// A Fountain file written by another program in the real window: opened from the command line,
// a word typed into one action with real key presses (XTest), autosaved through the shell; on
// disk only that line differs, every other byte (CRLF breaks, notes, dual dialogue, scene-number
// marks, centred text) as it was.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { otherProgramSceneLines } from './fixtures.mjs';
import { eventually, sleep } from './polling.mjs';
import { appPerTest, launchApp, makeHome, stopDisplay } from './webdriver.mjs';
import { canPressKeys, displayOf, pressKeys, xKeys } from './xinput.mjs';

after(stopDisplay);

const lines = ['Title: Night Run', 'Author:\tJane Doe', '', ...otherProgramSceneLines, '', 'They leave. [[a note]]', ''];
const written = lines.join('\r\n');

const editorReady = 'return document.activeElement?.dataset.testid === "editor-input"';

describe('a file written by another program', { skip: !canPressKeys() && `${xKeys} is not built` }, () => {
  const run = appPerTest();

  test('an edit of one action, autosaved, changes only that line of the file', async () => {
    const home = (run.home = makeHome());
    const folder = join(home, 'scripts');
    mkdirSync(folder);
    const file = join(folder, 'Night.fountain');
    writeFileSync(file, written);
    const app = (run.app = await launchApp({ home, args: [file] }));
    await app.waitFor(editorReady, { what: 'the editor focused' });
    const display = displayOf(home);
    // The caret goes down to the last element, the action, to its end, and a word goes in.
    pressKeys(display, ...Array(12).fill('Down'), 'End', 'space', 'n', 'o', 'w');
    await eventually(() => readFileSync(file, 'utf8') !== written, 'the autosave', 20000);
    await sleep(300);
    const saved = readFileSync(file, 'utf8').split('\r\n');
    assert.equal(saved.length, lines.length);
    const differing = saved.flatMap((line, i) => (line === lines[i] ? [] : [[i, line]]));
    assert.deepEqual(differing, [[16, 'They leave. [[a note]] now']]);
  });
});
