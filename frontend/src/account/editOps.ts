/**
 * Edit operations on a script text: replace `del` UTF-16 units at `at` by
 * `ins`. A list refers to one old text, ascending and non-overlapping, and
 * never cuts a surrogate pair.
 */

/** One replacement in the old text. */
export interface EditOp {
  readonly at: number;
  readonly del: number;
  readonly ins: string;
}

/** Why a list of operations does not fit its text. */
export type EditOpError = 'bad-op' | 'out-of-order' | 'out-of-range' | 'splits-pair' | 'lone-surrogate';

/** The outcome of `applyOps`. */
export type ApplyResult = { readonly ok: true; readonly text: string } | { readonly ok: false; readonly error: EditOpError };

const isHigh = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLow = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/** True when a cut at `position` would separate the two halves of a surrogate pair. */
export function splitsPair(text: string, position: number): boolean {
  return (
    position > 0 &&
    position < text.length &&
    isHigh(text.charCodeAt(position - 1)) &&
    isLow(text.charCodeAt(position))
  );
}

/** True when the text holds a high surrogate without its low half, or a low one without its high half. */
export function hasLoneSurrogate(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (isHigh(unit)) {
      if (!isLow(text.charCodeAt(i + 1))) return true;
      i++;
    } else if (isLow(unit)) {
      return true;
    }
  }
  return false;
}

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

/** The first reason, in list order, why the operations do not fit the text; none when they do. */
export function checkOps(text: string, ops: readonly EditOp[]): EditOpError | undefined {
  let end = 0;
  for (const op of ops) {
    if (!isCount(op.at) || !isCount(op.del) || typeof op.ins !== 'string' || (op.del === 0 && op.ins === '')) {
      return 'bad-op';
    }
    if (op.at < end) return 'out-of-order';
    if (op.at + op.del > text.length) return 'out-of-range';
    if (splitsPair(text, op.at) || splitsPair(text, op.at + op.del)) return 'splits-pair';
    if (hasLoneSurrogate(op.ins)) return 'lone-surrogate';
    end = op.at + op.del;
  }
  return undefined;
}

/** The text with the operations applied, or the reason they do not fit it. */
export function applyOps(text: string, ops: readonly EditOp[]): ApplyResult {
  const error = checkOps(text, ops);
  if (error) return { ok: false, error };
  const parts: string[] = [];
  let end = 0;
  for (const op of ops) {
    parts.push(text.slice(end, op.at), op.ins);
    end = op.at + op.del;
  }
  parts.push(text.slice(end));
  return { ok: true, text: parts.join('') };
}
