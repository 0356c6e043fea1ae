import { capitalisedSuffixes, countLowerCaseWords, holdsLetter, isCapitalisedText, type CapitalisedSuffixes } from './capitalisation';
import { matchHeadingHead } from './headingHead';
import { couldOpenHeading } from './headingOpening';
import { compiled, couldEndWithNumber, couldHoldContinuedMark, timeOfDayTailFinder } from './patterns';
import { alternation, charClass } from './regexBuilders';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { trimWhitespace, unitTable } from './whitespace';

export { isCapitalisedText };

/**
 * The recognisers: for one line of screenplay text, is it a scene heading
 * (with its setting, printed number and rest), is it strong, is it a repeat
 * marked CONTINUED, does a heading start in the middle of it. Every pattern
 * they run was compiled once from the rule data (./patterns.ts).
 */

/** The folded setting of a heading. */
export type Setting = 'INT' | 'EXT' | 'INT/EXT';

/** A line that has the shape of a scene heading. */
export interface HeadingMatch {
  /** The folded setting. */
  readonly setting: Setting;
  /** The setting as written, periods included. */
  readonly settingText: string;
  /** What follows the setting, less leading whitespace and punctuation, trimmed. */
  readonly rest: string;
  /** The trimmed line from the setting on. */
  readonly heading: string;
  /** The printed scene number in front of the setting, upper-cased. */
  readonly printedNumber: string | undefined;
  /** The heading is unmistakable. */
  readonly strong: boolean;
  /** The rest ends with a CONTINUED mark. */
  readonly continued: boolean;
}

/** What the shape reading gives besides the match. */
export interface HeadingShape {
  /** The text after the setting, untrimmed, with its leading punctuation. */
  readonly afterSetting: string;
  readonly inCapitals: boolean;
  readonly facts: SettingFacts;
  readonly match: HeadingMatch;
}

const wordFolds = new Map<string, 'INT' | 'EXT'>();
for (const s of rules.setting.spellings) {
  if (s.kind !== 'word') continue;
  const word = s.word.toUpperCase();
  if (!wordFolds.has(word)) wordFolds.set(word, s.folds); // the first entry of a word decides
}
const pairInside = new Set(rules.setting.pairInside.map((w) => w.toUpperCase()));
const pairOutside = new Set(rules.setting.pairOutside.map((w) => w.toUpperCase()));
const spelledOutWords = new Set(
  rules.setting.spellings.flatMap((s) => (s.kind === 'word' && s.spelledOut ? [s.word.toUpperCase()] : [])),
);
const establishingWords = rules.setting.spellings.flatMap((s) =>
  s.kind === 'word' && s.establishing ? [s.word.toUpperCase()] : [],
);
const spelledOutPunctuation = rules.setting.spelledOutPunctuation;
const pairJoiners = [...new Set(rules.setting.spellings.flatMap((s) => (s.kind === 'pair' ? s.joiners : [])))];
const askExclaimMarks = new Set(rules.prose.askExclaimMarks);
const askExclaimClosers = new Set(rules.prose.askExclaimClosers);
const period = rules.setting.period;

// One pattern rather than a search for each joiner: a search for a joiner outside ASCII in an
// ASCII text takes the engine's slow way.
const pairJoinerFinder = new RegExp(alternation(pairJoiners));

function holdsPairJoiner(text: string): boolean {
  return pairJoinerFinder.test(text);
}

/** The folded setting of a setting text, or none. */
export function foldSetting(settingText: string): Setting | undefined {
  const folded = settingText.toUpperCase().replaceAll(period, '');
  // A setting without a joiner is one piece; the split pattern runs only on pairs.
  if (!holdsPairJoiner(folded)) return wordFolds.get(folded);
  const pieces = folded.split(compiled.pairJoiner);
  if (pieces.length === 1) return wordFolds.get(pieces[0]);
  const [a, b] = pieces;
  if ((pairInside.has(a) && pairOutside.has(b)) || (pairOutside.has(a) && pairInside.has(b))) {
    return rules.setting.pairFolds;
  }
  return undefined;
}

/** What the recognisers ask of a setting as written, worked out once for each spelling a script uses. */
interface SettingFacts {
  readonly setting: Setting | undefined;
  /** Written in capitals: the same as its upper-case form. */
  readonly inCapitals: boolean;
  readonly lowerCase: boolean;
  readonly hasPeriod: boolean;
  readonly establishing: boolean;
  readonly spelledOut: boolean;
}

// A script spells its settings a few ways; whitespace inside a pair could make
// any number of spellings, so past a limit the facts are worked out each time.
const settingFactsLimit = 64;
const knownSettingFacts = new Map<string, SettingFacts>();

function settingFactsOf(settingText: string): SettingFacts {
  const known = knownSettingFacts.get(settingText);
  if (known) return known;
  const upperCase = settingText.toUpperCase();
  const facts: SettingFacts = {
    setting: foldSetting(settingText),
    inCapitals: settingText === upperCase,
    lowerCase: settingText === settingText.toLowerCase(),
    hasPeriod: settingText.includes(period),
    establishing: establishingWords.some((w) => upperCase.startsWith(w)),
    spelledOut: spelledOutWords.has(upperCase),
  };
  if (knownSettingFacts.size < settingFactsLimit) knownSettingFacts.set(settingText, facts);
  return facts;
}

/** True when the text ends with "?" or "!" and any number of closing quotes or brackets. */
export function endsWithAskOrExclaim(text: string): boolean {
  let end = text.length;
  while (end > 0 && askExclaimClosers.has(text[end - 1])) end--;
  return end > 0 && askExclaimMarks.has(text[end - 1]);
}

/**
 * Where the time-of-day tail of the text starts (the first place from which
 * `timeOfDayTailPattern` matches to the end), or -1 when it has none.
 */
export function timeOfDayTailStart(text: string): number {
  if (!compiled.anyDash.test(text)) return -1; // the tail opens with a dash
  const found = timeOfDayTailFinder.exec(text);
  return found ? found.index + found[1].length : -1;
}

const afterSettingUnits = unitTable([...rules.whitespace, ...rules.separators.afterSetting]);

/** Where the run of whitespace and after-setting punctuation (`afterSettingRun`) that starts at `start` ends. */
export function afterSettingRunEnd(text: string, start: number): number {
  let end = start;
  while (end < text.length && afterSettingUnits.has(text.charCodeAt(end))) end++;
  return end;
}

/** The shape of a scene heading, without the acceptance tests, or none. */
export function readHeadingShape(line: string): HeadingShape | undefined {
  const trimmed = trimWhitespace(line);
  if (!couldOpenHeading(trimmed)) return undefined;
  const head = matchHeadingHead(trimmed);
  if (!head) return undefined;
  const { settingText } = head;
  const facts = settingFactsOf(settingText);
  const { setting } = facts;
  if (!setting) return undefined;
  const rest = trimWhitespace(trimmed.slice(afterSettingRunEnd(trimmed, head.end)));
  const inCapitals = facts.inCapitals && isCapitalisedText(rest);
  return {
    afterSetting: trimmed.slice(head.end),
    inCapitals,
    facts,
    match: {
      setting,
      settingText,
      rest,
      heading: trimmed.slice(head.end - settingText.length),
      printedNumber: head.printedNumber?.toUpperCase(),
      // The time-of-day search only where capitals have not settled strength already.
      strong: (inCapitals || (facts.hasPeriod && timeOfDayTailStart(rest) >= 0)) && !endsWithAskOrExclaim(rest),
      continued: couldHoldContinuedMark(rest) && compiled.continuedMark.test(rest),
    },
  };
}

/** The heading shape's match, or none; no acceptance tests are made. */
export function matchSceneHeadingShape(line: string): HeadingMatch | undefined {
  return readHeadingShape(line)?.match;
}

/**
 * True for an establishing heading that names a place before its time of
 * day (EST. CITY - DAY): in capitals, and a letter before the time tail.
 */
export function isEstablishingHeading(shape: HeadingShape): boolean {
  if (!shape.inCapitals) return false;
  const text = shape.match.rest.replace(compiled.fountainNumberTail, '').replace(compiled.weldedNumberTail, '');
  const start = timeOfDayTailStart(text);
  return start >= 0 && holdsLetter(text.slice(0, start));
}

function holdsSpelledOutPunctuation(afterSetting: string): boolean {
  return (
    spelledOutPunctuation.some((p) => afterSetting.includes(p)) ||
    compiled.spacedHyphenRun.test(afterSetting) ||
    compiled.leadingHyphen.test(afterSetting)
  );
}

/** The match of an accepted scene heading, or none. */
export function recognizeSceneHeading(line: string): HeadingMatch | undefined {
  const shape = readHeadingShape(line);
  if (!shape) return undefined;
  const { match, inCapitals, afterSetting, facts } = shape;
  const { rest, strong } = match;
  if (rest !== '' && !holdsLetter(rest)) return undefined;
  if (endsWithAskOrExclaim(rest) && !(facts.hasPeriod && inCapitals)) return undefined;
  if (facts.establishing && !isEstablishingHeading(shape)) return undefined;
  if (facts.hasPeriod) {
    if (!strong && !facts.lowerCase && countLowerCaseWords(rest, rules.prose.lowerCaseWordLimit) >= rules.prose.lowerCaseWordLimit) return undefined;
    return match;
  }
  if (!strong) return undefined;
  if (facts.spelledOut && !holdsSpelledOutPunctuation(afterSetting)) return undefined;
  return match;
}

/**
 * A key under which a heading and its repeat with a CONTINUED mark or a
 * printed number compare equal: INT. HOUSE - DAY and INT HOUSE -- DAY
 * (CONTINUED) both give INT HOUSE DAY.
 */
export function headingIdentity(match: HeadingMatch): string {
  let text = `${match.setting} ${match.rest}`;
  if (couldHoldContinuedMark(text)) text = text.replace(compiled.continuedMark, '');
  if (couldEndWithNumber(text)) text = text.replace(compiled.trailingNumber, '');
  return trimWhitespace(collapseKeySeparators(text)).toUpperCase();
}

const keySeparatorRun = new RegExp(`${charClass([...rules.whitespace, ...rules.separators.key].join(''))}+`, 'g');

/** The text with every run of whitespace and key separators turned into one space. */
function collapseKeySeparators(text: string): string {
  return text.replace(keySeparatorRun, ' ');
}

/**
 * True when a setting word (INT., EXT., INT/EXT., I/E.) that no word
 * character precedes is followed by nothing, or by capitalised text that
 * does not end with a question or exclamation mark. Linear in the line's
 * length however many setting words it holds.
 */
export function hasMidLineHeadingMarker(line: string): boolean {
  if (!compiled.anyMidLineMarker.test(line)) return false;
  const text = trimWhitespace(line);
  let suffixes: CapitalisedSuffixes | undefined;
  let examined = 0;
  // The text after every setting word ends where the line ends, so whether it
  // ends with a question or exclamation mark is settled once: closers end the
  // line from `closersStart` on.
  let closersStart = text.length;
  while (closersStart > 0 && askExclaimClosers.has(text[closersStart - 1])) closersStart--;
  const asks = closersStart > 0 && askExclaimMarks.has(text[closersStart - 1]);
  for (const found of text.matchAll(compiled.midLineMarker)) {
    const start = afterSettingRunEnd(text, found.index + found[0].length);
    if (start === text.length) return true;
    if (asks && start < closersStart) continue;
    // A few words are read directly; past that, one table answers every further one.
    if (++examined <= 3 ? isCapitalisedText(text.slice(start)) : (suffixes ??= capitalisedSuffixes(text)).capitalisedFrom(start)) {
      return true;
    }
  }
  return false;
}

/** True when the trimmed line is empty. */
export function isBlankLine(line: string): boolean {
  return trimWhitespace(line) === '';
}
