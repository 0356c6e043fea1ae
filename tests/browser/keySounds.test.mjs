// The key-sound player in a real audio engine: Chromium's offline audio context renders the
// strikes through the player's own output chain (buffers, gains, the compressor, panning).
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { build } from 'esbuild';
import { startBrowser } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The player, bundled for a page, as the global `KeySounds`. */
async function playerBundle() {
  const entry = `
    export { KeySoundPlayer } from './frontend/src/keysounds/keySoundPlayer';
    export { defaultKeySounds, editActive, selectTheme } from './frontend/src/keysounds/keySoundSettings';
    export { workerRendering } from './frontend/src/keysounds/strikeRendering';
  `;
  const result = await build({
    stdin: { contents: entry, resolveDir: repo, loader: 'ts' },
    bundle: true,
    format: 'iife',
    globalName: 'KeySounds',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text;
}

/** The rendering worker, bundled as a classic worker script. */
async function workerBundle() {
  const result = await build({
    entryPoints: [join(repo, 'frontend/src/keysounds/keySoundWorker.ts')],
    bundle: true,
    format: 'iife',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text;
}

/** Peak and energy of each channel of what the player renders offline for one preview. */
async function renderPreview({ theme, kind, stage, worker }) {
  const { KeySoundPlayer, defaultKeySounds, editActive, selectTheme, workerRendering } = globalThis.KeySounds;
  const settings = editActive(selectTheme(defaultKeySounds, theme), { stage });
  const offline = new OfflineAudioContext(2, 48000 * 2, 48000);
  const rendering = worker ? workerRendering(new Worker(URL.createObjectURL(new Blob([worker])))) : undefined;
  // The strike is rendered after the call returns (on the worker when there is one) and started
  // then: the rendering waits until a source is started (or 20 s on a very busy machine).
  let started;
  const startedOnce = new Promise((done) => (started = done));
  const createBufferSource = offline.createBufferSource.bind(offline);
  offline.createBufferSource = () => {
    const source = createBufferSource();
    const start = source.start.bind(source);
    source.start = (...when) => {
      start(...when);
      started();
    };
    return source;
  };
  const player = new KeySoundPlayer(() => settings, { audioContext: () => offline, rendering });
  player.preview(kind);
  await Promise.race([startedOnce, new Promise((done) => setTimeout(done, 20000))]);
  return offline.startRendering().then((buffer) =>
    [0, 1].map((channel) => {
      const data = buffer.getChannelData(channel);
      let peak = 0;
      let energy = 0;
      for (const s of data) {
        peak = Math.max(peak, Math.abs(s));
        energy += s * s;
      }
      return { peak, energy, finite: data.every(Number.isFinite) };
    }),
  );
}

describe('the key-sound player in Chromium', () => {
  let browser;
  let page;
  let worker;
  before(async () => {
    worker = await workerBundle();
    browser = await startBrowser();
    page = await browser.context.newPage();
    await page.addScriptTag({ content: await playerBundle() });
  });
  after(async () => browser?.close());

  test('plays a letter through both channels, audible and within full scale after the compressor, rendered in the page or on a worker', async () => {
    for (const [stage, where] of [['3d', undefined], ['stereo', undefined], ['3d', worker], ['stereo', worker]]) {
      const name = `${stage}${where ? ' on a worker' : ''}`;
      const [left, right] = await page.evaluate(renderPreview, { theme: 'manual', kind: 'char', stage, worker: where });
      for (const channel of [left, right]) {
        assert.ok(channel.finite, `${name}: every sample is a number`);
        assert.ok(channel.peak > 0.02 && channel.peak <= 1, `${name}: the letter peaks at ${channel.peak}`);
      }
    }
  });

  test('pans a stereo-stage backspace (far right on the keyboard) to the right', async () => {
    const [left, right] = await page.evaluate(renderPreview, { theme: 'button', kind: 'backspace', stage: 'stereo' });
    assert.ok(right.energy > left.energy * 1.5, `right ${right.energy} against left ${left.energy}`);
  });
});
