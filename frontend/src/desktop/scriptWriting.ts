/**
 * What a save or an export writes: a file's own text with the writer's edits placed onto it,
 * or the whole script in the path's format. Packed as a part of its own, fetched once the
 * first screen is painted or at the first save, whichever comes first.
 */
export { writeFdx } from '../files/fdxExport';
export { savedContents } from './savedContents';
