#include "bridge.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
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

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

Bridge::Bridge(const CommandTable& commands, OperationPolicy policy, std::string launch_key, std::string app_origin,
               TaskRunner& runner)
    : commands_(commands),
      policy_(std::move(policy)),
      launch_key_(std::move(launch_key)),
      app_origin_(std::move(app_origin)),
      runner_(runner) {}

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
  auto parsed = parse_json_text(call.args_json, packed ? ByteArrays::as_binary : ByteArrays::as_arrays);
  if (!parsed) return reply(CommandReply::fail("invalid args for command " + call.name + ": not JSON"));
  nlohmann::json args = std::move(*parsed);
  if (args.is_null()) args = nlohmann::json::object();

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
  if (entry.thread == CommandThread::main) return reply(guarded(name, entry.run, args));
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
