// The program's CPU while nobody touches it: the welcome screen, the shared feature-length script
// open in the editor, and the same after a few typed keys (the focused hidden field, the key
// sounds' output opened at the first quiet moment, and again once that output has rested). Each state is left to settle, then the CPU time
// of every thread of the program and its web-view processes is read from /proc over a window, and
// printed as cores in all, the page's main thread apart, and the busiest threads by name. Needs a
// built program; runs under Xvfb (started by the WebDriver client when no display is set).
//   npx tsx bench/idleCpu.ts [SECONDS]
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { sleep } from '../tests/e2e/polling.mjs';
import { frontEndMounted, launchApp, makeHome, removeHome, stopDisplay, type App } from '../tests/e2e/webdriver.mjs';
import { restAfterMs } from '../frontend/src/keysounds/keySoundPlayer';
import { generateScript } from './generateScript';

const seconds = Number(process.argv[2] ?? 10);
const settleMs = 8000;
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

function childrenOf(pid: number): number[] {
  try {
    return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

interface ThreadTime {
  readonly name: string;
  /** The page's main thread: the web process's first thread. */
  readonly pageMain: boolean;
  readonly ticks: number;
}

/** User and system ticks of every thread of `pids`, by "pid/tid". */
function threadTimes(pids: readonly number[], webProcesses: ReadonlySet<number>): Map<string, ThreadTime> {
  const times = new Map<string, ThreadTime>();
  for (const pid of pids) {
    let tids: string[] = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        times.set(`${pid}/${tid}`, { name, pageMain: webProcesses.has(pid) && tid === String(pid), ticks: Number(fields[11]) + Number(fields[12]) });
      } catch {
        /* the thread ended */
      }
    }
  }
  return times;
}

async function measure(app: App, label: string, settle: number): Promise<void> {
  const driverPid = (app as unknown as { driver: { pid: number } }).driver.pid;
  const program = childrenOf(driverPid)[0];
  const children = childrenOf(program);
  const web = new Set(children.filter((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')));
  const pids = [program, ...children];
  await sleep(settle);
  const before = threadTimes(pids, web);
  await sleep(seconds * 1000);
  const after = threadTimes(pids, web);
  const used: { name: string; pageMain: boolean; ms: number }[] = [];
  for (const [key, t] of after) {
    const ms = ((t.ticks - (before.get(key)?.ticks ?? 0)) / ticksPerSecond / seconds) * 1000;
    if (ms > 0) used.push({ name: t.name, pageMain: t.pageMain, ms });
  }
  const byName = new Map<string, number>();
  // Pools of like threads (llvmpipe-0 … llvmpipe-7) are counted together.
  for (const u of used) {
    const name = u.name.replace(/-\d+$/, '');
    byName.set(name, (byName.get(name) ?? 0) + u.ms);
  }
  const total = used.reduce((sum, u) => sum + u.ms, 0);
  const page = used.filter((u) => u.pageMain).reduce((sum, u) => sum + u.ms, 0);
  const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([name, ms]) => `${name} ${ms.toFixed(0)}`).join(', ');
  console.log(`${label.padEnd(44)} ${(total / 1000).toFixed(3)} cores; page main thread ${page.toFixed(0)} ms/s; busiest (ms/s): ${top}`);
}

async function state(label: string, prepare: (home: string) => { args: string[] }, act?: (app: App) => Promise<void>, rested = false): Promise<void> {
  const home = makeHome();
  const app = await launchApp({ home, ...prepare(home) });
  try {
    await app.waitFor(frontEndMounted, { what: 'the front end' });
    if (act) await act(app);
    await measure(app, label, settleMs);
    // The key sounds' output rests once nothing has sounded for a while.
    if (rested) await measure(app, `${label}, ${restAfterMs / 1000} s on`, restAfterMs + 2000 - settleMs - seconds * 1000);
  } finally {
    await app.close();
    removeHome(home);
  }
}

function withScript(home: string): { args: string[] } {
  const folder = join(home, 'scripts');
  mkdirSync(folder, { recursive: true });
  const path = join(folder, 'shared.fountain');
  writeFileSync(path, generateScript());
  return { args: [path] };
}

const inputReady = 'return document.querySelector(\'[data-testid="editor-input"]\') !== null';

console.log(`idle CPU over ${seconds} s after ${settleMs / 1000} s to settle; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
try {
  await state('welcome screen', () => ({ args: [] }));
  await state('editor, shared script, untouched', withScript, async (app) => {
    await app.waitFor(inputReady, { what: 'the editor' });
  });
  await state('editor, shared script, after typing', withScript, async (app) => {
    await app.waitFor(inputReady, { what: 'the editor' });
    const input = await app.findElement('[data-testid="editor-input"]');
    await app.click(input);
    await app.sendKeys(input, 'Hello there');
  }, true);
} finally {
  await stopDisplay();
}
console.log(`load average after: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
