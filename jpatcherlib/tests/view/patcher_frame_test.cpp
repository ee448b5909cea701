// The window frame without a display: the layout of its four strips, a toolbar definition without
// items, full screen, the find bar's scroll, and the message bar showing, clearing and following
// the patcher's obtrusive errors. The frame's view is a small test view over a stand-in view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "patcherview_standin.h"
#include "view/findframe_support.h"
#include "yol/ext_attr.h"
#include "yol/jbox.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_frame.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_toolbar.h"

namespace {

using juce::Rectangle;

// The test view ("frametestview", "nobox"), shown and linked into its patcher's views: the stand-in's
// patcher component, the patcher, a holder and the toolbar attributes; it records "tinge" and
// refreshes its frame's message bar when the patcher's errors change, as a view does; "vis" shows it.
struct Tinge {
  // The objects are copied out of the message's atoms, since that array belongs to the sender and
  // may be gone once the call returns.
  std::vector<t_object *> objects;
  t_atom_long scroll, animate, keep;
};
// Object pointers are cast straight to this struct, so ob has to stay the first field. No
// constructor runs on memory from object_alloc, and view_new leaves holder, toolbarid, frame and
// shown alone: the tests count on these starting at zero.
struct FrameView {
  t_object ob;
  void *obex;
  t_object *patcher;
  yoltest::StandinView *inner;
  t_object *holder;
  char visible;
  char toolbarvisible;
  t_symbol *toolbarid;
  // Borrowed from the fixture and null while no frame is to be told of errors: before make(),
  // while make() builds a new one, during TearDown, and in the views kept in others.
  PatcherFrameComponent *frame;
  // A pointer rather than a vector member, because object_alloc runs no constructors; view_new
  // creates it and view_free deletes it.
  std::vector<Tinge> *tinges;
  // Counts the "vis" messages. A test that sets visible by hand leaves it alone, so it tells a
  // view that was asked to show from one that was simply open.
  int shown;
};
// The holder: a window object of its own, of the window object's class name (the model looks a
// view's window up by it), with only a "fullscreen" flag. The program's window object is not
// registered in this test.
struct Holder {
  t_object ob;
  void *obex;
  char fullscreen;
};

// A null inner is allowed: views of subpatchers have no component, and view_patchercomponent then
// reports null. Linking comes last, so that a message sent because of the link finds the patcher,
// the flags and the tinge list in place.
void *view_new(t_object *patcher, yoltest::StandinView *inner) {
  auto *v = static_cast<FrameView *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("frametestview"))));
  if (!v) return nullptr;
  v->patcher = patcher;
  v->inner = inner;
  v->visible = 1;
  v->toolbarvisible = 1;
  v->tinges = new std::vector<Tinge>;
  jpatcher_linkview(reinterpret_cast<t_jpatcher *>(patcher), &v->ob);
  return v;
}
// Unlinks first, so the patcher stops notifying before the list goes. The patcher must still exist
// at this point, which is why the fixture frees its views before the base class tears down.
void view_free(FrameView *v) {
  jpatcher_unlinkview(reinterpret_cast<t_jpatcher *>(v->patcher), &v->ob);
  delete v->tinges;
}
// The answer goes through out; the returned null carries nothing.
void *view_patchercomponent(FrameView *v, PatcherComponent **out) {
  *out = v->inner ? v->inner->component : nullptr;
  return nullptr;
}
void *view_vis(FrameView *v) {
  v->visible = 1;
  ++v->shown;
  return nullptr;
}
// Answered, as the patcher model asks for it.
void *view_getholder(FrameView *v) { return v->holder; }
void *view_tinge(FrameView *v, t_atom_long count, t_atom *atoms, t_atom_long scroll, t_atom_long animate,
                 t_atom_long keep) {
  Tinge t{{}, scroll, animate, keep};
  for (t_atom_long i = 0; i < count; ++i) t.objects.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
  v->tinges->push_back(t);
  return nullptr;
}
// Registered under three message names, but it acts only on "patchernotify" whose first atom is
// "obtrusiveerror". The frame's message bar follows the patcher through this path, so raising or
// clearing an error in a test needs no further call.
void *view_notify(FrameView *v, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (s == gensym("patchernotify") && argc > 0 && atom_getsym(argv) == gensym("obtrusiveerror") && v->frame)
    v->frame->updateObtrusiveErrors();
  return nullptr;
}
void *holder_new() { return object_alloc(class_findbyname(CLASS_NOBOX, gensym("jwind"))); }

// Classes stay registered from one test to the next, so this does its work once; finding
// "frametestview" stands for both classes being there.
void register_classes() {
  if (class_findbyname(CLASS_NOBOX, gensym("frametestview"))) return;
  t_class *c = class_new("frametestview", yol_method(view_new), yol_method(view_free), sizeof(FrameView), nullptr,
                         A_CANT, 0);
  class_obexoffset_set(c, offsetof(FrameView, obex));
  // Offset attributes read and write the struct's fields in place. A test can therefore set
  // view->toolbarvisible directly and have the frame see it, and a value the frame sets through
  // the attribute shows up in the field.
  class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(FrameView, patcher)));
  class_addattr(c, attr_offset_new("visible", gensym("char"), 0, nullptr, nullptr, offsetof(FrameView, visible)));
  class_addattr(c, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                   offsetof(FrameView, toolbarvisible)));
  class_addattr(c, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr, offsetof(FrameView, toolbarid)));
  class_addmethod(c, yol_method(view_patchercomponent), "patchercomponent", A_CANT, 0);
  class_addmethod(c, yol_method(view_getholder), "getholder", A_CANT, 0);
  class_addmethod(c, yol_method(view_tinge), "tinge", A_CANT, 0);
  class_addmethod(c, yol_method(view_vis), "vis", A_CANT, 0);
  for (const char *m : {"patchernotify", "boxnotify", "linenotify"}) class_addmethod(c, yol_method(view_notify), m, A_GIMME, 0);
  class_register(CLASS_NOBOX, c);

  // The fixture casts each "jwind" object to Holder, so the class under that name must be the one
  // registered below, with its layout.
  ASSERT_EQ(class_findbyname(CLASS_NOBOX, gensym("jwind")), nullptr);
  t_class *h = class_new("jwind", yol_method(holder_new), nullptr, sizeof(Holder), nullptr, 0);
  class_obexoffset_set(h, offsetof(Holder, obex));
  class_addattr(h, attr_offset_new("fullscreen", gensym("char"), 0, nullptr, nullptr, offsetof(Holder, fullscreen)));
  class_register(CLASS_NOBOX, h);
}

// A toolbar definition of three items, and one without any.
void define_toolbars() {
  // Definitions outlive a single test, so each is made only when its lookup finds nothing.
  t_atom items[3];
  atom_setsym(items, gensym("-"));
  atom_setsym(items + 1, gensym(" "));
  atom_setsym(items + 2, gensym("--"));
  if (!jtoolbar_lookup(gensym("frametest"))) jtoolbar_new(gensym("frametest"), 3, items);
  if (!jtoolbar_lookup(gensym("frametestempty"))) jtoolbar_new(gensym("frametestempty"), 0, nullptr);
}

class Frame : public findframetest::WithGui<apitest::ApiFixture> {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    register_classes();
    define_toolbars();
    inner = yoltest::StandinView::make(patcher, 400, 300);
    holder = static_cast<Holder *>(object_new(CLASS_NOBOX, gensym("jwind")));
    view = static_cast<FrameView *>(object_new(CLASS_NOBOX, gensym("frametestview"), patcher, inner));
    view->holder = &holder->ob;
    view->toolbarid = gensym("frametest");
  }
  // The order matters. The view forgets the frame first, so no notification reaches it while it is
  // destroyed; the frame goes before the view and the component it was built on; the views go
  // before the base class ends the test's patcher, because freeing them unlinks them from it. A
  // test that frees inner itself must set it to null.
  void TearDown() override {
    if (view) view->frame = nullptr;
    frame.reset();
    if (view) object_free(view);
    if (inner) object_free(inner);
    for (FrameView *v : others) object_free(v);
    object_free(holder);
    ApiFixture::TearDown();
  }
  // May be called again within a test. The new frame is built before the assignment destroys the
  // old one, so view->frame is null across both and no notification reaches either. The reference
  // returned earlier dies with the old frame.
  PatcherFrameComponent &make(int w = 400, int h = 300) {
    view->frame = nullptr;
    frame = std::make_unique<PatcherFrameComponent>(&view->ob);
    view->frame = frame.get();
    frame->setSize(w, h);
    return *frame;
  }
  Rectangle<int> bar() const { return frame->getMessageBar()->getBounds(); }
  Rectangle<int> find() const { return frame->getFindComponent()->getBounds(); }
  Rectangle<int> content() const { return frame->getPatcherComponent()->getBounds(); }
  Rectangle<int> toolbar() const { return frame->getToolbar()->getBounds(); }
  t_object *object_box(t_object *p, const char *text, double x, double y) {
    return newobject_sprintf(p, "@yolclass newobj @text \"%s\" @patching_rect %g %g 40 22", text, x, y);
  }
  // Returns the patcher inside the new box, not the box itself, or null if the box could not be
  // made.
  t_object *subpatcher(const char *name) {
    t_object *b = newobject_sprintf(patcher, "@yolclass newobj @text \"p %s\" @patching_rect 20 20 40 22", name);
    return b ? jbox_get_object(b) : nullptr;
  }
  void raise(t_object *p, t_object *object, const char *text) {
    jpatcher_error_obtrusive(reinterpret_cast<t_jpatcher *>(p), object, text);
  }
  t_atom_long errors(t_object *p) { return jpatcher_count_obtrusiveerrors(reinterpret_cast<t_jpatcher *>(p)); }
  // A press alone at x 30, over the text, is enough to act on the error.
  void click_text() { frame->getMessageBar()->mouseDown(findframetest::mouse(*frame->getMessageBar(), 30, 10)); }
  // Presses and releases 5 pixels from the right edge, so at x 395 in a bar 400 wide.
  void click_clear() {
    MessageBarComponent &b = *frame->getMessageBar();
    b.mouseDown(findframetest::mouse(b, b.getWidth() - 5, 10));
    b.mouseUp(findframetest::mouse(b, b.getWidth() - 5, 10, {}));
  }

  yoltest::StandinView *inner = nullptr;
  // Views of other patchers that a test opens; TearDown frees them.
  std::vector<FrameView *> others;
  Holder *holder = nullptr;
  FrameView *view = nullptr;
  std::unique_ptr<PatcherFrameComponent> frame;
};

TEST_F(Frame, StacksTheMessageBarTheFindBarThePatcherAndTheToolbarAtTheBottom) {
  PatcherFrameComponent &f = make();
  ASSERT_NE(f.getToolbar(), nullptr);
  EXPECT_EQ(f.getToolbar()->getStyle(), juce::Toolbar::iconsOnly);
  EXPECT_EQ(f.getPatcherComponent(), inner->component);
  EXPECT_FALSE(f.getWantsKeyboardFocus());
  // A hidden strip keeps its place with no height, and the patcher takes what is left of the 300:
  // with both bars and the toolbar shown, 300 - 22 - 26 - 26 = 226, starting at y 48.
  struct Case {
    bool message, find, toolbar;
    int toolbarHeight;
    Rectangle<int> bar, find_, content, toolbar_;
  } const cases[] = {
      {false, false, true, 26, {0, 0, 400, 0}, {0, 0, 400, 0}, {0, 0, 400, 274}, {0, 274, 400, 26}},
      {true, false, true, 26, {0, 0, 400, 22}, {0, 22, 400, 0}, {0, 22, 400, 252}, {0, 274, 400, 26}},
      {true, true, true, 26, {0, 0, 400, 22}, {0, 22, 400, 26}, {0, 48, 400, 226}, {0, 274, 400, 26}},
      {false, true, false, 26, {0, 0, 400, 0}, {0, 0, 400, 26}, {0, 26, 400, 274}, {0, 300, 400, 0}},
      {true, false, true, 40, {0, 0, 400, 22}, {0, 22, 400, 0}, {0, 22, 400, 238}, {0, 260, 400, 40}},
  };
  // The cases share one frame, so each sets every strip, and clearing the errors at the end gives
  // the next one a closed message bar.
  for (const Case &c : cases) {
    // The message comes and goes through the patcher's notification and the bar's size.
    if (c.message) raise(patcher, nullptr, "look here");
    f.setFindVisible(c.find, true);
    f.setToolbarHeight(c.toolbarHeight);
    f.setToolbarVisible(c.toolbar);
    EXPECT_EQ(bar(), c.bar);
    EXPECT_EQ(find(), c.find_);
    EXPECT_EQ(content(), c.content);
    EXPECT_EQ(toolbar(), c.toolbar_);
    EXPECT_EQ(f.isToolbarVisible(), c.toolbar);
    EXPECT_EQ(f.getCurrentToolbarHeight(), c.toolbar ? c.toolbarHeight : 0);
    while (errors(patcher) > 0) jpatcher_clear_obtrusiveerror(reinterpret_cast<t_jpatcher *>(patcher), 0);
    EXPECT_EQ(bar().getHeight(), 0);
  }
}

TEST_F(Frame, ActivationReachesTheToolbarWhenItChanges) {
  PatcherFrameComponent &f = make();
  PatcherToolbarComponent &t = *f.getToolbar();
  EXPECT_FALSE(f.getActive());
  f.setActive(true);
  EXPECT_TRUE(f.getActive());
  EXPECT_TRUE(t.getActive());
  t.setActive(false);  // a change of the frame's flag only is passed on
  f.setActive(true);
  EXPECT_FALSE(t.getActive());
  // The frame's flag is still true from before, so it has to go down once for the next
  // setActive(true) to count as a change.
  f.setActive(false);
  f.setActive(true);
  EXPECT_TRUE(t.getActive());
}

TEST_F(Frame, AToolbarDefinitionWithoutItemsLeavesNoToolbarAndTurnsTheViewsToolbarOff) {
  for (const char *id : {"frametestempty", "nosuchtoolbar"}) {
    view->toolbarid = gensym(id);
    // Set again on each pass, because the frame built in the pass before turned it off.
    view->toolbarvisible = 1;
    PatcherFrameComponent &f = make();
    EXPECT_EQ(f.getToolbar(), nullptr) << id;
    EXPECT_EQ(view->toolbarvisible, 0) << id;
    EXPECT_FALSE(f.isToolbarVisible());
    EXPECT_EQ(f.getCurrentToolbarHeight(), 0);
    // With no toolbar these calls have nothing to act on, and asking for it to be visible must not
    // take 26 pixels from the content.
    f.setToolbarVisible(true);
    f.setActive(true);
    f.invalidateToolbar();
    EXPECT_EQ(content(), Rectangle<int>(0, 0, 400, 300)) << id;
  }
  // A view whose toolbar is off keeps its toolbar hidden.
  view->toolbarid = gensym("frametest");
  view->toolbarvisible = 0;
  PatcherFrameComponent &f = make();
  ASSERT_NE(f.getToolbar(), nullptr);
  EXPECT_FALSE(f.isToolbarVisible());
  EXPECT_EQ(content(), Rectangle<int>(0, 0, 400, 300));
}

TEST_F(Frame, InFullScreenTheToolbarGetsNoHeight) {
  PatcherFrameComponent &f = make();
  holder->fullscreen = 1;
  // Writing the holder's field sends no notification, so the layout is asked for by hand.
  f.resized();
  // Full screen leaves the visibility flag alone and only takes the height away: the toolbar sits
  // at y 300 with height 0, and its 26 pixels come back afterwards.
  EXPECT_TRUE(f.isToolbarVisible());
  EXPECT_EQ(f.getCurrentToolbarHeight(), 0);
  EXPECT_EQ(toolbar(), Rectangle<int>(0, 300, 400, 0));
  EXPECT_EQ(content(), Rectangle<int>(0, 0, 400, 300));
  holder->fullscreen = 0;
  f.resized();
  EXPECT_EQ(f.getCurrentToolbarHeight(), 26);
  // Without a holder the window is not in full screen.
  view->holder = nullptr;
  f.resized();
  EXPECT_EQ(toolbar(), Rectangle<int>(0, 274, 400, 26));
}

TEST_F(Frame, ShowingTheFindBarScrollsSoThatTheContentStaysPutAndOnlyWhenItsVisibilityChanges) {
  box(900, 900);  // room to scroll
  PatcherFrameComponent &f = make();
  PatcherComponent &pc = *f.getPatcherComponent();
  const t_pt start{0, 100};
  pc.scrollViewportTo(&start, false);
  // The screen height of one fixed canvas point; it stays the same when layout and scroll cancel
  // out.
  auto screen_y = [&] {
    int sx = 0, sy = 0;
    pc.canvasToScreen(50, 300, sx, sy);
    return sy;
  };
  const int y0 = screen_y(), vy0 = pc.getPatcherViewport().getViewPositionY();
  f.setFindVisible(true, true);
  EXPECT_TRUE(f.isFindVisible());
  // The bar pushes the content down by its 26 pixels, and scrolling 26 further moves the canvas up
  // by as much, so the point stays where it was on the screen.
  EXPECT_EQ(pc.getPatcherViewport().getViewPositionY(), vy0 + 26);
  EXPECT_EQ(screen_y(), y0);
  EXPECT_TRUE(f.getFindComponent()->getSelectAllVisible());

  f.setFindVisible(true, false);  // laid out again, not scrolled
  EXPECT_EQ(pc.getPatcherViewport().getViewPositionY(), vy0 + 26);
  EXPECT_FALSE(f.getFindComponent()->getSelectAllVisible());
  EXPECT_EQ(content().getY(), 26);

  f.setFindVisible(false, true);
  EXPECT_FALSE(f.isFindVisible());
  EXPECT_EQ(pc.getPatcherViewport().getViewPositionY(), vy0);
  EXPECT_EQ(screen_y(), y0);
  // Already hidden: a scroll tied to the call instead of the change would end at vy0 - 26.
  f.setFindVisible(false, true);
  EXPECT_EQ(pc.getPatcherViewport().getViewPositionY(), vy0);
}

TEST_F(Frame, TheMessageBarShowsTheFirstErrorAndClearingShowsTheNext) {
  PatcherFrameComponent &f = make();
  raise(patcher, box(20, 20), "bad interval");
  raise(patcher, nullptr, "second thing");
  MessageBarComponent &b = *f.getMessageBar();
  EXPECT_EQ(b.getTitle(), "apirec");
  EXPECT_EQ(b.getMessage(), "bad interval");
  EXPECT_EQ(content().getY(), 22);

  click_clear();
  EXPECT_EQ(errors(patcher), 1);
  // An error raised without an object has no title, and its message then starts at x 16.
  EXPECT_EQ(b.getTitle(), "");
  EXPECT_EQ(b.getMessage(), "second thing");
  EXPECT_EQ(b.getMessageX(), 16);
  click_clear();
  EXPECT_EQ(errors(patcher), 0);
  EXPECT_EQ(b.getHeight(), 0);
  EXPECT_EQ(content(), Rectangle<int>(0, 0, 400, 274));
}

TEST_F(Frame, ClickingAnErrorOfABoxOfThisPatcherTingesItAndOneWithoutPatcherDoesNothing) {
  PatcherFrameComponent &f = make();
  t_object *object = box(20, 20);
  raise(patcher, object, "bad interval");
  click_text();
  ASSERT_EQ(view->tinges->size(), 1u);
  const Tinge &t = view->tinges->front();
  EXPECT_EQ(t.objects, std::vector<t_object *>{object});
  EXPECT_EQ(t.scroll, 1);
  EXPECT_EQ(t.animate, 1);
  EXPECT_EQ(t.keep, 0);
  // Clicking the text shows the object but keeps the error; only the clear button or a move to
  // another window removes it.
  EXPECT_EQ(errors(patcher), 1);

  // The patcher itself has no patcher; an error without object has nothing to show.
  jpatcher_clear_obtrusiveerror(reinterpret_cast<t_jpatcher *>(patcher), 0);
  for (t_object *o : {patcher, static_cast<t_object *>(nullptr)}) {
    raise(patcher, o, "about the patcher");
    click_text();
    // Still the one from the first click: neither of these errors adds a tinge.
    EXPECT_EQ(view->tinges->size(), 1u);
    EXPECT_EQ(errors(patcher), 1);
    EXPECT_EQ(f.getMessageBar()->getMessage(), "about the patcher");
    jpatcher_clear_obtrusiveerror(reinterpret_cast<t_jpatcher *>(patcher), 0);
  }
}

TEST_F(Frame, AnErrorOfAnObjectInASubpatcherMovesToItsWindowAndTheNextShowsHere) {
  PatcherFrameComponent &f = make();
  t_object *sub = subpatcher("inner");
  // Its only view is its window, shown when the object is.
  while (t_object *v = jpatcher_getfirstview(reinterpret_cast<t_jpatcher *>(sub))) object_free(v);
  FrameView *window = static_cast<FrameView *>(object_new(CLASS_NOBOX, gensym("frametestview"), sub, nullptr));
  window->holder = &holder->ob;
  window->visible = 0;
  others.push_back(window);
  t_object *trigger = jbox_get_object(object_box(sub, "t b", 30, 30));
  ASSERT_NE(object_classname(trigger), gensym("jbogus"));
  raise(sub, trigger, "bad interval");  // its window is hidden: the error shows here
  raise(patcher, nullptr, "next one");
  ASSERT_EQ(errors(patcher), 2);
  EXPECT_EQ(f.getMessageBar()->getMessage(), "bad interval");

  // The click sends "vis" to the hidden window, which makes it visible. The error is then raised
  // again in the subpatcher, where it now stays, and leaves this patcher, so "next one" moves up.
  click_text();
  EXPECT_EQ(window->shown, 1);
  ASSERT_EQ(window->tinges->size(), 1u);
  EXPECT_EQ(window->tinges->front().objects, std::vector<t_object *>{trigger});
  EXPECT_TRUE(view->tinges->empty());
  ASSERT_EQ(errors(sub), 1);
  const char *m = nullptr;
  t_object *o = nullptr;
  jpatcher_get_obtrusiveerror(reinterpret_cast<t_jpatcher *>(sub), 0, &o, &m);
  EXPECT_EQ(o, trigger);
  EXPECT_STREQ(m, "bad interval");
  EXPECT_EQ(errors(patcher), 1);
  EXPECT_EQ(f.getMessageBar()->getMessage(), "next one");
}

TEST_F(Frame, AnErrorThatCannotMoveToAWindowOfItsPatcherStaysHere) {
  PatcherFrameComponent &f = make();
  t_object *sub = subpatcher("lonely");
  t_object *trigger = jbox_get_object(object_box(sub, "t b", 30, 30));
  raise(sub, trigger, "bad interval");
  // Showing the object opens no window that takes the error: raised there, it comes back here.
  click_text();
  EXPECT_EQ(errors(patcher), 1);
  EXPECT_EQ(errors(sub), 0);
  EXPECT_EQ(f.getMessageBar()->getMessage(), "bad interval");
}

TEST_F(Frame, AnErrorMovedToTheWindowOfAnAncestorOfItsPatcherLeavesThisOne) {
  // The object sits in a subpatcher of a subpatcher; the inner one's view is in no window, so the
  // error goes to the window that shows the outer one, once that is open.
  PatcherFrameComponent &f = make();
  t_object *outer = subpatcher("outer");
  t_object *box = newobject_sprintf(outer, "@yolclass newobj @text \"p inner\" @patching_rect 20 20 40 22");
  t_object *inner_patcher = box ? jbox_get_object(box) : nullptr;
  ASSERT_NE(inner_patcher, nullptr);
  for (t_object *p : {outer, inner_patcher})
    while (t_object *v = jpatcher_getfirstview(reinterpret_cast<t_jpatcher *>(p))) object_free(v);
  // The views start hidden, so that an error raised below them climbs to the fixture's patcher. A
  // null holder makes a view that is in no window, even once "vis" has set its flag.
  auto view_of = [&](t_object *p, t_object *in) {
    auto *v = static_cast<FrameView *>(object_new(CLASS_NOBOX, gensym("frametestview"), p, nullptr));
    v->holder = in;
    v->visible = 0;
    others.push_back(v);
    return v;
  };
  FrameView *window = view_of(outer, &holder->ob);
  FrameView *unwindowed = view_of(inner_patcher, nullptr);
  t_object *trigger = jbox_get_object(object_box(inner_patcher, "t b", 30, 30));
  raise(inner_patcher, trigger, "bad interval");
  ASSERT_EQ(errors(patcher), 1);

  // Set directly rather than through "vis", as if the user had opened the window; the click then
  // shows only the inner view.
  window->visible = 1;
  click_text();
  EXPECT_EQ(unwindowed->shown, 1);
  EXPECT_EQ(errors(inner_patcher), 0);
  EXPECT_EQ(errors(outer), 1);
  EXPECT_EQ(errors(patcher), 0);
  EXPECT_EQ(f.getMessageBar()->getMessage(), "");
}

TEST_F(Frame, TheViewMayDeleteItsPatcherComponentBeforeTheFrame) {
  PatcherFrameComponent &f = make();
  object_free(inner);
  // Keeps TearDown from freeing it a second time.
  inner = nullptr;
  EXPECT_EQ(f.getPatcherComponent(), nullptr);
  // Lays out with no patcher component: the other strips still get their places, the toolbar at
  // 200 - 26 = 174, and showing the find bar has nothing to scroll.
  f.setSize(300, 200);
  f.setFindVisible(true, true);
  EXPECT_EQ(find(), Rectangle<int>(0, 0, 300, 26));
  EXPECT_EQ(toolbar(), Rectangle<int>(0, 174, 300, 26));
}

}  // namespace
