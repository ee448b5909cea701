// The web view box with real patcher views (no display): a web component in every view, pages
// read and their title, URL, resources and errors out of the outlet, the URL read before any view,
// back and forward, the patcher title, the edit commands, autosize and the find bar's messages.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "docs/webview/web_fixture.h"
#include "obj/selectorcall.h"
#include "yol/ext_attrargs.h"
#include "yol/jpatcher_api.h"

namespace {

using namespace webtest;

class JWeb : public WebFixture {};

TEST_F(JWeb, EveryViewHasItsWebComponentContainedInTheBox) {
  t_jweb *x = web();
  t_object *v = recordedView(patcher);
  t_object *w = recordedView(patcher);
  // The list keeps the order in which the views were made, and freeing a view takes its component
  // out again: two entries here, one after object_free(w).
  const auto cs = components(x);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0]->getView(), v);
  EXPECT_EQ(cs[1]->getView(), w);
  juce::Component *contained = nullptr;
  object_method(v, gensym("getcontainedcomponent"), x, &contained);
  EXPECT_EQ(contained, static_cast<juce::Component *>(cs[0]));
  EXPECT_TRUE(cs[0]->isVisible());  // views are locked
  object_free(w);
  EXPECT_EQ(components(x).size(), 1u);
}

TEST_F(JWeb, AReadPageReportsItsTitleAndURL) {
  t_jweb *x = web();
  recordedView(patcher);
  const std::string url = page("a.html", "<html><head><title>Page A</title></head><body><p>hello</p></body></html>");
  read(x, url);
  EXPECT_TRUE(received().empty());  // the page loads on the message loop
  settle();
  EXPECT_EQ(received(), (std::vector<std::string>{"title \"Page A\"", "url " + url}));
  EXPECT_EQ(x->title, gensym("Page A"));
  EXPECT_EQ(x->url, gensym(url.c_str()));
  EXPECT_EQ(components(x)[0]->delegate()->pageView().text(), "hello");
}

TEST_F(JWeb, APageWithoutTitleIsTitledByItsPath) {
  t_jweb *x = web();
  recordedView(patcher);
  const std::string url = page("plain.html", "<p>no title</p>");
  read(x, url);
  settle();
  EXPECT_EQ(received(), (std::vector<std::string>{"title " + tree_.at("plain.html"), "url " + url}));
}

TEST_F(JWeb, ResourcesAreReportedOnlyWhenAskedFor) {
  t_jweb *x = web("@res_report 1");
  recordedView(patcher);
  read(x, page("r.html", "<title>R</title>"));
  settle();
  ASSERT_GE(received().size(), 2u);
  // The numbers are the resources begun, those failed and those done: the page counts as one,
  // first under way and then done.
  EXPECT_EQ(received()[0], "resource 1 0 0");
  EXPECT_EQ(received()[1], "resource 1 0 1");
  received().clear();
  object_attr_setlong(ob(x), gensym("res_report"), 0);
  typedmess(ob(x), gensym("reload"), 0, nullptr);
  settle();
  EXPECT_EQ(received(), (std::vector<std::string>{"title R", "url " + std::string(x->url->s_name)}));
}

// read puts the new URL in the box at once, before the page is known to load. A failure sends one
// error message, without title or url, and puts the earlier values back, so the good page is the
// starting point of each round.
TEST_F(JWeb, ALoadErrorRestoresTheURLAndTitleBeforeIt) {
  t_jweb *x = web();
  recordedView(patcher);
  const std::string good = page("good.html", "<title>Good</title>");
  read(x, good);
  settle();
  received().clear();
  const struct {
    std::string url;
    const char *says;
  } bad[] = {{"file://" + tree_.at("missing.html"), "does not exist"},
             {"file://" + tree_.at(""), "is not a file"},
             {"http://example.org/", "Only pages stored on this computer"}};
  for (const auto &b : bad) {
    read(x, b.url);
    EXPECT_EQ(x->url, gensym(b.url.c_str()));
    settle();
    ASSERT_EQ(received().size(), 1u) << b.url;
    EXPECT_EQ(received()[0].rfind("error ", 0), 0u) << received()[0];
    EXPECT_NE(received()[0].find(b.says), std::string::npos) << received()[0];
    EXPECT_EQ(x->url, gensym(good.c_str()));
    EXPECT_EQ(x->title, gensym("Good"));
    received().clear();
  }
}

TEST_F(JWeb, AURLSetBeforeAnyViewLoadsHalfASecondAfterTheFirstView) {
  const std::string url = page("early.html", "<title>Early</title>");
  t_jweb *x = web("@url " + url);
  EXPECT_EQ(x->pendingurl, gensym(url.c_str()));
  // The first view comes at 1000 ms, so the load is due at 1500: nothing at 1400, the messages at
  // 1501. pendingurl is cleared as soon as the view exists, not when the load starts.
  run_until(1000);
  recordedView(patcher);
  EXPECT_EQ(x->pendingurl, nullptr);
  run_until(1400);
  // Finishes a load if one had started; without this the empty list could also mean a load still
  // waiting.
  settle();
  EXPECT_TRUE(received().empty());
  run_until(1501);
  settle();
  EXPECT_EQ(received(), (std::vector<std::string>{"title Early", "url " + url}));
}

TEST_F(JWeb, BackAndForwardShowTheStackedPagesWithoutPushingThem) {
  t_jweb *x = web();
  recordedView(patcher);
  recordedView(patcher);  // two views: one step each time
  std::vector<std::string> urls;
  for (const char *n : {"a", "b", "c"}) {
    urls.push_back(page(std::string(n) + ".html", std::string("<title>") + n + "</title>"));
    read(x, urls.back());
    settle();
  }
  char can = 0;
  object_method(ob(x), gensym("canforward"), &can);
  EXPECT_EQ(can, 0);
  // stackpos counts back from the newest page: 0 for c, 1 for b, 2 for a. The second back is sent
  // before the first page has loaded, and the two steps still add up.
  typedmess(ob(x), gensym("back"), 0, nullptr);
  typedmess(ob(x), gensym("back"), 0, nullptr);
  settle();
  EXPECT_EQ(x->url, gensym(urls[0].c_str()));
  EXPECT_EQ(x->stackpos, 2);
  object_method(ob(x), gensym("canback"), &can);
  EXPECT_EQ(can, 0);
  typedmess(ob(x), gensym("forward"), 0, nullptr);
  settle();
  EXPECT_EQ(x->url, gensym(urls[1].c_str()));
  EXPECT_EQ(linklist_getsize(x->historystack), 3);
  typedmess(ob(x), gensym("back"), 0, nullptr);
  settle();
  EXPECT_EQ(x->url, gensym(urls[0].c_str()));
  // A page read now drops the forward part of the stack.
  const std::string d = page("d.html", "<title>d</title>");
  read(x, d);
  settle();
  // At a the position was 2, so b and c are dropped and d is put on: a and d remain, with d as the
  // newest at position 0.
  EXPECT_EQ(linklist_getsize(x->historystack), 2);
  EXPECT_EQ(x->stackpos, 0);
}

TEST_F(JWeb, ThePatcherTitleFollowsThePageTitle) {
  t_jweb *x = web("@patcher_title 1 @patcher_title_prefix Documentation");
  t_object *v = recordedView(patcher);
  read(x, page("t.html", "<title>Metro</title>"));
  settle();
  // Prefix, colon, blank, page title; both the patcher and its open view get the joined text.
  EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "Documentation: Metro");
  EXPECT_STREQ(object_attr_getsym(v, gensym("title"))->s_name, "Documentation: Metro");
}

// readfile and dropfiles both turn a path into a file URL with the blank written as %20, and the
// URL is in the box at once, so no settle() is needed.
TEST_F(JWeb, AFileReadOrDroppedIsShownByItsURL) {
  t_jweb *x = web();
  t_object *v = recordedView(patcher);
  const std::string file = tree_.file("dropped page.html", "<title>Dropped</title>");
  t_atom a = S(file.c_str());
  typedmess(ob(x), gensym("readfile"), 1, &a);
  EXPECT_EQ(x->url, gensym(("file://" + tree_.at("dropped%20page.html")).c_str()));
  // Emptied so that the check after the drop can't pass on the value readfile left.
  x->url = gensym("");
  // As the box's component calls it: through its own type.
  auto drop = [&](t_atom_long argc, t_atom *argv) {
    method m = zgetfn(ob(x), gensym("dropfiles"));
    return selector_call<t_atom_long (*)(t_object *, t_object *, t_pt, t_atom_long, t_atom *)>(m, ob(x), v, t_pt{0, 0},
                                                                                                argc, argv);
  };
  t_atom_long answer = drop(1, &a);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(x->url, gensym(("file://" + tree_.at("dropped%20page.html")).c_str()));
  t_atom two[2] = {a, a};
  EXPECT_EQ(drop(2, two), 0);
  // A name no file has does nothing.
  t_atom none = S("no such page.html");
  typedmess(ob(x), gensym("readfile"), 1, &none);
  EXPECT_EQ(x->url, gensym(("file://" + tree_.at("dropped%20page.html")).c_str()));
}

TEST_F(JWeb, EditCommandsStayDisabled) {
  t_jweb *x = web();
  recordedView(patcher);
  for (const char *ask : {"cancut", "cancopy", "canpaste", "canselectall"}) {
    // The 7 shows that the 0 was written by the method and isn't just the starting value.
    char answer = 7;
    object_method(ob(x), gensym(ask), &answer);
    EXPECT_EQ(answer, 0) << ask;
  }
}

TEST_F(JWeb, AutosizeKeepsTheMarginsButNeverGoesBelowItsSmallestSize) {
  t_jweb *x = web();
  t_object *v = recordedView(patcher);
  t_rect visible{0, 0, 0, 0};
  object_method(v, gensym("getvisiblecanvasrect"), &visible);
  object_attr_setlong(ob(x), gensym("autosize"), 1);
  // The box sits at 10, 10 and is 200 by 150, so its right edge is at 210 and its bottom at 160.
  // The margins are what is left from there to the edges of the visible canvas when autosize is
  // turned on.
  EXPECT_DOUBLE_EQ(x->rightmargin, visible.width - 210);
  EXPECT_DOUBLE_EQ(x->bottommargin, visible.height - 160);
  // A canvas that shrank: the box follows down to 80 by 60.
  x->rightmargin = visible.width;
  x->bottommargin = visible.height;
  // With margins as large as the canvas, the width would be width - 10 - width, or -10, and the
  // height likewise, so both smallest sizes apply; the left edge stays at 10.
  yol::web::boxViewResized(x, v);
  t_rect r;
  jbox_get_rect_for_view(ob(x), v, &r);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.width, 80);
  EXPECT_EQ(r.height, 60);
  x->rightmargin = x->bottommargin = 0;
  yol::web::boxViewResized(x, v);
  jbox_get_rect_for_view(ob(x), v, &r);
  EXPECT_DOUBLE_EQ(r.width, std::max(visible.width - 10, 80.));
}

TEST_F(JWeb, FindStepsThroughTheMatchesOfThePage) {
  t_jweb *x = web("@enablefind 1");
  t_object *v = recordedView(patcher);
  EXPECT_EQ(object_attr_getobj(v, gensym("findmaster")), ob(x));
  read(x, page("f.html", "<p>one Two three two TWO</p>"));
  settle();
  // Three letters and the closing zero, in sysmem memory that the box holds by its own pointer;
  // showfind leaves that pointer null below.
  x->findtext = static_cast<char *>(sysmem_newptr(4));
  std::strcpy(x->findtext, "two");
  yol::web::PageView &pv = components(x)[0]->delegate()->pageView();
  std::vector<size_t> seen;
  for (const char *step : {"findnextclicked", "findnextclicked", "findreturnkeypressed", "findnextclicked",
                           "findprevclicked"}) {
    object_method(ob(x), gensym(step));
    seen.push_back(pv.selectionStart());
  }
  // The matches start at 4, 14 and 18, whatever their case. The return key steps forward like
  // next; the fourth step wraps from 18 to 4 and the step back wraps from 4 to 18.
  EXPECT_EQ(seen, (std::vector<size_t>{4, 14, 18, 4, 18}));
  t_atom_long enabled = 0;
  object_method(ob(x), gensym("showfind"), &enabled);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(x->findtext, nullptr);
}

TEST_F(JWeb, HidingTheBoxHidesItsPages) {
  t_jweb *x = web();
  recordedView(patcher);
  auto *c = components(x)[0];
  c->makeVisible();
  ASSERT_TRUE(c->isShown());
  object_attr_setlong(ob(x), gensym("hidden"), 1);
  EXPECT_FALSE(c->isShown());
}

TEST_F(JWeb, ABoxFreedBeforeItsViewsLeavesTheirComponentsHarmless) {
  t_jweb *x = web();
  t_object *v = recordedView(patcher);
  // The load is left unfinished, so the box goes away while its page still has reports to make;
  // the settle() after the free must bring nothing out of the outlet.
  read(x, page("late.html", "<title>Late</title>"));
  object_free(ob(x));  // the view's component goes with the box's component in the view
  settle();
  EXPECT_TRUE(received().empty());
  (void)v;
}

}  // namespace
