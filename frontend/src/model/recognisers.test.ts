import { afterEach, describe, expect, it, vi } from 'vitest';
import { builtInRules } from './rules/builtInRules';
import { checkBuiltInRules } from './rules/parseRules';
import { failedRecogniserCases } from './recogniserCases';
import { readHeadingShape } from './recognisers';

describe('recogniser acceptance table', () => {
  it('every case passes', () => {
    expect(failedRecogniserCases()).toEqual([]);
  });
});

describe('setting spellings', () => {
  it('are each read for themselves, however many a script uses and in whichever letter case', () => {
    for (let spaces = 0; spaces < 100; spaces++) {
      const gap = ' '.repeat(spaces);
      for (const [line, inCapitals] of [
        [`INT.${gap}/${gap}EXT. HOUSE - DAY`, true],
        [`int.${gap}/${gap}ext. HOUSE - DAY`, false],
      ] as const) {
        const shape = readHeadingShape(line);
        expect([shape?.match.setting, shape?.match.settingText, shape?.inCapitals], line).toEqual(['INT/EXT', line.slice(0, line.indexOf(' HOUSE')), inCapitals]);
      }
    }
  });
});

describe('recognisers built from the rule data', () => {
  afterEach(() => {
    vi.doUnmock('./rules/builtInRules');
    vi.resetModules();
  });

  async function recognisersWith(edit: (rules: any) => void) {
    const rules = structuredClone(builtInRules);
    edit(rules);
    vi.resetModules();
    vi.doMock('./rules/builtInRules', () => ({ builtInRules: rules }));
    return import('./recognisers');
  }

  it('recognise what the data lists, and nothing it does not', async () => {
    const { recognizeSceneHeading } = await recognisersWith((rules) => {
      rules.timeOfDay.words.push('TEATIME');
      rules.setting.spellings.push({ kind: 'word', word: 'INNEN', folds: 'INT' });
      rules.midLine.markers = ['EXT.'];
    });
    expect(recognizeSceneHeading('INT. house - teatime')?.strong).toBe(true);
    expect(recognizeSceneHeading('INNEN KÜCHE')?.setting).toBe('INT');
    const { hasMidLineHeadingMarker } = await import('./recognisers');
    expect(hasMidLineHeadingMarker('He goes. INT. KITCHEN')).toBe(false);
  });

  it('are never built from data that does not match its schema: the build refuses such a record', () => {
    const rules = structuredClone(builtInRules) as any;
    rules.version = 2;
    expect(() => checkBuiltInRules(rules)).toThrow(/does not match its schema/);
  });
});
