/**
 * The deep-link facility: links of the program's scheme. A link that started this run is
 * `getCurrentDeepLinks`; a link handed over by a later start arrives through `onDeepLink`.
 */
import { DEEP_LINK_EVENT, listen, type UnlistenFn } from './event';
import { invoke } from './native';

/** The links this run was started with (normalised), or null when it started without one. */
export function getCurrentDeepLinks(): Promise<string[] | null> {
  return invoke<string[] | null>('plugin:deep-link|get_current');
}

/** Calls `handler` with the links of each later start. */
export function onDeepLink(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(DEEP_LINK_EVENT, handler);
}
