import type { ElementKind } from '../model/elements';

/**
 * The element buttons of the format bar: the kinds in bar order with their
 * long and short labels, and the key mark, label and title each shows.
 */

/** One kind of the element strip. */
export interface ElementChipKind {
  readonly kind: ElementKind;
  readonly label: string;
  readonly shortLabel: string;
}

/** The kinds in the order of the element strip. */
export const elementChipKinds: readonly ElementChipKind[] = [
  { kind: 'scene-heading', label: 'Scene Heading', shortLabel: 'Scene' },
  { kind: 'action', label: 'Action', shortLabel: 'Action' },
  { kind: 'character', label: 'Character', shortLabel: 'Char' },
  { kind: 'dialogue', label: 'Dialogue', shortLabel: 'Dial' },
  { kind: 'parenthetical', label: 'Parenthetical', shortLabel: 'Paren' },
  { kind: 'transition', label: 'Transition', shortLabel: 'Trans' },
];

/** The kinds Enter and Tab would give, as the bar marks them. */
export interface KeyKinds {
  readonly enterKind: ElementKind;
  /** None while a completion suggestion takes Tab. */
  readonly tabKind: ElementKind | undefined;
}

/** What one element button shows. */
export interface ElementChipLook {
  /** "⇥" for the Tab kind, else "⏎". */
  readonly mark: '⇥' | '⏎';
  /** The mark is visible (Enter or Tab kind); otherwise it keeps its room, unseen. */
  readonly markVisible: boolean;
  /** The mark's `data-element-key`: "enter" for the Enter kind, else "tab" for the Tab kind. */
  readonly markKey: 'enter' | 'tab' | undefined;
  readonly label: string;
  readonly title: string | undefined;
}

/** The look of the button of `chip` for the given key kinds and label width. */
export function elementChipLook(chip: ElementChipKind, keys: KeyKinds, shortLabels: boolean): ElementChipLook {
  const isEnter = chip.kind === keys.enterKind;
  const isTab = chip.kind === keys.tabKind;
  const markKey = isEnter ? 'enter' : isTab ? 'tab' : undefined;
  const keyName = isEnter ? 'Enter' : isTab ? 'Tab' : undefined;
  return {
    mark: isTab ? '⇥' : '⏎',
    markVisible: markKey !== undefined,
    markKey,
    label: shortLabels ? chip.shortLabel : chip.label,
    title: shortLabels ? (keyName ? `${chip.label} (${keyName})` : chip.label) : keyName,
  };
}

/** What the bar measures to choose its labels. */
export interface LabelRoom {
  /** The inner width of the bar's row. */
  readonly rowWidth: number;
  /** The width of the tool group. */
  readonly toolsWidth: number;
  /** The element strip's full content width as it is drawn now. */
  readonly stripWidth: number;
}

/** The label choice and the long strip width it rests on. */
export interface LabelChoice {
  readonly shortLabels: boolean;
  /** The element strip's width with long labels, last measured while they were shown. */
  readonly longWidth: number;
}

/**
 * The next label choice: the long width is measured afresh while long labels
 * are shown and kept while short ones are; short labels are on exactly when
 * the room (row less tools less 16 px) is smaller than the long width.
 */
export function chooseLabels(last: LabelChoice, room: LabelRoom): LabelChoice {
  const longWidth = last.shortLabels ? last.longWidth : room.stripWidth;
  return { shortLabels: room.rowWidth - room.toolsWidth - 16 < longWidth, longWidth };
}
