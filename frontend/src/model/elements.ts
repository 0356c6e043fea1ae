/**
 * The vocabulary of a script: the six element kinds, the element record and
 * positions inside a list of elements. Elements are values: nothing here
 * changes an element that a caller holds.
 */

/** The six element kinds, in the order every table keyed by kind follows. */
export const elementKinds = [
  'scene-heading',
  'action',
  'character',
  'dialogue',
  'parenthetical',
  'transition',
] as const;

/** One of the six element kinds. */
export type ElementKind = (typeof elementKinds)[number];

/** What the line classifier says one line is: an element kind or "blank". */
export type LineType = ElementKind | 'blank';

/** One block of a script. Its text may be empty. */
export interface ScriptElement {
  readonly kind: ElementKind;
  readonly text: string;
}

/** True when the value is one of the six element kinds. */
export function isElementKind(value: unknown): value is ElementKind {
  return typeof value === 'string' && (elementKinds as readonly string[]).includes(value);
}

// Made by a constructor rather than as a literal: the engine gives each
// object of a literal a record of where it was made, which for the thousands
// of elements a script is read into would cost a third as much again.
class Element implements ScriptElement {
  declare readonly kind: ElementKind;
  declare readonly text: string;

  constructor(kind: ElementKind, text: string) {
    this.kind = kind;
    this.text = text;
  }
}

/** A new element of that kind and text. */
export function makeElement(kind: ElementKind, text: string): ScriptElement {
  return new Element(kind, text);
}

/** A new element with the same kind and text as the given one. */
export function copyElement(element: ScriptElement): ScriptElement {
  return new Element(element.kind, element.text);
}

/**
 * A place in an element list: the element's index and an offset in Unicode
 * code points from the start of its text.
 */
export class ElementPosition {
  constructor(
    readonly element: number,
    readonly offset: number,
  ) {}
}

/** A selection between two positions, start first. */
export interface SelectionRange {
  readonly start: ElementPosition;
  readonly end: ElementPosition;
}

/** True when a lies strictly before b (by element, then by offset). */
export function positionBefore(a: ElementPosition, b: ElementPosition): boolean {
  return a.element < b.element || (a.element === b.element && a.offset < b.offset);
}

/** True when both positions name the same element and offset. */
export function samePosition(a: ElementPosition, b: ElementPosition): boolean {
  return a.element === b.element && a.offset === b.offset;
}

/** The element kind of a classified line; none for a blank line. */
export function kindOfLineType(type: LineType): ElementKind | undefined {
  return type === 'blank' ? undefined : type;
}

const upperCaseKinds: ReadonlySet<string> = new Set(['scene-heading', 'character', 'transition']);

/** True for the kinds written in capitals: scene heading, character, transition. */
export function isUpperCaseKind(kind: unknown): boolean {
  return typeof kind === 'string' && upperCaseKinds.has(kind);
}

const speechKinds: ReadonlySet<ElementKind> = new Set(['character', 'parenthetical', 'dialogue']);

/**
 * Blank lines between two neighbouring elements: 0 when the element continues
 * a speech block (dialogue or parenthetical after a cue, parenthetical or
 * dialogue), 1 for every other pair.
 */
export function blankLinesBetween(previous: ElementKind, kind: ElementKind): 0 | 1 {
  return (kind === 'dialogue' || kind === 'parenthetical') && speechKinds.has(previous) ? 0 : 1;
}
