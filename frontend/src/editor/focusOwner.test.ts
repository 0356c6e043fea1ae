// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { autoFocusAllowed, windowBlurKeepsMenus } from './focusOwner';

document.body.innerHTML = `
  <div data-keeps-focus><input id="find" /></div>
  <div data-bar-menu="settings"><input id="colour" type="color" data-keeps-open-on-blur /><input id="size" type="range" /></div>
  <textarea id="hidden"></textarea>`;
const at = (id: string) => document.getElementById(id);

test.each([
  ['the find field', 'find', false, false, false],
  ['the hidden input', 'hidden', false, false, true],
  ['a settings slider', 'size', false, false, true],
  ['nothing', null, false, false, true],
  ['nothing, in reading mode', null, true, false, false],
  ['nothing, with the title page open', null, false, true, false],
])('autofocus with %s focused', (_, id, reading, titlePageOpen, allowed) => {
  expect(autoFocusAllowed({ reading, titlePageOpen, active: id ? at(id) : document.body })).toBe(allowed);
});

test.each([
  ['colour', true],
  ['size', false],
  ['find', false],
])('window blur with #%s active keeps the menus: %s', (id, keeps) => {
  expect(windowBlurKeepsMenus(at(id))).toBe(keeps);
});
