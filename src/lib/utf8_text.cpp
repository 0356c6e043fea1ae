/*
 * Checks UTF-8 and repairs it; the check runs first, so well-formed text is copied whole and skips
 * the replacement pass.
 */
#include "utf8_text.h"

#include <cstring>

namespace tessaline {

bool is_valid_utf8(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII are the common case: skip eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t chunk;
      std::memcpy(&chunk, text.data() + i, 8);
      // A set top bit in any of the eight bytes ends the skip.
      if (chunk & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    if (decode_utf8(text.substr(i), length) < 0) return false;
    i += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view s, Replacement replacement) {
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  // A lone bad byte grows to three, so the spare eight cover four of them.
  out.reserve(s.size() + 8);
  for_each_valid_utf8_run(s, replacement, [&out](const char* p, std::size_t n) { out.append(p, n); });
  return out;
}

}  // namespace tessaline
