// The documentation window on the display the test command starts: its "find" command opens the
// window's find bar for the web view box, whose page the bar's buttons then search. Without a
// display every test skips.
#include <string>

#include "docs/webview/web_display_fixture.h"
#include "view/patcherview_internal.h"
#include "yol/jdocwindow.h"
#include "yol/jpatcher_frame.h"

namespace {

using namespace webtest;

using DocWindowDisplay = WebDisplayFixture<true>;

TEST_F(DocWindowDisplay, FindOpensTheBarForThePage) {
  const std::string url = page("doc.html", "<title>Doc</title><p>one two three two</p>");
  t_docwindow *w = docwindow_new(gensym(url.c_str()), gensym(""), 1);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->view, nullptr);
  auto *web = reinterpret_cast<t_jweb *>(w->webbox);
  settle_until([&] { return web->title == gensym("Doc"); });
  ASSERT_EQ(web->title, gensym("Doc"));
  EXPECT_STREQ(object_attr_getsym(w->patcher, gensym("title"))->s_name, "Documentation: Doc");
  object_handlecommand(&w->ob, gensym("find"), nullptr, nullptr, nullptr);
  t_patcherview *pv = reinterpret_cast<t_patcherview *>(w->view);
  ASSERT_NE(pv->frame, nullptr);
  EXPECT_TRUE(pv->frame->isFindVisible());
  EXPECT_EQ(pv->findmaster, w->webbox);
  // What the bar sends its master as the text is typed and its buttons are clicked.
  object_method(w->view, gensym("setfindtext"), "two");
  object_method(w->webbox, gensym("findtextchanged"));
  ASSERT_NE(web->findtext, nullptr);
  EXPECT_STREQ(web->findtext, "two");
  object_method(w->webbox, gensym("findnextclicked"));
  object_method(w->webbox, gensym("findnextclicked"));
  auto *c = static_cast<yol::web::WebComponent *>(linklist_getindex(web->components, 0));
  EXPECT_EQ(c->delegate()->pageView().selectionStart(), 14u);
  object_free(w->patcher);
}

}  // namespace
