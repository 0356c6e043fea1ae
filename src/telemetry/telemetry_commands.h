// The telemetry store commands (telemetry_put, telemetry_remove, telemetry_take,
// telemetry_identity), registered into the native command table.
#pragma once

#include "command_table.h"

namespace tessaline {

/// Adds the four telemetry commands to `table`.
void register_telemetry_commands(CommandTable& table);

}  // namespace tessaline
