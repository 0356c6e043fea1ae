// The program's own native commands (files, printing, pending opens, bookmarks), registered
// into the command table that the page's command channel dispatches to.
#pragma once

#include "command_table.h"
#include "pending_opens.h"

namespace tessaline {

/// What the native commands need from the running program. Owned by the caller and
/// outliving the table.
struct NativeCommandContext {
  PendingOpens* pending_opens = nullptr;
};

/// Adds the file, print, pending-open and bookmark commands to `table`.
void register_native_commands(CommandTable& table, NativeCommandContext& context);

}  // namespace tessaline
