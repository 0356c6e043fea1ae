/*
 * Binds command names to handlers that decode a JSON record, do the work and turn its outcome into
 * a reply. Handlers that take arguments read them through CallArgs and stop at a refusal before
 * any file or print work starts. File work goes through context.env, and its error line becomes
 * the failed reply unchanged. The file commands share the in_order mode, so a read called after a
 * write starts after it, while printing goes to the worker pool.
 */
#include "native_commands.h"

#include "call_args.h"
#include "file_commands.h"

namespace tessaline {

namespace {

// A value here is the error text and an empty optional means success, so the test reads the other
// way round from the argument checks below.
CommandReply done(const std::optional<std::string>& error) {
  return error ? CommandReply::fail(*error) : CommandReply::ok();
}

// One `null` per entry: the program keeps no bookmarks.
CommandHandler nulls_for(std::string command, std::string key) {
  // Both strings are copied into the handler because the parameters are gone once nulls_for
  // returns.
  return [command, key](const nlohmann::json& record) {
    CallArgs args(command, record);
    auto list = args.text_list(key);
    if (!list) return CommandReply::fail(*args.refusal());
    // Parentheses pick the count-and-value constructor: three entries give [null, null, null], an
    // empty list gives [].
    return CommandReply::ok(nlohmann::json::array_t(list->size(), nullptr));
  };
}

}  // namespace

void register_native_commands(CommandTable& table, NativeCommandContext& context) {
  table.add("read_text_file", [&context](const nlohmann::json& record) {
    CallArgs args("read_text_file", record);
    auto path = args.text("path");
    if (!path) return CommandReply::fail(*args.refusal());
    auto text = read_text_file(*context.env, *path);
    if (!text.ok()) return CommandReply::fail(text.error());
    return CommandReply::ok(std::move(text.value()));
  }, CommandThread::in_order);

  table.add("read_binary_file", [&context](const nlohmann::json& record) {
    CallArgs args("read_binary_file", record);
    auto path = args.text("path");
    if (!path) return CommandReply::fail(*args.refusal());
    auto bytes = read_binary_file(*context.env, *path);
    if (!bytes.ok()) return CommandReply::fail(bytes.error());
    return CommandReply::raw(std::move(bytes.value()));
  }, CommandThread::in_order);

  table.add("write_text_file", [&context](const nlohmann::json& record) {
    CallArgs args("write_text_file", record);
    auto path = args.text("path");
    auto contents = args.text("contents");
    // Testing only the last argument relies on CallArgs yielding nothing for later reads once one
    // is refused; otherwise *path could dereference an empty optional.
    if (!contents) return CommandReply::fail(*args.refusal());
    const auto* data = reinterpret_cast<const uint8_t*>(contents->data());
    return done(write_atomic(*context.env, *path, std::span<const uint8_t>(data, contents->size())));
  }, CommandThread::in_order);

  table.add("write_binary_file", [&context](const nlohmann::json& record) {
    CallArgs args("write_binary_file", record);
    auto path = args.text("path");
    auto bytes = args.bytes("bytes");
    if (!bytes) return CommandReply::fail(*args.refusal());
    return done(write_atomic(*context.env, *path, *bytes));
  }, CommandThread::in_order, ByteArgs::packed);

  table.add("path_exists", [&context](const nlohmann::json& record) {
    CallArgs args("path_exists", record);
    auto path = args.text("path");
    if (!path) return CommandReply::fail(*args.refusal());
    return CommandReply::ok(is_regular_file(*context.env, *path));
  }, CommandThread::in_order);

  table.add(
      "print_pdf",
      [&context](const nlohmann::json& record) {
        CallArgs args("print_pdf", record);
        auto bytes = args.bytes("bytes");
        auto job_name = args.text("jobName");
        if (!job_name) return CommandReply::fail(*args.refusal());
        return done(print_pdf(context.print, *bytes, *job_name));
      },
      CommandThread::worker_pool, ByteArgs::packed);

  table.add("take_pending_opens", [&context](const nlohmann::json&) {
    std::vector<std::string> paths;
    // take() swaps the queue out, so a queued path is handed over once; without a queue the reply
    // is [].
    if (context.pending_opens) paths = context.pending_opens->take();
    return CommandReply::ok(nlohmann::json(paths));
  });

  table.add("bookmark_paths", nulls_for("bookmark_paths", "paths"));
  table.add("restore_bookmarks", nulls_for("restore_bookmarks", "bookmarks"));
}

}  // namespace tessaline
