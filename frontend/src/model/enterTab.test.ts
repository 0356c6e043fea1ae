import { describe, expect, it } from 'vitest';
import { nextKindOnEnter, tabTargetKind } from './enterTab';

describe('Enter and Tab kinds', () => {
  it.each([
    ['scene-heading', 'action', 'transition'],
    ['action', 'action', 'character'],
    ['character', 'dialogue', 'transition'],
    ['dialogue', 'action', 'parenthetical'],
    ['parenthetical', 'dialogue', undefined],
    ['transition', 'scene-heading', 'action'],
    ['note', 'action', undefined],
    ['toString', 'action', undefined],
  ])('%s: Enter makes %s, Tab turns it into %s', (kind, enter, tab) => {
    expect(nextKindOnEnter(kind)).toBe(enter);
    expect(tabTargetKind(kind)).toBe(tab);
  });
});
