import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { applyOps } from './editOps';
import { diffTextOps } from './textDiff';
import { lineSpanOf, rebaseOps } from './textRebase';

const rebase = (base: string, local: string, server: string) => rebaseOps(base, diffTextOps(base, local, { mergeGap: 0 }), server);

describe('rebaseOps', () => {
  it.each<[string, string, string, string, { ok: true; text: string } | { ok: false; conflicts: number[] }]>([
    ['an edit after a server edit on an earlier line moves by its change of length', 'a\nb\nc\nd', 'a\nb\nc\nD!', 'aaa\nb\nc\nd', { ok: true, text: 'aaa\nb\nc\nD!' }],
    ['edits on the same line conflict', 'a\nbob\nc', 'a\nbobby\nc', 'a\nBob\nc', { ok: false, conflicts: [0] }],
    ['a local deletion of a whole line conflicts with a server edit on the line after it', 'a\nb\nc\nd', 'a\nc\nd', 'a\nb\nC\nd', { ok: false, conflicts: [0] }],
    ['two insertions at the very end of a text ending with a line feed conflict', 'a\nb\n', 'a\nb\nlocal', 'a\nb\nserver', { ok: false, conflicts: [0] }],
    [
      'server edits on lines around a local edit, blank lines between, do not conflict',
      'INT. ROOM 0\n\nOne.\nTwo.\n\nINT. ROOM 1\n\nThree.\n',
      'INT. ROOM 0\n\nOne.\nTwo.\n\nINT. ROOM 1 RAIN\n\nThree.\n',
      'INT. ROOM 0\n\nOne. rain\nTwo. rain\n\nINT. ROOM 1\n\nThree. rain\n',
      { ok: true, text: 'INT. ROOM 0\n\nOne. rain\nTwo. rain\n\nINT. ROOM 1 RAIN\n\nThree. rain\n' },
    ],
    ['a server text equal to the base takes the local edits as they are', 'a\nb', 'a\nB', 'a\nb', { ok: true, text: 'a\nB' }],
  ])('%s', (_name, base, local, server, expected) => {
    const result = rebase(base, local, server);
    expect(result.ok ? { ok: true, text: result.text } : result).toEqual(expected);
  });

  it('answers every conflicting local index, ascending', () => {
    const base = 'a\nb\nc\nd\ne';
    const result = rebase(base, 'A\nb\nC\nd\nE', 'a!\nb\nc\nd\ne!');
    expect(result).toEqual({ ok: false, conflicts: [0, 2] });
  });

  it('converges in both orders for edits on lines apart', () => {
    const word = fc.constantFrom('', 'x', 'yy', '😀', 'é ');
    const script = fc.array(fc.array(word, { maxLength: 4 }).map((w) => w.join('')), { minLength: 4, maxLength: 20 });
    const edits = fc.array(fc.tuple(fc.nat(), fc.boolean(), word), { maxLength: 6 });
    fc.assert(
      fc.property(script, edits, (lines, picks) => {
        // Every other line can change; local and server take turns, so two
        // changed lines of different sides always have an unchanged line between them.
        // Numbered lines keep the alignment of the two diffs unambiguous.
        const local = [...lines];
        const server = [...lines];
        for (const [n, front, w] of picks) {
          const slot = (n % Math.floor(lines.length / 4)) * 4;
          local[slot] = front ? `${w}L${local[slot]}` : `${local[slot]}${w}L`;
          server[slot + 2] = front ? `${server[slot + 2]}S${w}` : `S${w}${server[slot + 2]}`;
        }
        const join = (texts: string[]) => texts.map((t, i) => `${i}:${t}`).join('\n');
        const base = join(lines);
        const a = rebase(base, join(local), join(server));
        const b = rebase(base, join(server), join(local));
        expect(a.ok && b.ok).toBe(true);
        if (a.ok && b.ok) expect(a.text).toBe(b.text);
      }),
      { numRuns: 1500 },
    );
  });

  it('applies the moved operations to the server text', () => {
    const base = 'one\ntwo\nthree';
    const result = rebase(base, 'one\ntwo\nthree!', 'ONE!!\ntwo\nthree');
    expect(result.ok).toBe(true);
    if (result.ok) expect(applyOps('ONE!!\ntwo\nthree', result.ops)).toEqual({ ok: true, text: result.text });
  });
});

describe('lineSpanOf', () => {
  it.each([
    ['inside a line', { at: 5, del: 1, ins: 'x' }, { start: 4, end: 8 }],
    ['at the very start', { at: 0, del: 0, ins: 'x' }, { start: 0, end: 4 }],
    ['ending at the start of a line, which it covers too', { at: 1, del: 3, ins: '' }, { start: 0, end: 8 }],
    ['on the last line without a break', { at: 9, del: 0, ins: 'x' }, { start: 8, end: 11 }],
  ])('%s', (_name, op, span) => {
    expect(lineSpanOf('abc\ndef\nghi', op)).toEqual(span);
  });
});
