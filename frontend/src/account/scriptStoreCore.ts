/**
 * The shared state of one account script store and the few steps every part of it takes:
 * writing the draft and its browser copy, reading answers. The store (scriptStore.ts), its
 * saving (scriptSaving.ts) and its scene focus (sceneFocus.ts) all work on one `StoreCore`.
 */
import { createSignal, type Accessor, type Setter } from 'solid-js';
import type { SaveStatus } from '../editor/editorTypes';
import { makeBrowserCopies, newLocalId, scriptStoreKeys, type BrowserCopies, type CopyStorage } from './browserCopies';
import type { ScriptSend } from './scriptRequests';
import type { ShowToast } from './storeNotices';

/** Why automatic saves are held. */
export type HoldReason = 'too-large' | 'growth' | 'conflict' | 'signed-out';

/** A script as the service answers it. */
export interface ServerScript {
  id: string;
  content: string;
  canEdit?: boolean;
  revisionNumber?: number;
  updatedAt?: unknown;
  isSides?: boolean;
}

/** What a store is made of; the program's come from `programScriptStoreDeps`. */
export interface ScriptStoreDeps {
  storage: CopyStorage;
  /** Requests to the service, each with its time limit. */
  send: ScriptSend;
  /** The signed-in user as the page's session answers it, or none (asked once a page). */
  sessionUser: (operation: string) => Promise<unknown>;
  report: (failure: unknown, operation: string) => void;
  showToast: ShowToast;
  digest: (text: string) => Promise<string>;
  now: () => number;
  random: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** Has every open editor hand over, at once, the edits it has not reported yet. */
  flushEditors: () => void;
  /** The page: its events and whether it is hidden. */
  page: {
    addEventListener(type: string, listener: (event: Event) => void): void;
    removeEventListener(type: string, listener: (event: Event) => void): void;
    hidden(): boolean;
  };
}

interface Signal<T> {
  readonly get: Accessor<T>;
  readonly set: Setter<T>;
}

function signal<T>(initial: T): Signal<T> {
  const [get, set] = createSignal<T>(initial, { equals: false });
  return { get, set };
}

/** The state of one store; fields marked plain are not reactive. */
export interface StoreCore {
  readonly deps: ScriptStoreDeps;
  readonly copies: BrowserCopies;
  readonly text: Signal<string>;
  readonly scriptId: Signal<string | undefined>;
  readonly revisionNumber: Signal<number>;
  readonly initialContent: Signal<string | undefined>;
  /** The current project. */
  readonly projectId: Signal<string | undefined>;
  readonly viewOnly: Signal<boolean>;
  readonly readingFlag: Signal<boolean>;
  readonly open: Signal<boolean>;
  readonly loadingCount: Signal<number>;
  readonly hold: Signal<HoldReason | undefined>;
  readonly status: Signal<SaveStatus>;
  readonly loadEpoch: Signal<number>;
  readonly selection: Signal<readonly number[]>;
  readonly selectionCounter: Signal<number>;
  /** Plain: the project a script without id is created in at its first save. */
  pendingProject: string | undefined;
  /** Plain: the browser copy in use. */
  localId: string | undefined;
  /** Plain: the base of delta saves and its server time. */
  baseText: string | undefined;
  lastSavedLength: number | undefined;
  baseTime: unknown;
  /** Filled in by the saving part. */
  cancelDraftWrite: () => void;
  flushPending: () => Promise<void> | void;
  /** Filled in by the scene focus. */
  resetSceneSelection: () => void;
  /** Reading mode as the editor sees it. */
  reading(): { on: boolean; locked: boolean };
  /** Writes the text as the current draft and into its browser copy. */
  writeDraft(dirty: boolean): void;
}

export function createStoreCore(deps: ScriptStoreDeps): StoreCore {
  const core: StoreCore = {
    deps,
    copies: makeBrowserCopies(deps.storage),
    text: signal(''),
    scriptId: signal<string | undefined>(undefined),
    revisionNumber: signal(1),
    initialContent: signal<string | undefined>(undefined),
    projectId: signal<string | undefined>(undefined),
    viewOnly: signal(false),
    readingFlag: signal(false),
    open: signal(false),
    loadingCount: signal(1),
    hold: signal<HoldReason | undefined>(undefined),
    status: signal<SaveStatus>(''),
    loadEpoch: signal(0),
    selection: signal<readonly number[]>([]),
    selectionCounter: signal(0),
    pendingProject: undefined,
    localId: undefined,
    baseText: undefined,
    lastSavedLength: undefined,
    baseTime: undefined,
    cancelDraftWrite: () => {},
    flushPending: () => {},
    resetSceneSelection: () => {},
    reading: () => ({ on: core.readingFlag.get() || core.viewOnly.get(), locked: core.viewOnly.get() }),
    writeDraft(dirty) {
      core.cancelDraftWrite();
      core.localId ??= newLocalId(deps.now(), deps.random());
      const text = core.text.get();
      const fields = {
        localId: core.localId,
        scriptId: core.scriptId.get(),
        projectId: core.projectId.get(),
        baseUpdatedAt: core.baseTime,
        dirty,
      };
      deps.storage.storageSet(scriptStoreKeys.draft, text);
      deps.storage.storageSet(scriptStoreKeys.draftMeta, JSON.stringify(fields));
      core.copies.write({ ...fields, revisionNumber: core.revisionNumber.get() }, text, deps.now());
    },
  };
  return core;
}

/** The `data` of an answer's body, when the body is a record holding one. */
export function answerData(body: unknown): unknown {
  return typeof body === 'object' && body !== null && 'data' in body ? (body as { data: unknown }).data : undefined;
}

/** The answer's `data` as a server script, when it is one. */
export function serverScriptOf(body: unknown): ServerScript | undefined {
  const data = answerData(body);
  if (typeof data !== 'object' || data === null) return undefined;
  const record = data as Record<string, unknown>;
  return typeof record.id === 'string' ? (record as unknown as ServerScript) : undefined;
}
