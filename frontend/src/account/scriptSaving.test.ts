import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyOps } from './editOps';
import { makeScriptRequests, RequestTimedOut } from './scriptRequests';
import { noticeTexts } from './scriptSaving';
import { createScriptStore, type ScriptStore } from './scriptStore';
import { answer, testWorld, type SeenCall, type TestStoreWorld } from './scriptStoreTesting';

const sha = (text: string) => createHash('sha256').update(text, 'utf8').digest('hex');
const base =
  'INT. KITCHEN - NIGHT\n\nThe kettle sings.\n\nEXT. GARDEN - DAY\n\nRain on the roses.\n\nINT. HALL - DAY\n\n' +
  'The clock ticks on, and on, and on, while nobody in the house pays it any mind at all.\n';

let world: TestStoreWorld;
let store: ScriptStore;
/** The server's copy as the scripted service keeps it. */
let server: { content: string; updatedAt: string; serial: number };

/** A service that keeps one script "s1" and accepts PATCH/PUT like the real one. */
function acceptingService(call: SeenCall) {
  if (call.method === 'GET') return answer(200, { id: 's1', content: server.content, canEdit: true, revisionNumber: 3, updatedAt: server.updatedAt });
  const body = call.body!;
  if (call.method === 'PATCH') {
    if (body.base !== sha(server.content)) return answer(409);
    const applied = applyOps(server.content, body.ops as never);
    if (!applied.ok) return answer(422);
    server.content = applied.text;
  } else {
    if (body.baseUpdatedAt !== undefined && body.baseUpdatedAt !== server.updatedAt) return answer(409);
    if (body.id === undefined) return answer(200, { id: `new${++server.serial}`, updatedAt: 'created' });
    server.content = body.content as string;
  }
  server.updatedAt = `t${++server.serial}`;
  return answer(200, { id: 's1', updatedAt: server.updatedAt });
}

async function openStore(content = base) {
  server = { content, updatedAt: 't0', serial: 0 };
  world = testWorld({ storage: { 'bkfme-script-meta': JSON.stringify({ scriptId: 's1', localId: 'lA' }) } });
  world.serve(acceptingService);
  store = createScriptStore(world.deps);
  await store.started;
  // The editor shows the whole script, so a change report is the whole text.
  store.focusScene(undefined);
  world.calls.length = 0;
}

/** Types into the current editor: its change report of the whole text. */
function edit(text: string) {
  store.openEditor().onChange(text);
}
const saves = () => world.calls.filter((c) => c.method !== 'GET');

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => {
  store?.dispose();
  vi.useRealTimers();
});

describe('timers', () => {
  it('writes the draft a second after the last change and autosaves 5 s after it, at the latest 30 s after the first', async () => {
    await openStore();
    store.focusScene(undefined);
    const binding = store.openEditor();
    const times: number[] = [];
    world.serve((call) => {
      if (call.method !== 'GET') times.push(Date.now() - 1_000_000);
      return acceptingService(call);
    });
    binding.onChange(`${base}a`);
    await vi.advanceTimersByTimeAsync(999);
    expect(world.storage.map.get('bkfme-script')).not.toBe(`${base}a`);
    await vi.advanceTimersByTimeAsync(1);
    expect(world.storage.map.get('bkfme-script')).toBe(`${base}a`);
    // Changes 4 s apart for 44 s: one save at 30 s, then 5 s after the last change.
    for (let at = 4_000, n = 0; at <= 44_000; at += 4_000, n++) {
      await vi.advanceTimersByTimeAsync(4_000 - (at === 4_000 ? 1_000 : 0));
      binding.onChange(`${base}a${'b'.repeat(n + 1)}`);
    }
    await vi.advanceTimersByTimeAsync(10_000);
    expect(times).toEqual([30_000, 49_000]);
  });
});

describe('a save in flight', () => {
  it.each([
    { requests: ['auto', 'auto'], followUp: 'auto' },
    { requests: ['auto', 'manual'], followUp: 'manual' },
    { requests: ['manual'], followUp: 'manual' },
  ])('folds $requests into one $followUp follow-up', async ({ requests, followUp }) => {
    await openStore();
    let release!: () => void;
    world.serve((call) => {
      if (call.method === 'GET' || saves().length > 1) return acceptingService(call);
      return new Promise((resolve) => (release = () => resolve(acceptingService(call))));
    });
    edit(`${base}x`);
    const first = store.saveNow();
    await vi.advanceTimersByTimeAsync(0);
    // Grown past the growth limit: an automatic follow-up is held, a manual one is sent.
    const grown = base + 'y'.repeat(200_000);
    edit(grown);
    for (const kind of requests) void store.saveNow(kind === 'auto' ? { auto: true } : undefined);
    expect(world.storage.map.get('bkfme-script')).toBe(grown);
    expect(saves()).toHaveLength(1);
    release();
    await first;
    await vi.advanceTimersByTimeAsync(0);
    expect(saves()).toHaveLength(followUp === 'manual' ? 2 : 1);
    expect(store.hold()).toBe(followUp === 'manual' ? undefined : 'growth');
  });

  it('drops the follow-up when another script is opened meanwhile, and the late answer only marks the old copy saved', async () => {
    await openStore();
    let release!: () => void;
    world.serve((call) => {
      if (call.method === 'GET' && call.path.includes('s2')) return answer(200, { id: 's2', content: 'OTHER', canEdit: true, updatedAt: 'u' });
      if (call.method === 'GET') return acceptingService(call);
      return new Promise((resolve) => (release = () => resolve(acceptingService(call))));
    });
    edit(`${base}late`);
    const flight = store.saveNow();
    await vi.advanceTimersByTimeAsync(0);
    void store.saveNow();
    await store.openPersonalScript('s2');
    release();
    await flight;
    await vi.advanceTimersByTimeAsync(0);
    expect(store.fullScript()).toBe('OTHER');
    expect(store.scriptId()).toBe('s2');
    expect(store.saveStatus()).toBe('');
    expect(saves()).toHaveLength(1);
    const copies = JSON.parse(world.storage.map.get('bkfme-scripts')!);
    expect(copies.find((c: { localId: string }) => c.localId === 'lA')).toMatchObject({ scriptId: 's1', dirty: false, baseUpdatedAt: 't1' });
  });
});

describe('size and growth holds', () => {
  it.each([
    { text: 'é'.repeat(750_000), auto: false, sent: true },
    { text: `${'é'.repeat(750_000)}x`, auto: false, sent: false },
    { text: `${'é'.repeat(750_000)}x`, auto: true, sent: false },
  ])('a text of $text.length units ($auto automatic) is sent: $sent', async ({ text, auto, sent }) => {
    await openStore('');
    edit(text);
    await store.saveNow({ auto });
    expect(saves().length > 0).toBe(sent);
    if (!sent) {
      expect(store.hold()).toBe('too-large');
      expect(world.notices.at(-1)).toEqual({ message: noticeTexts.tooLarge, type: 'error' });
      expect(world.reports.at(-1)).toEqual({ operation: 'script-editor:save-too-large', message: 'Script save held: 1500001 bytes is over the 1500000 cap' });
      await vi.advanceTimersByTimeAsync(5_000);
      // The hold stays visible after the error's 2 s, and no autosave is scheduled meanwhile.
      expect(store.saveStatus()).toBe('error');
      edit(`${text}z`);
      await vi.advanceTimersByTimeAsync(40_000);
      expect(saves()).toHaveLength(0);
    }
  });

  it.each([
    { length: 160_000, auto: true, held: false },
    { length: 160_001, auto: true, held: true },
    { length: 160_001, auto: false, held: false },
  ])('after a save of 60,000 units, a text of $length (automatic: $auto) is held: $held', async ({ length, auto, held }) => {
    await openStore('a'.repeat(60_000));
    edit('a'.repeat(length));
    await store.saveNow({ auto });
    expect(store.hold()).toBe(held ? 'growth' : undefined);
    expect(saves()).toHaveLength(held ? 0 : 1);
    if (held) expect(world.reports.at(-1)?.operation).toBe('script-editor:autosave-growth');
  });
});

describe('the outcome of a save', () => {
  it('sends a delta whose digests are the SHA-256 of the UTF-8 texts, and an unchanged text as an empty PATCH', async () => {
    await openStore(`${base}Café 😀\n`);
    const next = `${base}Café 😀 and more\n`;
    edit(next);
    await store.saveNow();
    await store.saveNow();
    const [first, second] = saves();
    expect(first).toMatchObject({ method: 'PATCH', body: { id: 's1', base: sha(`${base}Café 😀\n`), result: sha(next) } });
    expect(applyOps(`${base}Café 😀\n`, first.body!.ops as never)).toEqual({ ok: true, text: next });
    expect(second).toMatchObject({ method: 'PATCH', body: { base: sha(next), result: sha(next), ops: [] } });
    expect(store.saveStatus()).toBe('saved');
    await vi.advanceTimersByTimeAsync(2_000);
    expect(store.saveStatus()).toBe('');
  });

  type Row = { name: string; script: (call: SeenCall, n: number) => ReturnType<typeof answer> | Error; hold?: string; status: string; notice?: string; report?: string; methods: string[] };
  const rows: Row[] = [
    { name: 'PATCH refused 422, then PUT', script: (c) => (c.method === 'PATCH' ? answer(422) : answer(200, { id: 's1', updatedAt: 't9' })), status: 'saved', report: 'script-editor:patch', methods: ['PATCH', 'PUT'] },
    { name: 'PATCH refused 400, then PUT', script: (c) => (c.method === 'PATCH' ? answer(400) : answer(200, { id: 's1', updatedAt: 't9' })), status: 'saved', report: 'script-editor:patch', methods: ['PATCH', 'PUT'] },
    { name: '413', script: () => answer(413), hold: 'too-large', status: 'error', notice: noticeTexts.tooLarge, methods: ['PATCH'] },
    { name: '409 with a conflicting server edit', script: (c) => (c.method === 'GET' ? answer(200, { id: 's1', content: base.replace('sings', 'screams'), updatedAt: 't5' }) : answer(409)), hold: 'conflict', status: 'error', notice: noticeTexts.conflict, methods: ['PATCH', 'GET'] },
    { name: '409 whose reload fails', script: (c) => (c.method === 'GET' ? new Error('offline') : answer(409)), hold: 'conflict', status: 'error', notice: noticeTexts.conflict, report: 'script-editor:merge', methods: ['PATCH', 'GET'] },
    { name: '401', script: () => answer(401), hold: 'signed-out', status: 'local', notice: noticeTexts.signedOut, methods: ['PATCH'] },
    { name: '404', script: () => answer(404), status: 'error', report: 'script-editor:save', methods: ['PATCH'] },
    { name: '500', script: () => answer(500), status: 'error', report: 'script-editor:save', methods: ['PATCH'] },
    { name: 'a failed request', script: () => new Error('offline'), status: 'error', report: 'script-editor:save', methods: ['PATCH'] },
    { name: 'a success without the saved script', script: () => answer(200, null), status: 'error', report: 'script-editor:save', methods: ['PATCH'] },
  ];
  it.each(rows)('$name', async (row) => {
    await openStore();
    let n = 0;
    world.serve((call) => row.script(call, n++));
    edit(base.replace('sings', 'whistles'));
    await store.saveNow();
    expect(world.calls.map((c) => c.method)).toEqual(row.methods);
    expect(store.hold()).toBe(row.hold);
    expect(store.saveStatus()).toBe(row.status);
    if (row.notice) expect(world.notices.map((x) => x.message)).toContain(row.notice);
    if (row.report) expect(world.reports.map((r) => r.operation)).toContain(row.report);
    // Nothing typed is lost: the browser copy holds the text, marked unsaved unless it was saved.
    expect(world.storage.map.get('bkfme-script')).toBe(base.replace('sings', 'whistles'));
    expect(JSON.parse(world.storage.map.get('bkfme-script-meta')!).dirty).toBe(row.status !== 'saved');
  });

  it('after a 422 sends the whole text with the base time; after a 404 creates the script anew', async () => {
    await openStore();
    world.serve((c) => (c.method === 'PATCH' ? answer(422) : answer(404)));
    edit(`${base}1`);
    await store.saveNow();
    expect(saves()[1].body).toEqual({ id: 's1', content: `${base}1`, baseUpdatedAt: 't0' });
    world.serve(acceptingService);
    await store.saveNow();
    expect(saves()[2]).toMatchObject({ method: 'PUT', body: { content: `${base}1` } });
    expect(saves()[2].body).not.toHaveProperty('id');
    expect(store.scriptId()).toBe('new1');
  });

  it('a 409 on a whole save is rebased like a refused delta', async () => {
    await openStore();
    server.content = `Title: Theirs\n\n${base}`;
    server.updatedAt = 'moved';
    world.serve((c) => (c.method === 'PATCH' ? answer(422) : acceptingService(c)));
    edit(`${base}1`);
    await store.saveNow();
    expect(world.calls.map((c) => c.method)).toEqual(['PATCH', 'PUT', 'GET', 'PATCH', 'PUT']);
    expect(server.content).toBe(`Title: Theirs\n\n${base}1`);
    expect(store.hold()).toBeUndefined();
  });
});

describe('conflicts', () => {
  it('rebases a refused delta onto the server text, with what was typed while the save was out', async () => {
    await openStore();
    server.content = base.replace('Rain on the roses.', 'Hail on the roses.');
    server.updatedAt = 'other';
    let typed = false;
    world.serve((call) => {
      if (call.method === 'PATCH' && !typed) {
        typed = true;
        // The writer keeps typing while the first save is out.
        edit(base.replace('sings', 'whistles').replace('NIGHT', 'NIGHT (LATER)'));
      }
      return acceptingService(call);
    });
    edit(base.replace('sings', 'whistles'));
    await store.saveNow();
    const merged = base.replace('sings', 'whistles').replace('NIGHT', 'NIGHT (LATER)').replace('Rain', 'Hail');
    expect(server.content).toBe(merged);
    expect(store.fullScript()).toBe(merged);
    expect(world.notices.map((n) => n.message)).toEqual([noticeTexts.merged]);
    expect(store.saveStatus()).toBe('saved');
    expect(world.calls.map((c) => c.method)).toEqual(['PATCH', 'GET', 'PATCH']);
  });

  it('rebases the edits the editor had not reported yet when the server text arrives', async () => {
    await openStore();
    server.content = base.replace('Rain on the roses.', 'Hail on the roses.');
    server.updatedAt = 'other';
    world.serve(acceptingService);
    edit(base.replace('sings', 'whistles'));
    // The last keys are still in the editor's pending change report when the merge replaces its text.
    world.onFlush(() => edit(base.replace('sings', 'whistles').replace('NIGHT', 'NIGHT (LATER)')));
    await store.saveNow();
    const merged = base.replace('sings', 'whistles').replace('NIGHT', 'NIGHT (LATER)').replace('Rain', 'Hail');
    expect(server.content).toBe(merged);
    expect(store.fullScript()).toBe(merged);
  });

  it('gives up after three rebases', async () => {
    await openStore();
    let n = 0;
    world.serve((call) => {
      if (call.method === 'GET') {
        // Every reload finds yet another server edit on a line of its own.
        server.content = `${server.content}More ${++n}.\n`;
        return acceptingService(call);
      }
      return answer(409);
    });
    edit(base.replace('sings', 'whistles'));
    await store.saveNow();
    expect(world.calls.map((c) => c.method)).toEqual(['PATCH', 'GET', 'PATCH', 'GET', 'PATCH', 'GET', 'PATCH']);
    expect(store.hold()).toBe('conflict');
  });

  it('after a conflict a manual save sends the whole text without base, having kept the other version as its own script', async () => {
    await openStore();
    const theirs = base.replace('sings', 'screams');
    server.content = theirs;
    server.updatedAt = 'theirs';
    edit(base.replace('sings', 'whistles'));
    await store.saveNow();
    expect(store.hold()).toBe('conflict');
    world.calls.length = 0;
    await store.saveNow();
    expect(world.calls.map((c) => c.method)).toEqual(['GET', 'PUT', 'PUT']);
    expect(world.calls[1].body).toEqual({ content: theirs });
    expect(world.calls[2].body).toEqual({ id: 's1', content: base.replace('sings', 'whistles') });
    expect(world.notices.map((n) => n.message)).toContain(noticeTexts.otherVersionKept);
    expect(store.hold()).toBeUndefined();
  });

  it('does not replace the server copy when the other version cannot be kept', async () => {
    await openStore();
    server.content = base.replace('sings', 'screams');
    edit(base.replace('sings', 'whistles'));
    await store.saveNow();
    world.serve((call) => (call.method === 'GET' ? acceptingService(call) : answer(500)));
    world.calls.length = 0;
    await store.saveNow();
    expect(world.calls.map((c) => c.method)).toEqual(['GET', 'PUT']);
    expect(world.calls[1].body).not.toHaveProperty('id');
    expect(server.content).toBe(base.replace('sings', 'screams'));
    expect(store.hold()).toBe('conflict');
    expect(store.saveStatus()).toBe('error');
  });
});

describe('time limits', () => {
  it('aborts a request that does not answer within its limit', async () => {
    let signal: AbortSignal | undefined;
    const send = makeScriptRequests(
      (_input, init) => {
        signal = init?.signal ?? undefined;
        return new Promise(() => {});
      },
      { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as never) },
      30_000,
    );
    const pending = send('PUT', '/api/script', { content: 'x' });
    const failed = expect(pending).rejects.toBeInstanceOf(RequestTimedOut);
    await vi.advanceTimersByTimeAsync(30_000);
    await failed;
    expect(signal?.aborted).toBe(true);
  });

  it('a hung save ends in an error, and the next save goes out', async () => {
    await openStore();
    let hang = true;
    // The scripted service behind the real request helper, answering like a fetch.
    const scripted = world.deps.send;
    world.deps.send = makeScriptRequests(
      async (input, init) => {
        if (hang) return new Promise<Response>(() => {});
        const got = await scripted(init?.method ?? 'GET', String(input), init?.body ? JSON.parse(String(init.body)) : undefined);
        return { status: got.status, text: async () => JSON.stringify(got.body ?? '') } as Response;
      },
      { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as never) },
      30_000,
    );
    edit(`${base}x`);
    const first = store.saveNow();
    await vi.advanceTimersByTimeAsync(30_000);
    await first;
    expect(store.saveStatus()).toBe('error');
    expect(world.reports.at(-1)?.operation).toBe('script-editor:save');
    hang = false;
    await store.saveNow();
    expect(store.saveStatus()).toBe('saved');
    expect(server.content).toBe(`${base}x`);
  });
});

describe('sha256Hex', () => {
  it.each(['', 'INT. CAFÉ – NIGHT 😀\n', 'x'.repeat(100_000)])('is the SHA-256 of the UTF-8 bytes of %#', async (text) => {
    const { sha256Hex } = await import('./scriptRequests');
    expect(await sha256Hex(text)).toBe(sha(text));
  });
});

describe('leaving and reading', () => {
  it('a change while the page is hidden, or a page being hidden with an autosave waiting, saves at once', async () => {
    await openStore();
    world.page.hidden = true;
    edit(`${base}hidden`);
    await vi.advanceTimersByTimeAsync(0);
    expect(saves()).toHaveLength(1);
    world.page.hidden = false;
    edit(`${base}shown`);
    await vi.advanceTimersByTimeAsync(100);
    expect(saves()).toHaveLength(1);
    world.page.hidden = true;
    world.page.fire('visibilitychange');
    await vi.advanceTimersByTimeAsync(0);
    expect(saves()).toHaveLength(2);
    expect(server.content).toBe(`${base}shown`);
  });

  it('takes no change reports and saves nothing while reading, and saves a waiting autosave as reading starts', async () => {
    await openStore();
    const editor = store.openEditor();
    editor.onChange(`${base}before`);
    store.toggleReading();
    await vi.advanceTimersByTimeAsync(0);
    expect(server.content).toBe(`${base}before`);
    editor.onChange(`${base}while reading`);
    await store.saveNow();
    await vi.advanceTimersByTimeAsync(40_000);
    expect(store.fullScript()).toBe(`${base}before`);
    expect(saves()).toHaveLength(1);
    expect(world.storage.map.get('bkfme-script-reading')).toBe('1');
  });

  it('restores a version: the current text is saved first, then the version replaces it and is saved', async () => {
    await openStore();
    edit(`${base}mine`);
    expect(await store.restoreVersion('Title: Older\n')).toBe(true);
    expect(saves().map((c) => c.body?.content ?? c.body?.result)).toHaveLength(2);
    expect(server.content).toBe('Title: Older\n');
    expect(store.fullScript()).toBe('Title: Older\n');
    store.clearScript();
    expect(await store.restoreVersion('x')).toBe(false);
  });
});
