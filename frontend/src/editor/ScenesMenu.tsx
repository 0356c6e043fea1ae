import { createSignal, For, Show, type Component } from 'solid-js';
import type { SceneListEntry } from '../model/sceneList';
import { accentColour, barMenuPanelStyle, keepFocus, menuEmptyStyle, menuEntryStyle, menuHeadingStyle } from './barMenuStyle';
import type { SceneNav } from './editorTypes';

/** The inputs of the scenes menu. */
export interface ScenesMenuProps {
  /** The editor's own scene list (files mode); shown when `host` is absent. */
  ownScenes: readonly SceneListEntry[];
  /** The editor's page count, for the files-mode heading. */
  pageCount: number;
  /** The host's scene list; when given, the menu lists it instead. */
  host?: SceneNav;
  /** Files mode: a heading was chosen (its element index). */
  onJumpToScene: (element: number) => void;
  /** Host list: a scene (its `index`) or, with undefined, the whole script was chosen. */
  onPickHostScene: (index: number | undefined) => void;
}

/** One full-width entry; `marked` lightens it, `hoverable` lightens it under the pointer. */
const Entry: Component<{
  number?: string;
  label: string;
  marked?: boolean;
  hoverable?: boolean;
  focusKey?: string;
  onChoose: () => void;
}> = (props) => {
  const [hovered, setHovered] = createSignal(false);
  const background = () => {
    if (props.marked) return 'rgba(255,255,255,0.12)';
    return props.hoverable && hovered() ? 'rgba(255,255,255,0.08)' : 'transparent';
  };
  return (
    <button
      type="button"
      data-scene-focus={props.focusKey}
      onMouseDown={keepFocus}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onClick={() => props.onChoose()}
      style={menuEntryStyle(background())}
    >
      <Show when={props.number !== undefined}>
        <span style={{ color: accentColour }}>{props.number}.</span>{' '}
      </Show>
      {props.label}
    </button>
  );
};

const headingLabel = (heading: string) => (heading === '' ? '(untitled)' : heading);

/**
 * The scenes menu of the format bar: in files mode the editor's own scenes,
 * where a choice moves the caret to the heading; with a host list, the host's
 * scenes and "Full script", where a choice asks the host to show that part.
 * A press inside it never moves the focus.
 */
export const ScenesMenu: Component<ScenesMenuProps> = (props) => (
  <div
    data-testid="script-scenes-menu"
    onMouseDown={keepFocus}
    style={barMenuPanelStyle(300, { 'max-height': '340px', 'overflow-y': 'auto', padding: '8px' })}
  >
    <Show
      when={props.host}
      fallback={
        <>
          <div style={menuHeadingStyle}>
            {props.ownScenes.length} Scenes · {props.pageCount} pp
          </div>
          <For each={props.ownScenes} fallback={<div style={menuEmptyStyle}>No scenes yet</div>}>
            {(scene) => (
              <Entry
                number={scene.sceneNumber}
                label={headingLabel(scene.heading)}
                hoverable
                onChoose={() => props.onJumpToScene(scene.element)}
              />
            )}
          </For>
        </>
      }
    >
      {(host) => (
        <>
          <div style={menuHeadingStyle}>{host().list.length} Scenes</div>
          <Entry
            label="Full script"
            focusKey="all"
            marked={host().current === undefined}
            onChoose={() => props.onPickHostScene(undefined)}
          />
          <For each={host().list} fallback={<div style={menuEmptyStyle}>No scenes yet</div>}>
            {(scene) => (
              <Entry
                number={scene.sceneNumber}
                label={headingLabel(scene.heading)}
                focusKey={String(scene.index)}
                marked={host().current === scene.index}
                onChoose={() => props.onPickHostScene(scene.index)}
              />
            )}
          </For>
        </>
      )}
    </Show>
  </div>
);
