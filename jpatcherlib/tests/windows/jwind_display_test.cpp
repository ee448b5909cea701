// The window object with its top-level window, on the display the test command starts: made at
// the owner's "windowrect", shown and hidden, one recreation for a script of several switches, the
// saved window script and the window-list functions over the toolkit's top-level windows. Plain
// Xvfb has no window manager: frames are 0. Without a display every test skips.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "obj/selectorcall.h"
#include "patcher_fixture.h"
#include "test_atoms.h"
#include "ui_support/display_setup.h"
#include "windows/window_owner.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jtoplevel_window.h"

namespace {

using jwindtest::script;
using jwindtest::sent;
using jwindtest::t_owner;
using yoltest::L;
using yoltest::S;
using Lines = std::vector<std::string>;

void settle(int ms = 100) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The server's answers (activation, stacking) come when they come: wait for them, up to two seconds.
template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) settle(20);
}

class JWindDisplay : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    PatcherFixture::SetUpTestSuite();
    yolapp_receiver_init();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    YolTopLevelWindow::cascadeSlots() = {};
    YolTopLevelWindow::setGeometry(
        {[] { return juce::Array<juce::Rectangle<int>>{juce::Rectangle<int>(0, 0, 1280, 1024)}; },
         [](const juce::ComponentPeer &) { return juce::BorderSize<int>(); }});
    windows_ = std::make_unique<jwindtest::Windows>(false);  // the toolkit's window list
  }
  void TearDown() override {
    for (t_owner *o : owners_) jwindtest::owner_free(o);
    owners_.clear();
    windows_.reset();
    YolTopLevelWindow::setGeometry({});
    settle();
    gui_.reset();
  }
  t_owner *owner(const char *title, t_rect windowrect) {
    t_owner *o = jwindtest::owner_new(title, false, windowrect);
    owners_.push_back(o);
    return o;
  }
  // A method's long answer (its word cut to 32 bits).
  static t_atom_long answer(void *word) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(word));
  }
  static t_rect rect(t_jwind *w) {
    t_rect r{};
    EXPECT_EQ(answer(object_method(w, gensym("getrect"), &r)), -1);
    return r;
  }

  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
  std::unique_ptr<jwindtest::Windows> windows_;
  std::vector<t_owner *> owners_;
};

// A "windowrect" at (0, 0) only sizes the window on its cascade slot; any other places it. The
// rectangle messages answer -1 with a window.
TEST_F(JWindDisplay, MadeAtTheOwnersRectangle) {
  t_owner *cascaded = owner("A", {0, 0, 300, 200});
  t_owner *placed = owner("B", {400, 300, 320, 240});
  ASSERT_NE(cascaded->window->window, nullptr);
  const t_rect a = rect(cascaded->window), b = rect(placed->window);
  EXPECT_EQ(std::vector<double>({a.x, a.y, a.width, a.height}), std::vector<double>({25, 25, 300, 200}));
  EXPECT_EQ(std::vector<double>({b.x, b.y, b.width, b.height}), std::vector<double>({400, 300, 320, 240}));
  t_rect moved{50.9, 60.2, 200.7, 100};
  EXPECT_EQ(answer(object_method(placed->window, gensym("setrect"), &moved)), -1);
  const t_rect m = rect(placed->window);  // truncated toward zero
  EXPECT_EQ(std::vector<double>({m.x, m.y, m.width, m.height}), std::vector<double>({50, 60, 200, 100}));
}

// A window made at a rectangle with a side that shows nothing (a subpatcher saved with the "rect"
// 0 0 0 0) opens that side at the default 640 by 480 instead of as one pixel; its place stays.
TEST_F(JWindDisplay, MadeAtARectangleWithoutSizeTakesTheDefaultSize) {
  const double nan = std::nan("");
  const struct {
    t_rect given;
    std::vector<double> want;
  } cases[] = {
      {{0, 0, 0, 0}, {25, 25, 640, 480}},  // the cascade keeps its place
      {{300, 200, 0, 150}, {300, 200, 640, 150}},
      {{300, 200, 250, -20}, {300, 200, 250, 480}},
      {{300, 200, nan, nan}, {300, 200, 640, 480}},
      {{300, 200, 0.5, 0.5}, {300, 200, 640, 480}},  // less than a pixel shows nothing either
      {{300, 200, 1, 1}, {300, 200, 1, 1}},
  };
  for (const auto &c : cases) {
    t_owner *o = owner("Z", c.given);
    ASSERT_NE(o->window->window, nullptr);
    const t_rect got = rect(o->window);
    EXPECT_EQ(std::vector<double>({got.x, got.y, got.width, got.height}), c.want);
    jwindtest::owner_free(o);
    owners_.pop_back();
  }
}

// A rectangle from a file or a message that no window can take (huge, negative or not a number) is
// cut to what the display server and the painter take, instead of crashing the painting.
TEST_F(JWindDisplay, ARectangleNoWindowCanTakeIsCut) {
  t_owner *o = owner("C", {400, 300, 320, 240});
  const double nan = std::nan("");
  const struct {
    t_rect given;
    std::vector<double> want;
  } cases[] = {
      {{-1e8, 1e12, 1e8, 1e8}, {-16384, 16384, 8192, 8192}},
      {{10, 20, -50, 0}, {10, 20, 1, 1}},  // a window is at least one pixel
      {{nan, 30, nan, 40}, {0, 30, 1, 40}},
      {{100, 120, 300, 200}, {100, 120, 300, 200}},
  };
  for (const auto &c : cases) {
    t_rect r = c.given;
    EXPECT_EQ(answer(object_method(o->window, gensym("setrect"), &r)), -1);
    const t_rect got = rect(o->window);
    EXPECT_EQ(std::vector<double>({got.x, got.y, got.width, got.height}), c.want);
  }
}

// "vis" shows the window and makes it the active one; "close" of a retained window hides it (it is
// no longer the active window) and keeps it in the window list, which is the toolkit's top-level
// windows (a window that is not ours counts, without an object).
TEST_F(JWindDisplay, RetainedWindowHidesAndStaysListed) {
  juce::DocumentWindow stranger("other", juce::Colours::white, 0);
  t_owner *o = owner("A", {100, 100, 300, 200});
  t_jwind *w = o->window;
  juce::Component content;
  content.setWantsKeyboardFocus(true);
  o->component = &content;
  object_method(w, gensym("vis"));
  settle(300);
  EXPECT_TRUE(w->window->isVisible());
  EXPECT_EQ(w->window->getContentComponent(), &content);
  EXPECT_EQ(object_attr_getchar(&w->ob, gensym("hastitlebar")), 1);
  EXPECT_EQ(jwind_canclose(&w->ob), 128);
  EXPECT_EQ(jwind_getactive(), &w->ob);
  EXPECT_EQ(yolapp_receiver()->activewindow, &w->ob);

  object_method(w, gensym("retain"));
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(w, gensym("close"))), 0);
  EXPECT_FALSE(w->window->isVisible());
  EXPECT_EQ(yolapp_receiver()->activewindow, nullptr);
  ASSERT_EQ(jwind_getcount(), 2);
  std::vector<t_object *> listed{jwind_getat(0), jwind_getat(1)};
  EXPECT_NE(std::find(listed.begin(), listed.end(), &w->ob), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), nullptr), listed.end());  // the stranger
}

// Turning the title bar, floating and the zoom button off in one script makes one new native
// window; the switches then read as set.
TEST_F(JWindDisplay, ScriptOfSeveralSwitchesRecreatesOnce) {
  t_owner *o = owner("A", {100, 100, 300, 200});
  t_jwind *w = o->window;
  object_method(w, gensym("vis"));
  object_attr_setchar(&w->ob, gensym("floating"), 1);
  settle();
  ASSERT_EQ(object_attr_getchar(&w->ob, gensym("floating")), 1);
  sent().clear();
  script(w, {S("flags"), S("nofloat"), S("nozoom")});
  script(w, {S("notitle")});
  script(w, {S("exec")});
  settle();
  EXPECT_EQ(std::count(sent().begin(), sent().end(), "A: recreate_invis"), 1);
  EXPECT_EQ(std::count(sent().begin(), sent().end(), "A: recreate_vis"), 1);
  EXPECT_EQ(object_attr_getchar(&w->ob, gensym("hastitlebar")), 0);
  EXPECT_EQ(object_attr_getchar(&w->ob, gensym("floating")), 0);
  EXPECT_EQ(object_attr_getchar(&w->ob, gensym("haszoom")), 0);
  EXPECT_TRUE(w->window->isVisible());
}

// "savewindow" writes the flags, the resize limits, the rectangle as left, top, right, bottom, the
// title bar and "exec", one message each.
TEST_F(JWindDisplay, SavedWindowScript) {
  t_owner *o = owner("A", {10, 20, 300, 200});
  t_jwind *w = o->window;
  script(w, {S("constrain"), L(100), L(50), L(800), L(600)});
  script(w, {S("flags"), S("nozoom")});
  script(w, {S("exec")});
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  object_method(w, gensym("savewindow"), b, gensym("p"));
  t_handle h = sysmem_newhandle(0);
  t_atom_long length = 0;
  ASSERT_EQ(binbuf_totext(b, h, &length), 0);
  EXPECT_EQ(std::string(*h, static_cast<size_t>(length)),
            "p window flags grow close nozoom nofloat menu minimize;\rp window constrain 100 50 800 600;\r"
            "p window size 10 20 310 220;\rp window title;\rp window exec;\r");
  sysmem_freehandle(h);
  object_free(b);
}

// "next" and "prev" are the windows behind and in front in the desktop's order; "sendtoback" and
// "sendbehind" change it, and "previouswindow" brings the one in front of the window forward.
TEST_F(JWindDisplay, DesktopOrderOfTheWindows) {
  t_owner *a = owner("A", {100, 100, 300, 200});
  t_owner *b = owner("B", {150, 150, 300, 200});
  t_owner *c = owner("C", {200, 200, 300, 200});
  for (t_owner *o : {a, b, c}) object_method(o->window, gensym("vis"));
  t_object *wa = &a->window->ob, *wb = &b->window->ob, *wc = &c->window->ob;
  settle();
  settle_until([&] { return jwind_gettopwindow() == wc; });
  EXPECT_EQ(jwind_gettopwindow(), wc);
  EXPECT_EQ(jwind_getbottomwindow(), wa);
  EXPECT_EQ(object_attr_getobj(wc, gensym("next")), wb);
  EXPECT_EQ(object_attr_getobj(wa, gensym("prev")), wb);
  EXPECT_EQ(jwind_getprev(wc), nullptr);

  object_method(wc, gensym("sendtoback"));  // B A ... C at the back
  EXPECT_EQ(jwind_getbottomwindow(), wc);
  EXPECT_EQ(jwind_gettopwindow(), wb);
  object_method(wb, gensym("sendbehind"), wa);  // A, B, C
  EXPECT_EQ(jwind_getnext(wa), wb);
  EXPECT_EQ(jwind_getnext(wb), wc);
  object_method(wc, gensym("previouswindow"));  // B to the front
  settle_until([&] { return jwind_gettopwindow() == wb; });
  EXPECT_EQ(jwind_gettopwindow(), wb);
}

// "closeall" asks the toolkit's windows from the highest index down.
TEST_F(JWindDisplay, CloseAllWalksTheToolkitWindows) {
  owner("A", {100, 100, 300, 200});
  owner("B", {150, 150, 300, 200});
  ASSERT_EQ(jwind_getcount(), 2);
  std::vector<std::string> order;
  for (t_atom_long i = jwind_getcount() - 1; i >= 0; --i)
    order.push_back(std::string(jwindtest::owner_of(jwind_getat(i))->title->s_name) + ": close");
  t_class *c = class_findbyname(CLASS_NOBOX, gensym("jwind"));
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(
                selector_call<void *(*)(void *)>(class_method(c, gensym("closeall")), nullptr)),
            0);
  Lines closes;
  for (const std::string &line : sent())
    if (line.size() >= 7 && line.substr(line.size() - 7) == ": close") closes.push_back(line);
  EXPECT_EQ(closes, order);
  EXPECT_EQ(jwind_getcount(), 0);
}

}  // namespace
