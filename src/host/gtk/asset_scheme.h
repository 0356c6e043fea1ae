// Serves the packed front end to the web view under the app scheme (tessaline://localhost/).
#pragma once

#include "asset_store.h"
#include "gtk_compat.h"

namespace tessaline::host::gtk {

/// Registers the app scheme on `context` (secure, CORS-enabled) answering from `store`:
/// 200 with the exact MIME type and the content security policy, 404 for an unknown path or
/// another host. `store` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, AssetStore& store);

}  // namespace tessaline::host::gtk
