/**
 * Fakes for the desktop workflow's tests: a platform with files in memory,
 * scripted dialog answers and recorded calls, a manual clock and storage.
 */
import type { MenuEntry } from '../platform/menu';
import type { TextReadAtStart } from '../platform/native';
import type { CloseRequest, DesktopPlatform, MessageKind, OpenDialogOptions, SaveDialogOptions } from './desktopPlatform';
import { createDesktopWorkflow, type DesktopStorage, type DesktopTimers, type DesktopWorkflowDeps } from './desktopWorkflow';
import * as scriptWriting from './scriptWriting';

/** A manual clock: timers run only when the test advances it. */
export class FakeClock implements DesktopTimers {
  now = 0;
  private next = 1;
  private readonly timers = new Map<number, { at: number; run: () => void }>();

  setTimeout = (run: () => void, ms: number): unknown => {
    const id = this.next++;
    this.timers.set(id, { at: this.now + ms, run });
    return id;
  };

  clearTimeout = (handle: unknown): void => {
    this.timers.delete(handle as number);
  };

  /** Moves the clock on, running every timer that falls due, in order. */
  advance(ms: number): void {
    const end = this.now + ms;
    for (;;) {
      let due: [number, { at: number; run: () => void }] | undefined;
      for (const entry of this.timers) if (entry[1].at <= end && (!due || entry[1].at < due[1].at)) due = entry;
      if (!due) break;
      this.timers.delete(due[0]);
      this.now = due[1].at;
      due[1].run();
    }
    this.now = end;
  }

  get pending(): number {
    return this.timers.size;
  }
}

/** Local storage as a map of texts (JSON texts, but for what is stored as it is). */
export class FakeStorage implements DesktopStorage {
  readonly values = new Map<string, string>();

  storageGetJSON<D>(key: string, fallback: D): unknown {
    const text = this.values.get(key);
    return text === undefined ? fallback : JSON.parse(text);
  }

  storageSetJSON(key: string, value: unknown): void {
    this.values.set(key, JSON.stringify(value));
  }

  storageRemove(key: string): void {
    this.values.delete(key);
  }

  storageGet(key: string): string | undefined {
    return this.values.get(key);
  }

  storageSet(key: string, value: string): void {
    this.values.set(key, value);
  }

  get(key: string): unknown {
    const text = this.values.get(key);
    return text === undefined ? undefined : JSON.parse(text);
  }
}

/** A promise with its settling functions, for calls a test holds open. */
export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

/** A promise that the test settles by hand. */
export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** One recorded native command. */
export interface InvokeCall {
  command: string;
  args: Record<string, unknown>;
}

/** Answers a command itself; undefined falls through to the fake's own files. */
export type CommandOverride = (args: Record<string, unknown>) => Promise<unknown> | undefined;

/** A platform with files in memory. */
export class FakePlatform implements DesktopPlatform {
  readonly files = new Map<string, string>();
  readonly binaryFiles = new Map<string, number[]>();
  readonly calls: InvokeCall[] = [];
  readonly messages: Array<{ text: string; title: string; kind: MessageKind }> = [];
  readonly titles: string[] = [];
  /** The choice boxes shown, and the answers of the next ones in order (a label, or null for a closed box); empty: closed. */
  readonly choiceBoxes: Array<{ text: string; title: string; kind: MessageKind; choices: readonly string[]; defaultChoice: string }> = [];
  readonly choiceAnswers: Array<string | null> = [];
  readonly menus: MenuEntry[][] = [];
  readonly saveDialogs: SaveDialogOptions[] = [];
  readonly openDialogs: OpenDialogOptions[] = [];
  /** Answers of the next save or open dialogs, in order; null cancels. Empty: cancel. */
  readonly dialogAnswers: Array<string | null> = [];
  readonly overrides = new Map<string, CommandOverride>();
  pendingOpens: string[] = [];
  destroyed = false;
  mac = false;
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  private closeHandlers = new Set<(request: CloseRequest) => void | Promise<void>>();

  /** The take the shell began as the page started, if it began one; handed out once. */
  takenAtStart: Promise<unknown> | undefined;

  opensWaiting = (): boolean => this.pendingOpens.length > 0 || this.takenAtStart !== undefined;

  opensTakenAtStart = (): Promise<unknown> | undefined => {
    const taken = this.takenAtStart;
    this.takenAtStart = undefined;
    return taken;
  };

  /** The reading the shell began once its take answered, if it began one; handed out once. */
  textReadAtStartValue: Promise<TextReadAtStart | null> | undefined;

  textReadAtStart = (): Promise<TextReadAtStart | null> | undefined => {
    const reading = this.textReadAtStartValue;
    this.textReadAtStartValue = undefined;
    return reading;
  };

  invoke = async <T>(command: string, args: Record<string, unknown> = {}): Promise<T> => {
    this.calls.push({ command, args });
    const override = this.overrides.get(command)?.(args);
    if (override !== undefined) return (await override) as T;
    return this.answer(command, args) as T;
  };

  private answer(command: string, args: Record<string, unknown>): unknown {
    const path = args.path as string;
    switch (command) {
      case 'read_text_file': {
        const text = this.files.get(path);
        if (text === undefined) throw `read ${path}: No such file or directory`;
        return text;
      }
      case 'read_binary_file':
        throw `read ${path}: not a file this fake reads`;
      case 'write_text_file':
        this.files.set(path, args.contents as string);
        return null;
      case 'write_binary_file':
        this.binaryFiles.set(path, args.bytes as number[]);
        return null;
      case 'path_exists':
        return this.files.has(path);
      case 'take_pending_opens': {
        const taken = this.pendingOpens;
        this.pendingOpens = [];
        return taken;
      }
      case 'bookmark_paths':
        return (args.paths as string[]).map(() => null);
      case 'restore_bookmarks':
      case 'print_pdf':
        return null;
      default:
        throw `unknown command ${command}`;
    }
  }

  listen = async <T>(event: string, handler: (payload: T) => void): Promise<() => void> => {
    const set = this.listeners.get(event) ?? new Set();
    this.listeners.set(event, set);
    const entry = handler as (payload: unknown) => void;
    set.add(entry);
    return () => set.delete(entry);
  };

  /** Delivers an event to the page's listeners. */
  emit(event: string, payload: unknown): void {
    for (const handler of this.listeners.get(event) ?? []) handler(payload);
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  message = async (text: string, options: { title: string; kind: MessageKind }): Promise<void> => {
    this.messages.push({ text, ...options });
  };

  /** Questions asked, and the answers to give in order (none left: No). */
  readonly asked: Array<{ text: string; title: string }> = [];
  readonly askAnswers: boolean[] = [];
  ask = async (text: string, options: { title: string }): Promise<boolean> => {
    this.asked.push({ text, ...options });
    return this.askAnswers.shift() ?? false;
  };

  openDialog = async (options: OpenDialogOptions): Promise<string | string[] | null> => {
    this.openDialogs.push(options);
    return this.dialogAnswers.shift() ?? null;
  };

  choose = async (
    text: string,
    options: { title: string; kind: MessageKind; choices: readonly string[]; defaultChoice: string },
  ): Promise<string | null> => {
    this.choiceBoxes.push({ text, ...options });
    return this.choiceAnswers.shift() ?? null;
  };

  saveDialog = async (options: SaveDialogOptions): Promise<string | null> => {
    this.saveDialogs.push(options);
    return this.dialogAnswers.shift() ?? null;
  };

  setTitle = async (title: string): Promise<void> => {
    this.titles.push(title);
  };

  destroyWindow = async (): Promise<void> => {
    this.destroyed = true;
  };

  onCloseRequested = async (handler: (request: CloseRequest) => void | Promise<void>): Promise<() => void> => {
    this.closeHandlers.add(handler);
    return () => this.closeHandlers.delete(handler);
  };

  /** The window's close button: answers whether the page stopped the close. */
  async requestClose(): Promise<boolean> {
    let prevented = false;
    for (const handler of this.closeHandlers) await handler({ preventDefault: () => (prevented = true) });
    return prevented;
  }

  installMenu = async (entries: MenuEntry[]): Promise<unknown> => {
    this.menus.push(entries);
    return true;
  };

  isMac = (): boolean => this.mac;

  /** The commands called so far with this name. */
  called(command: string): InvokeCall[] {
    return this.calls.filter((call) => call.command === command);
  }
}

/** The action of the menu item at that path ("File", "Export", "PDF…") in the menu installed last. */
export function menuItemOf(platform: FakePlatform, ...path: string[]): () => void {
  let items: MenuEntry[] = platform.menus.at(-1)!;
  for (const text of path.slice(0, -1)) {
    const sub = items.find((entry) => entry.kind === 'submenu' && entry.text === text);
    items = sub && sub.kind === 'submenu' ? sub.items : [];
  }
  const found = items.find((entry) => entry.kind === 'item' && entry.text === path.at(-1));
  if (!found || found.kind !== 'item') throw new Error(`no menu item ${path.join(' > ')}`);
  return found.action!;
}

/** One recorded report. */
export interface ReportCall {
  failure: unknown;
  operation: string;
  metadata?: Record<string, unknown>;
  severity?: string;
}

/** The workflow's dependencies over fakes, with the fakes to look at. */
export function fakeDeps(overrides: Partial<DesktopWorkflowDeps> = {}) {
  const platform = new FakePlatform();
  const clock = new FakeClock();
  const storage = new FakeStorage();
  const reports: ReportCall[] = [];
  const flights: Array<{ operation: string; metadata: Record<string, unknown> }> = [];
  const deps: DesktopWorkflowDeps = {
    platform,
    storage,
    timers: clock,
    report: (failure, operation, metadata, severity) => reports.push({ failure, operation, metadata, severity }),
    flight: async (operation, metadata, work) => {
      flights.push({ operation, metadata });
      return work();
    },
    renderPdf: async (text) => new TextEncoder().encode(`%PDF ${text.length}`),
    unprintablePdfCharacters: async () => [],
    now: () => clock.now,
    takePendingEdit: () => {},
    openFeedback: async () => 'unavailable',
    feedbackHost: () => 'feedback.example',
    // At hand at once, as in the program once its part has been fetched.
    scriptWriting: async () => scriptWriting,
    ...overrides,
  };
  return { deps, platform, clock, storage, reports, flights };
}

/** Lets every pending promise callback run. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

/** A one-scene script, and the same scene as a Final Draft file. */
export const scene = 'INT. KITCHEN - NIGHT\n\nAnn waits by the door.\n';
export const fdxFile = `<?xml version="1.0" encoding="UTF-8"?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
<Content>
<Paragraph Type="Scene Heading"><Text>INT. KITCHEN - NIGHT</Text></Paragraph>
<Paragraph Type="Action"><Text>Ann waits by the door.</Text></Paragraph>
</Content>
</FinalDraft>
`;

/** The fakes of one run. */
export type Fakes = ReturnType<typeof fakeDeps>;

/**
 * A started workflow over fakes, with helpers to type and to see the writes; `from` carries the
 * storage and files of an earlier run over, as the next start of the program finds them.
 */
export async function startedWorkflow(
  setup: (fakes: Fakes) => void = () => {},
  overrides: Partial<DesktopWorkflowDeps> = {},
  from?: Fakes,
) {
  const fakes = fakeDeps(overrides);
  if (from) for (const [key, value] of from.storage.values) fakes.storage.values.set(key, value);
  if (from) for (const [path, text] of from.platform.files) fakes.platform.files.set(path, text);
  setup(fakes);
  const workflow = createDesktopWorkflow(fakes.deps);
  await workflow.start();
  await settle();
  const type = (text: string) => workflow.editorChanged(workflow.state().generation, text);
  const writes = () => fakes.platform.called('write_text_file').map((call) => call.args);
  return { ...fakes, workflow, type, writes };
}

/** Puts a file at `path` and names it on the command line. */
export const withFile = (path: string, text = scene) => (fakes: Fakes) => {
  fakes.platform.files.set(path, text);
  fakes.platform.pendingOpens = [path];
};
