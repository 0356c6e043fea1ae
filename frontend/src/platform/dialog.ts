/**
 * The dialog facility: message boxes and the open and save dialogs, modal on the window. Texts
 * are shown as plain text. Filters match extensions without regard to letter case; a save
 * dialog gives a bare name the chosen filter's extension and asks before replacing a file.
 */
import { invoke } from './native';

export type MessageKind = 'info' | 'warning' | 'error';

/** The buttons of a message box; custom labels make an OK/Cancel pair. */
export type MessageButtons = 'Ok' | 'OkCancel' | 'YesNo' | { ok: string; cancel?: string };

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
}

/** Shows a message box; resolves true when OK or Yes was chosen, false otherwise (or closed). */
export function message(text: string, options: MessageOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|message', {
    message: text,
    title: options.title ?? '',
    kind: options.kind ?? 'info',
    buttons: options.buttons ?? 'Ok',
  });
}

/** A box with a button per choice, left to right; `defaultChoice`, one of them, answers Return. */
export interface ChoiceOptions {
  title?: string;
  kind?: MessageKind;
  choices: readonly string[];
  defaultChoice: string;
}

/** Shows a box of choices; resolves the chosen label, or null when the box was closed. */
export function choose(text: string, options: ChoiceOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|message', {
    message: text,
    title: options.title ?? '',
    kind: options.kind ?? 'info',
    buttons: { choices: [...options.choices], default: options.defaultChoice },
  });
}

/** One filter of a file dialog; "*" admits every file. Extensions without the leading ".". */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** A folder to start in, or a file to preselect. */
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
}

/** Asks for a file to open: its path, the paths when `multiple`, or null when cancelled. */
export function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { ...options });
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** A proposed file name ("Untitled.fountain") or a full path. */
  defaultPath?: string;
}

/** Asks where to save: the chosen path, or null when cancelled. */
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { ...options });
}
