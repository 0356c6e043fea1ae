#include "json_text.h"

#include <cstdint>
#include <vector>

namespace tessaline {

namespace {

using json = nlohmann::json;

constexpr std::size_t kMaxDepth = 512;

// Builds the value from nlohmann's SAX events as its own DOM parser would, refusing nesting
// deeper than kMaxDepth before anything deeper is built. When asked to pack byte arrays, an
// open array collects its leading byte-sized unsigned integers in a plain byte vector, which
// becomes the binary value when the array closes with nothing else in it.
class RecordReader {
 public:
  RecordReader(json& root, bool pack_bytes) : root_(root), pack_bytes_(pack_bytes) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(v); }
  bool number_unsigned(json::number_unsigned_t v) {
    if (!frames_.empty() && frames_.back().collecting && v <= 255) {
      frames_.back().bytes.push_back(static_cast<uint8_t>(v));
      return true;
    }
    return put(v);
  }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(v); }
  bool string(json::string_t& v) { return put(std::move(v)); }
  bool binary(json::binary_t& v) { return put(std::move(v)); }  // never sent by a JSON text

  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool key(json::string_t& k) {
    // A repeated key keeps its last value, as nlohmann's own parse does.
    member_ = &frames_.back().value->get_ref<json::object_t&>()[std::move(k)];
    return true;
  }
  bool end_object() {
    frames_.pop_back();
    return true;
  }

  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_array() {
    Frame& frame = frames_.back();
    if (frame.collecting && !frame.bytes.empty()) *frame.value = json::binary(std::move(frame.bytes));
    frames_.pop_back();
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  struct Frame {
    json* value;
    bool collecting;  // every element so far was a byte, and is in `bytes`
    std::vector<uint8_t> bytes;
  };

  // Places `v` where the next value goes and answers where it went.
  json* place(json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& frame = frames_.back();
    if (!frame.value->is_array()) {
      *member_ = std::move(v);
      return member_;
    }
    auto& items = frame.value->get_ref<json::array_t&>();
    if (frame.collecting) {
      // Something other than a byte: the bytes so far become ordinary elements.
      frame.collecting = false;
      items.reserve(frame.bytes.size() + 1);
      for (uint8_t b : frame.bytes) items.emplace_back(static_cast<json::number_unsigned_t>(b));
      frame.bytes = {};
    }
    return &items.emplace_back(std::move(v));
  }

  bool put(json&& v) {
    place(std::move(v));
    return true;
  }

  bool open(json::value_t kind) {
    if (frames_.size() >= kMaxDepth) return false;
    json* value = place(json(kind));
    frames_.push_back({value, pack_bytes_ && kind == json::value_t::array, {}});
    return true;
  }

  json& root_;
  const bool pack_bytes_;
  std::vector<Frame> frames_;
  json* member_ = nullptr;
};

}  // namespace

std::optional<nlohmann::json> parse_json_text(std::string_view text, ByteArrays bytes) {
  nlohmann::json out;
  RecordReader reader(out, bytes == ByteArrays::as_binary);
  if (!nlohmann::json::sax_parse(text, &reader)) return std::nullopt;
  return out;
}

}  // namespace tessaline
