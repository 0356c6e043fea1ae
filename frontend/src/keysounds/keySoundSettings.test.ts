import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  builtInThemes,
  defaultKeySounds,
  deleteSaved,
  editActive,
  isBinauralStage,
  isEdited,
  normaliseTheme,
  parseKeySounds,
  renameSaved,
  revertActive,
  saveAsNew,
  selectTheme,
  serialiseKeySounds,
  soundName,
  withEnabled,
  type KeySoundSettings,
  type KeySoundTheme,
} from './keySoundSettings';

const manual = builtInThemes[0];
const electric = builtInThemes[1];
const mine = (id: string, changes: Partial<KeySoundTheme> = {}): KeySoundTheme => ({ ...electric, id, name: `Mine ${id}`, ...changes });
const stored = (value: unknown) => parseKeySounds(JSON.stringify(value));

describe('soundName', () => {
  it.each([
    ['  Night   shift ', 'Night shift'],
    ['Tab\there\nand\r\nthere', 'Tab here and there'],
    ['     ', 'Untitled sound'],
    [42, 'Untitled sound'],
    [null, 'Untitled sound'],
    ['x'.repeat(41), 'x'.repeat(40)],
    ['😀'.repeat(41), '😀'.repeat(40)],
    [`${'a'.repeat(39)} b`, 'a'.repeat(39)],
  ])('cleans %j to %j', (value, name) => {
    expect(soundName(value)).toBe(name);
  });
});

describe('normaliseTheme', () => {
  it.each([
    ['a volume of 5 is held at 1', { volume: 5 }, 'volume', 1],
    ['a volume of "loud" takes the base value', { volume: 'loud' }, 'volume', 0.7],
    ['a negative weight is held at 0', { weight: -1 }, 'weight', 0],
    ['an infinite snap takes the base value', { snap: Infinity }, 'snap', 1],
    ['a voice it does not know takes the base voice', { voice: 'harpsichord' }, 'voice', 'manual'],
    ['a stage it does not know takes the base stage', { stage: 'surround' }, 'stage', 'auto'],
    ['a switch that is not a boolean takes the base value', { keyUps: 'no' }, 'keyUps', true],
    ['an empty id takes the base id', { id: '' }, 'id', 'manual'],
  ] as const)('%s', (_name, record, field, value) => {
    expect(normaliseTheme(record)[field]).toBe(value);
  });

  it('reads a record that is not an object as the base', () => {
    for (const record of [null, 7, 'x', [1, 2]]) expect(normaliseTheme(record, electric)).toEqual(electric);
  });
});

describe('parseKeySounds', () => {
  it.each([undefined, null, '', 'not json', '[1,2]', '"text"', '42', 'null'])('reads %j as the defaults', (text) => {
    expect(parseKeySounds(text)).toEqual(defaultKeySounds);
  });

  it('keeps the first 24 saved sounds with good, fresh ids and drops the rest', () => {
    const saved = [
      null,
      [1],
      { id: 'manual', name: 'clash' },
      { id: '' },
      { id: 7 },
      mine('a'),
      mine('a', { name: 'second a' }),
      ...Array.from({ length: 30 }, (_, i) => mine(`n${i}`)),
    ];
    const settings = stored({ saved });
    expect(settings.saved.map((t) => t.id)).toEqual(['a', ...Array.from({ length: 23 }, (_, i) => `n${i}`)]);
    expect(settings.saved[0].name).toBe('Mine a');
  });

  it.each([
    ['an unknown id', { activeId: 'gone', active: { volume: 0.1 } }],
    ['the id of a dropped sound', { activeId: 'manual2', saved: [{ id: 7 }], active: { volume: 0.1 } }],
    ['an id that is not text', { activeId: ['electric'] }],
  ])('selects the manual typewriter for %s', (_name, value) => {
    const settings = stored(value);
    expect(settings.activeId).toBe('manual');
    expect(settings.active).toEqual(manual);
  });

  it('keeps the stored edits of the sound played, cleaned, under the selected sound\'s id and name', () => {
    const settings = stored({
      enabled: false,
      activeId: 'a',
      active: { id: 'b', name: 'Other', volume: 9, variation: 'much', voice: 'soft' },
      saved: [mine('a', { variation: 0.5 })],
    });
    expect(settings.enabled).toBe(false);
    expect(settings.active).toEqual({ ...mine('a', { variation: 0.5 }), volume: 1, voice: 'soft' });
  });

  it('reads stored entries of any type without throwing', () => {
    const json = fc.letrec((tie) => ({
      value: fc.oneof(fc.constant(null), fc.boolean(), fc.double(), fc.string(), fc.array(tie('value'), { maxLength: 3 }), fc.dictionary(fc.constantFrom('id', 'name', 'voice', 'volume', 'enabled', 'activeId', 'active', 'saved'), tie('value'), { maxKeys: 4 })),
    })).value;
    fc.assert(
      fc.property(json, (value) => {
        const settings = stored(value);
        expect(parseKeySounds(serialiseKeySounds(settings))).toEqual(settings);
      }),
    );
  });
});

describe('serialiseKeySounds', () => {
  it('writes the four members and the twelve fields of each sound in their order, and nothing else', () => {
    const settings = { ...saveAsNew(defaultKeySounds, 'Mine', 'x'), active: { ...manual, extra: 1 } as KeySoundTheme };
    const text = serialiseKeySounds(settings);
    const object = JSON.parse(text);
    expect(Object.keys(object)).toEqual(['enabled', 'activeId', 'active', 'saved']);
    const fields = ['id', 'name', 'voice', 'volume', 'variation', 'weight', 'snap', 'room', 'keyUps', 'motorHum', 'marginBell', 'stage'];
    expect(Object.keys(object.active)).toEqual(fields);
    expect(Object.keys(object.saved[0])).toEqual(fields);
  });

  it('reads back what it writes, byte for byte', () => {
    let settings: KeySoundSettings = defaultKeySounds;
    settings = editActive(settings, { volume: 0.33, stage: 'stereo' });
    settings = saveAsNew(settings, '  Late   night ', 'id-1');
    settings = saveAsNew(editActive(settings, { voice: 'button' }), 'Clicky', 'id-2');
    settings = withEnabled(settings, false);
    const text = serialiseKeySounds(settings);
    expect(serialiseKeySounds(parseKeySounds(text))).toBe(text);
    expect(parseKeySounds(text)).toEqual(settings);
  });
});

describe('editing the sounds', () => {
  it('marks an edited built-in, and reverts it to its own values', () => {
    const edited = editActive(defaultKeySounds, { weight: 2.5, id: 'hijack', name: 'Renamed' });
    expect(edited.active).toMatchObject({ id: 'manual', name: 'Manual typewriter', weight: 2.5 });
    expect(isEdited(edited)).toBe(true);
    const reverted = revertActive(edited);
    expect(reverted.active).toEqual(manual);
    expect(isEdited(reverted)).toBe(false);
  });

  it('keeps the edits of one\'s own sound in it at once, never marking it edited', () => {
    const own = saveAsNew(selectTheme(defaultKeySounds, 'electric'), 'Mine', 'x');
    expect(own.activeId).toBe('x');
    const edited = editActive(own, { snap: 0.2 });
    expect(edited.saved[0].snap).toBe(0.2);
    expect(isEdited(edited)).toBe(false);
  });

  it('saves no new sound over 24, with an empty id or with an id in use', () => {
    let full: KeySoundSettings = defaultKeySounds;
    for (let i = 0; i < 24; i++) full = saveAsNew(full, `n${i}`, `n${i}`);
    expect(saveAsNew(full, 'one more', 'n24')).toBe(full);
    expect(saveAsNew(defaultKeySounds, 'x', '')).toBe(defaultKeySounds);
    expect(saveAsNew(defaultKeySounds, 'x', 'electric')).toBe(defaultKeySounds);
    expect(saveAsNew(defaultKeySounds, '', 'fresh').active.name).toBe('Untitled sound');
  });

  it('renames a saved sound and the sound played when it is the one', () => {
    const two = saveAsNew(saveAsNew(defaultKeySounds, 'One', 'a'), 'Two', 'b');
    const renamed = renameSaved(two, 'b', ' New\tname ');
    expect(renamed.saved.map((t) => t.name)).toEqual(['One', 'New name']);
    expect(renamed.active.name).toBe('New name');
    expect(renameSaved(two, 'a', 'Other').active.name).toBe('Two');
    expect(renameSaved(two, 'zzz', 'Other')).toBe(two);
  });

  it.each([
    ['electric', 'electric'],
    ['soft', 'soft'],
  ] as const)('selects the built-in of voice %s after deleting the selected sound', (voice, id) => {
    const own = saveAsNew(editActive(defaultKeySounds, { voice }), 'Mine', 'x');
    const after = deleteSaved(own, 'x');
    expect(after.saved).toEqual([]);
    expect(after.activeId).toBe(id);
    expect(after.active).toEqual(builtInThemes.find((t) => t.id === id));
  });

  it('keeps the selection when deleting another sound', () => {
    const two = saveAsNew(saveAsNew(defaultKeySounds, 'One', 'a'), 'Two', 'b');
    const after = deleteSaved(two, 'a');
    expect(after.activeId).toBe('b');
    expect(after.saved.map((t) => t.id)).toEqual(['b']);
    expect(deleteSaved(two, 'manual')).toBe(two);
  });

  it('renders "auto" for headphones unless they are known to be absent', () => {
    expect([isBinauralStage('auto'), isBinauralStage('3d'), isBinauralStage('stereo'), isBinauralStage('auto', false)]).toEqual([
      true,
      true,
      false,
      false,
    ]);
  });
});
