// The program's one reading of UTF-8: what is well formed (Unicode's definition: no overlong
// forms, no surrogates, nothing above U+10FFFF; NUL is a character like any other) and how ill
// formed bytes are replaced. Code points are read with ICU's U8_NEXT, which allocates nothing,
// so the crash path can use every function here except to_valid_utf8 from a signal handler.
// Pure and thread safe.
#pragma once

#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline {

/// Reads the code point at the start of `s`: answers it and sets `length` to its byte count.
/// When the bytes there are not well formed, answers -1 and sets `length` to the length of the
/// maximal ill-formed part (a well-formed start cut short counts as one part, any other byte
/// as a part of its own); an empty `s` answers -1 with `length` 1.
inline int32_t decode_utf8(std::string_view s, std::size_t& length) {
  if (s.empty()) {
    length = 1;
    return -1;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t limit = static_cast<int32_t>(std::min<std::size_t>(s.size(), 4));
  int32_t read = 0;
  UChar32 c;
  U8_NEXT(bytes, read, limit, c);
  length = static_cast<std::size_t>(read);
  return c;
}

/// True when `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// How ill-formed UTF-8 is replaced: one U+FFFD for each maximal ill-formed part (as decoders
/// that follow Unicode's recommendation do), or one for each byte.
enum class Replacement { per_part, per_byte };

/// Calls `emit(const char*, std::size_t)` with the well-formed runs of `s` and with U+FFFD in
/// place of what is ill formed, as `replacement` says, in order. Allocation free.
template <class Emit>
void for_each_valid_utf8_run(std::string_view s, Replacement replacement, Emit&& emit) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::size_t run = 0, i = 0, n = 0;
  for (; i < s.size(); i += n) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      n = 1;
      continue;
    }
    if (decode_utf8(s.substr(i), n) >= 0) continue;
    if (replacement == Replacement::per_byte) n = 1;
    if (i > run) emit(s.data() + run, i - run);
    emit(kReplacement, 3);
    run = i + n;
  }
  if (i > run) emit(s.data() + run, i - run);
}

/// `s` with what is ill formed replaced by U+FFFD, as `replacement` says.
std::string to_valid_utf8(std::string_view s, Replacement replacement = Replacement::per_part);

}  // namespace tessaline
