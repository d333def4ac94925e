// Presentations from other projects' published test data.
export const OUTSIDE_PPTX_DECKS = [
  { spec: 'pptx2json@0.0.10', file: 'fixtures/test.pptx' },
  { spec: 'docx4js@3.3.0', file: '__tests__/files/loader.pptx' },
];
