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

/** Scene numbers by element index: the number of a scene heading, none for any other element. */
export interface SceneNumbers {
  get(element: number): string | undefined;
}

/** Scene numbers with the list and start they were counted from. */
export interface SceneNumbering {
  readonly elements: ElementSource;
  readonly start: number;
  readonly numbers: SceneNumbers;
}

/**
 * The scene numbers of the list. An edit that leaves the headings between the lists' shared
 * ends as they were in order and written numbers keeps the numbers, moved with the elements
 * after the edit (the previous numbers themselves when nothing moved); any other is counted
 * afresh.
 */
export function renumberScenes(previous: SceneNumbering | undefined, elements: ElementSource, start = 0): SceneNumbering {
  if (previous && previous.start === start && previous.numbers instanceof HeadingNumbers) {
    if (previous.elements === elements) return previous;
    const numbers = movedNumbers(previous.numbers, previous.elements, elements);
    if (numbers) return { elements, start, numbers };
  }
  const indexes: number[] = [];
  const labels: string[] = [];
  for (const [index, label] of sceneNumbersByElement(elements, start)) {
    indexes.push(index);
    labels.push(label);
  }
  return { elements, start, numbers: HeadingNumbers.of(indexes, labels) };
}

/** The headings among the elements [from, to): their indexes and written numbers. */
function headingsIn(elements: ElementSource, from: number, to: number): { indexes: number[]; written: (string | undefined)[] } {
  const indexes: number[] = [];
  const written: (string | undefined)[] = [];
  for (let i = from; i < to; i++) {
    const element = elements.at(i) as ScriptElement;
    if (element.kind !== 'scene-heading') continue;
    indexes.push(i);
    written.push(writtenSceneNumber(element.text));
  }
  return { indexes, written };
}

/** The numbers of `after` from those of `before`, when the edit between them kept the headings' order and written numbers. */
function movedNumbers(numbers: HeadingNumbers, before: ElementSource, after: ElementSource): HeadingNumbers | undefined {
  // Only the records between the shared ends can differ.
  const { head, tail } = sharedEnds(before, after);
  const oldEnd = before.length - tail;
  const newEnd = after.length - tail;
  const was = headingsIn(before, head, oldEnd);
  const now = headingsIn(after, head, newEnd);
  if (was.indexes.length !== now.indexes.length) return undefined;
  for (let h = 0; h < was.written.length; h++) if (was.written[h] !== now.written[h]) return undefined;
  const shift = newEnd - oldEnd;
  if (shift === 0 && was.indexes.every((index, h) => index === now.indexes[h])) return numbers;
  const labels = was.indexes.map((index) => numbers.get(index) as string);
  return numbers.replaced(head, oldEnd, now.indexes, labels, shift);
}

const headingsPerChunk = 64;

/**
 * The numbers of the headings in index order, held in chunks that carry how far their indexes
 * moved, so an edit that moves the headings after it (Enter, a pasted paragraph) moves them by a
 * shift in the table of chunks.
 */
class HeadingNumbers implements SceneNumbers {
  private constructor(
    private readonly chunks: readonly { readonly indexes: readonly number[]; readonly labels: readonly string[] }[],
    private readonly shifts: readonly number[],
  ) {}

  static of(indexes: readonly number[], labels: readonly string[]): HeadingNumbers {
    return new HeadingNumbers([], []).rebuilt(0, -1, indexes, labels, 0);
  }

  get(element: number): string | undefined {
    const k = this.chunkAtOrBefore(element);
    if (k < 0) return undefined;
    const { indexes, labels } = this.chunks[k];
    const target = element - this.shifts[k];
    let lo = 0;
    let hi = indexes.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (indexes[mid] < target) lo = mid + 1;
      else hi = mid;
    }
    return indexes[lo] === target ? labels[lo] : undefined;
  }

  /** The last chunk whose first heading's index is at most `element`, or -1. */
  private chunkAtOrBefore(element: number): number {
    let lo = 0;
    let hi = this.chunks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.chunks[mid].indexes[0] + this.shifts[mid] <= element) lo = mid + 1;
      else hi = mid;
    }
    return lo - 1;
  }

  /** The headings with indexes in [from, oldTo) replaced by those given, the ones after moved by `shift`. */
  replaced(from: number, oldTo: number, indexes: readonly number[], labels: readonly string[], shift: number): HeadingNumbers {
    // The chunks before `first` hold only headings before `from`, those after `last` only headings from `oldTo` on.
    const first = Math.max(0, this.chunkAtOrBefore(from));
    const last = Math.min(this.chunks.length - 1, Math.max(first, this.chunkAtOrBefore(oldTo - 1)));
    const keptIndexes: number[] = [];
    const keptLabels: string[] = [];
    const after: [number, string][] = [];
    for (let k = first; k <= last; k++) {
      const chunk = this.chunks[k];
      for (let h = 0; h < chunk.indexes.length; h++) {
        const index = chunk.indexes[h] + this.shifts[k];
        if (index < from) {
          keptIndexes.push(index);
          keptLabels.push(chunk.labels[h]);
        } else if (index >= oldTo) after.push([index + shift, chunk.labels[h]]);
      }
    }
    for (let h = 0; h < indexes.length; h++) {
      keptIndexes.push(indexes[h]);
      keptLabels.push(labels[h]);
    }
    for (const [index, label] of after) {
      keptIndexes.push(index);
      keptLabels.push(label);
    }
    return this.rebuilt(first, last, keptIndexes, keptLabels, shift);
  }

  private rebuilt(first: number, last: number, indexes: readonly number[], labels: readonly string[], shift: number): HeadingNumbers {
    const made: { indexes: number[]; labels: string[] }[] = [];
    for (let a = 0; a < indexes.length; a += headingsPerChunk) {
      made.push({ indexes: indexes.slice(a, a + headingsPerChunk), labels: labels.slice(a, a + headingsPerChunk) });
    }
    const shifts = this.shifts.slice(0, first);
    for (let c = 0; c < made.length; c++) shifts.push(0);
    for (let k = last + 1; k < this.chunks.length; k++) shifts.push(this.shifts[k] + shift);
    return new HeadingNumbers(this.chunks.slice(0, first).concat(made, this.chunks.slice(last + 1)), shifts);
  }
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
