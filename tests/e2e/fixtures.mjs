// Small scripts the end-to-end suites open; the desktop workflow's unit tests share some of them.

/** One scene as a Final Draft file, as another program writes it. */
export const fdxScript = `<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
  <Content>
    <Paragraph Type="Scene Heading"><Text>INT. KITCHEN - NIGHT</Text></Paragraph>
    <Paragraph Type="Action"><Text>Ann waits by the door.</Text></Paragraph>
  </Content>
</FinalDraft>
`;

/**
 * The lines of a scene as another program writes it, to be joined with CRLF: a note, dual
 * dialogue, a scene-number mark and centred text, each of which a save must leave as it was.
 */
export const otherProgramSceneLines = [
  'INT. HOUSE - DAY #1#',
  '',
  'Ann waits. [[check the door]]',
  '',
  'ANN',
  'Hello?',
  '',
  'BOB ^',
  'Here.',
  '',
  '>THE END<',
  '',
];
