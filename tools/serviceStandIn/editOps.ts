/**
 * The service's own check and application of a delta save's operations. Each operation
 * {at, del, ins} replaces `del` UTF-16 units of the base text at offset `at` by `ins`; the list
 * is in text order, each operation starting at or after the end of the one before, and no
 * offset falls between the two halves of a surrogate pair. Written apart from the program's
 * own diff so that a fault on either side shows as a refused save.
 */

/** One replacement of a delta save. */
export interface EditOp {
  at: number;
  del: number;
  ins: string;
}

/** Why a list of operations was refused. */
export type OpsRefusal = 'malformed' | 'out-of-order' | 'out-of-range' | 'bad-op' | 'splits-pair';

const isHigh = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLow = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

function splitsPair(text: string, offset: number): boolean {
  return offset > 0 && offset < text.length && isHigh(text.charCodeAt(offset - 1)) && isLow(text.charCodeAt(offset));
}

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

/** Reads the wire value as operations, or answers why it is not a list of them. */
export function readOps(value: unknown): EditOp[] | 'malformed' {
  if (!Array.isArray(value)) return 'malformed';
  const ops: EditOp[] = [];
  for (const item of value) {
    if (typeof item !== 'object' || item === null) return 'malformed';
    const { at, del, ins } = item as Record<string, unknown>;
    if (!isCount(at) || !isCount(del) || typeof ins !== 'string') return 'malformed';
    ops.push({ at, del, ins });
  }
  return ops;
}

/** Applies checked operations to `base`: the new text, or why they do not apply. */
export function applyEditOps(base: string, ops: readonly EditOp[]): { ok: true; text: string } | { ok: false; refusal: OpsRefusal } {
  let out = '';
  let cursor = 0;
  for (const op of ops) {
    if (op.del === 0 && op.ins === '') return { ok: false, refusal: 'bad-op' };
    if (op.at < cursor) return { ok: false, refusal: 'out-of-order' };
    if (op.at + op.del > base.length) return { ok: false, refusal: 'out-of-range' };
    if (splitsPair(base, op.at) || splitsPair(base, op.at + op.del)) return { ok: false, refusal: 'splits-pair' };
    out += base.slice(cursor, op.at) + op.ins;
    cursor = op.at + op.del;
  }
  return { ok: true, text: out + base.slice(cursor) };
}
