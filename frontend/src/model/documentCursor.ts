import { codePointLength, codePointSlice, hasNoSurrogates } from './codePoints';
import {
  dropStrayMarkerLines,
  isColumnMarker,
  knowColumnRegions,
  positionOffMarker,
  strayMarkerIndexes,
  type ColumnRegion,
} from './columns';
import {
  carryListSections,
  columnRegionsOfList,
  spliceListSections,
  isEmptyColumnSection,
  locationAmong,
  newColumnSection,
  sectionExit,
  type ColumnLocation,
} from './columnSections';
import { pastedLines, selectionDeletion, upperCased } from './cursorEditing';
import { clampIndex, ElementList, frozenElement } from './elementList';
import {
  ElementPosition,
  isUpperCaseKind,
  positionBefore,
  samePosition,
  type ElementKind,
  type ScriptElement,
  type SelectionRange,
} from './elements';
import { nextKindOnEnter } from './enterTab';
import { trimWhitespaceEnd, trimWhitespaceStart } from './whitespace';
import { nextWordEnd, previousWordStart, wordRangeAt } from './words';

/**
 * The editable document of the writing surface: the script body as a list of
 * elements, held split around the focused element (the one with the caret),
 * with the caret and an optional selection anchor.
 *
 * The focused element is held as its kind and the text `left` and `right` of
 * the caret, so typing and deleting inside it touch only those two texts. The
 * other elements live in a persistent `ElementList`: elements are frozen
 * values shared between this cursor, its clones and whatever a caller read
 * from it. A clone costs a few fields, an edit copies only the chunk it
 * touches, and an element that did not change keeps its identity from one
 * read of `elements` to the next. Reading `elements` again before the
 * document changes answers the same array.
 *
 * Caret movement steps over the column markers of dual-dialogue sections;
 * editing never joins text into or out of a marker.
 */
export class DocumentCursor {
  /** The document; the slot at #index holds the focused element as it was when last stored. */
  #list: ElementList = emptyHeading;
  #index = 0;
  #kind: ElementKind = 'scene-heading';
  #left = '';
  #right = '';
  /** Code points in #left. */
  #leftLength = 0;
  /** The focused element as last built: the same object while kind and text are unchanged. */
  #focus: ScriptElement = emptyHeading.get(0);
  #anchor: ElementPosition | undefined = undefined;
  /** The array of #list's elements, built once per list. */
  #listArray: ListArray | undefined = undefined;
  /** The last small edit of a list whose array is known, from which the new list's array can be built. */
  #spliced: SplicedArray | undefined = undefined;
  /** The last answer of `elements` and the document it was built from. */
  #answer: ElementsAnswer | undefined = undefined;

  private constructor() {}

  /**
   * A cursor over the elements (one empty scene heading for an empty list),
   * caret at the offset of the element at `elementIndex`. The index is
   * clamped to the list and the offset to the element's text; the anchor's
   * index and offset are clamped the same way. The elements are shared, not
   * copied: they are values nobody changes.
   */
  static fromDocument(
    elements: readonly ScriptElement[],
    elementIndex = 0,
    offset = 0,
    anchor?: ElementPosition,
  ): DocumentCursor {
    const cursor = new DocumentCursor();
    cursor.setFromDocument(elements, elementIndex, offset, anchor);
    return cursor;
  }

  /**
   * An independent copy: changing either never shows in the other. The
   * arrays this cursor answered are not carried over, so that the undo
   * history's copies hold no arrays of the document.
   */
  clone(): DocumentCursor {
    const copy = new DocumentCursor();
    copy.#list = this.#list;
    copy.#index = this.#index;
    copy.#kind = this.#kind;
    copy.#left = this.#left;
    copy.#right = this.#right;
    copy.#leftLength = this.#leftLength;
    copy.#focus = this.#focus;
    copy.#anchor = this.#anchor;
    return copy;
  }

  /** Makes this cursor what `fromDocument` with the same arguments gives. */
  setFromDocument(
    elements: readonly ScriptElement[],
    elementIndex: number,
    offset: number,
    anchor: ElementPosition | undefined,
  ): void {
    const list = elements.length === 0 ? emptyHeading : ElementList.from(elements);
    this.#place(list, elementIndex, offset, anchor);
  }

  // ---- read members ----

  /** The focused element's kind. */
  get kind(): ElementKind {
    return this.#kind;
  }

  /** The focused element's text before the caret. */
  get left(): string {
    return this.#left;
  }

  /** The focused element's text after the caret. */
  get right(): string {
    return this.#right;
  }

  /** The fixed end of the selection; none when nothing is selected. */
  get anchor(): ElementPosition | undefined {
    return this.#anchor;
  }

  /** A new list of the elements ahead of the focused one. */
  get before(): ScriptElement[] {
    return this.#list.slice(0, this.#index);
  }

  /** A new list of the elements behind the focused one. */
  get after(): ScriptElement[] {
    return this.#list.slice(this.#index + 1);
  }

  /** The focused element's whole text. */
  get focusedText(): string {
    return this.#left + this.#right;
  }

  /** The caret's offset in code points. */
  get caretOffset(): number {
    return this.#leftLength;
  }

  /** The index of the focused element. */
  get elementIndex(): number {
    return this.#index;
  }

  /**
   * The document's elements (shared, frozen values). The same array until the
   * document changes; every change answers a new one and leaves the arrays
   * answered before as they were. Nobody changes an answered array: a caller
   * that needs to change one copies it.
   */
  get elements(): readonly ScriptElement[] {
    const focus = this.#focused();
    const last = this.#answer;
    if (last && last.list === this.#list && last.index === this.#index && last.focus === focus) return last.elements;
    const stored = this.#arrayOf(this.#list);
    let elements = stored;
    if (stored[this.#index] !== focus) {
      const copy = stored.slice();
      copy[this.#index] = focus;
      elements = copy;
    }
    const list = this.#list;
    const index = this.#index;
    this.#answer = { list, index, focus, elements };
    knowColumnRegions(elements, () => columnRegionsOfList(list, index, focus, () => stored));
    return elements;
  }

  /**
   * The document's elements as a persistent list, the focused element in its
   * slot: the same list until the document changes. A change answers a new
   * list that shares with the one before every chunk the change did not
   * touch, so a reader that follows the document from version to version
   * (`sharedEnds`) pays for what changed, not for the document's length.
   */
  get elementList(): ElementList {
    return this.#commit();
  }

  /** The caret position. */
  get caret(): ElementPosition {
    return new ElementPosition(this.#index, this.#leftLength);
  }

  /** The selection, start first; none without an anchor or when the anchor is the caret. */
  get selectionRange(): SelectionRange | undefined {
    const anchor = this.#anchor;
    if (!anchor) return undefined;
    const caret = this.caret;
    if (samePosition(anchor, caret)) return undefined;
    return positionBefore(anchor, caret) ? { start: anchor, end: caret } : { start: caret, end: anchor };
  }

  /** True when something is selected. */
  get hasSelection(): boolean {
    return this.selectionRange !== undefined;
  }

  /**
   * The selected text: lines joined with "\n"; a column section copied whole
   * keeps its marker lines, the markers of one copied in part are dropped.
   * Empty without a selection.
   */
  get selectedText(): string {
    const range = this.selectionRange;
    if (!range) return '';
    const { start, end } = range;
    if (start.element === end.element) {
      return codePointSlice(this.#elementAt(start.element).text, start.offset, end.offset);
    }
    const lines = [codePointSlice(this.#elementAt(start.element).text, start.offset)];
    for (let i = start.element + 1; i < end.element; i++) lines.push(this.#elementAt(i).text);
    lines.push(codePointSlice(this.#elementAt(end.element).text, 0, end.offset));
    return dropStrayMarkerLines(lines.join('\n'));
  }

  // ---- caret placement ----

  /** Puts the caret at the position (clamped, then moved off a column marker), keeping the anchor. */
  focus(position: ElementPosition): void {
    const list = this.#commit();
    let target = new ElementPosition(clampIndex(position.element, 0, list.length - 1), position.offset);
    if (isColumnMarker(list.get(target.element).text)) target = positionOffMarker(this.#arrayOf(list), target);
    this.#place(list, target.element, target.offset, this.#anchor);
  }

  /** Clears the selection and puts the caret at the position as `focus` does. */
  move(position: ElementPosition): void {
    this.#anchor = undefined;
    this.focus(position);
  }

  /** Re-splits the focused text at the offset (clamped to it); the anchor stays. */
  setCaretOffset(offset: number): void {
    const text = this.focusedText;
    const length = this.#leftLength + codePointLength(this.#right);
    const at = clampIndex(offset, 0, length);
    if (at === this.#leftLength) return;
    this.#left = codePointSlice(text, 0, at);
    this.#right = codePointSlice(text, at);
    this.#leftLength = at;
  }

  // ---- movement ----

  /** Collapses a selection to its start (true), else steps one code point left. */
  moveLeft(): boolean {
    const range = this.selectionRange;
    if (range) {
      this.focus(range.start);
      this.#anchor = undefined;
      return true;
    }
    this.#anchor = undefined;
    return this.stepLeft();
  }

  /** Collapses a selection to its end (true), else steps one code point right. */
  moveRight(): boolean {
    const range = this.selectionRange;
    if (range) {
      this.focus(range.end);
      this.#anchor = undefined;
      return true;
    }
    this.#anchor = undefined;
    return this.stepRight();
  }

  /** Caret to the start of the focused element. */
  moveToLineStart(): void {
    this.#anchor = undefined;
    this.setCaretOffset(0);
  }

  /** Caret to the end of the focused element. */
  moveToLineEnd(): void {
    this.#anchor = undefined;
    this.setCaretOffset(Infinity);
  }

  /** Caret to the start of the word before it, or into the previous element at the element's start. */
  moveWordLeft(): void {
    this.#anchor = undefined;
    this.#wordLeft();
  }

  /** Caret to the end of the word after it, or into the next element at the element's end. */
  moveWordRight(): void {
    this.#anchor = undefined;
    this.#wordRight();
  }

  /** Caret to the start of the document (off a leading marker). */
  moveToDocumentStart(): void {
    this.#anchor = undefined;
    this.focus(new ElementPosition(0, 0));
  }

  /** Caret to the end of the document (off a trailing marker). */
  moveToDocumentEnd(): void {
    this.#anchor = undefined;
    this.focus(new ElementPosition(this.#list.length - 1, Infinity));
  }

  // ---- selection ----

  /** Extends the selection one code point left; the step's result. */
  extendLeft(): boolean {
    this.#anchorHere();
    return this.stepLeft();
  }

  /** Extends the selection one code point right; the step's result. */
  extendRight(): boolean {
    this.#anchorHere();
    return this.stepRight();
  }

  /** Extends the selection to the start of the focused element. */
  extendToLineStart(): void {
    this.#anchorHere();
    this.setCaretOffset(0);
  }

  /** Extends the selection to the end of the focused element. */
  extendToLineEnd(): void {
    this.#anchorHere();
    this.setCaretOffset(Infinity);
  }

  /** Extends the selection as `moveWordLeft` moves. */
  extendWordLeft(): void {
    this.#anchorHere();
    this.#wordLeft();
  }

  /** Extends the selection as `moveWordRight` moves. */
  extendWordRight(): void {
    this.#anchorHere();
    this.#wordRight();
  }

  /** Extends the selection to the position, placed as `focus` places it. */
  extend(position: ElementPosition): void {
    this.#anchorHere();
    this.focus(position);
  }

  /** Clears the selection. */
  collapse(): void {
    this.#anchor = undefined;
  }

  /** Selects the whole document: caret at its end, anchor at (0, 0) even when a marker stands there. */
  selectAll(): void {
    this.moveToDocumentEnd();
    this.#anchor = new ElementPosition(0, 0);
  }

  /** Selects the whole focused element. */
  selectLine(): void {
    this.setCaretOffset(Infinity);
    this.#anchor = new ElementPosition(this.#index, 0);
  }

  /** Selects the word at the position; with no word there, the caret goes there and nothing is selected. */
  selectWord(position: ElementPosition): void {
    const list = this.#commit();
    const index = clampIndex(position.element, 0, list.length - 1);
    const { start, end } = wordRangeAt(list.get(index).text, position.offset);
    this.#place(list, index, end, start === end ? undefined : new ElementPosition(index, start));
  }

  // ---- steps ----

  /** One code point left, into the end of the previous element at offset 0; false when the caret could not move. */
  stepLeft(): boolean {
    if (this.#leftLength > 0) {
      const cut = lastPointStart(this.#left);
      this.#right = this.#left.slice(cut) + this.#right;
      this.#left = this.#left.slice(0, cut);
      this.#leftLength--;
      return true;
    }
    if (this.#index === 0) return false;
    const from = this.caret;
    this.#place(this.#commit(), this.#index - 1, Infinity, this.#anchor);
    this.skipMarkers(false);
    return !samePosition(from, this.caret);
  }

  /** One code point right, into the start of the next element at the end; false when the caret could not move. */
  stepRight(): boolean {
    if (this.#right !== '') {
      const cut = firstPointEnd(this.#right);
      this.#left += this.#right.slice(0, cut);
      this.#right = this.#right.slice(cut);
      this.#leftLength++;
      return true;
    }
    if (this.#index === this.#list.length - 1) return false;
    const from = this.caret;
    this.#place(this.#commit(), this.#index + 1, 0, this.#anchor);
    this.skipMarkers(true);
    return !samePosition(from, this.caret);
  }

  /**
   * With the caret on a column marker, moves it beyond the run of markers in
   * the given direction, else beyond the run in the other one; it stays when
   * the document holds nothing but markers.
   */
  skipMarkers(forward: boolean): void {
    if (!isColumnMarker(this.focusedText)) return;
    const list = this.#commit();
    for (const step of forward ? [1, -1] : [-1, 1]) {
      let i = this.#index + step;
      while (i >= 0 && i < list.length && isColumnMarker(list.get(i).text)) i += step;
      if (i >= 0 && i < list.length) {
        this.#place(list, i, step < 0 ? Infinity : 0, this.#anchor);
        return;
      }
    }
  }

  // ---- editing ----

  /** Inserts the text at the caret unchanged (no case change, no line splitting); the caret ends behind it. */
  insert(text: string): void {
    this.#anchor = undefined;
    if (text === '') return;
    const joinsPair = isHighSurrogate(this.#left.charCodeAt(this.#left.length - 1)) && isLowSurrogate(text.charCodeAt(0));
    this.#leftLength += (hasNoSurrogates(text) ? text.length : codePointLength(text)) - (joinsPair ? 1 : 0);
    this.#left += text;
  }

  /**
   * Deletes the code point before the caret; at an element's start merges it
   * into the previous element, which keeps its kind. Next to a column marker
   * only an empty section is removed. True when the document changed.
   */
  deleteBackward(): boolean {
    this.#anchor = undefined;
    if (this.#leftLength > 0) {
      this.#left = this.#left.slice(0, lastPointStart(this.#left));
      this.#leftLength--;
      return true;
    }
    if (this.#index === 0) return false;
    const list = this.#commit();
    const previous = list.get(this.#index - 1);
    if (isColumnMarker(previous.text)) return this.backspaceAtColumnMarkerBoundary();
    if (isColumnMarker(this.focusedText)) return false;
    const right = this.#right;
    this.#place(this.#splice(this.#index, 1), this.#index - 1, Infinity, undefined);
    this.#right = right;
    return true;
  }

  /**
   * Deletes the code point after the caret; at an element's end merges the
   * next element into this one, which keeps its kind. Nothing changes at the
   * document's end or beside a column marker. True when the document changed.
   */
  deleteForward(): boolean {
    this.#anchor = undefined;
    if (this.#right !== '') {
      this.#right = this.#right.slice(firstPointEnd(this.#right));
      return true;
    }
    if (this.#index === this.#list.length - 1) return false;
    const next = this.#list.get(this.#index + 1);
    if (isColumnMarker(next.text) || isColumnMarker(this.#left)) return false;
    this.#list = this.#splice(this.#index + 1, 1);
    this.#right = next.text;
    return true;
  }

  /** Deletes back to the start of the word before the caret; at an element's start as `deleteBackward`. */
  deleteWordBackward(): boolean {
    if (this.#left === '') return this.deleteBackward();
    this.#anchor = undefined;
    const at = previousWordStart(this.#leftLength, this.#left);
    this.#left = codePointSlice(this.#left, 0, at);
    this.#leftLength = at;
    return true;
  }

  /**
   * Splits the focused element at the caret: the text before stays in an
   * element of the current kind, the text after starts a new element of the
   * kind Enter creates, with the caret at its start.
   */
  splitLine(): void {
    this.#anchor = undefined;
    const kind = nextKindOnEnter(this.#kind);
    const upper = this.#elementOf(this.#kind, this.#left);
    const lower = frozenElement(kind, this.#right);
    this.#list = this.#splice(this.#index, 1, [upper, lower]);
    this.#index++;
    this.#kind = kind;
    this.#left = '';
    this.#leftLength = 0;
    this.#focus = lower;
  }

  /**
   * Cuts the focused element at the caret into its trimmed halves (an empty
   * half is dropped) around a new element of the given kind holding
   * `leftText` and `rightText` with the caret between them.
   */
  openElementAtCaret(kind: ElementKind, leftText: string, rightText: string): void {
    this.#anchor = undefined;
    const head = trimWhitespaceEnd(this.#left);
    const tail = trimWhitespaceStart(this.#right);
    const opened = frozenElement(kind, leftText + rightText);
    const replacement = [opened];
    if (head !== '') replacement.unshift(frozenElement(this.#kind, head));
    if (tail !== '') replacement.push(frozenElement(this.#kind, tail));
    this.#list = this.#splice(this.#index, 1, replacement);
    if (head !== '') this.#index++;
    this.#kind = kind;
    this.#left = leftText;
    this.#right = rightText;
    this.#leftLength = codePointLength(leftText);
    this.#focus = opened;
  }

  /** Changes the focused element's kind; the kinds written in capitals upper-case its text. The anchor stays. */
  setKind(kind: ElementKind): void {
    this.#kind = kind;
    if (!isUpperCaseKind(kind)) return;
    this.#left = upperCased(this.#left);
    this.#right = upperCased(this.#right);
    this.#leftLength = codePointLength(this.#left);
  }

  /** Replaces the focused element's text, caret at its end; the kind stays. */
  replaceFocusedText(text: string): void {
    this.#anchor = undefined;
    this.#left = text;
    this.#right = '';
    this.#leftLength = codePointLength(text);
  }

  /**
   * Deletes the selection: its first and last elements are joined and
   * everything between goes, with every column section it reaches into from
   * outside one column. False without a selection.
   */
  deleteSelection(): boolean {
    const range = this.selectionRange;
    if (!range) return false;
    const list = this.#commit();
    const { lo, hi, joined, caretOffset } = selectionDeletion(this.#arrayOf(list), range);
    this.#place(list.splice(lo, hi - lo + 1, [joined]), lo, caretOffset, undefined);
    return true;
  }

  /**
   * Pastes a text of any number of lines at the caret, replacing the
   * selection: the first line joins the focused element, every further line
   * starts an element of the kind Enter creates, and the text after the caret
   * ends up behind the last line. Column markers that would nest a section
   * or belong to none are dropped.
   */
  insertMultiline(text: string): void {
    this.deleteSelection();
    this.#anchor = undefined;
    const lines = pastedLines(text, this.isInColumnSection);
    if (this.#left !== '' && isColumnMarker(lines[0])) this.splitLine();
    this.insert(lines[0]);
    for (let i = 1; i < lines.length; i++) {
      this.splitLine();
      this.insert(lines[i]);
    }
    if (this.#right !== '' && isColumnMarker(this.#left)) this.splitLine();
    this.repairColumns();
  }

  // ---- dual-dialogue column sections ----

  /** Where the element at the index stands in a column section; none outside every section. */
  columnLocationOf(index: number): ColumnLocation | undefined {
    const list = this.#list;
    return locationAmong(columnRegionsOfList(list, this.#index, this.#focused(), () => this.#arrayOf(list)), index);
  }

  /** Where the caret's element stands in a column section. */
  get columnLocation(): ColumnLocation | undefined {
    return this.columnLocationOf(this.#index);
  }

  /** True when the caret's element lies in a column section, a marker included. */
  get isInColumnSection(): boolean {
    return this.columnLocation !== undefined;
  }

  /**
   * Inserts a new section after the caret's element, or after the end of the
   * section the caret is in (sections never nest), with the caret in its
   * left column's empty cue.
   */
  insertColumnSection(): void {
    const list = this.#commit();
    const location = this.columnLocation;
    const point = location ? Math.min(location.region.endIndex, list.length - 1) : this.#index;
    this.#place(list.splice(point + 1, 0, newColumnSection()), point + 2, 0, undefined);
  }

  /** From the left column to the start of the right one; from the right column or a marker, out below. */
  columnRight(): void {
    const location = this.columnLocation;
    if (!location) return;
    if (location.side === 'left') this.move(new ElementPosition(location.region.sepIndex + 1, 0));
    else this.exitColumnBelow(location.region);
  }

  /** From the right column to the start of the left one; from the left column or a marker, out below. */
  columnLeft(): void {
    const location = this.columnLocation;
    if (!location) return;
    if (location.side === 'right') this.move(new ElementPosition(location.region.startIndex + 1, 0));
    else this.exitColumnBelow(location.region);
  }

  /** Leaves the section the caret is in below it. */
  exitColumnSection(): void {
    this.exitColumnSectionAt(this.#index);
  }

  /** Leaves the section holding the element at the index below it; nothing outside every section. */
  exitColumnSectionAt(index: number): void {
    const location = this.columnLocationOf(index);
    if (location) this.exitColumnBelow(location.region);
  }

  /**
   * Leaves the section below: a section with text in both columns stays, one
   * with at most one such column dissolves into it. The caret goes to the
   * empty action below, which is added unless one is already there.
   */
  exitColumnBelow(region: ColumnRegion): void {
    const current = this.#commit();
    const exit = sectionExit(this.#arrayOf(current), region);
    let list = current.splice(exit.from, exit.count, exit.kept);
    const target = Math.min(Math.max(0, exit.target), list.length);
    const there = target < list.length ? list.get(target) : undefined;
    if (!(there && there.kind === 'action' && there.text === '')) list = list.splice(target, 0, [frozenElement('action', '')]);
    this.#place(list, target, 0, undefined);
  }

  /** Backspace beside a marker: removes the section around the caret when it is empty (true), else nothing. */
  backspaceAtColumnMarkerBoundary(): boolean {
    const region = this.enclosingEmptyColumnSection();
    if (!region) return false;
    this.removeColumnSection(region);
    return true;
  }

  /** The section the caret's column lies in when all its elements are markers or exactly empty. */
  enclosingEmptyColumnSection(): ColumnRegion | undefined {
    const location = this.columnLocation;
    if (!location || location.side === undefined) return undefined;
    return isEmptyColumnSection(this.elements, location.region) ? location.region : undefined;
  }

  /** Removes the section, markers included, with the caret at the start of what follows it. */
  removeColumnSection(region: ColumnRegion): void {
    const current = this.#commit();
    const from = clampIndex(region.startIndex, 0, current.length - 1);
    const last = clampIndex(region.endIndex, from, current.length - 1);
    let list = current.splice(from, last - from + 1);
    if (list.length === 0) list = emptyAction();
    this.#place(list, from, 0, undefined);
  }

  /**
   * Removes every marker that belongs to no complete section; the caret keeps
   * its place in the text. False when there was none.
   */
  repairColumns(): boolean {
    let list = this.#commit();
    const stray = strayMarkerIndexes(this.#arrayOf(list));
    if (stray.length === 0) return false;
    const ownRemoved = stray.includes(this.#index);
    const index = this.#index - stray.filter((i) => i < this.#index).length;
    for (let k = stray.length - 1; k >= 0; k--) list = list.splice(stray[k], 1);
    if (list.length === 0) list = emptyAction();
    this.#place(list, index, ownRemoved ? 0 : this.#leftLength, undefined);
    return true;
  }

  // ---- internals ----

  #anchorHere(): void {
    if (!this.#anchor) this.#anchor = this.caret;
  }

  #wordLeft(): void {
    if (this.#left === '') this.stepLeft();
    else this.setCaretOffset(previousWordStart(this.#leftLength, this.focusedText));
  }

  #wordRight(): void {
    if (this.#right === '') this.stepRight();
    else this.setCaretOffset(nextWordEnd(this.#leftLength, this.focusedText));
  }

  /** The element of that kind and text: the focused one as last built when it matches, else a new one. */
  #elementOf(kind: ElementKind, text: string): ScriptElement {
    const last = this.#focus;
    return last.kind === kind && last.text === text ? last : frozenElement(kind, text);
  }

  #focused(): ScriptElement {
    return (this.#focus = this.#elementOf(this.#kind, this.#left + this.#right));
  }

  #elementAt(index: number): ScriptElement {
    return index === this.#index ? this.#focused() : this.#list.get(clampIndex(index, 0, this.#list.length - 1));
  }

  /** The list's elements as an array, built once per list. */
  #arrayOf(list: ElementList): readonly ScriptElement[] {
    if (this.#listArray?.list !== list) {
      const edit = this.#spliced;
      const elements =
        edit?.list === list
          ? edit.base.slice(0, edit.start).concat(edit.items, edit.base.slice(edit.start + edit.count))
          : list.toArray();
      this.#listArray = { list, elements };
      this.#spliced = undefined;
    }
    return this.#listArray.elements;
  }

  /**
   * The list with `count` elements from `start` replaced by `items` (a small
   * edit at the caret: both within the list). Its array and its sections
   * follow from the current list's where those are known.
   */
  #splice(start: number, count: number, items: readonly ScriptElement[] = []): ElementList {
    const from = this.#list;
    const to = from.splice(start, count, items);
    // The array is built only when it is read: a paste splits line after line without reading.
    const base = this.#listArray?.list === from ? this.#listArray.elements : undefined;
    this.#spliced = base && { list: to, base, start, count, items };
    spliceListSections(from, to, start, count, items);
    return to;
  }

  /** The document with the focused element stored in its slot. */
  #commit(): ElementList {
    const stored = this.#list.set(this.#index, this.#focused());
    carryListSections(this.#list, stored, this.#index, this.#focus);
    const last = this.#answer;
    // The answered array already holds the focused element in its slot: it is the new list's array.
    if (stored !== this.#list && last && last.list === this.#list && last.index === this.#index && last.focus === this.#focus) {
      this.#listArray = { list: stored, elements: last.elements };
      this.#answer = { ...last, list: stored };
    }
    return (this.#list = stored);
  }

  /** Focuses the element at the index (clamped) with the caret at the offset (clamped); the anchor is clamped too. */
  #place(list: ElementList, index: number, offset: number, anchor: ElementPosition | undefined): void {
    const at = clampIndex(index, 0, list.length - 1);
    const element = list.get(at);
    const length = codePointLength(element.text);
    const split = clampIndex(offset, 0, length);
    this.#list = list;
    this.#index = at;
    this.#kind = element.kind;
    this.#focus = element;
    this.#left = split === length ? element.text : codePointSlice(element.text, 0, split);
    this.#right = split === length ? '' : codePointSlice(element.text, split);
    this.#leftLength = split;
    this.#anchor = anchor && clampPosition(list, anchor);
  }
}

interface ListArray {
  readonly list: ElementList;
  readonly elements: readonly ScriptElement[];
}

interface SplicedArray {
  /** The list the edit made. */
  readonly list: ElementList;
  /** The array of the list it was made to. */
  readonly base: readonly ScriptElement[];
  readonly start: number;
  readonly count: number;
  readonly items: readonly ScriptElement[];
}

interface ElementsAnswer extends ListArray {
  readonly index: number;
  readonly focus: ScriptElement;
}

const emptyHeading = ElementList.from([frozenElement('scene-heading', '')]);

function emptyAction(): ElementList {
  return ElementList.from([frozenElement('action', '')]);
}

/** The position with its index clamped to the list and its offset to that element's text; the same object when valid. */
function clampPosition(list: ElementList, position: ElementPosition): ElementPosition {
  const index = clampIndex(position.element, 0, list.length - 1);
  const offset = clampIndex(position.offset, 0, codePointLength(list.get(index).text));
  return index === position.element && offset === position.offset ? position : new ElementPosition(index, offset);
}

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/** The unit index where the text's last code point starts (a lone surrogate counts as one). */
function lastPointStart(text: string): number {
  const end = text.length;
  return end >= 2 && isLowSurrogate(text.charCodeAt(end - 1)) && isHighSurrogate(text.charCodeAt(end - 2)) ? end - 2 : end - 1;
}

/** The unit index where the text's first code point ends. */
function firstPointEnd(text: string): number {
  return text.length >= 2 && isHighSurrogate(text.charCodeAt(0)) && isLowSurrogate(text.charCodeAt(1)) ? 2 : 1;
}
