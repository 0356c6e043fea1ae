/*
 * Answers the web view's requests under the app scheme from the packed front end in an AssetStore.
 * WebKit calls serve with the store's address as user data; answer looks the path up, and finish
 * builds the response. Hits and misses both go through finish, so a 404 carries the same policy
 * headers as a page. An exception on the way becomes a request error instead.
 */
#include "asset_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "access_policy.h"
#include "app_origin.h"

namespace tessaline::host::gtk {

namespace {

using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

// Drops only the shared pointer made in answer; the bytes go with their last owner.
void release_bytes(gpointer data) { delete static_cast<Bytes*>(data); }

// `body` stays the caller's: the stream takes its own reference, so the caller may drop its one
// right after.
void finish(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* body, const std::string& mime) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(body));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // With headers given, WebKit reads the type from them; keep both in step.
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy::content_security_policy().c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void answer(WebKitURISchemeRequest* request, AssetStore& store) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedAsset> asset;
  // A missing address or another origin leaves `asset` empty without asking the store, and so ends
  // as a 404.
  if (uri && origin_of(uri) == kAppOrigin) asset = store.find(path ? path : "/");
  if (!asset) {
    static const char kNotFound[] = "Not Found";
    // The length leaves out the closing zero: 10 - 1 = 9 bytes.
    GBytes* body = g_bytes_new_static(kNotFound, sizeof kNotFound - 1);
    finish(request, 404, "Not Found", body, "text/plain");
    g_bytes_unref(body);
    return;
  }
  // The body points into the asset's own vector without a copy. This heap-held shared pointer
  // keeps the vector alive until the stream is done with it, which can be after this function
  // returned.
  auto* keep = new Bytes(asset->bytes);
  GBytes* body = g_bytes_new_with_free_func((*keep)->data(), (*keep)->size(), release_bytes, keep);
  finish(request, 200, "OK", body, asset->mime_type);
  g_bytes_unref(body);
}

// No exception may cross into WebKit: a request that fails on our side ends as an error.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  try {
    answer(request, *static_cast<AssetStore*>(data));
  } catch (...) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the packed front end could not be served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, AssetStore& store) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &store, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessaline::host::gtk
