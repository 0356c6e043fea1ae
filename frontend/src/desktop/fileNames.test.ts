import { describe, expect, it } from 'vitest';
import { fileExtensionOf, fileNameOf, folderOf, isSavablePath, scriptFormatOf, type ScriptFormat } from './fileNames';

describe('file names of a path', () => {
  it.each([
    // path, file name, folder, extension, format
    ['/home/ann/Pilot.fountain', 'Pilot.fountain', '/home/ann', 'fountain', 'fountain'],
    ['C:\\scripts\\Scene.FDX', 'Scene.FDX', 'C:\\scripts', 'fdx', 'fdx'],
    ['/mixed\\sep/notes.pdf', 'notes.pdf', '/mixed\\sep', 'pdf', 'pdf'],
    ['draft.final.fountain', 'draft.final.fountain', '', 'fountain', 'fountain'],
    ['/a/.fountain', '.fountain', '/a', '', 'text'],
    ['/a/README', 'README', '/a', '', 'text'],
    ['/a/notes.TXT', 'notes.TXT', '/a', 'txt', 'text'],
    ['/a/letter.docx', 'letter.docx', '/a', 'docx', 'unknown'],
    ['/a/trailing.', 'trailing.', '/a', '', 'text'],
    ['/a/old.fdr', 'old.fdr', '/a', 'fdr', 'unknown'],
    ['/a.b/plain', 'plain', '/a.b', '', 'text'],
    ['/a/', '', '/a', '', 'text'],
  ] as const)('%s', (path, name, folder, extension, format: ScriptFormat) => {
    expect(fileNameOf(path)).toBe(name);
    expect(folderOf(path)).toBe(folder);
    expect(fileExtensionOf(path)).toBe(extension);
    expect(scriptFormatOf(path)).toBe(format);
  });

  it.each([
    ['a.fountain', true],
    ['a.FDX', true],
    ['a.txt', true],
    ['a', true],
    ['a.pdf', false],
    ['a.docx', false],
  ])('%s is savable: %s', (path, savable) => {
    expect(isSavablePath(path)).toBe(savable);
  });
});
