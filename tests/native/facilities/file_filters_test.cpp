/*
 * Pins down how file filters match names, complete a save path and are read from JSON. The three
 * constants feed the first two tests, while the third parses its own text. A parse yields either
 * the list of filters or an error string.
 */
#include "file_filters.h"

#include <gtest/gtest.h>

namespace tessaline::host {
namespace {

const FileFilter kScreenplays{"Screenplays", {"fountain", "txt", "fdx", "pdf"}};
const FileFilter kAll{"All Files", {"*"}};
const FileFilter kFinalDraft{"Final Draft", {"fdx"}};

TEST(FileFilters, MatchExtensionsWithoutRegardToCase) {
  struct Case {
    const FileFilter& filter;
    const char* name;
    bool admitted;
  };
  // What counts is the text after the last dot of the file name, so "a.fountain.bak" has the
  // extension "bak". "fountain" has no dot and ".fountain" is a bare dot file, so neither has an
  // extension. The "*" filter admits names without one too.
  const Case cases[] = {
      {kScreenplays, "Pilot.fountain", true},  {kScreenplays, "Scene.FDX", true},
      {kScreenplays, "/home/a/Notes.Pdf", true}, {kScreenplays, "draft.docx", false},
      {kScreenplays, "fountain", false},       {kScreenplays, ".fountain", false},
      {kScreenplays, "a.fountain.bak", false}, {kAll, "anything", true},
      {kFinalDraft, "x.fdx", true},            {kFinalDraft, "x.fdr", false},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_admits(c.filter, c.name), c.admitted) << c.filter.name << " / " << c.name;
}

TEST(FileFilters, BareSaveNameGetsTheChosenFiltersExtension) {
  struct Case {
    const char* path;
    const FileFilter* chosen;
    const char* expected;
  };
  // An extension is added when the name has none. "draft.final" already has one and stays as it
  // is, though the filter doesn't list it. The dot in "/tmp/v1.2/" belongs to a directory and
  // doesn't count. With "*" or no filter there is nothing to add.
  const Case cases[] = {
      {"/tmp/Pilot", &kFinalDraft, "/tmp/Pilot.fdx"},
      {"/tmp/Pilot.fountain", &kFinalDraft, "/tmp/Pilot.fountain"},
      {"/tmp/draft.final", &kFinalDraft, "/tmp/draft.final"},
      {"/tmp/.fountain", &kFinalDraft, "/tmp/.fountain.fdx"},
      {"/tmp/Pilot", &kAll, "/tmp/Pilot"},
      {"/tmp/Pilot", nullptr, "/tmp/Pilot"},
      {"/tmp/v1.2/Pilot", &kFinalDraft, "/tmp/v1.2/Pilot.fdx"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_filter_extension(c.path, c.chosen), c.expected) << c.path;
}

TEST(FileFilters, ReadTheFiltersArgument) {
  auto parsed = parse_file_filters(nlohmann::json::parse(R"([{"name":"Screenplays","extensions":["fountain",".txt","*.fdx"]}])"));
  ASSERT_TRUE(std::holds_alternative<std::vector<FileFilter>>(parsed));
  const auto& filters = std::get<0>(parsed);
  ASSERT_EQ(filters.size(), 1u);
  // A leading "." or "*." is stripped, so three spellings end as bare extensions.
  EXPECT_EQ(filters[0].extensions, (std::vector<std::string>{"fountain", "txt", "fdx"}));
  // JSON null means no filters rather than an error.
  EXPECT_TRUE(std::get<0>(parse_file_filters(nullptr)).empty());
  for (const char* bad : {R"({"name":"x"})", R"([{"name":"x"}])", R"([{"name":"x","extensions":[1]}])",
                          R"([{"name":"x","extensions":["a/b"]}])", R"([{"name":"x","extensions":[""]}])"})
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_file_filters(nlohmann::json::parse(bad)))) << bad;
}

}  // namespace
}  // namespace tessaline::host
