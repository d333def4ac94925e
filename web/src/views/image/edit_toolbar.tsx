import type { Lookup } from '../../i18n/translate';
import { LABEL_COLOURS, type LabelColour, type LabelSize } from './text_label';
import type { PictureEdits } from './use_picture_edits';
import { userOnly } from '../../agent/ui_controls';

export interface EditToolbarProps {
  t: Lookup;
  // Null for pictures that are not edited (only text recognition is offered).
  edits: PictureEdits | null;
  saveInPlace: boolean;
  textMode: boolean;
  onTextMode(on: boolean): void;
  size: LabelSize;
  onSize(size: LabelSize): void;
  colour: LabelColour;
  onColour(colour: LabelColour): void;
  recognising: boolean;
  onRecognise(): void;
  confirming: boolean;
  onConfirm(on: boolean): void;
}

const SIZE_KEYS = { s: 'imgSizeS', m: 'imgSizeM', l: 'imgSizeL' } as const;

export function EditToolbar(props: EditToolbarProps) {
  const { t, edits, saveInPlace, textMode, onTextMode, size, onSize, colour, onColour, recognising, onRecognise, confirming, onConfirm } = props;
  return (
    <div className="tiru-image-tools" data-picture-controls="">
      <div role="toolbar" aria-label={t('imgEditTools')}>
        {edits && (
          <>
            <button type="button" disabled={edits.busy} onClick={() => edits.rotate('left')}>
              {'↺ '}
              {t('imgRotateLeft')}
            </button>
            <button type="button" disabled={edits.busy} onClick={() => edits.rotate('right')}>
              {'↻ '}
              {t('imgRotateRight')}
            </button>
            <button type="button" aria-pressed={textMode} onClick={() => onTextMode(!textMode)}>
              {textMode ? t('imgTextDone') : t('imgAddText')}
            </button>
          </>
        )}
        <button type="button" disabled={recognising} onClick={onRecognise}>
          {t('imgCopyText')}
        </button>
        {edits?.canUndo && (
          <button type="button" disabled={edits.busy} onClick={edits.undo}>
            {t('imgUndo')}
          </button>
        )}
        {edits?.unsaved && (
          <>
            <span className="tiru-image-unsaved">
              {'● '}
              {t('imgUnsaved')}
            </span>
            {saveInPlace && (
              <button type="button" disabled={edits.busy} onClick={() => onConfirm(true)}>
                {t('imgSave')}
              </button>
            )}
            <button type="button" disabled={edits.busy} onClick={edits.saveAs}>
              {t('imgSaveAs')}
            </button>
          </>
        )}
      </div>
      {edits && confirming && (
        <div className="tiru-image-confirm" role="alertdialog" aria-label={t('imgSaveConfirm')}>
          <span>{t('imgSaveConfirm')}</span>
          <button
            type="button"
            {...userOnly}
            onClick={() => {
              onConfirm(false);
              edits.save();
            }}
          >
            {t('imgSaveOverwrite')}
          </button>
          <button type="button" onClick={() => onConfirm(false)}>
            {t('imgCancel')}
          </button>
        </div>
      )}
      {edits && textMode && (
        <div className="tiru-image-text-options">
          <span>{t('imgTextSize')}</span>
          {(['s', 'm', 'l'] as const).map((option) => (
            <button key={option} type="button" aria-pressed={size === option} onClick={() => onSize(option)}>
              {t(SIZE_KEYS[option])}
            </button>
          ))}
          <span>{t('imgTextColor')}</span>
          {LABEL_COLOURS.map((option) => (
            <button
              key={option}
              type="button"
              className="tiru-colour-swatch"
              aria-label={option}
              aria-pressed={colour === option}
              style={{ background: option }}
              onClick={() => onColour(option)}
            />
          ))}
          <span className="tiru-muted">{t('imgTextHint')}</span>
        </div>
      )}
      {edits?.notice && (
        <div className="tiru-image-notice" role="status">
          {edits.notice}
        </div>
      )}
    </div>
  );
}
