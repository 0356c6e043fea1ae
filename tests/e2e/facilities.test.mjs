// The desktop facilities in the real window: the page-built menu bar driven by real key
// presses (XTest), Quit raising the close request, the window title as X sees it, HTTP through
// the shell to loop-back servers with the cookie jar on disk, and message and save dialogs.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { typing } from './editorInput.mjs';
import { inPage } from './pageChannel.mjs';
import { eventually, sleep, waitUntil } from './polling.mjs';
import { frontEndMounted, launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';
import { askToClose, canPressKeys, displayOf, openMenuBar, pressKeys, shownWindowsBecome, topWindows, xKeys } from './xinput.mjs';

after(stopDisplay);

const press = pressKeys;

const TITLE = '• <b>Pilot</b> %s.fountain — Tessaline';
const END = '\uE010';

// The app's root installs its own menu at start; the menu bar then sits above the web view.
async function appStarted(app) {
  await app.waitFor(frontEndMounted, { what: 'the front end' });
  const until = Date.now() + 30000;
  for (;;) {
    const position = await inPage(app, `return t.invoke('plugin:webview|webview_position');`);
    if (position?.y > 0) return;
    if (Date.now() > until) throw new Error(`the app's own menu bar never appeared (${JSON.stringify(position)})`);
    await sleep(100);
  }
}

const FILE_MENU = {
  kind: 'Menu',
  items: [
    {
      kind: 'Submenu',
      text: 'File',
      items: [
        { kind: 'MenuItem', id: 'new-script', text: 'New Script', accelerator: 'CmdOrCtrl+N' },
        { kind: 'MenuItem', id: 'disabled', text: 'No Recent Scripts', enabled: false, accelerator: 'CmdOrCtrl+R' },
        { kind: 'Predefined', item: 'Separator' },
        { kind: 'Predefined', item: 'Quit' },
      ],
    },
    { kind: 'Submenu', text: 'Edit', items: [{ kind: 'Predefined', item: 'Cut' }, { kind: 'Predefined', item: 'Copy' }] },
  ],
};

describe('the desktop facilities in the real window', { skip: !canPressKeys() && `${xKeys} is not built` }, () => {
  let home;
  let app;
  let display;
  let seam;
  before(async () => {
    home = makeHome();
    seam = join(home, 'dialogs');
    mkdirSync(seam);
    app = await launchApp({ home, env: { TESSALINE_TEST_DIALOGS: seam } });
    await app.waitFor('return document.readyState === "complete"', { what: 'the page' });
    await appStarted(app);
    display = displayOf(home);
    assert.ok(display, 'the display of the started program');
    await inPage(
      app,
      `window.__seen = [];
       t.listen('tessaline://menu', (p) => window.__seen.push(p.id));
       t.listen('tessaline://close-requested', () => window.__seen.push('close-requested'));
       await t.invoke('plugin:event|listen', { event: 'tessaline://close-requested' });`,
    );
  });
  after(async () => {
    await app?.close();
    removeHome(home);
  });

  test('set_title changes the title of the real window, as plain text', async () => {
    assert.deepEqual(await inPage(app, `await t.invoke('plugin:window|set_title', { value: args[0] }); return t.invoke('plugin:window|title');`, TITLE), TITLE);
    assert.ok(topWindows(display).names.includes(TITLE), JSON.stringify(topWindows(display).names));
  });

  test('a page-built menu bar appears and its accelerator reaches the page as the menu event', async () => {
    await app.execute(`const input = document.createElement('input'); input.id = 'typing'; document.body.append(input); input.focus();`);
    // Built after the app's own menu, so this build is the one shown.
    const made = await inPage(app, `const m = await t.invoke('plugin:menu|new', args[0]); return [m.kind, await t.invoke('plugin:menu|set_as_window_menu', { rid: m.rid })];`, FILE_MENU);
    assert.deepEqual(made, ['Menu', true]);
    // The menu bar takes room above the page: the page's viewport is the content area below it.
    const [position, inner, viewport] = await inPage(
      app,
      `return [await t.invoke('plugin:webview|webview_position'), await t.invoke('plugin:window|inner_size'),
         { width: window.innerWidth, height: window.innerHeight }];`,
    );
    assert.ok(position.y > 0, JSON.stringify(position));
    assert.deepEqual(inner, viewport);

    // The page keeps the keyboard while the menu bar moves in above it.
    press(display, 'i', 'n', 't');
    await app.waitFor(`return document.getElementById('typing').value === 'int'`, { what: 'typing into the page' });
    await app.execute(`document.getElementById('typing').remove();`);

    press(display, 'Control_L+n', 'Control_L+r');
    await app.waitFor('return window.__seen.includes("new-script")', { what: 'the New Script action' });
    await sleep(300);
    assert.deepEqual(await app.execute('return window.__seen'), ['new-script'], 'a disabled entry never acts');
  });

  test('the build begun last is the menu shown, whatever order the builds finish in', async () => {
    const shown = await inPage(
      app,
      `const item = (id) => ({ kind: 'Menu', items: [{ kind: 'Submenu', text: 'File', items: [
         { kind: 'MenuItem', id, text: id, accelerator: 'CmdOrCtrl+N' }, { kind: 'Predefined', item: 'Quit' }] }] });
       const older = await t.invoke('plugin:menu|new', item('older'));
       const newer = await t.invoke('plugin:menu|new', item('newer'));
       const a = await t.invoke('plugin:menu|set_as_window_menu', { rid: newer.rid });
       const b = await t.invoke('plugin:menu|set_as_window_menu', { rid: older.rid });
       return [a, b];`,
    );
    assert.deepEqual(shown, [true, false]);
    press(display, 'Control_L+n');
    await app.waitFor('return window.__seen.includes("newer")', { what: 'the newer build acting' });
    assert.ok(!(await app.execute('return window.__seen')).includes('older'));
  });

  test('a message box is shown modal on the window, plain text, and answered', async () => {
    appendFileSync(join(seam, 'answers.txt'), 'cancel\n');
    const text = '<b>50%</b> %s %n done';
    const answer = await inPage(app, `return t.invoke('plugin:dialog|message', { title: 'Couldn\\'t save', message: args[0], kind: 'warning', buttons: 'OkCancel' });`, text);
    assert.equal(answer, false);
    const shown = readFileSync(join(seam, 'shown.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    assert.deepEqual(shown.at(-1), {
      dialog: 'message',
      title: "Couldn't save",
      message: text,
      markup: false,
      kind: 'warning',
      buttons: ['_Cancel', '_OK'],
      modalFor: TITLE,
    });

    // No answer left for the seam: the box waits for a real key press.
    const pending = inPage(app, `return t.invoke('plugin:dialog|message', { title: 'More than one script', message: 'Opened a.fountain', kind: 'info' });`);
    await waitUntil(() => topWindows(display).names.includes('More than one script'));
    assert.ok(topWindows(display).names.includes('More than one script'), 'the box is on screen');
    press(display, 'Return');
    assert.equal(await pending, true);
  });

  test('a save dialog gives a bare name the chosen filter extension and asks before replacing', async () => {
    const folder = join(home, 'scripts');
    mkdirSync(folder);
    writeFileSync(join(folder, 'Pilot.fdx'), 'old');
    appendFileSync(join(seam, 'answers.txt'), `path:${join(folder, 'Pilot')}|filter:Final Draft\nreplace\n`);
    const chosen = await inPage(
      app,
      `return t.invoke('plugin:dialog|save', { title: 'Export Screenplay', defaultPath: 'Pilot.fountain',
         filters: [{ name: 'Fountain Screenplay', extensions: ['fountain'] }, { name: 'Final Draft', extensions: ['fdx'] }] });`,
    );
    assert.equal(chosen, join(folder, 'Pilot.fdx'));
    const shown = readFileSync(join(seam, 'shown.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    assert.deepEqual(shown.slice(-2).map((s) => s.dialog), ['save', 'replace']);
    assert.equal(shown.at(-1).path, join(folder, 'Pilot.fdx'));
  });

  test('Cut, Copy and Paste in the Edit menu are the web view editing commands', async () => {
    const menu = {
      kind: 'Menu',
      items: [
        { kind: 'Submenu', text: 'File', items: [{ kind: 'Predefined', item: 'Quit' }] },
        { kind: 'Submenu', text: 'Edit', items: ['Cut', 'Copy', 'Paste'].map((item) => ({ kind: 'Predefined', item })) },
      ],
    };
    await inPage(app, `const m = await t.invoke('plugin:menu|new', args[0]); await t.invoke('plugin:menu|set_as_window_menu', { rid: m.rid });`, menu);
    await app.execute(`
      for (const id of ['copy-from', 'paste-into']) {
        const input = document.createElement('input');
        input.id = id;
        document.body.append(input);
      }
      const from = document.getElementById('copy-from');
      from.value = 'INT. KITCHEN - NIGHT';
      from.focus();
      from.select();`);
    // Whichever Edit entry the opened menu starts on, Up twice lands on Copy and once on Paste.
    const windows = await openMenuBar(display);
    press(display, 'Right', 'Up', 'Up', 'Return');
    await shownWindowsBecome(display, (count) => count <= windows, 'the menu to close');
    await app.execute(`document.getElementById('paste-into').focus();`);
    await openMenuBar(display);
    press(display, 'Right', 'Up', 'Return');
    await app.waitFor(`return document.getElementById('paste-into').value === 'INT. KITCHEN - NIGHT'`, { what: 'the pasted text' });
    await app.execute(`for (const id of ['copy-from', 'paste-into']) document.getElementById(id).remove();`);
  });

  // With unsaved changes the app's own close listener keeps the window and asks first.
  const DIRTY = '• Untitled — Tessaline';
  const unsavedDialog = 'return document.querySelector("[data-testid=unsaved-dialog]")?.textContent.includes("Quit Tessaline?")';
  const dialogGone = 'return document.querySelector("[data-testid=unsaved-dialog]") === null';

  test("the window's close button raises the close request while the page listens", async () => {
    await app.waitFor('return document.querySelector("[data-testid=welcome-new]") !== null', { what: 'the welcome screen' });
    await app.click(await app.findElement('[data-testid="welcome-new"]'));
    await app.waitFor('return document.activeElement?.dataset.testid === "editor-input"', { what: 'the editor focused' });
    await app.actions([typing('EXT. PIER - DAWN'), typing(END)]);
    await eventually(async () => (await inPage(app, `return t.invoke('plugin:window|title');`)) === DIRTY, 'the title of the dirty script');

    const seen = (await app.execute('return window.__seen')).length;
    askToClose(display, DIRTY);
    await app.waitFor(`return window.__seen.length > ${seen} && window.__seen.at(-1) === 'close-requested'`, { what: 'the close request' });
    await app.waitFor(unsavedDialog, { what: 'the unsaved-changes dialog' });
    await sleep(300);
    assert.ok(topWindows(display).names.includes(DIRTY), 'the window is still there');
    await app.click(await app.findElement('[data-testid="unsaved-cancel"]'));
    await app.waitFor(dialogGone, { what: 'the dialog gone' });
  });

  test('Quit in the menu raises the close request and the window stays until the page destroys it', async () => {
    const seen = (await app.execute('return window.__seen')).length;
    await openMenuBar(display);
    press(display, 'Up', 'Return');
    await app.waitFor(`return window.__seen.length > ${seen} && window.__seen.at(-1) === 'close-requested'`, { what: 'the close request' });
    await app.waitFor(unsavedDialog, { what: 'the unsaved-changes dialog' });
    await sleep(500);
    assert.ok(topWindows(display).names.includes(DIRTY), 'the window is still there');
    assert.equal(await app.execute('return 1 + 1'), 2, 'and its page still answers');

    await inPage(app, `return t.invoke('plugin:window|destroy');`).catch(() => {});
    await waitUntil(() => !displayOf(home));
    assert.equal(displayOf(home), undefined, 'the program ended with its window');
  });
});

describe('a window whose page does not listen for the close request', { skip: !canPressKeys() && `${xKeys} is not built` }, () => {
  let home;
  let app;
  before(async () => {
    home = makeHome();
    app = await launchApp({ home });
    await app.waitFor('return document.readyState === "complete"', { what: 'the page' });
    await appStarted(app);
  });
  after(async () => {
    await app?.close();
    removeHome(home);
  });

  test('answers the granted queries and refuses, in one clear text, what it must', async () => {
    const data = join(home, 'data', 'com.brackenfold.tessaline.desktop');
    const cases = [
      ['plugin:window|close', {}, { error: 'Command plugin:window|close not allowed by ACL' }],
      ['plugin:tray|new', {}, { error: 'plugin:tray|new is not available on Linux' }],
      ['plugin:window|activity_name', {}, { error: 'plugin:window|activity_name is not available on Linux' }],
      ['plugin:menu|set_as_app_menu', { rid: 1 }, { error: 'plugin:menu|set_as_app_menu is not available on Linux' }],
      ['plugin:opener|open_url', { url: 'file:///etc/passwd' }, { error: 'Not allowed to open url file:///etc/passwd' }],
      ['plugin:event|listen', { event: 'no spaces' }, { error: 'invalid event name "no spaces": only letters, digits and the characters - / : _ are allowed' }],
      ['plugin:app|name', {}, 'Tessaline'],
      ['plugin:app|identifier', {}, 'com.brackenfold.tessaline.desktop'],
      ['plugin:window|get_all_windows', {}, ['main']],
      ['plugin:window|is_maximized', {}, false],
      // The content area: the page's own viewport, below the app's menu bar.
      ['plugin:window|inner_size', {}, await app.execute('return { width: window.innerWidth, height: window.innerHeight }')],
      ['plugin:deep-link|get_current', {}, null],
      ['plugin:path|join', { paths: ['a', 'b/../c'] }, 'a/c'],
      ['plugin:path|resolve_directory', { directory: 'AppData', path: 'logs/x.txt' }, join(data, 'logs', 'x.txt')],
      ['plugin:path|resolve_directory', { directory: 'AppData', path: '../elsewhere' }, { error: 'plugin:path|resolve_directory: the path must stay inside AppData' }],
    ];
    const answers = await inPage(
      app,
      `const out = [];
       for (const [name, a] of args[0]) out.push(await t.invoke(name, a).then((v) => v, (e) => ({ error: String(e) })));
       return out;`,
      cases.map(([name, a]) => [name, a]),
    );
    cases.forEach(([name, , expected], i) => assert.deepEqual(answers[i], expected, name));
  });

  test("the window's close button closes it at once", async () => {
    const display = displayOf(home);
    askToClose(display, 'Tessaline');
    await waitUntil(() => !displayOf(home));
    assert.equal(displayOf(home), undefined, 'the program ended with its window');
  });
});

describe('HTTP through the shell', () => {
  let home;
  let app;
  let service;
  let other;
  const seenByService = [];
  const seenByOther = [];
  const listenOn = (server) => new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server.address().port)));

  before(async () => {
    other = createServer((req, res) => {
      seenByOther.push({ url: req.url, authorization: req.headers.authorization ?? null });
      res.end('elsewhere');
    });
    const otherPort = await listenOn(other);
    service = createServer((req, res) => {
      seenByService.push({ url: req.url, authorization: req.headers.authorization ?? null, cookie: req.headers.cookie ?? null });
      if (req.url === '/api/signin') {
        res.writeHead(302, { Location: '/api/me', 'Set-Cookie': 'session=abc123; Path=/; Max-Age=3600; HttpOnly' });
        return res.end();
      }
      if (req.url === '/api/away') {
        res.writeHead(307, { Location: `http://localhost:${otherPort}/landing` });
        return res.end();
      }
      if (req.url === '/api/hang') return; // never answered
      if (req.url === '/api/outside') {
        res.writeHead(302, { Location: `http://127.0.0.1:${otherPort}/stolen` });
        return res.end();
      }
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ data: { email: 'a@example.com' } }));
    });
    const port = await listenOn(service);
    home = makeHome();
    app = await launchApp({ home });
    await app.waitFor('return document.readyState === "complete"', { what: 'the page' });
    app.port = port;
  });
  after(async () => {
    await app?.close();
    removeHome(home);
    service?.closeAllConnections();
    service?.close();
    other?.close();
  });

  const send = (url, headers = []) =>
    inPage(
      app,
      `const rid = await t.invoke('plugin:http|fetch', { url: args[0], method: 'GET', headers: args[1] });
       const r = await t.invoke('plugin:http|fetch_send', { rid });
       const body = new TextDecoder().decode(await t.invoke('plugin:http|fetch_read_body', { rid: r.rid }));
       return { status: r.status, url: r.url, body };`,
      url,
      headers,
    );

  test('a request to the loop-back host succeeds, follows its redirect and stores its cookie', async () => {
    const base = `http://localhost:${app.port}`;
    const answer = await send(`${base}/api/signin`, [['Authorization', 'Bearer t0ken']]);
    assert.deepEqual(answer, { status: 200, url: `${base}/api/me`, body: '{"data":{"email":"a@example.com"}}' });
    assert.deepEqual(seenByService.slice(-1)[0], { url: '/api/me', authorization: 'Bearer t0ken', cookie: 'session=abc123' });
    const jar = join(home, 'data', 'com.brackenfold.tessaline.desktop', '.cookies');
    assert.match(readFileSync(jar, 'utf8'), /localhost\t.*\tsession\tabc123/);
    assert.equal(statSync(jar).mode & 0o077, 0, 'the jar is readable by the user alone');
  });

  test('a redirect to another origin goes without the Authorization header', async () => {
    const answer = await send(`http://localhost:${app.port}/api/away`, [['Authorization', 'Bearer t0ken']]);
    assert.equal(answer.body, 'elsewhere');
    assert.deepEqual(seenByOther.at(-1), { url: '/landing', authorization: null });
  });

  test('a request that gets no answer in its time limit fails, and so does a cancelled one', async () => {
    const base = `http://localhost:${app.port}`;
    const results = await inPage(
      app,
      `const settle = (p) => p.then((v) => ({ ok: v.status }), (e) => ({ error: String(e) }));
       const late = await t.invoke('plugin:http|fetch', { url: args[0] + '/api/hang', timeoutMs: 400 });
       const cancelled = await t.invoke('plugin:http|fetch', { url: args[0] + '/api/hang' });
       const sendingLate = settle(t.invoke('plugin:http|fetch_send', { rid: late }));
       const sendingCancelled = settle(t.invoke('plugin:http|fetch_send', { rid: cancelled }));
       await new Promise((r) => setTimeout(r, 100));
       await t.invoke('plugin:http|fetch_cancel', { rid: cancelled });
       return [await sendingLate, await sendingCancelled];`,
      base,
    );
    assert.deepEqual(results, [
      { error: `request timed out after 400 ms: ${base}/api/hang` },
      { error: `request cancelled: ${base}/api/hang` },
    ]);
  });

  test('an address outside the scope fails with the policy text, first hop or redirect, and nothing reaches it', async () => {
    const before = seenByOther.length;
    for (const [url, refused] of [
      ['http://example.com/api/me', 'http://example.com/api/me'],
      [`https://localhost:${app.port}/api/me`, `https://localhost:${app.port}/api/me`],
    ]) {
      assert.deepEqual(await send(url), { error: `url not allowed on the configured scope: ${refused}` });
    }
    const outside = await send(`http://localhost:${app.port}/api/outside`);
    assert.match(outside.error, /^url not allowed on the configured scope: http:\/\/127\.0\.0\.1:\d+\/stolen$/);
    assert.equal(seenByOther.length, before);
  });
});
