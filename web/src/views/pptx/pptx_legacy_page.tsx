import type { Lookup } from '../../i18n/translate';
import { fillPlaceholder } from '../../i18n/translate';
import type { LegacyPageSlide } from './pptx_open';

// A PowerPoint 97-2003 deck as its text and pictures, one card per slide.
export function PptxLegacyPage({ slides, t }: { slides: LegacyPageSlide[]; t: Lookup }) {
  return (
    <div className="tiru-pptx-legacy">
      <p className="tiru-pptx-note">{t('oldPptNote')}</p>
      {slides.map(({ texts, pictures }, index) => (
        <section key={index} className="tiru-pptx-legacy-slide">
          <div className="tiru-pptx-legacy-label">{fillPlaceholder(t('oldPptSlide'), 'n', index + 1)}</div>
          {texts[0] !== undefined && <h2 className="tiru-pptx-legacy-title">{texts[0]}</h2>}
          {texts.slice(1).map((text, at) => (
            <p key={at} className="tiru-pptx-legacy-text">
              {text}
            </p>
          ))}
          {pictures.map((url) => (
            <img key={url} className="tiru-pptx-legacy-picture" src={url} loading="lazy" alt="" />
          ))}
        </section>
      ))}
    </div>
  );
}
