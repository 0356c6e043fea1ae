/**
 * The account place of the desktop window beside the files place: which place shows (kept in
 * local storage), the account session it needs, the script store the account view lends, the
 * menu's actions while it shows, sign-out, and its step of the window's close request.
 */
import { createSignal, type Accessor } from 'solid-js';
import type { DesktopAccount } from '../account/accountSession';
import {
  closeAccountScript,
  closeDraftKeptText,
  hasSavableDraft,
  newAccountScript,
  saveDraftWithin,
  signOutDraftText,
} from '../account/accountDraftSaving';
import type { AccountStore } from '../account/AccountView';
import { fileBaseFromTitle, scriptPrintTitle } from '../account/scriptPrintTitle';
import type { CloseRequest, DesktopPlatform } from './desktopPlatform';
import type { DesktopStorage, DesktopTimers, PlaceHooks, WorkflowSteps } from './desktopWorkflow';
import type { ExportFormat } from './nativeMenu';

/** The local-storage key of the place shown. */
export const desktopPlaceKey = 'tessaline-desktop-place';

/** The two places of the window. */
export type DesktopPlace = 'files' | 'account';

/** The stored place; "files" for anything else. */
export function storedPlace(storage: Pick<DesktopStorage, 'storageGetJSON'>): DesktopPlace {
  return storage.storageGetJSON(desktopPlaceKey, 'files') === 'account' ? 'account' : 'files';
}

export interface AccountPlaceDeps {
  readonly storage: DesktopStorage;
  readonly timers: DesktopTimers;
  readonly platform: Pick<DesktopPlatform, 'message' | 'ask' | 'destroyWindow'>;
  /** Signs the session out locally (record and token). */
  readonly clearAccount: () => Promise<void>;
}

export interface AccountPlace extends PlaceHooks {
  readonly account: Accessor<DesktopAccount | null>;
  /** The place as chosen; the account place shows only while there is an account. */
  readonly place: Accessor<DesktopPlace>;
  /** The account place shows. */
  active(): boolean;
  /** The session loaded at start: the stored place applies only with it. */
  loaded(account: DesktopAccount | null): void;
  /** Every successful sign-in: the account becomes current and its place shows. */
  signedIn(account: DesktopAccount): void;
  goTo(place: DesktopPlace): void;
  /** The account view lends its store, or withdraws it. */
  setStore(store: AccountStore | null): void;
  /** Saves the open draft (asking when that fails), closes it, signs out and shows the files place. */
  signOut(): Promise<void>;
  /** Exports an account text; the default file name is made from `name`. */
  exportText(format: ExportFormat, text: string, name: string): Promise<void>;
  printText(text: string, name: string): Promise<void>;
}

/** The account place over its dependencies; the workflow's steps arrive with `handlers`. */
export function createAccountPlace(deps: AccountPlaceDeps): AccountPlace {
  const [account, setAccount] = createSignal<DesktopAccount | null>(null);
  const [place, setPlace] = createSignal<DesktopPlace>('files');
  let store: AccountStore | null = null;
  let steps: WorkflowSteps | undefined;
  let closing = false;

  const active = () => place() === 'account' && account() !== null;
  const tell = (text: string, title: string) => deps.platform.message(text, { title, kind: 'info' });
  const goTo = (next: DesktopPlace) => {
    if (next === place()) return;
    setPlace(next);
    deps.storage.storageSetJSON(desktopPlaceKey, next);
  };
  /** The store while the account place shows; none in the files place. */
  const shownStore = () => (active() ? store : null);

  async function exportText(format: ExportFormat, text: string, name: string): Promise<void> {
    await steps?.exportText(text, format, `${fileBaseFromTitle(name)}.${format}`);
  }
  async function printText(text: string, name: string): Promise<void> {
    await steps?.printText(text, fileBaseFromTitle(name));
  }
  /** An account action while the account place shows, else the files place's. */
  function branch<A extends unknown[]>(files: (...args: A) => unknown, own: (store: AccountStore, ...args: A) => Promise<unknown>) {
    const typed = steps!.typed(async (...args: A) => {
      const current = shownStore();
      return current ? own(current, ...args) : undefined;
    });
    return (...args: A) => (active() ? typed(...args) : files(...args));
  }
  const titleOf = (current: AccountStore) => scriptPrintTitle(current.fullScript());

  return {
    account,
    place,
    active,
    loaded(loaded) {
      setAccount(loaded);
      setPlace(loaded && storedPlace(deps.storage) === 'account' ? 'account' : 'files');
    },
    signedIn(next) {
      setAccount(next);
      goTo('account');
    },
    goTo,
    setStore(next) {
      store = next;
    },
    async signOut() {
      const current = store;
      if (current && hasSavableDraft(current)) {
        const outcome = await saveDraftWithin(current, deps.timers);
        if (outcome === 'failed' && !(await deps.platform.ask(signOutDraftText.text, { title: signOutDraftText.title }))) return;
      }
      current?.clearScript();
      await deps.clearAccount();
      setAccount(null);
      goTo('files');
    },
    exportText,
    printText,
    handlers(files, workflowSteps) {
      steps = workflowSteps;
      const views = { timers: deps.timers, tell };
      return {
        ...files,
        // Without a store the account place has no script: New Script starts one in the files place.
        newScript: () => (active() && store ? branch(files.newScript, (current) => newAccountScript(current, views))() : files.newScript()),
        save: branch(files.save, async (current) => {
          if (current.hasDraft()) void current.saveNow();
        }),
        saveAs: branch(files.saveAs, (current) => exportText('fountain', current.fullScript(), titleOf(current))),
        exportAs: branch(files.exportAs, (current, format: ExportFormat) => exportText(format, current.fullScript(), titleOf(current))),
        print: branch(files.print, (current) => printText(current.fullScript(), titleOf(current))),
        closeScript: branch(files.closeScript, (current) => closeAccountScript(current, views)),
      };
    },
    opening() {
      goTo('files');
    },
    closeRequested(request: CloseRequest) {
      if (closing) {
        request.preventDefault();
        return true;
      }
      const current = shownStore();
      if (!current || !hasSavableDraft(current)) return false;
      request.preventDefault();
      closing = true;
      void (async () => {
        try {
          const outcome = await saveDraftWithin(current, deps.timers);
          // The box is told before the window goes; a box that fails does not keep it open.
          if (outcome === 'failed') await tell(closeDraftKeptText.text, closeDraftKeptText.title).catch(() => undefined);
        } finally {
          await deps.platform.destroyWindow();
        }
      })();
      return true;
    },
  };
}
