/**
 * The script named on the program's command line, taken from the shell and
 * read while the page starts, so that its opening does not wait for the
 * rest of the start (recent list, listeners); and, for a long script text,
 * its first lines as the script reads, for its first sheet meanwhile.
 *
 * Nothing here opens anything: the workflow still opens the file in its
 * start, in its order, and tells the user of every failure itself. A
 * reading that failed here fails there in the same way.
 */
import type { ScriptFileSource } from '../files/importScript';
import { importScriptText, scriptImportDeps } from '../files/importScript';
import { looksLikeFdx } from '../files/fdxImport';
import { normalizeLineBreaks } from '../model/transitions';
import type { DesktopPlatform } from './desktopPlatform';
import type { DesktopTimers } from './desktopWorkflow';
import { fileNameOf, scriptFormatOf } from './fileNames';
import { nativeDesktopPlatform } from './nativeDesktopPlatform';

/** The lines of a script text read for its first sheet: a title page and more than a page. */
const previewLines = 250;
/** Past those, the cut waits this many lines for a blank line. */
const cutSearchLines = 400;

/** The launch file of this start, as the workflow and the window use it. */
export interface LaunchFile {
  /** When the page asked for the files (a `performance.now()`). */
  readonly startedAt: number;
  /**
   * The shell held files to open as the page was made: the window waits for the first sheet
   * (or for the sign that none will come) instead of showing its welcome screen first.
   */
  readonly expected: boolean;
  /** The paths the shell held when the page started (its take); rejects as the take failed. */
  readonly taken: Promise<string[]>;
  /**
   * The source of `path` whose reading has begun, once; none for any other path or
   * a second time, when the file is read anew.
   */
  sourceFor(path: string): ScriptFileSource | undefined;
  /** The first lines of a long launch script as the import reads them; none when there is nothing to show. */
  readonly opening: Promise<string | undefined>;
  /** Whether the launch script is still being opened (its first sheet may stand for it). */
  pending(): boolean;
  /** Settles once the first sheet is on screen, or once it is clear that none will be. */
  readonly standIn: Promise<void>;
  /** The first sheet is in the page. */
  drawn(): void;
  /** Whether the first sheet is in the page and not yet painted. */
  painting(): boolean;
  /** The first sheet was painted. */
  shown(): void;
  /**
   * The workflow opened, or failed to open, `path` (or, without one, ended its start): the
   * launch script's stand-in goes when it was that script.
   */
  settled(path?: string): void;
  /** Calls `listener` when `pending` turns false; answers the function that stops it. */
  subscribe(listener: () => void): () => void;
}

/**
 * The head of a script text, cut at a blank line after `previewLines` lines
 * (the whole of a shorter one), as the import reads it; none when no such
 * cut comes soon, or for what is not a script text that the import reads
 * line by line (FDX, or a text it refuses).
 */
export function launchOpeningText(text: string, path: string): string | undefined {
  const format = scriptFormatOf(path);
  if (format !== 'fountain' && format !== 'text') return undefined;
  if (text.includes('\u0000')) return undefined;
  const normalized = normalizeLineBreaks(text.startsWith('\uFEFF') ? text.slice(1) : text);
  const fountain = format === 'fountain';
  if (!fountain && looksLikeFdx(normalized)) return undefined;
  let offset = 0;
  for (let line = 0; line < previewLines + cutSearchLines; line++) {
    const end = normalized.indexOf('\n', offset);
    if (end < 0) return line < previewLines ? importScriptText(normalized, undefined, { fountain }) : undefined;
    if (line >= previewLines && end === offset) return importScriptText(normalized.slice(0, offset), undefined, { fountain });
    offset = end + 1;
  }
  return undefined;
}

/** What a start without a native shell (a test, a plain browser) has: nothing named. */
export const noLaunchFile: LaunchFile = {
  startedAt: 0,
  expected: false,
  taken: Promise.resolve([]),
  sourceFor: () => undefined,
  opening: Promise.resolve(undefined),
  pending: () => false,
  standIn: Promise.resolve(),
  drawn: () => {},
  painting: () => false,
  shown: () => {},
  settled: () => {},
  subscribe: () => () => {},
};

/** A launch file's reading: its text on its way, none for a PDF or when nothing was named. */
type Reading = { text?: Promise<string> };

/**
 * Takes the shell's pending paths now and begins reading the first one: its
 * text, or the bytes of a PDF, whose reader `preparePdf` starts meanwhile.
 * The readings' failures wait for the workflow.
 */
export function startLaunchFile(
  platform: Pick<DesktopPlatform, 'invoke' | 'opensWaiting' | 'opensTakenAtStart' | 'textReadAtStart'>,
  preparePdf = () => scriptImportDeps.preparePdf?.(),
): LaunchFile {
  const startedAt = performance.now();
  const expected = platform.opensWaiting();
  const listeners = new Set<() => void>();
  let pending = true;
  let launchPath: string | undefined;
  let source: ScriptFileSource | undefined;
  let endStandIn!: () => void;
  const standIn = new Promise<void>((resolve) => (endStandIn = resolve));
  let sheetInPage = false;
  let standInOver = false;
  function standInDone(): void {
    standInOver = true;
    endStandIn();
  }

  function finish(): void {
    standInDone();
    if (!pending) return;
    pending = false;
    for (const listener of [...listeners]) listener();
  }

  /**
   * Begins the reading of `path`, or takes the one the shell began of it; answers the text
   * being read, none for a PDF.
   */
  function beginReading(path: string): Reading {
    const pdf = scriptFormatOf(path) === 'pdf';
    const readText = () => platform.invoke<string>('read_text_file', { path });
    const text = pdf
      ? undefined
      : readAtStart
        ? readAtStart.then((begun) => (begun?.path === path ? begun.text : readText()))
        : readText();
    const bytes = pdf ? platform.invoke<ArrayBuffer>('read_binary_file', { path }) : undefined;
    if (pdf) preparePdf();
    // A failed reading is the workflow's to tell, when it asks for it.
    text?.catch(() => undefined);
    bytes?.catch(() => undefined);
    launchPath = path;
    source = {
      name: fileNameOf(path),
      text: () => text ?? readText(),
      arrayBuffer: () => bytes ?? platform.invoke<ArrayBuffer>('read_binary_file', { path }),
    };
    return { text };
  }

  // The shell may have begun the take as the page started, and the reading of its first file.
  const takenAtStart = platform.opensTakenAtStart?.();
  const readAtStart = takenAtStart && platform.textReadAtStart?.()?.catch(() => null);
  const taken = (takenAtStart ?? platform.invoke<unknown>('take_pending_opens')).then((answer) =>
    Array.isArray(answer) ? answer.filter((path): path is string => typeof path === 'string') : [],
  );
  const reading = taken.then(
    (paths): Reading => (paths.length > 0 ? beginReading(paths[0]) : {}),
    (): Reading => ({}),
  );
  const opening = reading.then(async ({ text }) => {
    const read = await text?.catch(() => undefined);
    return read === undefined || launchPath === undefined || !pending ? undefined : launchOpeningText(read, launchPath);
  });
  // Nothing named, nothing to stand in for.
  void reading.then(() => launchPath === undefined && finish());
  void opening.then((text) => text === undefined && standInDone());

  return {
    startedAt,
    expected,
    taken,
    sourceFor(path) {
      if (path !== launchPath || !source) return undefined;
      const file = source;
      source = undefined;
      return file;
    },
    opening,
    pending: () => pending,
    standIn,
    drawn() {
      sheetInPage = true;
    },
    painting: () => sheetInPage && !standInOver,
    shown: () => standInDone(),
    settled(path) {
      if (path === undefined || path === launchPath) finish();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/**
 * Settles once `launch`'s stand-in is over (its first sheet painted, or none coming), or after
 * `ms` when that comes first: a window that does not paint (minimised) holds nothing back for long.
 */
export function firstSheetOrAfter(launch: Pick<LaunchFile, 'standIn'>, timers: DesktopTimers, ms: number): Promise<void> {
  return new Promise<void>((resolve) => {
    const timer = timers.setTimeout(resolve, ms);
    void launch.standIn.then(() => {
      timers.clearTimeout(timer);
      resolve();
    });
  });
}

let programLaunch: LaunchFile | undefined;

/** The launch file of the program's own page: begun on the first call, as the page's script starts. */
export function programLaunchFile(): LaunchFile {
  programLaunch ??= startLaunchFile(nativeDesktopPlatform);
  return programLaunch;
}
