/**
 * Which servers an account may belong to: the maker's service and its staging origin, and, in
 * a program started for automation, a loopback origin (the local stand-in of the service).
 * The origins themselves are settings of the native side; the page asks for them once.
 */
import type { ServiceOrigins } from '../platform/accountToken';

export type { ServiceOrigins };

/** The maker's service origin as built in; the native side's setting takes its place once known. */
export const builtInServiceOrigin = 'https://api.tessaline.brackenfold.com';

/** What a page outside the program (a plain browser, a test without a channel) works with. */
export const builtInServiceOrigins: ServiceOrigins = {
  service: builtInServiceOrigin,
  staging: 'https://staging-api.tessaline.brackenfold.com',
  loopback: false,
};

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

/** The origin with every trailing "/" removed. */
export function withoutTrailingSlashes(origin: string): string {
  return origin.replace(/\/+$/, '');
}

function isLoopbackOrigin(text: string): boolean {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  return (url.protocol === 'http:' || url.protocol === 'https:') && LOOPBACK_HOSTS.has(url.hostname) && url.origin === text;
}

/** True when a stored account's `serverUrl` names a server this program may send its token to. */
export function isAccountServer(serverUrl: string, origins: ServiceOrigins): boolean {
  const server = withoutTrailingSlashes(serverUrl);
  if (server === withoutTrailingSlashes(origins.service) || server === withoutTrailingSlashes(origins.staging)) return true;
  return origins.loopback && isLoopbackOrigin(server);
}
