/**
 * How the feedback form looks in this program: the slot it lives in, its colours, its icons and
 * the style texts added to the embed's shadow roots. Shared by the embed's wiring and by the
 * launcher, which draws its own buttons in the same colours.
 */

/** The feedback slot: the first element in document order that matches. */
export const feedbackSlotSelector = '[data-qaid-slot]';

/** A colour for a light and for a dark colour scheme. */
export interface ColorPair {
  readonly light: string;
  readonly dark: string;
}

/** The positive and the negative colour pairs. */
export const feedbackColors: { readonly positive: ColorPair; readonly negative: ColorPair } = Object.freeze({
  positive: Object.freeze({ light: '#059669', dark: '#00ff88' }),
  negative: Object.freeze({ light: '#dc2626', dark: '#ff0066' }),
});

const iconFrame =
  'class="qaid-icon" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" ' +
  'stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"';

/** An outline thumbs-up hand. */
export const thumbsUpIcon =
  `<svg ${iconFrame}><path d="M7 10v11"/>` +
  '<path d="M7 10l4-8a2.5 2.5 0 0 1 3 2.5V9h5.2a2 2 0 0 1 2 2.3l-1.3 8A2 2 0 0 1 17.9 21H4a1 1 0 0 1-1-1v-9a1 1 0 0 1 1-1h3"/></svg>';

/** An outline thumbs-down hand. */
export const thumbsDownIcon =
  `<svg ${iconFrame}><path d="M17 14V3"/>` +
  '<path d="M17 14l-4 8a2.5 2.5 0 0 1-3-2.5V15H4.8a2 2 0 0 1-2-2.3l1.3-8A2 2 0 0 1 6.1 3H20a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1h-3"/></svg>';

/** An outline video camera, drawn like the thumbs. */
export const videoCameraIcon =
  `<svg ${iconFrame}><rect x="2.25" y="5.25" width="13.5" height="13.5" rx="2.25"/>` +
  '<path d="M15.75 10.5l4.72-4.72a.75.75 0 0 1 1.28.53v11.38a.75.75 0 0 1-1.28.53l-4.72-4.72"/></svg>';

/** The annotation colours, in the order the embed offers them. */
export const feedbackPalette: readonly string[] = Object.freeze(['#ff0066', '#00ff88', '#00e5ff', '#ffe600', '#b026ff', '#ffffff']);

/** Every layer of the embed lies above the page's own, which stack at 50 or below. */
export const feedbackZIndex = 1000;

const pair = (p: ColorPair): string => `light-dark(${p.light}, ${p.dark})`;
const positive = pair(feedbackColors.positive);
const negative = pair(feedbackColors.negative);

/** The style text for the shadow root of the embed's buttons. */
export const feedbackButtonCss = [
  ':host { color-scheme: inherit; }',
  '.qaid-bar { gap: 6px; }',
  '.qaid-btn-structural.qaid-theme-neon {',
  '  border-radius: 9999px; border: 1px solid currentColor; background: light-dark(#f3f4f6, #0a0a0a);',
  '  padding: 5px; line-height: 0; transition: all 0.3s ease;',
  '}',
  '.qaid-theme-neon .qaid-icon { width: 14px; height: 14px; }',
  `.qaid-theme-neon.qaid-btn-up { color: ${positive}; box-shadow: 0 0 3px light-dark(#05966944, #00ff8888); }`,
  `.qaid-theme-neon.qaid-btn-up:hover { box-shadow: 0 0 6px ${positive}, 0 0 12px light-dark(#05966966, #00ff8866); }`,
  `.qaid-theme-neon.qaid-btn-down { color: ${negative}; box-shadow: 0 0 3px light-dark(#dc262644, #ff006688); }`,
  `.qaid-theme-neon.qaid-btn-down:hover { box-shadow: 0 0 6px ${negative}, 0 0 12px light-dark(#dc262666, #ff006666); }`,
].join('\n');

const border = 'light-dark(#05966966, #00ff8866)';
const panels = '.qaid-modal-box, .qaid-annotate-toolbar, .qaid-video-preview';

/** The style text for the shadow root of the embed's overlay (dialog, annotation, preview); starts with a line break. */
export const feedbackDialogCss =
  '\n' +
  [
    '.qaid-modal-box, .qaid-sheet-content, .qaid-annotate > *, .qaid-video-preview {',
    `  --qaid-marker: ${positive}; --qaid-primary: ${positive}; --qaid-success: ${positive};`,
    `  --qaid-error: ${negative}; --qaid-marker-text: light-dark(#ffffff, #0a0a0a);`,
    '}',
    `${panels} {`,
    `  background: light-dark(#ffffff, #0a0a0a); border: 1px solid ${border};`,
    '  box-shadow: 0 0 6px light-dark(#05966933, #00ff8844), 0 0 24px light-dark(#0596691f, #00ff881f),',
    '    0 25px 50px -12px rgb(0 0 0 / 0.5);',
    '}',
    '.qaid-modal-box { box-sizing: border-box; }',
    `.qaid-modal-arrow { border-color: ${border}; }`,
    'textarea { background: light-dark(#f9fafb, #050505); border-color: light-dark(#d1d5db, #262626); }',
    '.qaid-tool, .qaid-action { background: light-dark(#f3f4f6, #111111); border: 1px solid light-dark(#d1d5db, #262626); }',
    '.qaid-tool:hover, .qaid-action:hover { background: light-dark(#ecfdf5, #00ff8814); border-color: var(--qaid-marker); }',
    '.qaid-tool[aria-pressed="true"], .qaid-btn-done, .qaid-btn-done:hover {',
    '  background: var(--qaid-marker); border-color: var(--qaid-marker); color: var(--qaid-marker-text);',
    '}',
    '.qaid-btn-submit, .qaid-btn-done, .qaid-tool[aria-pressed="true"] { box-shadow: 0 0 3px light-dark(#05966944, #00ff8888); }',
    '.qaid-btn-submit, .qaid-btn-done { border-radius: 9999px; }',
    '.qaid-btn-submit:hover, .qaid-btn-done:hover {',
    `  filter: none; box-shadow: 0 0 6px var(--qaid-marker), 0 0 12px ${border};`,
    '}',
    `.qaid-annotate-canvas { box-shadow: 0 0 0 1px ${border}, 0 10px 30px rgb(0 0 0 / 0.5); }`,
  ].join('\n');
