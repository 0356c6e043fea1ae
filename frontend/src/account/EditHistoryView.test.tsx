// @vitest-environment happy-dom
import { render } from 'solid-js/web';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultPageLook } from '../editor/lookSettings';
import type { ApiFetch } from './accountLists';
import type { HistoryList } from './editHistory';
import { EditHistoryView, type EditHistoryViewProps } from './EditHistoryView';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.innerHTML = '';
});

const settle = () => new Promise((r) => setTimeout(r, 0));
const byId = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;
const all = (id: string) => [...document.querySelectorAll(`[data-testid="${id}"]`)] as HTMLElement[];
const json = (status: number, body: unknown): Response => new Response(JSON.stringify(body), { status });

const list: HistoryList = {
  entries: [
    { id: 'vA', to: '2026-03-02T10:00:00Z', by: 'Ada', saves: 3, added: 2, removed: 1, changes: [{ out: 'old words', ins: 'new words' }] },
    { id: 'vB', to: '2026-03-01T10:00:00Z', saves: 1, added: 1, removed: 0, changes: [{ out: '', ins: 'Rain.' }] },
  ],
  start: { id: 'vS', at: '2026-02-20T10:00:00Z' },
};
const changes = {
  hunks: [
    {
      page: 2,
      scene: 'INT. HOUSE - DAY',
      sceneNumber: '4',
      lines: [
        { kind: 'same', element: 'scene-heading', indent: 0, width: 60, parts: [{ text: 'INT. HOUSE - DAY', changed: false }] },
        { kind: 'removed', element: 'action', indent: 0, width: 60, parts: [{ text: 'old ', changed: false }, { text: 'words', changed: true }] },
        { kind: 'added', element: 'action', indent: 0, width: 60, parts: [] },
      ],
    },
    { page: 0, lines: [] },
  ],
  more: 1,
};

/** A service that answers the list, and each version with `content of {id}` unless `versions` says otherwise. */
function service(versions: Record<string, () => Response | Promise<Response>> = {}) {
  const asked: string[] = [];
  const fetchApi: ApiFetch = async (path) => {
    asked.push(path);
    const version = new URL(path, 'http://x').searchParams.get('version');
    if (version === null) return json(200, { data: list });
    return versions[version]?.() ?? json(200, { data: { content: `content of ${version}`, changes } });
  };
  return { fetchApi, asked };
}

function mount(props: Partial<EditHistoryViewProps> & { fetchApi: ApiFetch }) {
  const onRestore = vi.fn(async () => true);
  const onClose = vi.fn();
  const report = vi.fn();
  const root = document.createElement('div');
  document.body.append(root);
  dispose = render(
    () => <EditHistoryView scriptId="s1" onRestore={onRestore} onClose={onClose} report={report} look={() => defaultPageLook} now={() => new Date(2026, 2, 3)} {...props} />,
    root,
  );
  return { onRestore, onClose, report };
}

const row = (key: string) => all('script-history-row').find((r) => r.dataset.version === key)!;

describe('the history list', () => {
  it('shows entries newest first with the current tag, the summary, and the start row', async () => {
    mount(service());
    await settle();
    const rows = all('script-history-row');
    expect(rows.map((r) => r.dataset.version)).toEqual(['vA', 'vB', 'before:vS']);
    expect(rows[0].textContent).toContain('Current');
    expect(rows[0].textContent).toContain('Ada · 3 saves · +2 \u22121');
    expect(rows[1].textContent).toContain('Someone · 1 save');
    expect(rows[2].textContent).toContain('Before these changes');
    expect(rows[2].textContent).toContain('Oldest kept version · ');
  });

  it.each([
    ['an empty list', async () => json(200, { data: { entries: [] } }), 'No changes saved in the last 30 days.', false],
    ['a failed list', async () => json(503, { error: 'down' }), 'Could not load the history. Try again.', true],
  ])('shows %s', async (_name, answer, text, reported) => {
    const { report } = mount({ fetchApi: answer });
    await settle();
    expect(byId('script-history-view')!.textContent).toContain(text);
    expect(report.mock.calls.length > 0).toBe(reported);
  });
});

describe('a picked version', () => {
  it('asks for the start row with &before=1 and draws its hunks', async () => {
    const { fetchApi, asked } = service();
    mount({ fetchApi });
    await settle();
    row('before:vS').click();
    await settle();
    expect(asked.at(-1)).toBe('/api/script-history?id=s1&version=vS&before=1');
    expect(byId('script-history-view')!.textContent).toContain('Before the changes of ');
    const labels = all('script-history-scene').map((l) => l.textContent);
    expect(labels).toEqual(['4. INT. HOUSE - DAY', 'Title page']);
    expect(all('script-history-page').map((l) => l.textContent)).toEqual(['Page 2']);
    const lines = [...byId('script-history-changes')!.querySelectorAll('[data-line]')] as HTMLElement[];
    expect(lines.map((l) => [l.dataset.line, l.dataset.element])).toEqual([
      ['same', 'scene-heading'],
      ['removed', 'action'],
      ['added', 'action'],
    ]);
    expect(lines[2].textContent).toBe('+ ');
    expect(byId('script-history-changes')!.textContent).toContain('1 more changed line not shown.');
  });

  it('offers no restore for the current entry, and asks nothing when the picked row is picked again', async () => {
    const { fetchApi, asked } = service();
    mount({ fetchApi });
    await settle();
    row('vA').click();
    await settle();
    expect(byId('script-history-restore')).toBeNull();
    const count = asked.length;
    row('vA').click();
    await settle();
    expect(asked.length).toBe(count);
  });

  it('keeps the restore button disabled for a version gone from the history (410), unreported', async () => {
    const { report } = mount(service({ vB: () => json(410, { error: 'gone' }) }));
    await settle();
    row('vB').click();
    await settle();
    expect(byId('script-history-view')!.textContent).toContain('This version is no longer in the history.');
    expect((byId('script-history-restore') as HTMLButtonElement).disabled).toBe(true);
    expect(report).not.toHaveBeenCalled();
  });

  it('drops the answer of a row picked before the last', async () => {
    let answerB!: () => void;
    const late = new Promise<Response>((resolve) => (answerB = () => resolve(json(200, { data: { content: 'B text', changes: { hunks: [], more: 0 } } }))));
    mount(service({ vB: () => late, vS: () => json(200, { data: { content: 'S text', changes: { hunks: [], more: 0 } } }) }));
    await settle();
    row('vB').click();
    row('before:vS').click();
    await settle();
    answerB();
    await settle();
    expect(byId('script-history-view')!.textContent).toContain('Before the changes of');
    expect(byId('script-history-changes')!.textContent).toContain('These saves left the words as they were.');
  });

  it('shows the blocking text in place of the button', async () => {
    mount({ ...service(), restoreBlocked: 'Switch to Edit to restore' });
    await settle();
    row('vB').click();
    await settle();
    expect(byId('script-history-restore')).toBeNull();
    expect(byId('script-history-view')!.textContent).toContain('Switch to Edit to restore');
  });
});

describe('restoring', () => {
  it.each([
    ['closes the view when the store restored it', true, 1],
    ['leaves the view open when it did not', false, 0],
  ])('%s', async (_name, restored, closes) => {
    const onRestore = vi.fn(async () => restored);
    const { onClose } = mount({ ...service(), onRestore });
    await settle();
    row('vB').click();
    await settle();
    const button = byId('script-history-restore') as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    button.click();
    expect(button.textContent).toBe('Restoring…');
    await settle();
    expect(onRestore).toHaveBeenCalledWith('content of vB');
    expect(onClose).toHaveBeenCalledTimes(closes);
    if (!restored) expect((byId('script-history-restore') as HTMLButtonElement).disabled).toBe(false);
  });

  it('ends the running mark when the restore fails', async () => {
    const onRestore = vi.fn(async () => Promise.reject(new Error('boom')));
    const { report, onClose } = mount({ ...service(), onRestore });
    await settle();
    row('vB').click();
    await settle();
    byId('script-history-restore')!.click();
    await settle();
    expect(byId('script-history-restore')!.textContent).toBe('Restore this version');
    expect(report).toHaveBeenCalledWith(expect.objectContaining({ message: 'boom' }), 'script-history:restore');
    expect(onClose).not.toHaveBeenCalled();
  });
});
