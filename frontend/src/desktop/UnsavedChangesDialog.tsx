import { onCleanup, onMount, type Component } from 'solid-js';

/** The inputs of `UnsavedChangesDialog`. */
export interface UnsavedChangesDialogProps {
  title: string;
  /** The open file's name, or "this draft". */
  name: string;
  onSave: () => void;
  onDiscard: () => void;
  onCancel: () => void;
}

/**
 * The unsaved-changes question over the whole window. While it is shown it
 * takes every key press first: Escape cancels, Enter saves, any other key
 * does nothing, and none reaches the page behind it.
 */
export const UnsavedChangesDialog: Component<UnsavedChangesDialogProps> = (props) => {
  onMount(() => {
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.type !== 'keydown' || event.repeat) return;
      if (event.key === 'Escape') props.onCancel();
      else if (event.key === 'Enter') props.onSave();
    };
    // Capture on the window runs before the handlers of every element in the page.
    for (const type of ['keydown', 'keypress', 'keyup'] as const) window.addEventListener(type, onKey, true);
    onCleanup(() => {
      for (const type of ['keydown', 'keypress', 'keyup'] as const) window.removeEventListener(type, onKey, true);
    });
  });

  return (
    <div
      data-testid="unsaved-dialog"
      role="dialog"
      aria-modal="true"
      class="fixed inset-0 z-50 flex items-center justify-center bg-black/60 font-sans"
      onClick={() => props.onCancel()}
    >
      <div
        class="w-[26rem] rounded-lg border border-white/10 bg-[#1f1f23] p-5 text-gray-200 shadow-2xl"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 class="text-base font-semibold text-gray-100">{props.title}</h2>
        <p class="mt-2 text-sm text-gray-400">{`You have unsaved changes in ${props.name}.`}</p>
        <div class="mt-5 flex justify-end gap-2">
          <button
            type="button"
            data-testid="unsaved-cancel"
            class="rounded-md px-3 py-1.5 text-sm text-gray-300 transition hover:bg-white/10"
            onClick={() => props.onCancel()}
          >
            Cancel
          </button>
          <button
            type="button"
            data-testid="unsaved-discard"
            class="rounded-md px-3 py-1.5 text-sm text-red-400 transition hover:bg-red-500/10"
            onClick={() => props.onDiscard()}
          >
            Don't Save
          </button>
          <button
            type="button"
            data-testid="unsaved-save"
            class="rounded-md bg-[#d42a02] px-3 py-1.5 text-sm font-medium text-white transition hover:bg-[#b82401]"
            onClick={() => props.onSave()}
          >
            Save
          </button>
        </div>
      </div>
    </div>
  );
};
