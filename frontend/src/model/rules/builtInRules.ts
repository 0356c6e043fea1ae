import type { SceneHeadingRules } from './schema';

/**
 * The rule data built into the program: every rule about scene headings,
 * printed scene numbers, times of day, CONTINUED marks, transitions in prose,
 * completion words and PDF-import constants that is data rather than code.
 *
 * The front end's build checks this record against its schema
 * (`checkBuiltInRules` in ./parseRules.ts); readers use the read-only
 * `sceneHeadingRules` from ./sceneHeadingRules.ts, never this object.
 */
export const builtInRules = {
  version: 1,
  about:
    'Recognition rules of the script model. Every recogniser is compiled from this record once at start; ' +
    'change a list here to change what is recognised.',
  whitespace: [
    '\u0009', '\u000A', '\u000B', '\u000C', '\u000D', '\u0020', '\u00A0', '\u1680',
    '\u2000', '\u2001', '\u2002', '\u2003', '\u2004', '\u2005', '\u2006', '\u2007',
    '\u2008', '\u2009', '\u200A', '\u2028', '\u2029', '\u202F', '\u205F', '\u3000',
    '\uFEFF',
  ],
  lineBreaks: ['\u000D\u000A', '\u000D', '\u2028', '\u2029', '\u0085', '\u000B', '\u000C'],
  wordCharacters: 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_',
  setting: {
    spellings: [
      { kind: 'word', word: 'INTERIOR', folds: 'INT', spelledOut: true },
      { kind: 'word', word: 'EXTERIOR', folds: 'EXT', spelledOut: true },
      { kind: 'pair', words: ['INT', 'EXT', 'I', 'E'], joiners: ['/'], spacesAroundJoiner: true },
      { kind: 'pair', words: ['INT', 'EXT'], joiners: ['-', '\u2013', '\u2014'], spacesAroundJoiner: false },
      { kind: 'word', word: 'INT', folds: 'INT' },
      { kind: 'word', word: 'EXT', folds: 'EXT' },
      { kind: 'word', word: 'EST', folds: 'EXT', establishing: true },
    ],
    period: '.',
    pairFolds: 'INT/EXT',
    pairInside: ['INT', 'I'],
    pairOutside: ['EXT', 'E'],
    forbiddenAfterBareSetting: { classes: ['L', 'N'], chars: ["'", '\u2019'] },
    spelledOutPunctuation: [':', ',', '\u2013', '\u2014'],
  },
  printedNumber: {
    letterBefore: true,
    maxDigits: 4,
    trailingMaxDigits: 3,
    suffixes: [
      { joiner: '', minLetters: 1, maxLetters: 2 },
      { joiner: '-', minLetters: 1, maxLetters: 2 },
      { joiner: '/', minLetters: 1, maxLetters: 3 },
    ],
    weldedMaxDigits: 3,
    weldedMaxLetters: 2,
    prefixWords: ['SCENE', 'SC.', 'SC'],
    terminators: ['.', ')'],
    separators: ['-', '\u2013', '\u2014', ':'],
    revisionMark: '*',
  },
  separators: {
    afterSetting: ['.', ':', ',', ';', '/', '-', '\u2013', '\u2014'],
    key: ['.', ':', ',', ';', '-', '\u2013', '\u2014'],
    hyphen: '-',
    longDashes: ['\u2013', '\u2014'],
    headingDashTight: ['--', '\u2013', '\u2014'],
    headingDashSpaced: ['-'],
    timeAfterPunctuation: [',', '.', ':'],
  },
  timeOfDay: {
    words: [
      'DAY', 'DAYTIME', 'NIGHT', 'NIGHTTIME', 'MORNING', 'AFTERNOON', 'EVENING', 'DAWN',
      'PRE-DAWN', 'PREDAWN', 'DUSK', 'SUNRISE', 'SUNSET', 'NOON', 'MIDNIGHT', 'TWILIGHT',
      'DAYBREAK', 'NIGHTFALL', 'FIRST LIGHT', 'MAGIC HOUR', 'GOLDEN HOUR', 'LATER',
      'CONTINUOUS', 'CONT', 'SAME TIME', 'SAME',
    ],
    phraseLeadWords: ['EARLY', 'LATE', 'LATER', 'MOMENTS'],
    phraseDeterminers: [
      { words: ['THAT'] },
      { words: ['ANOTHER'] },
      { words: ['THE', 'NEXT'] },
      { words: ['NEXT'] },
      { words: ['THE'], onlyBefore: 'SAME' },
    ],
    phraseCounts: [
      'A FEW', 'A', 'AN', 'FEW', 'SEVERAL', 'SOME', 'TWO', 'THREE', 'FOUR', 'FIVE', 'SIX',
      'SEVEN', 'EIGHT', 'NINE', 'TEN', 'TWELVE', 'FIFTEEN', 'TWENTY', 'THIRTY', 'FORTY', 'FIFTY',
    ],
    phraseUnits: [
      'SECONDS', 'SECOND', 'MOMENTS', 'MOMENT', 'MINUTES', 'MINUTE', 'HOURS', 'HOUR', 'DAYS',
      'WEEKS', 'WEEK', 'MONTHS', 'MONTH', 'YEARS', 'YEAR',
    ],
    phraseTailWords: ['HOURS'],
    inherit: ['CONTINUOUS', 'CONT'],
    relative: ['LATER', 'CONTINUOUS', 'CONT', 'SAME TIME', 'SAME'],
    nearUnits: ['SECONDS', 'SECOND', 'MOMENTS', 'MOMENT', 'MINUTES', 'MINUTE'],
  },
  continued: {
    inParens: ['CONTINUED', "CONT'D", 'CONT\u2019D', 'CONTD', 'CONT.', 'CONT'],
    bare: ['CONTINUED:', 'CONTINUED'],
  },
  midLine: { markers: ['INT/EXT.', 'INT.', 'EXT.', 'I/E.'] },
  prose: {
    askExclaimMarks: ['?', '!'],
    askExclaimClosers: ['"', "'", '\u201D', '\u2019', ')', ']'],
    lowerCaseWordLimit: 3,
  },
  fountain: {
    sceneNumberMark: '#',
    forcedHeading: '.',
    forcedAction: '!',
    forcedTransition: '>',
    centeredEnd: '<',
    forcedCue: '@',
    dualCue: '^',
  },
  suggestions: {
    times: ['DAY', 'NIGHT', 'MORNING', 'EVENING', 'DUSK', 'DAWN', 'CONTINUOUS', 'LATER', 'MOMENTS LATER'],
  },
  pdf: {
    marginX: 72,
    columnWidth: 7.2,
    tabColumns: 8,
    defaultActionThreshold: 130,
    bucketSize: 5,
    columnMinShare: 0.01,
    columnMinLines: 2,
    minLines: 10,
    contdMarks: ["(CONT'D)", '(CONTD)'],
    moreMark: '(MORE)',
    continuedLine: 'CONTINUED',
    headingContinuedMark: '(CONTINUED)',
    repeatMarks: ['(CONTINUED)', "(CONT'D)", '(CONT\u2019D)', '(CONTD)'],
    falseCueNames: [
      'THE', 'A', 'AN', 'AND', 'OR', 'BUT', 'IN', 'ON', 'AT', 'TO', 'FOR', 'OF', 'WITH', 'BY',
      'FROM', 'AS', 'IS', 'IT', 'IF', 'SO', 'NO', 'NOT', 'FADE IN', 'FADE OUT', 'FADE TO BLACK',
      'CUT TO', 'SMASH CUT TO', 'DISSOLVE TO', 'MATCH CUT TO', 'JUMP CUT TO', 'TIME CUT',
      'CONTINUED', 'THE END', 'END',
    ],
    standaloneTransitions: ['FADE IN:', 'FADE OUT.'],
    cueExtensions: ['(V.O.)', '(O.S.)'],
    maxCueLength: 45,
  },
} satisfies SceneHeadingRules;
