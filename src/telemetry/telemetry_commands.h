// The telemetry store commands (telemetry_put, telemetry_remove, telemetry_take,
// telemetry_identity), registered into the native command table.
#pragma once

#include "command_table.h"

namespace tessaline {

namespace telemetry {
class TelemetryStore;
}

/// Adds the four telemetry commands to `table`, over the running program's store
/// (TelemetryStore::process()). All four run on the main thread.
void register_telemetry_commands(CommandTable& table);

/// The same over `store`, which must outlive the table (tests give a store over a temporary
/// folder).
void register_telemetry_commands(CommandTable& table, telemetry::TelemetryStore& store);

}  // namespace tessaline
