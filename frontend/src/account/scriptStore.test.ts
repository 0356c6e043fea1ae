import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openNotices, createScriptStore, type ScriptStore } from './scriptStore';
import { answer, testWorld, type Scripted, type SeenCall, type TestStoreWorld } from './scriptStoreTesting';

const server = { id: 's1', content: 'INT. OFFICE - DAY\n\nPhones ring.\n', canEdit: true, revisionNumber: 4, updatedAt: 't0' };
const draft = 'INT. OFFICE - DAY\n\nPhones ring. Nobody answers.\n';
const meta = (fields: Record<string, unknown>) => JSON.stringify({ localId: 'lD', dirty: true, ...fields });

let world: TestStoreWorld;
let store: ScriptStore;

async function start(storage: Record<string, string>, serve: (call: SeenCall) => Scripted) {
  world = testWorld({ storage });
  world.serve(serve);
  store = createScriptStore(world.deps);
  expect(store.loading()).toBe(true);
  await store.started;
  await vi.advanceTimersByTimeAsync(0);
  expect(store.loading()).toBe(false);
}

beforeEach(() => vi.useFakeTimers({ now: 5_000_000 }));
afterEach(() => {
  store?.dispose();
  vi.useRealTimers();
});

describe('the start', () => {
  const personal = { 'bkfme-script': draft, 'bkfme-script-meta': meta({ scriptId: 's1', baseUpdatedAt: 't0' }) };
  const project = { ...personal, 'bkfme-project-script-id': 's1', 'bkfme-project-script-project': 'p1' };
  const created = (c: SeenCall) => (c.method === 'PUT' ? answer(200, { id: 'new', updatedAt: 'n' }) : undefined);
  const rows: {
    name: string;
    storage: Record<string, string>;
    get: Scripted;
    text: string;
    scriptId: string | undefined;
    created: boolean;
    projectKeys: boolean;
    hold?: string;
  }[] = [
    { name: 'a draft without identity is adopted', storage: { 'bkfme-script': draft }, get: answer(500), text: draft, scriptId: 'new', created: true, projectKeys: false },
    { name: 'the last personal script opens', storage: personal, get: answer(200, server), text: draft, scriptId: 's1', created: false, projectKeys: false },
    { name: 'signed out keeps the draft and its id, held', storage: personal, get: answer(401), text: draft, scriptId: 's1', created: false, projectKeys: false, hold: 'signed-out' },
    { name: 'no connection keeps the draft and its id', storage: personal, get: new Error('offline'), text: draft, scriptId: 's1', created: false, projectKeys: false },
    { name: 'a server failure keeps the draft and its id', storage: personal, get: answer(503), text: draft, scriptId: 's1', created: false, projectKeys: false },
    { name: 'a script gone from the service: the draft is adopted anew', storage: personal, get: answer(404), text: draft, scriptId: 'new', created: true, projectKeys: false },
    { name: 'the project script opens', storage: project, get: answer(200, server), text: draft, scriptId: 's1', created: false, projectKeys: true },
    { name: 'no connection keeps the project script', storage: project, get: new Error('offline'), text: draft, scriptId: 's1', created: false, projectKeys: true },
    { name: 'a project script gone: the keys go, the draft is not adopted', storage: project, get: answer(404), text: draft, scriptId: undefined, created: false, projectKeys: false },
  ];
  it.each(rows)('$name', async (row) => {
    await start(row.storage, (c) => created(c) ?? (c.method === 'GET' ? row.get : answer(200, { id: 's1', updatedAt: 't1' })));
    expect(store.fullScript()).toBe(row.text);
    expect(store.scriptId()).toBe(row.scriptId);
    expect(world.calls.some((c) => c.method === 'PUT' && c.body?.id === undefined)).toBe(row.created);
    expect(world.storage.map.has('bkfme-project-script-id')).toBe(row.projectKeys);
    expect(store.hold()).toBe(row.hold);
    if (row.created) expect(world.notices.map((n) => n.message)).toContain(openNotices.adopted);
  });

  it('a dirty copy based on an older server copy opens and is saved at once as a whole text with its old base', async () => {
    await start({ 'bkfme-script': draft, 'bkfme-script-meta': meta({ scriptId: 's1', baseUpdatedAt: 'old' }) }, (c) =>
      c.method === 'GET' ? answer(200, server) : answer(409),
    );
    expect(store.fullScript()).toBe(draft);
    const put = world.calls.find((c) => c.method === 'PUT');
    expect(put?.body).toEqual({ id: 's1', content: draft, baseUpdatedAt: 'old' });
    expect(store.hold()).toBe('conflict');
  });

  it.each([
    { extra: 0, used: true },
    { extra: 1, used: false },
  ])('a dirty copy of 1,500,000 + $extra bytes is used: $used; a set-aside copy stays stored', async ({ extra, used }) => {
    const big = 'é'.repeat(750_000) + 'x'.repeat(extra);
    await start({ 'bkfme-script': big, 'bkfme-script-meta': meta({ scriptId: 's1', baseUpdatedAt: 't0' }) }, (c) =>
      c.method === 'GET' ? answer(200, server) : answer(200, { id: 's1', updatedAt: 't1' }),
    );
    expect(store.fullScript()).toBe(used ? big : server.content);
    if (!used) {
      expect(world.reports.map((r) => r.operation)).toContain('script-editor:open-draft-too-large');
      // The opened text's draft writes do not replace the set-aside copy.
      store.focusScene(undefined);
      store.openEditor().onChange(`${server.content}More.\n`);
      await vi.advanceTimersByTimeAsync(1_000);
      const [aside] = store.setAsideCopies();
      expect(world.storage.map.get(`bkfme-script:${aside.localId}`)).toBe(big);
      store.discardSetAside(aside.localId);
      expect(store.setAsideCopies()).toEqual([]);
      expect(world.storage.map.has(`bkfme-script:${aside.localId}`)).toBe(false);
    }
  });
});

describe('opening and closing', () => {
  const idle = (c: SeenCall): Scripted => {
    if (c.path === '/api/script?id=s1') return answer(200, server);
    if (c.path === '/api/script?projectId=p1') return answer(200, [{ id: 's9', isSides: true }, { id: 's2', isSides: false }]);
    if (c.path === '/api/script?projectId=p1&id=s2') return answer(200, { ...server, id: 's2', content: 'PROJECT TEXT\n', updatedAt: 'p0' });
    return answer(404);
  };

  it('a project script gets a browser copy of its own, not the previous script\'s', async () => {
    await start({}, idle);
    await store.openPersonalScript('s1');
    store.focusScene(undefined);
    store.openEditor().onChange(draft);
    await vi.advanceTimersByTimeAsync(1_000);
    const personalCopy = JSON.parse(world.storage.map.get('bkfme-scripts')!)[0];
    world.serve((c) => (c.method === 'GET' ? idle(c) : new Error('offline')));
    await store.openProjectScript('p1');
    expect(store.fullScript()).toBe('PROJECT TEXT\n');
    store.focusScene(undefined);
    store.openEditor().onChange('PROJECT TEXT\nEdited.\n');
    await vi.advanceTimersByTimeAsync(1_000);
    expect(world.storage.map.get(`bkfme-script:${personalCopy.localId}`)).toBe(draft);
    expect(world.storage.map.get('bkfme-project-script-id')).toBe('s2');
  });

  it('an unknown script shows a notice and leaves the open one', async () => {
    await start({}, idle);
    await store.openPersonalScript('s1');
    await store.openPersonalScript('gone');
    expect(store.scriptId()).toBe('s1');
    expect(world.notices.at(-1)).toEqual({ message: openNotices.couldNotOpen, type: 'error' });
  });

  it('a new script is stored empty and opens again after a restart; a cleared one does not', async () => {
    await start({}, idle);
    store.startNewScript();
    expect(store.hasDraft()).toBe(true);
    const storage = Object.fromEntries(world.storage.map);
    store.dispose();
    await start(storage, idle);
    expect(store.hasDraft()).toBe(true);
    store.clearScript();
    expect(store.hasDraft()).toBe(false);
    const cleared = Object.fromEntries(world.storage.map);
    store.dispose();
    await start(cleared, idle);
    expect(store.hasDraft()).toBe(false);
  });

  it.each([
    { key: 's', ctrlKey: true, saves: true },
    { key: 's', metaKey: true, saves: true },
    { key: 's', ctrlKey: true, shiftKey: true, saves: false },
    { key: 's', ctrlKey: true, altKey: true, saves: false },
    { key: 'S', ctrlKey: true, saves: false },
    { key: 's', saves: false },
  ])('the save shortcut $key ctrl:$ctrlKey meta:$metaKey shift:$shiftKey alt:$altKey saves: $saves', async ({ saves, ...keys }) => {
    await start({}, idle);
    await store.openPersonalScript('s1');
    world.calls.length = 0;
    const event = { ...keys, preventDefault: vi.fn() } as unknown as Event;
    world.page.fire('keydown', event);
    await vi.advanceTimersByTimeAsync(0);
    expect(world.calls.some((c) => c.method === 'PATCH')).toBe(saves);
    expect((event as unknown as { preventDefault: () => void }).preventDefault).toHaveBeenCalledTimes(saves ? 1 : 0);
  });
});

describe('scene focus', () => {
  const script = 'INT. A - DAY\n\nOne.\n\n\nINT. B - DAY\n\nTwo.\n';

  async function opened() {
    await start({}, (c) => (c.method === 'GET' ? answer(200, { ...server, content: script }) : answer(200, { id: 's1', updatedAt: 't1' })));
    await store.openPersonalScript('s1');
  }

  it('shows the first scene, and a report of it keeps its blank lines before the next scene', async () => {
    await opened();
    const editor = store.openEditor();
    expect(editor.content).toBe('INT. A - DAY\n\nOne.\n\n');
    editor.onChange('INT. A - DAY\n\nOne, edited.\n\n\n\n');
    expect(store.fullScript()).toBe('INT. A - DAY\n\nOne, edited.\n\n\nINT. B - DAY\n\nTwo.\n');
    editor.onChange('INT. A - DAY\n\nOne, again.');
    expect(store.fullScript()).toBe('INT. A - DAY\n\nOne, again.\n\n\nINT. B - DAY\n\nTwo.\n');
  });

  it('drops the reports of an editor that was replaced, by another script or by another scene', async () => {
    await opened();
    const first = store.openEditor();
    store.focusScene(1);
    expect(localStorage_heading()).toBe('INT. B - DAY');
    const second = store.openEditor();
    expect(second.content).toBe('INT. B - DAY\n\nTwo.\n');
    first.onChange('STALE\n');
    expect(store.fullScript()).toBe(script);
    await store.openPersonalScript('s1');
    const before = store.fullScript();
    second.onChange('STALE AGAIN\n');
    expect(store.fullScript()).toBe(before);
    expect(store.editorKey()).not.toBe(second.key);
  });

  it('with the whole script shown, a report replaces the text unchanged, trailing line breaks included', async () => {
    await opened();
    store.focusScene(undefined);
    expect(localStorage_heading()).toBeUndefined();
    store.openEditor().onChange(`${script}\n\n`);
    expect(store.fullScript()).toBe(`${script}\n\n`);
  });

  const localStorage_heading = () => world.storage.map.get('bkfme:script-scene-heading');
});
