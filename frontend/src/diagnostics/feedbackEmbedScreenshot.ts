/**
 * The screenshot a feedback carries: the page's capture scaled down to fit 1280 x 800 (never
 * enlarged), as a WebP data URL at quality 0.8.
 */

/** The largest screenshot sent. */
export const screenshotBounds = Object.freeze({ width: 1280, height: 800 });

/** The size a picture of `width` x `height` is sent at. */
export function fittedSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, screenshotBounds.width / width, screenshotBounds.height / height);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** `picture` as the data URL sent; null when it cannot be encoded. */
export function screenshotDataUrl(picture: HTMLCanvasElement): string | null {
  try {
    const size = fittedSize(picture.width, picture.height);
    let sent = picture;
    if (size.width !== picture.width || size.height !== picture.height) {
      sent = picture.ownerDocument.createElement('canvas');
      sent.width = size.width;
      sent.height = size.height;
      const context = sent.getContext('2d');
      if (!context) return null;
      context.drawImage(picture, 0, 0, size.width, size.height);
    }
    const url = sent.toDataURL('image/webp', 0.8);
    return url.startsWith('data:image/') ? url : null;
  } catch {
    return null;
  }
}
