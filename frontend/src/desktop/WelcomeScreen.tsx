import { For, Show, type Component } from 'solid-js';
import { scriptFileFormats } from '../files/importScript';
import type { MenuHandlers } from './nativeMenu';
import { recentLabels } from './recentFiles';

/** The signed-in account as the welcome screen names it. */
export interface WelcomeAccount {
  readonly email?: string | null;
  readonly name?: string | null;
}

/** The inputs of `WelcomeScreen`. */
export interface WelcomeScreenProps {
  recent: readonly string[];
  handlers: MenuHandlers;
  /** The signed-in account; none while signed out. */
  account?: WelcomeAccount | null;
  onAccount: () => void;
}

/** What the account box says of a signed-in account. */
export function signedInText(account: WelcomeAccount): string {
  return `Signed in as ${account.email || account.name || 'your account'}.`;
}

/**
 * The files place with no script open: new and open, the formats that open,
 * the account box and, when there are any, the recent scripts.
 */
export const WelcomeScreen: Component<WelcomeScreenProps> = (props) => {
  const labels = () => recentLabels(props.recent);
  return (
    <div data-testid="welcome" class="flex h-full w-full items-center justify-center overflow-y-auto font-sans text-gray-300">
      <div class="flex flex-col items-center gap-6 px-8 text-center max-w-md w-full">
        <div>
          <h1 class="text-2xl font-semibold tracking-tight text-gray-100">Tessaline</h1>
          <p class="mt-2 text-sm text-gray-400">Start a new script, or open one you already have.</p>
        </div>
        <div class="flex gap-3">
          <button
            type="button"
            data-testid="welcome-new"
            class="rounded-md bg-[#d42a02] px-4 py-2 text-sm font-medium text-white transition hover:bg-[#b82401]"
            onClick={() => void props.handlers.newScript()}
          >
            New Script
          </button>
          <button
            type="button"
            data-testid="welcome-open"
            class="rounded-md border border-gray-600 px-4 py-2 text-sm font-medium text-gray-200 transition hover:border-gray-400"
            onClick={() => void props.handlers.openScript()}
          >
            Open Script…
          </button>
        </div>
        <p class="text-xs text-gray-500">{scriptFileFormats}</p>
        <div class="w-full rounded-lg border border-white/10 p-4 text-sm">
          <p class="text-gray-400">
            {props.account
              ? signedInText(props.account)
              : 'Sign in to keep scripts in your Brackenfold account and pick them up in the browser or on a tablet.'}
          </p>
          <button
            type="button"
            data-testid="welcome-account"
            class="mt-3 rounded-md bg-white/10 px-3 py-1.5 text-sm text-gray-200 transition hover:bg-white/5"
            onClick={() => props.onAccount()}
          >
            {props.account ? "Your account's scripts" : 'Sign in'}
          </button>
        </div>
        <Show when={props.recent.length > 0}>
          <div data-testid="welcome-recent" class="w-full text-left">
            <p class="mb-2 text-xs uppercase tracking-wide text-gray-500">Recent</p>
            <div class="flex flex-col gap-1">
              <For each={props.recent}>
                {(path, i) => (
                  <button
                    type="button"
                    data-testid="welcome-recent-entry"
                    title={path}
                    class="w-full truncate rounded px-2 py-1 text-left text-sm text-gray-300 transition hover:bg-white/5"
                    onClick={() => void props.handlers.openRecent(path)}
                  >
                    {labels()[i()]}
                  </button>
                )}
              </For>
            </div>
          </div>
        </Show>
      </div>
    </div>
  );
};
