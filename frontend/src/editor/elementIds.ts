import { sharedEnds, type ElementSource } from '../model/elementList';
import type { ScriptElement } from '../model/elements';

/**
 * Names for the elements of an editor's successive element lists that an
 * edit does not change: a record keeps its name, and a record an edit put in
 * place of another takes that one's name, so the drawing of a line that only
 * moved (a wrap above it, a new element before it) is the same drawing moved.
 */
export interface ElementIds {
  readonly elements: ElementSource;
  /** The name of the element at the index. */
  of(index: number): number;
}

/**
 * The names for `elements`, following those of the list before: the records
 * both lists share keep their names; between the unchanged ends, the k-th
 * new record takes the name of the k-th record it replaced, and records
 * beyond those the edit replaced get new names.
 */
export function followElementIds(previous: ElementIds | undefined, elements: ElementSource): ElementIds {
  const state = previous instanceof ElementIdTable ? previous : new ElementIdTable();
  const before = previous?.elements ?? [];
  const count = elements.length;
  const { head, tail } = sharedEnds(before, elements);
  const replaced = before.length - tail - head;
  for (let i = head; i < count - tail; i++) {
    const element = elements.at(i) as ScriptElement;
    if (state.names.has(element)) continue;
    const was = i - head < replaced ? state.names.get(before.at(i) as ScriptElement) : undefined;
    state.names.set(element, was ?? state.fresh());
  }
  return state.over(elements);
}

/** One editor's names, shared by all its lists. */
class ElementIdTable implements ElementIds {
  readonly names: WeakMap<ScriptElement, number>;
  readonly elements: ElementSource;
  #counter: { next: number };

  constructor(names = new WeakMap<ScriptElement, number>(), elements: ElementSource = [], counter = { next: 0 }) {
    this.names = names;
    this.elements = elements;
    this.#counter = counter;
  }

  fresh(): number {
    return this.#counter.next++;
  }

  over(elements: ElementSource): ElementIdTable {
    return new ElementIdTable(this.names, elements, this.#counter);
  }

  of(index: number): number {
    const element = index >= 0 ? this.elements.at(index) : undefined;
    return element === undefined ? -1 - index : (this.names.get(element) ?? -1 - index);
  }
}
