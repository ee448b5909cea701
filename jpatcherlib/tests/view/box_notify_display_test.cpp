// What the patcher tells the patcher component of its boxes while a window shows the view: a box
// freed while it is dragged, and the caption bubble a box asks for. Without a display every test
// skips.
#include <cstring>
#include <string>
#include <vector>

#include "view/patcher_standin.h"
#include "view/plainbox_class.h"
#include "view/peer_fixture.h"
#include "yol/ext_attrargs.h"
#include "yol/jcaption.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"

namespace {

using clicktest::settle;

// What "captiontestbox" answers to "getcaptioninfo": its text (or every byte of the buffer filled,
// without an end) and a rectangle relative to its box component.
struct Caption {
  std::string text = "Volume";
  bool fill = false;
  t_atom_long x = 5, y = 6, w = 0, h = 0;
  t_atom_long size = 0;  // the size it was given
};
Caption &caption() {
  static Caption c;
  return c;
}

void captionbox_getcaptioninfo(t_jbox *, char *text, t_atom_long size, t_atom_long *x, t_atom_long *y,
                               t_atom_long *w, t_atom_long *h) {
  Caption &c = caption();
  c.size = size;
  if (c.fill)
    std::memset(text, 'c', static_cast<size_t>(size));
  else
    std::snprintf(text, static_cast<size_t>(size), "%s", c.text.c_str());
  *x = c.x;
  *y = c.y;
  *w = c.w;
  *h = c.h;
}

// Which of the component's listener calls came, and whether the freed box still had its component.
struct Heard : PatcherComponentListener {
  Heard(PatcherComponent &c, t_object *b) : pc(c), box(b) {}
  void mouseDragBoxEnd(PatcherComponentBase *) override {
    log.push_back(pc.boxComponentFromBox(box) ? "move ended, component there" : "move ended, component gone");
  }
  void mouseUpOverBox(PatcherComponentBase *) override { log.push_back("up"); }
  void mouseExitBox(PatcherComponentBase *) override { log.push_back("exit"); }
  PatcherComponent &pc;
  t_object *box;
  std::vector<std::string> log;
};

class BoxNotifyDisplay : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    caption() = Caption{};
    viewtest::plainbox_register("captiontestbox",
                                {{"getcaptioninfo", yol_method(captionbox_getcaptioninfo)}});
  }
  void TearDown() override {
    BoxComponent::hideCaption();
    PeerFixture::TearDown();
  }
  t_object *controller() { return jpatcher_get_controller(patcher); }
  t_atom_long transactions() {
    return linklist_getsize(reinterpret_cast<t_jpatchercontroller *>(controller())->c_transactions);
  }
  std::string undoname() {
    const char *n = jpatchercontroller_topundoname(controller());
    return n ? n : "";
  }
};

// A box freed in the middle of its drag: the click is finished first (the move and its undo step
// end while the component is still there), the hover forgets it, it fades out, and the rest of the
// drag and the release move nothing.
TEST_F(BoxNotifyDisplay, FreeingADraggedBoxEndsTheMoveAndItsTransactionFirst) {
  t_object *a = clickbox(40, 30), *b = clickbox(150, 30);
  PatcherComponent &pc = show(false);
  Heard heard(pc, a);
  pc.addPatcherComponentListener(&heard);
  press(50, 40);
  drag(60, 50);
  drag(70, 60);
  ASSERT_TRUE(pc.isMovingBoxes());
  ASSERT_EQ(transactions(), 1);
  ASSERT_EQ(pc.getMouseNearComponent(), component(a));

  PatcherLayerComponent *layer = pc.getLayer(PatcherComponent::foreground);
  object_free(a);
  EXPECT_EQ(layer->getNumChildComponents(), 2);  // b, and the image of a fading out
  EXPECT_EQ(heard.log, (std::vector<std::string>{"move ended, component there", "up", "exit"}));
  EXPECT_FALSE(pc.isMovingBoxes());
  EXPECT_EQ(transactions(), 0);
  EXPECT_EQ(undoname(), "Move Box");
  EXPECT_FALSE(pc.isMouseDownOnView());
  EXPECT_EQ(pc.getMouseNearComponent(), nullptr);
  EXPECT_EQ(pc.getBoxComponents().size(), 1u);

  drag(80, 70);
  release(80, 70);
  settle(static_cast<int>(PatcherComponent::s_boxfadetime) + 200);
  EXPECT_EQ(layer->getNumChildComponents(), 1);
  t_rect r{};
  jbox_get_patching_rect(b, &r);
  EXPECT_EQ(std::make_pair(r.x, r.y), std::make_pair(150.0, 30.0));
  EXPECT_EQ(undoname(), "Move Box");
  pc.removePatcherComponentListener(&heard);
}

// The caption bubble a box asks for: the box's text (at most 127 bytes of the 128 it is given)
// below its rectangle, the component's size when the box gives none; the same again keeps it.
TEST_F(BoxNotifyDisplay, ACaptionShowsTheBoxsTextBelowItsRectangle) {
  t_object *box = viewtest::box_at(patcher, "captiontestbox", 40, 30, 60, 30);
  t_object *plain = clickbox(150, 30);
  show(true);
  BoxComponent *c = component(box);

  jbox_show_caption(reinterpret_cast<t_jbox *>(plain));  // no caption to give
  EXPECT_EQ(BoxComponent::getCaption(), nullptr);

  jbox_show_caption(reinterpret_cast<t_jbox *>(box));
  ToolbarCaptionComponent *shown = BoxComponent::getCaption();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(caption().size, 128);
  EXPECT_EQ(shown->getText(), "Volume");
  const juce::Point<int> origin = c->getScreenPosition();
  int x, y, w, h;
  shown->getShowBelowLocation(x, y, w, h);
  EXPECT_EQ(juce::Rectangle<int>(x, y, w, h),
            juce::Rectangle<int>(origin.x + 5, origin.y + 6, c->getWidth(), c->getHeight()));
  EXPECT_TRUE(shown->isOnDesktop());
  EXPECT_EQ(shown->getY(), y + h + 2);
  EXPECT_NEAR(shown->getBounds().getCentreX(), x + w / 2, 3);
  settle();
  viewtest::save(shown->createComponentSnapshot(shown->getLocalBounds()), "caption");

  jbox_show_caption(reinterpret_cast<t_jbox *>(box));
  EXPECT_EQ(BoxComponent::getCaption(), shown);  // the same text below the same rectangle

  caption().fill = true;
  caption().w = 100;
  caption().h = 10;
  jbox_show_caption(reinterpret_cast<t_jbox *>(box));
  ASSERT_NE(BoxComponent::getCaption(), nullptr);
  EXPECT_EQ(BoxComponent::getCaption()->getText(), juce::String(std::string(127, 'c')));
  BoxComponent::getCaption()->getShowBelowLocation(x, y, w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(100, 10));

  jbox_hide_caption(reinterpret_cast<t_jbox *>(box));
  EXPECT_EQ(BoxComponent::getCaption(), nullptr);
}

// "grabfocus" gives the keyboard focus to the box's contained component, or to the box component
// itself, but never takes it from a child that has it.
TEST_F(BoxNotifyDisplay, GrabFocusGoesToTheContainedComponentUnlessAChildHasIt) {
  t_object *box = clickbox(40, 30), *other = clickbox(150, 30);
  object_attr_setlong(other, gensym("canhilite"), 1);
  PatcherComponent &pc = show(true);
  const auto grab = [&](t_object *b) {
    t_atom a;
    atom_setobj(&a, b);
    typedmess(patcher, gensym("grabfocus"), 1, &a);
  };
  grab(other);
  EXPECT_TRUE(component(other)->hasKeyboardFocus(false));

  auto *contained = new juce::Component;
  auto *field = new juce::Component;
  for (juce::Component *c : {contained, field}) c->setWantsKeyboardFocus(true);
  contained->addAndMakeVisible(field);
  component(box)->setContainedComponent(contained);
  grab(box);
  EXPECT_TRUE(contained->hasKeyboardFocus(false));
  field->grabKeyboardFocus();
  grab(box);
  EXPECT_TRUE(field->hasKeyboardFocus(false));
  EXPECT_EQ(pc.getFocusedChildBoxComponent(), component(box));
  delete field;  // the box component deletes only its own children
}

}  // namespace
