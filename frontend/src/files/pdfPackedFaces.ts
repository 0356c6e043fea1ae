import type { PdfFaceStyle } from './pdfFaceStyle';
import { readFontFile, type FontFile } from './pdfFontFile';

/**
 * The packed faces a PDF embeds when the standard Courier faces cannot show
 * its text: Courier Prime, then Cousine (drawn on Courier New's metrics, the
 * editor's next font) for the scripts Courier Prime lacks (Cyrillic, Greek,
 * Vietnamese and a few marks). Each face comes as several files, one per
 * range of characters; a file is loaded only when the text has characters
 * that the files before it lack.
 */

// Where the page fetches each file, looked up only when a file is fetched (so that code run
// outside the front end's build, such as a benchmark reading the files itself, can use the rest).
const packedFileUrls = () =>
  import.meta.glob(
    [
      '../../../node_modules/@fontsource/courier-prime/files/courier-prime-{latin,latin-ext}-{400,700}-{normal,italic}.woff',
      '../../../node_modules/@fontsource/cousine/files/cousine-{latin,latin-ext,cyrillic,cyrillic-ext,greek,greek-ext,vietnamese}-{400,700}-{normal,italic}.woff',
    ],
    { query: '?url', import: 'default', eager: true },
  ) as Record<string, string>;

const chain: readonly string[] = [
  'courier-prime-latin',
  'courier-prime-latin-ext',
  'cousine-latin',
  'cousine-latin-ext',
  'cousine-cyrillic',
  'cousine-cyrillic-ext',
  'cousine-greek',
  'cousine-greek-ext',
  'cousine-vietnamese',
];

const fileSuffix: Readonly<Record<PdfFaceStyle, string>> = {
  regular: '400-normal',
  bold: '700-normal',
  oblique: '400-italic',
  boldOblique: '700-italic',
};

/** One packed file of a face: its name (package and file) and where the page fetches it. */
export interface PackedFaceFile {
  readonly name: string;
  readonly url: string;
}

/** The files of a face, in the order they are consulted for a character. */
export function packedFaceFiles(style: PdfFaceStyle): PackedFaceFile[] {
  return chain.map((stem) => {
    const file = `${stem}-${fileSuffix[style]}.woff`;
    const family = stem.startsWith('cousine') ? 'cousine' : 'courier-prime';
    const name = `@fontsource/${family}/files/${file}`;
    return {
      name,
      get url() {
        const url = packedFileUrls()[`../../../node_modules/${name}`];
        if (url === undefined) throw new Error(`The packed face file ${name} is missing`);
        return url;
      },
    };
  });
}

/** Reads the bytes of a packed file. */
export type FaceFileLoader = (file: PackedFaceFile) => Promise<Uint8Array>;

const fetchFaceFile: FaceFileLoader = async (file) => {
  const response = await fetch(file.url);
  if (!response.ok) throw new Error(`The packed face file ${file.name} could not be read (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
};

const loaded = new Map<string, Promise<FontFile>>();

/**
 * The files of a face that the characters `needed` call for: the first file
 * always (it holds the missing glyph and the metrics), then each further file
 * while some needed character is in none of those before it. Files are read
 * once and kept.
 */
export async function faceFilesFor(style: PdfFaceStyle, needed: Iterable<string>, load: FaceFileLoader = fetchFaceFile): Promise<FontFile[]> {
  const open = (file: PackedFaceFile) => {
    let font = loaded.get(file.name);
    if (!font) {
      font = load(file).then(readFontFile);
      font.catch(() => loaded.delete(file.name));
      loaded.set(file.name, font);
    }
    return font;
  };
  let missing = [...new Set(needed)];
  const files: FontFile[] = [];
  for (const file of packedFaceFiles(style)) {
    if (files.length > 0 && missing.length === 0) break;
    const font = await open(file);
    const before = missing.length;
    missing = missing.filter((ch) => font.glyphOf(ch.codePointAt(0)!) === 0);
    if (files.length === 0 || missing.length < before) files.push(font);
  }
  return files;
}
