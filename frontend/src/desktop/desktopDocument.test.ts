import { describe, expect, it } from 'vitest';
import {
  documentFromFile,
  isAutosavable,
  isDirty,
  isSavable,
  markSaved,
  suggestedFileName,
  untitledDocument,
  windowTitleOf,
  type DesktopDocument,
} from './desktopDocument';

const clean = (path: string | null, text = 'INT. HOUSE - DAY\n'): DesktopDocument => ({ path, savedText: text, text });
const dirty = (path: string | null): DesktopDocument => ({ path, savedText: 'a', text: 'ab' });

describe('documentFromFile', () => {
  it.each([
    ['/s/a.fountain', 'x', '/s/a.fountain', false],
    ['/s/Scene.FDX', 'x', '/s/Scene.FDX', false],
    ['/s/notes.pdf', 'x', null, true],
    ['/s/notes.pdf', '', null, false],
    ['/s/letter.rtf', 'x', null, true],
  ])('%s with %j: path %s, dirty %s', (path, text, expectedPath, expectDirty) => {
    const document = documentFromFile(path, { text });
    expect(document.path).toBe(expectedPath);
    expect(document.text).toBe(text);
    expect(isDirty(document)).toBe(expectDirty);
  });

  const read = (text: string, converted: boolean) => ({
    text: 'TEXT',
    source: { text, byteOrderMark: false, encoding: 'utf-8' as const, converted },
  });

  it('marks a file whose import changed what it reads as converted, and keeps the text of any other', () => {
    expect(documentFromFile('/a.fdx', read('<?xml ...', true)).convertedOnOpen).toBe(true);
    const fountain = documentFromFile('/a.fountain', read('TEXT\r\n', false));
    expect(fountain.convertedOnOpen).toBeUndefined();
    expect(fountain.onDisk).toEqual({ text: 'TEXT\r\n', byteOrderMark: false, readAs: 'TEXT' });
    expect(documentFromFile('/a.fountain', { text: 'TEXT' }).convertedOnOpen).toBeUndefined();
  });

  it('keeps a converted document from autosaving until it is saved', () => {
    const opened = { ...documentFromFile('/a.fdx', read('<?xml ...', true)), text: 'TEXT!' };
    expect(isSavable(opened)).toBe(true);
    expect(isAutosavable(opened)).toBe(false);
    const saved = markSaved({ ...opened, text: 'TEXT!!' }, { path: '/a.fdx', text: 'TEXT!' });
    expect(saved.convertedOnOpen).toBeUndefined();
    expect(isAutosavable(saved)).toBe(true);
  });
});

describe('markSaved', () => {
  it('stays dirty when the user typed during the write', () => {
    const during: DesktopDocument = { path: null, savedText: '', text: 'abc' };
    const saved = markSaved(during, { path: '/x.fountain', text: 'ab' });
    expect(saved).toEqual({ path: '/x.fountain', savedText: 'ab', text: 'abc' });
    expect(isDirty(saved)).toBe(true);
  });
});

describe('windowTitleOf', () => {
  it.each([
    [clean('/s/Pilot.fountain'), 'Pilot.fountain — Tessaline'],
    [dirty('/s/Pilot.fountain'), '• Pilot.fountain — Tessaline'],
    [untitledDocument, 'Untitled — Tessaline'],
    [dirty(null), '• Untitled — Tessaline'],
  ])('%j', (document, title) => {
    expect(windowTitleOf(document)).toBe(title);
  });
});

describe('suggestedFileName', () => {
  it.each([
    [clean('/s/notes.pdf'), 'fountain', 'notes.fountain'],
    [clean('/s/draft.final.fountain'), 'fdx', 'draft.final.fdx'],
    [clean('/s/.fountain'), 'fountain', '.fountain.fountain'],
    [clean('C:\\s\\Pilot'), 'pdf', 'Pilot.pdf'],
    [untitledDocument, 'fountain', 'Untitled.fountain'],
    [documentFromFile('/s/notes.pdf', { text: 'x' }), 'fountain', 'notes.fountain'],
  ])('%j as %s', (document, extension, name) => {
    expect(suggestedFileName(document, extension)).toBe(name);
  });
});
