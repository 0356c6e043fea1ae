// Waiting on things outside the page (files, the stand-in's records, the X windows); a
// condition inside the page is waited on with `app.waitFor`.
import { existsSync, readFileSync } from 'node:fs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `find` (sync or async) until it answers something truthy and answers that; fails after `timeoutMs`, naming `what` (text, or a function giving it then). */
export async function eventually(find, what, timeoutMs = 30000, intervalMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const found = await find();
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${typeof what === 'function' ? what() : what}`);
    await sleep(intervalMs);
  }
}

/** Polls `check` (sync or async) until it answers true or `timeoutMs` has passed, without failing: the caller asserts what came of it. */
export async function waitUntil(check, timeoutMs = 30000, intervalMs = 100) {
  const end = Date.now() + timeoutMs;
  while (!(await check()) && Date.now() < end) await sleep(intervalMs);
}

/**
 * The lines a stand-in program has finished writing to `path` so far: a shell's `>>` makes the
 * file before it writes, so a file that exists may not hold its line yet.
 */
export function linesWritten(path) {
  if (!existsSync(path)) return [];
  const text = readFileSync(path, 'utf8');
  return text.slice(0, text.lastIndexOf('\n') + 1).split('\n').filter((line) => line !== '');
}
