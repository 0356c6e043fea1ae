/**
 * What the service shows of a script version's changes: the lines that differ between the
 * version before and the version, in hunks of page, scene and lines, each line with a rough
 * element kind and its place on the character grid. The service's own reading of a script,
 * not the program's classifier: the history view only lays the lines out.
 */

export interface LinePart {
  text: string;
  changed: boolean;
}

export interface HunkLine {
  kind: 'same' | 'removed' | 'added';
  element: string;
  indent: number;
  width: number;
  parts: LinePart[];
}

export interface ChangeHunk {
  page: number;
  scene: string;
  sceneNumber: string;
  lines: HunkLine[];
}

export interface VersionChanges {
  hunks: ChangeHunk[];
  more: number;
}

/** Lines of one page, for the page label of a hunk. */
const LINES_PER_PAGE = 55;
/** Unchanged lines shown around a change. */
const CONTEXT = 2;
/** Changed lines beyond this many are counted in `more`. */
const MAX_CHANGED_LINES = 400;
/** Longer texts are compared as one replaced block instead of line by line. */
const MAX_DIFF_CELLS = 4_000_000;

const GRID: Record<string, { indent: number; width: number }> = {
  'scene-heading': { indent: 0, width: 60 },
  action: { indent: 0, width: 60 },
  character: { indent: 22, width: 38 },
  dialogue: { indent: 10, width: 35 },
  parenthetical: { indent: 16, width: 26 },
  transition: { indent: 45, width: 15 },
};

interface ReadLine {
  text: string;
  element: string;
  page: number;
  scene: string;
  sceneNumber: string;
}

const HEADING = /^(INT|EXT|EST|INT\.?\/EXT|I\/E)[ .]/i;
const TITLE_KEY = /^(title|credit|authors?|source|draft date|date|contact|notes|copyright|revision)\s*:/i;

function readScript(text: string): ReadLine[] {
  const lines = text.split('\n');
  let titlePage = lines.length > 0 && TITLE_KEY.test(lines[0]);
  let scene = '';
  let sceneNumber = '';
  let scenes = 0;
  let previous = 'blank';
  let bodyLine = 0;
  return lines.map((line) => {
    const trimmed = line.trim();
    if (titlePage) {
      if (trimmed === '') titlePage = false;
      return { text: line, element: 'action', page: 0, scene: '', sceneNumber: '' };
    }
    let element = 'action';
    if (trimmed === '') element = 'blank';
    else if (HEADING.test(trimmed) || trimmed.startsWith('.')) {
      element = 'scene-heading';
      scenes += 1;
      scene = trimmed;
      sceneNumber = String(scenes);
    } else if (/^\(.*\)$/.test(trimmed) && previous !== 'blank') element = 'parenthetical';
    else if (previous === 'character' || previous === 'parenthetical' || previous === 'dialogue') element = 'dialogue';
    else if (/TO:$/.test(trimmed) || trimmed.startsWith('>')) element = 'transition';
    else if (trimmed === trimmed.toUpperCase() && /\p{L}/u.test(trimmed) && trimmed.length <= 38) element = 'character';
    previous = element;
    const page = 1 + Math.floor(bodyLine / LINES_PER_PAGE);
    bodyLine += 1;
    return { text: line, element: element === 'blank' ? 'action' : element, page, scene, sceneNumber };
  });
}

/** Where two sequences stop sharing their beginning and their end. */
function commonEnds<T>(a: ArrayLike<T>, b: ArrayLike<T>): { start: number; endA: number; endB: number } {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start += 1;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA -= 1;
    endB -= 1;
  }
  return { start, endA, endB };
}

type Step = { kind: 'same'; a: number; b: number } | { kind: 'removed'; a: number } | { kind: 'added'; b: number };

/** A shortest line script from `a` to `b` (longest common subsequence), or one block replaced. */
function lineSteps(a: string[], b: string[]): Step[] {
  const { start, endA, endB } = commonEnds(a, b);
  const steps: Step[] = [];
  for (let i = 0; i < start; i += 1) steps.push({ kind: 'same', a: i, b: i });
  const n = endA - start;
  const m = endB - start;
  if (n * m > MAX_DIFF_CELLS) {
    for (let i = start; i < endA; i += 1) steps.push({ kind: 'removed', a: i });
    for (let j = start; j < endB; j += 1) steps.push({ kind: 'added', b: j });
  } else {
    const table = new Uint32Array((n + 1) * (m + 1));
    for (let i = n - 1; i >= 0; i -= 1) {
      for (let j = m - 1; j >= 0; j -= 1) {
        table[i * (m + 1) + j] =
          a[start + i] === b[start + j]
            ? table[(i + 1) * (m + 1) + j + 1] + 1
            : Math.max(table[(i + 1) * (m + 1) + j], table[i * (m + 1) + j + 1]);
      }
    }
    let i = 0;
    let j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[start + i] === b[start + j]) {
        steps.push({ kind: 'same', a: start + i, b: start + j });
        i += 1;
        j += 1;
      } else if (j < m && (i === n || table[i * (m + 1) + j + 1] > table[(i + 1) * (m + 1) + j])) {
        steps.push({ kind: 'added', b: start + j });
        j += 1;
      } else {
        steps.push({ kind: 'removed', a: start + i });
        i += 1;
      }
    }
  }
  for (let k = 0; k < a.length - endA; k += 1) steps.push({ kind: 'same', a: endA + k, b: endB + k });
  return steps;
}

function hunkLine(kind: HunkLine['kind'], line: ReadLine): HunkLine {
  const grid = GRID[line.element] ?? GRID.action;
  return { kind, element: line.element, indent: grid.indent, width: grid.width, parts: [{ text: line.text.trim(), changed: kind !== 'same' }] };
}

/** The changes that turn `before` into `after`, as the history's version answer carries them. */
export function versionChanges(before: string, after: string): VersionChanges {
  const a = readScript(before);
  const b = readScript(after);
  const steps = lineSteps(
    a.map((l) => l.text),
    b.map((l) => l.text),
  );
  const changedAt = steps.map((s) => s.kind !== 'same');
  const keep = steps.map((_, k) => {
    for (let d = -CONTEXT; d <= CONTEXT; d += 1) if (changedAt[k + d]) return true;
    return false;
  });
  const hunks: ChangeHunk[] = [];
  let shown = 0;
  let more = 0;
  let current: ChangeHunk | null = null;
  steps.forEach((step, k) => {
    if (!keep[k]) {
      current = null;
      return;
    }
    const line = step.kind === 'removed' ? a[step.a] : b[step.b];
    if (step.kind !== 'same') {
      if (shown >= MAX_CHANGED_LINES) {
        more += 1;
        return;
      }
      shown += 1;
    }
    if (!current || current.page !== line.page || current.scene !== line.scene) {
      current = { page: line.page, scene: line.scene, sceneNumber: line.sceneNumber, lines: [] };
      hunks.push(current);
    }
    current.lines.push(hunkLine(step.kind, line));
  });
  return { hunks: hunks.filter((h) => h.lines.some((l) => l.kind !== 'same')), more };
}

/** One save's change narrowed to what differs: the text taken out and the text put in. */
export function narrowChange(before: string, after: string): { out: string; ins: string } {
  const { start, endA, endB } = commonEnds(before, after);
  return { out: before.slice(start, endA), ins: after.slice(start, endB) };
}

/** Lines put in and taken out between two texts, as the history's "+" and "−" figures. */
export function lineCounts(before: string, after: string): { added: number; removed: number } {
  const steps = lineSteps(before.split('\n'), after.split('\n'));
  return {
    added: steps.filter((s) => s.kind === 'added').length,
    removed: steps.filter((s) => s.kind === 'removed').length,
  };
}
