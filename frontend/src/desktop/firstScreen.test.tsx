// @vitest-environment happy-dom
import { render } from 'solid-js/web';
import { afterEach, describe, expect, it } from 'vitest';
import { DesktopAppWith } from './DesktopApp';
import { fakeDeps, settle } from './desktopTesting';
import { firstScreenAttribute, firstScreenMarkup, removeFirstScreen } from './firstScreen';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
  document.body.innerHTML = '';
});

describe('the first screen in the page markup', () => {
  // The build puts firstScreen.html into the page; when the welcome screen changes, this fails
  // until the file is written anew (vitest -u) and looked over.
  it('is the welcome screen of a first start', async () => {
    const host = document.createElement('div');
    document.body.append(host);
    dispose = render(() => <DesktopAppWith services={{ ...fakeDeps().deps, startFeedback: () => {} }} />, host);
    await settle();
    expect(host.querySelector('[data-testid="welcome"]')).not.toBeNull();
    await expect(firstScreenMarkup(host.innerHTML)).toMatchFileSnapshot('./firstScreen.html');
  });

  it('is marked, takes no input and names nothing for tests', () => {
    const markup = firstScreenMarkup('<div data-testid="app" class="a"><button data-testid="new">New</button></div>');
    expect(markup).toBe(`<div ${firstScreenAttribute}="" inert="" class="a"><button>New</button></div>`);
    expect(() => firstScreenMarkup('text first')).toThrow();
  });

  it('gives way to the real screen, which the page renders beside it', () => {
    const root = document.createElement('div');
    root.innerHTML = `${firstScreenMarkup('<div><p>Welcome</p></div>')}<div id="live"></div>`;
    removeFirstScreen(root);
    expect(root.innerHTML).toBe('<div id="live"></div>');
  });
});
