// Top-level windows on the display the test command starts: the system's style bits kept from the
// peer, recreation (once for a script of several switches), full screen and the menu bar, activation,
// the cascade slots of real windows, the title's modified mark and the desktop's order of our windows.
// Plain Xvfb has no window manager: frames are 0 and "in front" is the toolkit's desktop order.
// Without a display every test skips.
#include <memory>
#include <vector>

#include "patcher_fixture.h"
#include "ui_support/display_setup.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_yolapp.h"
#include "yol/jdesktop.h"
#include "yol/jmodal.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/ext_dictionary.h"
#include "yol/jbox.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jtoplevel_window.h"
#include "windows/raise_x11.h"

// The toolkit's key press under a name that Xlib's macro of that name leaves alone.
using JKeyPress = juce::KeyPress;

// Last: its macros (None, Status) would rename the toolkit's and the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

void settle(int ms = 150) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The owner: what the window reads of it and what it was sent.
struct t_owner {
  t_object ob;
  void *obex;
  t_symbol *title;
  char dirty;
  double bgcolor[4];
  juce::Component *component;
  std::vector<t_atom_long> *activates;
  t_atom_long invis, vis;
};
t_class *s_owner = nullptr;
void *owner_new(t_symbol *, t_atom_long, t_atom *) { return object_alloc(s_owner); }
void *owner_getcomponent(t_owner *x) { return x->component; }
void owner_activate(t_owner *x, t_atom_long v) { x->activates->push_back(v); }
void owner_recreate_invis(t_owner *x) { ++x->invis; }
void owner_recreate_vis(t_owner *x) { ++x->vis; }

// The window object: only "close" reaches it from the window.
struct t_fakejwind {
  t_object ob;
  t_atom_long closes;
};
t_class *s_jwind = nullptr;
void *fakejwind_new(t_symbol *, t_atom_long, t_atom *) { return object_alloc(s_jwind); }
void fakejwind_close(t_fakejwind *x) { ++x->closes; }

void register_classes() {
  if (s_owner) return;
  s_owner = class_new("toplevelowner", yol_method(owner_new), nullptr, sizeof(t_owner), nullptr, A_GIMME, 0);
  class_obexoffset_set(s_owner, offsetof(t_owner, obex));
  class_addattr(s_owner,
                attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_owner, title)));
  class_addattr(s_owner,
                attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr, offsetof(t_owner, dirty)));
  class_addattr(s_owner, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               offsetof(t_owner, bgcolor)));
  class_addmethod(s_owner, yol_method(owner_getcomponent), "getcomponent", A_CANT, 0);
  class_addmethod(s_owner, yol_method(owner_activate), "activate", A_CANT, 0);
  class_addmethod(s_owner, yol_method(owner_recreate_invis), "recreate_invis", A_CANT, 0);
  class_addmethod(s_owner, yol_method(owner_recreate_vis), "recreate_vis", A_CANT, 0);
  class_register(CLASS_NOBOX, s_owner);
  s_jwind =
      class_new("fakejwind", yol_method(fakejwind_new), nullptr, sizeof(t_fakejwind), nullptr, A_GIMME, 0);
  class_addmethod(s_jwind, yol_method(fakejwind_close), "close", A_CANT, 0);
  class_register(CLASS_NOBOX, s_jwind);
}

// One document: its owner, window object, content and top-level window.
struct Document {
  explicit Document(const char *title) {
    owner = static_cast<t_owner *>(object_new_typed(CLASS_NOBOX, gensym("toplevelowner"), 0, nullptr));
    owner->title = gensym(title);
    owner->bgcolor[0] = owner->bgcolor[1] = owner->bgcolor[2] = owner->bgcolor[3] = 1.0;
    owner->component = &content;
    owner->activates = &activates;
    jwind = static_cast<t_fakejwind *>(object_new_typed(CLASS_NOBOX, gensym("fakejwind"), 0, nullptr));
    content.setWantsKeyboardFocus(true);
    window = std::make_unique<YolTopLevelWindow>(reinterpret_cast<t_jwind *>(jwind), &owner->ob);
  }
  ~Document() {
    window.reset();
    object_free(jwind);
    object_free(owner);
  }
  t_jwind *jw() const { return reinterpret_cast<t_jwind *>(jwind); }
  int peerFlags() const { return window->getPeer() ? window->getPeer()->getStyleFlags() : -1; }

  t_owner *owner;
  t_fakejwind *jwind;
  juce::Component content;
  std::vector<t_atom_long> activates;
  std::unique_ptr<YolTopLevelWindow> window;
};

struct Bar : juce::MenuBarModel {
  juce::StringArray names{"File", "Edit"};
  juce::StringArray getMenuBarNames() override { return names; }
  juce::PopupMenu getMenuForIndex(int, const juce::String &) override { return {}; }
  void menuItemSelected(int, int) override {}
};

class TopLevel : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    PatcherFixture::SetUpTestSuite();
    yolapp_receiver_init();
    register_classes();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    YolTopLevelWindow::cascadeSlots() = {};
  }
  void TearDown() override {
    YolTopLevelWindow::setGeometry({});
    YolTopLevelWindow::setMenuBarModel(nullptr);
    settle();
    gui_.reset();
  }
  static t_object *activeWindow() { return yolapp_receiver()->activewindow; }
  static bool inFrontOf(const juce::Component &a, const juce::Component &b) {
    juce::Desktop &d = juce::Desktop::getInstance();
    int ia = -1, ib = -1;
    for (int i = 0; i < d.getNumComponents(); ++i) {
      if (d.getComponent(i) == &a) ia = i;
      if (d.getComponent(i) == &b) ib = i;
    }
    return ia > ib && ib >= 0;
  }
  // The window's name on the server. Asking the toolkit for the pointer is a round trip on its own
  // connection, which sends what it still holds.
  static juce::String xTitle(const YolTopLevelWindow &w) {
    juce::Desktop::getMousePosition();
    Display *x = XOpenDisplay(nullptr);
    XTextProperty name{};
    XGetWMName(x, static_cast<Window>(reinterpret_cast<uintptr_t>(w.getPeer()->getNativeHandle())), &name);
    juce::String s = name.value ? juce::String::fromUTF8(reinterpret_cast<const char *>(name.value),
                                                         static_cast<int>(name.nitems))
                                : juce::String();
    if (name.value) XFree(name.value);
    XCloseDisplay(x);
    return s;
  }
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
};

constexpr int kOurs = YolTopLevelWindow::kFloatingFlag | YolTopLevelWindow::kPlainBorderFlag;

TEST_F(TopLevel, TheSystemsStyleBitsNeverReachThePeerAndFloatingWindowsStayInFront) {
  Document floating("floating"), plain("plain"), other("other");
  floating.window->makeVisible();
  plain.window->makeVisible();
  other.window->makeVisible();
  EXPECT_EQ(floating.window->getDesktopWindowStyleFlags() & kOurs, 0);
  floating.window->setFloating(true);
  plain.window->setPlainBorder(true);
  settle();
  EXPECT_EQ(floating.window->getDesktopWindowStyleFlags() & kOurs, YolTopLevelWindow::kFloatingFlag);
  EXPECT_EQ(plain.window->getDesktopWindowStyleFlags() & kOurs, YolTopLevelWindow::kPlainBorderFlag);
  for (const Document *d : {&floating, &plain, &other})
    EXPECT_EQ(d->peerFlags() & kOurs, 0) << d->owner->title->s_name;
  EXPECT_NE(floating.peerFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  EXPECT_EQ(plain.peerFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  EXPECT_TRUE(floating.window->isAlwaysOnTop());

  // A document window brought forward stays behind the floating one; a change of look keeps the peer.
  other.window->bringToFront();
  settle();
  EXPECT_TRUE(inFrontOf(*floating.window, *other.window));
  juce::ComponentPeer *peer = floating.window->getPeer();
  floating.window->sendLookAndFeelChange();
  EXPECT_EQ(floating.window->getPeer(), peer);
  floating.window->setFloating(false);
  EXPECT_FALSE(floating.window->isAlwaysOnTop());
}

TEST_F(TopLevel, AScriptOfThreeSwitchesRecreatesOnceKeepingPlaceSizeVisibilityAndContent) {
  Document d("scripted");
  d.window->setFloating(true);
  d.window->makeVisible();
  d.window->setBounds(200, 150, 500, 400);
  settle();
  d.owner->vis = d.owner->invis = 0;

  // "hastitlebar" 0, "floating" 0, "haszoom" 0 in one script.
  d.window->setRecreateDisabled(true);
  d.window->setPlainBorder(true);
  d.window->setFloating(false);
  d.window->setHasZoomButton(false);
  d.window->recreateDesktopWindow();
  EXPECT_EQ(d.owner->vis, 0);
  d.window->setRecreateDisabled(false);
  settle();
  EXPECT_EQ(d.owner->invis, 1);
  EXPECT_EQ(d.owner->vis, 1);
  EXPECT_EQ(d.window->getBounds(), juce::Rectangle<int>(200, 150, 500, 400));
  EXPECT_TRUE(d.window->isVisible());
  EXPECT_TRUE(d.window->getPeer()->getComponent().isShowing());
  EXPECT_EQ(d.window->getContentComponent(), &d.content);
  EXPECT_EQ(d.content.getBounds(), juce::Rectangle<int>(0, 0, 500, 400));
  EXPECT_EQ(d.peerFlags() & (juce::ComponentPeer::windowHasTitleBar | kOurs), 0);
  EXPECT_FALSE(d.window->isAlwaysOnTop());

  // Back to a title bar without the zoom button; nothing is recreated while the switch stays.
  d.window->setPlainBorder(false);
  d.window->setPlainBorder(false);
  EXPECT_EQ(d.owner->vis, 2);
  EXPECT_NE(d.peerFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  EXPECT_EQ(d.peerFlags() & juce::ComponentPeer::windowHasMaximiseButton, 0);
  EXPECT_NE(d.peerFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
}

TEST_F(TopLevel, FullScreenHasNeitherTitleBarNorMenuBarAndLeavingItBringsBothBack) {
  Bar bar;
  YolTopLevelWindow::setMenuBarModel(&bar);
  Document d("full");
  d.window->makeVisible();
  d.window->setBounds(100, 100, 600, 400);
  settle();
  const int barHeight = d.window->getLookAndFeel().getDefaultMenuBarHeight();
  ASSERT_NE(d.window->getMenuBarComponent(), nullptr);
  EXPECT_EQ(d.content.getBounds(), juce::Rectangle<int>(0, barHeight, 600, 400 - barHeight));

  d.window->setFullScreen(true);
  settle();
  EXPECT_TRUE(d.window->isFullScreen());
  EXPECT_EQ(d.window->getMenuBarComponent(), nullptr);
  EXPECT_EQ(d.peerFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  EXPECT_TRUE(d.window->canHaveTransparentBackground());
  const juce::Rectangle<int> display =
      juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  EXPECT_EQ(d.window->getBounds(), display);
  EXPECT_EQ(d.content.getBounds(), display.withZeroOrigin());

  d.window->setFullScreen(false);
  settle();
  EXPECT_FALSE(d.window->isFullScreen());
  EXPECT_NE(d.window->getMenuBarComponent(), nullptr);
  EXPECT_NE(d.peerFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  EXPECT_EQ(d.window->getBounds(), juce::Rectangle<int>(100, 100, 600, 400));

  // A bar with no titles (the menu bar hidden) leaves the window; the content takes its place.
  bar.names.clear();
  bar.menuItemsChanged();
  settle();
  EXPECT_EQ(d.window->getMenuBarComponent(), nullptr);
  EXPECT_EQ(d.content.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
  // A plain-border window never shows the bar.
  bar.names.add("File");
  d.window->setPlainBorder(true);
  bar.menuItemsChanged();
  settle();
  EXPECT_EQ(d.window->getMenuBarComponent(), nullptr);
}

// A menu item that opens another window: the window whose menu it was shows no trace of the menu
// afterwards, where the menu lay over it.
TEST_F(TopLevel, AMenuChoiceThatOpensAWindowLeavesNoTraceOfTheMenu) {
  struct Opening : Bar {
    std::unique_ptr<Document> opened;
    juce::PopupMenu getMenuForIndex(int, const juce::String &) override {
      juce::PopupMenu m;
      for (int i = 1; i <= 6; ++i) m.addItem(i, "Open a window " + juce::String(i));
      return m;
    }
    void menuItemSelected(int, int) override {
      opened = std::make_unique<Document>("opened");
      opened->window->makeVisible();
      opened->window->setBounds(800, 100, 300, 200);
    }
  } bar;
  YolTopLevelWindow::setMenuBarModel(&bar);
  Document d("menus");
  d.window->makeVisible();
  d.window->setBounds(100, 100, 600, 400);
  settle(200);
  auto *shown = dynamic_cast<juce::MenuBarComponent *>(d.window->getMenuBarComponent());
  ASSERT_NE(shown, nullptr);
  const int before = juce::Desktop::getInstance().getNumComponents();
  shown->showMenu(0);
  settle(300);
  ASSERT_GT(juce::Desktop::getInstance().getNumComponents(), before);
  juce::Desktop &desktop = juce::Desktop::getInstance();
  juce::Component *menu = desktop.getComponent(desktop.getNumComponents() - 1);
  const juce::Rectangle<int> area = menu->getScreenBounds();
  juce::ComponentPeer *peer = menu->getPeer();
  ASSERT_NE(peer, nullptr);
  // Chosen by the keyboard, as a user may: the first item, then Return.
  peer->handleKeyPress(JKeyPress(JKeyPress::downKey));
  peer->handleKeyPress(JKeyPress(JKeyPress::returnKey));
  settle(500);
  ASSERT_NE(bar.opened, nullptr);
  Display *x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const juce::Point<int> probe = area.getCentre() - d.window->getScreenPosition();
  XImage *xi = XGetImage(x, static_cast<Window>(reinterpret_cast<uintptr_t>(d.window->getPeer()->getNativeHandle())),
                         probe.x, probe.y, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(xi, nullptr);
  const juce::uint32 pixel = static_cast<juce::uint32>(XGetPixel(xi, 0, 0) & 0xffffff);
  XDestroyImage(xi);
  XCloseDisplay(x);
  EXPECT_EQ(pixel, 0xffffffu) << "the window's own white where the menu was";
}

// Brought to front, a window is above the others on the server, with or without a window manager
// (without one the toolkit's request to raise it reaches no one).
TEST_F(TopLevel, AWindowBroughtToFrontIsAboveTheOthersOnTheServer) {
  Document back("back"), front("front");
  back.window->makeVisible();
  back.window->setBounds(100, 100, 300, 200);
  front.window->makeVisible();
  front.window->setBounds(150, 150, 300, 200);
  settle(200);
  const auto handle = [](const Document &d) {
    return static_cast<Window>(reinterpret_cast<uintptr_t>(d.window->getPeer()->getNativeHandle()));
  };
  // The stacking order of the server's top-level windows, bottom first.
  const auto above = [&](const Document &a, const Document &b) {
    Display *x = XOpenDisplay(nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    int ia = -1, ib = -1;
    if (x && XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n))
      for (unsigned int i = 0; i < n; ++i) {
        if (children[i] == handle(a)) ia = static_cast<int>(i);
        if (children[i] == handle(b)) ib = static_cast<int>(i);
      }
    if (children) XFree(children);
    if (x) XCloseDisplay(x);
    return ia > ib && ib >= 0;
  };
  ASSERT_TRUE(above(front, back));
  back.window->toFront(true);
  settle(200);
  EXPECT_TRUE(above(back, front));
}

// Without a window manager nothing gives the server's focus on when the focused window goes: a
// window hidden (closed) or a modal window ended leaves the keys with the top-most window still
// shown, as a window manager would; they went nowhere until a click.
TEST_F(TopLevel, TheKeysGoToTheTopWindowLeftWhenTheFocusedOneGoes) {
  const auto handle = [](const juce::Component &w) {
    return static_cast<Window>(reinterpret_cast<uintptr_t>(w.getPeer()->getNativeHandle()));
  };
  const auto focus = [] {
    Display *x = XOpenDisplay(nullptr);
    Window w = 0;
    int revert = 0;
    if (x) XGetInputFocus(x, &w, &revert);
    if (x) XCloseDisplay(x);
    return w;
  };
  const auto settle_until = [](auto done) {
    for (int waited = 0; !done() && waited < 2000; waited += 50) settle(50);
  };
  Document bottom("bottom"), back("back"), front("front");
  for (Document *d : {&bottom, &back, &front}) {
    d->window->makeVisible();
    d->window->setBounds(100, 100, 300, 200);
    settle_until([d, &handle, &focus] { return focus() == handle(*d->window); });
  }
  ASSERT_EQ(focus(), handle(*front.window));

  front.window->makeInvisible();
  settle_until([&] { return focus() == handle(*back.window); });
  EXPECT_EQ(focus(), handle(*back.window)) << "after a window was closed";
  EXPECT_TRUE(back.window->isActiveWindow());

  // A floating window on top (the clue window, a palette) does not take them from the documents.
  {
    Document floating("floating");
    floating.window->makeVisible();
    floating.window->setFloating(true);
    floating.window->setBounds(120, 120, 200, 100);
    back.window->toFront(true);
    settle_until([&] { return focus() == handle(*back.window); });
    floating.window->toFront(false);
    settle(200);
    back.window->makeInvisible();
    settle_until([&] { return focus() == handle(*bottom.window); });
    EXPECT_EQ(focus(), handle(*bottom.window)) << "the floating window took the keys";
    back.window->makeVisible();
    settle_until([&] { return focus() == handle(*back.window); });
  }

  // A modal window of its own (a dialog), ended and freed.
  {
    juce::DocumentWindow dialog("dialog", juce::Colours::white, 0);
    dialog.setBounds(150, 150, 200, 100);
    dialog.addToDesktop(dialog.getDesktopWindowStyleFlags());
    dialog.setVisible(true);
    dialog.toFront(true);
    settle_until([&] { return focus() == handle(dialog); });
    ASSERT_EQ(focus(), handle(dialog));
    jmodal_sethook([](juce::Component &modal) { modal.exitModalState(0); });
    jmodal_run(dialog);
    jmodal_sethook(nullptr);
  }
  settle_until([&] { return focus() == handle(*back.window); });
  EXPECT_EQ(focus(), handle(*back.window)) << "after a dialog ended";
}

// Brought to front, a window that no other covers keeps its place in the server's stacking, and a
// covered one is raised only once no menu shows: a raise tells the window of its new place, which
// the toolkit takes for a move of its title bar and closes the menus shown, so the first press on a
// window's menu bar (the press raises the window, then opens the menu) opened nothing.
TEST_F(TopLevel, AWindowIsRestackedWhenBroughtToFrontOnlyIfCoveredAndNoMenuShows) {
  Document left("left"), right("right");
  left.window->makeVisible();
  left.window->setBounds(50, 100, 300, 200);
  right.window->makeVisible();
  right.window->setBounds(500, 100, 300, 200);  // above left in the stacking, beside it on the screen
  settle(200);
  const auto place = [](const Document &d) {
    const auto w = static_cast<Window>(reinterpret_cast<uintptr_t>(d.window->getPeer()->getNativeHandle()));
    Display *x = XOpenDisplay(nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    int at = -1;
    if (x && XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n))
      for (unsigned int i = 0; i < n; ++i)
        if (children[i] == w) at = static_cast<int>(i);
    if (children) XFree(children);
    if (x) XCloseDisplay(x);
    return at;
  };
  ASSERT_LT(place(left), place(right));
  left.window->toFront(true);
  settle(200);
  EXPECT_LT(place(left), place(right)) << "restacked though nothing covers it";

  // A covered window brought to front while a menu shows (the press on its bar that opened it) is
  // raised once the menu has closed.
  right.window->setBounds(200, 150, 300, 200);
  settle(200);
  ASSERT_LT(place(left), place(right));
  juce::PopupMenu menu;
  menu.addItem(1, "One");
  menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&left.content));
  settle(100);
  ASSERT_NE(juce::Component::getCurrentlyModalComponent(), nullptr);
  left.window->toFront(true);
  settle(300);
  EXPECT_LT(place(left), place(right)) << "raised while its menu shows";
  juce::PopupMenu::dismissAllActiveMenus();
  settle(300);
  EXPECT_GT(place(left), place(right)) << "not raised once the menu closed";
}

// Raising and focusing a window that has gone (another program's, or one of ours as it closes) is
// no error of the process: the server's answer about it stays with the call (Xlib's own handler
// would end the program).
TEST_F(TopLevel, RaisingOrFocusingAWindowThatIsGoneReportsNoError) {
  static int errors = 0;
  errors = 0;
  XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return ++errors, 0; });
  void *gone = reinterpret_cast<void *>(static_cast<uintptr_t>(0x1fffff));  // no window has this id
  yolwindows_raise(gone);
  yolwindows_focus(gone);
  void *const handles[] = {gone};
  EXPECT_EQ(yolwindows_topmost(handles, 1), nullptr);
  yolwindows_focuslost(nullptr, 0);  // waits for the answers to every request before it
  XSetErrorHandler(old);
  EXPECT_EQ(errors, 0);
}

// A window too narrow for the application's menus shows those that fit and lists the others in the
// bar's last item; wider, it shows them all, and new titles reach it.
TEST_F(TopLevel, ANarrowWindowsMenuBarListsTheMenusThatDoNotFitInItsLastItem) {
  Bar bar;
  bar.names = {"File", "Edit", "Options", "Debug", "Extras", "Window", "Help"};
  YolTopLevelWindow::setMenuBarModel(&bar);
  Document d("narrow");
  d.window->makeVisible();
  d.window->setBounds(100, 100, 320, 200);
  settle();
  auto *shown = dynamic_cast<juce::MenuBarComponent *>(d.window->getMenuBarComponent());
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->getModel(), nullptr);
  const juce::StringArray names = shown->getModel()->getMenuBarNames();
  ASSERT_GE(names.size(), 2);
  EXPECT_EQ(names[names.size() - 1], YolFittingMenuBar::overflowTitle());
  const int first = names.size() - 1;
  const juce::PopupMenu rest = shown->getModel()->getMenuForIndex(first, names[first]);
  juce::StringArray listed;
  for (juce::PopupMenu::MenuItemIterator it(rest); it.next();) listed.add(it.getItem().text);
  juce::StringArray hidden = bar.names;
  hidden.removeRange(0, first);
  EXPECT_EQ(listed, hidden) << "every menu the bar cannot show is in its last item";

  d.window->setSize(900, 200);
  settle();
  EXPECT_EQ(shown->getModel()->getMenuBarNames(), bar.names);
  bar.names.set(0, "Files");
  bar.menuItemsChanged();
  settle();
  ASSERT_NE(d.window->getMenuBarComponent(), nullptr);
  auto *again = dynamic_cast<juce::MenuBarComponent *>(d.window->getMenuBarComponent());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getModel()->getMenuBarNames()[0], "Files");
}

// A key that the window's components leave goes to the shortcut handler (the menus' shortcuts),
// with the callback's abort point; one they use does not.
TEST_F(TopLevel, KeysTheContentLeavesGoToTheShortcutHandler) {
  std::vector<int> handled;
  YolTopLevelWindow::setShortcutHandler([&](const JKeyPress &key) {
    handled.push_back(key.getKeyCode());
    return key.getKeyCode() == 'S';
  });
  struct Typing : juce::Component {
    bool keyPressed(const JKeyPress &key) override { return key.getKeyCode() == 'T'; }
  } typing;
  Document d("keys");
  d.content.addAndMakeVisible(typing);
  typing.setBounds(0, 0, 10, 10);
  typing.setWantsKeyboardFocus(true);
  d.window->makeVisible();
  settle();
  typing.grabKeyboardFocus();
  juce::ComponentPeer *peer = d.window->getPeer();
  ASSERT_NE(peer, nullptr);
  const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
  EXPECT_TRUE(peer->handleKeyPress(JKeyPress('S', command, 0)));
  EXPECT_FALSE(peer->handleKeyPress(JKeyPress('Q', command, 0)));
  EXPECT_TRUE(peer->handleKeyPress(JKeyPress('T', command, 0)));  // the content's own
  EXPECT_EQ(handled, (std::vector<int>{'S', 'Q'}));

  // A text editor with the focus keeps its own editing keys; a read-only one takes only copy and
  // select-all, and paste and cut go on to the menus.
  juce::TextEditor editor;
  d.content.addAndMakeVisible(editor);
  editor.setBounds(0, 20, 100, 20);
  editor.setText("text");
  struct Case {
    bool readOnly;
    std::vector<int> keys, toMenus;
  } cases[] = {{false, {'C', 'A', 'X'}, {}}, {true, {'C', 'A', 'V', 'X'}, {'V', 'X'}}};
  for (const Case &c : cases) {
    editor.setReadOnly(c.readOnly);
    editor.grabKeyboardFocus();
    editor.selectAll();
    handled.clear();
    for (int k : c.keys) peer->handleKeyPress(JKeyPress(k, command, 0));
    EXPECT_EQ(handled, c.toMenus) << c.readOnly;
  }
  d.content.removeChildComponent(&editor);

  // A command that overflows the stack ends at the key's abort point with its report.
  t_object *loop = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(loop, nullptr);
  t_object *a = newobject_sprintf(loop, "@yolclass newobj @text \"t b\" @patching_rect 10 10 40 22");
  t_object *b = newobject_sprintf(loop, "@yolclass newobj @text \"t b\" @patching_rect 10 60 40 22");
  jpatcher_connectobj(loop, a, 0, b, 0, 0, 0, 0);
  jpatcher_connectobj(loop, b, 0, a, 0, 0, 0, 0);
  YolTopLevelWindow::setShortcutHandler([&](const JKeyPress &) {
    object_method(jbox_get_object(a), gensym("bang"));
    return true;
  });
  EXPECT_TRUE(peer->handleKeyPress(JKeyPress('O', command, 0)));
  EXPECT_TRUE(console.contains("this object was involved in a stack overflow"));
  EXPECT_FALSE(console.contains("no matching exception"));
  YolTopLevelWindow::setShortcutHandler(nullptr);
  object_free(loop);
}

TEST_F(TopLevel, ActivationSetsTheApplicationsActiveWindowAndTellsTheOwner) {
  Document a("a"), b("b");
  a.window->makeVisible();
  settle(300);
  EXPECT_EQ(activeWindow(), reinterpret_cast<t_object *>(a.jw()));
  b.window->makeVisible();
  settle(300);
  EXPECT_EQ(activeWindow(), reinterpret_cast<t_object *>(b.jw()));
  EXPECT_EQ(a.activates, (std::vector<t_atom_long>{-1, 0}));
  EXPECT_EQ(b.activates, (std::vector<t_atom_long>{-1}));

  a.window->bringToFront();
  settle(300);
  EXPECT_EQ(activeWindow(), reinterpret_cast<t_object *>(a.jw()));
  EXPECT_EQ(b.activates, (std::vector<t_atom_long>{-1, 0}));

  // Hidden: no longer the active window; the content is the owner's again, alive.
  a.window->makeInvisible();
  EXPECT_EQ(activeWindow(), nullptr);
  EXPECT_EQ(a.content.getParentComponent(), nullptr);
  EXPECT_EQ(a.window->getContentComponent(), nullptr);

  // The window manager's close goes to the window object.
  b.window->userTriedToCloseWindow();
  EXPECT_EQ(b.jwind->closes, 1);
}

TEST_F(TopLevel, NewWindowsCascadeAndAWindowTheUserMovesGivesUpItsSlot) {
  const juce::Rectangle<int> area(100, 60, 1000, 800);
  const juce::BorderSize<int> frame(22, 3, 3, 3);
  YolTopLevelWindow::setGeometry({[=] { return juce::Array<juce::Rectangle<int>>{area}; },
                                  [=](const juce::ComponentPeer &) { return frame; }});
  auto first = std::make_unique<Document>("1");
  Document second("2"), third("3");
  EXPECT_EQ(first->window->getPosition(), YolTopLevelWindow::cascadePosition(area, frame, 0));
  EXPECT_EQ(third.window->getPosition(), YolTopLevelWindow::cascadePosition(area, frame, 2));
  second.window->makeVisible();
  second.window->setPlainBorder(true);  // recreated, not moved: keeps the slot
  EXPECT_EQ(second.window->getCascadeSlot(), 1);

  second.window->setTopLeftPosition(400, 300);
  EXPECT_EQ(second.window->getCascadeSlot(), YolCascadeSlots::kNone);
  first.reset();  // closed: slot 0 is free too
  EXPECT_EQ(Document("4").window->getCascadeSlot(), 0);

  // A title bar below the work area comes up to half the window's height above the area's bottom.
  third.window->setBounds(300, 900, 400, 300);
  third.window->moveIfOffDisplay();
  EXPECT_EQ(third.window->getBounds(), juce::Rectangle<int>(300, 860 - 150, 400, 300));  // strip 688..710
}

TEST_F(TopLevel, TheNativeTitleShowsTheModifiedMark) {
  Document d("Untitled1");
  d.window->makeVisible();
  settle();
  EXPECT_EQ(d.window->getName(), "Untitled1");
  EXPECT_EQ(xTitle(*d.window), "Untitled1");
  d.owner->dirty = 1;
  d.window->updateDirty();
  settle();
  EXPECT_EQ(xTitle(*d.window), "*Untitled1");
  d.window->setPlainBorder(true);  // a new native window keeps it
  settle();
  EXPECT_EQ(xTitle(*d.window), "*Untitled1");
  d.owner->title = gensym("song.yolpat");
  d.window->updateTitle();
  settle();
  EXPECT_EQ(xTitle(*d.window), "*song.yolpat");
}

TEST_F(TopLevel, NeighboursFollowTheDesktopsFrontToBackOrderOfOurWindows) {
  Document a("a"), b("b");
  juce::Component stranger;  // a desktop window that is not ours lies between them
  stranger.setBounds(0, 0, 50, 50);
  stranger.addToDesktop(0);
  Document c("c");
  EXPECT_EQ(c.window->windowBehind(), b.window.get());
  EXPECT_EQ(b.window->windowBehind(), a.window.get());
  EXPECT_EQ(a.window->windowBehind(), nullptr);
  EXPECT_EQ(c.window->windowInFront(), nullptr);
  a.window->makeVisible();
  settle();
  EXPECT_EQ(a.window->windowBehind(), c.window.get());
  EXPECT_EQ(c.window->windowInFront(), a.window.get());
  EXPECT_EQ(b.window->windowInFront(), c.window.get());

  // Sent behind another: that one and those in front of it keep their order in front.
  a.window->sendBehind(*b.window);
  EXPECT_EQ(a.window->windowBehind(), nullptr);
  EXPECT_EQ(a.window->windowInFront(), b.window.get());
  EXPECT_EQ(b.window->windowInFront(), c.window.get());
  EXPECT_TRUE(inFrontOf(stranger, *b.window));
  c.window->sendToBack();
  EXPECT_EQ(c.window->windowBehind(), nullptr);
  EXPECT_EQ(c.window->windowInFront(), a.window.get());
  EXPECT_EQ(b.window->windowInFront(), nullptr);
  b.window->sendBehind(*b.window);  // itself: nothing
  EXPECT_EQ(b.window->windowBehind(), a.window.get());
}

TEST_F(TopLevel, AWindowWithATitleBarPaintsItsBackgroundOpaque) {
  Document d("painted");
  d.owner->bgcolor[0] = 1.0;
  d.owner->bgcolor[1] = d.owner->bgcolor[2] = 0.0;
  d.owner->bgcolor[3] = 0.5;
  d.window->updateBackgroundColor();
  d.window->setSize(40, 30);
  juce::Image img(juce::Image::ARGB, 40, 30, true);
  juce::Graphics g(img);
  d.window->paint(g);
  EXPECT_EQ(img.getPixelAt(20, 15), juce::Colour(0xffff0000));
  EXPECT_TRUE(d.window->isOpaque());
  EXPECT_FALSE(d.window->canHaveTransparentBackground());
}

}  // namespace
