import { cueName } from './completion';
import { sharedEnds, type ElementSource } from './elementList';
import type { ScriptElement } from './elements';
import { sceneNumberOf, stripSceneNumbers } from './sceneNumbers';

/**
 * The scene list behind the scenes menu and the scene-number gutter, and the
 * character lists behind part reading.
 */

/** One scene: its heading element, the heading without printed numbers, and its ordinal number. */
export interface SceneListEntry {
  readonly element: number;
  readonly heading: string;
  readonly sceneNumber: string;
}

/**
 * One entry per scene heading, in document order, numbered from `start` + 1
 * (`start` being the number of scenes before the given elements).
 */
export function listScenes(elements: readonly ScriptElement[], start = 0): SceneListEntry[] {
  const scenes: SceneListEntry[] = [];
  elements.forEach((element, index) => {
    if (element.kind !== 'scene-heading') return;
    scenes.push({
      element: index,
      heading: stripSceneNumbers(element.text),
      sceneNumber: sceneNumberOf(start + scenes.length),
    });
  });
  return scenes;
}

/** The scene number of every scene-heading element, by element index. */
export function sceneNumbersByElement(elements: ElementSource, start = 0): Map<number, string> {
  // The numbers alone: the headings' texts are not needed, so none is stripped.
  const numbers = new Map<number, string>();
  for (let index = 0; index < elements.length; index++) {
    if ((elements.at(index) as ScriptElement).kind === 'scene-heading') numbers.set(index, sceneNumberOf(start + numbers.size));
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
 * they were counted from (an edit that changed only texts), counted afresh otherwise.
 */
export function renumberScenes(previous: SceneNumbering | undefined, elements: ElementSource, start = 0): SceneNumbering {
  const numbers =
    previous && previous.start === start && sameKinds(previous.elements, elements)
      ? previous.numbers
      : sceneNumbersByElement(elements, start);
  return { elements, start, numbers };
}

function sameKinds(a: ElementSource, b: ElementSource): boolean {
  if (a.length !== b.length) return false;
  // Only the records between the shared ends can differ.
  const { head, tail } = sharedEnds(a, b);
  for (let i = head; i < a.length - tail; i++) if ((a.at(i) as ScriptElement).kind !== (b.at(i) as ScriptElement).kind) return false;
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
