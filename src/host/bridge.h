// The page's command channel, GTK-free: one call of `window.__TESSALINE__.invoke` arrives here
// as a BridgeCall and is answered exactly once through its ReplySink. Facility calls
// ("plugin:{facility}|{op}") pass the access policy first; every other name is looked up in
// the program's command table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_table.h"
#include "task_runner.h"

namespace tessaline::host {

/// One call as the transport received it. `origin` and `main_frame` describe the page that
/// sent it; `key` is the per-launch key the page presented.
struct BridgeCall {
  std::string key;
  std::string name;
  /// The argument record as JSON text; the page script may send byte arrays ahead of it
  /// as base64 (page_scripts.js), which the bridge puts back under their keys.
  std::string args_json;
  std::string origin;
  bool main_frame = true;
  std::string window_label = "main";
};

/// Receives the one answer of a call, on the main thread.
using ReplySink = std::function<void(CommandReply)>;

/// A facility operation: runs on the main thread and answers through `reply`, now or later
/// (a dialog answers when the user has chosen). Must not throw.
using FacilityOp = std::function<void(const nlohmann::json& args, ReplySink reply)>;

/// Says why `operation_key` is refused for the window `label`, or nothing when it is allowed.
using OperationPolicy = std::function<std::optional<std::string>(std::string_view label, std::string_view key)>;

/// Dispatches page calls. Use on the main thread only; keeps references to the table and the
/// runner, which must outlive it.
class Bridge {
 public:
  Bridge(const CommandTable& commands, OperationPolicy policy, std::string launch_key, std::string app_origin,
         TaskRunner& runner);

  /// Makes a facility operation reachable as `operation_key` ("plugin:dialog|message").
  void add_facility_op(std::string operation_key, FacilityOp op);

  /// Answers `call` exactly once through `reply`, on the main thread. Main-thread and in-order
  /// commands are answered in the order issued: a main-thread command at once unless earlier
  /// in-order work is still running, in-order commands one at a time on a worker; worker-pool
  /// commands whenever the pool is done.
  void handle(const BridgeCall& call, ReplySink reply);

  const std::string& launch_key() const { return launch_key_; }

 private:
  void run_command(const std::string& name, const CommandEntry& entry, nlohmann::json args, ReplySink reply);

  /// The commands waiting for their turn, first the one running on a worker (if any).
  struct OrderedLane;

  const CommandTable& commands_;
  OperationPolicy policy_;
  std::string launch_key_;
  std::string app_origin_;
  TaskRunner& runner_;
  std::map<std::string, FacilityOp, std::less<>> facility_ops_;
  std::shared_ptr<OrderedLane> lane_;
};

/// The reply as the page script decodes it: "j" + JSON text, "b" + base64 bytes, "e" + error.
std::string encode_reply(const CommandReply& reply);

/// Standard base64 with padding.
std::string base64_encode(const std::vector<uint8_t>& bytes);

/// The bytes of standard padded base64 `text`, or nothing when it is not exactly that (a
/// character outside the alphabet, a wrong length or padding, set bits under the padding).
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

/// A fresh random key for this launch (32 bytes from the system's random source, as hex).
std::string make_launch_key();

}  // namespace tessaline::host
