// @vitest-environment happy-dom
import { render } from 'solid-js/web';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FeedbackLauncher } from './FeedbackLauncher';
import { canRecordScreen, defaultFeedbackDeps, findEmbedButton, openFeedback, type FeedbackDeps, type FeedbackKind } from './feedbackOpening';

/** Puts an embed like the real one into a slot: a host with an open shadow root holding the buttons. */
function mountEmbed(kinds: FeedbackKind[] = ['up', 'down'], slot = document.querySelector('[data-qaid-slot]') ?? addSlot()) {
  const host = document.createElement('div');
  host.setAttribute('data-qaid-embed', '');
  const root = host.attachShadow({ mode: 'open' });
  const presses: FeedbackKind[] = [];
  for (const kind of kinds) {
    const button = document.createElement('button');
    button.className = `qaid-btn-structural qaid-theme-neon qaid-btn-${kind}`;
    button.addEventListener('click', () => presses.push(kind));
    root.append(button);
  }
  slot.append(host);
  return { host, presses, button: (kind: FeedbackKind) => root.querySelector<HTMLButtonElement>(`.qaid-btn-${kind}`)! };
}

function addSlot() {
  const slot = document.createElement('div');
  slot.setAttribute('data-qaid-slot', '');
  document.body.append(slot);
  return slot;
}

/** Surroundings whose two painted frames run when the test says so. */
function deps(online = true) {
  const waiting: Array<() => void> = [];
  const log: string[] = [];
  const d: FeedbackDeps = {
    doc: document,
    online: () => online,
    afterPaint: (run) => {
      log.push('afterPaint');
      waiting.push(run);
    },
  };
  return { deps: d, log, paint: () => waiting.splice(0).forEach((run) => run()) };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
});

describe('findEmbedButton', () => {
  it('finds the button only in an embed host inside the slot', () => {
    const outside = document.createElement('div');
    document.body.append(outside);
    mountEmbed(['up'], outside);
    expect(findEmbedButton('up')).toBeUndefined();
    const embed = mountEmbed(['up', 'down']);
    expect(findEmbedButton('up')).toBe(embed.button('up'));
    expect(findEmbedButton('record')).toBeUndefined();
    expect(canRecordScreen()).toBe(false);
    mountEmbed(['record'], document.querySelector('[data-qaid-slot]')!);
    expect(canRecordScreen()).toBe(false); // only the first host in the slot counts
  });
});

describe('openFeedback', () => {
  it.each([
    ['offline, with the embed mounted', { online: false, kinds: ['up', 'down'] }, 'down', 'offline'],
    ['not mounted yet', { online: true, kinds: null }, 'down', 'unavailable'],
    ['no record button', { online: true, kinds: ['up', 'down'] }, 'record', 'unavailable'],
  ] as const)('%s: answers at once, calls no close and presses nothing', async (_what, setup, kind, answer) => {
    const embed = setup.kinds ? mountEmbed([...setup.kinds]) : undefined;
    const { deps: d, log } = deps(setup.online);
    const close = vi.fn();
    expect(await openFeedback(kind, close, d)).toBe(answer);
    expect(close).not.toHaveBeenCalled();
    expect(log).toEqual([]);
    expect(embed?.presses ?? []).toEqual([]);
  });

  it('closes first, presses after two painted frames, then answers "opened"', async () => {
    const embed = mountEmbed();
    const { deps: d, log, paint } = deps();
    const close = vi.fn(() => log.push('close'));
    const answer = openFeedback('down', close, d);
    expect(log).toEqual(['close', 'afterPaint']);
    expect(embed.presses).toEqual([]);
    paint();
    expect(await answer).toBe('opened');
    expect(embed.presses).toEqual(['down']);
  });

  it('presses the button of an embed that replaced the first during the frames', async () => {
    const first = mountEmbed();
    const { deps: d, paint } = deps();
    const answer = openFeedback('up', () => {}, d);
    first.host.remove();
    const second = mountEmbed();
    paint();
    expect(await answer).toBe('opened');
    expect([first.presses, second.presses]).toEqual([[], ['up']]);
  });

  it('answers "unavailable" when nothing can be pressed: the embed went during the frames, or its button is disabled', async () => {
    const embed = mountEmbed();
    const { deps: d, paint } = deps();
    const answer = openFeedback('up', () => {}, d);
    embed.host.remove();
    paint();
    expect(await answer).toBe('unavailable');

    // While the embed records the screen its thumbs are disabled: a press would do nothing.
    const recording = mountEmbed(['up', 'down', 'record']);
    recording.button('down').disabled = true;
    const close = vi.fn();
    expect(await openFeedback('down', close, d)).toBe('unavailable');
    expect(close).not.toHaveBeenCalled();
  });

  it('counts a web view without an online flag as online', () => {
    vi.stubGlobal('navigator', {});
    expect(defaultFeedbackDeps().online()).toBe(true);
    vi.stubGlobal('navigator', { onLine: false });
    expect(defaultFeedbackDeps().online()).toBe(false);
  });
});

describe('FeedbackLauncher', () => {
  function show(d: FeedbackDeps, close = () => {}) {
    const where = document.createElement('div');
    document.body.append(where);
    const stop = render(() => <FeedbackLauncher close={close} deps={d} />, where);
    const section = where.querySelector<HTMLElement>('[data-testid="qaid-launcher"]')!;
    return {
      section,
      stop,
      explanation: () => section.querySelector('p')!.textContent,
      buttons: () => [...section.querySelectorAll<HTMLButtonElement>('button')],
      status: () => section.querySelector('[role="status"]')?.textContent ?? null,
    };
  }

  it('offers recording only when the embed had a record button as it was made', () => {
    mountEmbed(['up', 'down', 'record']);
    const three = show(deps().deps);
    expect(three.buttons().map((b) => [b.textContent, b.dataset.qaidLaunch, b.style.getPropertyValue('--qaid-launch-color')])).toEqual([
      ['Something I like', 'up', 'light-dark(#059669, #00ff88)'],
      ["Something's wrong", 'down', 'light-dark(#dc2626, #ff0066)'],
      ['Record the screen', 'record', 'light-dark(#111827, #ffffff)'],
    ]);
    expect(three.explanation()).toBe(
      'Each one takes a screenshot of the app for you to draw on, then asks what happened. Or record the screen instead.' +
        ' It goes to the BrackenfoldWorks team on api.qaidfeedback.com.',
    );
    const button = three.buttons()[0];
    expect([button.type, button.className]).toEqual(['button', 'qaid-launch']);
    const icon = button.querySelector('span.qaid-launch-icon')!;
    expect([icon.getAttribute('aria-hidden'), icon.querySelector('svg')?.getAttribute('class')]).toEqual(['true', 'qaid-icon']);
    expect(three.section.firstElementChild?.tagName).toBe('STYLE');
    three.stop();

    document.body.innerHTML = '';
    const two = show(deps().deps);
    mountEmbed(['up', 'down', 'record']); // mounted after the launcher was made
    expect(two.buttons().map((b) => b.dataset.qaidLaunch)).toEqual(['up', 'down']);
    expect(two.explanation()).not.toContain('record the screen');
  });

  it('shows the latest refusal in its status line and clears it when the form opens', async () => {
    const online = { value: false };
    const painted = deps();
    const d: FeedbackDeps = { ...painted.deps, online: () => online.value };
    const close = vi.fn();
    const launcher = show(d, close);
    launcher.buttons()[1].click();
    await settle();
    expect(launcher.status()).toBe("You're offline. Feedback needs a connection to api.qaidfeedback.com.");
    online.value = true;
    launcher.buttons()[0].click();
    await settle();
    expect(launcher.status()).toBe("Feedback isn't ready yet. Try again in a moment.");
    expect(close).not.toHaveBeenCalled();

    const embed = mountEmbed();
    launcher.buttons()[1].click();
    painted.paint();
    await settle();
    expect(close).toHaveBeenCalledTimes(1);
    expect(embed.presses).toEqual(['down']);
    expect(launcher.status()).toBeNull();
  });
});
