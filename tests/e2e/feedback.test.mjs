// The feedback form in the real window, against the local stand-in of the feedback service: the
// page address carries the app tag, "Something's wrong" in the settings panel closes the panel
// and, after the screenshot is drawn on, the stand-in receives one feedback record with the
// configured project key and a screenshot; Help > "Report a Problem…" opens the form too; the
// page connects to no origin but those it is allowed; offline, the launcher says so and stays.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { register } from 'tsx/esm/api';
import { openUntitled } from './editorInput.mjs';
import { appForSuite, stopDisplay } from './webdriver.mjs';
import { canPressKeys, displayOf, openMenuBar, pressKeys } from './xinput.mjs';

register();
const { startFeedbackStandIn } = await import('../../tools/feedbackStandIn/feedbackStandIn.ts');

const projectKey = 'e2etestkey00000000000000a';
const standIn = await startFeedbackStandIn({ projectKey });
after(async () => {
  await standIn.close();
  await stopDisplay();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const embedMounted =
  'return !!document.querySelector("[data-qaid-slot] [data-qaid-embed]")?.shadowRoot?.querySelector("button.qaid-btn-down")';
const overlayButton = (selector) =>
  `const b = document.querySelector("[data-qaid-overlay]")?.shadowRoot?.querySelector(${JSON.stringify(selector)});
   if (!b) return null;
   const r = b.getBoundingClientRect();
   return r.width > 0 ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) } : null;`;

/** A mouse click at one viewport point. */
function clickAt(point) {
  return {
    type: 'pointer',
    id: 'mouse',
    parameters: { pointerType: 'mouse' },
    actions: [
      { type: 'pointerMove', origin: 'viewport', x: point.x, y: point.y, duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ],
  };
}

async function openSettings(app) {
  await app.click(await app.findElement('[data-testid="script-settings"]'));
  await app.waitFor('return !!document.querySelector(\'[data-testid="qaid-launcher"]\')', { what: 'the launcher in the settings panel' });
}

describe('feedback in the real window', { skip: !canPressKeys() && 'the key-press helper is not built' }, () => {
  const suite = appForSuite({ env: { TESSALINE_FEEDBACK_ORIGIN: standIn.origin, TESSALINE_FEEDBACK_PROJECT_KEY: projectKey } });

  test('the page address carries the app tag and the embed is mounted in the hidden slot', async () => {
    const { app } = suite;
    await app.waitFor(embedMounted, { what: 'the embed in the slot' });
    assert.equal(await app.execute('return new URL(location.href).searchParams.getAll("app").join()'), 'tessaline-linux');
  });

  test('"Something\'s wrong" closes the panel, and the stand-in receives one record with the key and a screenshot', async () => {
    const { app, home } = suite;
    await openUntitled(app);
    await app.waitFor(embedMounted, { what: 'the embed in the slot' });
    await openSettings(app);
    await app.click(await app.findElement('[data-qaid-launch="down"]'));
    await app.waitFor('return document.querySelector(\'[data-testid="script-settings-panel"]\') === null', { what: 'the panel to close' });

    // The screenshot is shown to draw on; Done sends it.
    const done = await app.waitFor(overlayButton('.qaid-btn-done'), { what: 'the annotation editor', timeoutMs: 60000 });
    assert.equal(standIn.feedback.length, 0);
    await app.actions([clickAt(done)]);
    await until(() => standIn.feedback.length > 0, 'the feedback record');
    const [{ id, record }] = standIn.feedback;
    assert.equal(record.apiKey, projectKey);
    assert.equal(record.feedbackType, 'down');
    assert.match(record.screenshot, /^data:image\/(webp|png);base64,[A-Za-z0-9+/]{100,}/);
    assert.equal(new URL(record.pageUrl).searchParams.get('app'), 'tessaline-linux');
    assert.deepEqual([record.elementSelector, record.elementBounds], [null, null]);

    // The message dialog takes real key presses and sends the trimmed text.
    await app.waitFor(overlayButton('.qaid-btn-submit'), { what: 'the message dialog' });
    pressKeys(displayOf(home), 'Shift_L+b', 'l', 'a', 'n', 'k', 'space');
    await app.actions([clickAt(await app.waitFor(overlayButton('.qaid-btn-submit')))]);
    await until(() => standIn.feedback[0].changes.length > 0, 'the message');
    assert.deepEqual(standIn.feedback[0].changes, [{ message: 'Blank' }]);
    assert.equal(standIn.feedback.length, 1);
    assert.equal(standIn.feedback[0].id, id);
  });

  test('Help > "Report a Problem…" opens the form', async () => {
    const { app, home } = suite;
    await app.waitFor(`return !document.querySelector("[data-qaid-overlay]")?.shadowRoot?.querySelector(".qaid-modal-box")`);
    const display = displayOf(home);
    await openMenuBar(display);
    pressKeys(display, 'Left', 'Down', 'Return');
    const skip = await app.waitFor(overlayButton('.qaid-btn-skip'), { what: 'the annotation editor from the menu', timeoutMs: 60000 });
    const before = standIn.feedback.length;
    await app.actions([clickAt(skip)]);
    await until(() => standIn.feedback.length > before, 'the second record');
    assert.equal(standIn.feedback.at(-1).record.feedbackType, 'down');
    await app.actions([clickAt(await app.waitFor(overlayButton('.qaid-btn-skip'), { what: 'the message dialog' }))]);
    await until(() => standIn.feedback.at(-1).changes.length > 0, 'the skipped message');
    assert.deepEqual(standIn.feedback.at(-1).changes, [{ message: null }]);
  });

  test('the page may connect to the feedback service but not to another loopback origin', async () => {
    const { app } = suite;
    const other = standIn.origin.replace(/:\d+$/, ':9');
    const answer = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const tryFetch = (url) => fetch(url, { method: 'OPTIONS' }).then(() => 'reached', (e) => 'refused: ' + e.name);
       Promise.all([tryFetch(${JSON.stringify(`${standIn.origin}/api/feedback`)}), tryFetch(${JSON.stringify(`${other}/x`)})]).then(done);`,
    );
    assert.equal(answer[0], 'reached');
    assert.match(answer[1], /^refused/);
    assert.ok(!standIn.requests.some((request) => request.path === '/x'));
  });

  test('offline, the launcher shows the offline text and the panel stays', async () => {
    const { app } = suite;
    await app.execute('Object.defineProperty(navigator, "onLine", { configurable: true, get: () => false })');
    await openSettings(app);
    const before = standIn.requests.length;
    await app.click(await app.findElement('[data-qaid-launch="up"]'));
    const status = await app.waitFor('return document.querySelector(\'[data-testid="qaid-launcher"] [role="status"]\')?.textContent', {
      what: 'the status line',
    });
    assert.equal(status, "You're offline. Feedback needs a connection to localhost.");
    assert.equal(await app.execute('return !!document.querySelector(\'[data-testid="script-settings-panel"]\')'), true);
    await sleep(300);
    assert.equal(standIn.requests.length, before);
  });
});
