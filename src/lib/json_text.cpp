#include "json_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "file_commands.h"

namespace tessaline {

namespace {

using json = nlohmann::json;

constexpr int kMaxDepth = 512;

class Reader {
 public:
  Reader(std::string_view text, ByteArrays bytes)
      : p_(text.data()), end_(text.data() + text.size()), binary_(bytes == ByteArrays::as_binary) {}

  bool document(json& out) {
    skip_space();
    if (!value(out, 0)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(const char* word, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  bool value(json& out, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return literal("true", 4);
      case 'f':
        out = false;
        return literal("false", 5);
      case 'n':
        out = nullptr;
        return literal("null", 4);
      default:
        return number_into(out);
    }
  }

  // A plain unsigned integer: digits only, no leading zero, not followed by a fraction or an
  // exponent, and within 64 bits. Leaves p_ where it was when the number is anything else.
  bool plain_unsigned(uint64_t& v) {
    const char* start = p_;
    const char* q = p_;
    while (q < end_ && *q >= '0' && *q <= '9') ++q;
    const std::size_t digits = static_cast<std::size_t>(q - start);
    if (digits == 0 || (digits > 1 && *start == '0')) return false;
    if (q < end_ && (*q == '.' || *q == 'e' || *q == 'E')) return false;
    if (digits <= 3) {
      v = 0;
      for (const char* d = start; d < q; ++d) v = v * 10 + static_cast<uint64_t>(*d - '0');
    } else {
      auto [ptr, ec] = std::from_chars(start, q, v);
      if (ec != std::errc() || ptr != q) return false;
    }
    p_ = q;
    return true;
  }

  bool array(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '['
    json::array_t items;
    skip_space();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      out = std::move(items);
      return true;
    }
    // The hot path: a run of plain unsigned integers (the bytes of a file) is read into a
    // scratch vector first, so the JSON array is built once at its final size.
    if (*p_ >= '0' && *p_ <= '9') {
      std::vector<uint64_t> run;
      bool bytes_only = true;
      bool closed = false;
      for (;;) {
        uint64_t v;
        if (!plain_unsigned(v)) break;
        run.push_back(v);
        bytes_only = bytes_only && v <= 255;
        skip_space();
        if (p_ >= end_) return false;
        if (*p_ == ']') {
          ++p_;
          closed = true;
          break;
        }
        if (*p_ != ',') return false;
        ++p_;
        skip_space();
      }
      if (closed && bytes_only && binary_) {
        out = json::binary(std::vector<uint8_t>(run.begin(), run.end()));
        return true;
      }
      items.reserve(run.size() + (closed ? 0 : 16));
      for (uint64_t v : run) items.emplace_back(v);
      if (closed) {
        out = std::move(items);
        return true;
      }
      // Something else follows (a negative or fractional number, a text...): read on in general.
    }
    for (;;) {
      skip_space();
      if (!value(items.emplace_back(), depth)) return false;
      skip_space();
      if (p_ >= end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      out = std::move(items);
      return true;
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '{'
    out = json::object();
    skip_space();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (p_ >= end_ || *p_ != '"') return false;
      std::string key;
      if (!string(key)) return false;
      skip_space();
      if (p_ >= end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      json item;
      if (!value(item, depth)) return false;
      out[std::move(key)] = std::move(item);  // a repeated key keeps its last value
      skip_space();
      if (p_ >= end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      return true;
    }
  }

  bool number_into(json& out) {
    const char* start = p_;
    bool negative = false;
    if (p_ < end_ && *p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
    const char* digits = p_;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (!is_float) {
      if (!negative) {
        if (p_ - digits <= 3) {  // up to 999: no overflow possible
          uint64_t v = 0;
          for (const char* d = digits; d < p_; ++d) v = v * 10 + static_cast<uint64_t>(*d - '0');
          out = v;
          return true;
        }
        uint64_t v = 0;
        auto [ptr, ec] = std::from_chars(digits, p_, v);
        if (ec == std::errc() && ptr == p_) {
          out = v;
          return true;
        }
      } else {
        int64_t v = 0;
        auto [ptr, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && ptr == p_) {
          out = v;
          return true;
        }
      }
      // Too large for a 64-bit integer: read as a floating-point number, as nlohmann does.
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ptr != p_ || (ec != std::errc() && ec != std::errc::result_out_of_range)) return false;
    out = d;
    return true;
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(uint32_t& v) {
    if (end_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex(p_[i]);
      if (h < 0) return false;
      v = (v << 4) | static_cast<uint32_t>(h);
    }
    p_ += 4;
    return true;
  }

  static void append_utf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool string(std::string& s) {
    ++p_;  // opening quote
    for (;;) {
      const char* run = p_;
      bool ascii = true;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) {
        if (static_cast<unsigned char>(*p_) >= 0x80) ascii = false;
        ++p_;
      }
      if (!ascii && !is_valid_utf8(std::string_view(run, static_cast<std::size_t>(p_ - run)))) return false;
      s.append(run, p_);
      if (p_ >= end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
      if (*p_ == '"') {
        ++p_;
        return true;
      }
      ++p_;  // backslash
      if (p_ >= end_) return false;
      char e = *p_++;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(s, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  const char* p_;
  const char* end_;
  bool binary_;
};

}  // namespace

std::optional<nlohmann::json> parse_json_text(std::string_view text, ByteArrays bytes) {
  nlohmann::json out;
  Reader reader(text, bytes);
  if (!reader.document(out)) return std::nullopt;
  return out;
}

}  // namespace tessaline
