import { expect, test } from 'vitest';
import { saveButtonLook } from './saveStatus';

test.each([
  ['', 'transparent', '#e8e8ea', 'Save (Ctrl+S)', 'Save', 'idle'],
  [undefined, 'transparent', '#e8e8ea', 'Save (Ctrl+S)', 'Save', 'idle'],
  ['saving', 'transparent', '#9a9a9c', 'Saving...', 'Saving...', 'saving'],
  ['saved', '#16a34a', '#e8e8ea', 'Saved', 'Saved', 'saved'],
  ['held', 'transparent', '#f59e0b', 'Autosave starts after you save this converted script', 'Autosave starts after you save this converted script', 'held'],
  ['local', '#b45309', '#e8e8ea', 'Saved in this browser. Sign in to keep it with your account.', 'Saved locally', 'local'],
  ['error', '#b91c1c', '#e8e8ea', "Couldn't save to the server — kept in this browser.", 'Save failed', 'error'],
  ['queued', 'transparent', '#e8e8ea', 'Save (Ctrl+S)', 'Save', 'queued'],
  ['toString', 'transparent', '#e8e8ea', 'Save (Ctrl+S)', 'Save', 'toString'],
])('save status %j', (status, background, color, title, label, word) => {
  expect(saveButtonLook(status, 'Ctrl+')).toEqual({ background, color, title, label, status: word });
});

test('the idle title carries the platform modifier', () => {
  expect(saveButtonLook('', '⌘').title).toBe('Save (⌘S)');
});
