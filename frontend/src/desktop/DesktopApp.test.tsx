// @vitest-environment happy-dom
import { onCleanup, type Component } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ScriptEditorProps } from '../editor/editorTypes';
import type { DesktopAccountServices } from '../account/desktopAccount';
import { createFakeAccountStore } from '../account/accountStoreFake.testing';
import { DesktopAppWith, type DesktopAppServices } from './DesktopApp';
import { fakeDeps, menuItemOf, settle } from './desktopTesting';
import { signedInText } from './WelcomeScreen';
import { fetchLaterScreens } from './laterScreens';

const scene = 'INT. KITCHEN - NIGHT\n\nAnn waits by the door.\n';

/**
 * An editor like the writing surface in what the host relies on: it keeps
 * typed text pending until its input loses the focus, and reports what is
 * pending when it is unmounted.
 */
const PendingEditor: Component<ScriptEditorProps> = (props) => {
  let pending: string | undefined;
  const flush = () => {
    if (pending === undefined) return;
    const text = pending;
    pending = undefined;
    props.onChange?.(text);
  };
  onCleanup(flush);
  return (
    <textarea
      data-testid="editor"
      value={props.content}
      onInput={(event) => (pending = event.currentTarget.value)}
      onBlur={flush}
    />
  );
};

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
  document.body.innerHTML = '';
});

async function mount(setup: (fakes: ReturnType<typeof fakeDeps>) => void = () => {}, extra: Partial<DesktopAppServices> = {}) {
  const fakes = fakeDeps();
  setup(fakes);
  const host = document.createElement('div');
  document.body.append(host);
  const errorEvents = new EventTarget();
  dispose = render(
    () => <DesktopAppWith services={{ ...fakes.deps, editor: PendingEditor, errorEvents, startFeedback: () => {}, ...extra }} />,
    host,
  );
  // With files waiting, the window is made once the launch script's first sheet is settled.
  await settle(60);
  const q = (id: string) => host.querySelector<HTMLElement>(`[data-testid="${id}"]`);
  const editor = () => q('editor') as HTMLTextAreaElement | null;
  const typeInEditor = (text: string) => {
    const area = editor()!;
    area.focus();
    area.value = text;
    area.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const menuItem = (...path: string[]) => menuItemOf(fakes.platform, ...path);
  return { ...fakes, host, q, editor, typeInEditor, menuItem, errorEvents };
}

const withFile = (path: string) => (fakes: ReturnType<typeof fakeDeps>) => {
  fakes.platform.files.set(path, scene);
  fakes.platform.pendingOpens = [path];
};

// The program fetches its later screens once the first is painted; here they are in before any test.
beforeAll(() => fetchLaterScreens());

describe('the welcome screen', () => {
  it('shows new, open, the account box and the recent scripts by label', async () => {
    const app = await mount((fakes) => {
      for (const path of ['/a/Pilot.fountain', '/b/Pilot.fountain']) fakes.platform.files.set(path, scene);
      fakes.storage.storageSetJSON('tessaline-desktop-recent', ['/a/Pilot.fountain', '/b/Pilot.fountain']);
    });
    expect(app.q('welcome')?.textContent).toContain('Start a new script, or open one you already have.');
    expect(app.q('welcome-account')?.textContent).toBe('Sign in');
    const entries = [...app.host.querySelectorAll<HTMLButtonElement>('[data-testid="welcome-recent-entry"]')];
    expect(entries.map((entry) => [entry.textContent, entry.title])).toEqual([
      ['Pilot.fountain — a', '/a/Pilot.fountain'],
      ['Pilot.fountain — b', '/b/Pilot.fountain'],
    ]);
    entries[1].click();
    await settle();
    expect(app.editor()?.value).toBe(scene);
    expect(app.q('welcome')).toBeNull();
  });

  it('has no recent block without recent scripts; New Script opens an empty editor', async () => {
    const app = await mount();
    expect(app.q('welcome-recent')).toBeNull();
    app.q('welcome-new')!.click();
    await settle();
    expect(app.editor()?.value).toBe('');
  });

  it('waits for the files named at start before it shows, and not for the shell when none were', async () => {
    // Nothing named: the welcome screen is there at once, whatever the shell takes to answer.
    const plain = await mount((fakes) => fakes.platform.overrides.set('take_pending_opens', () => new Promise(() => {})));
    expect(plain.q('welcome')).not.toBeNull();
    dispose?.();
    document.body.innerHTML = '';

    // A file named at start: nothing in the welcome screen's place while the file is read; once
    // it is clear that no first sheet comes of it (here, it cannot be read), the welcome screen
    // shows with the failure.
    let failRead!: (reason: string) => void;
    const named = await mount((fakes) => {
      fakes.platform.pendingOpens = ['/s/Pilot.fountain'];
      fakes.platform.overrides.set('read_text_file', () => new Promise((_, reject) => (failRead = reject)));
    });
    expect(named.q('welcome')).toBeNull();
    expect(named.q('desktop-app')?.textContent).toBe('');
    // The rest of the window (its menus, its title) is made after the first sheet, not before it.
    expect([named.platform.menus, named.platform.titles]).toEqual([[], []]);
    failRead('read /s/Pilot.fountain: Permission denied');
    await settle(60);
    expect(named.q('welcome')).not.toBeNull();
    expect(named.platform.menus).not.toEqual([]);
    expect(named.platform.messages).toMatchObject([{ title: "Couldn't open Pilot.fountain", kind: 'error' }]);
  });

  it.each([
    [{ email: 'ann@example.com', name: 'Ann' }, 'Signed in as ann@example.com.'],
    [{ name: 'Ann' }, 'Signed in as Ann.'],
    [{}, 'Signed in as your account.'],
  ])('names the account %j', (account, text) => {
    expect(signedInText(account)).toBe(text);
  });
});

describe('the editor in the files place', () => {
  it('takes the text typed up to the moment of a menu command', async () => {
    const app = await mount(withFile('/s/Pilot.fountain'));
    app.typeInEditor(`${scene}More.\n`);
    app.menuItem('File', 'Close Script')();
    await settle();
    expect(app.q('unsaved-dialog')?.textContent).toContain('Close this script?');
    expect(app.q('unsaved-dialog')?.textContent).toContain('You have unsaved changes in Pilot.fountain.');
    expect(app.platform.titles.at(-1)).toBe('• Pilot.fountain — Tessaline');
  });

  it('mounts a fresh editor for each document and drops what the old one reports as it goes', async () => {
    const app = await mount(withFile('/s/Pilot.fountain'));
    app.typeInEditor(`${scene}Never flushed.\n`);
    // The welcome screen is gone, so New Script comes from the menu; the guard asks first.
    app.menuItem('File', 'New Script')();
    await settle();
    // Still pending when the old editor goes, so it reports it as it is unmounted.
    app.typeInEditor(`${scene}Stale.\n`);
    app.q('unsaved-discard')!.click();
    await settle();
    expect(app.editor()?.value).toBe('');
    expect(app.q('unsaved-dialog')).toBeNull();
    expect(app.platform.titles.at(-1)).toBe('Untitled — Tessaline');
  });
});

describe('the unsaved-changes dialog', () => {
  async function dirtyUntitled() {
    const app = await mount();
    app.q('welcome-new')!.click();
    await settle();
    app.typeInEditor('FADE IN:');
    app.menuItem('File', 'Close Script')();
    await settle();
    return app;
  }

  const key = (key: string) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event;
  };

  it('names the draft, swallows other keys, and cancels with Escape', async () => {
    const app = await dirtyUntitled();
    expect(app.q('unsaved-dialog')?.textContent).toContain('You have unsaved changes in this draft.');
    let reached = 0;
    document.body.addEventListener('keydown', () => reached++);
    expect(key('a').defaultPrevented).toBe(true);
    expect(reached).toBe(0);
    expect(app.q('unsaved-dialog')).not.toBeNull();
    key('Escape');
    await settle();
    expect(app.q('unsaved-dialog')).toBeNull();
    expect(app.editor()?.value).toBe('FADE IN:');
    key('a');
    expect(reached).toBe(1);
  });

  it('saves with Enter, and stays while the save dialog is cancelled', async () => {
    const app = await dirtyUntitled();
    key('Enter');
    await settle();
    expect(app.platform.saveDialogs).toHaveLength(1);
    expect(app.q('unsaved-dialog')).not.toBeNull();
    app.platform.dialogAnswers.push('/s/Opening.fountain');
    app.q('unsaved-save')!.click();
    await settle();
    expect(app.platform.files.get('/s/Opening.fountain')).toBe('FADE IN:');
    expect(app.q('unsaved-dialog')).toBeNull();
    expect(app.q('welcome')).not.toBeNull();
  });

  it('closes on a click on the dimming layer but not in the card', async () => {
    const app = await dirtyUntitled();
    app.q('unsaved-dialog')!.querySelector('h2')!.click();
    expect(app.q('unsaved-dialog')).not.toBeNull();
    app.q('unsaved-dialog')!.click();
    await settle();
    expect(app.q('unsaved-dialog')).toBeNull();
  });
});

describe('the feedback form', () => {
  it('is started once with the app id after the first render, before uncaught errors are listened to', async () => {
    const seen: string[] = [];
    const errorEvents = new EventTarget();
    const listen = errorEvents.addEventListener.bind(errorEvents);
    errorEvents.addEventListener = (...args: Parameters<EventTarget['addEventListener']>) => {
      seen.push(`listen ${args[0]}`);
      listen(...args);
    };
    const app = await mount(() => {}, {
      errorEvents,
      startFeedback: (id) => seen.push(`feedback ${id} slot=${document.querySelectorAll('[data-qaid-slot]').length}`),
    });
    app.q('welcome-new')!.click();
    await settle();
    expect(seen.filter((entry) => entry.startsWith('feedback'))).toEqual(['feedback tessaline slot=1']);
    expect(seen[0]).toBe('feedback tessaline slot=1');
  });

  it('hands the editor the "Send feedback" block, whose launcher is given the panel\'s close', async () => {
    let extra: Component<{ close: () => void }> | undefined;
    const Editor: Component<ScriptEditorProps> = (props) => {
      extra = props.docActions?.settingsExtra;
      return <div data-testid="editor" />;
    };
    const app = await mount(withFile('/s/Pilot.fountain'), { editor: Editor });
    expect(app.q('editor')).not.toBeNull();
    const Extra = extra!;
    const close = vi.fn();
    const slot = document.createElement('div');
    document.body.append(slot);
    const stop = render(() => <Extra close={close} />, slot);
    expect(slot.textContent).toContain('Send feedback');
    expect(slot.querySelector('[data-testid="qaid-launcher"]')).not.toBeNull();
    stop();
  });
});

describe('uncaught errors', () => {
  it('reports errors and rejections until the application goes', async () => {
    const app = await mount();
    app.errorEvents.dispatchEvent(
      Object.assign(new Event('error'), { error: new Error('boom'), filename: 'tessaline://localhost/assets/index-1.js', lineno: 3, colno: 9 }),
    );
    app.errorEvents.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 'menu failed' }));
    expect(app.reports).toMatchObject([
      { operation: 'app.uncaught', metadata: { source: 'index-1.js', line: 3, column: 9 } },
      { operation: 'app.uncaught', failure: 'menu failed', metadata: { kind: 'unhandledrejection' } },
    ]);
    dispose?.();
    dispose = undefined;
    app.errorEvents.dispatchEvent(Object.assign(new Event('error'), { message: 'late' }));
    expect(app.reports).toHaveLength(2);
  });
});

describe('signing in from the welcome screen', () => {
  const ada = { serverUrl: 'https://api.service.example', token: 'tok', email: 'ada@example.com' };
  function accountServices(overrides: Partial<DesktopAccountServices> = {}): DesktopAccountServices {
    let pending = false;
    return {
      loadAccount: async () => null,
      beginBrowserSignIn: async () => {
        pending = true;
        return 'https://api.service.example/signin?provider=google';
      },
      openUrl: vi.fn(async () => {}),
      hasPendingBrowserSignIn: () => pending,
      finishCodeSignIn: vi.fn(async () => ({ ok: true as const, value: ada })),
      completeSignIn: async () => ada,
      ...overrides,
    };
  }

  it('shows the sheet, completes a pending browser sign-in from a deep link, and says who is signed in', async () => {
    const account = accountServices();
    const app = await mount(undefined, { account, accountStore: createFakeAccountStore, apiFetch: async () => new Response('{"data":[]}') });
    app.platform.emit('deep-link://new-url', ['bkftessa://auth/callback?code=tsc_early']);
    await settle();
    expect(account.finishCodeSignIn).not.toHaveBeenCalled();
    app.q('welcome-account')!.click();
    await settle();
    expect(app.q('signin-sheet')).not.toBeNull();
    app.q('signin-provider-google')!.click();
    await settle();
    expect(account.openUrl).toHaveBeenCalledWith('https://api.service.example/signin?provider=google');
    app.platform.emit('deep-link://new-url', ['bkftessa://auth/callback?code=tsc_1']);
    await settle();
    expect(account.finishCodeSignIn).toHaveBeenCalledWith('tsc_1');
    expect(app.q('signin-sheet')).toBeNull();
    // A sign-in shows the account's place.
    expect(app.q('account-view')?.textContent).toContain('Signed in as ada@example.com');
  });

  it('starts signed in with a loaded account, and Cancel closes the sheet', async () => {
    const signedIn = await mount(undefined, { account: accountServices({ loadAccount: async () => ada }) });
    expect(signedIn.q('welcome')?.textContent).toContain('Signed in as ada@example.com.');
    dispose?.();
    document.body.innerHTML = '';
    const app = await mount(undefined, { account: accountServices() });
    app.q('welcome-account')!.click();
    await settle();
    app.q('signin-cancel')!.click();
    await settle();
    expect(app.q('signin-sheet')).toBeNull();
  });
});
