/*
 * Drives the menu registry from JSON descriptions to the menu that is shown. Descriptions become
 * trees of shared nodes, and nodes made earlier can join later trees by their resource ids. The
 * tests compare whole trees through a compact text form, then check which descriptions and
 * insertions are refused. The last test covers which of several menus gets installed and what
 * survives closing it.
 */
#include "menu_description.h"

#include <gtest/gtest.h>

namespace tessaline::host {
namespace {

using nlohmann::json;

// Turns a refusal into a test failure that shows the error and the description, then returns null
// instead of stopping the test.
std::shared_ptr<MenuNode> made(MenuRegistry& menus, const json& description) {
  auto result = menus.create(description);
  if (auto* e = std::get_if<std::string>(&result)) ADD_FAILURE() << *e << " for " << description.dump();
  return std::holds_alternative<std::shared_ptr<MenuNode>>(result) ? std::get<0>(result) : nullptr;
}

// The shape of a tree: kind letters, texts and ids, for comparing whole menus at once.
std::string shape(const MenuNode& node) {
  // Indexed by the numeric value of the node's kind, so the letters must stay in the order of that
  // enum.
  static const char* kinds = "MSICP";
  std::string out(1, kinds[static_cast<int>(node.kind)]);
  if (!node.text.empty()) out += ":" + node.text;
  if (!node.accelerator.empty()) out += "[" + node.accelerator + "]";
  if (!node.enabled) out += "(off)";
  if (!node.children.empty()) {
    out += "{";
    // Children are written recursively with commas between them, so a File menu holding Save reads
    // "S:File{I:Save}".
    for (size_t i = 0; i < node.children.size(); ++i) out += (i ? "," : "") + shape(*node.children[i]);
    out += "}";
  }
  return out;
}

const json kFileMenu = json::parse(R"({"kind":"Menu","items":[
  {"kind":"Submenu","text":"File","items":[
    {"kind":"MenuItem","id":"new","text":"New Script","accelerator":"CmdOrCtrl+N"},
    {"kind":"Submenu","text":"Open Recent","items":[{"kind":"MenuItem","id":"none","text":"No Recent Scripts","enabled":false}]},
    {"kind":"Predefined","item":"Separator"},
    {"kind":"Predefined","item":"Quit"}]},
  {"kind":"Submenu","text":"Edit","items":[{"kind":"Predefined","item":"Cut"},{"kind":"Predefined","item":"Copy"}]}]})");

TEST(MenuDescription, BuildsTheTreeItDescribes) {
  MenuRegistry menus;
  auto menu = made(menus, kFileMenu);
  ASSERT_TRUE(menu);
  EXPECT_EQ(shape(*menu),
            "M{S:File{I:New Script[CmdOrCtrl+N],S:Open Recent{I:No Recent Scripts(off)},P,P},S:Edit{P,P}}");
  auto quit = menu->children[0]->children[3];
  EXPECT_EQ(quit->predefined, PredefinedItem::quit);
  // The search starts at the root's id and goes down through nested submenus: "none" sits two
  // submenus deep.
  EXPECT_EQ(menus.find_by_id(menu->rid, "none")->text, "No Recent Scripts");
  EXPECT_FALSE(quit->id.empty()) << "entries without an id of the page's get one";
}

TEST(MenuDescription, EntriesMadeEarlierJoinByTheirIds) {
  MenuRegistry menus;
  auto save = made(menus, {{"kind", "MenuItem"}, {"text", "Save"}, {"id", "save"}});
  // However the JSON reader stored the number, signed or unsigned, it names the entry.
  auto file = made(menus, {{"kind", "Submenu"}, {"text", "File"}, {"items", {static_cast<int64_t>(save->rid)}}});
  // An entry id must be a whole, non-negative number that fits. 2^33 needs more than 32 bits and
  // would become 0 if it were simply cut down.
  for (const json& bad : {json(-1), json(1.5), json(uint64_t{1} << 33)})
    EXPECT_TRUE(std::holds_alternative<std::string>(menus.create({{"kind", "Menu"}, {"items", {bad}}}))) << bad;
  auto menu = made(menus, {{"kind", "Menu"}, {"items", {file->rid}}});
  EXPECT_EQ(shape(*menu), "M{S:File{I:Save}}");
  // A false result from insert means success. Position 0 puts the entry first and -1 appends it.
  EXPECT_FALSE(menus.insert(file->rid, json::array({{{"kind", "Predefined"}, {"item", "Separator"}}}), 0));
  EXPECT_FALSE(menus.insert(file->rid, json::array({save->rid}), -1));
  // The tree is read through the outer menu although the inserts went to the submenu, which shows
  // that both share one node. The same Save entry may appear twice.
  EXPECT_EQ(shape(*menu), "M{S:File{P,I:Save,I:Save}}");
  EXPECT_EQ(std::get<std::shared_ptr<MenuNode>>(menus.remove_at(file->rid, 0))->kind, MenuKind::predefined);
  // Takes out one of the two Save entries, not both.
  EXPECT_TRUE(std::get<bool>(menus.remove(file->rid, save->rid)));
  EXPECT_EQ(shape(*menu), "M{S:File{I:Save}}");
}

TEST(MenuDescription, RefusesWhatCannotBeDrawn) {
  const char* bad[] = {
      R"({"kind":"Menu","items":[{"kind":"MenuItem"}]})",
      R"({"kind":"MenuItem","text":"x","accelerator":"CmdOrCtrl+Nope"})",
      R"({"kind":"Predefined","item":"Undo"})",
      R"({"kind":"Widget"})",
      R"({"kind":"MenuItem","text":"x","items":[]})",
      R"({"kind":"Menu","items":[{"kind":"Menu"}]})",
      R"({"kind":"Menu","items":[999]})",
      R"({"kind":"MenuItem","text":7})",
      R"({"kind":"MenuItem","text":"x","enabled":"yes"})",
  };
  for (const char* text : bad) {
    // A new registry for every row keeps an entry from an earlier row from being found under id 1.
    MenuRegistry menus;
    EXPECT_TRUE(std::holds_alternative<std::string>(menus.create(json::parse(text)))) << text;
    EXPECT_FALSE(menus.find(1)) << "nothing of a refused description is kept: " << text;
  }
  MenuRegistry menus;
  auto sub = made(menus, {{"kind", "Submenu"}, {"text", "A"}});
  auto inner = made(menus, {{"kind", "Submenu"}, {"text", "B"}, {"items", {sub->rid}}});
  // The inner menu already holds sub, so adding it to sub would close a loop, and a recursive walk
  // such as shape() would not end. The next line tries the direct form of the same loop.
  EXPECT_TRUE(menus.insert(sub->rid, json::array({inner->rid}), -1)) << "a menu cannot hold itself";
  EXPECT_TRUE(menus.insert(sub->rid, json::array({sub->rid}), -1));
}

TEST(MenuDescription, TheBuildBegunLastIsShownWhateverOrderTheyFinishIn) {
  MenuRegistry menus;
  // Two builds that interleave entry by entry; the second build began after the first.
  auto first_item = made(menus, {{"kind", "MenuItem"}, {"text", "old"}});
  auto second_item = made(menus, {{"kind", "MenuItem"}, {"text", "new"}});
  // The menus are made in the opposite order to their items, so the menu made last belongs to the
  // older build. Age therefore has to come from when a build's entries began, not from when its
  // Menu was made.
  auto second = made(menus, {{"kind", "Menu"}, {"items", {second_item->rid}}});
  auto first = made(menus, {{"kind", "Menu"}, {"items", {first_item->rid}}});

  EXPECT_TRUE(std::get<bool>(menus.install(second->rid)));
  EXPECT_FALSE(std::get<bool>(menus.install(first->rid))) << "the older build finishing last stays hidden";
  EXPECT_EQ(menus.installed(), second);
  EXPECT_TRUE(std::get<bool>(menus.install(second->rid))) << "installing the shown menu again";

  auto later = made(menus, kFileMenu);
  EXPECT_TRUE(std::get<bool>(menus.install(later->rid)));
  EXPECT_EQ(menus.installed(), later);
  // Looks up an entry of the shown menu by its own id, not by its resource id.
  EXPECT_TRUE(menus.installed_item("new"));
  EXPECT_FALSE(menus.installed_item("nothing"));

  // Asking for something that isn't a Menu is an error string, unlike the plain false for an older
  // build.
  EXPECT_TRUE(std::holds_alternative<std::string>(menus.install(first_item->rid))) << "only a Menu can be shown";
  // Read before the close, since the check after it needs the id of an entry that was under the
  // menu.
  const uint32_t inner = later->children[0]->children[0]->rid;
  EXPECT_TRUE(menus.close(later->rid));
  EXPECT_FALSE(menus.find(inner)) << "closing a menu releases the entries under it";
  EXPECT_EQ(menus.installed(), later) << "the shown menu outlives its resource id";
  EXPECT_TRUE(menus.installed_item("new")) << "and still acts";
}

}  // namespace
}  // namespace tessaline::host
