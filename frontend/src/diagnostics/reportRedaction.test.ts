import { describe, expect, it } from 'vitest';
import { redactReportBody, redactText } from './reportRedaction';

const home = '/home/alice';

describe('report redaction', () => {
  it.each([
    ['a native error text', 'read /home/alice/Scripts/Pilot.fountain: denied (os error 13)', 'read ~/Scripts/Pilot.fountain: denied (os error 13)'],
    ['the home itself, quoted', 'create "/home/alice": exists', 'create "~": exists'],
    ['a home that only begins the same', 'read /home/alicia/x: gone', 'read /home/alicia/x: gone'],
    ['the same text deeper in another folder', 'read /data/home/alice/x', 'read /data/home/alice/x'],
    ['two paths', '/home/alice/a and /home/alice/b', '~/a and ~/b'],
    ['a sign-in link with its code', 'no handler for bkftessa://auth/callback?code=QX7-31z&state=1', 'no handler for bkftessa://auth/callback?code=[redacted]&state=1'],
    ['a verifier and a token in a query', 'GET /x?codeVerifier=abc&token=t0k', 'GET /x?codeVerifier=[redacted]&token=[redacted]'],
    ['a quoted code field', 'refused {"id":"7","code":"493027"}', 'refused {"id":"7","code":"[redacted]"}'],
    ['a PKCE challenge, which is no secret', '?code_challenge=abc&code_challenge_method=S256', '?code_challenge=abc&code_challenge_method=S256'],
  ])('%s', (_label, text, expected) => {
    expect(redactText(text, home)).toBe(expected);
  });

  it.each([['/'], [''], ['/home/alice/']])('takes out nothing it should not with the home %j', (given) => {
    expect(redactText('/usr/lib/x', given)).toBe('/usr/lib/x');
  });

  it('redacts every text of a body and leaves a clean body byte for byte', () => {
    const body = JSON.stringify({ operation: 'tessa.file.open', message: 'read /home/alice/a.fdx: gone', stack: null, metadata: { file_name: 'a.fdx', n: 1e21 } });
    expect(JSON.parse(redactReportBody(body, home)).message).toBe('read ~/a.fdx: gone');
    const clean = '{"operation":"op","message":"fine","stack":null,"n":1.50}';
    expect(redactReportBody(clean, home)).toBe(clean);
    expect(redactReportBody('not json /home/alice', home)).toBe('not json /home/alice');
  });
});
