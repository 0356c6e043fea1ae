// A window left alone does no work: on the welcome screen and in the editor after typing, once the
// page has settled, no animation keeps running, no animation-frame loop keeps rescheduling itself and
// no timer chain keeps polling; and the editor's hidden field, whose invisible caret the web view
// blinks while it has the focus, is painted in a layer of its own so a blink repaints only that field.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { appForSuite, stopDisplay } from './webdriver.mjs';
import { openUntitled, typing } from './editorInput.mjs';

after(stopDisplay);

// Watches the page for `windowMs`: the animation frames and timers asked for in that time (the
// page's own frame, timer and interval functions wrapped for the while) and the animations running
// at its end, described by what they run on.
const watchScript = `
  const done = arguments[arguments.length - 1];
  const windowMs = arguments[0];
  const seen = { frames: 0, timers: [], intervals: [] };
  const w = window;
  const raf = w.requestAnimationFrame, timeout = w.setTimeout, interval = w.setInterval;
  w.requestAnimationFrame = function (run) { seen.frames++; return raf.call(w, run); };
  w.setTimeout = function (run, ms, ...rest) { seen.timers.push(ms ?? 0); return timeout.call(w, run, ms, ...rest); };
  w.setInterval = function (run, ms, ...rest) { seen.intervals.push(ms ?? 0); return interval.call(w, run, ms, ...rest); };
  timeout.call(w, () => {
    w.requestAnimationFrame = raf; w.setTimeout = timeout; w.setInterval = interval;
    const running = document.getAnimations().filter((a) => a.playState === 'running').map((a) => {
      const target = a.effect && a.effect.target;
      return (a.animationName || a.transitionProperty || 'script animation') + ' on ' +
        (target ? target.tagName.toLowerCase() + (target.className ? '.' + String(target.className).split(' ').join('.') : '') : 'nothing');
    });
    done({ ...seen, running });
  }, windowMs);`;

/**
 * The page's work in the first quiet window of 2 s within 20 s: one-shot work after a key (the
 * change report, the key sounds' opening) ends, so a window that never comes quiet is a loop.
 */
async function settledWork(app) {
  let last;
  for (let round = 0; round < 10; round++) {
    last = await app.executeAsync(watchScript, 2000);
    if (last.frames === 0 && last.timers.length === 0 && last.intervals.length === 0 && last.running.length === 0) break;
  }
  return last;
}

const quiet = { frames: 0, timers: [], intervals: [], running: [] };

describe('a window left alone', () => {
  const suite = appForSuite({ ready: 'return document.querySelector(\'[data-testid="welcome-new"]\') !== null', what: 'the welcome screen' });

  test('on the welcome screen runs no animation, frame loop or polling timer', async () => {
    assert.deepEqual(await settledWork(suite.app), quiet);
  });

  test('in the editor after typing runs none either, and blinks its hidden caret in a layer of its own', async () => {
    const { app } = suite;
    await openUntitled(app);
    await app.actions([typing('INT. HOUSE - DAY\uE007Bob waits.')]);
    await app.waitFor(`return [...document.querySelectorAll('[data-line-kind]')].some((x) => x.textContent === 'Bob waits.')`, {
      what: 'the typed script',
    });
    assert.deepEqual(await settledWork(app), quiet);
    const field = await app.execute(`const f = document.querySelector('[data-testid="editor-input"]');
      return { focused: document.activeElement === f, layer: getComputedStyle(f).willChange };`);
    assert.deepEqual(field, { focused: true, layer: 'transform' });
  });
});
