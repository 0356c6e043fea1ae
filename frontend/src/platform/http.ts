/**
 * The HTTP facility: requests sent by the shell outside the page's own network stack, to the
 * addresses the HTTP scope allows (others fail with "url not allowed on the configured scope:
 * ..."), each redirect checked again, cookies kept by the shell, with a time limit (30 s unless
 * `timeoutMs` says otherwise). Any status is an answer; only a failure to get one rejects.
 */
import { invoke } from './native';

export interface HttpRequestInit {
  method?: string;
  headers?: Record<string, string> | [string, string][] | Headers;
  body?: string | Uint8Array | ArrayBuffer | null;
  timeoutMs?: number;
  /** Aborting cancels the request; the answer then rejects. */
  signal?: AbortSignal | null;
}

interface SentResponse {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function headerPairs(headers: HttpRequestInit['headers']): [string, string][] {
  if (!headers) return [];
  if (Array.isArray(headers)) return headers.map(([n, v]) => [String(n), String(v)]);
  if (typeof Headers !== 'undefined' && headers instanceof Headers) return [...headers.entries()];
  return Object.entries(headers as Record<string, string>).map(([n, v]) => [n, String(v)]);
}

function base64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function bodyArgs(body: HttpRequestInit['body']): Record<string, string> {
  if (body === undefined || body === null) return {};
  if (typeof body === 'string') return { body };
  return { bodyBase64: base64(body instanceof Uint8Array ? body : new Uint8Array(body)) };
}

/** Sends the request and answers a standard Response (status, headers, body, `url` the last hop's). */
export async function httpFetch(url: string, init: HttpRequestInit = {}): Promise<Response> {
  const signal = init.signal ?? null;
  if (signal?.aborted) throw signal.reason ?? new DOMException('Aborted', 'AbortError');
  const rid = await invoke<number>('plugin:http|fetch', {
    url,
    method: (init.method ?? 'GET').toUpperCase(),
    headers: headerPairs(init.headers),
    ...bodyArgs(init.body),
    ...(init.timeoutMs ? { timeoutMs: init.timeoutMs } : {}),
  });
  const abort = () => {
    invoke('plugin:http|fetch_cancel', { rid }).catch((e) => console.error('cancel request:', e));
  };
  signal?.addEventListener('abort', abort, { once: true });
  let sent: SentResponse;
  try {
    sent = await invoke<SentResponse>('plugin:http|fetch_send', { rid });
  } finally {
    signal?.removeEventListener('abort', abort);
  }
  let body: ArrayBuffer | null = null;
  if (NULL_BODY_STATUSES.has(sent.status) || (init.method ?? 'GET').toUpperCase() === 'HEAD') {
    await invoke('plugin:http|fetch_cancel_body', { rid: sent.rid });
  } else {
    body = await invoke<ArrayBuffer>('plugin:http|fetch_read_body', { rid: sent.rid });
  }
  const headers = new Headers();
  for (const [name, value] of sent.headers) headers.append(name, value);
  const response = new Response(body, { status: sent.status, statusText: sent.statusText, headers });
  Object.defineProperty(response, 'url', { value: sent.url });
  return response;
}
