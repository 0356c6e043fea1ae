/**
 * The first screen as it stands in the page's markup: the welcome screen of a first start,
 * painted before the page's script has run. It is a picture, not a screen: it takes no input
 * and names none of the screen's parts for tests, and the page takes it away as it renders
 * the real one in its place.
 */

/** The attribute that marks the first screen's markup in the page. */
export const firstScreenAttribute = 'data-first-screen';

/** The markup of the first screen, from the markup the page rendered at a first start. */
export function firstScreenMarkup(rendered: string): string {
  const markup = rendered.replace(/ data-testid="[^"]*"/g, '');
  const opening = /^<([a-z][a-z0-9-]*)/.exec(markup);
  if (!opening) throw new Error('the rendered first screen does not start with an element');
  return `<${opening[1]} ${firstScreenAttribute}="" inert=""${markup.slice(opening[0].length)}`;
}

/** Takes the first screen's markup out of `root`, as the real screen is rendered in its place. */
export function removeFirstScreen(root: ParentNode): void {
  root.querySelector(`[${firstScreenAttribute}]`)?.remove();
}
