import './save_road.css';

// A failed save or conflict action, shown above the document without hiding it.
export function SaveNotice({ text }: { text: string }) {
  return (
    <div className="tiru-save-bar tiru-save-notice" role="alert" data-tiru-save-notice="">
      {text}
    </div>
  );
}
