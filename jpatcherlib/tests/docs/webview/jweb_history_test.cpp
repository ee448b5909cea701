// The web view's history: the list of visits, the stack that back and forward step through, the
// list out of the outlet and the history file.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docs/webview/web_fixture.h"

namespace {

using namespace webtest;

// Checks the history kept by the web view by recording visits directly, so no page has to be
// loaded. A visit feeds two lists: the history list, with one entry per URL and a count of views,
// and the stack that back and forward walk, with the newest URL at index 0 and stackpos counting
// the steps back from it. The later tests send the history messages and compare what leaves the
// outlet or lands in the history files.
class WebHistory : public WebFixture {
 protected:
  std::vector<std::string> stack(t_jweb *x) {
    std::vector<std::string> v;
    for (t_atom_long i = 0; x->historystack && i < linklist_getsize(x->historystack); ++i)
      v.push_back(static_cast<t_symbol *>(linklist_getindex(x->historystack, i))->s_name);
    return v;
  }
  // A visit as the history callback records it.
  void visit(t_jweb *x, const char *url) { jweb_history_add(x, url, gensym("T")); }
};

TEST_F(WebHistory, BackTwiceThenAVisitDropsTheForwardPages) {
  t_jweb *x = web();
  for (const char *u : {"a://A/", "a://B/", "a://C/"}) visit(x, u);
  EXPECT_EQ(jweb_history_back(x), gensym("a://B/"));
  // With the flag at 0 the next visit is not pushed. The stack stays C, B, A with the position at
  // 1, so the second step back reaches A.
  x->pushflag = 0;  // what the step's read does
  visit(x, "a://B/");
  EXPECT_EQ(jweb_history_back(x), gensym("a://A/"));
  EXPECT_EQ(x->stackpos, 2);
  EXPECT_EQ(jweb_history_back(x), nullptr);  // the oldest: the position stays
  EXPECT_EQ(x->stackpos, 2);
  visit(x, "a://D/");
  // At position 2 the visit drops C and B, which lay ahead, puts D in front of A and returns the
  // position to 0.
  EXPECT_EQ(stack(x), (std::vector<std::string>{"a://D/", "a://A/"}));
  EXPECT_EQ(jweb_history_forward(x), nullptr);  // the newest
  EXPECT_EQ(x->stackpos, 0);
  // Starting at 9 shows that both calls write their answer, a 0 as well as a 1.
  char can = 9;
  jweb_history_canforward(x, &can);
  EXPECT_EQ(can, 0);
  jweb_history_canback(x, &can);
  EXPECT_EQ(can, 1);
}

TEST_F(WebHistory, TheSameURLTwiceIsOneEntryAndOnePush) {
  t_jweb *x = web();
  visit(x, "a://A/");
  visit(x, "a://A/");
  EXPECT_EQ(stack(x), std::vector<std::string>{"a://A/"});
  ASSERT_EQ(linklist_getsize(x->historylist), 1);
  EXPECT_EQ(static_cast<t_jweb_history *>(linklist_getindex(x->historylist, 0))->views, 2);
}

TEST_F(WebHistory, ASchemeAndHostAloneGetAFinalSlash) {
  t_jweb *x = web();
  const struct {
    const char *in, *recorded;
  } cases[] = {{"http://host", "http://host/"}, {"http://host/", "http://host/"},
               {"file:///a/b", "file:///a/b"}, {"x", "x/"}};
  // Only a URL without a path gets the slash, and "x" shows that no scheme is needed for that. The
  // file URL has a path and stays as it is.
  for (const auto &c : cases) EXPECT_EQ(jweb_history_add(x, c.in, nullptr)->url, gensym(c.recorded)) << c.in;
  EXPECT_EQ(jweb_history_add(x, "", nullptr), nullptr);
}

TEST_F(WebHistory, GetHistorySendsEveryEntryNewestFirstThenDone) {
  t_jweb *x = web();
  typedmess(ob(x), gensym("gethistory"), 0, nullptr);
  EXPECT_TRUE(received().empty());  // never loaded: not even "done"
  visit(x, "a://A/");
  visit(x, "a://B/");
  typedmess(ob(x), gensym("gethistory"), 0, nullptr);
  ASSERT_EQ(received().size(), 3u);
  // rfind from position 0 tests for a prefix; what follows the view count is left unchecked.
  EXPECT_EQ(received()[0].rfind("history a://B/ T 1 ", 0), 0u) << received()[0];
  EXPECT_EQ(received()[1].rfind("history a://A/ T 1 ", 0), 0u) << received()[1];
  EXPECT_EQ(received()[2], "history done");
}

TEST_F(WebHistory, TheHistoryFileListsEntriesNewestFirst) {
  const std::string data = tree_.dir("data");
  // Sends the files into the temporary tree instead of the user's data folder.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  t_jweb *x = web();
  visit(x, "a://A/");
  jweb_history_add(x, "a://B/", gensym("Be & \"quoted\""));
  // The first two names stand for fixed files, while any other name is used as the file name
  // itself.
  for (const char *name : {"_default", "_documentation", "mine.xml"}) {
    t_atom a = S(name);
    typedmess(ob(x), gensym("writehistory"), 1, &a);
  }
  // Cleared before the assertions, so a failure cannot leave the variable set for later tests.
  unsetenv("XDG_DATA_HOME");
  for (const char *file : {"jweb_history.xml", "jweb_documentation_history.xml", "mine.xml"}) {
    std::ifstream in(data + "/Halvane/" + file);
    ASSERT_TRUE(in.good()) << file;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    // The match stops at last_access because its value changes from run to run. The title must
    // come out escaped.
    const size_t b = text.find("<history_entry url=\"a://B/\" title=\"Be &amp; &quot;quoted&quot;\" views=\"1\" last_access=\"");
    const size_t a = text.find("<history_entry url=\"a://A/\" title=\"T\" views=\"1\" last_access=\"");
    EXPECT_NE(b, std::string::npos) << text;
    EXPECT_NE(a, std::string::npos) << text;
    EXPECT_LT(b, a);
    EXPECT_NE(text.find("<jweb_history>"), std::string::npos);
  }
}

}  // namespace
