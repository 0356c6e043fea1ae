// @vitest-environment happy-dom
import { render } from 'solid-js/web';
import { afterEach, expect, it, vi } from 'vitest';
import { StoreNotices } from './StoreNotices';
import { makeShowToast } from './storeNotices';

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
  const page = window as { __bkfmeToastQueue?: unknown; __bkfmeToastHosted?: unknown };
  delete page.__bkfmeToastQueue;
  delete page.__bkfmeToastHosted;
});

const shown = () => [...document.querySelectorAll('[data-testid="store-notice"]')].map((n) => [n.getAttribute('data-type'), n.textContent]);

it('shows the notices queued before it mounted and those raised later, each until its time is up', async () => {
  vi.useFakeTimers();
  const logged: string[] = [];
  const showToast = makeShowToast(window, (line) => logged.push(line));
  showToast('That script could not be opened.');
  expect((window as { __bkfmeToastQueue?: unknown[] }).__bkfmeToastQueue).toHaveLength(1);
  expect(logged[0]).toMatch(/^\d{4}-\d\d-\d\dT.*Z \[toast\] That script could not be opened\.$/);

  const dispose = render(() => <StoreNotices />, document.body);
  showToast('Changes saved on another device were merged into this script.', 'info');
  expect(shown()).toEqual([
    ['error', 'That script could not be opened.×'],
    ['info', 'Changes saved on another device were merged into this script.×'],
  ]);
  // Once hosted, notices are no longer queued; information goes first, errors stay longer.
  expect((window as { __bkfmeToastQueue?: unknown[] }).__bkfmeToastQueue).toHaveLength(0);
  await vi.advanceTimersByTimeAsync(6_000);
  expect(shown().map(([type]) => type)).toEqual(['error']);
  (document.querySelector('[aria-label="Dismiss"]') as HTMLElement).click();
  expect(shown()).toEqual([]);
  dispose();
});
