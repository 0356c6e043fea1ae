/**
 * What the account home lists: the account's label, its scripts and its projects as the
 * service answers them, and which parts of the home show for the lists as they stand.
 */
import type { DesktopAccount } from './accountSession';

/** Sends a "/api/…" request to the account's server. */
export type ApiFetch = (path: string, options?: RequestInit) => Promise<Response>;

/** One script of the account, as its row shows it. */
export interface AccountScript {
  readonly id: string;
  readonly title: string;
  readonly updatedAt: string;
}

/** One project the account belongs to. */
export interface AccountProject {
  readonly id: string;
  readonly title?: string;
  readonly name?: string;
}

/**
 * One list as the home knows it: not arrived yet, arrived (a refusal arrives as empty), or
 * unreachable (the request never got an answer).
 */
export type ListState<T> = { readonly kind: 'waiting' } | { readonly kind: 'arrived'; readonly items: readonly T[] } | { readonly kind: 'unreachable' };

/** The account as the home names it: its e-mail, else its name, else its server's host. */
export function accountLabel(account: Pick<DesktopAccount, 'email' | 'name' | 'serverUrl'>): string {
  if (account.email) return account.email;
  if (account.name) return account.name;
  try {
    return new URL(account.serverUrl).host;
  } catch {
    return account.serverUrl;
  }
}

/** A project's button text: its title, else its name, else "Untitled project". */
export function projectLabel(project: AccountProject): string {
  return project.title || project.name || 'Untitled project';
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

/** The records of a list answer's `data` with an id; none when the answer is not a success. */
async function listData(fetchApi: ApiFetch, path: string): Promise<ListState<Record<string, unknown>>> {
  let response: Response;
  try {
    response = await fetchApi(path);
  } catch {
    return { kind: 'unreachable' };
  }
  if (!response.ok) return { kind: 'arrived', items: [] };
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    return { kind: 'arrived', items: [] };
  }
  const data = isRecord(body) ? body.data : undefined;
  const items = Array.isArray(data) ? data.filter((item): item is Record<string, unknown> => isRecord(item) && text(item.id) !== '') : [];
  return { kind: 'arrived', items };
}

function mapArrived<A, B>(state: ListState<A>, each: (item: A) => B): ListState<B> {
  return state.kind === 'arrived' ? { kind: 'arrived', items: state.items.map(each) } : state;
}

/** GET "/api/script": the account's scripts in the order of the answer. */
export async function fetchAccountScripts(fetchApi: ApiFetch): Promise<ListState<AccountScript>> {
  return mapArrived(await listData(fetchApi, '/api/script'), (item) => ({
    id: text(item.id),
    title: text(item.title),
    updatedAt: text(item.updatedAt),
  }));
}

/** GET "/api/project": the projects the account belongs to. */
export async function fetchAccountProjects(fetchApi: ApiFetch): Promise<ListState<AccountProject>> {
  return mapArrived(await listData(fetchApi, '/api/project'), (item) => ({
    id: text(item.id),
    ...(typeof item.title === 'string' ? { title: item.title } : {}),
    ...(typeof item.name === 'string' ? { name: item.name } : {}),
  }));
}

/** Which parts of the home show, for the two lists as they stand. */
export interface HomeSections {
  readonly scripts: readonly AccountScript[];
  readonly projects: readonly AccountProject[];
  /** Both lists arrived and both are empty. */
  readonly empty: boolean;
  /** A list could not be asked for at all (no connection). */
  readonly unreachable: boolean;
}

export function homeSections(scripts: ListState<AccountScript>, projects: ListState<AccountProject>): HomeSections {
  const items = <T,>(state: ListState<T>): readonly T[] => (state.kind === 'arrived' ? state.items : []);
  return {
    scripts: items(scripts),
    projects: items(projects),
    empty: scripts.kind === 'arrived' && projects.kind === 'arrived' && scripts.items.length === 0 && projects.items.length === 0,
    unreachable: scripts.kind === 'unreachable' || projects.kind === 'unreachable',
  };
}

/** A script's `updatedAt` as its row shows it: the month abbreviated and the day, in the system's locale. */
export function scriptRowDate(updatedAt: string, locale?: string): string {
  const time = Date.parse(updatedAt);
  if (Number.isNaN(time)) return '';
  return new Date(time).toLocaleDateString(locale, { month: 'short', day: 'numeric' });
}
