// JSON files as YAML.
import { dump } from 'js-yaml';

export function jsonToYaml(json: string): string {
  return dump(JSON.parse(json), { indent: 2, lineWidth: 100, noRefs: true });
}
