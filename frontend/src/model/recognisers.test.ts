import { describe, expect, it } from 'vitest';
import { failedRecogniserCases } from './recogniserCases';

describe('recogniser acceptance table', () => {
  it('every case passes', () => {
    expect(failedRecogniserCases()).toEqual([]);
  });
});
