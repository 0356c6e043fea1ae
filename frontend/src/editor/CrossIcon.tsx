import type { Component } from 'solid-js';

/** The bar's close mark: a cross of two strokes on a 16-unit view box, drawn 15 px. */
export const CrossIcon: Component = () => (
  <svg width="15" height="15" viewBox="0 0 16 16" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true">
    <path d="M4 4l8 8M12 4l-8 8" />
  </svg>
);
