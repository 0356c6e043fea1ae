/**
 * The native menu bar, described whole from the desktop's file actions and the
 * recent list and installed through the menu facility. A change of the recent
 * list installs a new menu, and the previous one stays until the new one is
 * shown.
 */
import type { MenuEntry } from '../platform/menu';
import { recentLabels } from './recentFiles';

/** The export formats of the menu and the editor. */
export type ExportFormat = 'pdf' | 'fountain' | 'fdx';

/** The desktop's file actions, called by the native menu and the welcome screen. */
export interface MenuHandlers {
  newScript(): unknown;
  openScript(): unknown;
  openRecent(path: string): unknown;
  clearRecent(): unknown;
  save(): unknown;
  saveAs(): unknown;
  exportAs(format: ExportFormat): unknown;
  print(): unknown;
  closeScript(): unknown;
  reportProblem(): unknown;
}

const separator: MenuEntry = { kind: 'separator' };

function item(text: string, action: () => unknown, accelerator?: string): MenuEntry {
  return { kind: 'item', text, action: () => void action(), ...(accelerator ? { accelerator } : {}) };
}

function openRecentEntries(handlers: MenuHandlers, recent: readonly string[]): MenuEntry[] {
  if (recent.length === 0) return [{ kind: 'item', text: 'No Recent Scripts', enabled: false, action: () => {} }];
  const labels = recentLabels(recent);
  return [
    ...recent.map((path, i) => item(labels[i], () => handlers.openRecent(path))),
    separator,
    item('Clear Menu', () => handlers.clearRecent()),
  ];
}

/**
 * The menu bar: on macOS a product menu first and no Quit in File; elsewhere
 * File ends with a separator and Quit. Every text entry is enabled but
 * "No Recent Scripts".
 */
export function nativeMenuEntries(handlers: MenuHandlers, recent: readonly string[], mac: boolean): MenuEntry[] {
  const predefined = (name: 'About' | 'Services' | 'Hide' | 'HideOthers' | 'ShowAll' | 'Quit' | 'Cut' | 'Copy' | 'Paste' | 'Minimize' | 'Fullscreen'): MenuEntry => ({
    kind: 'predefined',
    item: name,
  });
  const product: MenuEntry = {
    kind: 'submenu',
    text: 'Tessaline',
    items: [
      predefined('About'),
      separator,
      predefined('Services'),
      separator,
      predefined('Hide'),
      predefined('HideOthers'),
      predefined('ShowAll'),
      separator,
      predefined('Quit'),
    ],
  };
  const file: MenuEntry = {
    kind: 'submenu',
    text: 'File',
    items: [
      item('New Script', () => handlers.newScript(), 'CmdOrCtrl+N'),
      item('Open Script…', () => handlers.openScript(), 'CmdOrCtrl+O'),
      { kind: 'submenu', text: 'Open Recent', items: openRecentEntries(handlers, recent) },
      separator,
      item('Save', () => handlers.save(), 'CmdOrCtrl+S'),
      item('Save As…', () => handlers.saveAs(), 'CmdOrCtrl+Shift+S'),
      separator,
      {
        kind: 'submenu',
        text: 'Export',
        items: [
          item('PDF…', () => handlers.exportAs('pdf')),
          item('Fountain…', () => handlers.exportAs('fountain')),
          item('Final Draft…', () => handlers.exportAs('fdx')),
        ],
      },
      item('Print…', () => handlers.print(), 'CmdOrCtrl+P'),
      separator,
      item('Close Script', () => handlers.closeScript(), 'CmdOrCtrl+W'),
      ...(mac ? [] : [separator, predefined('Quit')]),
    ],
  };
  return [
    ...(mac ? [product] : []),
    file,
    { kind: 'submenu', text: 'Edit', items: [predefined('Cut'), predefined('Copy'), predefined('Paste')] },
    { kind: 'submenu', text: 'Window', items: [predefined('Minimize'), predefined('Fullscreen')] },
    { kind: 'submenu', text: 'Help', items: [item('Report a Problem…', () => handlers.reportProblem())] },
  ];
}

/** Installs a menu description; the menu facility's `setWindowMenu` in the program. */
export type InstallMenu = (entries: MenuEntry[]) => Promise<unknown>;

/**
 * The menu of one window, installed again only when what it shows changed: the recent list is
 * all of the menu that changes, so an equal list (a save of the file already first in it)
 * installs nothing, and a menu the user holds open stays open. A failed install is not caught:
 * the previous menu stays, its rejection reaches the caller, and the next call tries again.
 */
export function createMenuUpdater(handlers: MenuHandlers, install: InstallMenu, mac: boolean): (recent: readonly string[]) => Promise<void> {
  let shown: string | undefined;
  return async (recent) => {
    const shows = JSON.stringify(recent);
    if (shows === shown) return;
    shown = shows;
    try {
      await buildNativeMenu(handlers, recent, install, mac);
    } catch (failure) {
      if (shown === shows) shown = undefined;
      throw failure;
    }
  };
}

/**
 * Builds the whole menu and installs it. A failure is not caught here: the
 * previous menu stays and the rejection reaches the caller.
 */
export async function buildNativeMenu(
  handlers: MenuHandlers,
  recent: readonly string[],
  install: InstallMenu,
  mac: boolean,
): Promise<void> {
  await install(nativeMenuEntries(handlers, recent, mac));
}
