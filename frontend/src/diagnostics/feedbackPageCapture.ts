/**
 * The page's capture function, handed to the feedback embed at its first mount: renders the
 * visible part of the document into a canvas with the packed page-capture library, so no
 * script comes from anywhere but the program's own assets.
 */
import html2canvas from 'html2canvas';
import type { PageCapture } from './feedbackWiring';

/** Renders what the window shows of `doc`, leaving out the elements `skip` accepts. */
export const capturePage: PageCapture = (doc, skip) => {
  const win = doc.defaultView ?? window;
  return html2canvas(doc.body, {
    x: win.scrollX,
    y: win.scrollY,
    width: win.innerWidth,
    height: win.innerHeight,
    windowWidth: win.innerWidth,
    windowHeight: win.innerHeight,
    scale: 1,
    logging: false,
    ignoreElements: skip,
  });
};
