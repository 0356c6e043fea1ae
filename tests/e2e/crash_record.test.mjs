// A thread of the running program fails (the test-only switch, honoured only in an automation
// start); the crash hook's record names the place in the program's own sources, and the next
// start takes it from "crashes" and reports it to the service as a native crash.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { register } from 'tsx/esm/api';
import { launchApp, makeHome, removeHome, stopDisplay } from './webdriver.mjs';

register();
const { startStandIn } = await import('../../tools/serviceStandIn/standInService.ts');
const sources = resolve(fileURLToPath(import.meta.url), '../../..');

let standIn;
before(async () => {
  standIn = await startStandIn();
});
after(async () => {
  await standIn?.close();
  await stopDisplay();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function recordsIn(folder, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const names = existsSync(folder) ? readdirSync(folder).filter((n) => n.endsWith('-panic.json')) : [];
    if (names.length > 0 || Date.now() > until) return names;
    await sleep(100);
  }
}

test('a failure on a named thread leaves a crash record that the next start reports as a native crash', async () => {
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

    // The location line names the program's own source, not a standard-library header.
    assert.ok(lines[1].startsWith(join(sources, 'src') + '/'), lines[1]);
    assert.match(lines[1], /\/src\/telemetry\/test_failure\.cpp:\d+$/);

    const app = await launchApp({ home, env: { TESSALINE_SERVICE_ORIGIN: standIn.origin } });
    try {
      let sent = [];
      for (const until = Date.now() + 30000; sent.length === 0 && Date.now() < until; await sleep(100))
        sent = standIn.reports.bodies().filter((b) => b.errorType === 'NativePanic');
      assert.equal(sent.length, 1, JSON.stringify(standIn.reports.bodies()));
      const [report] = sent;
      assert.equal(report.operation, 'app.crash');
      assert.equal(report.severity, 'critical');
      assert.equal(report.message, 'Tessaline 1.0.1 panicked: test failure on thread e2e-failer');
      assert.equal(report.stack, text.slice(text.indexOf('\n') + 1).slice(0, 16000));
      assert.equal(report.metadata.detected_by, 'native_panic');
      assert.match(report.metadata.panic_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      assert.equal(report.metadata.app, 'tessa-desktop');
      assert.deepEqual(readdirSync(crashes), []);
    } finally {
      await app.close();
    }
  } finally {
    removeHome(home);
  }
});
