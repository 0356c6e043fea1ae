// Start-up benchmark: the time from exec of build/tessaline to the front end's first render
// (the page's first contentful paint), median of several launches, and the executable's size.
// Runs under Xvfb (started by the WebDriver client when no display is set).
//   npx tsx bench/startup.ts [RUNS]
import { chmodSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { appBinary, launchApp, makeHome, removeHome, stopDisplay } from '../tests/e2e/webdriver.mjs';

const runs = Number(process.argv[2] ?? 7);

// The driver starts this wrapper, which notes the wall-clock time and then execs the program
// in its own place, so the time noted is the program's exec.
const scratch = mkdtempSync(join(tmpdir(), 'tessaline-bench-'));
const stampFile = join(scratch, 'exec-ms');
const wrapper = join(scratch, 'tessaline-timed');
writeFileSync(wrapper, `#!/bin/sh\ndate +%s%3N > '${stampFile}'\nexec '${appBinary}' "$@"\n`);
chmodSync(wrapper, 0o755);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Milliseconds from exec to the page's navigation start, and from there to its first render.
async function launchOnce(home: string): Promise<{ total: number; beforePage: number }> {
  const app = await launchApp({ home, binary: wrapper });
  try {
    const [origin, paint] = await app.waitFor<[number, number]>(
      `const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
       return p && document.getElementById('root').childElementCount > 0 ? [performance.timeOrigin, p.startTime] : null;`,
      { what: 'first render', intervalMs: 50 },
    );
    const exec = Number(readFileSync(stampFile, 'utf8').trim());
    return { total: origin + paint - exec, beforePage: origin - exec };
  } finally {
    await app.close();
  }
}

async function series(label: string, freshProfile: boolean): Promise<void> {
  const times: number[] = [];
  const beforePage: number[] = [];
  const shared = makeHome();
  try {
    for (let i = 0; i < runs; i++) {
      const home = freshProfile ? makeHome() : shared;
      try {
        const run = await launchOnce(home);
        times.push(run.total);
        beforePage.push(run.beforePage);
      } finally {
        if (freshProfile) removeHome(home);
      }
    }
  } finally {
    removeHome(shared);
  }
  const shown = times.map((t) => t.toFixed(0)).join(', ');
  console.log(`exec -> first render, ${label}: median ${median(times).toFixed(0)} ms over ${runs} runs (${shown})`);
  console.log(`  of which exec -> the page's navigation start: median ${median(beforePage).toFixed(0)} ms`);
}

try {
  const mib = (bytes: number) => `${(bytes / 1048576).toFixed(2)} MiB (${bytes} bytes)`;
  console.log(`executable ${appBinary}: ${mib(statSync(appBinary).size)}`);
  const stripped = join(scratch, 'tessaline-stripped');
  execFileSync('strip', ['-o', stripped, appBinary]);
  console.log(`executable without debugging symbols: ${mib(statSync(stripped).size)}`);
  await launchOnce(makeHome()); // warm the system's file cache; not counted
  await series('new profile', true);
  await series('existing profile', false);
} finally {
  await stopDisplay();
  rmSync(scratch, { recursive: true, force: true });
}
