import { describe, expect, it } from 'vitest';
import { browserCopyTitle, makeBrowserCopies, newLocalId, utf8ByteLength } from './browserCopies';
import { memoryStorage } from './scriptStoreTesting';

const entry = (localId: string, fields: Record<string, unknown> = {}) => ({ localId, dirty: false, revisionNumber: 1, ...fields });

describe('browser copies', () => {
  it.each([
    ['not JSON', '{oops'],
    ['not a list', '{"localId":"l1"}'],
  ])('a list that is %s reads as empty', (_, stored) => {
    expect(makeBrowserCopies(memoryStorage({ 'bkfme-scripts': stored })).read()).toEqual([]);
  });

  it('drops entries without a text localId, and a blank text removes the copy with its text key', () => {
    const storage = memoryStorage({ 'bkfme-scripts': JSON.stringify([{ localId: 7 }, 'x', entry('l1')]), 'bkfme-script:l1': 'a' });
    const copies = makeBrowserCopies(storage);
    expect(copies.read().map((e) => e.localId)).toEqual(['l1']);
    copies.write(entry('l1'), ' \n\t ', 5);
    expect(copies.read()).toEqual([]);
    expect(storage.map.has('bkfme-script:l1')).toBe(false);
  });

  it('writes a copy at the end of the list with its title and time, replacing the entry of its localId', () => {
    const copies = makeBrowserCopies(memoryStorage());
    copies.write(entry('l1'), 'Title: One\n\nINT. A - DAY', 1);
    copies.write(entry('l2'), 'two', 2);
    copies.write(entry('l1', { dirty: true }), 'Title: One again\n', 3);
    expect(copies.read().map((e) => [e.localId, e.title, e.updatedAt, e.dirty])).toEqual([
      ['l2', 'Untitled', 2, false],
      ['l1', 'One again', 3, true],
    ]);
    expect(copies.readOne('l1')?.text).toBe('Title: One again\n');
  });

  it('finds the newest dirty copy of a script before a clean duplicate', () => {
    const storage = memoryStorage({
      'bkfme-scripts': JSON.stringify([entry('lc', { scriptId: 's', updatedAt: 9 }), entry('ld', { scriptId: 's', dirty: true, updatedAt: 1 })]),
      'bkfme-script:lc': 'clean',
      'bkfme-script:ld': 'dirty',
    });
    expect(makeBrowserCopies(storage).find('s')?.localId).toBe('ld');
    expect(makeBrowserCopies(storage).find('other')).toBeUndefined();
  });

  it('prunes what nothing reaches and keeps the draft, set-aside, dirty and findable copies', () => {
    const storage = memoryStorage({
      'bkfme-scripts': JSON.stringify([
        entry('draft'),
        entry('aside', { setAside: true, scriptId: 's' }),
        entry('unsaved', { dirty: true }),
        entry('found', { scriptId: 't' }),
        entry('duplicate', { scriptId: 't' }),
        entry('orphan'),
        entry('textless', { scriptId: 'u' }),
      ]),
      'bkfme-script:draft': 'd',
      'bkfme-script:aside': 'a',
      'bkfme-script:unsaved': 'n',
      'bkfme-script:found': 'f',
      'bkfme-script:duplicate': 'f2',
      'bkfme-script:orphan': 'o',
      'bkfme-script:no-entry': 'x',
      'bkfme-script': 'the draft itself',
    });
    makeBrowserCopies(storage).prune('draft');
    expect(JSON.parse(storage.map.get('bkfme-scripts')!).map((e: { localId: string }) => e.localId)).toEqual(['draft', 'aside', 'unsaved', 'found']);
    expect([...storage.map.keys()].sort()).toEqual(
      ['bkfme-script', 'bkfme-script:aside', 'bkfme-script:draft', 'bkfme-script:found', 'bkfme-script:unsaved', 'bkfme-scripts'].sort(),
    );
  });
});

describe('browserCopyTitle', () => {
  it.each([
    ['Title: **The _Big_ One**\nAuthor: A', 'The Big One'],
    ['Title:\n    The Indented One\nAuthor: A', 'The Indented One'],
    ['TITLE :  Spaced  \r\nCredit: by', 'Spaced'],
    ['Author: A\nTitle: Second Line', 'Second Line'],
    ['Author: A\n\nTitle: After The Blank', 'Untitled'],
    ['INT. HOUSE - DAY\n\nTitle: no', 'Untitled'],
    ['Title: ***', 'Untitled'],
    ['', 'Untitled'],
  ])('%j is listed as %j', (text, title) => {
    expect(browserCopyTitle(text)).toBe(title);
  });
});

describe('ids and sizes', () => {
  it('makes a local id of the time and random digits in base 36', () => {
    expect(newLocalId(1_700_000_000_000, 0.5)).toBe(`l${(1_700_000_000_000).toString(36)}i`);
    expect(newLocalId(36, 0.123456789)).toMatch(/^l10[0-9a-z]{6}$/);
  });

  it.each([
    ['', 0],
    ['abc', 3],
    ['é', 2],
    ['€', 3],
    ['😀', 4],
    ['\ud800', 3],
  ])('%j is %i UTF-8 bytes', (text, bytes) => {
    expect(utf8ByteLength(text)).toBe(bytes);
    expect(bytes).toBe(new TextEncoder().encode(text).length);
  });
});
