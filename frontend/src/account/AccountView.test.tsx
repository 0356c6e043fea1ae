// @vitest-environment happy-dom
import { render } from 'solid-js/web';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DocActions, ScriptEditorProps } from '../editor/editorTypes';
import type { ApiFetch } from './accountLists';
import { createFakeAccountStore, type FakeAccountStore } from './accountStoreFake.testing';
import { AccountView, type AccountStore } from './AccountView';
import { unsentDraftKeptText } from './accountDraftSaving';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
  document.body.innerHTML = '';
});

const settle = () => new Promise((r) => setTimeout(r, 0));
const byId = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;
const json = (status: number, body: unknown): Response => new Response(JSON.stringify(body), { status });

/** The editor as a probe: the props of the editor made last. */
let editor: ScriptEditorProps | undefined;
let editorsMade = 0;
const ProbeEditor = (props: ScriptEditorProps) => {
  editor = props;
  editorsMade += 1;
  return <div data-testid="probe-editor">{props.content}</div>;
};
const actions = (): DocActions => editor!.docActions!;

const accountAda = { serverUrl: 'http://localhost:4000', token: 't', email: 'ada@example.com' };

function serviceAnswering(scripts: unknown, projects: unknown, status = 200): { fetchApi: ApiFetch; asked: string[] } {
  const asked: string[] = [];
  return {
    asked,
    fetchApi: async (path) => {
      asked.push(path);
      if (path === '/api/script') return json(status, { data: scripts });
      if (path === '/api/project') return json(status, { data: projects });
      if (path.startsWith('/api/script-history')) return json(200, { data: { entries: [] } });
      throw new Error(`unexpected ${path}`);
    },
  };
}

function mount(options: { store?: FakeAccountStore; fetchApi?: ApiFetch; account?: typeof accountAda | { serverUrl: string; token: string } } = {}) {
  const store = options.store ?? createFakeAccountStore();
  const props = {
    onLeave: vi.fn(),
    onSignOut: vi.fn(),
    onExport: vi.fn(),
    onPrint: vi.fn(),
    onStore: vi.fn<(store: AccountStore | null) => void>(),
    tell: vi.fn(async () => undefined),
  };
  const root = document.createElement('div');
  document.body.append(root);
  editor = undefined;
  editorsMade = 0;
  dispose = render(
    () => (
      <AccountView
        account={options.account ?? accountAda}
        {...props}
        services={{
          createStore: () => store,
          editor: ProbeEditor,
          fetchApi: options.fetchApi ?? serviceAnswering([], []).fetchApi,
          timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as number) },
          tell: props.tell,
        }}
      />
    ),
    root,
  );
  return { store, ...props };
}

describe('the account home', () => {
  it('waits for the store to open before it asks for the lists', async () => {
    const store = createFakeAccountStore();
    store.setLoading(true);
    const { fetchApi, asked } = serviceAnswering([{ id: 's1', title: 'Pilot', updatedAt: '2026-03-02T10:00:00Z' }], []);
    mount({ store, fetchApi });
    await settle();
    expect(byId('account-opening')!.textContent).toBe('Opening…');
    expect(asked).toEqual([]);
    store.setLoading(false);
    await settle();
    expect(asked.sort()).toEqual(['/api/project', '/api/script']);
    expect(byId('account-home')!.textContent).toContain('Signed in as ada@example.com · Sign out');
  });

  it('lists the scripts in the answer order and opens the one pressed', async () => {
    const { fetchApi } = serviceAnswering(
      [
        { id: 's2', title: 'Second Draft', updatedAt: '2026-03-02T10:00:00Z' },
        { id: 's1', title: 'First', updatedAt: '2026-01-02T10:00:00Z' },
      ],
      [],
    );
    const { store } = mount({ fetchApi });
    await settle();
    const rows = [...byId('account-scripts')!.querySelectorAll('[data-testid="account-script"]')] as HTMLElement[];
    expect(rows.map((r) => r.dataset.scriptId)).toEqual(['s2', 's1']);
    expect(byId('account-projects')).toBeNull();
    expect(byId('account-empty')).toBeNull();
    rows[1].click();
    expect(store.calls).toContain('openPersonalScript:s1');
  });

  it.each([
    ['both lists empty', [], [], 200, true],
    ['a refused session (401)', [], [], 401, true],
    ['projects only', [], [{ id: 'p1', name: 'Room' }], 200, false],
  ])('with %s the empty-account line shows: %s', async (_name, scripts, projects, status, empty) => {
    mount({ fetchApi: serviceAnswering(scripts, projects, status).fetchApi });
    await settle();
    expect(byId('account-empty') !== null).toBe(empty);
  });

  it('labels an account without e-mail or name by its server host, and opens a project', async () => {
    const { store } = mount({ account: { serverUrl: 'https://scripts.example.org', token: 't' }, fetchApi: serviceAnswering([], [{ id: 'p1' }]).fetchApi });
    await settle();
    expect(byId('account-home')!.textContent).toContain('Signed in as scripts.example.org');
    expect(byId('account-projects')!.textContent).toBe('Untitled project');
    (byId('account-project') as HTMLElement).click();
    expect(store.calls).toContain('openProjectScript:p1');
  });

  it('asks for the lists again after a script is closed', async () => {
    const { fetchApi, asked } = serviceAnswering([], []);
    const { store } = mount({ fetchApi });
    await settle();
    byId('account-new')!.click();
    await settle();
    expect(byId('probe-editor')).not.toBeNull();
    actions().onClose!();
    await settle();
    expect(store.calls).toContain('clearScript');
    expect(asked.filter((p) => p === '/api/script')).toHaveLength(2);
  });
});

describe('an open script', () => {
  const titled = 'Title: Night/Shift\n\nINT. HOUSE - DAY\n\nRain.\n';

  it('lends the editor the store text, whole-script exports and print, and history only with an id', async () => {
    const store = createFakeAccountStore();
    store.server.set('s1', titled);
    const { onExport, onPrint } = mount({ store });
    await settle();
    store.startNewScript();
    await settle();
    expect(actions().onHistory).toBeUndefined();
    const made = editorsMade;
    await store.openPersonalScript('s1');
    await settle();
    // A new editor for the new key, given the opened text.
    expect(editorsMade).toBeGreaterThan(made);
    expect(editor!.content).toBe(titled);
    expect(actions().exports!.map((e) => e.id)).toEqual(['print', 'pdf', 'fountain', 'fdx']);
    actions().exports![2].run();
    expect(onExport).toHaveBeenCalledWith('fountain', titled, 'Night/Shift');
    actions().onPrint!();
    expect(onPrint).toHaveBeenCalledWith(titled, 'Night/Shift');
    expect(actions().onHistory).toBeTypeOf('function');
  });

  it('offers the full script only while a scene is selected, and lists numbered scenes', async () => {
    const store = createFakeAccountStore();
    mount({ store });
    store.setText('INT. A - DAY\n');
    store.setScenes([
      { index: 0, heading: '', sceneNumber: '', startLine: 0, endLine: 0 },
      { index: 1, heading: 'INT. A - DAY', sceneNumber: '1', startLine: 0, endLine: 1 },
    ]);
    await settle();
    expect(actions().onShowFullScript).toBeUndefined();
    expect(actions().scenes!.list.map((s) => s.index)).toEqual([1]);
    store.setSelected([1]);
    await settle();
    expect(actions().scenes!.current).toBe(1);
    actions().onShowFullScript!();
    expect(store.calls).toContain('focusScene:undefined');
  });

  it('shows the history over the editor only while its script is open, and restores through the store', async () => {
    const store = createFakeAccountStore();
    store.server.set('s1', 'one');
    store.server.set('s2', 'two');
    mount({ store });
    await store.openPersonalScript('s1');
    await settle();
    actions().onHistory!();
    await settle();
    expect(byId('script-history-view')).not.toBeNull();
    await store.openPersonalScript('s2');
    await settle();
    expect(byId('script-history-view')).toBeNull();
    await store.openPersonalScript('s1');
    await settle();
    expect(byId('script-history-view')).not.toBeNull();
    byId('script-history-close')!.click();
    await settle();
    expect(byId('script-history-view')).toBeNull();
  });

  it.each([
    ['reading mode', false, 'Switch to Edit to restore'],
    ['a view-only script', true, 'View only'],
  ])('blocks restoring in %s', async (_name, locked, text) => {
    const store = createFakeAccountStore();
    store.server.set('s1', 'one');
    store.server.set('s2', 'x');
    mount({
      store,
      fetchApi: async (path) =>
        path.includes('version=')
          ? json(200, { data: { content: 'old', changes: { hunks: [], more: 0 } } })
          : json(200, { data: { entries: [{ id: 'v2', to: '2026-03-02T10:00:00Z', saves: 1, added: 0, removed: 0, changes: [] }, { id: 'v1', to: '2026-03-01T10:00:00Z', saves: 1, added: 0, removed: 0, changes: [] }] } }),
    });
    await store.openPersonalScript('s1');
    store.setReading(!locked, locked);
    await settle();
    actions().onHistory!();
    await settle();
    (document.querySelector('[data-version="v1"]') as HTMLElement).click();
    await settle();
    expect(byId('script-history-restore')).toBeNull();
    expect(byId('script-history-view')!.textContent).toContain(text);
  });
});

describe('leaving', () => {
  it('starts a save of an editable draft when the view goes, then withdraws the store', async () => {
    const { store, onStore } = mount();
    expect(onStore).toHaveBeenLastCalledWith(store);
    store.setText('INT. HOUSE - DAY\n');
    await settle();
    dispose!();
    dispose = undefined;
    expect(store.calls.slice(-2)).toEqual(['saveNow', 'dispose']);
    expect(onStore).toHaveBeenLastCalledWith(null);
  });

  it('starts no save in reading mode', async () => {
    const { store } = mount();
    store.setText('INT. HOUSE - DAY\n');
    store.setReading(true);
    await settle();
    dispose!();
    dispose = undefined;
    expect(store.calls).not.toContain('saveNow');
  });

  it.each([
    ['uploads a never-saved draft first, then closes it', 'saved', 'new-1', true],
    ['keeps a never-saved draft open and says so when it cannot be saved', 'error', undefined, false],
  ] as const)('the editor Close %s', async (_name, saveEnds, idAfter, closed) => {
    const store = createFakeAccountStore();
    store.saveEnds = saveEnds;
    const { tell } = mount({ store });
    store.startNewScript();
    store.setText('INT. HOUSE - DAY\n\nOnly here.\n');
    await settle();
    actions().onClose!();
    await settle();
    expect(store.calls).toContain('saveNow');
    expect(store.calls.includes('clearScript')).toBe(closed);
    if (!closed) {
      expect(tell).toHaveBeenCalledWith(unsentDraftKeptText.text, unsentDraftKeptText.title);
      expect(store.fullScript()).toBe('INT. HOUSE - DAY\n\nOnly here.\n');
      expect(store.scriptId()).toBe(idAfter);
    }
  });

  it('closes an empty new script without saving it', async () => {
    const store = createFakeAccountStore();
    mount({ store });
    store.startNewScript();
    await settle();
    actions().onClose!();
    await settle();
    expect(store.calls).toEqual(['startNewScript', 'clearScript']);
  });
});
