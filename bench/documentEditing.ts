/**
 * Editing the shared feature-length script (about 150 pages) through the
 * document cursor with an undo history recording every change, as the
 * writing surface does: 10,000 typed characters (insert + coalescing record)
 * and 1,000 Enter presses (split + plain record), each timed on its own; and
 * the heap that a full history of 200 steps holds beyond the document.
 * Targets: median under 0.1 ms a keystroke, under 10 MB for the history.
 *
 * Also what the writing surface reads from the model after every typed
 * character and every Enter press, timed apart from the edit: the
 * document's persistent element list once, its column sections
 * (`regionsOfList` of that list) and the caret's place in them
 * (`columnLocation`, asked by the format bar).
 *
 *   npx tsx --expose-gc bench/documentEditing.ts
 */
import { DocumentCursor } from '../frontend/src/model/documentCursor';
import { regionsOfList } from '../frontend/src/model/columnSections';
import { ElementPosition } from '../frontend/src/model/elements';
import { UndoHistory } from '../frontend/src/model/undoHistory';
import { generateScriptElements } from './generateScript';

const gc = (globalThis as { gc?: () => void }).gc;
function heapUsed(): number {
  for (let i = 0; i < 3; i++) gc?.();
  return process.memoryUsage().heapUsed;
}

const baseHeap = heapUsed();
const elements = generateScriptElements();
const documentBytes = heapUsed() - baseHeap;
const words = ['the ', 'harbour ', 'light ', 'was ', 'out ', 'again, ', 'she ', 'said. '];

/** A small seeded sequence, so that every run edits the same places. */
function places(seed: number) {
  let state = seed >>> 0;
  return (count: number): number => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % count;
  };
}

function newEditor() {
  const cursor = DocumentCursor.fromDocument(elements, elements.length >> 1, 0);
  return { cursor, history: new UndoHistory(cursor, (c: DocumentCursor) => c.clone()) };
}

function summary(samples: number[]): string {
  const sorted = samples.slice().sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const mean = samples.reduce((a, b) => a + b, 0) / samples.length;
  return `median ${(at(0.5) * 1000).toFixed(1)} µs, p99 ${(at(0.99) * 1000).toFixed(1)} µs, mean ${(mean * 1000).toFixed(1)} µs`;
}

/**
 * Words typed into places all over the script, one character at a time (each
 * an insert and a coalescing record); the caret moves (not recorded) every
 * few words. `timed` runs one character's work and answers how long its timed
 * part took.
 */
function typeAllOver(seed: number, characters: number, timed: (cursor: DocumentCursor, type: () => void) => number): number[] {
  const { cursor, history } = newEditor();
  const next = places(seed);
  const samples: number[] = [];
  let typed = 0;
  while (typed < characters) {
    cursor.move(new ElementPosition(next(elements.length), 1000));
    for (let w = 0; w < 6 && typed < characters; w++) {
      for (const ch of words[next(words.length)]) {
        if (typed++ >= characters) break;
        samples.push(
          timed(cursor, () => {
            cursor.insert(ch);
            history.record(cursor, true);
          }),
        );
      }
    }
  }
  return samples;
}

/** Typing: each character's insert and record. */
function typing(characters: number): number[] {
  return typeAllOver(7, characters, (_, type) => {
    const start = performance.now();
    type();
    return performance.now() - start;
  });
}

/**
 * What the writing surface reads from the model after an edit: the element
 * list once, its sections and the caret's place in them. Answers how long it
 * took and counts the sections seen into `seen`.
 */
function timedReads(cursor: DocumentCursor, seen: { sections: number }): number {
  const start = performance.now();
  seen.sections += regionsOfList(cursor.elementList).length;
  if (cursor.columnLocation) seen.sections++;
  return performance.now() - start;
}

/** The reads after each typed character, the edit itself untimed. */
function readsAfterKeys(characters: number): number[] {
  const seen = { sections: 0 };
  const samples = typeAllOver(17, characters, (cursor, type) => {
    type();
    return timedReads(cursor, seen);
  });
  if (seen.sections === 0) throw new Error('no column section was read');
  return samples;
}

/**
 * Enter presses (split and record) at places all over the script; `timed`
 * runs one press's work and answers how long its timed part took.
 */
function pressEnterAllOver(seed: number, presses: number, timed: (cursor: DocumentCursor, press: () => void) => number): number[] {
  const { cursor, history } = newEditor();
  const next = places(seed);
  const samples: number[] = [];
  for (let i = 0; i < presses; i++) {
    cursor.move(new ElementPosition(next(cursor.elements.length), next(30)));
    samples.push(
      timed(cursor, () => {
        cursor.splitLine();
        history.record(cursor);
      }),
    );
  }
  return samples;
}

/** Enter presses: each one's split and record. */
function enterPresses(presses: number): number[] {
  return pressEnterAllOver(11, presses, (_, press) => {
    const start = performance.now();
    press();
    return performance.now() - start;
  });
}

/** The reads after each Enter press, the press itself untimed. */
function readsAfterEnter(presses: number): number[] {
  const seen = { sections: 0 };
  return pressEnterAllOver(19, presses, (cursor, press) => {
    press();
    return timedReads(cursor, seen);
  });
}

/** Pastes of a 2,000-line text into the middle of the script, each with the reads after it. */
function pastes(times: number): number[] {
  const text = Array.from({ length: 2000 }, (_, i) => `Line ${i} of the pasted text.`).join('\n');
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const { cursor } = newEditor();
    cursor.elementList;
    const start = performance.now();
    cursor.insertMultiline(text);
    timedReads(cursor, { sections: 0 });
    samples.push(performance.now() - start);
  }
  return samples;
}

/** Heap held by a history filled to its limit with typed words and Enter presses at places all over the script. */
function historyHeap(): { steps: number; bytes: number; elementCount: number } {
  const { cursor, history } = newEditor();
  const before = heapUsed();
  const next = places(13);
  for (let step = 0; history.past.length < history.limit || step < 2 * history.limit; step++) {
    cursor.move(new ElementPosition(next(elements.length), 1000));
    if (step % 2 === 0) {
      for (const ch of words[next(words.length)]) {
        cursor.insert(ch);
        history.record(cursor, true);
      }
    } else {
      cursor.splitLine();
      history.record(cursor);
    }
  }
  const bytes = heapUsed() - before;
  // Read after measuring, so that both are alive while measured.
  return { steps: history.past.length, bytes, elementCount: cursor.elements.length };
}

if (!gc) console.warn('note: run with `npx tsx --expose-gc` for exact heap figures');
typing(2000);
enterPresses(200);
readsAfterKeys(1000);
readsAfterEnter(200);
pastes(3);
console.log(`script: ${elements.length} elements`);
console.log(`typing, 10,000 characters (insert + coalescing record): ${summary(typing(10_000))}  (target median < 100 µs)`);
console.log(`Enter, 1,000 presses (split + record):                 ${summary(enterPresses(1_000))}  (target median < 100 µs)`);
console.log(`reads after a key, 10,000 characters (elementList, regionsOfList, columnLocation): ${summary(readsAfterKeys(10_000))}`);
console.log(`reads after Enter, 1,000 presses (the same reads):                          ${summary(readsAfterEnter(1_000))}`);
console.log(`paste of 2,000 lines and the reads after it, 9 times:                       ${summary(pastes(9))}`);
const heap = historyHeap();
console.log(
  `history of ${heap.steps} steps holds ${(heap.bytes / 1048576).toFixed(2)} MB above the document ` +
    `(${heap.elementCount} elements at the end; the document itself: ${(documentBytes / 1048576).toFixed(2)} MB)  (target < 10 MB)`,
);
