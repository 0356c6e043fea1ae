// Strict UTF-8 decoding, shared by the telemetry store (which hands back only valid UTF-8) and
// the crash records (which must never hold anything else). Allocation free, so the crash path
// can use it from a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline::telemetry {

/// Decodes one code point at the start of `s`: answers it and sets `length` to its byte count,
/// or answers -1 with `length` 1 when the bytes there are not a well-formed UTF-8 sequence
/// (overlong forms, surrogates and values above U+10FFFF are not well formed).
inline int32_t decode_utf8(std::string_view s, size_t& length) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  length = 1;
  if (s.empty()) return -1;
  const unsigned char lead = b(0);
  if (lead < 0x80) return lead;
  size_t need;
  int32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  if (s.size() < need + 1) return -1;
  for (size_t i = 1; i <= need; ++i) {
    const unsigned char c = b(i);
    if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  length = need + 1;
  return cp;
}

inline bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0, n = 0; i < s.size(); i += n)
    if (decode_utf8(s.substr(i), n) < 0) return false;
  return true;
}

/// Calls `emit(const char*, size_t)` with the valid runs of `s`, and with U+FFFD in place of
/// every byte that does not start a well-formed sequence. Allocation free.
template <class Emit>
void for_each_valid_utf8_run(std::string_view s, Emit&& emit) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  size_t run = 0, i = 0, n = 0;
  for (; i < s.size(); i += n) {
    if (decode_utf8(s.substr(i), n) >= 0) continue;
    if (i > run) emit(s.data() + run, i - run);
    emit(kReplacement, 3);
    run = i + n;
  }
  if (i > run) emit(s.data() + run, i - run);
}

/// `s` with every ill-formed byte replaced by U+FFFD.
inline std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for_each_valid_utf8_run(s, [&](const char* p, size_t n) { out.append(p, n); });
  return out;
}

}  // namespace tessaline::telemetry
