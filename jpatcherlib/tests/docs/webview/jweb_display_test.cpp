// The web view box in a patcher window on the display the test command starts: the page shows once
// the locked view paints the box, and a link clicked with the mouse (through the window's peer)
// loads its page. Without a display every test skips.
#include <string>
#include <vector>

#include "docs/webview/web_display_fixture.h"

namespace {

using namespace webtest;

class JWebDisplay : public WebDisplayFixture<false> {
 protected:
  // A window view of the fixture's patcher, shown.
  t_object *window() {
    t_atom a = O(patcher);
    auto *v = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
    if (v) object_method(v, gensym("vis"));
    return v;
  }
  void mouse(juce::ComponentPeer *peer, juce::Point<float> p, bool down) {
    time_ += 20;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p,
                           down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                           0.0f, 0.0f, time_);
  }
  juce::int64 time_ = 1000;
};

TEST_F(JWebDisplay, AClickedLinkLoadsItsPage) {
  const std::string next = page("next.html", "<title>Next</title><p>the next page</p>");
  const std::string first = page("first.html", "<title>First</title><p>go to <a href='next.html'>the next one</a></p>");
  t_jweb *x = web();
  t_object *v = window();
  ASSERT_NE(v, nullptr);
  read(x, first);
  settle_until([&] { return !components(x).empty() && components(x)[0]->isShown() && x->title == gensym("First"); });
  ASSERT_EQ(components(x).size(), 1u);
  yol::web::WebComponent *c = components(x)[0];
  ASSERT_TRUE(c->isShowing());
  yol::web::PageView &pv = c->delegate()->pageView();
  const juce::Rectangle<float> link = pv.linkBounds(0);
  ASSERT_FALSE(link.isEmpty());
  juce::ComponentPeer *peer = c->getPeer();
  ASSERT_NE(peer, nullptr);
  const juce::Point<float> at = peer->getComponent().getLocalPoint(&pv, link.getCentre());
  received().clear();
  mouse(peer, at, false);
  mouse(peer, at, true);
  mouse(peer, at, false);
  settle_until([&] { return x->url == gensym(next.c_str()); });
  EXPECT_EQ(x->url, gensym(next.c_str()));
  EXPECT_EQ(received(), (std::vector<std::string>{"title Next", "url " + next}));
  EXPECT_EQ(pv.text(), "the next page");
}

}  // namespace
