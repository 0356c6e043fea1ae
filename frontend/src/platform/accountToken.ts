/**
 * The native account commands: the service origins this program may sign in at, and the
 * account token kept by the system keyring (or, where the system has none, by the running
 * program until it ends).
 */
import { invoke } from './native';

/** The origins the program's HTTP facility sends account requests to. */
export interface ServiceOrigins {
  /** The maker's service, used while nobody is signed in. */
  readonly service: string;
  readonly staging: string;
  /** True in a program started for automation: a loopback origin (the local stand-in) is accepted. */
  readonly loopback: boolean;
}

/** Where a written token is kept: the system keyring, or the running program only. */
export type TokenKept = 'keyring' | 'session';

export function readServiceOrigins(): Promise<ServiceOrigins> {
  return invoke<ServiceOrigins>('account_service_origins');
}

/** The token kept for the account of that server, or null. */
export function readAccountToken(server: string): Promise<string | null> {
  return invoke<string | null>('account_token_read', { server });
}

export function writeAccountToken(server: string, token: string): Promise<TokenKept> {
  return invoke<TokenKept>('account_token_write', { server, token });
}

export function removeAccountToken(): Promise<void> {
  return invoke<void>('account_token_remove');
}
