// A private Secret Service for one suite: its own session bus (dbus-daemon) and a
// gnome-keyring daemon on it whose login keyring, in a temporary folder, is unlocked. A program
// given `env` keeps its secrets there; `lookup` reads them back as secret-tool sees them.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function firstLine(child) {
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    child.once('exit', (code) => reject(new Error(`dbus-daemon ended (${code}) before it listened`)));
  });
}

export async function startSecretService() {
  const home = mkdtempSync(join(tmpdir(), 'tessaline-keyring-'));
  mkdirSync(join(home, 'data'));
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1', `--address=unix:dir=${home}`], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const stop = () => {
    bus.kill('SIGTERM');
    rmSync(home, { recursive: true, force: true });
  };
  let env;
  let keyringEnv;
  try {
    env = { DBUS_SESSION_BUS_ADDRESS: await firstLine(bus) };
    keyringEnv = { ...process.env, ...env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_RUNTIME_DIR: home };
    // The daemon forks itself onto the bus, unlocked, and ends when the bus does.
    execFileSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], { env: keyringEnv, input: 'test', stdio: ['pipe', 'ignore', 'ignore'] });
    const until = Date.now() + 10000;
    // Ready once a secret can be kept.
    for (;;) {
      try {
        execFileSync('secret-tool', ['store', '--label=probe', 'probe', 'tessaline-e2e'], { env: keyringEnv, input: 'x', stdio: ['pipe', 'ignore', 'ignore'] });
        break;
      } catch (e) {
        if (Date.now() > until) throw new Error(`the Secret Service did not start: ${e}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  } catch (failure) {
    stop();
    throw failure;
  }
  return {
    env,
    /** The secret kept under these attributes, or null. */
    lookup(attributes) {
      try {
        return execFileSync('secret-tool', ['lookup', ...Object.entries(attributes).flat()], { env: keyringEnv }).toString();
      } catch {
        return null;
      }
    },
    stop,
  };
}
