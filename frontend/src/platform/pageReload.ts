/**
 * How the shell tells the page that it was loaded again because the web
 * view's page process ended (a crash, or the system ending it): it loads the
 * page with this fragment, which the page takes away at once so that a later
 * reload is an ordinary start.
 */
export const afterCrashFragment = '#after-crash';

/** True when this load followed the end of the page's process; the mark is removed. */
export function takeAfterCrashMark(
  where: Pick<Location, 'hash' | 'pathname' | 'search'> = window.location,
  history: Pick<History, 'replaceState'> = window.history,
): boolean {
  if (where.hash !== afterCrashFragment) return false;
  history.replaceState(null, '', `${where.pathname}${where.search}`);
  return true;
}
