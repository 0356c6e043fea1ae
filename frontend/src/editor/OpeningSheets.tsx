import { createMemo, onMount, type Component } from 'solid-js';
import { editorRootStyle, scrollBoxStyle, type MeasuredLook } from './editorFrame';
import { modifierLabel } from './keyboard';
import type { OpeningPreview } from './openingPreview';
import { pageMetrics } from './layout/pageMetrics';
import { editorRowsPerPage } from './layout/pagination';
import { Sheet } from './Sheet';

/**
 * The first sheets of a long script, drawn as the editor draws them while
 * the editor itself is made; nothing here can be written in.
 */
export const OpeningSheets: Component<{ preview: OpeningPreview; look: MeasuredLook; reading: boolean }> = (props) => {
  const look = props.look;
  const metrics = createMemo(() => pageMetrics(look.settings(), look.charW()));
  const pagination = () => ({
    lines: props.preview.lines,
    pageCount: props.preview.pageCount,
    rowsPerPage: editorRowsPerPage,
    pageGapRows: metrics().gapRows,
    marks: props.preview.marks,
  });
  const label = modifierLabel(globalThis.navigator);
  onMount(() => look.measure());
  return (
    <div data-testid="script-opening" style={editorRootStyle(look.settings())}>
      <div style={scrollBoxStyle(look.settings())}>
        <look.Rulers />
        <Sheet
          look={look.settings}
          metrics={metrics}
          fontIsProportional={look.fontIsProportional}
          pagination={pagination}
          frames={() => props.preview.frames}
          caretElement={() => 0}
          sceneNumbers={() => props.preview.sceneNumbers}
          window={() => undefined}
          selection={() => undefined}
          caret={() => ({ x: 0, y: 0, height: 0 })}
          showCaret={() => false}
          reading={() => props.reading}
          modifierLabel={() => label}
        />
      </div>
    </div>
  );
};
