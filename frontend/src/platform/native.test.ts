// @vitest-environment happy-dom
// @vitest-environment-options {"settings":{"navigation":{"disableMainFrameNavigation":true,"disableChildFrameNavigation":true,"disableChildPageNavigation":true,"disableFallbackToSetURL":true}}}
// The page side of the command channel: the real document-start script, run in a DOM with a
// stand-in for the native message handler, and the platform wrapper over it.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { errorText, invoke, isNative, listen, NativeUnavailableError, opensWaitingAtStart } from './native';

const source = readFileSync(resolve(__dirname, '../../../src/host/page/page_scripts.js'), 'utf8');
const KEY = 'launch-key-for-tests';
const ORIGIN = window.location.origin;

type Message = { key: string; name: string; args: string; top: boolean };
let sent: Message[];
let answer: (m: Message) => string;

function install(origin = ORIGIN) {
  const script = source.replace('@LAUNCH_KEY@', KEY).replace('@APP_ORIGIN@', origin).replace('@OPENS_WAITING@', 'true');
  new Function(script).call(window);
}

beforeEach(() => {
  sent = [];
  answer = () => 'jnull';
  (window as unknown as { webkit: unknown }).webkit = {
    messageHandlers: {
      tessaline: {
        postMessage: (m: Message) => {
          sent.push(m);
          return Promise.resolve(answer(m));
        },
      },
    },
  };
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('a page of another origin', () => {
  it('gets no channel and keeps its own alert', () => {
    const alert = window.alert;
    install('tessaline://localhost');
    expect(isNative()).toBe(false);
    expect(window.alert).toBe(alert);
  });
});

describe('the command channel', () => {
  beforeEach(() => {
    if (isNative()) return;
    install();
  });

  it('tells whether files were waiting to be opened when the page was made', () => {
    expect(opensWaitingAtStart()).toBe(true);
  });

  it('sends the name, the JSON record and the launch key', async () => {
    answer = () => 'j{"ok":[1,2]}';
    await expect(invoke('read_text_file', { path: '/tmp/a b.fountain' })).resolves.toEqual({ ok: [1, 2] });
    expect(sent.at(-1)).toMatchObject({ key: KEY, name: 'read_text_file', args: '{"path":"/tmp/a b.fountain"}', top: true });
  });

  it.each([
    ['j[]', []],
    ['jnull', null],
    ['j"text"', 'text'],
  ])('decodes the JSON reply %s', async (reply, value) => {
    answer = () => reply;
    await expect(invoke('x')).resolves.toEqual(value);
  });

  it('hands raw bytes over as an ArrayBuffer', async () => {
    answer = () => 'bAP8HgAA=';
    const result = await invoke<ArrayBuffer>('read_binary_file', { path: 'x' });
    expect(result).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(result)]).toEqual([0, 255, 7, 128, 0]);
  });

  it('rejects with the one-line error text', async () => {
    answer = (m) => `eCommand ${m.name} not found`;
    const reason = await invoke('Read_text_file').catch((e: unknown) => e);
    expect(reason).toBe('Command Read_text_file not found');
    expect(errorText(reason)).toBe('Command Read_text_file not found');
  });

  it('sends byte arrays as base64 ahead of the JSON of the rest of the record', async () => {
    const view = new Uint8Array([9, 0, 255, 7, 9]).subarray(1, 4);
    const record = JSON.parse('{"__proto__":[1,2],"note":"x"}');
    const cases: [Record<string, unknown>, string][] = [
      [{ path: 'p', bytes: [0, 255, 7] }, '\u0001["bytes"]\nAP8H\n{"path":"p"}'],
      [{ bytes: new Uint8Array([0, 255, 7]), path: 'p' }, '\u0001["bytes"]\nAP8H\n{"path":"p"}'],
      [{ bytes: view }, '\u0001["bytes"]\nAP8H\n{}'],
      [{ bytes: new Uint8Array(0) }, '\u0001["bytes"]\n\n{}'],
      [{ a: [1], jobName: 'Pilot', b: [2, 3] }, '\u0001["a","b"]\nAQ==\nAgM=\n{"jobName":"Pilot"}'],
      [record, '\u0001["__proto__"]\nAQI=\n{"note":"x"}'],
    ];
    for (const [args, text] of cases) {
      await invoke('write_binary_file', args);
      expect(sent.at(-1)?.args).toBe(text);
    }
  });

  it.each([
    ['a fraction', [1, 1.5]],
    ['a negative', [-1]],
    ['256', [0, 256]],
    ['NaN', [NaN]],
    ['a numeric text', [1, '2']],
    ['a hole', [1, , 3]],
    ['an empty array', []],
    ['a nested array', [[1]]],
    ['texts', ['a.fountain']],
  ])('an array holding %s travels as JSON, as always', async (_, bytes) => {
    await invoke('write_binary_file', { path: 'p', bytes });
    expect(sent.at(-1)?.args).toBe(JSON.stringify({ path: 'p', bytes }));
  });

  it('a record that is not a plain object travels as its JSON', async () => {
    const when = new Date(0);
    for (const args of [[1, 2], when, JSON.parse('{"__proto__":"kept"}')]) {
      await invoke('x', args as Record<string, unknown>);
      expect(sent.at(-1)?.args).toBe(JSON.stringify(args));
    }
  });

  it('delivers events to each listener until it stops listening', () => {
    const dispatch = (window as unknown as { __TESSALINE_DISPATCH__: (e: string, p: unknown) => void }).__TESSALINE_DISPATCH__;
    const seen: unknown[] = [];
    const other: unknown[] = [];
    const stop = listen<string[]>('tessaline://open-files', (paths) => seen.push(paths));
    listen('deep-link://new-url', (url) => other.push(url));
    const failing = listen('tessaline://open-files', () => {
      throw new Error('a failing listener');
    });
    vi.useFakeTimers();
    dispatch('tessaline://open-files', ['/a.fountain']);
    stop();
    stop();
    dispatch('tessaline://open-files', ['/b.fountain']);
    failing();
    vi.useRealTimers();
    expect(seen).toEqual([['/a.fountain']]);
    expect(other).toEqual([]);
  });

  it('routes alert and confirm to the dialog facility; confirm answers a promise', async () => {
    answer = (m) => (m.name === 'plugin:dialog|message' ? 'jtrue' : 'jnull');
    window.alert('Saved.');
    const chosen = (window.confirm as unknown as (m: string) => Promise<boolean>)('Quit Tessaline?');
    await expect(chosen).resolves.toBe(true);
    expect(sent.map((m) => [m.name, JSON.parse(m.args).message, JSON.parse(m.args).buttons])).toEqual([
      ['plugin:dialog|message', 'Saved.', 'Ok'],
      ['plugin:dialog|message', 'Quit Tessaline?', 'OkCancel'],
    ]);
  });

  it.each([
    // [href, target, modifiers, handled by the page, expected to open]
    ['https://example.com/a', '_blank', {}, false, true],
    ['mailto:writer@example.com', '_blank', {}, false, true],
    ['tel:+15550100', '', { ctrlKey: true }, false, true],
    ['http://example.com/', '', { shiftKey: true }, false, true],
    ['https://example.com/', '', {}, false, false],
    ['https://example.com/', '_blank', { metaKey: true }, false, false],
    ['https://example.com/', '_blank', { altKey: true }, false, false],
    ['https://example.com/', '_blank', {}, true, false],
    ['file:///etc/passwd', '_blank', {}, false, false],
    ['javascript:alert(1)', '_blank', {}, false, false],
  ] as const)('link %s target=%s %o page-handled=%s opens=%s', (href, target, modifiers, handled, opens) => {
    const link = document.createElement('a');
    link.href = href;
    link.target = target;
    const inner = document.createElement('span');
    link.append(inner);
    document.body.append(link);
    if (handled) link.addEventListener('click', (e) => e.preventDefault());
    inner.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...modifiers }));
    link.remove();
    const opened = sent.filter((m) => m.name === 'plugin:opener|open_url').map((m) => JSON.parse(m.args).url);
    expect(opened).toEqual(opens ? [new URL(href).href] : []);
  });
});

describe('again and outside the program', () => {
  it('a second run of the script leaves the channel in place', () => {
    const first = window.__TESSALINE__;
    install();
    expect(window.__TESSALINE__).toBe(first);
  });

  it('invoke and listen fail clearly without a channel', async () => {
    vi.stubGlobal('window', {});
    await expect(invoke('take_pending_opens')).rejects.toBeInstanceOf(NativeUnavailableError);
    expect(() => listen('e', () => {})).toThrow(/not available/);
    expect(opensWaitingAtStart()).toBe(false);
    vi.unstubAllGlobals();
  });
});
