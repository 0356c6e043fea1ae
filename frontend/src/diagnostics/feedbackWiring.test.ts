// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { builtInFeedbackSettings, feedbackConfig, type FeedbackConfig } from './feedbackConfig';
import {
  createFeedbackWiring,
  firstRetryMs,
  type FeedbackEmbedModule,
  type FeedbackWindow,
  type FeedbackWiring,
  type FeedbackWiringDeps,
} from './feedbackWiring';

const linuxAgent = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)';

/** An embed that does what the wiring relies on: a host with an open shadow root in the container. */
class FakeEmbed {
  static made: FakeEmbed[] = [];
  readonly host: HTMLElement;
  destroyed = false;
  constructor(readonly config: FeedbackConfig) {
    this.host = document.createElement('div');
    this.host.setAttribute('data-qaid-embed', '');
    this.host.attachShadow({ mode: 'open' }).innerHTML = '<button class="qaid-btn-up"></button>';
    document.querySelector(config.container)?.append(this.host);
    FakeEmbed.made.push(this);
  }
  destroy() {
    this.destroyed = true;
    this.host.remove();
  }
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
};

/** A window at the program's page whose history records each replaced address. */
function fakeWindow(replaced: string[] = []): FeedbackWindow & { href: string } {
  const win = {
    href: 'tessaline://localhost/index.html',
    get location() {
      return { href: this.href };
    },
    history: {
      state: { kept: 1 },
      replaceState(_state: unknown, _unused: string, url: string) {
        replaced.push(url);
        win.href = url;
      },
    },
    navigator: { userAgent: linuxAgent, maxTouchPoints: 0 },
  };
  return win;
}

function harness({ failLoads = 0 } = {}) {
  FakeEmbed.made = [];
  const frames: Array<() => void> = [];
  const timers: Array<{ run: () => void; ms: number }> = [];
  const warnings: unknown[][] = [];
  const replaced: string[] = [];
  let loads = 0;
  let gate: Promise<void> = Promise.resolve();
  const win = fakeWindow(replaced);
  const wiring = wiringOf({
    doc: document,
    loadEmbed: async (): Promise<FeedbackEmbedModule> => {
      loads += 1;
      await gate;
      if (loads <= failLoads) throw new Error(`load ${loads} failed`);
      return { QaidFeedback: FakeEmbed };
    },
    loadPageCapture: async () => async () => document.createElement('canvas'),
    loadSettings: async () => builtInFeedbackSettings,
    requestFrame: (run) => frames.push(run),
    setTimeout: (run, ms) => timers.push({ run, ms }),
    warn: (...args) => warnings.push(args),
  });
  return {
    wiring,
    win,
    replaced,
    warnings,
    timers,
    loads: () => loads,
    hold() {
      let open!: () => void;
      gate = new Promise((r) => (open = r));
      return () => open();
    },
    async frame() {
      await flush();
      for (const run of frames.splice(0)) run();
      await flush();
    },
    pendingFrames: () => frames.length,
  };
}

function addSlot(): HTMLElement {
  const slot = document.createElement('div');
  slot.setAttribute('data-qaid-slot', '');
  document.body.append(slot);
  return slot;
}

const wirings: FeedbackWiring[] = [];
afterEach(() => {
  for (const wiring of wirings.splice(0)) wiring.stop();
  document.body.innerHTML = '';
});

/** A wiring that is stopped after its test, so its observer does not see the next test's page. */
function wiringOf(deps: FeedbackWiringDeps): FeedbackWiring {
  const wiring = createFeedbackWiring(deps);
  wirings.push(wiring);
  return wiring;
}

describe('startFeedback', () => {
  it('tags the address, mounts the "webview" configuration into the slot, and a second start changes nothing', async () => {
    const slot = addSlot();
    const h = harness();
    h.wiring.startFeedback('tessaline', h.win);
    await h.frame();
    expect(h.replaced).toEqual(['tessaline://localhost/index.html?app=tessaline-linux']);
    expect(FakeEmbed.made).toHaveLength(1);
    expect(FakeEmbed.made[0].config).toEqual(feedbackConfig({ kind: 'webview', app: 'tessaline', platform: 'linux' }));
    expect(FakeEmbed.made[0].config.feedbackMode).toBe('annotate');
    expect(slot.querySelector('[data-qaid-embed]')).toBe(FakeEmbed.made[0].host);

    h.wiring.startFeedback('tessaline', h.win);
    await h.frame();
    expect(h.replaced).toHaveLength(1);
    expect(FakeEmbed.made).toHaveLength(1);
    expect(FakeEmbed.made[0].destroyed).toBe(false);
  });

  it('with another app id re-tags the address and builds a new embed with equal configuration', async () => {
    addSlot();
    const h = harness();
    h.wiring.startFeedback('tessaline', h.win);
    await h.frame();
    h.wiring.startFeedback('other', h.win);
    await h.frame();
    expect(h.replaced.at(-1)).toBe('tessaline://localhost/index.html?app=other-linux');
    expect(FakeEmbed.made.map((embed) => embed.destroyed)).toEqual([true, false]);
    expect(FakeEmbed.made[1].config).toEqual(FakeEmbed.made[0].config);
    expect(document.querySelectorAll('[data-qaid-embed]')).toHaveLength(1);
  });

  it('never throws, also with an address that cannot be parsed', async () => {
    addSlot();
    const h = harness();
    h.win.href = 'not a url';
    expect(() => h.wiring.startFeedback('tessaline', h.win)).not.toThrow();
    await h.frame();
    expect(h.replaced).toEqual([]);
    expect(FakeEmbed.made).toHaveLength(1);
  });
});

describe('keeping the embed mounted while the page changes', () => {
  it('follows the slot: removed, added again, and replaced within one frame', async () => {
    const first = addSlot();
    const h = harness();
    h.wiring.startFeedback('tessaline', h.win);
    await h.frame();

    first.remove();
    await h.frame();
    expect(FakeEmbed.made[0].destroyed).toBe(true);
    expect(h.wiring.mountedEmbed()).toBeUndefined();

    const second = addSlot();
    await h.frame();
    expect(FakeEmbed.made).toHaveLength(2);
    expect(second.querySelector('[data-qaid-embed]')).toBe(FakeEmbed.made[1].host);

    const third = document.createElement('div');
    third.setAttribute('data-qaid-slot', '');
    second.replaceWith(third);
    await h.frame();
    expect(FakeEmbed.made.map((embed) => embed.destroyed)).toEqual([true, true, false]);
    expect(third.querySelector('[data-qaid-embed]')).toBe(FakeEmbed.made[2].host);
  });

  it('coalesces many changes into one check a frame, and many during a load into one embed', async () => {
    addSlot();
    const h = harness();
    const open = h.hold();
    h.wiring.startFeedback('tessaline', h.win);
    for (let i = 0; i < 50; i++) document.body.append(document.createElement('p'));
    await flush();
    expect(h.pendingFrames()).toBe(1);
    await h.frame();
    for (let i = 0; i < 50; i++) document.body.append(document.createElement('p'));
    await h.frame();
    open();
    await h.frame();
    await h.frame();
    expect(FakeEmbed.made).toHaveLength(1);
    expect(h.loads()).toBe(1);
    expect(document.querySelectorAll('[data-qaid-embed]')).toHaveLength(1);
  });

  it('mounts nothing while a host it did not make is in the page, and nothing without a slot', async () => {
    const stray = document.createElement('div');
    stray.setAttribute('data-qaid-embed', '');
    document.body.append(stray);
    const h = harness();
    h.wiring.startFeedback('tessaline', h.win);
    await h.frame();
    expect(h.loads()).toBe(0);
    const slot = addSlot();
    await h.frame();
    expect(FakeEmbed.made).toHaveLength(0);
    stray.remove();
    await h.frame();
    expect(slot.querySelector('[data-qaid-embed]')).toBe(FakeEmbed.made[0].host);
  });

  it('puts the page capture where the embed looks for it before constructing', async () => {
    addSlot();
    FakeEmbed.made = [];
    const order: string[] = [];
    const capture = async () => document.createElement('canvas');
    const wiring = wiringOf({
      doc: document,
      loadEmbed: async () => ({
        QaidFeedback: class extends FakeEmbed {
          constructor(config: FeedbackConfig) {
            order.push('construct');
            super(config);
          }
        },
        setQaidPageCapture: (given) => order.push(given === capture ? 'capture' : 'other'),
      }),
      loadPageCapture: async () => capture,
      loadSettings: async () => ({ origin: 'http://localhost:4100', projectKey: 'k'.repeat(25) }),
      requestFrame: (run) => run(),
      setTimeout: () => {},
      warn: () => {},
    });
    wiring.startFeedback('tessaline', fakeWindow());
    await flush();
    expect(order).toEqual(['capture', 'construct']);
    expect(FakeEmbed.made.at(-1)!.config).toMatchObject({ endpoint: 'http://localhost:4100/api/feedback', apiKey: 'k'.repeat(25) });
  });
});

describe('a failed mount', () => {
  it('warns once per attempt and retries after a growing wait, not at every change of the page', async () => {
    addSlot();
    const h = harness({ failLoads: 2 });
    h.wiring.startFeedback('tessaline', h.win);
    await h.frame();
    expect(h.warnings).toEqual([['[qaid-feedback] widget did not mount', new Error('load 1 failed')]]);
    // Typing changes the page every frame: no further load until the retry.
    for (let i = 0; i < 5; i++) {
      document.body.append(document.createElement('p'));
      await h.frame();
    }
    expect(h.loads()).toBe(1);
    expect(h.timers.map((t) => t.ms)).toEqual([firstRetryMs]);

    h.timers.shift()!.run();
    await h.frame();
    expect(h.loads()).toBe(2);
    expect(h.warnings).toHaveLength(2);
    expect(h.timers.map((t) => t.ms)).toEqual([2 * firstRetryMs]);

    h.timers.shift()!.run();
    await h.frame();
    expect(FakeEmbed.made).toHaveLength(1);
    expect(h.timers).toEqual([]);
  });

  it('a module without the embed class mounts nothing, says nothing, and is tried again later', async () => {
    addSlot();
    FakeEmbed.made = [];
    let offered: FeedbackEmbedModule = {};
    const timers: Array<() => void> = [];
    const warnings: unknown[] = [];
    const wiring = wiringOf({
      doc: document,
      loadEmbed: async () => offered,
      loadPageCapture: async () => async () => document.createElement('canvas'),
      loadSettings: async () => builtInFeedbackSettings,
      requestFrame: (run) => run(),
      setTimeout: (run) => timers.push(run),
      warn: (...args) => warnings.push(args),
    });
    wiring.startFeedback('tessaline', fakeWindow());
    await flush();
    expect(wiring.mountedEmbed()).toBeUndefined();
    expect(warnings).toEqual([]);
    offered = { QaidFeedback: FakeEmbed };
    timers.shift()!();
    await flush();
    expect(wiring.mountedEmbed()).toBe(FakeEmbed.made.at(-1));
  });
});
