/**
 * The opener facility: addresses in the user's own programs (mailto:, tel:, http: and https:
 * only; anything else fails with "Not allowed to open url ..."), and a file shown in its folder.
 */
import { invoke } from './native';

/** Opens `url` in the user's browser, mail or telephone program. */
export function openUrl(url: string): Promise<void> {
  return invoke<void>('plugin:opener|open_url', { url });
}

/** Shows the file or folder at the absolute `path` in the user's file manager. */
export function revealItemInDir(path: string): Promise<void> {
  return invoke<void>('plugin:opener|reveal_item_in_dir', { path });
}
