import { cueName } from './completion';
import { sharedEnds, type ElementSource } from './elementList';
import type { ScriptElement } from './elements';
import { sceneNumberOf, stripSceneNumbers, writtenSceneNumber } from './sceneNumbers';

/**
 * The scene list behind the scenes menu and the scene-number gutter, and the
 * character lists behind part reading.
 */

/** One scene: its heading element, the heading without printed numbers or its "#…#" mark, and its number. */
export interface SceneListEntry {
  readonly element: number;
  readonly heading: string;
  readonly sceneNumber: string;
}

/**
 * One entry per scene heading, in document order, numbered from `start` + 1
 * (`start` being the number of scenes before the given elements); a heading
 * whose "#…#" mark holds a number has that number instead, and the count
 * goes on past it.
 */
export function listScenes(elements: readonly ScriptElement[], start = 0): SceneListEntry[] {
  const scenes: SceneListEntry[] = [];
  elements.forEach((element, index) => {
    if (element.kind !== 'scene-heading') return;
    scenes.push({
      element: index,
      heading: stripSceneNumbers(element.text),
      sceneNumber: writtenSceneNumber(element.text) ?? sceneNumberOf(start + scenes.length),
    });
  });
  return scenes;
}

/** The scene number of every scene-heading element, by element index, as `listScenes` numbers them. */
export function sceneNumbersByElement(elements: ElementSource, start = 0): Map<number, string> {
  // The numbers alone: the headings' texts are not needed, so none is stripped.
  const numbers = new Map<number, string>();
  for (let index = 0; index < elements.length; index++) {
    const element = elements.at(index) as ScriptElement;
    if (element.kind === 'scene-heading') numbers.set(index, writtenSceneNumber(element.text) ?? sceneNumberOf(start + numbers.size));
  }
  return numbers;
}

/** Scene numbers with the list and start they were counted from. */
export interface SceneNumbering {
  readonly elements: ElementSource;
  readonly start: number;
  readonly numbers: ReadonlyMap<number, string>;
}

/**
 * The scene numbers of the list, the previous numbers themselves when the list has the kinds
 * they were counted from and the headings' written numbers (an edit that changed only other
 * texts), counted afresh otherwise.
 */
export function renumberScenes(previous: SceneNumbering | undefined, elements: ElementSource, start = 0): SceneNumbering {
  const numbers =
    previous && previous.start === start && sameNumbering(previous.elements, elements)
      ? previous.numbers
      : sceneNumbersByElement(elements, start);
  return { elements, start, numbers };
}

function sameNumbering(a: ElementSource, b: ElementSource): boolean {
  if (a.length !== b.length) return false;
  // Only the records between the shared ends can differ.
  const { head, tail } = sharedEnds(a, b);
  for (let i = head; i < a.length - tail; i++) {
    const before = a.at(i) as ScriptElement;
    const after = b.at(i) as ScriptElement;
    if (before === after) continue;
    if (before.kind !== after.kind) return false;
    if (before.kind === 'scene-heading' && writtenSceneNumber(before.text) !== writtenSceneNumber(after.text)) return false;
  }
  return true;
}

const nameOf = (element: ScriptElement) => cueName(element.text).toUpperCase();

/**
 * The character names of the document, upper-case, most cues first; names
 * with as many cues keep the order in which they first appear.
 */
export function charactersByCueCount(elements: readonly ScriptElement[]): string[] {
  const counts = new Map<string, number>();
  for (const element of elements) {
    if (element.kind !== 'character') continue;
    const name = nameOf(element);
    if (name !== '') counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  // Array sort is stable, so equal counts stay in first-appearance order.
  return [...counts].sort((a, b) => b[1] - a[1]).map(([name]) => name);
}

/** The indexes, in document order, of the cues whose upper-case name is exactly `name`. */
export function cueIndexesOf(elements: readonly ScriptElement[], name: string): Set<number> {
  const indexes = new Set<number>();
  elements.forEach((element, index) => {
    if (element.kind === 'character' && nameOf(element) === name) indexes.add(index);
  });
  return indexes;
}
