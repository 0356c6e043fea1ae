// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { SceneListEntry } from '../model/sceneList';
import type { SceneBoundary, SceneNav } from './editorTypes';
import { ScenesMenu } from './ScenesMenu';

afterEach(cleanup);

const own: SceneListEntry[] = [
  { element: 0, heading: 'INT. HOUSE - DAY', sceneNumber: '1' },
  { element: 7, heading: '', sceneNumber: '2' },
];

const boundary = (index: number, sceneNumber: string, heading: string): SceneBoundary => ({
  index,
  sceneNumber,
  heading,
  startLine: index * 10,
  endLine: index * 10 + 10,
});

function renderMenu(props: { ownScenes?: SceneListEntry[]; pageCount?: number; host?: SceneNav }) {
  const onJumpToScene = vi.fn();
  const onPickHostScene = vi.fn();
  const view = render(() => (
    <ScenesMenu
      ownScenes={props.ownScenes ?? []}
      pageCount={props.pageCount ?? 1}
      host={props.host}
      onJumpToScene={onJumpToScene}
      onPickHostScene={onPickHostScene}
    />
  ));
  const entries = () => [...view.container.querySelectorAll('button')].map((b) => b.textContent);
  return { ...view, entries, onJumpToScene, onPickHostScene };
}

describe('files mode', () => {
  test('an empty one-page script shows "0 Scenes · 1 pp" and "No scenes yet"', () => {
    const { entries } = renderMenu({});
    expect(screen.getByText('0 Scenes · 1 pp')).toBeTruthy();
    expect(screen.getByText('No scenes yet')).toBeTruthy();
    expect(entries()).toEqual([]);
  });

  test('lists the scenes with their numbers and jumps to the heading element', () => {
    const { entries, onJumpToScene, onPickHostScene } = renderMenu({ ownScenes: own, pageCount: 3 });
    expect(screen.getByText('2 Scenes · 3 pp')).toBeTruthy();
    expect(entries()).toEqual(['1. INT. HOUSE - DAY', '2. (untitled)']);
    fireEvent.click(screen.getByText('(untitled)'));
    expect(onJumpToScene).toHaveBeenCalledWith(7);
    expect(onPickHostScene).not.toHaveBeenCalled();
  });

  test('an entry lightens under the pointer', () => {
    renderMenu({ ownScenes: own });
    const entry = screen.getByText('INT. HOUSE - DAY').closest('button')!;
    fireEvent.mouseEnter(entry);
    expect(entry.style.background).toBe('rgba(255, 255, 255, 0.08)');
    fireEvent.mouseLeave(entry);
    expect(entry.style.background).toBe('transparent');
  });
});

describe('host list', () => {
  const host = (current: number | undefined, list = [boundary(0, '1', 'INT. A'), boundary(3, '4', 'EXT. B')]) => ({
    list,
    current,
    focus: vi.fn(),
  });

  test('"Full script" first, then the host scenes, the current one marked', () => {
    const { container, entries } = renderMenu({ host: host(3) });
    expect(screen.getByText('2 Scenes')).toBeTruthy();
    expect(entries()).toEqual(['Full script', '1. INT. A', '4. EXT. B']);
    const marked = [...container.querySelectorAll<HTMLElement>('[data-scene-focus]')]
      .filter((b) => b.style.background !== 'transparent')
      .map((b) => b.dataset.sceneFocus);
    expect(marked).toEqual(['3']);
  });

  test('"Full script" is marked while no scene is focused, and picks undefined', () => {
    const { container, onPickHostScene, onJumpToScene } = renderMenu({ host: host(undefined) });
    const all = container.querySelector<HTMLElement>('[data-scene-focus="all"]')!;
    expect(all.style.background).toBe('rgba(255, 255, 255, 0.12)');
    fireEvent.click(all);
    fireEvent.click(container.querySelector('[data-scene-focus="3"]')!);
    expect(onPickHostScene.mock.calls).toEqual([[undefined], [3]]);
    expect(onJumpToScene).not.toHaveBeenCalled();
  });

  test('an empty host list says "No scenes yet" after "Full script"', () => {
    const { entries } = renderMenu({ host: host(undefined, []) });
    expect(screen.getByText('0 Scenes')).toBeTruthy();
    expect(entries()).toEqual(['Full script']);
    expect(screen.getByText('No scenes yet')).toBeTruthy();
  });
});

test('a press inside the menu keeps the focus where it was', () => {
  const { container } = renderMenu({ ownScenes: own });
  const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
  container.querySelector('button')!.dispatchEvent(press);
  expect(press.defaultPrevented).toBe(true);
});
