/**
 * The page-wide fetch replacement: every relative request whose address begins "/api/" goes
 * to the account's server through `apiFetch`; "/api/auth/session" is answered in the page from
 * the session; everything else (absolute addresses, request objects) goes to the page's own
 * fetch unchanged.
 */
import type { ApiFetchOptions, DesktopAccount } from './accountSession';

/** What the replacement routes through. */
export interface ApiFetchRoutes {
  pageFetch: typeof fetch;
  apiFetch: (path: string, options?: ApiFetchOptions) => Promise<Response>;
  currentAccount: () => DesktopAccount | null;
}

/** The address text of a fetch request: a text as it is, an address object's text, a request's own address. */
function addressText(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

function jsonAnswer(value: unknown): Response {
  return new Response(JSON.stringify(value), { status: 200, headers: { 'Content-Type': 'application/json' } });
}

/** The page's own answer to "/api/auth/session": {user} from "/api/me" when signed in, else null. */
export async function localSessionResponse(routes: Pick<ApiFetchRoutes, 'apiFetch' | 'currentAccount'>): Promise<Response> {
  if (!routes.currentAccount()) return jsonAnswer(null);
  const me = await routes.apiFetch('/api/me');
  if (me.status < 200 || me.status > 299) return jsonAnswer(null);
  let body: unknown = {};
  try {
    body = await me.json();
  } catch {
    body = {};
  }
  const hasData = typeof body === 'object' && body !== null && 'data' in body;
  return jsonAnswer(hasData ? { user: (body as { data: unknown }).data } : null);
}

async function requestOptions(request: Request): Promise<ApiFetchOptions> {
  const bodyless = request.method === 'GET' || request.method === 'HEAD';
  return { method: request.method, headers: request.headers, body: bodyless ? undefined : await request.arrayBuffer() };
}

/** The replacement fetch over these routes. */
export function makeApiFetch(routes: ApiFetchRoutes): typeof fetch {
  return async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const address = addressText(input);
    if (!address.startsWith('/api/')) return routes.pageFetch(input, init);
    if (address === '/api/auth/session') return localSessionResponse(routes);
    const options = init ?? (typeof Request !== 'undefined' && input instanceof Request ? await requestOptions(input) : undefined);
    return routes.apiFetch(address, options);
  };
}
