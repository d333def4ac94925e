import { useState } from 'react';
import { DebugLog } from '../../debug/debug_log';
import { baseName, extensionOf } from '../../documents/paths';
import { hostFacts, isTouchAppleDevice, type DocumentPlatform } from '../../documents/platform';
import type { Lookup } from '../../i18n/translate';
import type { ViewProps } from '../view_contract';
import { useContextMenu, ViewContextMenu } from '../view_context_menu';
import { EditToolbar } from './edit_toolbar';
import { canSaveInPlace, isEditable } from './image_formats';
import { LabelInput } from './label_input';
import { OcrPanel } from './ocr_panel';
import type { Size } from './painted_size';
import { labelFontSize, type LabelColour, type LabelSize } from './text_label';
import { usePictureEdits } from './use_picture_edits';
import { DECODE_FAILED, usePictureSource } from './use_picture_source';
import { useTextRecognition } from './use_text_recognition';
import { ZoomablePicture } from './zoomable_picture';
import './image_view.css';

export interface ImageViewProps extends ViewProps {
  maxZoom: number;
  platform: DocumentPlatform;
  t: Lookup;
}

const TIFF = new Set(['tif', 'tiff']);

// One picture: shown fitted or at its own pixels, with simple edits and text recognition.
export function ImageView(props: ImageViewProps) {
  const { path, generation, t, platform, onReadyError } = props;
  const source = usePictureSource(path, generation, onReadyError);
  const [decodeFailed, setDecodeFailed] = useState<string | null>(null);
  const menu = useContextMenu();
  const failed = source.status === 'failed' || (source.status === 'ready' && decodeFailed === source.url);
  let body;
  if (failed) {
    const windowsTiff = platform === 'windows' && TIFF.has(extensionOf(path));
    body = (
      <div className="tiru-image-failed" role="alert">
        <div className="tiru-image-failed-icon">🖼️</div>
        <p>{t(windowsTiff ? 'tiffWinFailed' : 'imageFailed')}</p>
        <p className="tiru-muted">{windowsTiff ? t('tiffWinHint') : baseName(path)}</p>
      </div>
    );
  } else if (source.status === 'loading') {
    body = <div className="tiru-image-loading tiru-muted">…</div>;
  } else {
    const url = source.url;
    body = (
      <ShownImage
        {...props}
        originalUrl={url}
        dpi={source.dpi}
        onDecodeFailed={() => {
          DebugLog('image FAILED:', path, DECODE_FAILED);
          setDecodeFailed(url);
          onReadyError?.(DECODE_FAILED);
        }}
      />
    );
  }
  return (
    <div className="tiru-image-view" data-tiru-view="ImageView" onContextMenu={menu.open}>
      {body}
      {menu.at && <ViewContextMenu path={path} platform={platform} t={t} at={menu.at} onClose={menu.close} />}
    </div>
  );
}

interface ShownImageProps extends ImageViewProps {
  originalUrl: string;
  dpi: number | null;
  onDecodeFailed(): void;
}

function ShownImage(props: ShownImageProps) {
  const { path, generation, zoom = 1, maxZoom, onZoomBy, onZoomReset, onReady, onDirty, onClean, platform, t } = props;
  const editable = isEditable(path) && !isTouchAppleDevice(hostFacts(), false);
  const edits = usePictureEdits({ path, originalUrl: props.originalUrl, t, onDirty, onClean });
  const recognition = useTextRecognition(path, platform === 'windows' ? 2500 : 6000, t);
  const [textMode, setTextMode] = useState(false);
  const [size, setSize] = useState<LabelSize>('m');
  const [colour, setColour] = useState<LabelColour>('#e5484d');
  const [input, setInput] = useState<{ x: number; y: number } | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [shown, setShown] = useState<{ natural: Size; reported: boolean } | null>(null);

  const pictureShown = (natural: Size) => {
    setShown((previous) => {
      if (!previous?.reported) {
        DebugLog('image OK:', path, `${natural.width}x${natural.height}`, generation);
        onReady?.();
      }
      return { natural, reported: true };
    });
  };

  const labelInput =
    input && shown ? (
      <LabelInput
        x={input.x}
        y={input.y}
        fontSize={labelFontSize(shown.natural.width, shown.natural.height, size) * pictureScale(shown.natural)}
        colour={colour}
        t={t}
        onCancel={() => setInput(null)}
        onDone={(text) => {
          setInput(null);
          edits.addLabel({ x: input.x, y: input.y, text, colour, size });
        }}
      />
    ) : null;

  return (
    <>
      <ZoomablePicture
        src={edits.shownUrl}
        dpi={props.dpi}
        zoom={zoom}
        maxZoom={maxZoom}
        onZoomBy={onZoomBy}
        onZoomReset={onZoomReset}
        t={t}
        onShown={pictureShown}
        onFailed={props.onDecodeFailed}
        onPictureClick={textMode ? (point) => setInput(point) : undefined}
        overlay={labelInput}
        cursor={textMode ? 'text' : undefined}
      />
      <EditToolbar
        t={t}
        edits={editable ? edits : null}
        saveInPlace={canSaveInPlace(path)}
        textMode={textMode}
        onTextMode={(on) => {
          setTextMode(on);
          setInput(null);
        }}
        size={size}
        onSize={setSize}
        colour={colour}
        onColour={setColour}
        recognising={recognition.state.status === 'running'}
        onRecognise={() => void recognition.recognise(edits.newestEntry())}
        confirming={confirming}
        onConfirm={setConfirming}
      />
      <OcrPanel state={recognition.state} t={t} onClose={recognition.close} />
    </>
  );
}

// CSS pixels per source pixel of the shown picture.
function pictureScale(natural: Size): number {
  const box = document.querySelector<HTMLElement>('.tiru-image-view [data-picture-box]');
  return box ? box.getBoundingClientRect().width / natural.width : 1;
}
