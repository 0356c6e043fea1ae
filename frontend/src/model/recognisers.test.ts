import { afterEach, describe, expect, it, vi } from 'vitest';
import { builtInRules } from './rules/builtInRules';
import { checkBuiltInRules } from './rules/parseRules';
import { failedRecogniserCases } from './recogniserCases';

describe('recogniser acceptance table', () => {
  it('every case passes', () => {
    expect(failedRecogniserCases()).toEqual([]);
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
