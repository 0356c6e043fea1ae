// @vitest-environment happy-dom
import { render } from '@solidjs/testing-library';
import { describe, expect, it } from 'vitest';
import { editActive, keySoundsStorageKey, parseKeySounds, serialiseKeySounds, selectTheme } from './keySoundSettings';
import { fakeEnvironment } from './testing/fakeAudio';
import { useKeySounds, type KeySounds } from './useKeySounds';

describe('useKeySounds', () => {
  it('reads the stored settings once when mounted, stores every change, opens the output at the first quiet moment, and shuts the player down when unmounted', () => {
    const stored = serialiseKeySounds(selectTheme(parseKeySounds(null), 'soft'));
    const items = new Map([[keySoundsStorageKey, stored]]);
    let reads = 0;
    const store = {
      get: (key: string) => (reads++, items.get(key)),
      set: (key: string, value: string) => void items.set(key, value),
    };
    const fake = fakeEnvironment();
    let sounds!: KeySounds;
    const view = render(() => {
      sounds = useKeySounds(store, fake.env);
      return <span />;
    });
    expect(sounds.settings().activeId).toBe('soft');
    const louder = editActive(sounds.settings(), { volume: 0.9 });
    sounds.update(louder);
    expect(sounds.settings()).toBe(louder);
    expect(items.get(keySoundsStorageKey)).toBe(serialiseKeySounds(louder));
    expect(reads).toBe(1);
    fake.advance(1500);
    sounds.player.keyDown('a', 'KeyA', 3);
    view.unmount();
    expect(fake.ctx.compressors[0].outputs).toEqual([]);
    expect(fake.timers.size).toBe(0);
  });
});
