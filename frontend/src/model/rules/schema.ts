import { z } from 'zod';

/** A list of at least one string, each at least one character long. */
const wordList = z.array(z.string().min(1)).min(1);
/** A string of exactly one UTF-16 unit. */
const oneChar = z.string().length(1);
const positiveInt = z.number().int().positive();
const nonNegativeInt = z.number().int().nonnegative();
const settingFold = z.enum(['INT', 'EXT']);

const wordSpelling = z.object({
  kind: z.literal('word'),
  word: z.string().min(1),
  folds: settingFold,
  spelledOut: z.boolean().optional(),
  establishing: z.boolean().optional(),
});

const pairSpelling = z.object({
  kind: z.literal('pair'),
  words: wordList,
  joiners: wordList,
  spacesAroundJoiner: z.boolean(),
});

/**
 * The schema of the rule data. Objects keep exactly the keys named here: an
 * unknown key is dropped from the validated copy, never refused.
 */
export const sceneHeadingRulesSchema = z.object({
  version: z.literal(1),
  about: z.string(),
  whitespace: wordList,
  lineBreaks: wordList,
  wordCharacters: z.string().min(1),
  setting: z.object({
    spellings: z.array(z.discriminatedUnion('kind', [wordSpelling, pairSpelling])).min(1),
    period: oneChar,
    pairFolds: z.literal('INT/EXT'),
    pairInside: wordList,
    pairOutside: wordList,
    forbiddenAfterBareSetting: z.object({
      classes: z.array(z.enum(['L', 'N'])),
      chars: wordList,
    }),
    spelledOutPunctuation: wordList,
  }),
  printedNumber: z.object({
    letterBefore: z.boolean(),
    maxDigits: positiveInt,
    trailingMaxDigits: positiveInt,
    suffixes: z.array(
      z.object({ joiner: z.string(), minLetters: positiveInt, maxLetters: positiveInt }),
    ),
    weldedMaxDigits: positiveInt,
    weldedMaxLetters: nonNegativeInt,
    prefixWords: wordList,
    terminators: wordList,
    separators: wordList,
    revisionMark: oneChar,
  }),
  separators: z.object({
    afterSetting: wordList,
    key: wordList,
    hyphen: oneChar,
    longDashes: wordList,
    headingDashTight: wordList,
    headingDashSpaced: wordList,
    timeAfterPunctuation: wordList,
  }),
  timeOfDay: z.object({
    words: wordList,
    phraseLeadWords: wordList,
    phraseDeterminers: z.array(z.object({ words: wordList, onlyBefore: z.string().optional() })),
    phraseCounts: wordList,
    phraseUnits: wordList,
    phraseTailWords: wordList,
    inherit: wordList,
    relative: wordList,
    nearUnits: wordList,
  }),
  continued: z.object({ inParens: wordList, bare: wordList }),
  midLine: z.object({ markers: wordList }),
  prose: z.object({
    askExclaimMarks: wordList,
    askExclaimClosers: wordList,
    lowerCaseWordLimit: positiveInt,
  }),
  fountain: z.object({
    sceneNumberMark: oneChar,
    forcedHeading: oneChar,
    forcedAction: oneChar,
    forcedTransition: oneChar,
    centeredEnd: oneChar,
    forcedCue: oneChar,
    dualCue: oneChar,
  }),
  suggestions: z.object({ times: wordList }),
  pdf: z.object({
    marginX: z.number(),
    columnWidth: z.number(),
    tabColumns: positiveInt,
    defaultActionThreshold: z.number(),
    bucketSize: z.number().positive(),
    columnMinShare: z.number(),
    columnMinLines: z.number().int(),
    minLines: z.number().int(),
    contdMarks: wordList,
    moreMark: z.string(),
    continuedLine: z.string(),
    headingContinuedMark: z.string(),
    repeatMarks: wordList,
    falseCueNames: wordList,
    standaloneTransitions: wordList,
    cueExtensions: wordList,
    maxCueLength: positiveInt,
  }),
});

/** The validated rule data. */
export type SceneHeadingRules = z.infer<typeof sceneHeadingRulesSchema>;
/** One entry of `setting.spellings`. */
export type SettingSpelling = SceneHeadingRules['setting']['spellings'][number];
