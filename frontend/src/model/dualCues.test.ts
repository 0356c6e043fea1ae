import { describe, expect, it } from 'vitest';
import { columnSeparatorMarker, columnsEndMarker, columnsStartMarker } from './columns';
import { makeElement, type ScriptElement } from './elements';
import { bodyFromElements, elementsFromBody } from './scriptText';

const shape = (elements: readonly ScriptElement[]) => elements.map((e) => `${e.kind}: ${e.text}`);

describe('dual dialogue written with "^"', () => {
  it.each([
    ['two speeches', 'BOB\nHi.\n\nALICE ^\nHello.', ['/* COLUMNS */', 'BOB', 'Hi.', '/* COLUMN */', 'ALICE ^', 'Hello.', '/* END COLUMNS */']],
    ['a speech with a parenthetical beside a forced cue', 'BOB\n(low)\nHi.\n\n@al ^\nYes.', ['/* COLUMNS */', 'BOB', '(low)', 'Hi.', '/* COLUMN */', 'al ^', 'Yes.', '/* END COLUMNS */']],
    ['a third "^" speech, which has no side left', 'A\nx\n\nB ^\ny\n\nC ^\nz', ['/* COLUMNS */', 'A', 'x', '/* COLUMN */', 'B ^', 'y', '/* END COLUMNS */', 'C ^', 'z']],
    ['a "^" speech after an action, which has no speech to stand beside', 'Rain.\n\nALICE ^\nHello.', ['Rain.', 'ALICE ^', 'Hello.']],
  ])('reads %s as a column section and writes it back as it was', (_name, body, texts) => {
    const elements = elementsFromBody(`x\n\n${body}`).slice(1);
    expect(elements.map((e) => e.text)).toEqual(texts);
    expect(bodyFromElements(elementsFromBody(`x\n\n${body}`))).toBe(`x\n\n${body}`);
  });

  it('keeps the markers of a section made in the editor, and of one whose sides are no longer one speech each', () => {
    const made = [
      makeElement('action', 'x'),
      makeElement('action', columnsStartMarker),
      makeElement('character', 'BOB'),
      makeElement('dialogue', 'Hi.'),
      makeElement('action', columnSeparatorMarker),
      makeElement('character', 'ALICE'),
      makeElement('dialogue', 'Hello.'),
      makeElement('action', columnsEndMarker),
    ];
    expect(bodyFromElements(made)).toContain(columnsStartMarker);
    // A "^" cue whose side also holds an action is no longer the "^" form.
    const widened = [...made.slice(0, 5), makeElement('character', 'ALICE ^'), makeElement('dialogue', 'Hello.'), makeElement('action', 'She goes.'), made[7]];
    const body = bodyFromElements(widened);
    expect(body).toContain(columnsStartMarker);
    expect(shape(elementsFromBody(body))).toEqual(shape(widened));
  });
});
