import { afterEach, describe, expect, it } from 'vitest';
import { startFeedbackStandIn, type FeedbackStandIn } from './feedbackStandIn';

const key = 'kq7rt2wzm00418bnhxe5ypdof';
const page = 'tessaline://localhost';
let standIn: FeedbackStandIn | undefined;

afterEach(async () => {
  await standIn?.close();
  standIn = undefined;
});

const send = (path: string, init: RequestInit) =>
  fetch(`${standIn!.origin.replace('localhost', '127.0.0.1')}${path}`, { ...init, headers: { Origin: page, ...init.headers } });
const json = (method: string, body: unknown) => ({ method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

describe('the feedback stand-in', () => {
  it('keeps a posted record and its later changes, answering the page across origins', async () => {
    standIn = await startFeedbackStandIn({ projectKey: key });
    const preflight = await send('/api/feedback', {
      method: 'OPTIONS',
      headers: { 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'content-type' },
    });
    expect([preflight.status, preflight.headers.get('access-control-allow-origin')]).toEqual([204, page]);
    expect(preflight.headers.get('access-control-allow-methods')).toContain('PATCH');

    const posted = await send('/api/feedback', json('POST', { feedbackType: 'down', apiKey: key, screenshot: 'data:image/png;base64,AA' }));
    expect(posted.status).toBe(201);
    expect(posted.headers.get('access-control-allow-origin')).toBe(page);
    const { id } = await posted.json();
    expect((await send(`/api/feedback/${id}`, json('PATCH', { message: 'It froze.' }))).status).toBe(200);
    expect((await send(`/api/feedback/${id}`, json('PATCH', { feedbackType: 'up' }))).status).toBe(200);
    expect(standIn.feedback).toEqual([
      { id, record: { feedbackType: 'down', apiKey: key, screenshot: 'data:image/png;base64,AA' }, changes: [{ message: 'It froze.' }, { feedbackType: 'up' }] },
    ]);
  });

  it.each([
    ['another project key', '/api/feedback', json('POST', { feedbackType: 'up', apiKey: 'x'.repeat(25) }), 403],
    ['no project key', '/api/feedback', json('POST', { feedbackType: 'up' }), 401],
    ['a body that is no JSON object', '/api/feedback', { method: 'POST', body: '[1]' }, 400],
    ['an unknown type', '/api/feedback', json('POST', { feedbackType: 'meh', apiKey: key }), 400],
    ['a change of a feedback it does not have', '/api/feedback/fb_99', json('PATCH', { message: null }), 404],
    ['a recording that is no form', '/api/feedback/video', json('POST', {}), 415],
  ])('refuses %s', async (_what, path, init, status) => {
    standIn = await startFeedbackStandIn({ projectKey: key });
    expect((await send(path, init)).status).toBe(status);
    expect(standIn.feedback).toEqual([]);
  });

  it('keeps a recording with its fields', async () => {
    standIn = await startFeedbackStandIn();
    const form = new FormData();
    form.append('video', new Blob([new Uint8Array(10)], { type: 'video/webm' }), 'recording.webm');
    form.append('apiKey', key);
    form.append('pageUrl', 'tessaline://localhost/index.html?app=tessaline-linux');
    form.append('networkErrors', '[]');
    const answer = await send('/api/feedback/video', { method: 'POST', body: form });
    expect(answer.status).toBe(201);
    expect(standIn.recordings).toEqual([
      {
        id: (await answer.json()).id,
        fields: { apiKey: key, pageUrl: 'tessaline://localhost/index.html?app=tessaline-linux', networkErrors: '[]' },
        video: { name: 'recording.webm', type: 'video/webm', size: 10 },
      },
    ]);
  });
});
