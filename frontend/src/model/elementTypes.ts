import { elementKinds, type ElementKind } from './elements';

/** How one element kind is shown, typed and continued. */
export interface ElementType {
  readonly label: string;
  readonly display: {
    readonly textTransform: 'uppercase' | 'none';
    readonly fontWeight: 'bold' | 'normal';
    readonly textAlign: 'left' | 'right';
    /** Indent from the action column, as an inch text. */
    readonly paddingLeft: string;
    /** Indent from the right edge of the text area, as an inch text. */
    readonly paddingRight: string;
  };
  readonly input: { readonly forceUppercase: boolean };
  readonly enter: { readonly nextBlockType: ElementKind; readonly doubleNewline: boolean };
  readonly tab: { readonly cyclesTo: ElementKind | null };
}

function type(
  label: string,
  textTransform: 'uppercase' | 'none',
  fontWeight: 'bold' | 'normal',
  textAlign: 'left' | 'right',
  paddingLeft: string,
  paddingRight: string,
  nextBlockType: ElementKind,
  doubleNewline: boolean,
  cyclesTo: ElementKind | null,
): ElementType {
  return Object.freeze({
    label,
    display: Object.freeze({ textTransform, fontWeight, textAlign, paddingLeft, paddingRight }),
    input: Object.freeze({ forceUppercase: textTransform === 'uppercase' }),
    enter: Object.freeze({ nextBlockType, doubleNewline }),
    tab: Object.freeze({ cyclesTo }),
  });
}

/** The element-type table, one entry per kind in `elementKinds` order. */
export const elementTypes: Readonly<Record<ElementKind, ElementType>> = Object.freeze({
  'scene-heading': type('Scene Heading', 'uppercase', 'bold', 'left', '0', '0', 'action', true, 'transition'),
  action: type('Action', 'none', 'normal', 'left', '0', '0', 'action', true, 'character'),
  character: type('Character', 'uppercase', 'normal', 'left', '2.2in', '0', 'dialogue', false, 'transition'),
  dialogue: type('Dialogue', 'none', 'normal', 'left', '1in', '1.5in', 'action', true, 'parenthetical'),
  parenthetical: type('Parenthetical', 'none', 'normal', 'left', '1.6in', '1.9in', 'dialogue', false, null),
  transition: type('Transition', 'uppercase', 'normal', 'right', '0', '0', 'scene-heading', true, 'action'),
});

/** The character grid's default text-area width in columns (10 columns an inch). */
export const defaultGridWidth = 60;

/**
 * Whole columns for an inch text: the first "in" removed, the leading number
 * read, times 10, rounded; 0 when no number can be read.
 */
export function inchesToColumns(text: string): number {
  const value = Number.parseFloat(text.replace('in', ''));
  return Number.isFinite(value) ? Math.round(value * 10) : 0;
}

function byKind<T>(make: (kind: ElementKind) => T): Readonly<Record<ElementKind, T>> {
  const table = {} as Record<ElementKind, T>;
  for (const kind of elementKinds) table[kind] = make(kind);
  return Object.freeze(table);
}

/** Per kind: the left indent in columns and whether lines end at the right edge. */
export const indentByKind: Readonly<Record<ElementKind, { readonly leftIndent: number; readonly rightAligned: boolean }>> =
  byKind((kind) =>
    Object.freeze({
      leftIndent: inchesToColumns(elementTypes[kind].display.paddingLeft),
      rightAligned: elementTypes[kind].display.textAlign === 'right',
    }),
  );

/** Per kind, the text width in columns for a text area `width` columns wide (at least 1). */
export function lineWidthsByKind(width: number = defaultGridWidth): Record<ElementKind, number> {
  const widths = {} as Record<ElementKind, number>;
  for (const kind of elementKinds) {
    const { paddingLeft, paddingRight } = elementTypes[kind].display;
    widths[kind] = Math.max(1, width - inchesToColumns(paddingLeft) - inchesToColumns(paddingRight));
  }
  return widths;
}

/** The kind's left indent in columns. */
export function leftIndentOf(kind: ElementKind): number {
  return indentByKind[kind].leftIndent;
}

/**
 * The column where one laid-out line of that kind starts: right-aligned kinds
 * end at the right edge (never left of their indent), others start at their indent.
 */
export function lineIndentOf(kind: ElementKind, length: number, width: number = defaultGridWidth): number {
  const { leftIndent, rightAligned } = indentByKind[kind];
  return rightAligned ? Math.max(leftIndent, width - length) : leftIndent;
}

/**
 * Where a parenthetical sits inside a dual-dialogue column, as fractions of
 * the dialogue column's width: its indent and its width.
 */
export const parentheticalInColumn: { readonly indent: number; readonly width: number } = (() => {
  const widths = lineWidthsByKind(defaultGridWidth);
  return Object.freeze({
    indent: (leftIndentOf('parenthetical') - leftIndentOf('dialogue')) / widths.dialogue,
    width: widths.parenthetical / widths.dialogue,
  });
})();
