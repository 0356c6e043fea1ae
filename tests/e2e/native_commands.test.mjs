// The program's own commands from the page of the real window: a save and a read through the
// command channel, a facility call the access policy refuses, and a second start of the
// program handing its files to the running window and ending with exit code 0.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { inPage } from './pageChannel.mjs';
import { appBinary, appForSuite, stopDisplay } from './webdriver.mjs';

after(stopDisplay);

// The environment of the running program started with `home` (its display and folders), so a
// later start can be made exactly as the user's desktop would make it.
function environmentOf(home) {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() !== 'tessaline') continue;
      const entries = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean);
      const env = Object.fromEntries(entries.map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]));
      if (env.HOME === home) return env;
    } catch {
      /* gone or not ours */
    }
  }
  throw new Error(`no running program with HOME=${home}`);
}

describe('the native commands in the real window', () => {
  const suite = appForSuite();

  test('a script written from the page reads back unchanged and lands on disk', async () => {
    const path = join(suite.home, 'Pilot.fountain');
    const text = 'Title: Pilot\n\nINT. KITCHEN - NIGHT\n\nAnn looks up. «Café?»\n';
    const result = await inPage(
      suite.app,
      `const [path, text] = args;
       const wrote = await t.invoke('write_text_file', { path, contents: text });
       const read = await t.invoke('read_text_file', { path });
       const exists = await t.invoke('path_exists', { path });
       return { wrote, read, exists };`,
      path,
      text,
    );
    assert.deepEqual(result, { wrote: null, read: text, exists: true });
    assert.equal(readFileSync(path, 'utf8'), text);
    assert.deepEqual(readdirSync(suite.home).filter((n) => n.endsWith('.tessaline-tmp')), []);
  });

  test('bytes come back as an ArrayBuffer and bad bytes are refused before writing', async () => {
    const path = join(suite.home, 'doc.pdf');
    const result = await inPage(
      suite.app,
      `const [path] = args;
       await t.invoke('write_binary_file', { path, bytes: [37, 80, 68, 70, 0, 255] });
       const back = await t.invoke('read_binary_file', { path });
       const refused = [];
       for (const bad of [1.5, -1, 256]) {
         refused.push(await t.invoke('write_binary_file', { path, bytes: [1, bad] }).then(() => 'written', String));
       }
       return { kind: Object.prototype.toString.call(back), bytes: Array.from(new Uint8Array(back)), refused };`,
      path,
    );
    assert.deepEqual(result.bytes, [37, 80, 68, 70, 0, 255]);
    assert.equal(result.kind, '[object ArrayBuffer]');
    const reasons = ['invalid type: floating point `1.5`, expected u8', 'invalid value: integer `-1`, expected u8',
      'invalid value: integer `256`, expected u8'];
    assert.deepEqual(result.refused, reasons.map((r) => `invalid args \`bytes\` for command \`write_binary_file\`: ${r}`));
    assert.deepEqual([...readFileSync(path)], [37, 80, 68, 70, 0, 255]);
  });

  test('a megabyte of every byte value, from an array and from a Uint8Array, lands on disk exactly', async () => {
    const result = await inPage(
      suite.app,
      `const [home] = args;
       const bytes = Array.from({ length: 1 << 20 }, (_, i) => (i * 31 + (i >> 8)) & 255);
       await t.invoke('write_binary_file', { path: home + '/array.bin', bytes });
       await t.invoke('write_binary_file', { path: home + '/typed.bin', bytes: Uint8Array.from(bytes).subarray(1) });
       const back = new Uint8Array(await t.invoke('read_binary_file', { path: home + '/array.bin' }));
       return { same: back.length === bytes.length && back.every((b, i) => b === bytes[i]) };`,
      suite.home,
    );
    assert.deepEqual(result, { same: true });
    const expected = Buffer.from(Array.from({ length: 1 << 20 }, (_, i) => (i * 31 + (i >> 8)) & 255));
    assert.ok(readFileSync(join(suite.home, 'array.bin')).equals(expected));
    assert.ok(readFileSync(join(suite.home, 'typed.bin')).equals(expected.subarray(1)));
  });

  test('closing the window through the window facility is not allowed', async () => {
    const result = await inPage(suite.app, `return await t.invoke('plugin:window|close', {}).then(() => 'closed', String);`);
    assert.match(result, /Command plugin:window\|close not allowed by ACL/);
    assert.equal(await suite.app.execute('return document.visibilityState'), 'visible');
  });

  test('a command name is read whole: a NUL inside it neither cuts it nor gets past the policy', async () => {
    const path = join(suite.home, 'Nul.fountain');
    writeFileSync(path, 'INT. HOUSE - DAY\n');
    const result = await inPage(
      suite.app,
      `const [path] = args;
       const refused = (p) => p.then((v) => 'ran: ' + JSON.stringify(v), String);
       return {
         command: await refused(t.invoke('read_text_file\\u0000x', { path })),
         facility: await refused(t.invoke('plugin:window|set_title\\u0000x', { title: 'Taken' })),
       };`,
      path,
    );
    assert.deepEqual(result, {
      command: 'Command read_text_file\u0000x not found',
      facility: 'Command plugin:window|set_title\u0000x not allowed by ACL',
    });
  });

  // Starts the program again with `args` in the suite's home, as the user's desktop would, and
  // answers the paths of every open-files event the running window received for it.
  async function laterStart(args, env) {
    const { app, home } = suite;
    await app.execute(
      `window.__opened = []; window.__stopOpened = window.__TESSALINE__.listen('tessaline://open-files', (p) => window.__opened.push(p));`,
    );
    const later = spawnSync(appBinary, args, { cwd: home, env, timeout: 20000, encoding: 'utf8' });
    assert.equal(later.status, 0, `the later start ended with ${later.status} ${later.signal ?? ''} ${later.error ?? ''}: ${later.stderr}`);
    await app.waitFor('return window.__opened.length > 0', { what: 'the open-files event' });
    await new Promise((r) => setTimeout(r, 300));
    return app.execute('window.__stopOpened(); return window.__opened');
  }

  test('a second start hands its two files over in one event and ends with exit code 0', async () => {
    const { home } = suite;
    writeFileSync(join(home, 'First.fountain'), 'INT. HOUSE - DAY\n');
    writeFileSync(join(home, 'Second.fountain'), 'EXT. YARD - NIGHT\n');
    // One path relative to the later start's own working folder, one absolute.
    const opened = await laterStart(['First.fountain', join(home, 'Second.fountain')], environmentOf(home));
    assert.deepEqual(opened, [[join(home, 'First.fountain'), join(home, 'Second.fountain')]]);
  });

  test('a second start where no display can be opened still hands its file over', async () => {
    const { home } = suite;
    writeFileSync(join(home, 'Third.fountain'), 'INT. BARN - DAY\n');
    const { DISPLAY, WAYLAND_DISPLAY, ...env } = environmentOf(home);
    assert.ok(DISPLAY || WAYLAND_DISPLAY, 'the running window has a display');
    const opened = await laterStart(['Third.fountain'], env);
    assert.deepEqual(opened, [[join(home, 'Third.fountain')]]);
  });
});
