import type { CloseAnswer } from '../documents/document_controller';

// What the window-close hook asks the rest of the page: one answer function and one test
// whether a close decision is on screen. None registered means "close" and "no".
let closeAnswer: (() => Promise<CloseAnswer>) | null = null;
let decisionPending: (() => boolean) | null = null;

export function registerCloseAnswer(answer: () => Promise<CloseAnswer>): () => void {
  closeAnswer = answer;
  return () => {
    if (closeAnswer === answer) closeAnswer = null;
  };
}

export function registerDecisionPendingTest(test: () => boolean): () => void {
  decisionPending = test;
  return () => {
    if (decisionPending === test) decisionPending = null;
  };
}

export function askCloseAnswer(): Promise<CloseAnswer> {
  return closeAnswer ? closeAnswer() : Promise.resolve('close');
}

export function isDecisionPending(): boolean {
  return decisionPending?.() ?? false;
}
