// The palette holder window on the display the test command starts, over a palette patcher of two
// comment boxes and a recording palette object: its window flags, paint and corner resizer, the
// handler answers acting on a press through the window's peer, keys, closing by a click outside
// and by losing the focus, dragging the window by its background, mouse moves right after a key,
// badges and their clue, a highlighted box freed by a press, and the kept aspect ratio. Without a
// display every test skips.
#include <memory>
#include <string>
#include <vector>

#include "clue/cluetable.h"
#include "patcher_fixture.h"
#include "tools/clue_internal.h"
#include "ui_support/display_setup.h"
#include "windows/palette_clues.h"
#include "windows/palette_holder.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jpatcherview.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) settle(20);
}

std::vector<std::string> g_log;

// The target view: what it is told.
struct t_target {
  t_object ob;
};
void target_showtarget(t_target *, void *show, void *, void *) {
  g_log.push_back("showtarget " + std::to_string(reinterpret_cast<t_ptr_int>(show)));
}

// A palette object whose answers the test sets; it logs every handler call.
struct t_fakepalette {
  t_object ob;
  t_atom_long click;    // "clickaction"'s answer
  t_atom_long key;      // "keyaction"'s long answer, unless keybox is set
  t_object *keybox;     // "keyaction" answers this box
  t_atom_long options;  // "holderoptions"
  t_atom_long count;    // "specialcount"
  t_symbol *track;      // "trackaction"
  t_object *patcher;    // with gone: the palette patcher
  t_object *gone;       // "clickaction" deletes this box first, as a category shown anew does
};
t_class *s_palette = nullptr, *s_target = nullptr;

std::string boxname(t_atom_long argc, t_atom *argv) {
  auto *b = argc > 2 ? static_cast<t_object *>(atom_getobj(argv + 2)) : nullptr;
  return b ? object_attr_getsym(b, gensym("varname"))->s_name : "none";
}

t_yol_err fp_click(t_fakepalette *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  g_log.push_back(std::string(s->s_name) + " " + boxname(argc, argv));
  if (x->gone) jpatcher_deleteobj(x->patcher, x->gone);
  x->gone = nullptr;
  atom_setlong(rv, x->click);
  return YOL_ERR_NONE;
}
t_yol_err fp_key(t_fakepalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  g_log.push_back("keyaction " + boxname(argc, argv) + " " +
                  std::to_string(argc > 3 ? atom_getlong(argv + 3) : -1));
  if (x->keybox)
    atom_setobj(rv, x->keybox);
  else
    atom_setlong(rv, x->key);
  return YOL_ERR_NONE;
}
t_yol_err fp_track(t_fakepalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  g_log.push_back("trackaction " + boxname(argc, argv));
  if (x->track) atom_setsym(rv, x->track);
  return YOL_ERR_NONE;
}
t_yol_err fp_caption(t_fakepalette *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  atom_setsym(rv, gensym(("caption of " + boxname(argc, argv)).c_str()));
  return YOL_ERR_NONE;
}
t_yol_err fp_count(t_fakepalette *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  atom_setlong(rv, x->count);
  return YOL_ERR_NONE;
}
t_yol_err fp_resize(t_fakepalette *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
  g_log.push_back("resizeaction " + std::to_string(static_cast<int>(atom_getfloat(argv + argc - 2))) + " " +
                  std::to_string(static_cast<int>(atom_getfloat(argv + argc - 1))));
  return YOL_ERR_NONE;
}
void fp_invisaction(t_fakepalette *) { g_log.push_back("invisaction"); }
void fp_options(t_fakepalette *x, t_atom_long *o) { *o = x->options; }

class HolderDisplay : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    PatcherFixture::SetUpTestSuite();
    yolapp_receiver_init();
    s_target = class_new("holdertarget", nullptr, nullptr, sizeof(t_target), nullptr, 0);
    class_addmethod(s_target, yol_method(target_showtarget), "showtarget", A_CANT, 0);
    class_register(CLASS_NOBOX, s_target);
    s_palette = class_new("fakepalette", nullptr, nullptr, sizeof(t_fakepalette), nullptr, 0);
    class_addmethod(s_palette, yol_method(fp_click), "clickaction", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_click), "doubleclickaction", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_key), "keyaction", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_track), "trackaction", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_caption), "caption", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_count), "specialcount", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_resize), "resizeaction", A_GIMMEBACK, 0);
    class_addmethod(s_palette, yol_method(fp_invisaction), "invisaction", 0);
    class_addmethod(s_palette, yol_method(fp_options), "holderoptions", A_CANT, 0);
    class_register(CLASS_NOBOX, s_palette);
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    g_log.clear();
    target_ = static_cast<t_object *>(object_alloc(s_target));
    palette_ = static_cast<t_fakepalette *>(object_alloc(s_palette));
  }
  void TearDown() override {
    if (view_) object_free(view_);
    if (patcher_) object_free(patcher_);
    if (palette_) object_free(palette_);
    if (target_) object_free(target_);
    settle();
    gui_.reset();
  }

  t_object *comment(const char *name, double x, double y) {
    t_dictionary *d =
        dictionary_sprintf("@yolclass comment @patching_rect %.1f %.1f 40. 30. @varname %s", x, y, name);
    t_dictionary *w = dictionary_new();
    dictionary_appenddictionary(w, gensym("box"), reinterpret_cast<t_object *>(d));
    t_atom a, rv;
    atom_setobj(&a, w);
    jpatcher_newobject(patcher_, gensym("newobject"), 1, &a, &rv);
    object_free(w);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  // The palette patcher (two boxes) in a palette view at (200, 200), shown.
  void open(t_atom_long options = 0) {
    palette_->options = options;
    t_dictionary *d =
        dictionary_sprintf("@defrect 200. 200. 300. 150. @bgcolor 0. 0. 0. 0.6 @toolbarid \"\"");
    dictionary_appendlong(d, gensym("fileversion"), 1);
    t_atom a;
    atom_setobj(&a, d);
    patcher_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(d);
    one_ = comment("one", 20, 20);
    two_ = comment("two", 100, 20);
    t_atom av[4];
    atom_setobj(av, patcher_);
    atom_setsym(av + 1, gensym("jpatcherholder"));
    atom_setobj(av + 2, target_);
    atom_setobj(av + 3, palette_);
    view_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 4, av));
    ASSERT_NE(view_, nullptr);
    holder_ = jpatcherholder_getwindow(static_cast<t_object *>(object_method(view_, gensym("getholder"))));
    ASSERT_NE(holder_, nullptr);
    patcherview_set_visible(view_, 1);
    settle_until([&] { return holder_->isShowing() && holder_->hasKeyboardFocus(true); });
  }
  PatcherComponent *component() {
    PatcherComponent *pc = nullptr;
    object_method(view_, gensym("patchercomponent"), &pc);
    return pc;
  }
  // A mouse event at a canvas point of the palette, through the holder's peer.
  void send(double x, double y, bool down) { send_at(screen(x, y), down); }
  juce::Point<int> screen(double x, double y) {
    return component()->localPointToGlobal(juce::Point<int>(static_cast<int>(x), static_cast<int>(y)));
  }
  // At a point of the screen, however the window has moved.
  void send_at(juce::Point<int> screen, bool down) {
    time_ += 30;
    if (!holder_->getPeer()) return;  // closed meanwhile
    const juce::Point<float> local = holder_->getLocalPoint(nullptr, screen).toFloat();
    holder_->getPeer()->handleMouseEvent(
        juce::MouseInputSource::InputSourceType::mouse, local,
        down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(), 0.0f, 0.0f,
        time_);
  }
  void click(double x, double y) {
    send(x, y, true);
    send(x, y, false);
  }
  bool key(int code, juce::juce_wchar c = 0) { return holder_->keyPressed(juce::KeyPress(code, 0, c)); }
  bool visible() { return object_attr_getchar(view_, gensym("visible")) != 0; }
  // What the palette and the target were told, without the moves and resizes that come with it.
  static std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const std::string &s : g_log)
      if (s.rfind("trackaction", 0) != 0 && s.rfind("resizeaction", 0) != 0) out.push_back(s);
    return out;
  }

  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
  t_object *target_ = nullptr, *patcher_ = nullptr, *view_ = nullptr, *one_ = nullptr, *two_ = nullptr;
  t_fakepalette *palette_ = nullptr;
  JPatcherHolderComponent *holder_ = nullptr;
  juce::int64 time_ = 1000;
};

TEST_F(HolderDisplay, AWindowAboveTheOthersWithoutTaskBarEntryOrShadowThatTakesTheKeyboard) {
  open(1);
  EXPECT_TRUE(holder_->isAlwaysOnTop());
  EXPECT_TRUE(holder_->isCurrentlyModal());
  EXPECT_TRUE(holder_->hasKeyboardFocus(true));
  const int flags = holder_->getDesktopWindowStyleFlags();
  EXPECT_EQ(flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
  EXPECT_EQ(flags & juce::ComponentPeer::windowHasDropShadow, 0);
  t_rect r{};
  object_method(object_method(view_, gensym("getholder")), gensym("getrect"), &r);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.x, 200);
  ASSERT_NE(holder_->getCornerResizer(), nullptr);
  EXPECT_EQ(holder_->getCornerResizer()->getBounds(),
            juce::Rectangle<int>(holder_->getWidth() - 24, holder_->getHeight() - 24, 18, 18));
  // The window paints a rounded rectangle of radius 15 in the patcher's colour: the corner stays
  // clear; the palette view over it leaves the background to it. A desktop that cannot show through
  // windows (a bare X server) gets an opaque window that paints every pixel, corners too, in the
  // patcher's colour made opaque: a see-through one would show stale screen memory there.
  juce::Image image(juce::Image::ARGB, holder_->getWidth(), holder_->getHeight(), true);
  {
    juce::Graphics g(image);
    holder_->paint(g);
  }
  if (juce::Desktop::canUseSemiTransparentWindows()) {
    EXPECT_FALSE(holder_->isOpaque());
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(150, 75).getAlpha(), 153);
    EXPECT_GT(image.getPixelAt(6, 6).getAlpha(), 0);
  } else {
    EXPECT_TRUE(holder_->isOpaque());
    for (const juce::Point<int> p : {juce::Point<int>(0, 0), juce::Point<int>(1, 1),
                                     juce::Point<int>(holder_->getWidth() - 1, holder_->getHeight() - 1),
                                     juce::Point<int>(150, 75)})
      EXPECT_EQ(image.getPixelAt(p.x, p.y), juce::Colours::black) << p.x << " " << p.y;
  }
}

TEST_F(HolderDisplay, HandlerAnswersToAPressOnABox) {
  open();
  palette_->click = 0;
  click(30, 30);
  EXPECT_EQ(calls(), std::vector<std::string>{"clickaction one"});
  EXPECT_TRUE(visible());
  // 1 closes: "invisaction", the view hidden, "showtarget" 0, in that order.
  g_log.clear();
  palette_->click = 1;
  click(110, 30);
  EXPECT_EQ(calls(), (std::vector<std::string>{"clickaction two", "invisaction", "showtarget 0"}));
  EXPECT_FALSE(visible());
  EXPECT_FALSE(holder_->isVisible());
  EXPECT_FALSE(holder_->isCurrentlyModal());  // a click elsewhere reaches its window again
}

TEST_F(HolderDisplay, AClickOutsideClosesWithoutChoosingAnything) {
  open();
  holder_->inputAttemptWhenModal();  // what the toolkit calls for a press on another window
  EXPECT_EQ(calls(), std::vector<std::string>{"showtarget 0"});
  EXPECT_FALSE(visible());
  EXPECT_FALSE(holder_->isCurrentlyModal());
}

TEST_F(HolderDisplay, APressOnTheBackgroundDragsTheWindow) {
  open();
  const juce::Point<int> before = holder_->getPosition();
  const juce::Point<int> from = screen(200, 120), to = from + juce::Point<int>(30, 20);
  juce::Desktop::setMousePosition(from);
  settle_until([&] { return juce::Desktop::getMousePosition() == from; });
  send_at(from, true);
  EXPECT_TRUE(holder_->getClickScreen()->isDraggingWindow());
  // The toolkit drags a window by where the pointer is: the pointer goes there first.
  juce::Desktop::setMousePosition(to);
  settle_until([&] { return juce::Desktop::getMousePosition() == to; });
  send_at(to, true);
  send_at(to, false);
  settle();
  EXPECT_EQ(holder_->getPosition(), before + juce::Point<int>(30, 20));
  EXPECT_TRUE(calls().empty());
}

TEST_F(HolderDisplay, KeysGoToThePaletteAndAMoveRightAfterAKeyIsIgnored) {
  open();
  palette_->keybox = two_;
  EXPECT_TRUE(key(juce::KeyPress::rightKey));
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), two_);
  EXPECT_EQ(std::string(holder_->getClickScreen()->getCaption()->s_name), "caption of two");
  palette_->track = gensym("moved");
  send(30, 30, false);  // within 100 ms of the key
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), two_);
  settle(150);
  send(30, 31, false);
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), one_);
  // Escape's answer 1 closes.
  palette_->keybox = nullptr;
  palette_->key = 1;
  g_log.clear();
  EXPECT_TRUE(key(juce::KeyPress::escapeKey));
  EXPECT_EQ(calls(), (std::vector<std::string>{"keyaction one 27", "invisaction", "showtarget 0"}));
}

// A box that tracks the mouse itself ("__track__") is not highlighted; a caption highlights its box.
// The palette is asked once while the mouse stays over one box.
TEST_F(HolderDisplay, ABoxTrackingTheMouseItselfIsNotHighlighted) {
  open();
  settle(150);
  g_log.clear();
  palette_->track = gensym("__track__");
  send(30, 30, false);
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), nullptr);
  EXPECT_EQ(holder_->getClickScreen()->getCaption(), nullptr);
  palette_->track = gensym("the second");
  send(110, 30, false);
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), two_);
  ASSERT_NE(holder_->getClickScreen()->getCaption(), nullptr);
  EXPECT_EQ(std::string(holder_->getClickScreen()->getCaption()->s_name), "the second");
  send(111, 31, false);
  send(112, 32, false);
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), two_);
  EXPECT_EQ(std::string(holder_->getClickScreen()->getCaption()->s_name), "the second");
  // Back over the tracking box: the highlight goes.
  palette_->track = gensym("__track__");
  send(31, 31, false);
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"trackaction one", "trackaction two", "trackaction one"}));
}

TEST_F(HolderDisplay, BadgeOnlyForABoxWithPrototypes) {
  open();
  palette_->keybox = one_;
  palette_->count = 0;
  key(juce::KeyPress::rightKey);
  EXPECT_EQ(holder_->getClickScreen()->getBadge(), nullptr);
  palette_->keybox = two_;
  palette_->count = 3;
  key(juce::KeyPress::rightKey);
  PrototypeButtonComponent *badge = holder_->getClickScreen()->getBadge();
  ASSERT_NE(badge, nullptr);
  const juce::Font f = PrototypeButtonComponent::font();
  const int w = static_cast<int>(std::ceil(f.getStringWidthFloat("3"))) + 14,
            h = static_cast<int>(f.getHeight()) + 6;
  EXPECT_EQ(badge->getWidth(), w);
  EXPECT_EQ(badge->getHeight(), h);
  // Centred on the top edge of the box at (100, 20, 40, 30).
  EXPECT_NEAR(badge->getBounds().getCentreX(), 120, 1);
  EXPECT_NEAR(badge->getBounds().getCentreY(), 20, 1);
  // A green ellipse (darker under the pointer) with the number in white.
  juce::Image image(juce::Image::ARGB, badge->getWidth(), badge->getHeight(), true);
  {
    juce::Graphics g(image);
    badge->paint(g);
  }
  EXPECT_EQ(image.getPixelAt(4, badge->getHeight() / 2), juce::Colour(102, 124, 46));
  EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
  // The pointer over it shows its clue in the Clue window; leaving clears it.
  ASSERT_TRUE(palettetest::load_clues(R"({"clues": [{"class": "objectpalette", "elements": [
                                         {"id": "protobutton", "head": "Prototypes", "text": "Click to show them."}]}]})"));
  send_at(badge->localPointToGlobal(badge->getLocalBounds().getCentre()), false);
  EXPECT_EQ(std::string(cluehint_get().head), "Prototypes");
  EXPECT_EQ(std::string(cluehint_get().text), "Click to show them.");
  send(60, 120, false);
  EXPECT_EQ(std::string(cluehint_get().head), "");
  cluetable_fromdictionary(nullptr, "none");
  console.clear();
}

TEST_F(HolderDisplay, AHighlightedBoxThatAPressFreesIsForgottenBeforeThePaint) {
  open();
  palette_->keybox = two_;
  palette_->count = 2;
  key(juce::KeyPress::rightKey);
  ASSERT_EQ(holder_->getClickScreen()->getTrackedBox(), two_);
  ASSERT_NE(holder_->getClickScreen()->getBadge(), nullptr);
  // A press on a tab, the pointer resting: the palette shows another category, freeing the icons.
  palette_->patcher = patcher_;
  palette_->gone = two_;
  palette_->click = -1;
  click(30, 30);
  EXPECT_EQ(holder_->getClickScreen()->getTrackedBox(), nullptr);
  EXPECT_EQ(holder_->getClickScreen()->getCaption(), nullptr);
  EXPECT_EQ(holder_->getClickScreen()->getBadge(), nullptr);
  juce::Image image(juce::Image::ARGB, holder_->getWidth(), holder_->getHeight(), true);
  juce::Graphics g(image);
  holder_->getClickScreen()->paint(g);
  settle();
}

TEST_F(HolderDisplay, WithOptionFourAResizeKeepsTheAspectOfTheLastSetRect) {
  open(1 | 4);
  t_object *holder = static_cast<t_object *>(object_method(view_, gensym("getholder")));
  t_rect r = {200, 200, 400, 100};
  object_method(holder, gensym("setrect"), &r);
  ASSERT_NE(holder_->getSizeConstrainer(), nullptr);
  EXPECT_DOUBLE_EQ(holder_->getSizeConstrainer()->getFixedAspectRatio(), 4.0);
  holder_->setBounds(holder_->getX(), holder_->getY(), 400, 100);
  juce::Rectangle<int> b = holder_->getBounds().withWidth(200);
  holder_->getSizeConstrainer()->setBoundsForComponent(holder_, b, false, false, false, true);
  EXPECT_EQ(holder_->getWidth(), 200);
  EXPECT_EQ(holder_->getHeight(), 50);
  settle();
  // The palette hears its view's new size: the window's less the one-pixel border.
  EXPECT_EQ(g_log.back(), "resizeaction 198 48");
}

}  // namespace
