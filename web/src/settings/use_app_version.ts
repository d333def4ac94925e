import { useEffect, useState } from 'react';
import { appInfo } from '../bridge/plugins';

// The application's version, asked once; empty while unknown or when the call fails.
export function useAppVersion(): string {
  const [version, setVersion] = useState('');
  useEffect(() => {
    let current = true;
    appInfo.version().then(
      (value) => current && setVersion(typeof value === 'string' ? value : ''),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  return version;
}
