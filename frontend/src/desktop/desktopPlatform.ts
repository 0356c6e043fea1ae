/**
 * What the desktop workflow needs from the program around the page: the
 * native commands, events, dialogs, the window and the menu facility. The
 * workflow receives one `DesktopPlatform`; the program's comes from
 * `nativeDesktopPlatform`, tests give a fake.
 */
import type { MenuEntry } from '../platform/menu';
import type { TextReadAtStart } from '../platform/native';

/** The kinds of native message box. */
export type MessageKind = 'info' | 'warning' | 'error';

/** One file-type choice of a file dialog. */
export interface FileFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

/** The open dialog: one file, no folders. */
export interface OpenDialogOptions {
  readonly title: string;
  readonly filters: readonly FileFilter[];
}

/** The save dialog with its proposed file name. */
export interface SaveDialogOptions {
  readonly title: string;
  readonly defaultPath: string;
  readonly filters: readonly FileFilter[];
}

/** The window's close request: the window closes unless `preventDefault` is called. */
export interface CloseRequest {
  preventDefault(): void;
}

/** The program around the page, as the desktop workflow uses it. */
export interface DesktopPlatform {
  /** Runs a native command; rejects with its one-line error text. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Whether the shell held files to open (for take_pending_opens) when it made the page. */
  opensWaiting(): boolean;
  /**
   * The answer of the take_pending_opens that the shell began as the page started, once; none
   * when it began none (the page asks itself).
   */
  opensTakenAtStart?(): Promise<unknown> | undefined;
  /**
   * The reading of the first file waiting at start that the shell began once its take answered
   * (none for a PDF), once; none when it began none.
   */
  textReadAtStart?(): Promise<TextReadAtStart | null> | undefined;
  /** Listens to a global event; answers the function that stops listening. */
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void>;
  message(text: string, options: { title: string; kind: MessageKind }): Promise<void>;
  /** A question with Yes and No; answers true for Yes. */
  ask(text: string, options: { title: string }): Promise<boolean>;
  /**
   * A native box with one button per choice, left to right, `defaultChoice`
   * answering Return; the chosen label, or null when the box was closed.
   */
  choose(text: string, options: { title: string; kind: MessageKind; choices: readonly string[]; defaultChoice: string }): Promise<string | null>;
  /** The chosen path or paths, or null when the dialog was cancelled. */
  openDialog(options: OpenDialogOptions): Promise<string | string[] | null>;
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  setTitle(title: string): Promise<void>;
  /** Closes the window for good, without another close request. */
  destroyWindow(): Promise<void>;
  /** Calls `handler` on each close request of the current window; answers the function that stops it. */
  onCloseRequested(handler: (request: CloseRequest) => void | Promise<void>): Promise<() => void>;
  /** Installs the window's menu bar from a description (the menu facility's `setWindowMenu`). */
  installMenu(entries: MenuEntry[]): Promise<unknown>;
  /** True when the web view runs on macOS (its user-agent text holds "Mac"). */
  isMac(): boolean;
}
