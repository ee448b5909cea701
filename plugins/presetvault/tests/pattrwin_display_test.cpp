// The storage's windows on the display the test command starts: each opens as a top-level window
// whose view asks the window object about commands, with its table showing the clients (the
// storage window's slot columns shown and the recalled slot tinted); a window the user closes goes
// with its patcher and the next one opens where it was; one closed by message opens at the saved
// place. Without a display every test skips.
#include <string>
#include <vector>

#include "window_fixture.h"  // first: the standard library's headers before the kernel's
#include "reference_image.h"
#include "ui_support/display_setup.h"
#include "ui_support/toolkit_typefaces.h"
#include "view/dataview_component.h"
#include "view/patcherview_internal.h"
#include "yol/jpatcher_component.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jwind.h"

// After the toolkit and the tests' headers: the X library's names are macros.
#include <X11/Xlib.h>
#undef KeyPress  // the toolkit's key class

namespace pvtest {
namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

class PattrwinDisplay : public WindowFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    WindowFixture::SetUpTestSuite();
    uitest::take_typefaces_back();
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    WindowFixture::TearDown();
    settle();
  }
  // The storage of the fixture, loaded, its clients' queue run; it asks for no file when freed.
  t_pattrstorage *storage_of(const char *file) {
    p_ = loaded(file);
    t_pattrstorage *x = storages(p_).at(0);
    send(x, "savemode 0");
    return x;
  }
  static t_patcherview *view_of(t_pattrwin *w) {
    return w && w->patcher ? reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(w->patcher)) : nullptr;
  }
  static juce::Component *window_of(t_pattrwin *w) {
    t_patcherview *v = view_of(w);
    return v && v->holder
               ? reinterpret_cast<juce::Component *>(reinterpret_cast<t_jwind *>(v->holder)->window)
               : nullptr;
  }
  // The user closes the window: the window manager's request to close it, through the X server.
  static void close_by_hand(t_pattrstorage *x) {
    juce::Component *window = window_of(cwin(x));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->getPeer(), nullptr);
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = reinterpret_cast<Window>(window->getPeer()->getNativeHandle());
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    for (int i = 0; i < 40 && cwin(x); ++i) settle(25);
  }
  static juce::Image snapshot(t_pattrwin *w) {
    PatcherComponent *pc = view_of(w)->component;
    return pc->createComponentSnapshot(pc->getLocalBounds());
  }
  // The storage's client window ("client") or storage window ("storage") opened at the rectangle
  // (left top right bottom) and shown.
  t_pattrwin *shown(t_pattrstorage *x, const std::string &kind, const std::string &rect) {
    send(x, kind + "_rect " + rect);
    send(x, kind + "window");
    settle(200);
    t_pattrwin *w = kind == "client" ? cwin(x) : swin(x);
    EXPECT_NE(window_of(w), nullptr);
    return w;
  }
  static void move(t_pattrwin *w, t_rect r) {
    patcherview_set_rect(jpatcher_get_firstview(w->patcher), &r);
    settle();
  }
  // The window's table, and a click at the middle of a cell through its window's peer, as the
  // toolkit delivers a press and a release.
  static DataViewTable *table_of(t_pattrwin *w) {
    auto *c = static_cast<DataViewComponent *>(jdataview_getcomponent(dv(w), 0));
    return c ? c->getTable() : nullptr;
  }
  void click(t_pattrwin *w, const char *column, void *r, int times = 1) {
    DataViewTable *t = table_of(w);
    ASSERT_NE(t, nullptr);
    juce::ComponentPeer *peer = t->getPeer();
    ASSERT_NE(peer, nullptr);
    t_celldesc desc;
    jdataview_celldesc(dv(w), gensym(column), r, &desc);
    const juce::Point<int> p = peer->getComponent().getLocalPoint(
        t, t->getCellPosition(static_cast<int>(desc.col), static_cast<int>(desc.row), true).getCentre());
    for (int i = 0; i < times; ++i)
      for (const juce::ModifierKeys m :
           {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), m, 0.0f, 0.0f,
                               time_ += 20);
    settle();
  }
  // Keys typed into the window with the keyboard focus, through its peer, then return.
  static void type(t_pattrwin *w, const std::string &text) {
    juce::ComponentPeer *peer = table_of(w)->getPeer();
    ASSERT_NE(peer, nullptr);
    for (char c : text)
      peer->handleKeyPress(juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
  }
  t_object *p_ = nullptr;
  juce::int64 time_ = 1000;
  inline static juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

TEST_F(PattrwinDisplay, TheClientWindowShowsTheTreeInAWindowOfItsOwn) {
  t_pattrstorage *x = storage_of("tree.yolpat");
  send(x, "interp gain thresh 0.25");
  send(obj(p_, "gain"), "int 5");
  t_pattrwin *w = shown(x, "client", "100 100 460 340");
  ASSERT_NE(w, nullptr);
  juce::Component *window = window_of(w);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(window->getName().toStdString(), "Client Objects [pv]");
  EXPECT_EQ(object_attr_getobj(jpatcher_get_firstview(w->patcher), gensym("owner")), &w->ob);
  EXPECT_EQ(w->view, jpatcher_get_firstview(w->patcher));
  EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{100, 100, 460, 340}));
  EXPECT_TRUE(yoltest::matches_reference(snapshot(w), "client_window.png", 8));
}

TEST_F(PattrwinDisplay, TheStorageWindowShowsItsSlotsWithTheRecalledOneTinted) {
  t_pattrstorage *x = storage_of("clients.yolpat");
  for (int n : {1, 2, 3}) {
    send(obj(p_, "foo"), "int " + std::to_string(10 * n));
    send(x, "store " + std::to_string(n));
  }
  send(x, "slotname 2 verse");
  t_pattrwin *w = shown(x, "storage", "120 120 520 320");
  ASSERT_NE(window_of(w), nullptr);
  send(x, "float 1.5");
  run(1);  // the data view repaints on the main tick
  settle(100);
  // The slot columns, added hidden and shown together, show in the table's header.
  auto *table = static_cast<DataViewComponent *>(jdataview_getcomponent(dv(w), 0));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->getTable(), nullptr);
  for (const char *slot : {"1", "2", "3"}) {
    t_object *col = jdataview_getnamedcolumn(dv(w), gensym(slot));
    ASSERT_NE(col, nullptr);
    EXPECT_TRUE(table->getTable()->getHeader().isColumnVisible(
        static_cast<int>(reinterpret_cast<t_jcolumn *>(col)->c_id)))
        << slot;
  }
  EXPECT_TRUE(yoltest::matches_reference(snapshot(w), "storage_window.png", 8));
}

// The cells take clicks: the active check box and the interpolation menu change the client.
TEST_F(PattrwinDisplay, ClicksInTheClientWindowChangeTheClients) {
  t_pattrstorage *x = storage_of("clients.yolpat");
  t_pattrwin *w = shown(x, "client", "100 100 560 400");
  ASSERT_NE(window_of(w), nullptr);
  t_pattritem *foo = item(x, "foo");
  void *r = row_of(x, dv(w), "foo");
  ASSERT_TRUE(foo && r);
  click(w, "active", r);
  EXPECT_EQ(foo->active, 0);
  click(w, "active", r);
  EXPECT_EQ(foo->active, 1);

  std::vector<std::string> shown;
  jpopupmenu_setshower([&](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
    int chosen = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
      shown.push_back(it.getItem().text.toStdString());
      if (it.getItem().text == "table") chosen = it.getItem().itemID;
    }
    return chosen;
  });
  click(w, "interp", r);
  jpopupmenu_setshower({});
  EXPECT_EQ(shown, (std::vector<std::string>{"none", "linear", "threshold", "inverted threshold",
                                             "exponential curve", "table"}));
  EXPECT_EQ(foo->interp, 6);
}

// A stored value typed into its cell: a double click opens the cell's editor, return ends it.
TEST_F(PattrwinDisplay, AStoredValueIsTypedIntoItsCell) {
  t_pattrstorage *x = storage_of("clients.yolpat");
  send(obj(p_, "foo"), "int 9");
  send(x, "store 2");
  t_pattrwin *w = shown(x, "storage", "120 120 520 320");
  ASSERT_NE(window_of(w), nullptr);
  void *r = row_of(x, dv(w), "foo");
  ASSERT_NE(r, nullptr);
  click(w, "2", r, 2);
  type(w, "1 2 3");
  t_pattrslot *slot = record(item(x, "foo"), 2);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->ac, 3);
  EXPECT_EQ(text(dv(w), "2", r), "1 2 3");
}

TEST_F(PattrwinDisplay, ClosedByHandTheWindowGoesAndTheNextOpensWhereItWas) {
  t_pattrstorage *x = storage_of("tree.yolpat");
  t_pattrwin *w = shown(x, "client", "100 100 500 400");
  ASSERT_NE(window_of(w), nullptr);
  move(w, {220, 180, 380, 260});
  EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{220, 180, 600, 440}));

  close_by_hand(x);
  ASSERT_EQ(cwin(x), nullptr);
  send(x, "clientwindow");
  settle(100);
  ASSERT_NE(window_of(cwin(x)), nullptr);
  EXPECT_EQ(defrect(cwin(x)), (std::vector<double>{220, 180, 380, 260}));

  // Closed by message, the window leaves the saved place as it was.
  move(cwin(x), {300, 300, 300, 200});
  send(x, "client_close");
  settle();
  send(x, "clientwindow");
  settle(100);
  EXPECT_EQ(defrect(cwin(x)), (std::vector<double>{220, 180, 380, 260}));
}

// A rectangle read from a patcher file too large for the display: the window takes no more than
// its sides can be, and paints.
TEST_F(PattrwinDisplay, AHugeRectangleIsCutToWhatTheWindowCanTake) {
  t_pattrstorage *x = storage_of("tree.yolpat");
  t_pattrwin *w = shown(x, "client", "-100000000 -100000000 100000000 100000000");
  ASSERT_NE(window_of(w), nullptr);
  settle(200);
  const juce::Rectangle<int> b = window_of(w)->getBounds();
  EXPECT_LE(b.getWidth(), 8192);
  EXPECT_LE(b.getHeight(), 8192);
  move(w, {100, 100, 300, 200});
  send(x, "client_rect 0 0 100000000 100000000");
  settle(200);
  EXPECT_LE(window_of(w)->getWidth(), 8192);
}

}  // namespace
}  // namespace pvtest
