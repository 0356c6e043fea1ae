// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { feedbackConfig } from './feedbackConfig';
import { QaidFeedback, setQaidPageCapture } from './feedbackEmbed';
import { keepConsoleCalls, keptConsoleCalls } from './feedbackEmbedRecords';
import { fittedSize } from './feedbackEmbedScreenshot';

const settle = async () => {
  for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
};

function addSlot() {
  const slot = document.createElement('div');
  slot.setAttribute('data-qaid-slot', '');
  document.body.append(slot);
  return slot;
}

/** A picture as the page capture hands it over, encoded as the web view would. */
function fakePicture(width = 800, height = 600) {
  return { width, height, toDataURL: (type: string, quality: number) => `data:${type};q=${quality};base64,AAAA` } as unknown as HTMLCanvasElement;
}

afterEach(() => {
  document.body.innerHTML = '';
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('QaidFeedback', () => {
  it('puts its host with an open shadow root and the marked buttons into the container, and takes all away on destroy', () => {
    const slot = addSlot();
    const before = console.warn;
    const embed = new QaidFeedback(feedbackConfig({ kind: 'webview' }));
    const host = slot.querySelector<HTMLElement>('[data-qaid-embed]')!;
    expect(host.style.display).toBe('contents');
    const buttons = [...host.shadowRoot!.querySelectorAll('button')];
    expect(buttons.map((b) => b.className)).toEqual([
      'qaid-btn-structural qaid-theme-neon qaid-btn-up qaid-size-small',
      'qaid-btn-structural qaid-theme-neon qaid-btn-down qaid-size-small',
    ]);
    expect(host.shadowRoot!.querySelector('style')!.textContent).toContain(feedbackConfig({ kind: 'webview' }).css);
    expect(console.warn).not.toBe(before);
    embed.destroy();
    expect(document.querySelector('[data-qaid-embed]')).toBeNull();
    expect(console.warn).toBe(before);
  });

  it('adds the record button only where the web view can share and record the screen', () => {
    const slot = addSlot();
    vi.stubGlobal('MediaRecorder', class {});
    Object.defineProperty(navigator, 'mediaDevices', { value: { getDisplayMedia: async () => ({}) }, configurable: true });
    new QaidFeedback(feedbackConfig({ kind: 'webview' }));
    new QaidFeedback({ ...feedbackConfig({ kind: 'webview' }), captureVideo: false });
    const hosts = [...slot.querySelectorAll('[data-qaid-embed]')];
    expect(hosts.map((h) => h.shadowRoot!.querySelectorAll('button.qaid-btn-record').length)).toEqual([1, 0]);
    Object.defineProperty(navigator, 'mediaDevices', { value: undefined, configurable: true });
  });

  it('posts the feedback record of a press, then the message the user wrote', async () => {
    addSlot();
    const requests: Array<{ url: string; method: string; body: string }> = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      requests.push({ url, method: init.method!, body: String(init.body) });
      return new Response(JSON.stringify({ id: 'f-1' }), { status: 201 });
    });
    setQaidPageCapture(async (_doc, skip) => {
      const overlay = document.createElement('div');
      overlay.setAttribute('data-qaid-overlay', '');
      expect([skip(document.querySelector('[data-qaid-embed]')!), skip(overlay), skip(document.body)]).toEqual([true, true, false]);
      return fakePicture();
    });
    // The plain page configuration sends at once, without the annotation step.
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const embed = new QaidFeedback({ ...feedbackConfig({ kind: 'web' }), apiKey: 'k'.repeat(25), endpoint: 'http://localhost:9/api/feedback' });
    console.error('disk full', new Error('boom'));
    document.querySelector('[data-qaid-embed]')!.shadowRoot!.querySelector<HTMLButtonElement>('.qaid-btn-down')!.click();
    await settle();

    expect(requests).toHaveLength(1);
    expect([requests[0].url, requests[0].method]).toEqual(['http://localhost:9/api/feedback', 'POST']);
    const record = JSON.parse(requests[0].body);
    expect(Object.keys(record)).toEqual([
      'feedbackType', 'pageUrl', 'apiKey', 'elementSelector', 'elementText', 'consoleErrors', 'screenWidth', 'screenHeight',
      'clickX', 'clickY', 'scrollX', 'scrollY', 'screenshot', 'visitorId', 'elementBounds', 'userAgent',
    ]);
    expect(record).toMatchObject({
      feedbackType: 'down',
      pageUrl: location.href,
      apiKey: 'k'.repeat(25),
      elementSelector: null,
      elementBounds: null,
      screenshot: 'data:image/webp;q=0.8;base64,AAAA',
      visitorId: localStorage.getItem('qaid_visitor_id'),
      userAgent: navigator.userAgent,
    });
    expect(record.consoleErrors).toEqual([{ message: 'disk full Error: boom', timestamp: expect.any(Number), level: 'error' }]);

    const box = document.querySelector('[data-qaid-overlay]')!.shadowRoot!;
    box.querySelector('textarea')!.value = '  The page went blank.  ';
    box.querySelector<HTMLButtonElement>('.qaid-btn-submit')!.click();
    await settle();
    expect(requests.slice(1)).toEqual([{ url: 'http://localhost:9/api/feedback/f-1', method: 'PATCH', body: '{"message":"The page went blank."}' }]);
    embed.destroy();
    expect(document.querySelector('[data-qaid-overlay]')).toBeNull();
  });
});

describe('a screen recording', () => {
  it('disables the thumbs while it records, then posts the video with its fields to the recording endpoint', async () => {
    addSlot();
    const stopped: string[] = [];
    const track = Object.assign(new EventTarget(), { stop: () => stopped.push('track') });
    class FakeRecorder extends EventTarget {
      static isTypeSupported = (type: string) => type === 'video/webm';
      state = 'inactive';
      mimeType = 'video/webm';
      start() {
        this.state = 'recording';
      }
      stop() {
        this.state = 'inactive';
        const chunk = Object.assign(new Event('dataavailable'), { data: new Blob([new Uint8Array(7)], { type: 'video/webm' }) });
        this.dispatchEvent(chunk);
        this.dispatchEvent(new Event('stop'));
      }
    }
    vi.stubGlobal('MediaRecorder', FakeRecorder);
    Object.defineProperty(navigator, 'mediaDevices', {
      value: { getDisplayMedia: async () => ({ getTracks: () => [track] }) },
      configurable: true,
    });
    const posted: Array<{ url: string; form: FormData }> = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      posted.push({ url, form: init.body as FormData });
      return new Response(JSON.stringify({ id: 'r-1' }), { status: 201 });
    });
    const embed = new QaidFeedback({ ...feedbackConfig({ kind: 'webview' }), apiKey: 'k'.repeat(25), endpoint: 'http://localhost:9/api/feedback' });
    const root = document.querySelector('[data-qaid-embed]')!.shadowRoot!;
    const thumbs = () => [...root.querySelectorAll<HTMLButtonElement>('.qaid-btn-up, .qaid-btn-down')].map((b) => b.disabled);
    root.querySelector<HTMLButtonElement>('.qaid-btn-record')!.click();
    await settle();
    expect(thumbs()).toEqual([true, true]);

    const overlay = () => document.querySelector('[data-qaid-overlay]')!.shadowRoot!;
    overlay().querySelector<HTMLButtonElement>('.qaid-btn-stop')!.click();
    await settle();
    overlay().querySelector('textarea')!.value = ' It jumped. ';
    overlay().querySelector<HTMLButtonElement>('.qaid-btn-submit')!.click();
    await settle();
    expect(posted.map((p) => p.url)).toEqual(['http://localhost:9/api/feedback/video']);
    const form = posted[0].form;
    const video = form.get('video') as Blob;
    expect([form.get('apiKey'), form.get('message'), form.get('networkErrors'), video.size, video.type]).toEqual([
      'k'.repeat(25),
      'It jumped.',
      '[]',
      7,
      'video/webm',
    ]);
    expect(stopped).toEqual(['track']);
    expect(thumbs()).toEqual([false, false]);
    embed.destroy();
    Object.defineProperty(navigator, 'mediaDevices', { value: undefined, configurable: true });
  });
});

describe('what the embed keeps and sends', () => {
  it('keeps the latest console calls at three levels and passes them on', () => {
    const passed: unknown[][] = [];
    const target = { error: (...a: unknown[]) => passed.push(a), warn: () => {}, log: () => {} } as unknown as Console;
    let clock = 0;
    const kept = keepConsoleCalls(target, () => ++clock);
    for (let i = 0; i < keptConsoleCalls + 5; i++) target.error('e', i);
    target.warn({ a: 1 });
    target.log(null, 2);
    expect(passed).toHaveLength(keptConsoleCalls + 5);
    const calls = kept.calls();
    expect(calls).toHaveLength(keptConsoleCalls);
    expect(calls.slice(-3)).toEqual([
      { message: `e ${keptConsoleCalls + 4}`, timestamp: keptConsoleCalls + 5, level: 'error' },
      { message: '{"a":1}', timestamp: keptConsoleCalls + 6, level: 'warn' },
      { message: 'null 2', timestamp: keptConsoleCalls + 7, level: 'log' },
    ]);
    kept.stop();
    target.error('after');
    expect(kept.calls()).toHaveLength(keptConsoleCalls);
  });

  it.each([
    [800, 600, 800, 600],
    [2560, 1600, 1280, 800],
    [1920, 1200, 1280, 800],
    [3000, 800, 1280, 341],
    [1000, 2000, 400, 800],
  ])('sends a %ix%i screenshot at %ix%i', (width, height, sentWidth, sentHeight) => {
    expect(fittedSize(width, height)).toEqual({ width: sentWidth, height: sentHeight });
  });
});
