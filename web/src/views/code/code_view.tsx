import { Annotation, Compartment, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useEffect, useRef } from 'react';
import { useReadyNextFrame } from '../ready_next_frame';
import { useViewScrollRestore } from '../scroll_restore';
import { useReadingCopy } from '../reading_copy';
import { codeTheme, useLightSkin } from './code_theme';
import { baseSetup, editability } from './editor_setup';
import { loadLanguage } from './language_by_name';
import './code_view.css';

export interface CodeViewProps {
  value: string;
  onChange?(text: string): void;
  // Instead of `onChange`: told of each edit at once, with a way to read the text when it is
  // needed, so that typing into a large file copies nothing per key.
  onEdit?(read: () => string): void;
  // The path; its name chooses the language.
  filename: string;
  editable?: boolean;
  onReady?(): void;
}

// Changes that come from the props, not from the user.
const fromProps = Annotation.define<boolean>();

// Text, code and configuration files in the code editor, highlighted by file name.
export function CodeView({ value, onChange, onEdit, filename, editable = false, onReady }: CodeViewProps) {
  const container = useRef<HTMLDivElement>(null);
  useViewScrollRestore(filename, container);
  const view = useRef<EditorView | null>(null);
  const compartments = useRef({ language: new Compartment(), theme: new Compartment(), editable: new Compartment() });
  // The text the editor last held, so that echoes of its own edits are not compared in full.
  const shownText = useRef(value);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  const onEditRef = useRef(onEdit);
  onEditRef.current = onEdit;
  const light = useLightSkin();

  useEffect(() => {
    const { language, theme, editable: editableSlot } = compartments.current;
    // Still answers after the view is gone: its last state stays readable.
    const read = () => {
      shownText.current = created.state.doc.toString();
      return shownText.current;
    };
    const created: EditorView = new EditorView({
      parent: container.current!,
      state: EditorState.create({
        doc: value,
        extensions: [
          baseSetup(),
          language.of([]),
          theme.of(codeTheme(light)),
          editableSlot.of(editability(editable)),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged || update.transactions.some((tr) => tr.annotation(fromProps))) return;
            if (onEditRef.current) return onEditRef.current(read);
            onChangeRef.current?.(read());
          }),
        ],
      }),
    });
    view.current = created;
    return () => {
      created.destroy();
      view.current = null;
    };
    // The editor is made once; later prop changes are dispatched below.
  }, []);

  useEffect(() => {
    const current = view.current;
    if (!current || shownText.current === value) return;
    shownText.current = value;
    current.dispatch({ changes: { from: 0, to: current.state.doc.length, insert: value }, annotations: fromProps.of(true) });
  }, [value]);

  useEffect(() => {
    view.current?.dispatch({ effects: compartments.current.editable.reconfigure(editability(editable)) });
  }, [editable]);

  useEffect(() => {
    view.current?.dispatch({ effects: compartments.current.theme.reconfigure(codeTheme(light)) });
  }, [light]);

  useEffect(() => {
    const slot = compartments.current.language;
    view.current?.dispatch({ effects: slot.reconfigure([]) });
    let current = true;
    void loadLanguage(filename).then((extension) => {
      if (current && extension) view.current?.dispatch({ effects: slot.reconfigure(extension) });
    });
    return () => {
      current = false;
    };
  }, [filename]);

  useReadingCopy(container, !editable);
  useReadyNextFrame(onReady, [filename, value]);

  return (
    <div
      ref={container}
      className="tiru-code-view"
      data-tiru-view="CodeView"
      data-reading-copy={editable ? 'editing' : 'supported'}
    />
  );
}
