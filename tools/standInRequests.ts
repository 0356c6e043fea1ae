/**
 * Reading request bodies in the local stand-ins: the whole body up to a limit, and a body that
 * must be one JSON object. Each stand-in words its own refusals.
 */
import type { IncomingMessage } from 'node:http';

/** The whole body; rejects with `tooLarge()` (and drops the connection) past `maxBytes`. */
export function readRequestBody(request: IncomingMessage, maxBytes: number, tooLarge: () => Error): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    request.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > maxBytes) {
        reject(tooLarge());
        request.destroy();
      } else chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks)));
    request.on('error', reject);
  });
}

/** The body's JSON object; throws `refuse('json')` for text that is no JSON, `refuse('object')` for other JSON. */
export function jsonObjectOf(text: string, refuse: (what: 'json' | 'object') => Error): Record<string, unknown> {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw refuse('json');
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw refuse('object');
  return value as Record<string, unknown>;
}
