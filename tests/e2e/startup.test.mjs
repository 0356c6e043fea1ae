// The program starts: the packed front end in the real window, its look before any script,
// the command channel's safe forms, and a profile that survives a restart.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, beforeEach, describe, test } from 'node:test';
import { appBinary, appForSuite, frontEndMounted, launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';
import { askToClose, canPressKeys, displayOf, xKeys } from './xinput.mjs';

after(stopDisplay);

describe('a started window', () => {
  const suite = appForSuite({ what: '#root mounted' });
  let app;
  beforeEach(() => {
    app = suite.app;
  });

  test('is titled Tessaline and shows the packed page from the app origin', async () => {
    assert.equal(await app.title(), 'Tessaline');
    // The feedback wiring tags the address with the app and the platform once the page is up.
    assert.equal(await app.execute('return location.href'), 'tessaline://localhost/index.html?app=tessaline-linux');
    const rect = await app.windowRect();
    assert.deepEqual([rect.width, rect.height], [1100, 900]);
  });

  test('is dark and never scrolls', async () => {
    const look = await app.execute(`
      const s = (el) => getComputedStyle(el);
      const root = document.documentElement;
      return {
        body: s(document.body).backgroundColor,
        html: s(root).backgroundColor,
        overflow: [s(root).overflow, s(document.body).overflow],
        scrolls: root.scrollHeight > root.clientHeight || root.scrollWidth > root.clientWidth,
        lang: root.lang, dark: root.classList.contains('dark'),
      };`);
    assert.deepEqual(look, {
      body: 'rgb(42, 42, 46)',
      html: 'rgb(42, 42, 46)',
      overflow: ['hidden', 'hidden'],
      scrolls: false,
      lang: 'en',
      dark: true,
    });
  });

  test('loads the packed fonts', async () => {
    const loaded = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      Promise.all([
        document.fonts.load('16px "Courier Prime"', 'A'),
        document.fonts.load('bold 16px "Courier Prime"', 'A'),
        document.fonts.load('16px "Special Elite"', 'ő'),
      ]).then(() => done([...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family + ' ' + f.weight).sort()),
              (e) => done('failed: ' + e));`);
    assert.ok(Array.isArray(loaded), String(loaded));
    for (const face of ['"Courier Prime" 400', '"Courier Prime" 700', '"Special Elite" 400']) {
      assert.ok(loaded.some((f) => f.replaceAll('"', '') === face.replaceAll('"', '')), `${face} in ${loaded}`);
    }
  });

  test('cannot be made smaller than 720 x 600', async () => {
    await app.setWindowRect({ width: 300, height: 200 });
    const rect = await app.windowRect();
    assert.ok(rect.width >= 720 && rect.height >= 600, JSON.stringify(rect));
    await app.setWindowRect({ width: 1100, height: 900 });
  });

  test('answers commands through the channel and refuses what it must', async () => {
    const results = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const t = window.__TESSALINE__;
      const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e }));
      Promise.all([
        settle(t.invoke('take_pending_opens')),
        settle(t.invoke('no_such_command', {})),
        settle(t.invoke('Take_pending_opens')),
        settle(t.invoke('plugin:window|close', {})),
      ]).then(done);`);
    assert.deepEqual(results, [
      { ok: [] },
      { err: 'Command no_such_command not found' },
      { err: 'Command Take_pending_opens not found' },
      { err: 'Command plugin:window|close not allowed by ACL' },
    ]);
  });

  test('serves the packed files with their types under the policy, and 404 for others', async () => {
    const answers = await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const start = document.querySelector('script[data-entry]');
      const script = start.getAttribute('data-entry');
      const font = [...document.styleSheets[0].cssRules].find((r) => r instanceof CSSFontFaceRule)
        .style.getPropertyValue('src').match(/url\\("?([^")]+\\.woff2)/)[1];
      Promise.all([start.getAttribute('src'), script, font, '/', '/assets/missing.js', '/index.htm'].map((path) =>
        fetch(path).then((r) => [path.replace(/-[\\w-]+\\./, '-HASH.'), r.status, r.headers.get('content-type'),
                                 (r.headers.get('content-security-policy') || '').includes("script-src 'self' tessaline:")])))
        .then(done, (e) => done(String(e)));`);
    assert.deepEqual(
      answers.map(([path, status, type, csp]) => [path.replace(/^.*\/(courier|special)[^/]*$/, 'FONT'), status, type, csp]),
      [
        ['/start.js', 200, 'text/javascript', true],
        ['/assets/index-HASH.js', 200, 'text/javascript', true],
        ['FONT', 200, 'font/woff2', true],
        ['/', 200, 'text/html', true],
        ['/assets/missing.js', 404, 'text/plain', true],
        ['/index.htm', 404, 'text/plain', true],
      ],
    );
  });

  test('runs no inline script and stays on the app origin', async () => {
    const inline = await app.execute(`
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.head.appendChild(s);
      return window.__inlineRan === true;`);
    assert.equal(inline, false, 'the content security policy lets no inline script run');
    await app.execute('location.href = "https://example.invalid/"; return null');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await app.execute('return location.origin'), 'tessaline://localhost');
    const opened = await app.execute('return window.open("tessaline://localhost/index.html") === null');
    assert.equal(opened, true, 'new windows are refused');
  });
});

// The page's markup holds a picture of the welcome screen, painted before the front end runs;
// with a script named on the command line it must never be painted (the script's first sheet
// comes in its place), which the shell's style sheet for such a start sees to.
describe('the first screen in the page markup', () => {
  const pictureShown = `const probe = document.createElement('div');
    probe.setAttribute('data-first-screen', '');
    probe.textContent = 'Tessaline';
    document.body.append(probe);
    const style = getComputedStyle(probe);
    const shown = style.display !== 'none' && style.visibility === 'visible';
    probe.remove();
    return { shown, left: document.querySelectorAll('[data-first-screen]').length };`;

  for (const [what, named] of [['with nothing to open', false], ['with a script named on the command line', true]]) {
    test(`${what}: ${named ? 'is never shown' : 'is shown'}, and gives way to the front end`, async () => {
      const home = makeHome();
      const script = join(home, 'Named.fountain');
      writeFileSync(script, 'INT. HALL - DAY\n\nShe waits.\n');
      const app = await launchApp({ home, args: named ? [script] : [] });
      try {
        await app.waitFor(frontEndMounted, { what: 'the front end' });
        if (named) await app.waitFor('return document.activeElement?.dataset.testid === "editor-input"', { what: 'the named script open' });
        assert.deepEqual(await app.execute(pictureShown), { shown: !named, left: 0 });
      } finally {
        await app.close();
        removeHome(home);
      }
    });
  }
});

// The ways a window closes, each started straight after the page's last write. The moment
// the program has ended, what is left of it (the web view's helper processes) is killed, as a
// session that stops everything would: the write must be on disk by then.
const closeWays = [
  ['the driver closing the window', (app) => app.request('DELETE', '/window', undefined, 5000)],
  [
    'the page destroying its window',
    (app) => app.execute('window.__TESSALINE__.invoke("plugin:window|destroy"); return null'),
  ],
  [
    "the window's close button, the page agreeing",
    async (app, home) => {
      const title = await app.executeAsync('window.__TESSALINE__.invoke("plugin:window|title").then(arguments[0])');
      askToClose(displayOf(home), title);
    },
    !canPressKeys() && `${xKeys} is not built`,
  ],
  ['a termination request', async (app, home) => process.kill(programOf(home), 'SIGTERM')],
];

const pids = () => readdirSync('/proc').filter((p) => /^\d+$/.test(p));

// The state letter and parent of a process from /proc/PID/stat; undefined once it is reaped.
function statusOf(pid) {
  try {
    const [state, parent] = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ').at(-1).split(' ');
    return { state, parent: Number(parent) };
  } catch {
    return undefined;
  }
}

// The id of the program started with `home`.
function programOf(home) {
  for (const pid of pids()) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== realpathSync(appBinary)) continue;
      if (readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)) return Number(pid);
    } catch {
      /* gone or not ours */
    }
  }
  throw new Error(`no program runs with HOME=${home}`);
}

// Waits, polling closely, until `pid` has ended (a zombie or reaped).
async function ended(pid, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (let s = statusOf(pid); s && s.state !== 'Z'; s = statusOf(pid)) {
    if (Date.now() > until) throw new Error(`the program ${pid} did not end`);
    await new Promise((done) => setTimeout(done, 1));
  }
}

describe('local storage survives a restart', () => {
  for (const [way, close, skip = false] of closeWays) {
    test(`after ${way}`, { skip }, async () => {
      const home = makeHome();
      try {
        const first = await launchApp({ home });
        try {
          await first.waitFor(frontEndMounted);
          const program = programOf(home);
          const helpers = pids().filter((p) => statusOf(p)?.parent === program);
          await first.execute('localStorage.setItem("e2e-kept", "across launches"); return null');
          // The driver may not hear back from a window that is gone.
          close(first, home).catch(() => {});
          await ended(program);
          for (const pid of helpers) {
            try {
              process.kill(Number(pid), 'SIGKILL');
            } catch {
              /* ended before the program did */
            }
          }
        } finally {
          await first.close();
        }
        const second = await launchApp({ home });
        try {
          await second.waitFor(frontEndMounted);
          assert.equal(await second.execute('return localStorage.getItem("e2e-kept")'), 'across launches');
        } finally {
          await second.close();
        }
      } finally {
        removeHome(home);
      }
    });
  }
});
