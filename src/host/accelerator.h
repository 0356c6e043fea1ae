// Menu accelerators as the page writes them ("CmdOrCtrl+Shift+S") and as GTK reads them
// ("<Control><Shift>s"). "CmdOrCtrl" and "CommandOrControl" mean Ctrl on this platform.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tessaline::host {

/// One key with its modifiers. `key` is the GTK key name ("s", "F5", "Page_Up", "comma").
struct Accelerator {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;

  bool operator==(const Accelerator&) const = default;
};

/// Reads `text`: modifiers and exactly one key joined by "+", modifier names without regard to
/// case. Answers the accelerator, or the error text naming `text` ("invalid accelerator ...").
/// Pure; thread safe.
std::variant<Accelerator, std::string> parse_accelerator(std::string_view text);

/// The accelerator in the form gtk_accelerator_parse reads.
std::string gtk_accelerator_name(const Accelerator& accelerator);

}  // namespace tessaline::host
