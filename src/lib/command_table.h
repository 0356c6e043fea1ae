// The program's own native commands: the table the dispatcher looks names up in, and the
// reply every command gives. Portable: nothing here knows about GTK or the web view.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaline {

/// The answer of one command: a JSON value (null for "nothing"), raw bytes (only
/// read_binary_file), or one English error line that rejects the page's call.
struct CommandReply {
  enum class Kind { json, bytes, error };

  Kind kind = Kind::json;
  nlohmann::json value;        // kind == json
  std::vector<uint8_t> bytes;  // kind == bytes
  std::string error;           // kind == error

  static CommandReply ok(nlohmann::json v = nullptr) {
    CommandReply r;
    r.value = std::move(v);
    return r;
  }
  static CommandReply raw(std::vector<uint8_t> b) {
    CommandReply r;
    r.kind = Kind::bytes;
    r.bytes = std::move(b);
    return r;
  }
  static CommandReply fail(std::string message) {
    CommandReply r;
    r.kind = Kind::error;
    r.error = std::move(message);
    return r;
  }
  bool failed() const { return kind == Kind::error; }
};

/// Runs one command on its argument record. Must not throw; argument errors are replies.
using CommandHandler = std::function<CommandReply(const nlohmann::json& args)>;

/// Where a command runs: on the main thread; on a worker, one at a time in call order (file
/// work that must not hold the window); or on the worker pool, answered whenever it is done.
/// Main-thread and in-order commands are answered in the order they were called.
enum class CommandThread { main, in_order, worker_pool };

/// How the channel hands byte arguments to a command: as JSON arrays of integers, or packed
/// into binary values (much cheaper for megabytes; the command must read its bytes with
/// CallArgs, which takes both forms).
enum class ByteArgs { arrays, packed };

struct CommandEntry {
  CommandHandler run;
  CommandThread thread = CommandThread::main;
  ByteArgs bytes = ByteArgs::arrays;
};

/// Name -> command. Names are matched exactly (case-sensitive, whole name).
/// Not thread safe for writes: fill it at start-up, read it afterwards from any thread.
class CommandTable {
 public:
  /// Adds a command; a second entry under the same name replaces the first.
  void add(std::string name, CommandHandler run, CommandThread thread = CommandThread::main,
           ByteArgs bytes = ByteArgs::arrays) {
    entries_[std::move(name)] = CommandEntry{std::move(run), thread, bytes};
  }
  /// The command of that exact name, or null when the program has none.
  const CommandEntry* find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
  }

 private:
  std::map<std::string, CommandEntry> entries_;
};

}  // namespace tessaline
