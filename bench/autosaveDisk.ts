// Autosave in the running program: the shared feature-length script open in the real window,
// one key typed, and the time until the shell's atomic write renames the file into place, as
// Fountain and as FDX (the FDX file made by Save As first, since an opened FDX file is only
// replaced by an explicit save). The editor's change report (120 ms after the key) and the
// autosave's quiet time (1200 ms after the change) are waited out by design and taken off the
// figure, which leaves the key's way into the page, the workflow, the writer, the command channel
// and the write itself. Targets: under 50 ms (Fountain) and under 100 ms (FDX). Needs a built
// program; runs under Xvfb (started by the WebDriver client when no display is set).
//   npx tsx bench/autosaveDisk.ts [RUNS]
import { appendFileSync, mkdirSync, watch, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { sleep } from '../tests/e2e/polling.mjs';
import { launchApp, makeHome, removeHome, stopDisplay, type App } from '../tests/e2e/webdriver.mjs';
import { displayOf, pressKeys } from '../tests/e2e/xinput.mjs';
import { generateScript } from './generateScript';

const runs = Number(process.argv[2] ?? 7);
const reportAndQuietMs = 120 + 1200;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function windowTitle(app: App): Promise<string> {
  return app.executeAsync<string>(
    'const done = arguments[0]; window.__TESSALINE__.invoke("plugin:window|title").then(done, (e) => done(String(e)));',
  );
}

async function titleBecomes(app: App, expected: string): Promise<void> {
  for (let i = 0; i < 600; i++) {
    if ((await windowTitle(app)) === expected) return;
    await sleep(50);
  }
  throw new Error(`the window title never read ${expected}`);
}

/** Milliseconds from sending one key to the rename of `name` in `folder`, less the waits by design. */
async function oneAutosave(app: App, folder: string, name: string, key: string): Promise<number> {
  let renamed: () => void = () => {};
  const done = new Promise<void>((resolve) => (renamed = resolve));
  const watcher = watch(folder, (event, file) => {
    if (event === 'rename' && file === name) renamed();
  });
  try {
    const sent = performance.now();
    await app.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }]);
    await Promise.race([done, sleep(15000).then(() => Promise.reject(new Error(`no autosave of ${name}`)))]);
    return performance.now() - sent - reportAndQuietMs;
  } finally {
    watcher.close();
  }
}

async function series(format: 'fountain' | 'fdx', script: string): Promise<number> {
  const home = makeHome();
  const folder = join(home, 'scripts');
  const seam = join(home, 'dialogs');
  mkdirSync(folder);
  mkdirSync(seam);
  const source = join(folder, 'Feature.fountain');
  writeFileSync(source, script);
  const app = await launchApp({ home, args: [source], env: { TESSALINE_TEST_DIALOGS: seam } });
  try {
    await app.waitFor('return document.activeElement?.dataset.testid === "editor-input"', { what: 'the editor focused', timeoutMs: 60000 });
    await titleBecomes(app, 'Feature.fountain — Tessaline');
    let name = 'Feature.fountain';
    if (format === 'fdx') {
      name = 'Feature.fdx';
      appendFileSync(join(seam, 'answers.txt'), `path:${join(folder, name)}\n`);
      await sleep(500);
      pressKeys(displayOf(home)!, 'Control_L+Shift_L+s');
      await titleBecomes(app, 'Feature.fdx — Tessaline');
    }
    // The first save warms the writer and the channel; it is not counted.
    await oneAutosave(app, folder, name, 'x');
    const times: number[] = [];
    for (let i = 0; i < runs; i++) times.push(await oneAutosave(app, folder, name, 'y'));
    return median(times);
  } finally {
    await app.close();
    removeHome(home);
  }
}

try {
  const feature = generateScript();
  const fountain = await series('fountain', feature);
  const fdx = await series('fdx', feature);
  // The same way for a one-scene script: what the key's way in and the timers cost whatever the size.
  const small = await series('fountain', 'INT. KITCHEN - NIGHT\n\nAnn waits by the door.\n');
  console.log(`autosave to disk in the program, Fountain: ${fountain.toFixed(1)} ms (target < 50 ms)`);
  console.log(`autosave to disk in the program, FDX: ${fdx.toFixed(1)} ms (target < 100 ms)`);
  console.log(`the same for a one-scene script: ${small.toFixed(1)} ms (the key's way in and the timers, whatever the size)`);
  console.log(`(key sent to file renamed, less the ${reportAndQuietMs} ms of change report and quiet time; median of ${runs})`);
} finally {
  await stopDisplay();
}
