/**
 * The account place: with no script open, the signed-in account with its scripts and projects
 * on the service and a button for a new script; with one open, the writing surface on the text
 * the script store hands out, and the edit history over it on request. The view owns one
 * script store while it is mounted and lends it to the desktop through `onStore`.
 */
import { createEffect, createMemo, createSignal, For, on, onCleanup, Show, untrack, type Component } from 'solid-js';
import type { DocActions, ExportAction, SaveStatus, SceneBoundary, ScriptEditorProps } from '../editor/editorTypes';
import type { ExportFormat } from '../desktop/nativeMenu';
import { type DesktopAccount } from './accountSession';
import {
  accountLabel,
  fetchAccountProjects,
  fetchAccountScripts,
  homeSections,
  projectLabel,
  scriptRowDate,
  type AccountProject,
  type AccountScript,
  type ApiFetch,
  type ListState,
} from './accountLists';
import { closeAccountScript, type DraftSavingStore, type LeavingServices } from './accountDraftSaving';
import { EditHistoryView } from './EditHistoryView';
import { scriptPrintTitle } from './scriptPrintTitle';

/** What the view and the desktop use of the account's script store. */
export interface AccountStore extends DraftSavingStore {
  loading(): boolean;
  toggleReading(): void;
  startNewScript(): void;
  openPersonalScript(id: string): Promise<void>;
  openProjectScript(projectId: string): Promise<void>;
  clearScript(): void;
  restoreVersion(text: string): Promise<boolean>;
  saveStatus(): SaveStatus;
  sceneBoundaries(): readonly SceneBoundary[];
  selectedScenes(): readonly number[];
  focusScene(index: number | undefined): void;
  editorKey(): string;
  /** A new editor's text and change report; asked once for each `editorKey`. */
  openEditor(): { readonly content: string; onChange(text: string): void };
  dispose(): void;
}

/** What the view is made of besides its props; the desktop gives the program's. */
export interface AccountViewServices extends LeavingServices {
  createStore: () => AccountStore;
  editor: Component<ScriptEditorProps>;
  fetchApi: ApiFetch;
}

export interface AccountViewProps {
  account: DesktopAccount;
  onLeave: () => void;
  onSignOut: () => void;
  onExport: (format: ExportFormat, text: string, name: string) => void;
  onPrint: (text: string, name: string) => void;
  onStore: (store: AccountStore | null) => void;
  settingsExtra?: DocActions['settingsExtra'];
  services: AccountViewServices;
}

const waiting = { kind: 'waiting' } as const;

export const AccountView: Component<AccountViewProps> = (props) => {
  const services = untrack(() => props.services);
  const store = services.createStore();
  const [historyOf, setHistoryOf] = createSignal<string | undefined>();
  const [scripts, setScripts] = createSignal<ListState<AccountScript>>(waiting);
  const [projects, setProjects] = createSignal<ListState<AccountProject>>(waiting);

  props.onStore(store);
  onCleanup(() => {
    if (store.hasDraft() && !store.reading().on) void store.saveNow();
    props.onStore(null);
    store.dispose();
  });

  // A memo: the store's signals notify on every write, the lists are asked for only on arriving home.
  const home = createMemo(() => !store.loading() && !store.hasDraft());
  createEffect(
    on(home, (shown) => {
      if (!shown) return;
      setScripts(waiting);
      setProjects(waiting);
      void fetchAccountScripts(services.fetchApi).then((state) => home() && setScripts(state));
      void fetchAccountProjects(services.fetchApi).then((state) => home() && setProjects(state));
    }),
  );
  const sections = () => homeSections(scripts(), projects());

  const wholeText = () => store.fullScript();
  const exports: readonly ExportAction[] = [
    { id: 'print', label: 'Print…', run: () => props.onPrint(wholeText(), scriptPrintTitle(wholeText())) },
    ...(
      [
        ['pdf', 'PDF'],
        ['fountain', 'Fountain (.fountain)'],
        ['fdx', 'Final Draft (.fdx)'],
      ] as const
    ).map(([id, label]) => ({ id, label, run: () => props.onExport(id, wholeText(), scriptPrintTitle(wholeText())) })),
  ];
  const docActions: DocActions = {
    get saveStatus() {
      return store.saveStatus();
    },
    onSave: () => void store.saveNow(),
    onClose: () => void closeAccountScript(store, services),
    onPrint: () => props.onPrint(wholeText(), scriptPrintTitle(wholeText())),
    get reading() {
      return { ...store.reading(), toggle: () => store.toggleReading() };
    },
    exports,
    get onShowFullScript() {
      return store.selectedScenes().length > 0 ? () => store.focusScene(undefined) : undefined;
    },
    get scenes() {
      return {
        list: store.sceneBoundaries().filter((scene) => scene.sceneNumber !== ''),
        current: store.selectedScenes()[0],
        focus: (index: number | undefined) => store.focusScene(index),
      };
    },
    signedIn: true,
    get onHistory() {
      const id = store.scriptId();
      return id === undefined ? undefined : () => setHistoryOf(id);
    },
    get settingsExtra() {
      return props.settingsExtra;
    },
  };

  const restoreBlocked = () => (store.reading().locked ? 'View only' : store.reading().on ? 'Switch to Edit to restore' : undefined);
  const shownHistory = () => {
    const id = historyOf();
    return id !== undefined && id === store.scriptId() ? id : undefined;
  };
  const Editor = services.editor;

  return (
    <div data-testid="account-view" class="relative h-full w-full overflow-hidden font-sans text-gray-300">
      <Show
        when={!store.loading()}
        fallback={
          <p data-testid="account-opening" class="p-8 text-center text-sm text-gray-400">
            Opening…
          </p>
        }
      >
        <Show
          when={store.hasDraft() && store.editorKey()}
          keyed
          fallback={
            <div class="h-full w-full overflow-y-auto">
              <div data-testid="account-home" class="mx-auto flex max-w-md flex-col gap-4 px-6 py-12">
                <div class="flex items-center justify-between gap-3">
                  <h1 class="text-xl font-semibold text-gray-100">Your account</h1>
                  <button
                    type="button"
                    data-testid="account-leave"
                    class="rounded-md border border-gray-600 px-3 py-1 text-sm text-gray-200 transition hover:border-gray-400"
                    onClick={() => props.onLeave()}
                  >
                    Files on this computer
                  </button>
                </div>
                <p class="text-sm text-gray-400">
                  Signed in as {accountLabel(props.account)} ·{' '}
                  <button type="button" data-testid="account-sign-out" class="text-gray-200 underline hover:text-white" onClick={() => props.onSignOut()}>
                    Sign out
                  </button>
                </p>
                <button
                  type="button"
                  data-testid="account-new"
                  class="self-start rounded-md bg-[#d42a02] px-4 py-2 text-sm font-medium text-white transition hover:bg-[#b82401]"
                  onClick={() => store.startNewScript()}
                >
                  New Script
                </button>
                <Show when={sections().scripts.length > 0}>
                  <p class="text-xs uppercase tracking-wide text-gray-500">Your scripts</p>
                  <div data-testid="account-scripts" class="flex flex-col gap-1">
                    <For each={sections().scripts}>
                      {(script) => (
                        <button
                          type="button"
                          data-testid="account-script"
                          data-script-id={script.id}
                          class="flex w-full items-center gap-3 rounded px-2 py-1.5 text-left text-sm transition hover:bg-white/5"
                          onClick={() => void store.openPersonalScript(script.id)}
                        >
                          <span class="min-w-0 flex-1 truncate text-gray-200">{script.title}</span>
                          <span class="shrink-0 text-xs text-gray-500">{scriptRowDate(script.updatedAt)}</span>
                        </button>
                      )}
                    </For>
                  </div>
                </Show>
                <Show when={sections().projects.length > 0}>
                  <p class="text-xs uppercase tracking-wide text-gray-500">Projects</p>
                  <div data-testid="account-projects" class="flex flex-col gap-1">
                    <For each={sections().projects}>
                      {(project) => (
                        <button
                          type="button"
                          data-testid="account-project"
                          class="w-full truncate rounded px-2 py-1.5 text-left text-sm text-gray-200 transition hover:bg-white/5"
                          onClick={() => void store.openProjectScript(project.id)}
                        >
                          {projectLabel(project)}
                        </button>
                      )}
                    </For>
                  </div>
                </Show>
                <Show when={sections().empty}>
                  <p data-testid="account-empty" class="text-sm text-gray-400">
                    No scripts in your account yet. A new one is saved there as you write.
                  </p>
                </Show>
                <Show when={sections().unreachable}>
                  <p data-testid="account-unreachable" class="text-sm text-gray-400">
                    Your account could not be reached. Its scripts show here once you are back online.
                  </p>
                </Show>
              </div>
            </div>
          }
        >
          {(_key) => {
            const binding = untrack(() => store.openEditor());
            return <Editor content={binding.content} onChange={(text) => binding.onChange(text)} autoFocus={true} docActions={docActions} />;
          }}
        </Show>
      </Show>
      <Show when={shownHistory()} keyed>
        {(scriptId) => (
          <EditHistoryView
            scriptId={scriptId}
            restoreBlocked={restoreBlocked()}
            onRestore={(text) => store.restoreVersion(text)}
            onClose={() => setHistoryOf(undefined)}
            fetchApi={services.fetchApi}
          />
        )}
      </Show>
    </div>
  );
};
