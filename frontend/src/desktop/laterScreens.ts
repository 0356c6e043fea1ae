/**
 * The screens the window does not show first, each packed as a part of its own: the page's
 * start reads and runs only the code of its first screen, and these parts are fetched once
 * that screen has been painted, or when one of them is first shown, whichever comes first.
 */
import { lazy } from 'solid-js';
import type { AccountStore } from '../account/AccountView';

/** The writing surface. */
export const ScriptEditorScreen = lazy(() => import('../editor/ScriptEditor').then((part) => ({ default: part.ScriptEditor })));

let createAccountStore: (() => AccountStore) | undefined;

/** The account place; its part brings the program's script store with it. */
export const AccountScreen = lazy(async () => {
  const [view, store] = await Promise.all([import('../account/AccountView'), import('../account/scriptStore')]);
  createAccountStore = () => store.createScriptStore();
  return { default: view.AccountView };
});

/**
 * A new script store of the program's own, for the account place. Only that place asks for one,
 * and it shows once its part, which brings the store, has been fetched.
 */
export function programAccountStore(): AccountStore {
  if (!createAccountStore) throw new Error('the account place asked for a script store before its part was fetched');
  return createAccountStore();
}

/** The sign-in sheet. */
export const SignInScreen = lazy(() => import('./SignInSheet').then((part) => ({ default: part.SignInSheet })));

/**
 * Fetches the later screens ahead, so that the first script opened does not wait for its editor;
 * settles once they are all in, from when on each shows at once.
 */
export async function fetchLaterScreens(): Promise<void> {
  await Promise.all([ScriptEditorScreen.preload(), AccountScreen.preload(), SignInScreen.preload()]);
}
