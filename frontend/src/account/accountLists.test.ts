import { describe, expect, it } from 'vitest';
import { accountLabel, fetchAccountProjects, fetchAccountScripts, homeSections, projectLabel, type ApiFetch } from './accountLists';

const json = (status: number, body: unknown): Response => new Response(JSON.stringify(body), { status });

describe('accountLabel', () => {
  it.each([
    ['the e-mail first', { email: 'ada@example.com', name: 'Ada', serverUrl: 'https://a.example' }, 'ada@example.com'],
    ['the name without an e-mail', { name: 'Ada', serverUrl: 'https://a.example' }, 'Ada'],
    ['an empty e-mail counts as none', { email: '', name: 'Ada', serverUrl: 'https://a.example' }, 'Ada'],
    ['the server host, with its port', { serverUrl: 'http://localhost:4173' }, 'localhost:4173'],
  ])('%s', (_name, account, label) => {
    expect(accountLabel(account)).toBe(label);
  });
});

describe('projectLabel', () => {
  it.each([
    [{ id: 'p', title: 'Pilot', name: 'n' }, 'Pilot'],
    [{ id: 'p', name: 'Writers room' }, 'Writers room'],
    [{ id: 'p', title: '' }, 'Untitled project'],
  ])('%j', (project, label) => {
    expect(projectLabel(project)).toBe(label);
  });
});

describe('the lists', () => {
  const answering =
    (answers: Record<string, () => Response | Promise<Response>>): ApiFetch =>
    async (path) => {
      const answer = answers[path];
      if (!answer) throw new TypeError('Load failed');
      return answer();
    };

  it('keeps the scripts in the order of the answer and drops records without an id', async () => {
    const fetchApi = answering({
      '/api/script': () =>
        json(200, {
          data: [
            { id: 's2', title: 'Second', updatedAt: '2026-03-02T10:00:00Z' },
            { title: 'no id' },
            'junk',
            { id: 's1', title: 'First', updatedAt: '2026-01-02T10:00:00Z' },
          ],
        }),
    });
    expect(await fetchAccountScripts(fetchApi)).toEqual({
      kind: 'arrived',
      items: [
        { id: 's2', title: 'Second', updatedAt: '2026-03-02T10:00:00Z' },
        { id: 's1', title: 'First', updatedAt: '2026-01-02T10:00:00Z' },
      ],
    });
  });

  it.each([
    ['a refused session (401)', () => json(401, { error: 'Not signed in.' })],
    ['a server error', () => json(500, { error: 'x' })],
    ['a body that is not JSON', () => new Response('<html>', { status: 200 })],
    ['a success without data', () => json(200, {})],
  ])('gives an empty list for %s', async (_name, answer) => {
    const fetchApi = answering({ '/api/script': answer, '/api/project': answer });
    const scripts = await fetchAccountScripts(fetchApi);
    const projects = await fetchAccountProjects(fetchApi);
    expect(scripts).toEqual({ kind: 'arrived', items: [] });
    expect(homeSections(scripts, projects).empty).toBe(true);
  });

  it('tells a list that got no answer apart from an empty one', async () => {
    const scripts = await fetchAccountScripts(answering({}));
    expect(scripts).toEqual({ kind: 'unreachable' });
    const sections = homeSections(scripts, { kind: 'arrived', items: [] });
    expect(sections).toMatchObject({ empty: false, unreachable: true });
  });
});

describe('homeSections', () => {
  const script = { id: 's', title: 'T', updatedAt: '' };
  const project = { id: 'p', title: 'P' };
  it.each([
    ['both waiting', { kind: 'waiting' }, { kind: 'waiting' }, { scripts: 0, projects: 0, empty: false }],
    ['scripts arrived empty, projects waiting', { kind: 'arrived', items: [] }, { kind: 'waiting' }, { scripts: 0, projects: 0, empty: false }],
    ['both empty', { kind: 'arrived', items: [] }, { kind: 'arrived', items: [] }, { scripts: 0, projects: 0, empty: true }],
    ['scripts, no projects', { kind: 'arrived', items: [script] }, { kind: 'arrived', items: [] }, { scripts: 1, projects: 0, empty: false }],
    ['projects only', { kind: 'arrived', items: [] }, { kind: 'arrived', items: [project] }, { scripts: 0, projects: 1, empty: false }],
  ] as const)('%s', (_name, scripts, projects, shown) => {
    const sections = homeSections(scripts as never, projects as never);
    expect({ scripts: sections.scripts.length, projects: sections.projects.length, empty: sections.empty }).toEqual(shown);
  });
});
