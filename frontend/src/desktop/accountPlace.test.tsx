// @vitest-environment happy-dom
import { type Component } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ScriptEditorProps } from '../editor/editorTypes';
import type { DesktopAccount, DesktopAccountServices } from '../account/desktopAccount';
import { closeDraftKeptText, draftSaveLimitMs, signOutDraftText, unsentDraftKeptText } from '../account/accountDraftSaving';
import { createFakeAccountStore, type FakeAccountStore } from '../account/accountStoreFake.testing';
import { DesktopAppWith } from './DesktopApp';
import { createAccountPlace, desktopPlaceKey } from './accountPlace';
import { fakeDeps, menuItemOf, settle } from './desktopTesting';
import { fetchLaterScreens } from './laterScreens';

const ada: DesktopAccount = { serverUrl: 'https://api.service.example', token: 'tok', email: 'ada@example.com' };
const titled = 'Title: Night/Shift\u0007\n\nINT. DINER - NIGHT\n\nCoffee.\n';

const Editor: Component<ScriptEditorProps> = (props) => <textarea data-testid="editor" value={props.content} />;

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
  document.body.innerHTML = '';
});

function accountServices(loaded: DesktopAccount | null): DesktopAccountServices {
  return {
    loadAccount: async () => loaded,
    beginBrowserSignIn: async () => 'https://api.service.example/signin',
    openUrl: async () => {},
    hasPendingBrowserSignIn: () => false,
    finishCodeSignIn: async () => ({ ok: false as const, error: 'no' }),
    completeSignIn: async () => ada,
  };
}

async function mount(options: { stored?: unknown; account?: DesktopAccount | null; store?: FakeAccountStore; files?: Record<string, string>; recent?: string[] } = {}) {
  const fakes = fakeDeps();
  if (options.stored !== undefined) fakes.storage.storageSetJSON(desktopPlaceKey, options.stored);
  for (const [path, text] of Object.entries(options.files ?? {})) fakes.platform.files.set(path, text);
  if (options.recent) fakes.storage.storageSetJSON('tessaline-desktop-recent', options.recent);
  const store = options.store ?? createFakeAccountStore();
  const clearAccount = vi.fn(async () => {});
  const apiFetch = async (path: string) => new Response(JSON.stringify({ data: path === '/api/script' ? [{ id: 's1', title: 'Diner', updatedAt: '2026-03-02T10:00:00Z' }] : [] }));
  const host = document.createElement('div');
  document.body.append(host);
  dispose = render(
    () => (
      <DesktopAppWith
        services={{
          ...fakes.deps,
          editor: Editor,
          errorEvents: new EventTarget(),
          account: accountServices(options.account === undefined ? ada : options.account),
          clearAccount,
          accountStore: () => store,
          apiFetch,
        }}
      />
    ),
    host,
  );
  await settle();
  const q = (id: string) => host.querySelector<HTMLElement>(`[data-testid="${id}"]`);
  const menuItem = (...path: string[]) => menuItemOf(fakes.platform, ...path);
  const shownPlace = () => (q('account-view') ? 'account' : q('welcome') || q('editor') ? 'files' : 'none');
  return { ...fakes, store, clearAccount, q, menuItem, shownPlace };
}

/** An account place showing a script of the account, opened from the home. */
async function withOpenScript(text = titled) {
  const store = createFakeAccountStore();
  store.server.set('s1', text);
  const app = await mount({ stored: 'account', store });
  app.q('account-script')!.click();
  await settle();
  return app;
}

// The program fetches its later screens once the first is painted; here they are in before any test.
beforeAll(() => fetchLaterScreens());

describe('the place', () => {
  it.each([
    ['"account" with a session', 'account', ada, 'account'],
    ['"account" without a session', 'account', null, 'files'],
    ['"files" with a session', 'files', ada, 'files'],
    ['nothing stored', undefined, ada, 'files'],
    ['a stored value of another kind', { place: 'account' }, ada, 'files'],
  ])('stored %s starts in %s', async (_name, stored, account, shown) => {
    const app = await mount({ stored, account });
    expect(app.shownPlace()).toBe(shown);
  });

  it('is kept on every change: the account button, "Files on this computer", and back', async () => {
    const app = await mount({ stored: 'files' });
    app.q('welcome-account')!.click();
    await settle();
    expect(app.shownPlace()).toBe('account');
    expect(app.storage.get(desktopPlaceKey)).toBe('account');
    app.q('account-leave')!.click();
    await settle();
    expect(app.shownPlace()).toBe('files');
    expect(app.storage.get(desktopPlaceKey)).toBe('files');
  });

  it('goes to the files place when Open Recent opens a file', async () => {
    const app = await mount({ stored: 'account', files: { '/w/a.fountain': 'INT. A - DAY\n' }, recent: ['/w/a.fountain'] });
    expect(app.shownPlace()).toBe('account');
    app.menuItem('File', 'Open Recent', 'a.fountain')();
    await settle();
    expect(app.shownPlace()).toBe('files');
    expect((app.q('editor') as HTMLTextAreaElement).value).toBe('INT. A - DAY\n');
  });
});

describe('the menu in the account place', () => {
  it('saves, exports and prints the store text under a safe name taken from its title line', async () => {
    const app = await withOpenScript();
    app.menuItem('File', 'Save')();
    await settle();
    expect(app.store.calls).toContain('saveNow');
    app.platform.dialogAnswers.push('/out/x.fdx');
    app.menuItem('File', 'Export', 'Final Draft…')();
    await settle();
    expect(app.platform.saveDialogs.at(-1)!.defaultPath).toBe('NightShift.fdx');
    expect(app.platform.files.get('/out/x.fdx')).toContain('Coffee.');
    app.menuItem('File', 'Save As…')();
    await settle();
    expect(app.platform.saveDialogs.at(-1)!.defaultPath).toBe('/out/NightShift.fountain');
    app.menuItem('File', 'Print…')();
    await settle();
    expect(app.platform.called('print_pdf').at(-1)!.args.jobName).toBe('NightShift');
  });

  it('closes the script, and New Script keeps a never-uploaded draft open when it cannot be saved', async () => {
    const app = await withOpenScript();
    app.menuItem('File', 'Close Script')();
    await settle();
    expect(app.store.calls).toContain('clearScript');
    expect(app.q('account-home')).not.toBeNull();

    app.q('account-new')!.click();
    app.store.setText('INT. ROOF - DAY\n\nOnly here.\n');
    app.store.saveEnds = 'error';
    await settle();
    app.menuItem('File', 'New Script')();
    await settle();
    expect(app.platform.messages.at(-1)).toMatchObject({ title: unsentDraftKeptText.title });
    expect(app.store.fullScript()).toBe('INT. ROOF - DAY\n\nOnly here.\n');
  });
});

describe('signing out', () => {
  it('from the home signs out and lands in the files place', async () => {
    const app = await mount({ stored: 'account' });
    app.q('account-sign-out')!.click();
    await settle();
    expect(app.clearAccount).toHaveBeenCalled();
    expect(app.shownPlace()).toBe('files');
    expect(app.q('welcome-account')!.textContent).toBe('Sign in');
    expect(app.storage.get(desktopPlaceKey)).toBe('files');
  });

  // The home offers Sign out only with no script open; the place's own sign-out also meets a draft.
  function placeWithDraft(saveEnds: FakeAccountStore['saveEnds'], answers: boolean[] = []) {
    const fakes = fakeDeps();
    fakes.platform.askAnswers.push(...answers);
    const clearAccount = vi.fn(async () => {});
    const place = createAccountPlace({ storage: fakes.storage, timers: fakes.clock, platform: fakes.platform, clearAccount });
    place.signedIn(ada);
    const store = createFakeAccountStore();
    store.setText('INT. KEPT - DAY\n');
    store.saveEnds = saveEnds;
    place.setStore(store);
    return { place, store, clearAccount, platform: fakes.platform };
  }

  it.each([
    ['a save that succeeds', 'saved', [], true, 0],
    ['a failed save, answered Sign out', 'error', [true], true, 1],
    ['a failed save, answered No', 'error', [false], false, 1],
  ] as const)('over a draft with %s', async (_name, saveEnds, answers, signedOut, asked) => {
    const { place, store, clearAccount, platform } = placeWithDraft(saveEnds, [...answers]);
    await place.signOut();
    expect(store.calls[0]).toBe('saveNow');
    expect(platform.asked.map((q) => q.title)).toEqual(asked ? [signOutDraftText.title] : []);
    expect(clearAccount.mock.calls.length > 0).toBe(signedOut);
    expect(store.calls.includes('clearScript')).toBe(signedOut);
    expect(place.account()).toEqual(signedOut ? null : ada);
    expect(place.place()).toBe(signedOut ? 'files' : 'account');
  });
});

describe('closing the window', () => {
  it('saves an account draft and closes without asking about the files document', async () => {
    const app = await withOpenScript();
    expect(await app.platform.requestClose()).toBe(true);
    await settle();
    expect(app.store.calls).toContain('saveNow');
    expect(app.platform.destroyed).toBe(true);
    expect(app.platform.messages).toEqual([]);
  });

  it.each([
    ['fails', 'error' as const],
    ['is still running at the limit', 'hang' as const],
  ])('tells the user before closing when the save %s', async (_name, saveEnds) => {
    const app = await withOpenScript();
    app.store.saveEnds = saveEnds;
    await app.platform.requestClose();
    await settle();
    if (saveEnds === 'hang') {
      expect(app.platform.destroyed).toBe(false);
      app.clock.advance(draftSaveLimitMs);
      await settle();
    }
    expect(app.platform.messages.at(-1)).toMatchObject({ title: closeDraftKeptText.title, text: closeDraftKeptText.text });
    expect(app.platform.destroyed).toBe(true);
  });

  it('leaves the close to the files place in reading mode', async () => {
    const app = await withOpenScript();
    app.store.setReading(true);
    expect(await app.platform.requestClose()).toBe(false);
    expect(app.store.calls).not.toContain('saveNow');
  });
});

