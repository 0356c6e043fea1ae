import { describe, expect, it, vi } from 'vitest';
import { pdfDateText } from './pdfLayoutGeometry';

describe('pdfDateText', () => {
  it.each([
    [new Date(2026, 11, 14, 16, 22), 'Dec 14, 2026 4:22 PM'],
    [new Date(2026, 0, 3, 0, 5), 'Jan 3, 2026 12:05 AM'],
  ])('formats %s in en-US with plain spaces', (now, text) => {
    expect(pdfDateText(now)).toBe(text);
  });

  it('turns the narrow no-break space some ICU versions put before PM into a plain space', () => {
    const time = vi.spyOn(Date.prototype, 'toLocaleTimeString').mockReturnValue('4:22\u202fPM');
    try {
      expect(pdfDateText(new Date(2026, 11, 14, 16, 22))).toBe('Dec 14, 2026 4:22 PM');
    } finally {
      time.mockRestore();
    }
  });
});
