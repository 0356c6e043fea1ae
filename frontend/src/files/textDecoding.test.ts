import { describe, expect, it } from 'vitest';
import { decodedUtf8Text, decodeScriptBytes } from './textDecoding';

const refuse = (message: string) => new RangeError(message);
const text = 'INT. CAFÉ – DAY\r\n\r\nZoë waits. 😀';

function utf16(value: string, littleEndian: boolean): Uint8Array {
  const bytes = new Uint8Array(2 + value.length * 2);
  bytes.set(littleEndian ? [0xff, 0xfe] : [0xfe, 0xff]);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < value.length; i++) view.setUint16(2 + i * 2, value.charCodeAt(i), littleEndian);
  return bytes;
}

describe('decodeScriptBytes', () => {
  it.each([
    ['UTF-16 LE with its mark', utf16(text, true), { text, byteOrderMark: true, encoding: 'utf-16le' }],
    ['UTF-16 BE with its mark', utf16(text, false), { text, byteOrderMark: true, encoding: 'utf-16be' }],
    ['UTF-8 with its mark', Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode(text)]), { text, byteOrderMark: true, encoding: 'utf-8' }],
    ['UTF-8', new TextEncoder().encode(text), { text, byteOrderMark: false, encoding: 'utf-8' }],
    // Curly quotes, é and the euro sign as Windows-1252 writes them.
    ['bytes that are not UTF-8', Uint8Array.from([0x93, 0x48, 0x69, 0x94, 0x20, 0xe9, 0x80]), { text: '“Hi” é€', byteOrderMark: false, encoding: 'windows-1252' }],
  ])('reads %s', (_name, bytes, expected) => {
    expect(decodeScriptBytes(bytes, refuse)).toEqual(expected);
  });

  it.each([
    ['UTF-8 holding NUL bytes', new TextEncoder().encode('INT.\u0000HOUSE')],
    ['UTF-16 without a mark', new TextEncoder().encode('I\u0000N\u0000T\u0000')],
    ['UTF-16 with a mark holding NUL', utf16('A\u0000B', true)],
  ])('refuses %s as no text script', (_name, bytes) => {
    expect(() => decodeScriptBytes(bytes, refuse)).toThrow(RangeError);
    expect(() => decodeScriptBytes(bytes, refuse)).toThrow(/not a text script/);
  });
});

describe('decodedUtf8Text', () => {
  it('takes the mark off and remembers it, and refuses NUL', () => {
    expect(decodedUtf8Text('\uFEFFTitle: X', refuse)).toEqual({ text: 'Title: X', byteOrderMark: true, encoding: 'utf-8' });
    expect(() => decodedUtf8Text('a\u0000', refuse)).toThrow(/not a text script/);
  });
});
