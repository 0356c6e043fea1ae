#include "native_commands.h"

namespace tessaline {

void register_native_commands(CommandTable& table, NativeCommandContext& context) {
  table.add("take_pending_opens", [&context](const nlohmann::json&) {
    nlohmann::json paths = nlohmann::json::array();
    if (context.pending_opens)
      for (auto& p : context.pending_opens->take()) paths.push_back(p);
    return CommandReply::ok(paths);
  });
}

}  // namespace tessaline
