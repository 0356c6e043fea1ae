/**
 * The proof key of a browser sign-in (RFC 7636, method S256): a verifier of 32 random bytes and
 * its challenge, the SHA-256 digest of the verifier, both in unpadded base64url (43 characters).
 */

/** Bytes as base64url (RFC 4648 section 5) without "=" padding. */
export function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** A new verifier from `random` (the cryptographic source unless a test gives its bytes). */
export function makeCodeVerifier(random: (bytes: Uint8Array) => Uint8Array = (b) => crypto.getRandomValues(b)): string {
  return base64Url(random(new Uint8Array(32)));
}

/** The S256 challenge of a verifier. */
export async function codeChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}
