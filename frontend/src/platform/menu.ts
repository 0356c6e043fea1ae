/**
 * The menu facility: the window's native menu bar, built whole from a description. Each build
 * is one call, so the build begun last is the one shown even when an earlier build finishes
 * after it. A text entry's action runs when the user chooses it (menu, or its accelerator).
 * "CmdOrCtrl" in an accelerator means Ctrl here.
 */
import { listen, MENU_EVENT, type UnlistenFn } from './event';
import { invoke } from './native';

/** Predefined entries: their labels and behaviour are the shell's. Quit raises the window's
 * close request (see window.ts) instead of ending the program. Services, Hide, HideOthers and
 * ShowAll are drawn as nothing on this platform. */
export type PredefinedItem =
  | 'Separator'
  | 'About'
  | 'Services'
  | 'Hide'
  | 'HideOthers'
  | 'ShowAll'
  | 'Quit'
  | 'Cut'
  | 'Copy'
  | 'Paste'
  | 'Minimize'
  | 'Fullscreen';

/** What the About entry shows. */
export interface AboutMetadata {
  name?: string;
  version?: string;
  comments?: string;
  copyright?: string;
  website?: string;
}

/** One entry of a menu description. */
export type MenuEntry =
  | { kind: 'item'; text: string; accelerator?: string; enabled?: boolean; action?: () => void }
  | { kind: 'check'; text: string; checked?: boolean; accelerator?: string; enabled?: boolean; action?: () => void }
  | { kind: 'separator' }
  | { kind: 'predefined'; item: PredefinedItem; text?: string; about?: AboutMetadata }
  | { kind: 'submenu'; text: string; enabled?: boolean; items: MenuEntry[] };

type Description = Record<string, unknown>;

let builds = 0;
let shownBuild = -1;
let shownRid: number | null = null;
const actionsByBuild = new Map<number, Map<string, () => void>>();
let menuListener: Promise<UnlistenFn> | null = null;

function onMenuEvent(payload: { id?: unknown }) {
  if (typeof payload?.id !== 'string') return;
  const action = actionsByBuild.get(shownBuild)?.get(payload.id);
  action?.();
}

/** The shell's description of `entries`; actions are kept under the ids given to them. */
export function describeMenu(entries: MenuEntry[], build: number, actions: Map<string, () => void>): Description {
  let next = 0;
  const entry = (e: MenuEntry): Description => {
    switch (e.kind) {
      case 'separator':
        return { kind: 'Predefined', item: 'Separator' };
      case 'predefined':
        return {
          kind: 'Predefined',
          item: e.item === 'About' && e.about ? { About: e.about } : e.item,
          ...(e.text !== undefined ? { text: e.text } : {}),
        };
      case 'submenu':
        return { kind: 'Submenu', text: e.text, enabled: e.enabled ?? true, items: e.items.map(entry) };
      case 'item':
      case 'check': {
        const id = `b${build}-${next++}`;
        if (e.action) actions.set(id, e.action);
        return {
          kind: e.kind === 'item' ? 'MenuItem' : 'Check',
          id,
          text: e.text,
          enabled: e.enabled ?? true,
          ...(e.accelerator ? { accelerator: e.accelerator } : {}),
          ...(e.kind === 'check' ? { checked: e.checked ?? false } : {}),
        };
      }
    }
  };
  return { kind: 'Menu', items: entries.map(entry) };
}

// A menu no longer shown is released in the shell; a failure there costs only memory.
function release(rid: number): Promise<void> {
  return invoke<void>('plugin:resources|close', { rid }).catch((e) => console.error('release menu:', e));
}

/**
 * Builds the menu bar from `entries` and shows it in the window, replacing the one shown.
 * Resolves true when this build is shown, false when a build begun later is shown already.
 * Rejects with the shell's text for a description it cannot draw; the previous menu stays.
 */
export async function setWindowMenu(entries: MenuEntry[]): Promise<boolean> {
  const build = builds++;
  const actions = new Map<string, () => void>();
  const description = describeMenu(entries, build, actions);
  menuListener ??= listen<{ id?: unknown }>(MENU_EVENT, onMenuEvent).catch((e) => {
    menuListener = null;
    throw e;
  });
  await menuListener;
  const made = await invoke<{ rid: number }>('plugin:menu|new', description);
  actionsByBuild.set(build, actions);
  const shown = await invoke<boolean>('plugin:menu|set_as_window_menu', { rid: made.rid });
  if (shown && build > shownBuild) {
    for (const old of actionsByBuild.keys()) if (old < build) actionsByBuild.delete(old);
    shownBuild = build;
    const replaced = shownRid;
    shownRid = made.rid;
    if (replaced !== null && replaced !== made.rid) await release(replaced);
  } else if (!shown) {
    actionsByBuild.delete(build);
    await release(made.rid);
  }
  return shown;
}
