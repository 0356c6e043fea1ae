/*
 * Fills the command table with four handlers for the account: one answers the configured origins,
 * the other three pass their calls to the token store. Each handler holds the context by
 * reference, so the origins and the store pointer are read when a command runs, and the context
 * must outlive the table. Refused arguments are answered before the store is touched.
 */
#include "account_commands.h"

#include "call_args.h"

namespace tessaline {

void register_account_commands(CommandTable& table, AccountCommandContext& context) {
  table.add(
      "account_service_origins",
      [&context](const nlohmann::json&) {
        return CommandReply::ok({{"service", context.service_origin},
                                 {"staging", context.staging_origin},
                                 {"loopback", context.loopback_allowed}});
      },
      CommandThread::worker_pool);

  table.add(
      "account_token_read",
      [&context](const nlohmann::json& record) {
        CallArgs args("account_token_read", record);
        auto server = args.text("server");
        if (!server) return CommandReply::fail(*args.refusal());
        auto token = context.tokens->read(*server);
        return CommandReply::ok(token ? nlohmann::json(*token) : nlohmann::json(nullptr));
      },
      CommandThread::worker_pool);

  table.add(
      "account_token_write",
      [&context](const nlohmann::json& record) {
        CallArgs args("account_token_write", record);
        auto server = args.text("server");
        auto token = args.text("token");
        // One check covers both arguments: after a refused server, the second text call answers
        // nothing and leaves the first refusal in place. Past this line both optionals hold a
        // value.
        if (args.refusal()) return CommandReply::fail(*args.refusal());
        TokenKept kept = context.tokens->write(*server, *token);
        return CommandReply::ok(kept == TokenKept::keyring ? "keyring" : "session");
      },
      CommandThread::worker_pool);

  table.add(
      "account_token_remove",
      [&context](const nlohmann::json&) {
        auto error = context.tokens->remove();
        return error ? CommandReply::fail("remove the account token: " + *error) : CommandReply::ok();
      },
      CommandThread::worker_pool);
}

}  // namespace tessaline
