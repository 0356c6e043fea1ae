/**
 * How the format bar's Save button shows the host's save status: its colours,
 * title, label and the `data-save-status` word.
 */

/** The look of the Save button for one status. */
export interface SaveButtonLook {
  readonly background: string;
  readonly color: string;
  readonly title: string;
  readonly label: string;
  /** The button's `data-save-status` value. */
  readonly status: string;
}

const plainText = '#e8e8ea';

const knownLooks: Readonly<Record<string, Omit<SaveButtonLook, 'status'>>> = {
  saving: { background: 'transparent', color: '#9a9a9c', title: 'Saving...', label: 'Saving...' },
  saved: { background: '#16a34a', color: plainText, title: 'Saved', label: 'Saved' },
  held: {
    background: 'transparent',
    color: '#f59e0b',
    title: 'Autosave starts after you save this converted script',
    label: 'Autosave starts after you save this converted script',
  },
  local: {
    background: '#b45309',
    color: plainText,
    title: 'Saved in this browser. Sign in to keep it with your account.',
    label: 'Saved locally',
  },
  error: {
    background: '#b91c1c',
    color: plainText,
    title: "Couldn't save to the server — kept in this browser.",
    label: 'Save failed',
  },
};

/**
 * The Save button's look for `status`. An empty or missing status is "idle";
 * a status outside the known five looks like idle but keeps its own word in
 * `status`, so a host's new value is visible without being guessed at.
 */
export function saveButtonLook(status: string | undefined, modifierLabel: string): SaveButtonLook {
  const word = status ?? '';
  const known = Object.hasOwn(knownLooks, word) ? knownLooks[word] : undefined;
  if (known) return { ...known, status: word };
  return {
    background: 'transparent',
    color: plainText,
    title: `Save (${modifierLabel}S)`,
    label: 'Save',
    status: word === '' ? 'idle' : word,
  };
}
