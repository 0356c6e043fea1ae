/**
 * What the feedback embed sends to the feedback service: the feedback record, the message and
 * type changes, and screen recordings; and the console calls it keeps to send with them.
 */

/** One console call the embed saw. */
export interface ConsoleEntry {
  readonly message: string;
  readonly timestamp: number;
  readonly level: 'error' | 'warn' | 'log';
}

/** The record posted for each thumbs-up or thumbs-down, keys in the order sent. */
export interface FeedbackRecord {
  feedbackType: 'up' | 'down';
  pageUrl: string;
  apiKey: string;
  elementSelector: null;
  elementText: null;
  consoleErrors: ConsoleEntry[];
  screenWidth: number;
  screenHeight: number;
  clickX: number;
  clickY: number;
  scrollX: number;
  scrollY: number;
  screenshot: string | null;
  visitorId: string;
  elementBounds: null;
  userAgent: string;
}

/** How many console calls are kept: the latest ones. */
export const keptConsoleCalls = 20;

function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (typeof value === 'object' && value !== null) {
    try {
      return JSON.stringify(value);
    } catch {
      return String(value);
    }
  }
  return String(value);
}

/**
 * Keeps the latest console calls from now on, passing each on to the console as before.
 * Answers the kept calls' reader and a function that stops keeping them.
 */
export function keepConsoleCalls(target: Console, now: () => number = Date.now): { calls(): ConsoleEntry[]; stop(): void } {
  const calls: ConsoleEntry[] = [];
  const levels = ['error', 'warn', 'log'] as const;
  const originals = levels.map((level) => target[level]);
  const wrappers = levels.map((level, at) => {
    const original = originals[at];
    const wrapper = (...args: unknown[]) => {
      calls.push({ message: args.map(textOf).join(' '), timestamp: now(), level });
      if (calls.length > keptConsoleCalls) calls.shift();
      original.apply(target, args);
    };
    target[level] = wrapper;
    return wrapper;
  });
  return {
    calls: () => calls.slice(),
    stop() {
      // A console replaced again since is left to whoever replaced it.
      levels.forEach((level, at) => {
        if (target[level] === wrappers[at]) target[level] = originals[at];
      });
    },
  };
}

/** The visitor id kept in local storage, made on first use; a fresh one when storage fails. */
export function visitorId(storage: Storage | undefined, makeId: () => string = () => crypto.randomUUID()): string {
  const key = 'qaid_visitor_id';
  try {
    const kept = storage?.getItem(key);
    if (kept) return kept;
    const made = makeId();
    storage?.setItem(key, made);
    return made;
  } catch {
    return makeId();
  }
}

type Fetch = typeof fetch;

async function expectOk(response: Response, what: string): Promise<Response> {
  if (!response.ok) throw new Error(`${what}: the feedback service answered ${response.status}`);
  return response;
}

/** Posts the record; answers the id the service gave it. */
export async function postFeedback(endpoint: string, record: FeedbackRecord, send: Fetch): Promise<string> {
  const response = await send(endpoint, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(record) });
  const answer = (await (await expectOk(response, 'feedback')).json()) as { id?: unknown };
  if (typeof answer.id !== 'string' && typeof answer.id !== 'number') throw new Error('feedback: the answer has no id');
  return String(answer.id);
}

/** Changes a sent feedback: its message (null when the user wrote none) or its type. */
export async function patchFeedback(
  endpoint: string,
  id: string,
  change: { message: string | null } | { feedbackType: 'up' | 'down' },
  send: Fetch,
): Promise<number> {
  const response = await send(`${endpoint}/${encodeURIComponent(id)}`, {
    method: 'PATCH',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(change),
  });
  return response.status;
}

/** The fields of a recording besides the video. */
export interface RecordingFields {
  pageUrl: string;
  visitorId: string;
  apiKey: string;
  message?: string;
  consoleErrors: ConsoleEntry[];
  networkErrors: unknown[];
}

/** Posts a screen recording as a multipart form; answers the id the service gave it. */
export async function postRecording(endpoint: string, video: Blob, fields: RecordingFields, send: Fetch): Promise<string> {
  const form = new FormData();
  form.append('video', video, `recording.${video.type.includes('mp4') ? 'mp4' : 'webm'}`);
  form.append('pageUrl', fields.pageUrl);
  form.append('visitorId', fields.visitorId);
  form.append('apiKey', fields.apiKey);
  if (fields.message) form.append('message', fields.message);
  form.append('consoleErrors', JSON.stringify(fields.consoleErrors));
  form.append('networkErrors', JSON.stringify(fields.networkErrors));
  const response = await send(`${endpoint}/video`, { method: 'POST', body: form });
  const answer = (await (await expectOk(response, 'recording')).json()) as { id?: unknown };
  return String(answer.id ?? '');
}
