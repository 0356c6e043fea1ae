import { afterEach, describe, expect, it } from 'vitest';
import { installFakeChannel, type FakeChannel } from './fakeChannel';
import { describeMenu, setWindowMenu, type MenuEntry } from './menu';
import { MENU_EVENT } from './event';

let channel: FakeChannel;
afterEach(() => channel?.remove());

describe('describeMenu', () => {
  it('writes entries in the shell form and keeps each action under its id', () => {
    const actions = new Map<string, () => void>();
    let ran = '';
    const entries: MenuEntry[] = [
      {
        kind: 'submenu',
        text: 'File',
        items: [
          { kind: 'item', text: 'New Script', accelerator: 'CmdOrCtrl+N', action: () => (ran = 'new') },
          { kind: 'item', text: 'No Recent Scripts', enabled: false },
          { kind: 'separator' },
          { kind: 'predefined', item: 'Quit' },
        ],
      },
      { kind: 'predefined', item: 'About', about: { name: 'Tessaline' } },
    ];
    expect(describeMenu(entries, 3, actions)).toEqual({
      kind: 'Menu',
      items: [
        {
          kind: 'Submenu',
          text: 'File',
          enabled: true,
          items: [
            { kind: 'MenuItem', id: 'b3-0', text: 'New Script', enabled: true, accelerator: 'CmdOrCtrl+N' },
            { kind: 'MenuItem', id: 'b3-1', text: 'No Recent Scripts', enabled: false },
            { kind: 'Predefined', item: 'Separator' },
            { kind: 'Predefined', item: 'Quit' },
          ],
        },
        { kind: 'Predefined', item: { About: { name: 'Tessaline' } } },
      ],
    });
    expect([...actions.keys()]).toEqual(['b3-0']);
    actions.get('b3-0')!();
    expect(ran).toBe('new');
  });
});

describe('setWindowMenu', () => {
  it("runs the shown build's action for a menu event and ignores a build shown no longer", async () => {
    let rid = 0;
    let answerShown = true;
    channel = installFakeChannel((name) => {
      if (name === 'plugin:event|listen') return 1;
      if (name === 'plugin:menu|new') return { rid: ++rid, id: 'x' };
      if (name === 'plugin:menu|set_as_window_menu') return answerShown;
      return null;
    });
    const ran: string[] = [];
    await setWindowMenu([{ kind: 'item', text: 'Old', action: () => ran.push('old') }]);
    const oldId = (channel.calls.find((c) => c.name === 'plugin:menu|new')!.args.items as { id: string }[])[0].id;
    await setWindowMenu([{ kind: 'item', text: 'New', action: () => ran.push('new') }]);
    const newId = (channel.calls.filter((c) => c.name === 'plugin:menu|new')[1].args.items as { id: string }[])[0].id;
    answerShown = false; // a stale build finishing late is not shown by the shell
    await setWindowMenu([{ kind: 'item', text: 'Stale', action: () => ran.push('stale') }]);

    channel.dispatch(MENU_EVENT, { id: oldId });
    channel.dispatch(MENU_EVENT, { id: newId });
    channel.dispatch(MENU_EVENT, { id: 'unknown' });
    channel.dispatch(MENU_EVENT, null);
    expect(ran).toEqual(['new']);
    expect(channel.calls.filter((c) => c.name === 'plugin:event|listen')).toHaveLength(1);
    // The replaced menu (rid 1) and the stale one (rid 3) are released; the shown one (rid 2) is not.
    expect(channel.calls.filter((c) => c.name === 'plugin:resources|close').map((c) => c.args.rid)).toEqual([1, 3]);
  });
});
