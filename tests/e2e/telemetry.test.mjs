// Diagnostics in the running program, against the local stand-in of the maker's service: what
// the last run left in the telemetry folder is reported at the next start and removed, and a
// report the service refuses with 503 waits in the queue as the very body that was posted,
// until the window comes back from being minimised and the service accepts it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, test } from 'node:test';
import { eventually, sleep } from './polling.mjs';
import { standInForFile } from './standIn.mjs';
import { appPerTest, frontEndMounted, launchApp, makeHome } from './webdriver.mjs';

const telemetryIn = (home) => join(home, 'data', 'com.brackenfold.tessaline.desktop', 'telemetry');
const jsonFiles = (folder) => (existsSync(folder) ? readdirSync(folder).filter((n) => n.endsWith('.json')) : []);

const { standIn } = await standInForFile();
const run = appPerTest();
afterEach(() => {
  standIn.reports.received.length = 0;
  standIn.reports.answerWith(200);
});

const reportsWhere = (match) => standIn.reports.received.filter((r) => match(JSON.parse(r.body)));
/** The reports that `match`, once there are at least `count` of them. */
const reportsOnce = (match, count, what) => eventually(() => (reportsWhere(match).length >= count ? reportsWhere(match) : null), what);

async function start() {
  run.app = await launchApp({ home: run.home, env: { TESSALINE_SERVICE_ORIGIN: standIn.origin } });
  await run.app.waitFor(frontEndMounted, { what: 'the front end' });
}

/** Throws `message` as an uncaught error in the page, which the program reports as "app.uncaught". */
const throwInPage = (message) => run.app.execute(`setTimeout(() => { throw new Error(${JSON.stringify(message)}); }, 0);`);

test('a flight record left by the last run is reported once at the next start and removed', async () => {
  const home = (run.home = makeHome());
  const flights = join(telemetryIn(home), 'flights');
  mkdirSync(flights, { recursive: true });
  const startedAt = Date.UTC(2026, 2, 1, 14, 3, 7);
  const record = {
    operation: 'tessa.file.save',
    startedAt,
    backgrounded: false,
    metadata: { file_name: 'Pilot.fountain', chars: '5120' },
    name: 'Tessaline',
    version: '1.0.0',
    build: '',
  };
  const file = join(flights, `${startedAt}-1a2b3c4d.json`);
  writeFileSync(file, JSON.stringify(record));
  utimesSync(file, (startedAt + 42_000) / 1000, (startedAt + 42_000) / 1000);

  await start();
  const [sent] = await reportsOnce((b) => b.operation === 'app.crash', 1, 'the crash report');
  const body = JSON.parse(sent.body);
  assert.equal(body.message, 'Tessaline 1.0.0 quit during tessa.file.save (started 14:03:07 UTC, 42s in)');
  assert.equal(body.errorType, 'Crash');
  assert.equal(body.severity, 'critical');
  assert.deepEqual(
    { ...body.metadata, launch_id: undefined },
    {
      app: 'tessa-desktop',
      app_version: '1.0.1',
      app_build: '',
      platform: 'linux',
      os_version: '',
      device: 'linux-x86_64',
      launch_id: undefined,
      file_name: 'Pilot.fountain',
      chars: '5120',
      detected_by: 'flight_marker',
      in_flight: 'tessa.file.save',
      crashed_version: '1.0.0',
      crashed_build: '',
      flight_started_at: '2026-03-01T14:03:07.000Z',
      last_alive_at: '2026-03-01T14:03:49.000Z',
    },
  );
  assert.equal(sent.headers['content-type'], 'application/json');
  assert.equal(sent.headers.authorization, undefined);
  assert.deepEqual(jsonFiles(flights), []);
  await sleep(1000);
  assert.equal(reportsWhere((b) => b.operation === 'app.crash').length, 1);
});

test('a report refused with 503 is queued as the posted body and sent when the window is restored', async () => {
  const home = (run.home = makeHome());
  const queue = join(telemetryIn(home), 'queue');
  await start();
  // Reports made before the client has started are dropped; the first one that arrives shows it is active.
  const isProbe = (b) => b.message.startsWith('probe ');
  for (let probe = 1; reportsWhere(isProbe).length === 0; probe += 1) {
    assert.ok(probe < 100, 'the telemetry client did not start');
    await throwInPage(`probe ${probe}`);
    await sleep(300);
  }

  standIn.reports.answerWith(503);
  await throwInPage('refused at first');
  const isRefused = (b) => b.message === 'refused at first';
  const [refused] = await reportsOnce(isRefused, 1, 'the refused report');
  const [queued] = await eventually(() => (jsonFiles(queue).length > 0 ? jsonFiles(queue) : null), 'the queued report');
  assert.match(queued, /^\d{15}-[0-9a-f]{8}\.json$/);
  assert.equal(readFileSync(join(queue, queued), 'utf8'), refused.body);
  assert.equal(JSON.parse(refused.body).operation, 'app.uncaught');
  assert.equal(jsonFiles(queue).length, 1);

  standIn.reports.answerWith(202);
  await run.app.request('POST', '/window/minimize', {});
  await run.app.waitFor('return document.visibilityState === "hidden"', { what: 'the page hidden' });
  await run.app.setWindowRect({ width: 1100, height: 900 });
  await run.app.waitFor('return document.visibilityState === "visible"', { what: 'the page visible again' });
  const sentAgain = await reportsOnce(isRefused, 2, 'the queued report sent again');
  assert.equal(sentAgain[1].body, refused.body);
  await eventually(() => jsonFiles(queue).length === 0, 'an empty queue');
});
