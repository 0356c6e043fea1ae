import { describe, expect, test } from 'vitest';
import type { ElementKind } from '../model/elements';
import { chooseLabels, elementChipKinds, elementChipLook, type KeyKinds } from './elementChips';

const chip = (kind: ElementKind) => elementChipKinds.find((c) => c.kind === kind)!;

describe('chip marks', () => {
  // In an action: Enter continues with an action, Tab turns it into a cue.
  const inAction: KeyKinds = { enterKind: 'action', tabKind: 'character' };
  // An empty character cue: Enter makes it an action, Tab a transition.
  const both: KeyKinds = { enterKind: 'transition', tabKind: 'transition' };
  // A cue with suggestions: Tab completes, so no button shows the Tab mark.
  const suggesting: KeyKinds = { enterKind: 'dialogue', tabKind: undefined };

  test.each([
    ['action', inAction, false, '⏎', true, 'enter', 'Action', 'Enter'],
    ['character', inAction, false, '⇥', true, 'tab', 'Character', 'Tab'],
    ['dialogue', inAction, false, '⏎', false, undefined, 'Dialogue', undefined],
    ['character', inAction, true, '⇥', true, 'tab', 'Char', 'Character (Tab)'],
    ['scene-heading', inAction, true, '⏎', false, undefined, 'Scene', 'Scene Heading'],
    ['transition', both, false, '⇥', true, 'enter', 'Transition', 'Enter'],
    ['transition', both, true, '⇥', true, 'enter', 'Trans', 'Transition (Enter)'],
    ['dialogue', suggesting, false, '⏎', true, 'enter', 'Dialogue', 'Enter'],
    ['transition', suggesting, false, '⏎', false, undefined, 'Transition', undefined],
  ] as const)('%s %j short=%s', (kind, keys, short, mark, markVisible, markKey, label, title) => {
    expect(elementChipLook(chip(kind), keys, short)).toEqual({ mark, markVisible, markKey, label, title });
  });

  test('only the Tab kind ever shows "⇥"; with a suggestion no chip does', () => {
    const tabMarked = (keys: KeyKinds) =>
      elementChipKinds.filter((c) => elementChipLook(c, keys, false).mark === '⇥').map((c) => c.kind);
    expect(tabMarked({ enterKind: 'dialogue', tabKind: 'parenthetical' })).toEqual(['parenthetical']);
    expect(tabMarked({ enterKind: 'dialogue', tabKind: undefined })).toEqual([]);
  });
});

describe('short-label switching', () => {
  // The element strip is 520 px with long labels and 300 px with short ones; the tools are 400 px.
  const strip = (short: boolean) => (short ? 300 : 520);

  test('narrowing switches to short labels, widening back restores long ones where they fit', () => {
    let choice = { shortLabels: false, longWidth: 0 };
    const seen: [number, boolean, number][] = [];
    for (const rowWidth of [1000, 937, 936, 935, 700, 936, 937]) {
      choice = chooseLabels(choice, { rowWidth, toolsWidth: 400, stripWidth: strip(choice.shortLabels) });
      seen.push([rowWidth, choice.shortLabels, choice.longWidth]);
    }
    // Room is row - 400 - 16: long labels need 520, so 936 is the narrowest row that holds them.
    expect(seen).toEqual([
      [1000, false, 520],
      [937, false, 520],
      [936, false, 520],
      [935, true, 520],
      [700, true, 520],
      [936, false, 520],
      [937, false, 520],
    ]);
  });

  test('while short, the long width is not taken from the short strip', () => {
    const choice = chooseLabels({ shortLabels: true, longWidth: 520 }, { rowWidth: 900, toolsWidth: 400, stripWidth: 300 });
    expect(choice).toEqual({ shortLabels: true, longWidth: 520 });
  });
});
