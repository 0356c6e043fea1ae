/** Tests of one UTF-16 unit against the ASCII ranges the quick readers turn on. */

export function isDigit(unit: number): boolean {
  return unit >= 0x30 && unit <= 0x39;
}

export function isAsciiCapital(unit: number): boolean {
  return unit >= 0x41 && unit <= 0x5a;
}

export function isAsciiLowerCase(unit: number): boolean {
  return unit >= 0x61 && unit <= 0x7a;
}

export function isAsciiLetter(unit: number): boolean {
  return isAsciiCapital(unit) || isAsciiLowerCase(unit);
}
