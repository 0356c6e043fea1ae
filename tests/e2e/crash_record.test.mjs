// A thread of the running program fails (the test-only switch, honoured only in an automation
// start); the next start's telemetry_take of "crashes" answers the record the crash hook wrote.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';

after(stopDisplay);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function recordsIn(folder, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const names = existsSync(folder) ? readdirSync(folder).filter((n) => n.endsWith('-panic.json')) : [];
    if (names.length > 0 || Date.now() > until) return names;
    await sleep(100);
  }
}

test('a failure on a named thread is answered by the next start as a crash record', async () => {
  const home = makeHome();
  const crashes = join(home, 'data', 'com.brackenfold.tessaline.desktop', 'telemetry', 'crashes');
  try {
    // The failing start may end before or after the driver's session is set up.
    let failing = null;
    try {
      failing = await launchApp({ home, env: { TESSALINE_TEST_FAIL_THREAD: 'e2e-failer' } });
    } catch {
      /* the program ended while the session was being made */
    }
    const names = await recordsIn(crashes, 20000);
    await failing?.close();
    assert.equal(names.length, 1, `records: ${names}`);
    assert.match(names[0], /^\d{13}-000000-panic\.json$/);
    const text = readFileSync(join(crashes, names[0]), 'utf8');
    const lines = text.split('\n');
    assert.equal(lines[0], 'test failure on thread e2e-failer');
    assert.equal(lines[2], 'thread e2e-failer');
    assert.match(lines[3], /^ {3}0: /);

    const app = await launchApp({ home });
    try {
      const taken = await app.executeAsync(`
        const done = arguments[arguments.length - 1];
        window.__TESSALINE__.invoke('telemetry_take', { bucket: 'crashes' }).then(done, (e) => done({ error: String(e) }));`);
      assert.ok(Array.isArray(taken), JSON.stringify(taken));
      assert.equal(taken.length, 1, JSON.stringify(taken));
      const [id, body, mtimeMs] = taken[0];
      assert.equal(id, names[0].slice(0, -'.json'.length));
      assert.equal(body, text);
      assert.ok(Number.isInteger(mtimeMs) && mtimeMs > 0);
      assert.deepEqual(readdirSync(crashes), []);
    } finally {
      await app.close();
    }
  } finally {
    removeHome(home);
  }
});
