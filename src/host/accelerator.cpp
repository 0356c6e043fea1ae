/*
 * Turns a page's shortcut text into an Accelerator and writes that record out in GTK's syntax. The
 * parser splits the text at "+", reads each token but the last as a modifier and the last as the
 * key, and stops at the first token it does not know. Key names are settled while parsing, so the
 * writer only joins the modifier marks and the stored key.
 */
#include "accelerator.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace tessaline::host {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Named keys, in lower case, to their GTK key names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kNamedKeys{{
    {"plus", "plus"},       {"space", "space"},       {"tab", "Tab"},          {"enter", "Return"},
    {"return", "Return"},   {"backspace", "BackSpace"}, {"delete", "Delete"},  {"del", "Delete"},
    {"escape", "Escape"},   {"esc", "Escape"},        {"up", "Up"},            {"down", "Down"},
    {"left", "Left"},       {"right", "Right"},       {"arrowup", "Up"},       {"arrowdown", "Down"},
    {"arrowleft", "Left"},  {"arrowright", "Right"},  {"home", "Home"},        {"end", "End"},
    {"pageup", "Page_Up"},  {"pagedown", "Page_Down"}, {"insert", "Insert"},   {"minus", "minus"},
    {"comma", "comma"},     {"period", "period"},     {"slash", "slash"},      {"equal", "equal"},
    {"semicolon", "semicolon"}, {"quote", "apostrophe"}, {"backquote", "grave"}, {"bracketleft", "bracketleft"},
    {"bracketright", "bracketright"},
}};

constexpr std::array<std::pair<char, std::string_view>, 12> kPunctuation{{
    {',', "comma"}, {'.', "period"}, {'/', "slash"}, {'-', "minus"}, {'=', "equal"}, {';', "semicolon"},
    {'\'', "apostrophe"}, {'[', "bracketleft"}, {']', "bracketright"}, {'\\', "backslash"}, {'`', "grave"},
    {'+', "plus"},
}};

// The GTK key name of one key token, or empty when the token names no key.
std::string key_name(std::string_view token) {
  // Single characters are settled here. Letters are lowered, so "S" and "s" both give "s", and
  // Shift counts only when written as a modifier.
  if (token.size() == 1) {
    unsigned char c = static_cast<unsigned char>(token[0]);
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    for (auto [ch, name] : kPunctuation)
      if (ch == token[0]) return std::string(name);
    return {};
  }
  std::string low = lower(token);
  // F1 to F24: "F12" gives n = 1, then 1 * 10 + 2 = 12. Leading zeros fall away, so "F05" becomes
  // "F5", while "F25" is refused. No named key of two or three characters starts with f, so
  // returning early hides no table entry.
  if (low.size() >= 2 && low.size() <= 3 && low[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < low.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(low[i]))) return {};
      n = n * 10 + (low[i] - '0');
    }
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    return {};
  }
  // Key codes such as "KeyS" and "Digit5" shrink to their last character, "s" and "5".
  if (low.size() == 4 && low.starts_with("key") && std::isalpha(static_cast<unsigned char>(low[3])))
    return std::string(1, low[3]);
  if (low.size() == 6 && low.starts_with("digit") && std::isdigit(static_cast<unsigned char>(low[5])))
    return std::string(1, low[5]);
  for (auto [name, gtk] : kNamedKeys)
    if (name == low) return std::string(gtk);
  return {};
}

}  // namespace

std::variant<Accelerator, std::string> parse_accelerator(std::string_view text) {
  auto fail = [&](std::string_view why) { return "invalid accelerator \"" + std::string(text) + "\": " + std::string(why); };
  // Split on "+", keeping a final "+" as the key itself ("Ctrl++").
  std::vector<std::string_view> tokens;
  size_t start = 0;
  // The bound is <= so that a trailing "+" still yields an empty last token: "Ctrl+" leaves start
  // at 5, the text's size, and is refused below as an empty part.
  while (start <= text.size()) {
    size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) {
      tokens.push_back(text.substr(start));
      break;
    }
    // In "Ctrl++" the second "+" is at 5, start is 5 and the size is 6, so it becomes the key. A
    // lone "+" has no token before it and ends up as two empty parts.
    if (plus == start && plus + 1 == text.size() && !tokens.empty()) {
      tokens.push_back("+");
      break;
    }
    tokens.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  Accelerator accelerator;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string_view token = tokens[i];
    if (token.empty()) return fail("empty part");
    const bool last = i + 1 == tokens.size();
    std::string low = lower(token);
    // A repeated modifier just sets the same flag again.
    if (!last) {
      if (low == "cmdorctrl" || low == "commandorcontrol" || low == "ctrl" || low == "control")
        accelerator.ctrl = true;
      else if (low == "shift")
        accelerator.shift = true;
      else if (low == "alt" || low == "option")
        accelerator.alt = true;
      else if (low == "super" || low == "cmd" || low == "command" || low == "meta")
        accelerator.super = true;
      else
        return fail("unknown modifier " + std::string(token));
      continue;
    }
    std::string key = key_name(token);
    if (key.empty()) return fail("unknown key " + std::string(token));
    accelerator.key = std::move(key);
  }
  return accelerator;
}

std::string gtk_accelerator_name(const Accelerator& accelerator) {
  std::string out;
  if (accelerator.ctrl) out += "<Control>";
  if (accelerator.shift) out += "<Shift>";
  if (accelerator.alt) out += "<Alt>";
  if (accelerator.super) out += "<Super>";
  return out + accelerator.key;
}

}  // namespace tessaline::host
