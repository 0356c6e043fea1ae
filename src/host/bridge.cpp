#include "bridge.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>

#include "json_text.h"

namespace tessaline::host {

namespace {

// Runs a handler so that neither an exception nor a missing answer escapes the channel.
CommandReply guarded(const std::string& name, const CommandHandler& run, const nlohmann::json& args) {
  try {
    return run(args);
  } catch (const std::exception& e) {
    return CommandReply::fail("command " + name + " failed: " + e.what());
  } catch (...) {
    return CommandReply::fail("command " + name + " failed");
  }
}

// The argument record as the page script sends it: its JSON, and the byte arrays that
// travelled beside it as base64 (see page_scripts.js):
//   "\x01" + JSON array of the keys + "\n" + (base64 + "\n") per key + JSON of the rest.
struct ArgsText {
  std::string_view record;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> bytes;
};

constexpr char kBytesAhead = '\x01';

// Nothing when the byte part is malformed.
std::optional<ArgsText> split_args_text(std::string_view text) {
  ArgsText out;
  if (text.empty() || text.front() != kBytesAhead) {
    out.record = text;
    return out;
  }
  text.remove_prefix(1);
  auto next_line = [&text]() -> std::optional<std::string_view> {
    auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    auto line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
  };
  auto keys_line = next_line();
  auto keys = keys_line ? parse_json_text(*keys_line) : std::nullopt;
  if (!keys || !keys->is_array()) return std::nullopt;
  for (const auto& key : *keys) {
    if (!key.is_string()) return std::nullopt;
    auto line = next_line();
    auto bytes = line ? base64_decode(*line) : std::nullopt;
    if (!bytes) return std::nullopt;
    out.bytes.emplace_back(key.get<std::string>(), std::move(*bytes));
  }
  out.record = text;
  return out;
}

// Bytes as the command expects them: packed, or the JSON array of integers the page's array
// would have parsed to. An empty array stays an array, as the reader keeps it.
nlohmann::json byte_value(std::vector<uint8_t> bytes, bool packed) {
  if (packed && !bytes.empty()) return nlohmann::json::binary(std::move(bytes));
  nlohmann::json::array_t items;
  items.reserve(bytes.size());
  for (uint8_t b : bytes) items.emplace_back(static_cast<uint64_t>(b));
  return items;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

struct Bridge::OrderedLane {
  struct Job {
    std::string name;
    CommandHandler run;
    bool on_worker;
    nlohmann::json args;
    ReplySink reply;
  };
  std::deque<Job> jobs;
  bool worker_busy = false;

  // Runs the queue from its front: main-thread jobs at once, the next worker job on the pool,
  // whose answer comes back to the main thread before anything after it runs.
  static void pump(const std::shared_ptr<OrderedLane>& lane, TaskRunner& runner) {
    while (!lane->jobs.empty() && !lane->worker_busy) {
      Job& job = lane->jobs.front();
      if (!job.on_worker) {
        Job done = std::move(job);
        lane->jobs.pop_front();
        done.reply(guarded(done.name, done.run, done.args));
        continue;
      }
      lane->worker_busy = true;
      std::weak_ptr<OrderedLane> weak = lane;
      runner.run_on_worker([weak, &runner, name = job.name, run = job.run, args = std::move(job.args)]() {
        auto result = std::make_shared<CommandReply>(guarded(name, run, args));
        runner.post_to_main([weak, &runner, result]() {
          auto lane = weak.lock();
          if (!lane || lane->jobs.empty()) return;
          Job done = std::move(lane->jobs.front());
          lane->jobs.pop_front();
          lane->worker_busy = false;
          done.reply(std::move(*result));
          pump(lane, runner);
        });
      });
    }
  }
};

Bridge::Bridge(const CommandTable& commands, OperationPolicy policy, std::string launch_key, std::string app_origin,
               TaskRunner& runner)
    : commands_(commands),
      policy_(std::move(policy)),
      launch_key_(std::move(launch_key)),
      app_origin_(std::move(app_origin)),
      runner_(runner),
      lane_(std::make_shared<OrderedLane>()) {}

void Bridge::add_facility_op(std::string operation_key, FacilityOp op) {
  facility_ops_[std::move(operation_key)] = std::move(op);
}

void Bridge::handle(const BridgeCall& call, ReplySink reply) {
  // The key is handed only to the app's own main frame, so a page of another origin or a
  // sub-frame cannot present it; the origin and frame checks refuse an honest stranger early.
  if (!call.main_frame || call.origin != app_origin_)
    return reply(CommandReply::fail("Command " + call.name + " refused: calls are accepted only from the app's own page"));
  if (!constant_time_equal(call.key, launch_key_))
    return reply(CommandReply::fail("Command " + call.name + " refused: invalid launch key"));

  // The fast reader keeps a 2 MB byte array from dominating a write_binary_file call; commands
  // that ask for it get their bytes packed.
  const bool facility = call.name.starts_with("plugin:");
  const CommandEntry* entry = facility ? nullptr : commands_.find(call.name);
  const bool packed = entry && entry->bytes == ByteArgs::packed;
  auto text = split_args_text(call.args_json);
  if (!text) return reply(CommandReply::fail("invalid args for command " + call.name + ": malformed byte arguments"));
  auto parsed = parse_json_text(text->record, packed ? ByteArrays::as_binary : ByteArrays::as_arrays);
  if (!parsed) return reply(CommandReply::fail("invalid args for command " + call.name + ": not JSON"));
  nlohmann::json args = std::move(*parsed);
  if (args.is_null()) args = nlohmann::json::object();
  if (!text->bytes.empty() && !args.is_object())
    return reply(CommandReply::fail("invalid args for command " + call.name + ": malformed byte arguments"));
  for (auto& [key, bytes] : text->bytes) args[key] = byte_value(std::move(bytes), packed);

  if (facility) {
    if (auto refusal = policy_(call.window_label, call.name)) return reply(CommandReply::fail(*refusal));
    auto op = facility_ops_.find(call.name);
    if (op == facility_ops_.end())
      return reply(CommandReply::fail(call.name + " is allowed but not available in this build"));
    try {
      op->second(args, reply);
    } catch (...) {
      reply(CommandReply::fail(call.name + " failed"));
    }
    return;
  }

  if (!entry) return reply(CommandReply::fail("Command " + call.name + " not found"));
  run_command(call.name, *entry, std::move(args), std::move(reply));
}

void Bridge::run_command(const std::string& name, const CommandEntry& entry, nlohmann::json args, ReplySink reply) {
  if (entry.thread != CommandThread::worker_pool) {
    if (entry.thread == CommandThread::main && lane_->jobs.empty()) return reply(guarded(name, entry.run, args));
    lane_->jobs.push_back({name, entry.run, entry.thread == CommandThread::in_order, std::move(args), std::move(reply)});
    return OrderedLane::pump(lane_, runner_);
  }
  // The pool runs the body; the answer goes back to the main thread, where replies are sent.
  TaskRunner& runner = runner_;
  runner.run_on_worker([&runner, name, run = entry.run, args = std::move(args), reply = std::move(reply)]() mutable {
    auto result = std::make_shared<CommandReply>(guarded(name, run, args));
    runner.post_to_main([result, reply = std::move(reply)]() { reply(std::move(*result)); });
  });
}

std::string base64_encode(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i + 1 == bytes.size()) {
    uint32_t n = bytes[i] << 16;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  // 0..63 for the alphabet, 64 for anything else.
  static constexpr auto kValues = [] {
    std::array<uint8_t, 256> v{};
    v.fill(64);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) v[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return v;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> out(text.size() / 4 * 3 - padding);
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t whole = (text.size() - (padding ? 4 : 0)) / 4;
  uint8_t* dst = out.data();
  for (std::size_t q = 0; q < whole; ++q, in += 4) {
    const uint32_t a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]], d = kValues[in[3]];
    if ((a | b | c | d) & 64) return std::nullopt;
    const uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
    *dst++ = static_cast<uint8_t>(n >> 16);
    *dst++ = static_cast<uint8_t>(n >> 8);
    *dst++ = static_cast<uint8_t>(n);
  }
  if (padding) {
    const uint32_t a = kValues[in[0]], b = kValues[in[1]];
    const uint32_t c = padding == 1 ? kValues[in[2]] : 0;
    if ((a | b | c) & 64) return std::nullopt;
    const uint32_t n = (a << 18) | (b << 12) | (c << 6);
    // The bits the padding stands for must be zero, so each text has one meaning.
    if ((padding == 2 ? n & 0xFFFF : n & 0xFF) != 0) return std::nullopt;
    *dst++ = static_cast<uint8_t>(n >> 16);
    if (padding == 1) *dst++ = static_cast<uint8_t>(n >> 8);
  }
  return out;
}

std::string encode_reply(const CommandReply& reply) {
  switch (reply.kind) {
    case CommandReply::Kind::json:
      return "j" + reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case CommandReply::Kind::bytes:
      return "b" + base64_encode(reply.bytes);
    case CommandReply::Kind::error:
      break;
  }
  return "e" + reply.error;
}

std::string make_launch_key() {
  unsigned char raw[32];
  size_t filled = 0;
  while (filled < sizeof raw) {
    ssize_t got = getrandom(raw + filled, sizeof raw - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random source for the launch key: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char c : raw) {
    key += kHex[c >> 4];
    key += kHex[c & 15];
  }
  return key;
}

}  // namespace tessaline::host
