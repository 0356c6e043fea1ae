import { onCleanup, onMount, type Component } from 'solid-js';
import type { ScriptEditorProps } from '../editor/editorTypes';

/**
 * A plain text area with the writing surface's contract, mounted until the
 * writing surface itself is part of the program: it shows `content` once,
 * reports every change as the full text, and focuses itself on request.
 */
export const ScriptEditorStandIn: Component<ScriptEditorProps> = (props) => {
  let area!: HTMLTextAreaElement;
  onMount(() => {
    if (props.autoFocus) area.focus();
    onCleanup(() => props.onChange?.(area.value));
  });
  return (
    <textarea
      ref={area}
      data-testid="script-editor"
      class="h-full w-full bg-[#1f1f23] p-8 font-mono text-gray-200"
      value={props.content}
      readOnly={props.docActions?.reading?.on === true}
      onInput={(event) => props.onChange?.(event.currentTarget.value)}
      onKeyDown={(event) => {
        if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') {
          event.preventDefault();
          props.docActions?.onSave?.();
        }
      }}
    />
  );
};
