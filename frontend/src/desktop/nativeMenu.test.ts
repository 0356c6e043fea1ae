import { describe, expect, it, vi } from 'vitest';
import type { MenuEntry } from '../platform/menu';
import { buildNativeMenu, createMenuUpdater, nativeMenuEntries, type MenuHandlers } from './nativeMenu';

function spyHandlers(): MenuHandlers & Record<keyof MenuHandlers, ReturnType<typeof vi.fn>> {
  const names = ['newScript', 'openScript', 'openRecent', 'clearRecent', 'save', 'saveAs', 'exportAs', 'print', 'closeScript', 'reportProblem'] as const;
  return Object.fromEntries(names.map((name) => [name, vi.fn()])) as never;
}

/** A readable outline: text items by label (with accelerator and "(off)"), predefined by name, "—" for separators. */
function outline(entries: readonly MenuEntry[]): unknown[] {
  return entries.map((entry) => {
    switch (entry.kind) {
      case 'separator':
        return '—';
      case 'predefined':
        return `<${entry.item}>`;
      case 'submenu':
        return { [entry.text]: outline(entry.items) };
      default:
        return `${entry.text}${entry.accelerator ? ` [${entry.accelerator}]` : ''}${entry.enabled === false ? ' (off)' : ''}`;
    }
  });
}

function submenu(entries: readonly MenuEntry[], ...path: string[]): MenuEntry[] {
  let items = entries;
  for (const text of path) {
    const found = items.find((entry) => entry.kind === 'submenu' && entry.text === text);
    if (!found || found.kind !== 'submenu') throw new Error(`no submenu ${text}`);
    items = found.items;
  }
  return [...items];
}

function choose(entries: readonly MenuEntry[], label: string): void {
  const found = entries.find((entry) => entry.kind === 'item' && entry.text === label);
  if (!found || found.kind !== 'item') throw new Error(`no item ${label}`);
  found.action?.();
}

describe('nativeMenuEntries', () => {
  it('lays out the window menu of this platform', () => {
    expect(outline(nativeMenuEntries(spyHandlers(), [], false))).toEqual([
      {
        File: [
          'New Script [CmdOrCtrl+N]',
          'Open Script… [CmdOrCtrl+O]',
          { 'Open Recent': ['No Recent Scripts (off)'] },
          '—',
          'Save [CmdOrCtrl+S]',
          'Save As… [CmdOrCtrl+Shift+S]',
          '—',
          { Export: ['PDF…', 'Fountain…', 'Final Draft…'] },
          'Print… [CmdOrCtrl+P]',
          '—',
          'Close Script [CmdOrCtrl+W]',
          '—',
          '<Quit>',
        ],
      },
      { Edit: ['<Cut>', '<Copy>', '<Paste>'] },
      { Window: ['<Minimize>', '<Fullscreen>'] },
      { Help: ['Report a Problem…'] },
    ]);
  });

  it('puts the product menu first on macOS and leaves Quit out of File', () => {
    const entries = nativeMenuEntries(spyHandlers(), [], true);
    expect(outline(entries)[0]).toEqual({
      Tessaline: ['<About>', '—', '<Services>', '—', '<Hide>', '<HideOthers>', '<ShowAll>', '—', '<Quit>'],
    });
    expect(outline(submenu(entries, 'File')).at(-1)).toBe('Close Script [CmdOrCtrl+W]');
  });

  it('lists recent scripts by label, opens the chosen path and clears the list', () => {
    const handlers = spyHandlers();
    const recent = ['C:\\a\\Pilot.fountain', 'D:\\b\\Pilot.fountain', '/c/Other.fdx'];
    const items = submenu(nativeMenuEntries(handlers, recent, false), 'File', 'Open Recent');
    expect(outline(items)).toEqual(['Pilot.fountain — a', 'Pilot.fountain — b', 'Other.fdx', '—', 'Clear Menu']);
    choose(items, 'Pilot.fountain — b');
    expect(handlers.openRecent).toHaveBeenCalledWith('D:\\b\\Pilot.fountain');
    choose(items, 'Clear Menu');
    expect(handlers.clearRecent).toHaveBeenCalledOnce();
  });

  it.each([
    [['New Script'], 'newScript', []],
    [['Save As…'], 'saveAs', []],
    [['Export', 'Final Draft…'], 'exportAs', ['fdx']],
    [['Export', 'PDF…'], 'exportAs', ['pdf']],
    [['Print…'], 'print', []],
    [['Close Script'], 'closeScript', []],
  ] as const)('File > %j calls %s', (path, handler, args) => {
    const handlers = spyHandlers();
    const menu = submenu(nativeMenuEntries(handlers, [], false), 'File', ...path.slice(0, -1));
    choose(menu, path.at(-1)!);
    expect(handlers[handler]).toHaveBeenCalledWith(...args);
  });

  it('leaves the previous menu when installing fails', async () => {
    await expect(buildNativeMenu(spyHandlers(), [], () => Promise.reject(new Error('bad menu')), false)).rejects.toThrow('bad menu');
  });
});

describe('createMenuUpdater', () => {
  it('installs only when the recent list it shows changed, and again after a failed install', async () => {
    const installed: MenuEntry[][] = [];
    let fail = false;
    const update = createMenuUpdater(
      spyHandlers(),
      async (entries) => {
        if (fail) throw new Error('no menu');
        installed.push(entries);
      },
      false,
    );
    await update([]);
    await update(['/s/A.fountain']);
    await update(['/s/A.fountain']);
    expect(installed).toHaveLength(2);
    fail = true;
    await expect(update(['/s/B.fountain', '/s/A.fountain'])).rejects.toThrow('no menu');
    fail = false;
    await update(['/s/B.fountain', '/s/A.fountain']);
    expect(installed).toHaveLength(3);
    expect(outline(submenu(installed[2], 'File', 'Open Recent'))).toEqual(['B.fountain', 'A.fountain', '—', 'Clear Menu']);
  });
});
