#include "telemetry_commands.h"

#include "command_args.h"
#include "telemetry_store.h"

namespace tessaline {

using telemetry::StringArgs;
using telemetry::TelemetryStore;

void register_telemetry_commands(CommandTable& table) { register_telemetry_commands(table, TelemetryStore::process()); }

void register_telemetry_commands(CommandTable& table, TelemetryStore& store) {
  table.add("telemetry_put", [&store](const nlohmann::json& record) {
    StringArgs args("telemetry_put", record);
    auto bucket = args.take("bucket");
    auto id = args.take("id");
    auto text = args.take("text");
    if (args.refusal()) return CommandReply::fail(*args.refusal());
    return store.put(*bucket, *id, *text);
  });
  table.add("telemetry_remove", [&store](const nlohmann::json& record) {
    StringArgs args("telemetry_remove", record);
    auto bucket = args.take("bucket");
    auto id = args.take("id");
    if (args.refusal()) return CommandReply::fail(*args.refusal());
    return store.remove(*bucket, *id);
  });
  table.add("telemetry_take", [&store](const nlohmann::json& record) {
    StringArgs args("telemetry_take", record);
    auto bucket = args.take("bucket");
    if (args.refusal()) return CommandReply::fail(*args.refusal());
    return store.take(*bucket);
  });
  table.add("telemetry_identity", [&store](const nlohmann::json&) { return CommandReply::ok(store.identity()); });
}

}  // namespace tessaline
