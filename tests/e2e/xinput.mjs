// X-level helpers for the end-to-end suites: the display a started program runs on, its
// top-level windows as X sees them, and real key presses through the x_keys helper (XTest),
// which reach GTK itself (menu accelerators, F10 for the menu bar, dialog buttons).
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { eventually } from './polling.mjs';
import { appBinary } from './webdriver.mjs';

/** The key-press helper built beside the program (tests/native/facilities/x_keys.cpp). */
export const xKeys = join(dirname(appBinary), 'tests', 'native', 'facilities', 'x_keys');

/** True when real key presses can be sent. */
export function canPressKeys() {
  return existsSync(xKeys);
}

/** The X display of the program started with `home`, read from its environment; undefined once it has ended. */
export function displayOf(home) {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() !== 'tessaline') continue;
      const env = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (env.includes(`HOME=${home}`)) return env.find((e) => e.startsWith('DISPLAY='))?.slice(8);
    } catch {
      /* gone or not ours */
    }
  }
  return undefined;
}

/** The top-level X windows of `display`: how many, and the names of those that have one. */
export function topWindows(display) {
  const tree = execFileSync('xwininfo', ['-root', '-children', '-display', display]).toString();
  const lines = tree.split('\n').filter((l) => /^\s+0x[0-9a-f]+ /.test(l));
  return { count: lines.length, names: lines.map((l) => (l.match(/0x[0-9a-f]+ "(.*)": \(/) ?? [])[1]).filter(Boolean) };
}

/** Presses each combination in turn ("Control_L+n", "F10", "Up", "Return": X keysym names). */
export function pressKeys(display, ...combos) {
  execFileSync(xKeys, [display, ...combos]);
}

/** Asks the top-level window named `name` to close, as a window manager's close button does. */
export function askToClose(display, name) {
  execFileSync(xKeys, [display, '--close', name]);
}

/** How many top-level windows of `display` are on screen (a menu's popup is one while it is open). */
export function shownWindowCount(display) {
  const tree = execFileSync('xwininfo', ['-root', '-children', '-display', display]).toString();
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => m[1]);
  return ids.filter((id) => {
    try {
      return /Map State: IsViewable/.test(execFileSync('xwininfo', ['-id', id, '-display', display]).toString());
    } catch {
      return false; // gone meanwhile
    }
  }).length;
}

/**
 * Opens the window's menu bar with F10 and waits until its menu is on screen. The web view sees
 * the key first and hands it back to GTK only after its page has had it, so on a busy machine
 * the keys pressed next would otherwise reach the page before the menu opens.
 */
export async function openMenuBar(display, timeoutMs = 30000) {
  const before = shownWindowCount(display);
  pressKeys(display, 'F10');
  await shownWindowsBecome(display, (count) => count > before, 'the menu bar to open on F10', timeoutMs);
  return before;
}

/** Waits until the count of windows on screen passes `check` (a menu closed: back to the count before it). */
export async function shownWindowsBecome(display, check, what, timeoutMs = 30000) {
  await eventually(() => check(shownWindowCount(display)), what, timeoutMs, 50);
}
