/*
 * Binds the telemetry command names to a store. The handlers hold the store by reference; those
 * with arguments read them through CallArgs, answer a refusal before touching the store, and
 * otherwise hand back the store's own reply.
 */
#include "telemetry_commands.h"

#include "call_args.h"
#include "telemetry_store.h"

namespace tessaline {

using telemetry::TelemetryStore;

void register_telemetry_commands(CommandTable& table) { register_telemetry_commands(table, TelemetryStore::process()); }

void register_telemetry_commands(CommandTable& table, TelemetryStore& store) {
  table.add("telemetry_put", [&store](const nlohmann::json& record) {
    CallArgs args("telemetry_put", record);
    auto bucket = args.text("bucket");
    auto id = args.text("id");
    auto text = args.text("text");
    // Checked once after all the reads, so it must stay ahead of the dereferences in the next
    // line.
    if (args.refusal()) return CommandReply::fail(*args.refusal());
    return store.put(*bucket, *id, *text);
  });
  table.add("telemetry_remove", [&store](const nlohmann::json& record) {
    CallArgs args("telemetry_remove", record);
    auto bucket = args.text("bucket");
    auto id = args.text("id");
    if (args.refusal()) return CommandReply::fail(*args.refusal());
    return store.remove(*bucket, *id);
  });
  table.add("telemetry_take", [&store](const nlohmann::json& record) {
    CallArgs args("telemetry_take", record);
    auto bucket = args.text("bucket");
    if (args.refusal()) return CommandReply::fail(*args.refusal());
    return store.take(*bucket);
  });
  // Takes no arguments, so the record is ignored and no refusal can arise.
  table.add("telemetry_identity", [&store](const nlohmann::json&) { return CommandReply::ok(store.identity()); });
}

}  // namespace tessaline
