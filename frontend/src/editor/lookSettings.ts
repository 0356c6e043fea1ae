import { storageGetJSON, storageSetJSON } from '../model/storage';
import { plainCell, type CellFactory } from './cells';

/**
 * The look of the writing surface: colours, font, size, page gap and the
 * scene-number flag; how it is stored and read back; the look state one
 * editor holds while it runs, with the measured grid cell; and two colour
 * helpers. Reactivity is the caller's: the state keeps its values in cells
 * that the caller may supply (Solid's `createSignal` fits), plain variables
 * by default.
 */

/** The editor's look settings. Colours are "#rrggbb". */
export interface PageLook {
  /** Backdrop behind the sheets. */
  readonly bg: string;
  /** Sheet colour. */
  readonly paper: string;
  /** Text colour. */
  readonly text: string;
  /** The caret, the selection wash and the outline of a two-column section. */
  readonly sel: string;
  /** Font-family list: the `id` of one of `editorFonts`. */
  readonly font: string;
  /** Font size in pixels. */
  readonly size: number;
  /** Pixels of backdrop between two sheets; 0 runs them together. */
  readonly pageGap: number;
  /** Scene numbers in both margins beside each scene heading (editor, PDF and print). */
  readonly sceneNumbers: boolean;
}

/** One font the editor offers: `id` is the font-family list stored in `font`, `label` what the panel shows. */
export interface EditorFont {
  readonly id: string;
  readonly label: string;
}

/** The editor fonts, in the order the settings panel lists them. */
export const editorFonts: readonly EditorFont[] = Object.freeze([
  { label: 'Courier Prime', id: "'Courier Prime', 'Courier New', monospace" },
  { label: 'Courier New', id: "'Courier New', Courier, monospace" },
  { label: 'Special Elite', id: "'Special Elite', 'Courier New', monospace" },
  { label: 'System Mono', id: "ui-monospace, 'SF Mono', Menlo, monospace" },
]);

/** The look before anything is stored, and after Reset. */
export const defaultPageLook: PageLook = Object.freeze({
  bg: '#2a2a2e',
  paper: '#f5f0e6',
  text: '#1a1a1a',
  sel: '#d42a02',
  font: editorFonts[0].id,
  size: 15,
  pageGap: 0,
  sceneNumbers: true,
});

/** The ranges of the settings panel's sliders; a stored number is read into them. */
export const pageLookRanges = Object.freeze({
  size: Object.freeze({ min: 11, max: 28 }),
  pageGap: Object.freeze({ min: 0, max: 50 }),
});

/** The local-storage key of the stored look. */
export const pageLookStorageKey = 'bkfme-tessa-settings';

const hexColour = /^#[0-9a-fA-F]{6}$/;

function clampedNumber(value: unknown, range: { min: number; max: number }, fallback: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  return Math.min(range.max, Math.max(range.min, value));
}

/**
 * A stored record read over the defaults: each field of the right type
 * replaces its default. Sizes and gaps are clamped to the sliders' ranges
 * and a number that is not finite, a colour not of the form #rrggbb or a
 * value of another type keeps the default, so that no stored value can
 * leave the surface blank or unreadable.
 */
export function pageLookFrom(stored: unknown): PageLook {
  const record = typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const d = defaultPageLook;
  const colour = (value: unknown, fallback: string) => (typeof value === 'string' && hexColour.test(value) ? value : fallback);
  return {
    bg: colour(record.bg, d.bg),
    paper: colour(record.paper, d.paper),
    text: colour(record.text, d.text),
    sel: colour(record.sel, d.sel),
    font: typeof record.font === 'string' && record.font.trim() !== '' ? record.font : d.font,
    size: clampedNumber(record.size, pageLookRanges.size, d.size),
    pageGap: clampedNumber(record.pageGap, pageLookRanges.pageGap, d.pageGap),
    sceneNumbers: typeof record.sceneNumbers === 'boolean' ? record.sceneNumbers : d.sceneNumbers,
  };
}

/** The stored look over the defaults (the defaults when nothing readable is stored). */
export function loadPageLook(): PageLook {
  return pageLookFrom(storageGetJSON(pageLookStorageKey, {}));
}

/** Stores the whole look. */
export function savePageLook(look: PageLook): void {
  storageSetJSON(pageLookStorageKey, look);
}

/** The widths in pixels of one "M" and one "i" in the current font and size. */
export interface RulerWidths {
  readonly wide: number;
  readonly thin: number;
}

/** What the look state needs from its editor. */
export interface PageLookOptions {
  /** The two rulers' widths, or nothing when they cannot be measured yet. */
  readonly measureRulers: () => RulerWidths | undefined | null;
  /** Cells for the state's values; plain variables when not given. */
  readonly cell?: CellFactory;
  /** Runs a measurement again at the next animation frame. */
  readonly nextFrame?: (run: () => void) => void;
  /** Runs the measurement after a look change has been applied. */
  readonly microtask?: (run: () => void) => void;
  readonly load?: () => PageLook;
  readonly save?: (look: PageLook) => void;
}

/** The look state of one editor. */
export interface PageLookState {
  /** The current look: the defaults until `mount`, then the stored look. */
  readonly settings: () => PageLook;
  /** Width in pixels of one grid cell: 0.6 of the font size in whole pixels (9 before `mount`) until the first measurement. */
  readonly charW: () => number;
  /** Whether lines are drawn one glyph per cell (the font is not monospaced). */
  readonly fontIsProportional: () => boolean;
  /** Lays the changes over the current look, makes it current, stores it and measures again. */
  updateSettings(changes: Partial<PageLook>): void;
  /** Makes the defaults current and stores them. */
  resetSettings(): void;
  /** At the editor's mount: loads the stored look, then measures. */
  mount(): void;
  /** Measures the cell; also call it when the page's fonts have finished loading. */
  measure(): void;
}

/** Differences between the M and i rulers up to this many pixels count as a monospaced font. */
const proportionalThreshold = 0.05;

function defaultNextFrame(run: () => void): void {
  const frame = (globalThis as { requestAnimationFrame?: (run: () => void) => unknown }).requestAnimationFrame;
  if (frame) frame(run);
  else setTimeout(run, 16);
}

/**
 * The cell of a font `size` pixels high before it is measured: that of the packed script fonts,
 * 0.6 em, at the whole pixels the program's web view advances their glyphs by.
 */
function guessedCellWidth(size: number): number {
  return Math.round(0.6 * size);
}

/**
 * The look state of one editor. The cell is always as wide as an M; when M
 * and i differ, the font is proportional and is measured again at the next
 * frame, once the glyph-cell drawing is in place.
 */
export function makePageLookState(options: PageLookOptions): PageLookState {
  const cell = options.cell ?? plainCell;
  const nextFrame = options.nextFrame ?? defaultNextFrame;
  const microtask = options.microtask ?? queueMicrotask;
  const load = options.load ?? loadPageLook;
  const save = options.save ?? savePageLook;
  const [settings, setSettings] = cell<PageLook>(defaultPageLook);
  const [charW, setCharW] = cell(guessedCellWidth(defaultPageLook.size));
  const [fontIsProportional, setProportional] = cell(false);
  let measured = false;

  const measure = (): void => {
    const rulers = options.measureRulers();
    if (!rulers) return;
    if (Math.abs(rulers.wide - rulers.thin) > proportionalThreshold && !fontIsProportional()) {
      setProportional(true);
      nextFrame(measure);
      return;
    }
    if (rulers.wide > 0) {
      measured = true;
      setCharW(rulers.wide);
    }
  };

  const updateSettings = (changes: Partial<PageLook>): void => {
    const look = { ...settings(), ...changes };
    setSettings(look);
    save(look);
    setProportional(false);
    microtask(measure);
  };

  return {
    settings,
    charW,
    fontIsProportional,
    updateSettings,
    resetSettings: () => updateSettings(defaultPageLook),
    mount: () => {
      const look = load();
      setSettings(look);
      // Until the rulers are drawn, the cell is guessed at the stored size: drawn at the default
      // size's guess instead, a page would be drawn twice, once more at its first measurement.
      if (!measured) setCharW(guessedCellWidth(look.size));
      measure();
    },
    measure,
  };
}

function channels(colour: string): [number, number, number] {
  const hex = hexColour.test(colour) ? colour : '#000000';
  return [1, 3, 5].map((at) => Number.parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
}

/**
 * "black" or "white", whichever reads on the background colour (#rrggbb;
 * any other text reads as black).
 */
export function contrastColor(colour: string): 'black' | 'white' {
  const [r, g, b] = channels(colour);
  return (0.299 * r + 0.587 * g + 0.114 * b) / 255 > 0.5 ? 'black' : 'white';
}

/** The colour of t parts `a` and 1 − t parts `b`, each channel rounded (halves upward), as #rrggbb. */
export function mixColors(a: string, b: string, t: number): string {
  const ca = channels(a);
  const cb = channels(b);
  const mixed = ca.map((value, i) => {
    // The allowance keeps a half that float arithmetic lands just below from rounding down.
    const channel = Math.floor(value * t + cb[i] * (1 - t) + 0.5 + 1e-9);
    return Math.min(255, Math.max(0, channel)).toString(16).padStart(2, '0');
  });
  return `#${mixed.join('')}`;
}
