import { describe, expect, it } from 'vitest';
import { bookmarksFromStored, keepBookmarks, maxRecentFiles, recentFromStored, recentLabels, rememberRecent } from './recentFiles';

describe('rememberRecent', () => {
  it('puts the path first without a duplicate', () => {
    expect(rememberRecent(['/a', '/b', '/c'], '/b')).toEqual(['/b', '/a', '/c']);
    expect(rememberRecent([], '/a')).toEqual(['/a']);
  });

  it('drops the oldest entry when an eleventh file is remembered', () => {
    const ten = Array.from({ length: maxRecentFiles }, (_, i) => `/s/${i}.fountain`);
    const next = rememberRecent(ten, '/s/new.fountain');
    expect(next).toHaveLength(10);
    expect(next[0]).toBe('/s/new.fountain');
    expect(next).not.toContain('/s/9.fountain');
    expect(next.slice(1)).toEqual(ten.slice(0, 9));
  });
});

describe('recentLabels', () => {
  it.each([
    [['/a/Pilot.fountain'], ['Pilot.fountain']],
    [
      ['C:\\a\\Pilot.fountain', 'D:\\b\\Pilot.fountain', '/c/Other.fdx'],
      ['Pilot.fountain — a', 'Pilot.fountain — b', 'Other.fdx'],
    ],
    // A shared name without a folder keeps its bare name; the others still get theirs.
    [['Pilot.fountain', '/x/y/Pilot.fountain'], ['Pilot.fountain', 'Pilot.fountain — y']],
    [['/p/A.fountain', '/q/A.fountain', '/r/A.fountain'], ['A.fountain — p', 'A.fountain — q', 'A.fountain — r']],
  ])('%j', (list, labels) => {
    expect(recentLabels(list)).toEqual(labels);
  });
});

describe('keepBookmarks', () => {
  it('sets a non-empty bookmark and keeps only recent paths, in recent order', () => {
    const stored = { '/gone': 'g', '/b': 'b1', '/a': 'a1' };
    expect(keepBookmarks(stored, '/c', 'c1', ['/c', '/a', '/b'])).toEqual({ '/c': 'c1', '/a': 'a1', '/b': 'b1' });
    expect(Object.keys(keepBookmarks(stored, '/c', 'c1', ['/c', '/a', '/b']))).toEqual(['/c', '/a', '/b']);
  });

  it('keeps the earlier bookmark when the answer is none or empty', () => {
    expect(keepBookmarks({ '/a': 'a1' }, '/a', null, ['/a'])).toEqual({ '/a': 'a1' });
    expect(keepBookmarks({ '/a': 'a1' }, '/a', '', ['/a'])).toEqual({ '/a': 'a1' });
    expect(keepBookmarks({}, '/a', null, ['/a'])).toEqual({});
  });
});

describe('stored values', () => {
  it.each([
    [['/a', 3, null, '/b'], ['/a', '/b']],
    [{ 0: '/a' }, []],
    ['"/a"', []],
    [null, []],
  ])('recent list from %j', (stored, list) => {
    expect(recentFromStored(stored)).toEqual(list);
  });

  it.each([
    [{ '/a': 'x', '/b': 2 }, { '/a': 'x' }],
    [['x'], {}],
    [null, {}],
    ['text', {}],
  ])('bookmarks from %j', (stored, record) => {
    expect(bookmarksFromStored(stored)).toEqual(record);
  });
});
