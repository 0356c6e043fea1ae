/*
 * Exercises the hub's listener bookkeeping, then two free functions that need no hub. Listening
 * hands out an id that works together with its event name, and that pair ends one listener while
 * others on the same event stay. Name checking and target matching are run over tables of good and
 * bad input.
 */
#include "event_hub.h"

#include <gtest/gtest.h>

namespace tessaline::host {
namespace {

TEST(EventHub, KnowsWhileAListenerRemains) {
  EventHub hub;
  const uint32_t a = hub.listen(kCloseRequestedEvent);
  const uint32_t b = hub.listen(kCloseRequestedEvent);
  EXPECT_NE(a, b);
  EXPECT_TRUE(hub.has_listener(kCloseRequestedEvent));
  EXPECT_FALSE(hub.unlisten("other", a)) << "an id belongs to its event";
  EXPECT_TRUE(hub.unlisten(kCloseRequestedEvent, a));
  EXPECT_FALSE(hub.unlisten(kCloseRequestedEvent, a)) << "twice";
  EXPECT_TRUE(hub.has_listener(kCloseRequestedEvent));
  EXPECT_TRUE(hub.unlisten(kCloseRequestedEvent, b));
  EXPECT_FALSE(hub.has_listener(kCloseRequestedEvent));
  hub.listen("x");
  hub.clear();
  EXPECT_FALSE(hub.has_listener("x"));
}

TEST(EventHub, EventNamesAndTargets) {
  for (const char* ok : {"tessaline://close-requested", "deep-link://new-url", "app_event", "a/b:c-d"})
    EXPECT_FALSE(invalid_event_name(ok)) << ok;
  // The last name holds letters outside ASCII, so a non-ASCII letter is refused like a space or a
  // quote.
  for (const char* bad : {"", "has space", "quote'", "semi;colon", "é"}) EXPECT_TRUE(invalid_event_name(bad)) << bad;

  struct Case {
    const char* target;
    bool reaches;
  };
  const Case cases[] = {
      {R"("main")", true},
      {R"("other")", false},
      {R"({"kind":"Any"})", true},
      {R"({"kind":"AnyLabel","label":"main"})", true},
      {R"({"kind":"WebviewWindow","label":"main"})", true},
      {R"({"kind":"Window","label":"other"})", false},
      {R"({"kind":"Window"})", false},
      {R"(null)", false},
  };
  // Targets are parsed as JSON, which is why a bare label carries its own quotes. A Window target
  // without a label, like null, reaches nobody.
  for (const auto& c : cases) EXPECT_EQ(target_reaches(nlohmann::json::parse(c.target), "main"), c.reaches) << c.target;
}

}  // namespace
}  // namespace tessaline::host
