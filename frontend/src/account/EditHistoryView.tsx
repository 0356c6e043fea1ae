/**
 * The edit history of an account script over the editor: the saved versions of the last 30
 * days, newest first, and beside them the picked version's changes, with a button that puts
 * that version back as the script's text. The list is asked for once per view; only the
 * answer for the row picked last is shown.
 */
import X from 'lucide-solid/icons/x';
import { createSignal, For, Show, type Component } from 'solid-js';
import { reportError } from '../diagnostics/reportError';
import { loadPageLook, type PageLook } from '../editor/lookSettings';
import { apiFetch } from './desktopAccount';
import type { ApiFetch } from './accountLists';
import {
  formatHistoryTime,
  historyRows,
  historyTexts,
  loadHistoryList,
  loadHistoryVersion,
  savesText,
  type HistoryReport,
  type HistoryRow,
  type HistoryVersionResult,
} from './editHistory';
import { HistoryChangesView } from './HistoryChangesView';

export interface EditHistoryViewProps {
  scriptId: string;
  /** Shown in place of the restore button when given. */
  restoreBlocked?: string;
  /** Restores the text as the script's text; true when it did. */
  onRestore: (text: string) => Promise<boolean>;
  onClose: () => void;
  /** The request road and the report sink; the account's by default. */
  fetchApi?: ApiFetch;
  report?: HistoryReport;
  now?: () => Date;
  look?: () => PageLook;
}

type ListPane = { kind: 'loading' } | { kind: 'failed'; error: string } | { kind: 'rows'; rows: HistoryRow[] };
type VersionPane = { kind: 'loading' } | HistoryVersionResult;

const Placeholder: Component = () => (
  <div aria-hidden="true" class="flex flex-col gap-3 p-3">
    <For each={[0, 1, 2, 3]}>{() => <div class="h-9 animate-pulse rounded bg-white/5" />}</For>
  </div>
);

export const EditHistoryView: Component<EditHistoryViewProps> = (props) => {
  const fetchApi = props.fetchApi ?? apiFetch;
  const report: HistoryReport = props.report ?? ((failure, operation) => reportError(failure, { operation }));
  const now = () => (props.now ?? (() => new Date()))();
  const [list, setList] = createSignal<ListPane>({ kind: 'loading' });
  const [picked, setPicked] = createSignal<HistoryRow | undefined>();
  const [version, setVersion] = createSignal<VersionPane>({ kind: 'loading' });
  const [look, setLook] = createSignal<PageLook | undefined>();
  const [restoring, setRestoring] = createSignal(false);

  void loadHistoryList(fetchApi, props.scriptId, report).then((result) =>
    setList(result.ok ? { kind: 'rows', rows: historyRows(result.list) } : { kind: 'failed', error: result.error }),
  );

  const pick = (row: HistoryRow) => {
    if (picked()?.key === row.key) return;
    setPicked(row);
    setVersion({ kind: 'loading' });
    setLook((props.look ?? loadPageLook)());
    void loadHistoryVersion(fetchApi, props.scriptId, row, report).then((result) => {
      if (picked() === row) setVersion(result);
    });
  };

  const restore = async () => {
    const shown = version();
    if (!('ok' in shown) || !shown.ok || restoring()) return;
    setRestoring(true);
    try {
      if (await props.onRestore(shown.version.content)) props.onClose();
    } catch (failure) {
      report(failure, 'script-history:restore');
    } finally {
      setRestoring(false);
    }
  };
  const restoreDisabled = () => {
    const shown = version();
    return restoring() || !('ok' in shown) || !shown.ok;
  };

  const RowButton: Component<{ row: HistoryRow }> = (row) => (
    <button
      type="button"
      data-testid="script-history-row"
      data-version={row.row.key}
      class="block w-full border-b border-white/5 px-3 py-2 text-left text-sm transition hover:bg-white/5"
      classList={{ 'bg-white/10': picked()?.key === row.row.key }}
      onClick={() => pick(row.row)}
    >
      <div class="flex items-center justify-between gap-2 text-gray-100">
        <span>{row.row.before ? 'Before these changes' : formatHistoryTime(row.row.at, now())}</span>
        <Show when={row.row.current}>
          <span class="rounded bg-white/10 px-1.5 text-xs text-gray-300">Current</span>
        </Show>
      </div>
      <Show
        when={row.row.entry}
        fallback={<div class="text-xs text-gray-400">Oldest kept version · {formatHistoryTime(row.row.at, now())}</div>}
      >
        {(entry) => (
          <>
            <div class="text-xs text-gray-400">
              {entry().by || 'Someone'} · {savesText(entry().saves)} · <span class="text-green-400">+{entry().added}</span>{' '}
              <span class="text-red-400">{'\u2212'}{entry().removed}</span>
            </div>
            <For each={entry().changes}>
              {(change) => (
                <div class="truncate text-xs">
                  <Show when={change.out !== ''}>
                    <span class="text-red-400 line-through">{change.out}</span>{' '}
                  </Show>
                  <Show when={change.ins !== ''}>
                    <span class="text-green-400">{change.ins}</span>
                  </Show>
                </div>
              )}
            </For>
          </>
        )}
      </Show>
    </button>
  );

  return (
    <div data-testid="script-history-view" class="absolute inset-0 z-30 flex flex-col bg-[#161618] font-sans text-gray-200">
      <div class="flex items-center justify-between border-b border-white/10 px-4 py-2">
        <h2 class="text-sm font-semibold">Edit history</h2>
        <button
          type="button"
          data-testid="script-history-close"
          aria-label="Close edit history"
          class="rounded p-1 text-gray-400 transition hover:bg-white/10 hover:text-gray-100"
          onClick={() => props.onClose()}
        >
          <X size={18} />
        </button>
      </div>
      <div class="flex min-h-0 flex-1 flex-col md:flex-row">
        <div class="max-h-[45%] shrink-0 overflow-y-auto border-white/10 md:max-h-none md:w-[20rem] md:border-r">
          <Show when={list().kind === 'rows'} fallback={list().kind === 'loading' ? <Placeholder /> : <p class="p-3 text-sm text-gray-400">{(list() as { error: string }).error}</p>}>
            <Show when={(list() as { rows: HistoryRow[] }).rows.length > 0} fallback={<p class="p-3 text-sm text-gray-400">{historyTexts.listEmpty}</p>}>
              <For each={(list() as { rows: HistoryRow[] }).rows}>{(row) => <RowButton row={row} />}</For>
            </Show>
          </Show>
        </div>
        <div class="min-h-0 flex-1 overflow-y-auto">
          <Show when={picked()} keyed fallback={<p class="p-4 text-sm text-gray-400">Pick a version to read it.</p>}>
            {(row) => (
              <>
                <div class="flex items-center justify-between gap-3 border-b border-white/10 px-4 py-2 text-sm">
                  <span>{row.before ? `Before the changes of ${formatHistoryTime(row.at, now())}` : `As saved ${formatHistoryTime(row.at, now())}`}</span>
                  <Show when={!row.current}>
                    <Show when={props.restoreBlocked} fallback={
                      <button
                        type="button"
                        data-testid="script-history-restore"
                        class="rounded-md bg-[#d42a02] px-3 py-1 text-sm text-white transition hover:bg-[#b82401] disabled:opacity-50"
                        disabled={restoreDisabled()}
                        onClick={() => void restore()}
                      >
                        {restoring() ? 'Restoring…' : 'Restore this version'}
                      </button>
                    }>
                      {(blocked) => <span class="text-xs text-gray-400">{blocked()}</span>}
                    </Show>
                  </Show>
                </div>
                {(() => {
                  const shown = version();
                  if (!('ok' in shown)) return <Placeholder />;
                  if (!shown.ok) return <p class="p-4 text-sm text-gray-400">{shown.error}</p>;
                  return <HistoryChangesView changes={shown.version.changes} look={look()!} />;
                })()}
              </>
            )}
          </Show>
        </div>
      </div>
    </div>
  );
};
