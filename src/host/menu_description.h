// The menus the page builds, as data: a registry of menu entries made by "plugin:menu|new"
// from a description, edited by the other menu operations, and the choice of the menu that the
// window shows. The GTK layer draws the installed tree; nothing here touches a widget.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaline::host {

/// The kinds of entry, as the page names them in `kind`.
enum class MenuKind { menu, submenu, item, check, predefined };

/// The predefined entries, as the page names them in `item`. Services, Hide, HideOthers and
/// ShowAll belong to another platform's application menu and are drawn as nothing here.
enum class PredefinedItem { separator, about, services, hide, hide_others, show_all, quit, cut, copy, paste, minimize, fullscreen };

/// One entry. Owned by the registry (and by every menu that holds it); main thread only.
struct MenuNode {
  uint32_t rid = 0;
  MenuKind kind = MenuKind::item;
  std::string id;
  std::string text;
  std::string accelerator;  // as written by the page; checked when set
  bool enabled = true;
  bool checked = false;
  PredefinedItem predefined = PredefinedItem::separator;
  nlohmann::json about;  // metadata of a predefined About: name, version, comments, copyright, website
  std::vector<std::shared_ptr<MenuNode>> children;  // menu and submenu only
};

/// Menus made by the page, by resource id. Main thread only.
class MenuRegistry {
 public:
  /// Makes an entry (and the entries described inline in its `items`) from `description`:
  /// {kind: "Menu"|"Submenu"|"MenuItem"|"Check"|"Predefined", id?, text?, enabled?,
  /// accelerator?, checked?, item? (predefined name, or {About: metadata}), items?: [rid or
  /// description]}. Answers the new entry or the error text; nothing is kept on error.
  std::variant<std::shared_ptr<MenuNode>, std::string> create(const nlohmann::json& description);

  /// The entry with resource id `rid`, or null.
  std::shared_ptr<MenuNode> find(uint32_t rid) const;

  /// Adds the entries `items` (rids or descriptions) to the menu or submenu `rid` at
  /// `position` (clamped; -1 = the end). Answers the error text, or nothing.
  std::optional<std::string> insert(uint32_t rid, const nlohmann::json& items, int64_t position);

  /// Removes the entry `item` from the menu `rid`; answers whether it was there.
  std::variant<bool, std::string> remove(uint32_t rid, uint32_t item);
  /// Removes the entry at `position`; answers it, or null when there is none.
  std::variant<std::shared_ptr<MenuNode>, std::string> remove_at(uint32_t rid, int64_t position);

  /// The first entry with the page's `id` in the tree under `rid` (depth first), or null.
  std::shared_ptr<MenuNode> find_by_id(uint32_t rid, const std::string& id) const;

  /// Makes `rid` the window's menu unless a menu of a later build is shown already: a menu's
  /// build is dated by the oldest entry in its tree, so of two builds that interleave, the one
  /// begun last wins whatever order they finish in. Answers whether it is now the window's menu.
  std::variant<bool, std::string> install(uint32_t rid);

  /// The window's menu, or null.
  std::shared_ptr<MenuNode> installed() const { return installed_; }

  /// Forgets `rid` and every entry under it (a replaced menu is released this way); an entry
  /// still held by a shown menu lives on there. Answers whether `rid` was known.
  bool close(uint32_t rid);

  /// The first entry with the page's `id` in the window's menu, or null.
  std::shared_ptr<MenuNode> installed_item(const std::string& id) const;

 private:
  std::variant<std::shared_ptr<MenuNode>, std::string> build(const nlohmann::json& description,
                                                              std::vector<uint32_t>& made);
  std::variant<std::vector<std::shared_ptr<MenuNode>>, std::string> entries(const nlohmann::json& items,
                                                                             std::vector<uint32_t>& made);

  uint32_t next_rid_ = 1;
  std::map<uint32_t, std::shared_ptr<MenuNode>> nodes_;
  std::shared_ptr<MenuNode> installed_;
  uint32_t installed_age_ = 0;
};

/// The answer for an entry: {rid, id, kind}.
nlohmann::json menu_entry_json(const MenuNode& node);

}  // namespace tessaline::host
