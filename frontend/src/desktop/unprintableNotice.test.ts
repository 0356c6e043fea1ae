import { describe, expect, it } from 'vitest';
import { namedCharactersAtMost, unprintableNoticeText } from './unprintableNotice';

describe('unprintableNoticeText', () => {
  const many = Array.from({ length: namedCharactersAtMost + 3 }, (_, i) => String.fromCodePoint(0x4e00 + i));
  it('names one character as it', () => {
    expect(unprintableNoticeText(['🎬'])).toBe('The PDF has no font for these characters: “🎬” U+1F3AC. It will be printed as “?”.');
  });

  it('names at most a dozen, then counts the rest', () => {
    const text = unprintableNoticeText(many);
    expect(text.match(/U\+/g)).toHaveLength(namedCharactersAtMost);
    expect(text).toContain(`“${many[namedCharactersAtMost - 1]}” U+4E0B and 3 more. They will be printed as “?”.`);
  });
});
