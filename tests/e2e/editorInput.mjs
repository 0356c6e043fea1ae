// Key input and the way into the writing surface, shared by the editor suites.
import { before } from 'node:test';
import { appForSuite } from './webdriver.mjs';

/** One key-input source pressing and releasing each key of the text in turn. */
export function typing(text) {
  const keys = [];
  for (const key of Array.from(text)) keys.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
  return { type: 'key', id: 'keyboard', actions: keys };
}

/** Opens an untitled script the way a user does: a fresh home starts on the welcome screen. */
export async function openUntitled(app) {
  await app.waitFor(
    'return document.querySelector(\'[data-testid="welcome-new"]\') !== null || document.querySelector(\'[data-testid="editor-input"]\') !== null',
    { what: 'the welcome screen or the editor' },
  );
  if (await app.execute('return document.querySelector(\'[data-testid="editor-input"]\') === null')) {
    await app.click(await app.findElement('[data-testid="welcome-new"]'));
  }
  await app.waitFor('return document.activeElement?.dataset.testid === "editor-input"', { what: 'the hidden input focused' });
}

/**
 * One program for the enclosing `describe`, with a fresh home and an untitled script open in it
 * before its tests; closed and its home removed after them. Answers { app, home }, filled in then.
 */
export function untitledForSuite() {
  const suite = appForSuite({ ready: null });
  before(() => openUntitled(suite.app));
  return suite;
}

export function chord(modifier, key) {
  return {
    type: 'key',
    id: 'keyboard',
    actions: [
      { type: 'keyDown', value: modifier },
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      { type: 'keyUp', value: modifier },
    ],
  };
}
