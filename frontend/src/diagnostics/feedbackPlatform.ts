/**
 * The app tag that every feedback carries in its page URL: the app id and the platform the
 * program runs on, as the query parameter `app` of the page's own address.
 */

/** The platform words, as the feedback service groups them. */
export type PlatformWord = 'ipad' | 'ios' | 'android' | 'windows' | 'macos' | 'linux' | 'unknown';

/**
 * The platform of a user agent. The first rule that matches decides; a Mac that reports more
 * than one touch point is an iPad asking for the desktop site.
 */
export function detectPlatform(userAgent: string, touchPoints: number): PlatformWord {
  const has = (text: string) => userAgent.includes(text);
  if (has('iPad') || (has('Macintosh') && touchPoints > 1)) return 'ipad';
  if (has('iPhone') || has('iPod')) return 'ios';
  if (has('Android')) return 'android';
  if (has('Windows')) return 'windows';
  if (has('Macintosh') || has('Mac OS X')) return 'macos';
  if (has('Linux') || has('X11')) return 'linux';
  return 'unknown';
}

/** The app tag: "tessaline-linux" in the program's window here. */
export function appTag(app: string, platform: string): string {
  return `${app}-${platform}`;
}

/**
 * `url` with `app` set to `tag`: the first `app` parameter takes the value and later ones go,
 * or `app` is appended; everything else stays. Nothing when `url` is not an absolute URL or
 * already carries the tag.
 */
export function withAppQuery(url: string, tag: string): string | undefined {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return undefined;
  }
  // The query is rebuilt piece by piece, so the other parameters keep their own spelling.
  const pieces = parsed.search.replace(/^\?/, '').split('&').filter((piece) => piece !== '');
  const tagPiece = `app=${encodeURIComponent(tag)}`;
  const first = pieces.findIndex((piece) => parameterOf(piece)[0] === 'app');
  if (first >= 0 && parameterOf(pieces[first])[1] === tag) return undefined;
  const rebuilt =
    first < 0
      ? [...pieces, tagPiece]
      : pieces.flatMap((piece, at) => (at === first ? [tagPiece] : parameterOf(piece)[0] === 'app' ? [] : [piece]));
  parsed.search = `?${rebuilt.join('&')}`;
  return parsed.toString();
}

/** The decoded name and value of one "name=value" piece of a query. */
function parameterOf(piece: string): [string, string] {
  const [entry] = new URLSearchParams(piece);
  return entry ?? ['', ''];
}

/** What `setAppQuery` reads and writes of a window. */
export interface AppQueryWindow {
  readonly location: { readonly href: string };
  readonly history: { readonly state: unknown; replaceState(state: unknown, unused: string, url: string): void };
}

/** Puts the tag into the window's address by replacing its history entry (its state kept, nothing loaded); never throws. */
export function setAppQuery(tag: string, win: AppQueryWindow): void {
  try {
    const url = withAppQuery(win.location.href, tag);
    if (url !== undefined) win.history.replaceState(win.history.state, '', url);
  } catch {
    // The address stays as it was; the feedback still works without the tag.
  }
}
