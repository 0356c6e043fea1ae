import { elementTypes } from './elementTypes';
import type { ElementKind } from './elements';

/**
 * What Enter and Tab do to an element's kind, read from the element-type
 * table.
 */

function typeOf(kind: string) {
  return Object.prototype.hasOwnProperty.call(elementTypes, kind) ? elementTypes[kind as ElementKind] : undefined;
}

/** The kind of the element that Enter creates after one of `kind`; "action" for an unknown kind. */
export function nextKindOnEnter(kind: string): ElementKind {
  return typeOf(kind)?.enter.nextBlockType ?? 'action';
}

/** The kind that Tab turns `kind` into; none for a parenthetical and for an unknown kind. */
export function tabTargetKind(kind: string): ElementKind | undefined {
  return typeOf(kind)?.tab.cyclesTo ?? undefined;
}
