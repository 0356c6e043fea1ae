import { describe, expect, it } from 'vitest';
import {
  blankLinesBetween,
  copyElement,
  ElementPosition,
  elementKinds,
  isUpperCaseKind,
  kindOfLineType,
  makeElement,
  positionBefore,
  samePosition,
  type ElementKind,
} from './elements';
import { elementTypes } from './elementTypes';

describe('elements and positions', () => {
  it('copies are independent values with the same kind and text', () => {
    const a = makeElement('dialogue', 'Hello.');
    const b = copyElement(a);
    expect(b).toEqual(a);
    expect(b).not.toBe(a);
  });

  it.each([
    [0, 5, 1, 0, true],
    [1, 0, 1, 1, true],
    [1, 3, 1, 3, false],
    [2, 0, 1, 9, false],
    [1, 4, 1, 3, false],
  ])('positionBefore (%i,%i) (%i,%i) is %s', (ae, ao, be, bo, expected) => {
    expect(positionBefore(new ElementPosition(ae, ao), new ElementPosition(be, bo))).toBe(expected);
  });

  it('samePosition compares both fields', () => {
    expect(samePosition(new ElementPosition(2, 3), new ElementPosition(2, 3))).toBe(true);
    expect(samePosition(new ElementPosition(2, 3), new ElementPosition(3, 2))).toBe(false);
  });

  it('kindOfLineType gives none for blank and the kind itself otherwise', () => {
    expect(kindOfLineType('blank')).toBeUndefined();
    for (const kind of elementKinds) expect(kindOfLineType(kind)).toBe(kind);
  });

  it('isUpperCaseKind agrees with the table and refuses non-kinds', () => {
    for (const kind of elementKinds) {
      expect(isUpperCaseKind(kind)).toBe(elementTypes[kind].input.forceUppercase);
    }
    expect(isUpperCaseKind('Scene-Heading')).toBe(false);
    expect(isUpperCaseKind(undefined)).toBe(false);
  });

  it('blankLinesBetween is 0 only inside a speech block', () => {
    const speech: ElementKind[] = ['character', 'parenthetical', 'dialogue'];
    for (const previous of elementKinds) {
      for (const kind of elementKinds) {
        const continues = (kind === 'dialogue' || kind === 'parenthetical') && speech.includes(previous);
        expect(blankLinesBetween(previous, kind), `${previous} -> ${kind}`).toBe(continues ? 0 : 1);
      }
    }
  });
});
