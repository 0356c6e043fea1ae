import type { Component, JSX } from 'solid-js';
import type { PastedScript } from '../files/importScript';

/** The save state a host shows on the Save button: nothing, or one of four words. */
/** "held": changes wait for an explicit save before autosave writes them (a converted file). */
export type SaveStatus = '' | 'saving' | 'saved' | 'held' | 'local' | 'error';

/** Reading mode as the host holds it; the editor never flips `on` itself. */
export interface ReadingState {
  readonly on: boolean;
  /** The script may be read but not changed. */
  readonly locked: boolean;
  /** Asks the host to flip `on`. */
  toggle(): void;
}

/** One entry of the export menu. */
export interface ExportAction {
  readonly id: string;
  readonly label: string;
  run(): void;
}

/** One scene range of a host's script, as its scenes menu lists it. */
export interface SceneBoundary {
  readonly index: number;
  readonly heading: string;
  /** Empty before the first heading. */
  readonly sceneNumber: string;
  readonly startLine: number;
  /** Exclusive. */
  readonly endLine: number;
}

/** The host's scene list and the scene it shows, when it shows one. */
export interface SceneNav {
  readonly list: readonly SceneBoundary[];
  /** The `index` of the focused scene; undefined while the whole script is shown. */
  readonly current: number | undefined;
  /** Asks the host to show one scene, or with undefined the whole script. */
  focus(index: number | undefined): void;
}

/**
 * What a host lends the editor. Every member is optional and read afresh at
 * each use, so a host may swap any of them while the editor is mounted.
 */
export interface DocActions {
  saveStatus?: SaveStatus;
  onSave?: () => void;
  onClose?: () => void;
  onPrint?: () => void;
  reading?: ReadingState;
  exports?: readonly ExportAction[];
  scenes?: SceneNav;
  onShowFullScript?: () => void;
  signedIn?: boolean;
  onHistory?: () => void;
  settingsExtra?: Component<{ close: () => void }>;
}

/** The inputs of `ScriptEditor`. */
export interface ScriptEditorProps {
  /** The script to show (a `ScriptText`); read once, at mount. */
  content: string;
  /** Receives the full script text at every change report. */
  onChange?: (text: string) => void;
  /** Focus the hidden input at mount and whenever the window regains focus. */
  autoFocus?: boolean;
  docActions?: DocActions;
}

/** The sound kinds of text input. */
export type TypedSoundKind = 'char' | 'space' | 'return' | 'backspace';

/**
 * The key-sound player as the editor calls it. Every call returns at once;
 * what, if anything, is played is the player's decision.
 */
export interface KeySoundPlayer {
  keyDown(key: string, code: string, column: number, repeat?: boolean): void;
  keyUp(keyId: string): void;
  typed(kind: TypedSoundKind, keyText: string, column: number): void;
  releaseAll(): void;
}

/** A player that plays nothing, until the key sounds are built. */
export const silentKeySoundPlayer: KeySoundPlayer = Object.freeze({
  keyDown() {},
  keyUp() {},
  typed() {},
  releaseAll() {},
});

/** The key sounds as an editor uses them: a player for its keys and a panel for its settings. */
export interface EditorKeySounds {
  readonly player: KeySoundPlayer;
  readonly panel: () => JSX.Element;
}

/** Turns pasted text into a body and a title page. */
export type PasteImport = (text: string) => PastedScript;

/**
 * The services an editor reaches for instead of globals, so tests and later
 * subsystems can supply their own: the key-sound player, the paste import and
 * the timer that carries the change report.
 */
export interface EditorServices {
  readonly player: KeySoundPlayer;
  /**
   * Makes the key sounds of one mounted editor, called once as it mounts;
   * when given, their player takes the place of `player` and their panel
   * fills the settings panel's "Sound" tab.
   */
  readonly keySounds?: () => EditorKeySounds;
  readonly importPaste: PasteImport;
  readonly setTimeout: (run: () => void, ms: number) => unknown;
  readonly clearTimeout: (handle: unknown) => void;
  /** Runs after the next painted frame and answers a cancel; a long script's first sheets are swapped for the editor then. */
  readonly afterPaint?: (run: () => void) => () => void;
}
