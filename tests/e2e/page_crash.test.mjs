// When the web view's page process dies (killed here with SIGKILL, as a crash would end it) while
// the writer types, the window loads the page again and the script comes back with what was
// typed; keys typed afterwards reach the editor without a click; the close button works
// meanwhile, also when it is clicked at the instant the page ends; and what the page kept
// reaches the disk, so a restart offers the unsaved text again. Keys go in as real key presses
// (XTest). An FDX file is used where only the recovery copy may hold the text: a file converted
// on open is never autosaved.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, describe, test } from 'node:test';
import { fdxScript } from './fixtures.mjs';
import { launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';
import { askToClose, canPressKeys, displayOf, pressKeys, topWindows, xKeys } from './xinput.mjs';

after(stopDisplay);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


const editorReady = 'return document.activeElement?.dataset.testid === "editor-input"';
// The script's lines as the sheets show them, as a page expression.
const shownText = '[...document.querySelectorAll("[data-line-kind]")].map((l) => l.textContent).join("\\n")';
/** A page script answering the shown text once it holds `part`, else null. */
const shownOnceItHolds = (part) => `const t = ${shownText}; return t.includes(${JSON.stringify(part)}) ? t : null`;

/** The X key names that type `text` (lower-case letters and spaces). */
function keysOf(text) {
  return Array.from(text).map((c) => (c === ' ' ? 'space' : c));
}

/** The pids of the processes whose parent is `parent` and whose name starts with `name`. */
function childrenNamed(parent, name) {
  const found = [];
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === parent && comm.startsWith(name)) found.push(Number(pid));
    } catch {
      /* gone */
    }
  }
  return found;
}

/** The pid of the program started with `home`. */
function programOf(home) {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() !== 'tessaline') continue;
      if (readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)) return Number(pid);
    } catch {
      /* gone or not ours */
    }
  }
  return undefined;
}

/** The page processes of the program started with `home`. */
function pageProcesses(home) {
  const program = programOf(home);
  return program === undefined ? [] : childrenNamed(program, 'WebKitWebProces');
}

/** Kills every page process of the program; answers their pids. */
function killPageProcesses(home) {
  const pids = pageProcesses(home);
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  return pids;
}

/** Waits until `check` answers true, or until `ms` passed; answers whether it held. */
async function holdsWithin(check, ms) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) return false;
    await sleep(100);
  }
  return true;
}

/** Waits until `check` answers true; fails after `ms` with `what`. */
async function until(check, what, ms = 30000) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

describe('the page process dying while the writer types', { skip: !canPressKeys() && `${xKeys} is not built` }, () => {
  let home;
  let app;

  afterEach(async () => {
    await app?.close();
    app = undefined;
    if (home) removeHome(home);
    home = undefined;
  });

  test('reloads the page with the typed text, and a restart offers it again', async () => {
    home = makeHome();
    const seam = join(home, 'dialogs');
    const folder = join(home, 'scripts');
    mkdirSync(seam);
    mkdirSync(folder);
    const file = join(folder, 'Pilot.fdx');
    writeFileSync(file, fdxScript);
    const launch = () => launchApp({ home, args: [file], env: { TESSALINE_TEST_DIALOGS: seam } });

    app = await launch();
    const display = displayOf(home);
    await app.waitFor(editorReady, { what: 'the editor focused' });
    await app.waitFor(shownOnceItHolds('Ann waits'), { what: 'the script shown' });
    pressKeys(display, 'End', 'Return');
    // Key after key without the pause that would end a burst: the change report's maximum wait
    // is what puts the words into the recovery copy. The kill comes while keys still go in.
    const words = 'one two three four five six seven eight nine ten ';
    for (const key of keysOf(words)) {
      pressKeys(display, key);
      await sleep(60);
    }
    pressKeys(display, 'z', 'z');
    const killed = killPageProcesses(home);
    assert.ok(killed.length >= 1, 'a page process to kill');

    // The driver's session ends with the page; the window itself is watched from outside. It
    // loads the page again, which opens the script again with the typed text (so unsaved).
    await until(() => pageProcesses(home).some((pid) => !killed.includes(pid)), 'a new page process');
    await until(() => topWindows(display).names.includes('• Pilot.fdx — Tessaline'), 'the script open again, unsaved');
    await sleep(1000);
    assert.equal(readFileSync(file, 'utf8'), fdxScript, 'a file converted on open is written only by an explicit save');

    // The program is asked to end (as at log-out); what the page kept reaches the disk, and
    // the next start asks about the unsaved text and puts it back.
    process.kill(programOf(home), 'SIGTERM');
    await until(() => programOf(home) === undefined, 'the program to end', 20000);
    await app.close();
    appendFileSync(join(seam, 'answers.txt'), 'yes\n');
    app = await launch();
    const restored = await app.waitFor(shownOnceItHolds('one two three four five six'), {
      what: 'the unsaved text restored at the next start',
      timeoutMs: 60000,
    });
    assert.match(restored, /Ann waits by the door\./);
    const shown = readFileSync(join(seam, 'shown.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    assert.deepEqual(shown.filter((s) => s.dialog === 'message').length, 1, 'one question, at the restart');
  });

  test('the close button closes a window whose page is gone', async () => {
    home = makeHome();
    app = await launchApp({ home });
    const display = displayOf(home);
    await app.waitFor('return document.querySelector("[data-testid=welcome-new]") !== null', { what: 'the welcome screen' });
    const killed = killPageProcesses(home);
    assert.ok(killed.length >= 1, 'a page process to kill');
    // Once the shell has seen the page go, a close request no longer waits for an answer from it.
    await until(() => pageProcesses(home).some((pid) => !killed.includes(pid)), 'the page loaded again');
    askToClose(display, 'Tessaline');
    await until(() => programOf(home) === undefined, 'the program to end', 15000);
  });

  test('keys typed after the reload reach the editor without a click', async () => {
    home = makeHome();
    const file = join(home, 'Pilot.fountain');
    writeFileSync(file, 'INT. HALL - DAY\n\nAnn waits by the door.\n');
    app = await launchApp({ home, args: [file] });
    const display = displayOf(home);
    await app.waitFor(editorReady, { what: 'the editor focused' });
    const killed = killPageProcesses(home);
    assert.ok(killed.length >= 1, 'a page process to kill');
    await until(() => pageProcesses(home).some((pid) => !killed.includes(pid)), 'a new page process');
    await until(() => topWindows(display).names.includes('Pilot.fountain — Tessaline'), 'the script open again');
    // Nothing outside the page tells when its editor is mounted again, and keys pressed before
    // that are gone with the page that was loading; so the writer types on (a new action line
    // after the one there, from the caret's place at the start) until autosave writes the
    // words, and no click is ever made.
    let attempts = 0;
    let reached = false;
    while (!reached && attempts < 10) {
      attempts++;
      pressKeys(display, 'Down', 'Down', 'End', 'Return', ...keysOf('after the reload'));
      reached = await holdsWithin(() => readFileSync(file, 'utf8').includes('after the reload'), 4000);
    }
    assert.ok(reached, `the typed words reach the file (${attempts} tries): ${JSON.stringify(readFileSync(file, 'utf8'))}`);
    assert.match(readFileSync(file, 'utf8'), /Ann waits by the door\.\n/);
  });

  test('a close asked at the instant the page ends closes the window, and the next start offers the unsaved text', async () => {
    home = makeHome();
    const seam = join(home, 'dialogs');
    mkdirSync(seam);
    const file = join(home, 'Pilot.fdx');
    writeFileSync(file, fdxScript);
    const launch = (env = {}) => launchApp({ home, args: [file], env: { TESSALINE_TEST_DIALOGS: seam, ...env } });
    app = await launch({ TESSALINE_TEST_CLOSE_AS_PAGE_ENDS: '1' });
    const display = displayOf(home);
    await app.waitFor(editorReady, { what: 'the editor focused' });
    await app.waitFor(shownOnceItHolds('Ann waits'), { what: 'the script shown' });
    pressKeys(display, 'End', 'Return', ...keysOf('the bell rings'));
    await app.waitFor('return Object.values(localStorage).some((v) => v.includes("the bell rings"))', {
      what: 'the recovery copy of the typed words',
    });
    // The program's test seam asks to close as the close button does and ends the page's
    // process in the same main-loop turn: the request meets a page that is already gone.
    process.kill(programOf(home), 'SIGUSR1');
    await until(() => programOf(home) === undefined, 'the program to end', 20000);
    await app.close();
    assert.equal(readFileSync(file, 'utf8'), fdxScript, 'closing without the page saves nothing');

    appendFileSync(join(seam, 'answers.txt'), 'yes\n');
    app = await launch();
    const restored = await app.waitFor(shownOnceItHolds('the bell rings'), {
      what: 'the unsaved text offered and restored at the next start',
      timeoutMs: 60000,
    });
    assert.match(restored, /Ann waits by the door\./);
  });
});
