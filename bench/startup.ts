// Start-up benchmark, under Xvfb (started by the WebDriver client when no display is set), each
// program started through WebKitWebDriver and timed from its exec:
// - a bare WebKitGTK window showing one word (bench/bare_webview.cpp): exec -> first paint, the floor;
// - build/tessaline with nothing to open, on a new and on an existing profile: exec -> first render
//   (target: at most 1.05x the bare window). The existing profile is one a writer has used: it has
//   opened the long script below, has ten recent scripts on disk, its page look and key sounds
//   set, and the recovery copies of two scripts that a session ending without a save left;
// - build/tessaline with a 120-page Fountain script named on its command line, as a file manager
//   starts it: exec -> first painted sheet (target: within 1.3x the bare window's first paint), and
//   the first sheet after the page's first render (target: at most 150 ms).
// The four kinds take turns in every round, so a change in the machine's load touches all alike;
// medians of the rounds, with the ratios of the medians, and the executable's size.
//   npx tsx bench/startup.ts [ROUNDS]
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { appBinary, launchApp, makeHome, removeHome, stopDisplay } from '../tests/e2e/webdriver.mjs';
import { firstSheetMeasure } from '../frontend/src/editor/openTiming';
import { desktopStorageKeys } from '../frontend/src/desktop/desktopWorkflow';
import { recoveryIndexKey, recoveryTextKey } from '../frontend/src/desktop/recoveryCopies';
import { defaultPageLook, pageLookStorageKey } from '../frontend/src/editor/lookSettings';
import { defaultKeySounds, keySoundsStorageKey, serialiseKeySounds } from '../frontend/src/keysounds/keySoundSettings';
import { generateScript } from './generateScript';

const rounds = Number(process.argv[2] ?? 7);
const bareBinary = join(appBinary, '..', 'bench', 'bare_webview');
/** Launches with the script that warm the shared profile's shader cache before the rounds. */
const warmingLaunches = 6;

// The driver starts a wrapper, which notes the wall-clock time and then execs the program in
// its own place, so the time noted is the program's exec.
const scratch = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
const stampFile = join(scratch, 'exec-ms');
function wrapperOf(binary: string, name: string): string {
  const wrapper = join(scratch, name);
  writeFileSync(wrapper, `#!/bin/sh\ndate +%s%3N > '${stampFile}'\nexec '${binary}' "$@"\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The page's first contentful paint (in the program: of its first screen in #root, which the page's
// markup holds before the page's script runs), as wall-clock milliseconds.
const firstPaint = `const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
  const root = document.getElementById('root');
  return p && (!root || root.childElementCount > 0) ? performance.timeOrigin + p.startTime : null;`;

// The end of the frame that showed the script's first sheet, as wall-clock milliseconds.
const firstSheet = `const m = performance.getEntriesByName(${JSON.stringify(firstSheetMeasure)}, 'measure')[0];
  return m ? performance.timeOrigin + m.startTime + m.duration : null;`;

interface Launch {
  /** exec -> first paint (first render in the program). */
  paint: number;
  /** exec -> first painted sheet, when a script was opened. */
  sheet?: number;
  /** exec -> the page's start (its time origin): the process, the web view and the page's load. */
  pageStart: number;
}

async function launchOnce(binary: string, home: string, args: string[] = [], sheet = false): Promise<Launch> {
  const app = await launchApp({ home, binary, args });
  try {
    const paint = await app.waitFor<number>(`${firstPaint}`, { what: 'first paint', intervalMs: 20, timeoutMs: 60000 });
    const shown = sheet ? await app.waitFor<number>(firstSheet, { what: 'first sheet', intervalMs: 20, timeoutMs: 60000 }) : undefined;
    const exec = Number(readFileSync(stampFile, 'utf8').trim());
    const origin = await app.execute<number>('return performance.timeOrigin');
    return { paint: paint - exec, sheet: shown === undefined ? undefined : shown - exec, pageStart: origin - exec };
  } finally {
    await app.close();
  }
}

/** A launch in a home of its own, removed afterwards. */
async function inFreshHome(run: (home: string) => Promise<Launch>): Promise<Launch> {
  const home = makeHome();
  try {
    return await run(home);
  } finally {
    removeHome(home);
  }
}

/**
 * Makes `home` a profile in use: ten recent scripts (files in `folder`, the newest first), a page
 * look and key sounds of the writer's own, and the recovery copies of the two newest scripts with
 * a line typed into each and never saved. Written through the page, with the program's own keys.
 */
async function useProfile(home: string, folder: string): Promise<void> {
  const paths: string[] = [];
  const texts: string[] = [];
  for (let i = 0; i < 10; i++) {
    const path = join(folder, `Draft ${i + 1}.fountain`);
    const text = generateScript({ seed: i + 1, pages: 30 + 10 * i });
    writeFileSync(path, text);
    paths.push(path);
    texts.push(text);
  }
  const now = Date.now();
  const items: Record<string, string> = {
    [desktopStorageKeys.recent]: JSON.stringify(paths),
    [desktopStorageKeys.bookmarks]: JSON.stringify({}),
    [pageLookStorageKey]: JSON.stringify({ ...defaultPageLook, size: defaultPageLook.size + 2, sceneNumbers: true }),
    [keySoundsStorageKey]: serialiseKeySounds({ ...defaultKeySounds }),
    [recoveryIndexKey]: JSON.stringify([0, 1].map((i) => ({ source: paths[i], savedAt: now - i * 60000 }))),
  };
  for (const i of [0, 1]) items[recoveryTextKey(paths[i])] = `${texts[i]}\nINT. ANOTHER ROOM - NIGHT\n`;
  const app = await launchApp({ home });
  try {
    await app.waitFor(firstPaint, { what: 'first paint', timeoutMs: 60000 });
    await app.execute('for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);', items);
  } finally {
    await app.close();
  }
}

const shown = (values: number[]) => values.map((t) => t.toFixed(0)).join(', ');
const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');

const shared = makeHome();
try {
  if (!existsSync(bareBinary)) {
    execFileSync('cmake', ['--build', join(appBinary, '..'), '--target', 'bare_webview'], { stdio: 'inherit' });
  }
  const mib = (bytes: number) => `${(bytes / 1048576).toFixed(2)} MiB (${bytes} bytes)`;
  console.log(`executable ${appBinary}: ${mib(statSync(appBinary).size)}`);
  const stripped = join(scratch, 'tessaline-stripped');
  execFileSync('strip', ['-o', stripped, appBinary]);
  console.log(`executable without debugging symbols: ${mib(statSync(stripped).size)}`);

  const app = wrapperOf(appBinary, 'tessaline-timed');
  const bare = wrapperOf(bareBinary, 'bare-timed');
  const script = join(scratch, 'Long Script.fountain');
  const text = generateScript({ pages: 120 });
  writeFileSync(script, text);
  console.log(`script named on the command line: ${(text.length / 1024).toFixed(0)} KB, ${text.split('\n').length} lines (about 120 pages)`);
  console.log(`load average at the start: ${load()}`);

  // Not counted: the system's file cache and the shared profile are warmed. The profile's
  // shader cache (the web view's GL keeps the shaders it compiled in the cache folder) fills
  // only over several launches with a script (with a software GL, a sheet's shaders cost some
  // 170 ms at the first and some 40 ms at each of the next three), so those launches are made
  // first and their times shown.
  await launchOnce(bare, shared);
  await launchOnce(app, shared);
  await useProfile(shared, scratch);
  await launchOnce(app, shared);
  const warmingSheets: number[] = [];
  for (let launch = 0; launch < warmingLaunches; launch++) {
    warmingSheets.push((await launchOnce(app, shared, [script], true)).sheet!);
  }
  console.log(`warming the shared profile, script on the command line, exec -> first painted sheet: ${shown(warmingSheets)} ms`);

  const bareRuns: number[] = [];
  const barePageStarts: number[] = [];
  const filePageStarts: number[] = [];
  const freshRuns: number[] = [];
  const existingRuns: number[] = [];
  const fileRuns: number[] = [];
  const sheetAfterRender: number[] = [];
  for (let round = 0; round < rounds; round++) {
    const bareLaunch = await inFreshHome((home) => launchOnce(bare, home));
    bareRuns.push(bareLaunch.paint);
    barePageStarts.push(bareLaunch.pageStart);
    freshRuns.push((await inFreshHome((home) => launchOnce(app, home))).paint);
    existingRuns.push((await launchOnce(app, shared)).paint);
    const opened = await launchOnce(app, shared, [script], true);
    fileRuns.push(opened.sheet!);
    filePageStarts.push(opened.pageStart);
    sheetAfterRender.push(opened.sheet! - opened.paint);
  }
  const floor = median(bareRuns);
  const ratio = (values: number[]) => (median(values) / floor).toFixed(2);
  console.log(`bare WebKitGTK window, exec -> first paint: median ${floor.toFixed(0)} ms over ${rounds} rounds (${shown(bareRuns)})`);
  console.log(`exec -> first render, new profile: median ${median(freshRuns).toFixed(0)} ms (${shown(freshRuns)}); ${ratio(freshRuns)}x the bare window`);
  console.log(`exec -> first render, existing profile: median ${median(existingRuns).toFixed(0)} ms (${shown(existingRuns)}); ${ratio(existingRuns)}x the bare window (target at most 1.05x)`);
  console.log(`script on the command line, exec -> first painted sheet: median ${median(fileRuns).toFixed(0)} ms (${shown(fileRuns)}); ${ratio(fileRuns)}x the bare window's first paint (target at most 1.3x)`);
  const inPage = (ends: number[], starts: number[]) => {
    const spans = ends.map((end, i) => end - starts[i]);
    return `${median(spans).toFixed(0)} ms (${shown(spans)})`;
  };
  console.log(
    `  of which exec -> the page's start: median ${median(filePageStarts).toFixed(0)} ms (the bare window's: ${median(barePageStarts).toFixed(0)} ms); ` +
      `the page's start -> first painted sheet: median ${inPage(fileRuns, filePageStarts)}; the bare window's to its first paint: ${inPage(bareRuns, barePageStarts)}`,
  );
  console.log(`  of which after the page's first render: median ${median(sheetAfterRender).toFixed(0)} ms (${shown(sheetAfterRender)}) (target at most 150 ms)`);
  console.log(`load average at the end: ${load()}`);
} finally {
  removeHome(shared);
  await stopDisplay();
  rmSync(scratch, { recursive: true, force: true });
}
