// The HTTP facility: requests made for the page by libsoup, outside the web view's own network
// stack. Every address, the first and each redirect's, is checked against the HTTP scope
// before anything is sent; redirects are followed here so that each hop is checked and an
// Authorization header never reaches another origin. Cookies persist in ".cookies" in the data
// folder. Each request has a time limit.
#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "desktop_shell.h"
#include "http_rules.h"
#include "resource_id.h"
#include "url_reading.h"

namespace tessaline::host::gtk {

namespace {

// The scope is checked by reading each address as libsoup will read it to send it.
static_assert(policy::kUrlFlags == SOUP_HTTP_URI_FLAGS);

constexpr int kDefaultTimeoutMs = 30000;

// Held by shared_ptr because the pending libsoup call keeps a copy: erasing the map entry does not
// free a request that is in flight.
struct Request {
  uint32_t rid = 0;
  HttpHop hop;
  GBytes* body = nullptr;
  int timeout_ms = kDefaultTimeoutMs;
  int redirects = 0;
  GCancellable* cancel = nullptr;
  guint timer = 0;
  bool timed_out = false;
  bool sent = false;
  ReplySink reply;
  SoupMessage* message = nullptr;

  // The timer callback holds a bare pointer to this object, so its source must be removed before
  // the object is gone.
  ~Request() {
    if (timer) g_source_remove(timer);
    if (body) g_bytes_unref(body);
    if (cancel) g_object_unref(cancel);
    if (message) g_object_unref(message);
  }
};

// Requests and response bodies draw their ids from the one counter, so a number names an entry in
// at most one of the two maps and the closer can try both.
struct HttpState {
  DesktopShell* shell = nullptr;
  SoupSession* session = nullptr;
  uint32_t next_rid = DesktopShell::kHttpRids;
  std::map<uint32_t, std::shared_ptr<Request>> requests;
  std::map<uint32_t, std::shared_ptr<GBytes>> bodies;
};

SoupSession* session_of(HttpState& state) {
  if (state.session) return state.session;
  state.session = soup_session_new();
  const std::string agent = state.shell->config.product_name + "/" + state.shell->config.version;
  soup_session_set_user_agent(state.session, agent.c_str());
  // Each request's own time limit governs (see fetch_send); no separate I/O limit cuts it short.
  soup_session_set_timeout(state.session, 0);
  if (auto folder = app_data_folder(state.shell->config.identifier, process_env())) {
    g_mkdir_with_parents(folder->c_str(), 0700);
    const std::string jar = (*folder / ".cookies").string();
    // The jar holds session cookies: readable by the user alone.
    int fd = ::open(jar.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    SoupCookieJar* cookies = soup_cookie_jar_text_new(jar.c_str(), FALSE);
    soup_session_add_feature(state.session, SOUP_SESSION_FEATURE(cookies));
    g_object_unref(cookies);
  }
  return state.session;
}

// The reply is moved out and the map entry erased before the call, so code run from the reply
// finds the rid unknown. Callers must pass a shared_ptr of their own, not the map's, which the
// erase destroys.
void settle(HttpState& state, const std::shared_ptr<Request>& request, CommandReply answer) {
  ReplySink reply = std::move(request->reply);
  request->reply = nullptr;
  state.requests.erase(request->rid);
  if (reply) reply(std::move(answer));
}

void send_hop(HttpState& state, const std::shared_ptr<Request>& request);

struct InFlight {
  HttpState* state;
  std::shared_ptr<Request> request;
};

void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<InFlight> flight(static_cast<InFlight*>(data));
  HttpState& state = *flight->state;
  auto request = flight->request;
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
  if (!body) {
    std::string text;
    // Tested first, because a time-out works by cancelling and its error would otherwise read as a
    // cancelled request.
    if (request->timed_out)
      text = "request timed out after " + std::to_string(request->timeout_ms) + " ms: " + request->hop.url;
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
      text = "request cancelled: " + request->hop.url;
    else
      text = "error sending request for url (" + request->hop.url + "): " + (error ? error->message : "unknown error");
    g_clear_error(&error);
    return settle(state, request, CommandReply::fail(text));
  }
  std::shared_ptr<GBytes> held(body, g_bytes_unref);
  SoupMessage* message = request->message;
  const int status = static_cast<int>(soup_message_get_status(message));
  SoupMessageHeaders* headers = soup_message_get_response_headers(message);
  const char* location = soup_message_headers_get_one(headers, "Location");
  // A redirect status without a Location falls through and is handed to the page as an ordinary
  // response.
  if (is_redirect_status(status) && location) {
    // Location may be relative to the address just asked: from path /a/x, y becomes /a/y and /b
    // stays /b on the same host.
    gchar* resolved = g_uri_resolve_relative(request->hop.url.c_str(), location, G_URI_FLAGS_NONE, &error);
    if (!resolved) {
      std::string text = "invalid redirect from " + request->hop.url + ": " + (error ? error->message : location);
      g_clear_error(&error);
      return settle(state, request, CommandReply::fail(text));
    }
    // The count goes up before the call, so next_hop sees 1 for the first redirect. It gives
    // either the next hop or the text of a refusal.
    auto next = next_hop(request->hop, status, resolved, ++request->redirects);
    g_free(resolved);
    if (auto* refusal = std::get_if<std::string>(&next)) return settle(state, request, CommandReply::fail(*refusal));
    request->hop = std::get<HttpHop>(std::move(next));
    // send_hop looks at the stored bytes alone, so they must go when the next hop has no body.
    if (!request->hop.has_body && request->body) {
      g_bytes_unref(request->body);
      request->body = nullptr;
    }
    return send_hop(state, request);
  }
  // A list of pairs, not an object, so a name sent twice, such as Set-Cookie, keeps both values.
  nlohmann::json list = nlohmann::json::array();
  soup_message_headers_foreach(headers, +[](const char* name, const char* value, gpointer out) {
    static_cast<nlohmann::json*>(out)->push_back({name, value});
  }, &list);
  // The body waits under its own rid until the page reads or drops it. A status that is not
  // followed, 404 for one, is still a successful reply.
  const uint32_t body_rid = state.next_rid++;
  state.bodies[body_rid] = held;
  const char* reason = soup_message_get_reason_phrase(message);
  settle(state, request,
         CommandReply::ok({{"status", status},
                           {"statusText", reason ? reason : ""},
                           {"url", request->hop.url},
                           {"headers", list},
                           {"rid", body_rid}}));
}

// Sends the current hop, the first or a redirect's. It may settle at once, on a refused or
// unreadable address, so the reply must be in place before the call.
void send_hop(HttpState& state, const std::shared_ptr<Request>& request) {
  if (auto refusal = refuse_hop(request->hop.url)) return settle(state, request, CommandReply::fail(*refusal));
  SoupMessage* message = soup_message_new(request->hop.method.c_str(), request->hop.url.c_str());
  if (!message) return settle(state, request, CommandReply::fail("invalid url: " + request->hop.url));
  // on_sent reads its answer from request->message, so only one hop may be in flight at a time.
  if (request->message) g_object_unref(request->message);
  request->message = message;
  // Leaves a redirect to on_sent; libsoup would otherwise follow it itself and no check would run
  // on the new address.
  soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  if (request->body) soup_message_set_request_body_from_bytes(message, nullptr, request->body);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request->hop.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  soup_session_send_and_read_async(session_of(state), message, G_PRIORITY_DEFAULT, request->cancel, on_sent,
                                   new InFlight{&state, request});
}

// Takes an object of texts or a list of pairs; null means no headers. The list keeps order and
// repeated names. A string in the result is the error, which the caller completes with the
// command's name.
std::variant<HttpHeaders, std::string> headers_arg(const nlohmann::json& value) {
  HttpHeaders headers;
  if (value.is_null()) return headers;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!it.value().is_string()) return std::string("invalid args `headers`: values must be texts");
      headers.emplace_back(it.key(), it.value().get<std::string>());
    }
    return headers;
  }
  if (!value.is_array()) return std::string("invalid args `headers`: expected [[name, value], ...]");
  for (const auto& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return std::string("invalid args `headers`: expected [[name, value], ...]");
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return headers;
}

uint32_t rid_arg(const nlohmann::json& args) { return resource_id_arg(args); }

// Checks and stores a request without sending it; the page gets the rid and starts it with
// fetch_send. The rid is given out last, so a call that fails leaves nothing in the map.
CommandReply make_request(HttpState& state, const nlohmann::json& args) {
  static constexpr const char* kKey = "plugin:http|fetch";
  auto url = text_arg(args, "url");
  if (!url) return bad_arg(kKey, "url", "a text");
  auto request = std::make_shared<Request>();
  request->hop.url = *url;
  request->hop.method = text_arg(args, "method").value_or("GET");
  auto headers = headers_arg(args.contains("headers") ? args["headers"] : nlohmann::json());
  if (auto* e = std::get_if<std::string>(&headers)) return CommandReply::fail(*e + " for command " + kKey);
  request->hop.headers = std::get<HttpHeaders>(std::move(headers));
  if (auto invalid = invalid_request(request->hop.method, request->hop.headers)) return CommandReply::fail(*invalid);
  if (auto refusal = refuse_hop(*url)) return CommandReply::fail(*refusal);
  if (auto text = text_arg(args, "body")) {
    request->body = g_bytes_new(text->data(), text->size());
  } else if (auto encoded = text_arg(args, "bodyBase64")) {
    gsize length = 0;
    guchar* raw = g_base64_decode(encoded->c_str(), &length);
    request->body = g_bytes_new_take(raw, length);
  }
  request->hop.has_body = request->body != nullptr;
  // At most ten minutes: 900000 becomes 600000, while 0, a negative number or a text leaves the
  // default of 30000.
  if (auto t = args.find("timeoutMs"); t != args.end() && t->is_number() && t->get<double>() > 0)
    request->timeout_ms = static_cast<int>(std::min(t->get<double>(), 600000.0));
  request->rid = state.next_rid++;
  state.requests[request->rid] = request;
  return CommandReply::ok(request->rid);
}

}  // namespace

// The page calls fetch, then fetch_send, then fetch_read_body or fetch_cancel_body with the rid
// from the reply. The ops and the closer share one HttpState.
void add_http_ops(Bridge& bridge, DesktopShell& shell) {
  auto state = std::make_shared<HttpState>();
  state->shell = &shell;
  bridge.add_facility_op("plugin:http|fetch", [state](const nlohmann::json& args, ReplySink reply) {
    reply(make_request(*state, args));
  });
  bridge.add_facility_op("plugin:http|fetch_send", [state](const nlohmann::json& args, ReplySink reply) {
    auto it = state->requests.find(rid_arg(args));
    // The entry stays in the map while it is in flight, so the flag is what turns away a second
    // send.
    if (it == state->requests.end() || it->second->sent)
      return reply(CommandReply::fail("unknown request " + (args.contains("rid") ? args["rid"].dump() : std::string("(no rid)"))));
    auto request = it->second;
    request->sent = true;
    request->reply = std::move(reply);
    request->cancel = g_cancellable_new();
    // One timer covers the whole chain of redirects; it is not started again for a hop.
    request->timer = g_timeout_add(static_cast<guint>(request->timeout_ms), +[](gpointer data) -> gboolean {
      auto* r = static_cast<Request*>(data);
      // Returning G_SOURCE_REMOVE ends this source; the id is cleared so that the destructor does
      // not remove it again. timed_out is set before the cancel for on_sent to tell the two apart.
      r->timer = 0;
      r->timed_out = true;
      g_cancellable_cancel(r->cancel);
      return G_SOURCE_REMOVE;
    }, request.get());
    send_hop(*state, request);
  });
  bridge.add_facility_op("plugin:http|fetch_cancel", [state](const nlohmann::json& args, ReplySink reply) {
    // An unknown rid, perhaps one already settled, is answered with ok as well. A request not yet
    // sent is simply forgotten.
    auto it = state->requests.find(rid_arg(args));
    if (it != state->requests.end()) {
      auto request = it->second;
      if (request->cancel) g_cancellable_cancel(request->cancel);  // the pending send fails as cancelled
      else state->requests.erase(it);
    }
    reply(CommandReply::ok());
  });
  // The body can be read once: the bytes are copied out and the entry is dropped, so a second read
  // fails as unknown. An empty body gives an empty reply.
  bridge.add_facility_op("plugin:http|fetch_read_body", [state](const nlohmann::json& args, ReplySink reply) {
    auto it = state->bodies.find(rid_arg(args));
    if (it == state->bodies.end()) return reply(CommandReply::fail("unknown response body " + args.value("rid", nlohmann::json()).dump()));
    gsize size = 0;
    auto* data = static_cast<const uint8_t*>(g_bytes_get_data(it->second.get(), &size));
    std::vector<uint8_t> bytes(data, data + size);
    state->bodies.erase(it);
    reply(CommandReply::raw(std::move(bytes)));
  });
  bridge.add_facility_op("plugin:http|fetch_cancel_body", [state](const nlohmann::json& args, ReplySink reply) {
    state->bodies.erase(rid_arg(args));
    reply(CommandReply::ok());
  });
  // Closes either kind of resource by rid and returns false for a number that is in neither map. A
  // body is dropped; a request in flight is cancelled and leaves the map later, in settle.
  shell.closers.push_back([state](uint32_t rid) {
    if (state->bodies.erase(rid)) return true;
    auto it = state->requests.find(rid);
    if (it == state->requests.end()) return false;
    if (it->second->cancel) g_cancellable_cancel(it->second->cancel);
    else state->requests.erase(it);
    return true;
  });
}

}  // namespace tessaline::host::gtk
