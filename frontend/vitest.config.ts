import { defineConfig } from 'vitest/config';
import solid from 'vite-plugin-solid';

// Pure modules run in plain Node; a component test opts into a DOM with
// `// @vitest-environment happy-dom` at its top.
export default defineConfig({
  plugins: [solid()],
  root: new URL('.', import.meta.url).pathname,
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', '../bench/**/*.test.ts', '../tools/**/*.test.ts'],
    environment: 'node',
    // Property and corpus tests run for seconds when all files run side by side.
    testTimeout: 60_000,
  },
  resolve: { conditions: ['development', 'browser'] },
});
