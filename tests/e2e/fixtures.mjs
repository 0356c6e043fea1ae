// Small scripts the end-to-end suites open.

/** One scene as a Final Draft file, as another program writes it. */
export const fdxScript = `<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<FinalDraft DocumentType="Script" Template="No" Version="5">
  <Content>
    <Paragraph Type="Scene Heading"><Text>INT. KITCHEN - NIGHT</Text></Paragraph>
    <Paragraph Type="Action"><Text>Ann waits by the door.</Text></Paragraph>
  </Content>
</FinalDraft>
`;
