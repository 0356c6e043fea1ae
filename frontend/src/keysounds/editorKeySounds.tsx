import type { EditorKeySounds } from '../editor/editorTypes';
import { KeySoundsPanel } from './KeySoundsPanel';
import { useKeySounds } from './useKeySounds';

/**
 * The key sounds of one mounted editor: its owner of the settings (read from
 * storage at mount, stored on every change), the player its keys call, and the
 * panel for its "Sound" tab.
 */
export function editorKeySounds(): EditorKeySounds {
  const sounds = useKeySounds();
  return {
    player: sounds.player,
    panel: () => (
      <KeySoundsPanel settings={sounds.settings()} onChange={sounds.update} onPreview={(kind) => sounds.player.preview(kind)} />
    ),
  };
}
