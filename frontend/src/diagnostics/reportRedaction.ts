/**
 * Keeps what a report must not carry out of the program: the user's home folder (a native
 * error text names files by their full path; the home part becomes "~") and sign-in secrets
 * (the code of a sign-in link, a code verifier, a token), whose values are replaced.
 */

/** What a redacted secret reads as. */
export const redactedValue = '[redacted]';

// Names of request parameters and record fields that hold a sign-in secret.
const SECRET_NAMES = 'code|code_verifier|codeVerifier|token|access_token|refresh_token';
// "?code=…" and "&token=…" in a link or query text.
const SECRET_PARAMETER = new RegExp(`([?&#;]|^|\\s)(${SECRET_NAMES})=([^&#\\s"'<>]+)`, 'gi');
// "code": "…" in a quoted record.
const SECRET_FIELD = new RegExp(`("(?:${SECRET_NAMES})"\\s*:\\s*")([^"]*)"`, 'gi');

const PATH_CHARACTER = /[\w.-]/;

/** `text` with every whole-name occurrence of the `home` folder replaced by "~". */
function withoutHome(text: string, home: string): string {
  if (home === '' || !text.includes(home)) return text;
  let out = '';
  let from = 0;
  for (let at = text.indexOf(home); at >= 0; at = text.indexOf(home, at + home.length)) {
    const before = at > 0 ? text[at - 1]! : '';
    const after = text[at + home.length] ?? '';
    // "/home/al" is not the home of "/home/alice", nor is it inside "/data/home/al".
    if (PATH_CHARACTER.test(before) || PATH_CHARACTER.test(after)) continue;
    out += text.slice(from, at) + '~';
    from = at + home.length;
  }
  return out + text.slice(from);
}

/** The home folder without its trailing separators; empty when there is none worth hiding. */
function homePrefix(home: string): string {
  const trimmed = home.replace(/[/\\]+$/, '');
  return trimmed.length > 1 ? trimmed : '';
}

/** One text of a report with the home folder and sign-in secrets taken out. */
export function redactText(text: string, home: string): string {
  return withoutHome(text, homePrefix(home))
    .replace(SECRET_PARAMETER, (_all, lead: string, name: string) => `${lead}${name}=${redactedValue}`)
    .replace(SECRET_FIELD, (_all, lead: string) => `${lead}${redactedValue}"`);
}

function redactValue(value: unknown, home: string): unknown {
  if (typeof value === 'string') return redactText(value, home);
  if (Array.isArray(value)) return value.map((item) => redactValue(item, home));
  if (typeof value === 'object' && value !== null) {
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) out[key] = redactValue(item, home);
    return out;
  }
  return value;
}

/**
 * A report body (JSON text) with every text inside redacted. A body with nothing to take out,
 * or one that is not JSON, comes back as it was, byte for byte.
 */
export function redactReportBody(body: string, home: string): string {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return body;
  }
  const redacted = JSON.stringify(redactValue(parsed, home));
  return redacted === JSON.stringify(parsed) ? body : redacted;
}
