/*
 * Turns JSON descriptions into trees of menu nodes and keeps them findable by number. create and
 * insert both go through build and entries, which call each other for nested items and note the
 * rids they register, so that a failure partway can be undone. The registry's map and the parents'
 * child lists share ownership, so a node dropped from one lives on while the other holds it.
 * install chooses the tree that installed_item searches.
 */
#include "menu_description.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "accelerator.h"
#include "resource_id.h"

namespace tessaline::host {

namespace {

constexpr std::array<std::pair<std::string_view, MenuKind>, 5> kKinds{{
    {"Menu", MenuKind::menu},
    {"Submenu", MenuKind::submenu},
    {"MenuItem", MenuKind::item},
    {"Check", MenuKind::check},
    {"Predefined", MenuKind::predefined},
}};

constexpr std::array<std::pair<std::string_view, PredefinedItem>, 12> kPredefined{{
    {"Separator", PredefinedItem::separator},   {"About", PredefinedItem::about},
    {"Services", PredefinedItem::services},     {"Hide", PredefinedItem::hide},
    {"HideOthers", PredefinedItem::hide_others}, {"ShowAll", PredefinedItem::show_all},
    {"Quit", PredefinedItem::quit},             {"Cut", PredefinedItem::cut},
    {"Copy", PredefinedItem::copy},             {"Paste", PredefinedItem::paste},
    {"Minimize", PredefinedItem::minimize},     {"Fullscreen", PredefinedItem::fullscreen},
}};

std::string_view kind_name(MenuKind kind) {
  for (auto [name, k] : kKinds)
    if (k == kind) return name;
  return "MenuItem";
}

bool holds_entries(MenuKind kind) { return kind == MenuKind::menu || kind == MenuKind::submenu; }

// True when `inner` is `outer` or lies anywhere inside it.
bool contains(const MenuNode& outer, const MenuNode* inner) {
  // Compares addresses, not ids, since two entries may carry the same id.
  if (&outer == inner) return true;
  for (const auto& child : outer.children)
    if (contains(*child, inner)) return true;
  return false;
}

// The smallest rid in the tree, which can be lower than the root's own because children are
// numbered before their parent: items 5 and 6 inside menu 7 give 5.
uint32_t oldest_rid(const MenuNode& node) {
  uint32_t oldest = node.rid;
  for (const auto& child : node.children) oldest = std::min(oldest, oldest_rid(*child));
  return oldest;
}

// Goes depth first and returns the first match, so with duplicate ids the earlier entry wins. The
// id of the starting node itself is not tested, and a null start finds nothing.
std::shared_ptr<MenuNode> search(const std::shared_ptr<MenuNode>& node, const std::string& id) {
  if (!node) return nullptr;
  for (const auto& child : node->children) {
    if (child->id == id) return child;
    if (auto found = search(child, id)) return found;
  }
  return nullptr;
}

// The returned text is an error, and empty means success. An absent or null field leaves `out`
// untouched, so the node's default stands.
std::optional<std::string> text_field(const nlohmann::json& d, const char* key, std::string& out) {
  auto it = d.find(key);
  if (it == d.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::string("invalid menu entry: `") + key + "` must be a text";
  out = it->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> flag_field(const nlohmann::json& d, const char* key, bool& out) {
  auto it = d.find(key);
  if (it == d.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean()) return std::string("invalid menu entry: `") + key + "` must be true or false";
  out = it->get<bool>();
  return std::nullopt;
}

}  // namespace

nlohmann::json menu_entry_json(const MenuNode& node) {
  return {{"rid", node.rid}, {"id", node.id}, {"kind", kind_name(node.kind)}};
}

std::variant<std::shared_ptr<MenuNode>, std::string> MenuRegistry::create(const nlohmann::json& description) {
  std::vector<uint32_t> made;
  auto built = build(description, made);
  if (std::holds_alternative<std::string>(built)) {
    // Only nodes made by this call are taken out; existing entries that the description named by
    // number are not in `made` and stay registered.
    for (uint32_t rid : made) nodes_.erase(rid);
  }
  return built;
}

// Registers the node last, after its fields and children have passed, so a bad node never enters
// the map. Children registered before the failure are left for the caller to remove through
// `made`.
std::variant<std::shared_ptr<MenuNode>, std::string> MenuRegistry::build(const nlohmann::json& d,
                                                                          std::vector<uint32_t>& made) {
  if (!d.is_object()) return std::string("invalid menu entry: expected a record with `kind`");
  auto kind_it = d.find("kind");
  if (kind_it == d.end() || !kind_it->is_string()) return std::string("invalid menu entry: `kind` is missing");
  auto node = std::make_shared<MenuNode>();
  const std::string kind = kind_it->get<std::string>();
  auto known = std::find_if(kKinds.begin(), kKinds.end(), [&](auto& k) { return k.first == kind; });
  if (known == kKinds.end()) return "invalid menu entry: unknown kind \"" + kind + "\"";
  node->kind = known->second;

  if (auto e = text_field(d, "id", node->id)) return *e;
  if (auto e = text_field(d, "text", node->text)) return *e;
  if (auto e = text_field(d, "accelerator", node->accelerator)) return *e;
  if (auto e = flag_field(d, "enabled", node->enabled)) return *e;
  if (auto e = flag_field(d, "checked", node->checked)) return *e;
  if (!node->accelerator.empty()) {
    // Parsed only to reject a bad accelerator now; the node keeps the text, not the parsed form.
    auto parsed = parse_accelerator(node->accelerator);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  }
  // Only the presence of the field is tested, so an empty text is accepted.
  if ((node->kind == MenuKind::item || node->kind == MenuKind::check || node->kind == MenuKind::submenu) &&
      !d.contains("text"))
    return "invalid menu entry: a " + kind + " needs `text`";

  if (node->kind == MenuKind::predefined) {
    // The item is either a plain name such as "Copy" or a record whose single key is "About",
    // which carries details. Details that are not a record are replaced by an empty one, so
    // `about` is a record after this form.
    auto item = d.find("item");
    std::string name;
    if (item != d.end() && item->is_string()) {
      name = item->get<std::string>();
    } else if (item != d.end() && item->is_object() && item->size() == 1 && item->contains("About")) {
      name = "About";
      node->about = (*item)["About"].is_object() ? (*item)["About"] : nlohmann::json::object();
    } else {
      return std::string("invalid menu entry: a Predefined needs `item`");
    }
    auto found = std::find_if(kPredefined.begin(), kPredefined.end(), [&](auto& p) { return p.first == name; });
    if (found == kPredefined.end()) return "invalid menu entry: unknown predefined item \"" + name + "\"";
    node->predefined = found->second;
  }

  if (d.contains("items") && !d["items"].is_null()) {
    // An empty array is refused here too for kinds without entries; only a missing or null `items`
    // passes.
    if (!holds_entries(node->kind)) return "invalid menu entry: a " + kind + " holds no `items`";
    auto children = entries(d["items"], made);
    if (auto* error = std::get_if<std::string>(&children)) return *error;
    node->children = std::move(std::get<0>(children));
  }

  node->rid = next_rid_++;
  // An entry without an id gets one from its number, such as "menu-entry-7" for rid 7, so it has
  // to wait until the rid is known.
  if (node->id.empty()) node->id = "menu-entry-" + std::to_string(node->rid);
  nodes_[node->rid] = node;
  made.push_back(node->rid);
  return node;
}

// A number stands for an entry that already exists, which is shared and not copied, so a later
// change to it shows wherever it hangs. Anything else is built as a new entry.
std::variant<std::vector<std::shared_ptr<MenuNode>>, std::string> MenuRegistry::entries(const nlohmann::json& items,
                                                                                         std::vector<uint32_t>& made) {
  if (!items.is_array()) return std::string("invalid menu entry: `items` must be an array");
  std::vector<std::shared_ptr<MenuNode>> out;
  for (const auto& entry : items) {
    std::shared_ptr<MenuNode> child;
    if (entry.is_number()) {
      auto rid = resource_id(entry);
      child = rid ? find(*rid) : nullptr;
      if (!child) return "unknown menu entry " + entry.dump();
    } else {
      auto built = build(entry, made);
      if (auto* error = std::get_if<std::string>(&built)) return *error;
      child = std::get<0>(built);
    }
    // Tested after both branches, so a Menu is refused whether it was described in place or named
    // by number.
    if (child->kind == MenuKind::menu) return std::string("a Menu cannot be an entry of another menu");
    out.push_back(std::move(child));
  }
  return out;
}

std::shared_ptr<MenuNode> MenuRegistry::find(uint32_t rid) const {
  auto it = nodes_.find(rid);
  return it == nodes_.end() ? nullptr : it->second;
}

std::optional<std::string> MenuRegistry::insert(uint32_t rid, const nlohmann::json& items, int64_t position) {
  auto target = find(rid);
  if (!target) return "unknown menu " + std::to_string(rid);
  if (!holds_entries(target->kind)) return "menu entry " + std::to_string(rid) + " holds no entries";
  // A single entry is wrapped so that one path handles both forms.
  nlohmann::json list = items.is_array() ? items : nlohmann::json::array({items});
  std::vector<uint32_t> made;
  auto children = entries(list, made);
  if (auto* error = std::get_if<std::string>(&children)) {
    for (uint32_t r : made) nodes_.erase(r);
    return *error;
  }
  auto& add = std::get<0>(children);
  for (const auto& child : add) {
    // Guards against cycles, on which the recursive walks here would never end. If submenu 5 holds
    // submenu 6, inserting 5 into 6 is refused because 6 lies inside 5. The test covers the whole
    // list before the target is touched, so a refusal changes nothing.
    if (contains(*child, target.get())) {
      for (uint32_t r : made) nodes_.erase(r);
      return std::string("a menu cannot hold itself");
    }
  }
  const auto size = static_cast<int64_t>(target->children.size());
  // With three children, position 1 inserts before the second, while -1, 3 and 4 all append.
  const int64_t at = position < 0 || position > size ? size : position;
  target->children.insert(target->children.begin() + at, add.begin(), add.end());
  return std::nullopt;
}

// Looks at direct children only and takes out the first match. The node stays registered, so it
// can be inserted again by its rid; false means it was not there.
std::variant<bool, std::string> MenuRegistry::remove(uint32_t rid, uint32_t item) {
  auto target = find(rid);
  if (!target) return "unknown menu " + std::to_string(rid);
  auto& kids = target->children;
  auto it = std::find_if(kids.begin(), kids.end(), [&](auto& c) { return c->rid == item; });
  if (it == kids.end()) return false;
  kids.erase(it);
  return true;
}

std::variant<std::shared_ptr<MenuNode>, std::string> MenuRegistry::remove_at(uint32_t rid, int64_t position) {
  auto target = find(rid);
  if (!target) return "unknown menu " + std::to_string(rid);
  auto& kids = target->children;
  // A position out of range is not an error: the answer is an empty pointer, which callers must
  // test before use.
  if (position < 0 || position >= static_cast<int64_t>(kids.size())) return std::shared_ptr<MenuNode>{};
  // Copied before the erase, so the node stays alive for the caller.
  auto removed = kids[static_cast<size_t>(position)];
  kids.erase(kids.begin() + position);
  return removed;
}

std::shared_ptr<MenuNode> MenuRegistry::find_by_id(uint32_t rid, const std::string& id) const {
  return search(find(rid), id);
}

std::variant<bool, std::string> MenuRegistry::install(uint32_t rid) {
  auto menu = find(rid);
  if (!menu) return "unknown menu " + std::to_string(rid);
  if (menu->kind != MenuKind::menu) return "menu entry " + std::to_string(rid) + " is not a Menu";
  const uint32_t age = oldest_rid(*menu);
  // A menu whose oldest entry predates the installed menu's is turned down: against an installed
  // age of 10, a menu of age 7 gets false and one of age 12 replaces it. Installing the same menu
  // again is let through and refreshes the age, which an insert may have lowered.
  if (installed_ && installed_ != menu && age < installed_age_) return false;
  installed_ = menu;
  installed_age_ = age;
  return true;
}

// Forgets the node and everything below it, so their rids no longer resolve. The parent's child
// list and installed_ are not touched and keep their nodes alive.
bool MenuRegistry::close(uint32_t rid) {
  auto node = find(rid);
  if (!node) return false;
  // A std::function because the lambda has to call itself by name.
  std::function<void(const MenuNode&)> forget = [&](const MenuNode& n) {
    nodes_.erase(n.rid);
    for (const auto& child : n.children) forget(*child);
  };
  forget(*node);
  return true;
}

// Before the first install the pointer is null, and search answers null for it.
std::shared_ptr<MenuNode> MenuRegistry::installed_item(const std::string& id) const { return search(installed_, id); }

}  // namespace tessaline::host
