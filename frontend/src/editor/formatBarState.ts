import { plainCell, type CellFactory } from './cells';
import { windowBlurKeepsMenus } from './focusOwner';

/**
 * The state of one editor's format bar: which menu is open, the find and
 * replace texts, the part chosen for reading, the "Click to edit" hint with
 * its timer, and the bar's slide with the drag of its handle. While mounted
 * it closes the menus on a press elsewhere, on Escape and when the window
 * loses the focus.
 */

/** The four bar menus. */
export type BarMenu = 'scenes' | 'settings' | 'export' | 'part';

/** The names a `data-bar-menu` wrapper carries: a bar menu, or "find" for the find panel. */
export type BarMenuName = BarMenu | 'find';

/** Height in pixels of the bar's handle, which stays in view when the bar is slid down. */
export const barHandleHeight = 14;

/** How long the "Click to edit" hint stays up after its last flash, in milliseconds. */
export const editHintDuration = 2500;

/** A pointer movement of at most this many pixels from the press is still a click. */
const clickSlop = 3;

/** What the state adds its listeners to (the page's document and window fit). */
export interface ListenerTarget {
  addEventListener(type: string, listener: (event: Event) => void, options?: boolean): void;
  removeEventListener(type: string, listener: (event: Event) => void, options?: boolean): void;
}

/** A pointer press on the handle. */
export interface BarPress {
  readonly clientY: number;
  preventDefault(): void;
}

/** What the state needs from its editor. */
export interface FormatBarOptions {
  /** The bar's current height in pixels. */
  readonly barHeight: () => number;
  readonly cell?: CellFactory;
  readonly setTimeout?: (run: () => void, ms: number) => unknown;
  readonly clearTimeout?: (handle: unknown) => void;
  /** Where presses and Escape are seen (capture phase); the page's document when not given. */
  readonly document?: ListenerTarget;
  /** Where focus loss and the drag's moves are seen; the page's window when not given. */
  readonly window?: ListenerTarget;
  /**
   * True when the window's focus loss must leave the menus open: a native chooser (the colour
   * chooser is a window of its own) took the focus from a control inside an open menu. By
   * default read from the page's focused element.
   */
  readonly keepMenusOnBlur?: () => boolean;
}

/** The format bar's state and operations. */
export interface FormatBarState {
  readonly showTitlePage: () => boolean;
  readonly showFind: () => boolean;
  readonly findQuery: () => string;
  readonly replaceText: () => string;
  readonly showScenes: () => boolean;
  readonly showSettings: () => boolean;
  readonly showExport: () => boolean;
  readonly showPart: () => boolean;
  /** The part highlighted in reading mode; none when no part is chosen. */
  readonly part: () => string | undefined;
  readonly editHint: () => boolean;
  /** How far the bar is slid down in pixels; 0 is fully shown. */
  readonly barOffset: () => number;
  readonly barDragging: () => boolean;
  /** The bar is slid down at all. */
  readonly barHidden: () => boolean;
  /** Sets the flag to the value given. */
  toggleTitlePage(open: boolean): void;
  /** Sets the flag to the value given. */
  toggleFind(open: boolean): void;
  setFindQuery(text: string): void;
  setReplaceText(text: string): void;
  toggleScenes(): void;
  toggleSettings(): void;
  toggleExport(): void;
  togglePart(): void;
  setShowScenes(value: boolean): void;
  setShowSettings(value: boolean): void;
  setShowExport(value: boolean): void;
  setShowPart(value: boolean): void;
  /** Sets the part and closes the part menu. */
  pickPart(name: string | undefined): void;
  /** Closes the four bar menus but the one named; the find panel stays as it is. */
  closeBarMenus(except?: string): void;
  /** Shows the hint and hides it `editHintDuration` after the last flash. */
  flashEditHint(): void;
  hideEditHint(): void;
  /** Starts a drag of the bar from a press on its handle. */
  beginBarDrag(press: BarPress): void;
  /** Adds the document and window listeners; answers `dispose`. */
  mount(): () => void;
  /** Removes every listener (a drag's too) and cancels the hint timer. */
  dispose(): void;
}

/** The `data-bar-menu` name of the nearest wrapper at or above the event target; none outside every wrapper. */
export function barMenuOfTarget(target: unknown): string | undefined {
  const closest = (target as { closest?: (selector: string) => unknown } | null)?.closest;
  if (typeof closest !== 'function') return undefined;
  const wrapper = closest.call(target, '[data-bar-menu]') as { getAttribute(name: string): string | null } | null;
  return wrapper?.getAttribute('data-bar-menu') ?? undefined;
}

function pageTarget(name: 'document' | 'window'): ListenerTarget | undefined {
  const found = name === 'document' ? (globalThis as { document?: unknown }).document : globalThis;
  return typeof (found as Partial<ListenerTarget> | undefined)?.addEventListener === 'function'
    ? (found as ListenerTarget)
    : undefined;
}

/** The format-bar state of one editor. */
export function useFormatBarState(options: FormatBarOptions): FormatBarState {
  const cell = options.cell ?? plainCell;
  const startTimer = options.setTimeout ?? ((run, ms) => globalThis.setTimeout(run, ms));
  const stopTimer = options.clearTimeout ?? ((handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>));
  const [showTitlePage, setShowTitlePage] = cell(false);
  const [showFind, setShowFind] = cell(false);
  const [findQuery, setFindQuery] = cell('');
  const [replaceText, setReplaceText] = cell('');
  const [showScenes, setShowScenes] = cell(false);
  const [showSettings, setShowSettings] = cell(false);
  const [showExport, setShowExport] = cell(false);
  const [showPart, setShowPart] = cell(false);
  const [part, setPart] = cell<string | undefined>(undefined);
  const [editHint, setEditHint] = cell(false);
  const [barOffset, setBarOffset] = cell(0);
  const [barDragging, setBarDragging] = cell(false);

  const menus: Record<BarMenu, (value: boolean) => void> = {
    scenes: setShowScenes,
    settings: setShowSettings,
    export: setShowExport,
    part: setShowPart,
  };
  const closeBarMenus = (except?: string) => {
    for (const [name, set] of Object.entries(menus)) if (name !== except) set(false);
  };

  let hintTimer: unknown;
  let hasHintTimer = false;
  const hideEditHint = () => {
    if (hasHintTimer) stopTimer(hintTimer);
    hasHintTimer = false;
    setEditHint(false);
  };

  const maxOffset = () => Math.max(0, options.barHeight() - barHandleHeight);
  let endDrag: (() => void) | undefined;

  const beginBarDrag = (press: BarPress) => {
    press.preventDefault();
    endDrag?.();
    const target = options.window ?? pageTarget('window');
    const startY = press.clientY;
    const startOffset = barOffset();
    let moved = false;
    setBarDragging(true);
    const onMove = (event: Event) => {
      const d = (event as PointerEvent).clientY - startY;
      if (Math.abs(d) > clickSlop) moved = true;
      setBarOffset(Math.min(maxOffset(), Math.max(0, startOffset + d)));
    };
    const stopListening = () => {
      target?.removeEventListener('pointermove', onMove);
      target?.removeEventListener('pointerup', onRelease);
      target?.removeEventListener('pointercancel', onRelease);
      endDrag = undefined;
    };
    const onRelease = () => {
      stopListening();
      setBarDragging(false);
      const max = maxOffset();
      if (moved) setBarOffset(barOffset() > max / 2 ? max : 0);
      else setBarOffset(startOffset > 0 ? 0 : max);
      if (barOffset() > 0) {
        closeBarMenus();
        setShowFind(false);
      }
    };
    target?.addEventListener('pointermove', onMove);
    target?.addEventListener('pointerup', onRelease);
    target?.addEventListener('pointercancel', onRelease);
    endDrag = () => {
      stopListening();
      setBarDragging(false);
    };
  };

  const onPress = (event: Event) => {
    const name = barMenuOfTarget(event.target);
    closeBarMenus(name);
    if (name !== undefined && name !== 'find') setShowFind(false);
  };
  const onKey = (event: Event) => {
    if ((event as KeyboardEvent).key === 'Escape') closeBarMenus();
  };
  const keepMenusOnBlur =
    options.keepMenusOnBlur ??
    (() => windowBlurKeepsMenus((globalThis as { document?: Document }).document?.activeElement));
  const onBlur = () => {
    if (!keepMenusOnBlur()) closeBarMenus();
  };
  let unmount: (() => void) | undefined;

  const dispose = () => {
    unmount?.();
    unmount = undefined;
    endDrag?.();
    hideEditHint();
  };

  return {
    showTitlePage,
    showFind,
    findQuery,
    replaceText,
    showScenes,
    showSettings,
    showExport,
    showPart,
    part,
    editHint,
    barOffset,
    barDragging,
    barHidden: () => barOffset() > 0,
    toggleTitlePage: setShowTitlePage,
    toggleFind: setShowFind,
    setFindQuery,
    setReplaceText,
    toggleScenes: () => setShowScenes(!showScenes()),
    toggleSettings: () => setShowSettings(!showSettings()),
    toggleExport: () => setShowExport(!showExport()),
    togglePart: () => setShowPart(!showPart()),
    setShowScenes,
    setShowSettings,
    setShowExport,
    setShowPart,
    pickPart: (name) => {
      setPart(name);
      setShowPart(false);
    },
    closeBarMenus,
    flashEditHint: () => {
      if (hasHintTimer) stopTimer(hintTimer);
      setEditHint(true);
      hasHintTimer = true;
      hintTimer = startTimer(() => {
        hasHintTimer = false;
        setEditHint(false);
      }, editHintDuration);
    },
    hideEditHint,
    beginBarDrag,
    mount: () => {
      unmount?.();
      const doc = options.document ?? pageTarget('document');
      const win = options.window ?? pageTarget('window');
      doc?.addEventListener('pointerdown', onPress, true);
      doc?.addEventListener('keydown', onKey, true);
      win?.addEventListener('blur', onBlur);
      unmount = () => {
        doc?.removeEventListener('pointerdown', onPress, true);
        doc?.removeEventListener('keydown', onKey, true);
        win?.removeEventListener('blur', onBlur);
      };
      return dispose;
    },
    dispose,
  };
}
