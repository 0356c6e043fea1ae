import { createSignal, onCleanup, onMount, type Accessor } from 'solid-js';
import { storageGet, storageSet } from '../model/storage';
import { KeySoundPlayer, type KeySoundPlayerEnvironment } from './keySoundPlayer';
import { defaultKeySounds, keySoundsStorageKey, parseKeySounds, serialiseKeySounds, type KeySoundSettings } from './keySoundSettings';

/** The key sounds of one mounted editor: their settings, the change that stores them, and the player. */
export interface KeySounds {
  readonly settings: Accessor<KeySoundSettings>;
  readonly update: (settings: KeySoundSettings) => void;
  readonly player: KeySoundPlayer;
}

/** Where the key sounds keep their settings; the page's local storage unless a test gives another. */
export interface KeySoundsStore {
  readonly get: (key: string) => string | undefined;
  readonly set: (key: string, value: string) => void;
}

const pageStore: KeySoundsStore = { get: (key) => storageGet(key), set: storageSet };

/**
 * Owns the key sounds for the component it is called in: the settings start
 * as the defaults, are read from storage once when it mounts, and are stored
 * on every change; the player opens its output at the first quiet moment
 * after the mount (or after the sounds are switched on) and is shut down when
 * it unmounts.
 */
export function useKeySounds(store: KeySoundsStore = pageStore, env?: KeySoundPlayerEnvironment): KeySounds {
  const [settings, setSettings] = createSignal<KeySoundSettings>(defaultKeySounds);
  const player = new KeySoundPlayer(settings, env);
  onMount(() => {
    setSettings(parseKeySounds(store.get(keySoundsStorageKey)));
    player.prepare();
  });
  onCleanup(() => player.dispose());
  return {
    settings,
    update: (next) => {
      setSettings(next);
      store.set(keySoundsStorageKey, serialiseKeySounds(next));
      // Sounds switched on, or another machine chosen: the output and the voice are made ready at the next quiet moment.
      player.prepare();
    },
    player,
  };
}
