// What the items of the native menu do.
export interface MenuActions {
  newDocument(): void;
  openDialog(): void;
  save(): void;
  saveAs(): void;
  closeDocument(): void;
  quit(): void;
  toggleEdit(): void;
  toggleSource(): void;
  checkUpdate(): void;
}

const MENU_ITEMS: Readonly<Record<string, keyof MenuActions>> = {
  new: 'newDocument',
  open: 'openDialog',
  save: 'save',
  save_as: 'saveAs',
  close: 'closeDocument',
  quit_app: 'quit',
  toggle_edit: 'toggleEdit',
  toggle_source: 'toggleSource',
  check_update: 'checkUpdate',
};

// The payload of a "menu" event is the chosen item's id; unknown ids do nothing.
export function dispatchMenu(id: unknown, actions: MenuActions): void {
  if (typeof id !== 'string' || !Object.hasOwn(MENU_ITEMS, id)) return;
  actions[MENU_ITEMS[id]!]();
}
