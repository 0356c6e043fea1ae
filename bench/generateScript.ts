/**
 * A deterministic feature-length script for the benchmarks: a title page and
 * a body of about 150 pages (some 5,700 lines and 230 KB) in the stored
 * script text form, with every element kind, character extensions,
 * parentheticals, transitions and dual-dialogue column sections. The same
 * seed always gives the same text.
 *
 * Run directly (`npx tsx bench/generateScript.ts`) it prints the size, the
 * line count and a rough page estimate.
 */
import { blankLinesBetween, makeElement, type ElementKind, type ScriptElement } from '../frontend/src/model/elements';
import { lineWidthsByKind } from '../frontend/src/model/elementTypes';
import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker } from '../frontend/src/model/columns';
import { bodyFromElements } from '../frontend/src/model/scriptText';
import { TitlePage, withTitlePage } from '../frontend/src/model/titlePage';

/** How the script is generated; everything is optional. */
export interface GenerateScriptOptions {
  /** Seed of the random sequence; the same seed gives the same script. */
  seed?: number;
  /** Pages to fill, by the rough estimate below (default 150). */
  pages?: number;
}

const rowsPerPage = 54;
const defaultSeed = 0x5eed_2026;
const gridWidths = lineWidthsByKind(60);
/** Text width inside one dual-dialogue column, roughly half a dialogue line. */
const columnWidth = 28;

/** Small, fast, seedable 32-bit generator (mulberry32). */
function randomSource(seed: number) {
  let state = seed >>> 0;
  const next = (): number => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (lo: number, hi: number): number => lo + Math.floor(next() * (hi - lo + 1));
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)]!;
  const chance = (p: number): boolean => next() < p;
  return { int, pick, chance };
}
type Random = ReturnType<typeof randomSource>;

const places = [
  'KITCHEN', 'HARBOUR OFFICE', 'LIGHTHOUSE', 'COASTAL ROAD', 'DINER', 'POLICE STATION - LOBBY',
  'FERRY DECK', 'APARTMENT - BEDROOM', 'BOATYARD', 'HOSPITAL CORRIDOR', 'TRAIN PLATFORM',
  'MOTEL ROOM 12', 'CLIFF PATH', 'RADIO STATION', 'PARKING GARAGE', 'SCHOOL GYM', 'MARKET SQUARE',
];
const times = ['DAY', 'NIGHT', 'DAWN', 'DUSK', 'LATER', 'CONTINUOUS', 'MORNING', 'EVENING', 'MOMENTS LATER'];
const settings = ['INT.', 'EXT.', 'INT.', 'EXT.', 'INT./EXT.'];
const names = [
  'MARA', 'DELANEY', 'JONAH', 'INES', 'DR. OKAFOR', "O'BRIEN", 'SISTER AGNES', 'COP 2', 'TEO', 'MARY-ANN',
];
const extensions = ['(V.O.)', '(O.S.)', "(CONT'D)", '(O.C.)'];
const parentheticals = [
  '(quietly)', '(beat)', '(to Jonah)', '(not looking up)', '(smiling)', '(into the radio)',
  '(off his look)', '(re: the map)', '(whispering)', '(a little too loud)',
];
const transitions = ['CUT TO:', 'SMASH CUT TO:', 'DISSOLVE TO:', 'MATCH CUT TO:', 'FADE TO BLACK.', 'BACK TO:'];
const nouns = [
  'door', 'window', 'tide', 'lamp', 'radio', 'map', 'coffee', 'rope', 'engine', 'letter', 'phone', 'gull',
  'truck', 'net', 'key', 'stairs', 'fog', 'boat', 'torch', 'jacket', 'table', 'photograph', 'siren', 'wall',
];
const verbs = [
  'pushes', 'watches', 'drops', 'circles', 'studies', 'grabs', 'ignores', 'follows', 'opens', 'folds',
  'checks', 'wipes', 'lifts', 'slides', 'turns toward', 'steps past', 'leans on', 'reaches for',
];
const modifiers = [
  'slowly', 'without a word', 'for a long moment', 'again', 'carefully', 'at last', 'in the half light',
  'as the rain starts', 'while the kettle whistles', 'before anyone notices',
];
const adjectives = ['cold', 'empty', 'rusted', 'bright', 'narrow', 'wet', 'broken', 'quiet', 'old', 'crowded'];
const speechWords = [
  'I', 'you', 'we', 'never', 'told', 'knew', 'the', 'boat', 'night', 'before', 'tomorrow', 'nobody', 'here',
  'still', 'think', 'what', 'if', 'it', 'was', 'already', 'gone', 'look', 'listen', 'just', 'one', 'more',
  'time', 'and', 'then', 'maybe', 'that', 'is', 'not', 'how', 'this', 'works', 'with', 'her', 'him', 'them',
];
const speechEnds = ['.', '.', '.', '?', '!', '...'];

function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** A cue name as action text names the person: "DR. OKAFOR" becomes "Dr. Okafor". */
function personIn(name: string): string {
  return name.toLowerCase().replace(/(^|[ .'-])[a-z]/g, (start) => start.toUpperCase());
}

function actionSentence(r: Random): string {
  const who = r.chance(0.5) ? personIn(r.pick(names)) : `The ${r.pick(adjectives)} ${r.pick(nouns)}`;
  const tail = r.chance(0.6) ? ` ${r.pick(modifiers)}` : '';
  return `${who} ${r.pick(verbs)} the ${r.pick(adjectives)} ${r.pick(nouns)}${tail}.`;
}

function actionParagraph(r: Random): string {
  const sentences: string[] = [];
  for (let i = r.int(2, 7); i > 0; i -= 1) sentences.push(actionSentence(r));
  return sentences.join(' ');
}

function speechSentence(r: Random): string {
  const words: string[] = [];
  for (let i = r.int(3, 8); i > 0; i -= 1) words.push(r.pick(speechWords));
  return capitalise(words.join(' ')) + r.pick(speechEnds);
}

function dialogueLine(r: Random): string {
  const sentences: string[] = [];
  for (let i = r.int(1, 2); i > 0; i -= 1) sentences.push(speechSentence(r));
  return sentences.join(' ');
}

function cue(r: Random, name: string): string {
  return r.chance(0.2) ? `${name} ${r.pick(extensions)}` : name;
}

/** A cue, an optional parenthetical, and one or two dialogue lines with a parenthetical between. */
function speech(r: Random, name: string, long: boolean): ScriptElement[] {
  const elements: ScriptElement[] = [makeElement('character', cue(r, name))];
  if (r.chance(0.25)) elements.push(makeElement('parenthetical', r.pick(parentheticals)));
  elements.push(makeElement('dialogue', dialogueLine(r)));
  if (long && r.chance(0.3)) {
    elements.push(makeElement('parenthetical', r.pick(parentheticals)));
    elements.push(makeElement('dialogue', dialogueLine(r)));
  }
  return elements;
}

const marker = (line: string): ScriptElement => makeElement('action', line);

/** Two speakers talking at once, as a column section. */
function dualSection(r: Random, left: string, right: string): ScriptElement[] {
  return [
    marker(columnsStartMarker),
    ...speech(r, left, true),
    marker(columnSeparatorMarker),
    ...speech(r, right, true),
    marker(columnsEndMarker),
  ];
}

function scene(r: Random, index: number): ScriptElement[] {
  const place = r.pick(places);
  const time = r.pick(times);
  const elements: ScriptElement[] = [makeElement('scene-heading', `${r.pick(settings)} ${place} - ${time}`)];
  elements.push(makeElement('action', actionParagraph(r)));
  const cast = [r.pick(names), r.pick(names), r.pick(names)];
  for (let beat = r.int(4, 10); beat > 0; beat -= 1) {
    if (r.chance(0.8)) elements.push(makeElement('action', actionParagraph(r)));
    elements.push(...speech(r, r.pick(cast), true));
  }
  if (index % 3 !== 0) {
    const left = cast[0]!;
    const right = cast.find((name) => name !== left) ?? names.find((name) => name !== left)!;
    elements.push(...dualSection(r, left, right));
  }
  if (r.chance(0.5)) elements.push(makeElement('action', actionParagraph(r)));
  if (r.chance(0.35)) elements.push(makeElement('transition', r.pick(transitions)));
  return elements;
}

function wrappedRows(text: string, width: number): number {
  let rows = 1;
  let used = 0;
  for (const word of text.split(' ')) {
    const needed = used === 0 ? word.length : used + 1 + word.length;
    if (needed <= width || used === 0) used = needed;
    else {
      rows += 1;
      used = word.length;
    }
  }
  return rows;
}

/** Rows the elements take on the page grid, column sections side by side. */
function estimateRows(elements: readonly ScriptElement[]): number {
  let rows = 0;
  let side: 'left' | 'right' | undefined;
  let sideRows = { left: 0, right: 0 };
  let previous: ElementKind | undefined;
  for (const element of elements) {
    const gap = previous === undefined ? 0 : blankLinesBetween(previous, element.kind);
    previous = element.kind;
    if (element.text === columnsStartMarker) {
      side = 'left';
      sideRows = { left: 0, right: 0 };
      rows += gap;
    } else if (element.text === columnSeparatorMarker) {
      side = 'right';
    } else if (element.text === columnsEndMarker) {
      rows += Math.max(sideRows.left, sideRows.right);
      side = undefined;
    } else if (side !== undefined) {
      sideRows[side] += (sideRows[side] === 0 ? 0 : gap) + wrappedRows(element.text, columnWidth);
    } else {
      rows += gap + wrappedRows(element.text, gridWidths[element.kind]);
    }
  }
  return rows;
}

const titlePage = TitlePage.from([
  ['Title', 'Low Tide at Harrow Point'],
  ['Credit', 'written by'],
  ['Author', 'Imogen Vale'],
  ['Source', 'from an idea by the harbour choir'],
  ['Draft date', '16 December 2026'],
  ['Contact', 'Vale & Partners\n14 Quay Street'],
  ['Revision', 'blue pages'],
]);

interface GeneratedScript {
  elements: ScriptElement[];
  rows: number;
}

function buildScript(options: GenerateScriptOptions): GeneratedScript {
  const r = randomSource(options.seed ?? defaultSeed);
  const targetRows = (options.pages ?? 150) * rowsPerPage;
  const elements = [makeElement('transition', 'FADE IN:')];
  let rows = estimateRows(elements);
  for (let index = 0; rows < targetRows; index += 1) {
    const next = scene(r, index);
    rows += 1 + estimateRows(next);
    elements.push(...next);
  }
  // Not transition-like: the text form writes it with the forced mark.
  elements.push(makeElement('transition', 'THE END'));
  rows += 2;
  return { elements, rows };
}

/**
 * The body of a generated script as elements: what `generateScript` writes
 * after its title page, and what reading that body gives back.
 */
export function generateScriptElements(options: GenerateScriptOptions = {}): ScriptElement[] {
  return buildScript(options).elements;
}

/**
 * A feature-length script in the stored text form: a title page, a blank
 * line, then the body, with no line break after the last element. The same
 * options always give the same text.
 */
export function generateScript(options: GenerateScriptOptions = {}): string {
  return withTitlePage(bodyFromElements(generateScriptElements(options)), titlePage);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const { elements, rows } = buildScript({});
  const text = withTitlePage(bodyFromElements(elements), titlePage);
  const bytes = new TextEncoder().encode(text).length;
  console.log(`generated script: ${(bytes / 1024).toFixed(1)} KB (${bytes} bytes)`);
  console.log(`lines: ${text.split('\n').length}`);
  console.log(`rough pages: ${Math.ceil(rows / rowsPerPage)} (${rows} rows at ${rowsPerPage} rows a page)`);
}
