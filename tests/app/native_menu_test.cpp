/*
 * Checks how the program's own items are merged into a menu, how they are relabelled and how
 * accelerators are translated for GTK. Most tests build a menu with build_menu, flatten one level
 * of it to short strings with shape and compare the lists. Relabelling is tested directly through
 * set_menu_labels and also through the command of that name, which takes its labels as JSON. The
 * result of build_menu records which submenus it had to create, and relabelling depends on that
 * record.
 */
#include "app/windows/native_menu.h"

#include <gtest/gtest.h>

#include "app/windows/standard_menu.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using testing::CommandHarness;

// "id:text" for program items, "=text" for the framework's, "-" for separators.
std::vector<std::string> shape(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::item: out.push_back(entry.id + ":" + entry.text); break;
      case MenuEntry::Kind::predefined: out.push_back("=" + entry.text); break;
      case MenuEntry::Kind::separator: out.push_back("-"); break;
      // A submenu gives its title only; its entries need a call of their own.
      case MenuEntry::Kind::submenu: out.push_back("[" + entry.text + "]"); break;
    }
  }
  return out;
}

// The program's File entries in order. They come first in an existing File submenu and are the
// whole content of one that build_menu makes.
const std::vector<std::string> kFileItems = {"new:New", "open:Open\u2026", "save:Save", "save_as:Save As\u2026",
                                             "close:Close File"};

MenuLabels labels() {
  // Thirteen short texts in the order of MenuLabels::keys, all different, so that a label put on
  // the wrong item shows up.
  return {"F", "V", "E", "W", "H", "n", "o", "s", "sa", "c", "u", "te", "ts"};
}

Json labels_object() {
  Json object = Json::object();
  MenuLabels all = labels();
  // Pairs each key with the label at the same index, which gives the object form of the same
  // labels.
  for (std::size_t i = 0; i < MenuLabels::keys.size(); ++i) object[std::string(MenuLabels::keys[i])] = all.at(i);
  return object;
}

TEST(NativeMenu, ProgramItemsJoinTheStandardMenu) {
  AppMenuItems items = build_menu(standard_menu("Tiru"));
  const auto& top = items.menu.entries;
  EXPECT_EQ(shape(top), (std::vector<std::string>{"[Tiru]", "[File]", "[Edit]", "[View]", "[Window]"}));
  // The quit entry appears as the program's item quit_app, without the "=" of a framework entry.
  EXPECT_EQ(shape(top[0].entries), (std::vector<std::string>{"=About Tiru", "-",
                                                              "check_update:检查更新 (Check for Updates)", "-",
                                                              "quit_app:Quit Tiru"}));
  auto file = kFileItems;
  // The framework's own entry stays, moved behind the program's items and a separator.
  file.insert(file.end(), {"-", "=Close Window"});
  EXPECT_EQ(shape(top[1].entries), file);
  EXPECT_EQ(shape(top[3].entries),
            (std::vector<std::string>{"toggle_edit:预览 / 编辑", "toggle_source:HTML 源码", "-", "=Toggle Full Screen"}));
  // Unset because the menu already had both submenus and none was made.
  EXPECT_FALSE(items.file_submenu);
  EXPECT_FALSE(items.view_submenu);

  Menu menu = items.menu;
  EXPECT_EQ(find_menu_item(menu, "quit_app")->accelerator, "CmdOrCtrl+Q");
  EXPECT_EQ(find_menu_item(menu, "save_as")->accelerator, "CmdOrCtrl+Shift+S");
  EXPECT_EQ(find_menu_item(menu, "toggle_edit")->accelerator, "CmdOrCtrl+E");
  // Save is listed without a shortcut, which is an empty string and not a missing item.
  EXPECT_EQ(find_menu_item(menu, "save")->accelerator, "");
}

TEST(NativeMenu, MissingFileAndViewSubmenusAreMadeInTheirPlaces) {
  // Has neither File nor View, and a Help submenu that shows where the new ones go: at positions 1
  // and 2, with Help moved from 1 to 3. The system's quit entry becomes quit_app but keeps its
  // given text.
  Menu bare{{MenuEntry::submenu("App", {MenuEntry::builtin(PredefinedItem::quit, "退出 App")}),
             MenuEntry::submenu("Help", {})}};
  AppMenuItems items = build_menu(bare);
  const auto& top = items.menu.entries;
  EXPECT_EQ(shape(top), (std::vector<std::string>{"[App]", "[文件]", "[视图]", "[Help]"}));
  EXPECT_EQ(shape(top[1].entries), kFileItems);
  EXPECT_EQ(shape(top[2].entries), (std::vector<std::string>{"toggle_edit:预览 / 编辑", "toggle_source:HTML 源码"}));
  EXPECT_EQ(shape(top[0].entries),
            (std::vector<std::string>{"quit_app:退出 App", "-", "check_update:检查更新 (Check for Updates)"}));
  // Positions among the top entries, so 1 is the second one.
  EXPECT_EQ(items.file_submenu, 1u);
  EXPECT_EQ(items.view_submenu, 2u);
}

TEST(NativeMenu, QuitAndUpdateItemsNeedAnApplicationSubmenu) {
  struct Case {
    const char* name;
    Menu menu;
    // The entries of the first submenu, or the first entry itself when it is no submenu.
    std::vector<std::string> first;
  };
  // The separator before the update item appears only when something stands above it. Quit is
  // recognised by its predefined kind and not by its text, so "Quit now" stays as it is, and a
  // quit entry outside a submenu is left alone.
  const Case cases[] = {
      {"empty application menu: the update item alone", Menu{{MenuEntry::submenu("App", {})}},
       {"check_update:检查更新 (Check for Updates)"}},
      {"a program item named Quit is not the system's",
       Menu{{MenuEntry::submenu("App", {MenuEntry::item("x", "Quit now")})}},
       {"x:Quit now", "-", "check_update:检查更新 (Check for Updates)"}},
      {"first entry is no submenu", Menu{{MenuEntry::builtin(PredefinedItem::quit, "Quit")}}, {"=Quit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppMenuItems items = build_menu(c.menu);
    const MenuEntry& first = items.menu.entries.front();
    EXPECT_EQ(first.is_submenu() ? shape(first.entries) : shape({first}), c.first);
  }
}

TEST(NativeMenu, RelabellingChangesTheItemsAndOnlyTheSubmenusItMade) {
  struct Case {
    const char* name;
    Menu menu;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"framework's File and View keep their titles", standard_menu("Tiru"),
       {"[Tiru]", "[File]", "[Edit]", "[View]", "[Window]"}},
      {"own File and View submenus get the labels", Menu{{MenuEntry::submenu("App", {})}}, {"[App]", "[F]", "[V]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppMenuItems items = build_menu(c.menu);
    int redraws = 0;
    // Counts calls of the redraw hook; changing all the labels must lead to a single one.
    items.redraw = [&redraws](const Menu&) { ++redraws; };
    set_menu_labels(items, labels());
    // Titles change only where build_menu made the submenu: "[File]" stays in the first case,
    // while the second gets "[F]" and "[V]".
    EXPECT_EQ(shape(items.menu.entries), c.titles);
    EXPECT_EQ(redraws, 1);
    const std::pair<const char*, const char*> texts[] = {{"new", "n"},         {"open", "o"},         {"save", "s"},
                                                         {"save_as", "sa"},    {"close", "c"},        {"check_update", "u"},
                                                         {"toggle_edit", "te"}, {"toggle_source", "ts"}};
    for (auto [id, text] : texts) EXPECT_EQ(find_menu_item(items.menu, id)->text, text) << id;
  }
  AppMenuItems items = build_menu(standard_menu("Tiru"));
  set_menu_labels(items, labels());
  // Quit keeps its text when the other items are relabelled.
  EXPECT_EQ(find_menu_item(items.menu, "quit_app")->text, "Quit Tiru");
}

TEST(NativeMenu, SetMenuLabelsTakesAnObjectOrAnArrayOfThirteen) {
  Json array = Json::array();
  // Makes texts such as "save!", which differ from the default texts.
  for (const auto& key : MenuLabels::keys) array.push_back(std::string(key) + "!");
  Json extra = labels_object();
  extra["extra"] = 1;
  Json without_help = labels_object();
  without_help.erase("help");
  Json twelve = array;
  // One element short, to reach the length check instead of a check on an element.
  twelve.erase(twelve.end() - 1);
  Json not_text = labels_object();
  not_text["save"] = 5;

  struct Case {
    const char* name;
    Json labels;
    // No value means that the command must succeed.
    std::optional<std::string> error;
  };
  const std::string prefix = "invalid args `labels` for command `set_menu_labels`: ";
  const Case cases[] = {
      {"object with an extra key", extra, std::nullopt},
      {"array of thirteen", array, std::nullopt},
      {"array of twelve", twelve, prefix + "invalid length 12, expected 13 strings"},
      {"object without help", without_help, prefix + "missing field `help`"},
      {"a label that is no string", not_text, prefix + "invalid type: integer `5`, expected a string"},
      {"text", "labels", prefix + "invalid type: string \"labels\", expected struct MenuLabels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandHarness h;
    // Shared with the application's state, so the test can look at the same items that the command
    // changes.
    auto items = std::make_shared<AppMenuItems>(build_menu(Menu{{MenuEntry::submenu("App", {})}}));
    h.app.states().manage(items);
    auto reply = h.call("set_menu_labels", Json{{"labels", c.labels}});
    ASSERT_TRUE(reply);
    if (c.error) {
      EXPECT_EQ(reply->error, *c.error);
      // A refused call must leave the items as they were, even when just one of the labels is bad.
      EXPECT_EQ(find_menu_item(items->menu, "new")->text, "New");
    } else {
      ASSERT_FALSE(reply->is_error()) << reply->error;
      EXPECT_EQ(reply->value, nullptr);
      EXPECT_NE(find_menu_item(items->menu, "new")->text, "New");
    }
  }
}

TEST(NativeMenu, AcceleratorsInGtkSyntax) {
  // The key is written in lower case after the modifiers in angle brackets. "CmdOrCtrl+" names no
  // key and gives an empty string, just as an empty accelerator does.
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+N", "<Primary>n"},
      {"CmdOrCtrl+Shift+S", "<Primary><Shift>s"},
      {"Ctrl+Alt+Q", "<Control><Alt>q"},
      {"", ""},
      {"CmdOrCtrl+", ""},
  };
  for (auto [given, expected] : cases) EXPECT_EQ(gtk_accelerator(given), expected) << given;
}

}  // namespace
}  // namespace tiru
