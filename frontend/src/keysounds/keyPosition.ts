import type { StrikeKind } from './strikeContext';

/** The sound kind of a key's text: none for keys that make no sound (arrows, function keys, Tab, Escape…). */
export function keySoundKind(key: string): StrikeKind | undefined {
  if (key === 'Backspace') return 'backspace';
  if (key === 'Enter' || key === '\n') return 'return';
  if (key === ' ') return 'space';
  if (key === 'Shift') return 'shift';
  return Array.from(key).length === 1 ? 'char' : undefined;
}

const namedKeys: Readonly<Record<string, readonly [number, number]>> = {
  ' ': [6.6 / 15, 1],
  Space: [6.6 / 15, 1],
  Backspace: [13.6 / 15, 0],
  Enter: [13.2 / 15, 0.5],
  '\n': [13.2 / 15, 0.5],
  Shift: [0.9 / 15, 0.75],
  ShiftLeft: [0.9 / 15, 0.75],
  ShiftRight: [13 / 15, 0.75],
  Tab: [0.6 / 15, 0.25],
};

/** The rows of the keyboard, top to bottom: offset in key widths, unshifted and shifted characters. */
const rows: readonly (readonly [number, string, string])[] = [
  [0.5, '`1234567890-=', '~!@#$%^&*()_+'],
  [1.5, 'qwertyuiop[]\\', 'QWERTYUIOP{}|'],
  [1.75, "asdfghjkl;'", 'ASDFGHJKL:"'],
  [2.25, 'zxcvbnm,./', 'ZXCVBNM<>?'],
];

/** Where a key sits on a keyboard 15 key widths wide: x from the left, y from the top row, each 0 to 1. */
export function keyPosition(keyId: string): { x: number; y: number } {
  const named = namedKeys[keyId];
  if (named && Object.hasOwn(namedKeys, keyId)) return { x: named[0], y: named[1] };
  const key = /^Key[A-Z]$/.test(keyId) ? keyId[3].toLowerCase() : /^Digit[0-9]$/.test(keyId) ? keyId[5] : keyId;
  if (Array.from(key).length === 1) {
    for (let r = 0; r < rows.length; r++) {
      const [offset, plain, shifted] = rows[r];
      for (const set of [plain, shifted]) {
        const i = set.indexOf(key);
        if (i >= 0) return { x: (i + offset) / 15, y: r / 4 };
      }
    }
  }
  return { x: 0.5, y: 0.5 };
}
