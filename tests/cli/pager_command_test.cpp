// How PAGER is read: which command lines go to the system directly, so that a missing program is
// reported by the exec itself, and which the shell must read.

#include "cli/output/pager_command.h"

#include <gtest/gtest.h>

namespace kelpalog {
namespace {

TEST(PagerCommand, RunsPlainWordsDirectlyAndTheRestThroughTheShell) {
  struct Case {
    const char* pager;
    bool less_found;
    std::vector<std::string> words;
    bool through_shell;
  };
  const Case cases[] = {
      {nullptr, true, {"less"}, false},
      {nullptr, false, {}, false},  // no pager at all, and nothing to say about it
      {"", true, {}, false},        // PAGER set empty: no pager
      {"  ", true, {}, false},
      {"nosuchpager", true, {"nosuchpager"}, false},
      {" less  -R ", true, {"less", "-R"}, false},
      {"/usr/bin/most", true, {"/usr/bin/most"}, false},
      {"sed 's/^/P /'", true, {"/bin/sh", "-c", "sed 's/^/P /'"}, true},
      {"less | cat", true, {"/bin/sh", "-c", "less | cat"}, true},
      {"LESS=R less", true, {"/bin/sh", "-c", "LESS=R less"}, true},
      {"$HOME/bin/pager", true, {"/bin/sh", "-c", "$HOME/bin/pager"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pager != nullptr ? c.pager : "(unset)");
    const PagerCommand command = ChoosePager(c.pager, c.less_found);
    EXPECT_EQ(command.words, c.words);
    EXPECT_EQ(command.through_shell, c.through_shell);
  }
}

TEST(PagerCommand, FindsAFirstWordWorthLookingFor) {
  struct Case {
    const char* line;
    const char* word;
  };
  const Case cases[] = {
      {"nosuchpager | cat", "nosuchpager"},
      {"  sed 's/a/b/'", "sed"},
      {"LESS=R less", ""},    // an assignment: the program comes later
      {"$PAGER -R", ""},      // an expansion
      {"'my pager' -R", ""},  // quoted
      {"(less)", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PlainFirstWord(c.line), c.word);
  }
}

}  // namespace
}  // namespace kelpalog
