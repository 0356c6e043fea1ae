/**
 * Carrying local edits over onto a newer server text: the edits move when
 * the two sides changed different lines, and conflict when they touched the
 * same line.
 */
import { applyOps, type EditOp } from './editOps';
import { diffTextOps } from './textDiff';

/** The outcome of `rebaseOps`. */
export type RebaseResult =
  | { readonly ok: true; readonly ops: EditOp[]; readonly text: string }
  | { readonly ok: false; readonly conflicts: number[] };

/** The whole lines an operation touches, as [start, end) offsets; an end at a line's start covers that line too. */
export function lineSpanOf(text: string, op: EditOp): { start: number; end: number } {
  const start = op.at === 0 ? 0 : text.lastIndexOf('\n', op.at - 1) + 1;
  const feed = text.indexOf('\n', op.at + op.del);
  return { start, end: feed < 0 ? text.length : feed + 1 };
}

/**
 * The local operations (on `base`) moved onto `server`, with the server text
 * they make; or the indexes of the local operations whose lines the server
 * changed too.
 */
export function rebaseOps(base: string, local: readonly EditOp[], server: string): RebaseResult {
  const serverOps = diffTextOps(base, server, { mergeGap: 0 });
  const serverSpans = serverOps.map((op) => lineSpanOf(base, op));
  const conflicts: number[] = [];
  local.forEach((op, index) => {
    const span = lineSpanOf(base, op);
    const clash = serverSpans.some(
      (other) => (span.start < other.end && other.start < span.end) || span.start === other.start,
    );
    if (clash) conflicts.push(index);
  });
  if (conflicts.length > 0) return { ok: false, conflicts };

  const moved = local.map((op) => {
    let shift = 0;
    for (const other of serverOps) if (other.at + other.del <= op.at) shift += other.ins.length - other.del;
    return { at: op.at + shift, del: op.del, ins: op.ins };
  });
  const applied = applyOps(server, moved);
  return applied.ok ? { ok: true, ops: moved, text: applied.text } : { ok: false, conflicts: local.map((_, i) => i) };
}
