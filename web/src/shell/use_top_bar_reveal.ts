import { useEffect, useState, type RefObject } from 'react';
import { useMediaQuery } from './use_media_query';

// Whether the user is at the bar: the pointer inside its rectangle, or the focus inside it
// after arriving by the Tab key. Devices that cannot hover always count as there.
export function useTopBarReveal(bar: RefObject<HTMLElement | null>): boolean {
  const [pointerInside, setPointerInside] = useState(false);
  const [keyboardInside, setKeyboardInside] = useState(false);
  const cannotHover = useMediaQuery('(hover: none)');

  useEffect(() => {
    let byKeyboard = false;
    const inside = (target: EventTarget | null) => target instanceof Node && !!bar.current?.contains(target);
    const onPointerMove = (event: PointerEvent) => {
      const rect = bar.current?.getBoundingClientRect();
      setPointerInside(
        !!rect && event.clientX >= rect.left && event.clientX <= rect.right && event.clientY >= rect.top && event.clientY <= rect.bottom,
      );
    };
    const onBlur = () => setPointerInside(false);
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Tab') byKeyboard = true;
    };
    const onPointerDown = () => {
      byKeyboard = false;
      setKeyboardInside(false);
    };
    const onFocusIn = (event: FocusEvent) => setKeyboardInside(byKeyboard && inside(event.target));
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('blur', onBlur);
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('focusin', onFocusIn);
    return () => {
      window.removeEventListener('pointermove', onPointerMove);
      window.removeEventListener('blur', onBlur);
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('focusin', onFocusIn);
    };
  }, [bar]);

  return pointerInside || keyboardInside || cannotHover;
}
