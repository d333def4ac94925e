import { MAX_CUSTOM_SKINS, newCustomSkinId, type CustomSkin } from './custom_skins';
import { DEFAULT_SKIN, SOFT_UI_SKIN, type SkinManager } from './skin_manager';
import { validateSkin } from './validate_skin';

export interface SkinCommand {
  action?: unknown;
  skin?: unknown;
  id?: unknown;
}

const quoted = (value: unknown) => `"${String(value)}"`;

function listAnswer(manager: SkinManager) {
  const skins = manager.customSkins();
  return {
    current: manager.readPrefs(skins).skin,
    skins: [
      { id: DEFAULT_SKIN, name: '默认', builtin: true },
      { id: SOFT_UI_SKIN, name: '新拟态', builtin: true },
      ...skins,
    ],
    canUndo: manager.canUndo(),
  };
}

function applySkin(manager: SkinManager, given: unknown, uuid?: () => string) {
  const checked = validateSkin(given);
  if (!checked.ok) throw new Error('皮肤没通过检查：' + checked.errors.map((error) => `\n- ${error}`).join(''));
  const skins = manager.customSkins();
  const same = skins.findIndex((entry) => entry.name === checked.skin.name);
  let stored: CustomSkin;
  if (same >= 0) {
    stored = { id: skins[same]!.id, ...checked.skin };
    skins[same] = stored;
  } else {
    if (skins.length >= MAX_CUSTOM_SKINS) {
      throw new Error(`「我的皮肤」最多 ${MAX_CUSTOM_SKINS} 个，先用 tiru skin delete <id> 去掉不用的`);
    }
    stored = { id: newCustomSkinId(uuid), ...checked.skin };
    skins.push(stored);
  }
  manager.storeCustomSkins(skins);
  manager.change({ ...manager.readPrefs(skins), skin: stored.id }, 'agent');
  return { applied: stored.id, name: stored.name, skin: stored, note: '已经生效。用户不满意时：tiru skin undo 换回上一个。' };
}

function useSkin(manager: SkinManager, id: unknown) {
  const skins = manager.customSkins();
  const known = id === DEFAULT_SKIN || id === SOFT_UI_SKIN || skins.some((entry) => entry.id === id);
  if (!known) throw new Error(`没有 id 为 ${quoted(id)} 的皮肤，先 tiru skin list 看看`);
  manager.change({ ...manager.readPrefs(skins), skin: id as string }, 'agent');
  return { using: id as string, name: manager.displayName(id as string, 'zh', skins) };
}

function undoSkin(manager: SkinManager) {
  if (!manager.undo('agent')) throw new Error('没有可以撤销的换肤');
  const using = manager.readPrefs().skin;
  return { using, name: manager.displayName(using, 'zh') };
}

function deleteSkin(manager: SkinManager, id: unknown) {
  const deleted = typeof id === 'string' && id.startsWith('custom:') && manager.deleteCustomSkin(id, 'agent');
  if (!deleted) throw new Error(`只能去掉「我的皮肤」里的皮肤；没有 ${quoted(id)}`);
  return { deleted: id, ...listAnswer(manager) };
}

// The agent's skin command (list, apply, use, undo, delete); a refusal throws its text.
export function runSkinCommand(manager: SkinManager, command: SkinCommand, uuid?: () => string): object {
  const action = command.action ?? 'list';
  switch (action) {
    case 'list':
      return listAnswer(manager);
    case 'apply':
      return applySkin(manager, command.skin, uuid);
    case 'use':
      return useSkin(manager, command.id);
    case 'undo':
      return undoSkin(manager);
    case 'delete':
      return deleteSkin(manager, command.id);
    default:
      throw new Error(`不认识的 skin 动作 ${quoted(action)}（可用：list / apply / use / undo / delete）`);
  }
}
