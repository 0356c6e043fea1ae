// The desktop document workflow in the real window: a script named on the command line is
// autosaved through the shell's atomic write, Save As writes FDX that opens again, a PDF export
// and a print reach the disk and the opener, an opened FDX file stays as it is until an explicit
// save, and a dirty untitled script asks before it closes. Keys go in as real key presses (XTest
// for the menu's accelerators, WebDriver for the page); files are checked on disk afterwards.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, afterEach, describe, test } from 'node:test';
import { appBinary, launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';
import { fdxScript } from './fixtures.mjs';
import { linesWritten } from './polling.mjs';
import { register } from 'tsx/esm/api';
import { canPressKeys, displayOf, openMenuBar, pressKeys, xKeys } from './xinput.mjs';

register();
const { startStandIn } = await import('../../tools/serviceStandIn/standInService.ts');

after(stopDisplay);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const END = '\uE010';

const scene = 'INT. KITCHEN - NIGHT\n\nAnn waits by the door.\n';

function typing(text) {
  const keys = [];
  for (const key of Array.from(text)) keys.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
  return { type: 'key', id: 'keyboard', actions: keys };
}

/** The window's title as the shell holds it. */
function windowTitle(app) {
  return app.executeAsync('const done = arguments[0]; window.__TESSALINE__.invoke("plugin:window|title").then(done, (e) => done(String(e)));');
}

/** Waits until the window's title reads `expected`. */
async function titleBecomes(app, expected) {
  const end = Date.now() + 30000;
  for (;;) {
    const title = await windowTitle(app);
    if (title === expected) return;
    if (Date.now() > end) throw new Error(`the window title stayed ${JSON.stringify(title)}, not ${JSON.stringify(expected)}`);
    await sleep(100);
  }
}

/** Waits until `check` answers true, reading the disk; fails after `ms` with `what`. */
async function until(check, what, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    if (check()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const editorReady = 'return document.activeElement?.dataset.testid === "editor-input"';

describe('the desktop document workflow', { skip: !canPressKeys() && `${xKeys} is not built` }, () => {
  let home;
  let app;
  let seam;
  let folder;
  let display;

  async function start() {
    home = makeHome();
    seam = join(home, 'dialogs');
    folder = join(home, 'scripts');
    mkdirSync(seam);
    mkdirSync(folder);
    return {
      home,
      seam,
      folder,
      launch: async (files, binary = appBinary, env = {}) => {
        app = await launchApp({ home, args: files, binary, env: { TESSALINE_TEST_DIALOGS: seam, ...env } });
        display = displayOf(home);
        return app;
      },
    };
  }

  const press = (...combos) => pressKeys(display, ...combos);
  // The editor has the focus, the window shows the script's title, and the app's menu bar is
  // installed above the page (its accelerators act from then on).
  const opened = async (title) => {
    await app.waitFor(editorReady, { what: 'the editor focused' });
    await titleBecomes(app, title);
    const end = Date.now() + 30000;
    const menuShown = `const done = arguments[0];
      window.__TESSALINE__.invoke('plugin:webview|webview_position').then((p) => done(p?.y > 0), () => done(false));`;
    while (!(await app.executeAsync(menuShown))) {
      if (Date.now() > end) throw new Error('the menu bar never appeared above the page');
      await sleep(100);
    }
  };
  const answer = (...lines) => appendFileSync(join(seam, 'answers.txt'), lines.map((l) => `${l}\n`).join(''));
  const shown = () =>
    existsSync(join(seam, 'shown.jsonl'))
      ? readFileSync(join(seam, 'shown.jsonl'), 'utf8').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l))
      : [];

  afterEach(async () => {
    await app?.close();
    app = undefined;
    if (home) removeHome(home);
    home = undefined;
  });

  test('a script from the command line is autosaved after typing, with no temporary file left', async () => {
    const { folder, launch } = await start();
    const file = join(folder, 'Pilot.fountain');
    writeFileSync(file, scene);
    await launch([file]);
    await app.waitFor(editorReady, { what: 'the editor focused' });
    assert.equal(await windowTitle(app), 'Pilot.fountain — Tessaline');
    await app.actions([typing('Night falls. ')]);
    await until(() => /night falls\./i.test(readFileSync(file, 'utf8')), 'the autosave');
    assert.deepEqual(readdirSync(folder), ['Pilot.fountain']);
    await titleBecomes(app, 'Pilot.fountain — Tessaline');
  });

  test('Save As to .fdx writes Final Draft XML that opens again', async () => {
    const { folder, launch } = await start();
    const file = join(folder, 'Pilot.fountain');
    writeFileSync(file, scene);
    await launch([file]);
    await opened('Pilot.fountain — Tessaline');
    const target = join(folder, 'Pilot.fdx');
    answer(`path:${target}`);
    press('Control_L+Shift_L+s');
    await until(() => existsSync(target), 'the FDX file');
    const xml = readFileSync(target, 'utf8');
    assert.match(xml, /^<\?xml/);
    assert.match(xml, /Ann waits by the door\./);
    // The dialog opens in the script's own folder, not in the program's working folder.
    assert.deepEqual(shown().at(-1), {
      dialog: 'save',
      title: 'Save Screenplay',
      filters: ['Fountain Screenplay', 'Final Draft', 'Plain Text'],
      defaultPath: file,
      modalFor: 'Pilot.fountain — Tessaline',
    });
    await titleBecomes(app, 'Pilot.fdx — Tessaline');

    await app.close();
    app = await launchApp({ home, args: [target], env: { TESSALINE_TEST_DIALOGS: seam } });
    await app.waitFor(editorReady, { what: 'the editor focused again' });
    const text = await app.waitFor(
      'const t = [...document.querySelectorAll("[data-line-kind]")].map((l) => l.textContent).join("\\n"); return t.includes("Ann waits") ? t : null;',
      { what: 'the reopened script' },
    );
    assert.match(text, /INT\. KITCHEN - NIGHT/);
  });

  // A stand-in opener first on PATH with `body` as its script. The driver starts the program with
  // its own PATH, so a wrapper sets it and becomes the program; answers the wrapper.
  const withOpener = (home, body) => {
    const bin = join(home, 'bin');
    mkdirSync(bin);
    const script = (path, text) => {
      writeFileSync(path, `#!/bin/sh\n${text}\n`);
      chmodSync(path, 0o755);
    };
    script(join(bin, 'xdg-open'), body);
    script(join(bin, 'tessaline'), `PATH='${bin}':"$PATH" exec '${appBinary}' "$@"`);
    return join(bin, 'tessaline');
  };

  test('File > Export > PDF… writes a PDF, and Print hands one to the opener', async () => {
    const { home, folder, launch } = await start();
    // The stand-in opener records what it is asked to open.
    const record = join(home, 'opened.txt');
    const program = withOpener(home, `printf '%s\\n' "$1" >> '${record}'`);
    const file = join(folder, 'Pilot.fountain');
    writeFileSync(file, scene);
    await launch([file], program);
    await opened('Pilot.fountain — Tessaline');

    const pdf = join(folder, 'Pilot.pdf');
    answer(`path:${pdf}`);
    // File opens on F10; from its end, Up passes Quit, Close Script and Print… to Export.
    await openMenuBar(display);
    press('Up', 'Up', 'Up', 'Up', 'Right', 'Return');
    await until(() => existsSync(pdf) && readFileSync(pdf).length > 0, 'the exported PDF');
    const bytes = readFileSync(pdf);
    assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
    assert.match(bytes.toString('latin1'), /%%EOF\s*$/);
    assert.deepEqual([shown().at(-1)?.title, shown().at(-1)?.filters, shown().at(-1)?.defaultPath], ['Export Screenplay', ['PDF'], pdf]);

    press('Control_L+p');
    await until(() => linesWritten(record).length > 0, 'the opener');
    const printed = linesWritten(record).join('\n');
    assert.match(printed, /Pilot_fountain\.pdf$/);
    assert.equal(readFileSync(printed).subarray(0, 5).toString('latin1'), '%PDF-');
  });

  test('the fixture script of every Fountain construct exports to a PDF that prints what it should', async () => {
    const { folder, launch } = await start();
    const file = join(folder, 'Marks.fountain');
    writeFileSync(file, readFileSync(join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'constructs.fountain')));
    await launch([file]);
    await opened('Marks.fountain — Tessaline');

    const pdf = join(folder, 'Marks.pdf');
    answer(`path:${pdf}`);
    await openMenuBar(display);
    press('Up', 'Up', 'Up', 'Up', 'Right', 'Return');
    await until(() => existsSync(pdf) && readFileSync(pdf).length > 0, 'the exported PDF');
    const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
    const doc = await pdfjs.getDocument({ data: new Uint8Array(readFileSync(pdf)), isEvalSupported: false, disableFontFace: true, verbosity: 0 }).promise;
    const pages = [];
    for (let p = 1; p <= doc.numPages; p++) {
      const items = (await (await doc.getPage(p)).getTextContent()).items;
      pages.push(items.map((item) => item.str).join(' ').replace(/\s+/g, ' '));
    }
    await doc.destroy();
    // A title page, the first body page up to the page break, and the page after it.
    assert.equal(pages.length, 3);
    assert.match(pages[1], /FADE IN:.*INT\. LIGHTHOUSE - NIGHT.*Mara climbs the winding stairs\..*An \*asterisk\* stays\..*Row, row, row your boat/);
    assert.match(pages[2], /EXT\. SHORE - DAWN.*MARA.*KEEPER.*THE END/);
    // Scene numbers in both margins: the counted one, and the one the heading's mark gives.
    assert.match(pages[1], /INT\. LIGHTHOUSE - NIGHT 1 1 /);
    assert.match(pages[2], /EXT\. SHORE - DAWN 12 12 /);
    for (const hidden of ['Act One', 'lights go out', 'CELLAR', 'too slow', '**', '[[', '/*', '===', '~', '^', '#']) {
      assert.ok(!pages.join(' ').includes(hidden), `the PDF prints nothing of "${hidden}"`);
    }
    // The file itself is left as it was written.
    assert.equal(readFileSync(file, 'utf8'), readFileSync(join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'constructs.fountain'), 'utf8'));
  });

  test('a PDF export of Polish and Cyrillic text names the characters no face has first, then embeds the faces it needs', async () => {
    const { folder, launch } = await start();
    const file = join(folder, 'Lodz.fountain');
    const polish = 'Zażółć gęślą jaźń w Łodzi.';
    const cyrillic = 'Съешь же ещё этих мягких булок.';
    writeFileSync(file, `INT. KUCHNIA - NOC\n\n${polish}\n\n${cyrillic}\n\nA sign reads 漢.\n`);
    await launch([file]);
    await opened('Lodz.fountain — Tessaline');

    const pdf = join(folder, 'Lodz.pdf');
    answer('choice:Export', `path:${pdf}`);
    await openMenuBar(display);
    press('Up', 'Up', 'Up', 'Up', 'Right', 'Return');
    await until(() => existsSync(pdf) && readFileSync(pdf).length > 0, 'the exported PDF');
    const notice = shown().find((d) => d.title === "Some characters can't be printed");
    assert.deepEqual([notice?.buttons, notice?.message], [['Cancel', 'Export'], 'The PDF has no font for these characters: “漢” U+6F22. It will be printed as “?”.']);

    const bytes = readFileSync(pdf);
    const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
    const doc = await pdfjs.getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, disableFontFace: true, verbosity: 0 }).promise;
    const page = await doc.getPage(1);
    // The library may cut a printed line into pieces at its spaces: the pieces of one baseline
    // joined, the lines top down between the header and the page number.
    const rows = new Map();
    for (const item of (await page.getTextContent()).items) {
      if (item.str.trim() === '') continue;
      const y = Math.round(item.transform[5]);
      rows.set(y, [...(rows.get(y) ?? []), item]);
    }
    await doc.destroy();
    const lines = [...rows].sort(([a], [b]) => b - a).map(([, items]) => items).map((items) => items.sort((a, b) => a.transform[4] - b.transform[4]).map((item) => item.str.trim()).join(' '));
    assert.deepEqual(lines.slice(1, -1), ['1 INT. KUCHNIA - NOC 1', polish, cyrillic, 'A sign reads ?.']);
    // The faces fetched from the packed front end, embedded: regular and bold (the heading).
    const embedded = [...bytes.toString('latin1').matchAll(/\/FontName \/[A-Z]{6}\+(\S+)/g)].map((m) => m[1]);
    assert.deepEqual(embedded.sort(), ['CourierPrime', 'CourierPrime-Bold']);
  });

  test('Print without a PDF viewer shows why in an error box and leaves the printable PDF', async () => {
    const { home, folder, launch } = await start();
    // The desktop's opener as it is where no program opens PDFs.
    const program = withOpener(home, `echo "xdg-open: no method available for opening '$1'" >&2\nexit 3`);
    const file = join(folder, 'Pilot.fountain');
    writeFileSync(file, scene);
    await launch([file], program);
    await opened('Pilot.fountain — Tessaline');
    answer('ok');
    press('Control_L+p');
    await until(() => shown().some((s) => s.dialog === 'message'), 'the error box');
    const box = shown().find((s) => s.dialog === 'message');
    assert.equal(box.title, "Couldn't print");
    const copy = box.message.match(/^print: open (.+\.pdf): xdg-open: no method available for opening '(.+)'$/);
    assert.ok(copy, `the box says why: ${box.message}`);
    assert.equal(copy[1], copy[2]);
    assert.equal(readFileSync(copy[1]).subarray(0, 5).toString('latin1'), '%PDF-');
  });

  test('a failed save is reported under the class of its error, named as in the source', async () => {
    const { folder, launch } = await start();
    const file = join(folder, 'Pilot.fountain');
    writeFileSync(file, scene);
    // The reports the program sends, as the stand-in of the service receives them.
    const standIn = await startStandIn();
    try {
      await launch([file], appBinary, { TESSALINE_SERVICE_ORIGIN: standIn.origin });
      await opened('Pilot.fountain — Tessaline');
      answer(`path:${join(folder, 'Pilot.pdf')}`, 'ok');
      press('Control_L+Shift_L+s');
      const saveReport = () => standIn.reports.bodies().find((b) => b.operation === 'tessa.file.save');
      await until(saveReport, 'the save report');
      const report = saveReport();
      assert.deepEqual([report.operation, report.errorType, report.message], ['tessa.file.save', 'UnsavableFormatError', 'cannot save a screenplay as .pdf']);
    } finally {
      await standIn.close();
    }
  });

  /** Opens an FDX file from the command line and types into it; answers the file and its folder. */
  async function typeIntoFdx() {
    const { folder, launch } = await start();
    const file = join(folder, 'Pilot.fdx');
    writeFileSync(file, fdxScript);
    await launch([file]);
    await app.waitFor(editorReady, { what: 'the editor focused' });
    await app.actions([typing('Rain. ')]);
    await titleBecomes(app, '• Pilot.fdx — Tessaline');
    return { file, folder };
  }

  test('an opened FDX file stays unchanged while typing until Ctrl+S', async () => {
    const { file, folder } = await typeIntoFdx();
    // Well past the change report and the autosave's quiet time.
    await sleep(3000);
    assert.equal(readFileSync(file, 'utf8'), fdxScript);
    // The first save asks before it rewrites the file; the seam chooses Save.
    answer('choice:Save');
    press('Control_L+s');
    await until(() => /rain\./i.test(readFileSync(file, 'utf8')), 'the explicit save');
    assert.match(readFileSync(file, 'utf8'), /^<\?xml/);
    assert.deepEqual(readdirSync(folder), ['Pilot.fdx']);
    assert.deepEqual(shown().at(-1), {
      dialog: 'message',
      kind: 'warning',
      buttons: ['Cancel', 'Save', 'Save As…'],
      title: 'Save over Pilot.fdx?',
      message: 'Tessaline will rewrite this Final Draft file in its own form; formatting and elements it does not use will not be kept',
      markup: false,
      modalFor: '• Pilot.fdx — Tessaline',
    });
  });

  test('Return in the box before the first save over an FDX file chooses Save As… and leaves the file alone', async () => {
    const { file, folder } = await typeIntoFdx();
    await sleep(500);
    press('Control_L+s');
    await until(() => shown().some((d) => d.title === 'Save over Pilot.fdx?'), 'the box before the rewrite');
    const target = join(folder, 'Pilot copy.fountain');
    answer(`path:${target}`);
    press('Return');
    await until(() => existsSync(target) && /rain\./i.test(readFileSync(target, 'utf8')), 'the copy saved elsewhere');
    assert.equal(shown().at(-1)?.dialog, 'save');
    assert.equal(readFileSync(file, 'utf8'), fdxScript);
    await titleBecomes(app, 'Pilot copy.fountain — Tessaline');
  });

  test('closing a dirty untitled script asks first, and Save writes where the dialog says', async () => {
    const { folder, launch } = await start();
    await launch([]);
    await app.waitFor('return document.querySelector("[data-testid=welcome-new]") !== null', { what: 'the welcome screen' });
    await app.click(await app.findElement('[data-testid="welcome-new"]'));
    await app.waitFor(editorReady, { what: 'the editor focused' });
    await app.actions([typing('EXT. PIER - DAWN'), typing(END)]);
    await titleBecomes(app, '• Untitled — Tessaline');
    press('Control_L+w');
    await app.waitFor('return document.querySelector("[data-testid=unsaved-dialog]")?.textContent.includes("You have unsaved changes in this draft.")', {
      what: 'the unsaved-changes dialog',
    });
    await app.click(await app.findElement('[data-testid="unsaved-cancel"]'));
    await app.waitFor('return document.querySelector("[data-testid=unsaved-dialog]") === null', { what: 'the dialog gone' });

    press('Control_L+w');
    await app.waitFor('return document.querySelector("[data-testid=unsaved-dialog]") !== null', { what: 'the dialog again' });
    // The menu's accelerators wait for the question to be answered: none changes it or acts.
    const dialogs = shown().length;
    press('Control_L+n', 'Control_L+o', 'Control_L+s', 'Control_L+p', 'Control_L+w');
    await app.actions([typing('x')]);
    assert.match(await app.execute('return document.querySelector("[data-testid=unsaved-dialog]").textContent'), /^Close this script\?/);
    assert.equal(shown().length, dialogs);
    const target = join(folder, 'Pier.fountain');
    answer(`path:${target}`);
    await app.click(await app.findElement('[data-testid="unsaved-save"]'));
    await app.waitFor('return document.querySelector("[data-testid=welcome]") !== null', { what: 'the welcome screen again' });
    assert.match(readFileSync(target, 'utf8'), /EXT\. PIER - DAWN/);
    assert.equal(shown().at(-1)?.dialog, 'save');
  });

  test('a second launch with a file hands it to the running window, which opens it', async () => {
    const { home, folder, launch } = await start();
    const first = join(folder, 'Pilot.fountain');
    const second = join(folder, 'Sequel.fountain');
    writeFileSync(first, scene);
    writeFileSync(second, 'EXT. HARBOUR - DAY\n\nBoats.\n');
    await launch([first]);
    await opened('Pilot.fountain — Tessaline');
    const env = {
      ...process.env,
      DISPLAY: display,
      HOME: home,
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_RUNTIME_DIR: join(home, 'runtime'),
    };
    // The later start hands its command line over and ends at once with code 0.
    execFileSync(appBinary, [second], { env, timeout: 30000 });
    await titleBecomes(app, 'Sequel.fountain — Tessaline');
  });
});
