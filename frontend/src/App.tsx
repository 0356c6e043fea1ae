import type { Component } from 'solid-js';

/** The root component until the desktop application is mounted here. */
export const App: Component = () => (
  <main data-testid="app-root" class="flex h-full items-center justify-center text-gray-300 font-sans">
    <p class="text-sm tracking-wide">Tessaline</p>
  </main>
);
