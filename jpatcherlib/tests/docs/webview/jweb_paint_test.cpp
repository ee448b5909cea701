// What a web view box and its page draw: the placeholder of a box without a shown page (its URL,
// or "jweb", over its title) and a page's text with its links and a found word.
#include <string>

#include "docs/webview/page_view.h"
#include "docs/webview/web_page.h"
#include "graphics/graphics_fixture.h"
#include "ui_support/ui_fixture.h"
#include "yol/ext_attrargs.h"
#include "yol/jweb.h"

namespace {

using graphicstest::Canvas;
using yoltest::matches_reference;

class JWebPaint : public uitest::UiFixture {
 protected:
  // The box painted by a stand-in view (which is not locked) into a canvas of the box's size.
  std::unique_ptr<Canvas> paint(t_object *box) {
    uitest::t_standinview *v = view();
    auto c = std::make_unique<Canvas>(200, 60);
    object_attr_setobj(uitest::as_object(v), gensym("jgraphics"), reinterpret_cast<t_object *>(c->g));
    object_method(box, gensym("paint"), uitest::as_object(v));
    object_attr_setobj(uitest::as_object(v), gensym("jgraphics"), nullptr);
    return c;
  }
  static juce::Image image(const Canvas &c) { return c.surface->image->createCopy(); }
};

TEST_F(JWebPaint, ThePlaceholderShowsJwebWithoutAURL) {
  t_object *b = newobject_sprintf(patcher_, "@yolclass jweb @patching_rect 0 0 200 60");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(matches_reference(image(*paint(b)), "docs/webview/placeholder_empty.png", 40));
}

TEST_F(JWebPaint, ThePlaceholderShowsTheURLAndTitle) {
  t_object *b = newobject_sprintf(patcher_, "@yolclass jweb @patching_rect 0 0 200 60 @url file:///docs/a-rather-long-name-of-a-page.html");
  ASSERT_NE(b, nullptr);
  reinterpret_cast<t_jweb *>(b)->title = gensym("A Title");
  EXPECT_TRUE(matches_reference(image(*paint(b)), "docs/webview/placeholder_url.png", 40));
}

TEST(PageViewPaint, TextLinksHeadingsAndTheFoundWord) {
  yol::web::PageView v;
  v.setSize(220, 10);
  v.setPage(yol::web::readPage("<h2>Metro</h2><p>Output a <b>bang</b> at regular <a href='x'>intervals</a>, "
                               "again and again.</p><ul><li>item</li></ul><pre>code  here</pre>"));
  EXPECT_GT(v.getHeight(), 60);
  const std::vector<size_t> at = v.find("again");
  ASSERT_EQ(at.size(), 2u);
  v.select(at[1], 5);
  juce::Image img(juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
  {
    juce::Graphics g(img);
    v.paintEntireComponent(g, false);
  }
  EXPECT_TRUE(matches_reference(img, "docs/webview/page.png", 40));
  EXPECT_EQ(v.linkAt(v.linkBounds(0).getCentre()), 0);
  EXPECT_EQ(v.linkAt({2.f, 2.f}), -1);
}

}  // namespace
