import { describe, expect, it } from 'vitest';
import { appTag, detectPlatform, setAppQuery, withAppQuery } from './feedbackPlatform';

const agents = {
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0',
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)',
};

describe('detectPlatform', () => {
  it.each([
    [agents.mac, 5, 'ipad'],
    [agents.mac, 2, 'ipad'],
    [agents.mac, 1, 'macos'],
    [agents.mac, 0, 'macos'],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', 0, 'ipad'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 5, 'ios'],
    ['Mozilla/5.0 (iPod touch; CPU iPhone OS 12_0 like Mac OS X)', 5, 'ios'],
    [agents.android, 5, 'android'],
    [agents.windows, 0, 'windows'],
    ['Something Mac OS X', 0, 'macos'],
    [agents.linux, 0, 'linux'],
    ['Mozilla/5.0 (X11)', 0, 'linux'],
    ['', 0, 'unknown'],
    ['macintosh linux android', 0, 'unknown'],
  ])('%j with %i touch points is %s', (agent, touch, word) => {
    expect(detectPlatform(agent, touch)).toBe(word);
  });

  it('tags the program here as tessaline-linux', () => {
    expect(appTag('tessaline', detectPlatform(agents.linux, 0))).toBe('tessaline-linux');
  });
});

describe('withAppQuery', () => {
  const tag = 'tessaline-linux';
  it.each([
    ['no query gains one with app alone', 'tessaline://localhost/index.html', 'tessaline://localhost/index.html?app=tessaline-linux'],
    ['another app value keeps the parameter after it in place', 'https://x.test/p?app=old&b=2', 'https://x.test/p?app=tessaline-linux&b=2'],
    ['two app parameters keep only the first', 'https://x.test/p?a=1&app=x&c=3&app=y', 'https://x.test/p?a=1&app=tessaline-linux&c=3'],
    ['app is appended after the others, whose spelling stays', 'https://x.test/p?q=a%20b&r=c+d', 'https://x.test/p?q=a%20b&r=c+d&app=tessaline-linux'],
    ['the fragment stays', 'tessaline://localhost/index.html#after-crash', 'tessaline://localhost/index.html?app=tessaline-linux#after-crash'],
    ['a later app equal to the tag still loses to the first', 'https://x.test/?app=a&app=tessaline-linux', 'https://x.test/?app=tessaline-linux'],
  ])('%s', (_what, url, expected) => {
    expect(withAppQuery(url, tag)).toBe(expected);
  });

  it.each([
    ['the first app already is the tag', 'https://x.test/p?b=1&app=tessaline-linux&app=z'],
    ['the text is no absolute URL', '/index.html?x=1'],
    ['the text is empty', ''],
  ])('answers nothing when %s', (_what, url) => {
    expect(withAppQuery(url, tag)).toBeUndefined();
  });
});

describe('setAppQuery', () => {
  function fakeWindow(href: string, replace: (state: unknown, url: string) => void = () => {}) {
    const calls: Array<[unknown, string]> = [];
    return {
      calls,
      location: { href },
      history: {
        state: { scroll: 3 },
        replaceState(state: unknown, _unused: string, url: string) {
          calls.push([state, url]);
          replace(state, url);
        },
      },
    };
  }

  it('replaces the history entry with the tagged address, keeping its state', () => {
    const win = fakeWindow('tessaline://localhost/index.html');
    setAppQuery('tessaline-linux', win);
    expect(win.calls).toEqual([[{ scroll: 3 }, 'tessaline://localhost/index.html?app=tessaline-linux']]);
  });

  it('leaves a tagged address alone and ignores a history that refuses', () => {
    const tagged = fakeWindow('tessaline://localhost/index.html?app=tessaline-linux');
    setAppQuery('tessaline-linux', tagged);
    expect(tagged.calls).toEqual([]);
    const refusing = fakeWindow('tessaline://localhost/', () => {
      throw new Error('SecurityError');
    });
    expect(() => setAppQuery('tessaline-linux', refusing)).not.toThrow();
  });
});
