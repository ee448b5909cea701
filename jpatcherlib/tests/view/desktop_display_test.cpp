// Desktop windows on the display the test command starts: hiding temporary windows, the
// active-window lock, and the overlay device window over a plain X window the test makes with
// Xlib. Without a window manager a window brought forward is activated but not raised on the
// server, so "in front" is read from the toolkit's desktop order. Without a display every test skips.
#include <memory>

#include "ui_support/display_setup.h"
#include "ui_support/ui_fixture.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/jdesktop.h"
#include "yol/jlivewind.h"
#include "yol/jpatcher_api.h"

// Last: its macros (None, Status) would rename the toolkit's and the test framework's names.
#include <X11/Xlib.h>

namespace {

void settle(int ms = 100) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The object whose view a livewind shows: its component and window rectangle, and what it was sent.
struct t_device {
  t_object ob;
  void *obex;
  t_rect windowrect;
  juce::Component *component;
  t_atom_long closes;
  double scrolledx;
};
t_class *s_device = nullptr;
void *device_new(t_symbol *, t_atom_long, t_atom *) { return object_alloc(s_device); }
void *device_getcomponent(t_device *x) { return x->component; }
void device_close(t_device *x) { ++x->closes; }
void device_scrollto(t_device *x, double a, double) { x->scrolledx = a; }
t_device *new_device() {
  if (!s_device) {
    s_device = class_new("livewindtestdevice", yol_method(device_new), nullptr, sizeof(t_device), nullptr,
                         A_GIMME, 0);
    class_obexoffset_set(s_device, offsetof(t_device, obex));
    class_addattr(s_device, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                                  offsetof(t_device, windowrect)));
    class_addmethod(s_device, yol_method(device_getcomponent), "getcomponent", A_CANT, 0);
    class_addmethod(s_device, yol_method(device_close), "close", A_CANT, 0);
    class_addmethod(s_device, yol_method(device_scrollto), "scrollto", A_CANT, 0);
    class_register(CLASS_NOBOX, s_device);
  }
  return static_cast<t_device *>(object_new_typed(CLASS_NOBOX, gensym("livewindtestdevice"), 0, nullptr));
}

class Desktop : public uitest::UiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    UiFixture::SetUpTestSuite();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    UiFixture::SetUp();
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    settle();
    gui_.reset();
    if (jpatcherlib_ui_hasdisplay()) UiFixture::TearDown();
  }
  std::unique_ptr<juce::Component> window(const char *name, int style, int x) {
    auto w = std::make_unique<juce::Component>(name);
    w->setBounds(x, 50, 200, 150);
    w->setWantsKeyboardFocus(true);
    w->addToDesktop(style);
    w->setVisible(true);
    return w;
  }
  // Where an X window is in its parent, and on the screen.
  juce::Rectangle<int> geometry(Window w) {
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    XGetGeometry(x_, w, &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
  }
  juce::Point<int> onScreen(Window w) {
    Window child;
    int x, y;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return {x, y};
  }
  int children(Window w) {
    Window root, parent, *list = nullptr;
    unsigned int n = 0;
    XQueryTree(x_, w, &root, &parent, &list, &n);
    if (list) XFree(list);
    return static_cast<int>(n);
  }
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
  Display *x_ = nullptr;
};

TEST_F(Desktop, HidingTemporaryWindowsLeavesTheNormalOnesAndKeepsTheOthersOnTheDesktop) {
  auto tip = window("tip", juce::ComponentPeer::windowIsTemporary, 10);
  auto bubble = window("bubble", 6, 250);  // a hint bubble's style: temporary, ignores clicks
  auto normal = window("normal", juce::ComponentPeer::windowHasTitleBar, 500);
  settle();
  DesktopServices::removeTemporaryWindows();
  EXPECT_FALSE(tip->isVisible());
  EXPECT_FALSE(bubble->isVisible());
  EXPECT_TRUE(normal->isVisible());
  EXPECT_TRUE(tip->isOnDesktop());
  EXPECT_TRUE(bubble->isOnDesktop());
}

TEST_F(Desktop, UnderTheLockAWindowBroughtForwardTakesNeitherActivationNorFocus) {
  auto first = window("first", juce::ComponentPeer::windowHasTitleBar, 10);
  auto second = window("second", juce::ComponentPeer::windowHasTitleBar, 300);
  DesktopServices::toFront(*first, true);
  DesktopServices::grabKeyboardFocus(*first);
  settle(300);
  ASSERT_TRUE(first->hasKeyboardFocus(true));

  juce::Desktop &desktop = juce::Desktop::getInstance();
  DesktopServices::setActiveWindowLocked(true);
  EXPECT_TRUE(DesktopServices::getActiveWindowLocked());
  DesktopServices::toFront(*second, true);
  DesktopServices::grabKeyboardFocus(*second);
  settle(300);
  EXPECT_EQ(desktop.getComponent(desktop.getNumComponents() - 1), second.get());  // in front
  EXPECT_TRUE(first->hasKeyboardFocus(true));
  EXPECT_FALSE(second->hasKeyboardFocus(true));
  EXPECT_TRUE(first->getPeer()->isFocused());

  DesktopServices::setActiveWindowLocked(false);
  DesktopServices::toFront(*second, true);
  DesktopServices::grabKeyboardFocus(*second);
  settle(300);
  EXPECT_TRUE(second->hasKeyboardFocus(true));
}

TEST_F(Desktop, TheOverlayFloatsAsAChildOfTheHostWindow) {
  t_atom none;
  atom_setlong(&none, 3);
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("livewind"), 0, nullptr), nullptr);
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("livewind"), 1, &none), nullptr);

  juce::Component device;
  device.setSize(400, 300);
  t_device *d = new_device();
  d->component = &device;
  d->windowrect = t_rect{0, 0, 300, 200};
  t_atom a;
  atom_setobj(&a, d);
  auto *lw = static_cast<t_livewind *>(object_new_typed(CLASS_NOBOX, gensym("livewind"), 1, &a));
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(livewind_getcomponent(lw)->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
  EXPECT_EQ(object_method(lw, gensym("getassoc")), d);

  // A host window of another program, made with Xlib.
  const Window host = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 200, 150, 640, 480, 0, 0, 0xffffff);
  XMapWindow(x_, host);
  XSync(x_, False);
  object_attr_setobj(lw, gensym("windowhandle"), reinterpret_cast<t_object *>(static_cast<uintptr_t>(host)));
  const t_atom_long rects[8] = {100, 50, 400, 300, 20, 10, 200, 150};
  object_attr_setlong_array(lw, gensym("devicerects"), 8, rects);
  object_method(lw, gensym("vis"));
  object_method(lw, gensym("vis"));  // shown again: still one overlay
  settle(300);
  XSync(x_, False);
  EXPECT_EQ(children(host), 1);
  const auto overlay = static_cast<Window>(reinterpret_cast<uintptr_t>(livewind_getsyswind(lw)));
  ASSERT_NE(overlay, 0u);
  EXPECT_EQ(geometry(overlay), juce::Rectangle<int>(120, 60, 200, 150));
  EXPECT_EQ(device.getBounds(), juce::Rectangle<int>(-20, -10, 400, 300));
  EXPECT_EQ(device.getParentComponent(), livewind_getcomponent(lw));

  // New device rectangles move the overlay and leave the host; moving the host carries the overlay.
  const t_atom_long moved[8] = {100, 50, 400, 300, 40, 30, 150, 100};
  object_attr_setlong_array(lw, gensym("devicerects"), 8, moved);
  settle(200);
  XSync(x_, False);
  EXPECT_EQ(geometry(overlay), juce::Rectangle<int>(140, 80, 150, 100));
  EXPECT_EQ(geometry(host).getPosition(), juce::Point<int>(200, 150));
  EXPECT_EQ(device.getBounds(), juce::Rectangle<int>(-40, -30, 400, 300));
  XMoveWindow(x_, host, 260, 170);
  XSync(x_, False);
  settle(200);
  EXPECT_EQ(onScreen(overlay), juce::Point<int>(260 + 140, 170 + 80));
  EXPECT_EQ(geometry(overlay).getPosition(), juce::Point<int>(140, 80));

  object_method(lw, gensym("invis"));
  settle(200);
  XSync(x_, False);
  EXPECT_EQ(children(host), 0);
  EXPECT_EQ(device.getParentComponent(), nullptr);

  // A handle that names no live window: "vis" does nothing and says so.
  XDestroyWindow(x_, host);
  XSync(x_, False);
  object_method(lw, gensym("vis"));
  EXPECT_FALSE(livewind_getcomponent(lw)->isOnDesktop());
  EXPECT_TRUE(console.contains("vis: no window"));
  EXPECT_EQ(console.lines().back().object, reinterpret_cast<t_object *>(lw));

  object_method(lw, gensym("close"));
  EXPECT_EQ(d->closes, 1);
  object_free(lw);
  object_free(d);
}

}  // namespace
