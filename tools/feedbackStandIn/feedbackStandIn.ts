/**
 * A local stand-in of the outside feedback service for end-to-end tests and demos: an HTTP
 * server on the loopback interface only, keeping what it receives in memory. It answers what
 * the program's feedback embed sends: the feedback record (POST /api/feedback), its message or
 * type change (PATCH /api/feedback/{id}) and screen recordings (POST /api/feedback/video), with
 * the cross-origin answers a page of the program's own scheme needs.
 */
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { jsonObjectOf, readRequestBody } from '../standInRequests';

export interface FeedbackStandInOptions {
  /** Port on 127.0.0.1; 0 (the default) picks a free one. */
  port?: number;
  /** When given, only this project key is accepted; others are refused with 403. */
  projectKey?: string;
}

/** One feedback as the stand-in keeps it: the record as posted, and what later requests changed. */
export interface ReceivedFeedback {
  readonly id: string;
  /** The record as it was posted, keys in the order sent. */
  readonly record: Record<string, unknown>;
  readonly changes: Array<Record<string, unknown>>;
}

/** One recording: its form fields and the video's name, type and size. */
export interface ReceivedRecording {
  readonly id: string;
  readonly fields: Record<string, string>;
  readonly video: { name: string; type: string; size: number } | null;
}

/** One request as the stand-in saw it. */
export interface SeenFeedbackRequest {
  readonly method: string;
  readonly path: string;
  readonly origin: string | undefined;
}

export interface FeedbackStandIn {
  /** "http://localhost:{port}", the origin to give the program. */
  readonly origin: string;
  readonly feedback: ReceivedFeedback[];
  readonly recordings: ReceivedRecording[];
  readonly requests: SeenFeedbackRequest[];
  close(): Promise<void>;
}

/** Request bodies larger than this are refused before they are read whole. */
const maxBodyBytes = 64 * 1024 * 1024;

class Refusal extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

const readBody = (request: IncomingMessage) => readRequestBody(request, maxBodyBytes, () => new Refusal(413, 'body too large'));

const jsonObject = (body: Buffer) =>
  jsonObjectOf(body.toString('utf8'), (what) => new Refusal(400, what === 'json' ? 'body is not JSON' : 'body is not a JSON object'));

/** The cross-origin headers for a request from `origin` (a page of any origin may send feedback). */
function corsHeaders(origin: string | undefined): Record<string, string> {
  if (!origin) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Allow-Methods': 'POST, PATCH, OPTIONS',
    'Access-Control-Allow-Headers': 'Content-Type',
    'Access-Control-Max-Age': '600',
    Vary: 'Origin',
  };
}

/** Starts the stand-in on 127.0.0.1. */
export async function startFeedbackStandIn(options: FeedbackStandInOptions = {}): Promise<FeedbackStandIn> {
  const feedback: ReceivedFeedback[] = [];
  const recordings: ReceivedRecording[] = [];
  const requests: SeenFeedbackRequest[] = [];
  let nextId = 1;

  const checkKey = (key: unknown) => {
    if (typeof key !== 'string' || key === '') throw new Refusal(401, 'apiKey is missing');
    if (options.projectKey !== undefined && key !== options.projectKey) throw new Refusal(403, 'unknown project key');
  };

  async function answer(request: IncomingMessage, path: string): Promise<[number, unknown]> {
    const method = request.method ?? 'GET';
    if (method === 'POST' && path === '/api/feedback') {
      const record = jsonObject(await readBody(request));
      checkKey(record.apiKey);
      if (record.feedbackType !== 'up' && record.feedbackType !== 'down') throw new Refusal(400, 'feedbackType must be "up" or "down"');
      const id = `fb_${nextId++}`;
      feedback.push({ id, record, changes: [] });
      return [201, { id }];
    }
    if (method === 'POST' && path === '/api/feedback/video') {
      const type = request.headers['content-type'] ?? '';
      if (!type.startsWith('multipart/form-data')) throw new Refusal(415, 'a recording is sent as multipart/form-data');
      const body = await readBody(request);
      const form = await new Response(new Uint8Array(body), { headers: { 'Content-Type': type } }).formData();
      const fields: Record<string, string> = {};
      let video: ReceivedRecording['video'] = null;
      for (const [name, value] of form) {
        if (typeof value === 'string') fields[name] = value;
        else if (name === 'video') video = { name: value.name, type: value.type, size: value.size };
      }
      checkKey(fields.apiKey);
      if (!video) throw new Refusal(400, 'video is missing');
      const id = `rec_${nextId++}`;
      recordings.push({ id, fields, video });
      return [201, { id }];
    }
    const change = /^\/api\/feedback\/([^/]+)$/.exec(path);
    if (method === 'PATCH' && change) {
      const found = feedback.find((entry) => entry.id === decodeURIComponent(change[1]));
      if (!found) throw new Refusal(404, 'no such feedback');
      const body = jsonObject(await readBody(request));
      const known = ('message' in body && (body.message === null || typeof body.message === 'string')) ||
        body.feedbackType === 'up' || body.feedbackType === 'down';
      if (!known) throw new Refusal(400, 'a change sets message or feedbackType');
      found.changes.push(body);
      return [200, { id: found.id }];
    }
    throw new Refusal(404, 'not found');
  }

  const server: Server = createServer((request: IncomingMessage, response: ServerResponse) => {
    const path = new URL(request.url ?? '/', 'http://localhost').pathname;
    const origin = request.headers.origin;
    requests.push({ method: request.method ?? 'GET', path, origin });
    const headers = corsHeaders(origin);
    if (request.method === 'OPTIONS') {
      response.writeHead(204, headers).end();
      return;
    }
    answer(request, path).then(
      ([status, body]) => response.writeHead(status, { ...headers, 'Content-Type': 'application/json' }).end(JSON.stringify(body)),
      (failure: unknown) => {
        const status = failure instanceof Refusal ? failure.status : 500;
        const text = failure instanceof Error ? failure.message : String(failure);
        if (!response.headersSent) response.writeHead(status, { ...headers, 'Content-Type': 'application/json' });
        response.end(JSON.stringify({ error: text }));
      },
    );
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, '127.0.0.1', () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://localhost:${port}`,
    feedback,
    recordings,
    requests,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections?.();
        server.close(() => resolve());
      }),
  };
}
