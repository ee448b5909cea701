// The palettes a patcher window opens, on the display the test command starts: a double click on
// empty canvas opens the object palette below the point, which the target mark shows, and a click
// on an icon creates its class there and closes the palette; the palette's window paints its
// icons' pictures and keeps its rounded corners clear where the desktop shows through windows (else
// it is opaque); the window menu's "Navigator" opens the navigator at the window's top-right
// corner and takes it anew on the next opening, and dragging its zoom rectangle scrolls the window;
// the palettes' views go with the window's view. Without a display every test skips.
#include <memory>
#include <string>

#include "patcher_fixture.h"
#include "temp_tree.h"
#include "ui_support/display_setup.h"
#include "view/patcherview_internal.h"
#include "windows/palette_holder.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_register.h"
#include "yol/ext_sched.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_target.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jpatcherview.h"

namespace {

// The toolkit's messages, then the kernel's low-priority queue (the program's tick drains it).
void settle(int ms = 50) {
  juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
  sched_dequeue();
}
template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) settle(20);
}

// Palette icons: a picture file of one colour.
void write_png(const std::string &path, juce::Colour colour) {
  juce::Image image(juce::Image::ARGB, 8, 8, true);
  image.clear(image.getBounds(), colour);
  juce::File file(path);
  file.deleteFile();
  juce::FileOutputStream out(file);
  juce::PNGImageFormat().writeImageToStream(image, out);
}

const char *kPalette = R"({"patcher": {"boxes": [
  {"box": {"yolclass": "fpic", "palette_action": "newobj", "pic": "newobj.png"}},
  {"box": {"yolclass": "fpic", "palette_action": "comment", "pic": "comment.png"}}
]}})";

class PaletteOpenDisplay : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    PatcherFixture::SetUpTestSuite();
    yolapp_receiver_init();
    // The program's palette is read once: from these files on the search path.
    s_tree = new yoltest::TempTree("paletteopen");
    s_tree->dir("support/object-palettes");
    s_tree->file("support/object-palettes/basic.json", kPalette);
    write_png(s_tree->at("support/object-palettes/comment.png"), juce::Colours::red);
    write_png(s_tree->at("support/object-palettes/newobj.png"), juce::Colours::blue);
    path_addpath(folder(s_tree->at("support")), 1, 0);
    // The program's menus: the window menu's "Navigator".
    jmenu_init();
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    EXPECT_EQ(path_frompathname(YOL_INTERFACE_DIR "/yolinterface.json", &path, name), 0);
    EXPECT_EQ(jmenu_interface_fromfile(name, path), 0);
  }
  static void TearDownTestSuite() {
    delete s_tree;
    s_tree = nullptr;
  }
  static short folder(const std::string &native) {
    short parent = 0, id = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(native.c_str(), &parent, name) != 0) return 0;
    return name[0] && path_getpath(parent, name, &id) == 0 ? id : parent;
  }

  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    views_ = patcherview_instances();
    t_dictionary *d = dictionary_sprintf("@defrect 400. 100. 400. 300. @toolbarid \"\"");
    dictionary_appendlong(d, gensym("fileversion"), 1);
    t_atom a;
    atom_setobj(&a, d);
    patcher_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(d);
    atom_setobj(&a, patcher_);
    patcherview_setunlockedatcreation(1);  // a double click on its canvas opens the palette
    view_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
    patcherview_setunlockedatcreation(0);
    ASSERT_NE(view_, nullptr);
    patcherview_set_visible(view_, 1);
    settle_until([&] { return component()->isShowing(); });
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    // The window's view takes its palettes' views along.
    if (patcher_) object_free(patcher_);
    EXPECT_EQ(patcherview_instances(), views_);
    settle();
    gui_.reset();
  }

  PatcherComponent *component() { return reinterpret_cast<t_patcherview *>(view_)->component; }
  static t_object *found(t_symbol *name) {
    return name ? static_cast<t_object *>(object_findregistered(CLASS_NOBOX, name)) : nullptr;
  }
  t_object *paletteview() { return found(reinterpret_cast<t_patcherview *>(view_)->paletteview); }
  t_object *navigatorview() { return found(reinterpret_cast<t_patcherview *>(view_)->navigatorview); }
  static JPatcherHolderComponent *holder_of(t_object *view) {
    return view ? jpatcherholder_getwindow(static_cast<t_object *>(object_method(view, gensym("getholder"))))
                : nullptr;
  }
  static PatcherComponent *component_of(t_object *view) {
    PatcherComponent *pc = nullptr;
    object_method(view, gensym("patchercomponent"), &pc);
    return pc;
  }
  static t_rect content_rect(t_object *view) {
    t_rect r{};
    object_method(object_method(view, gensym("getholder")), gensym("getrect"), &r);
    return r;
  }

  // A mouse event at a screen point, through the peer of the component's window.
  void send(juce::Component *c, juce::Point<int> screen, bool down) {
    time_ += 30;
    juce::ComponentPeer *peer = c->getPeer();
    if (!peer) return;
    const juce::Point<float> local = peer->getComponent().getLocalPoint(nullptr, screen).toFloat();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local,
                           down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                           0.0f, 0.0f, time_);
  }
  void click(juce::Component *c, juce::Point<int> screen) {
    send(c, screen, true);
    send(c, screen, false);
  }
  juce::Point<int> screen(PatcherComponent *pc, double x, double y) {
    int sx = 0, sy = 0;
    pc->canvasToScreen(x, y, sx, sy);
    return {sx, sy};
  }
  void open_palette(double x, double y) {
    t_atom at[2];
    atom_setfloat(at, x);
    atom_setfloat(at + 1, y);
    object_method_typed(view_, gensym("objectpalette"), 2, at, nullptr);
    settle_until([&] { return holder_of(paletteview()) && holder_of(paletteview())->isShowing(); });
  }

  static inline yoltest::TempTree *s_tree = nullptr;
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
  t_object *patcher_ = nullptr, *view_ = nullptr;
  t_atom_long views_ = 0;
  juce::int64 time_ = 1000;
};

TEST_F(PaletteOpenDisplay, ADoubleClickOnEmptyCanvasOpensThePaletteAndTheChosenIconGoesThere) {
  PatcherComponent *pc = component();
  const juce::Point<int> at = screen(pc, 120, 90);
  click(pc, at);
  click(pc, at);
  settle_until([&] { return holder_of(paletteview()) && holder_of(paletteview())->isShowing(); });
  JPatcherHolderComponent *holder = holder_of(paletteview());
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->isCurrentlyModal());
  // The target mark at the point; the palette centred below it.
  PaletteTargetComponent *mark = PaletteTargetComponent::getTarget(*pc);
  ASSERT_NE(mark, nullptr);
  double mx = 0, my = 0, mw = 0, mh = 0;
  mark->getBoundsCanvasRelative(mx, my, mw, mh);
  EXPECT_EQ(mx, 120);
  EXPECT_EQ(my, 90);
  const t_rect r = content_rect(paletteview());
  EXPECT_EQ(r.width, 554);
  EXPECT_EQ(r.y, at.y + 10);
  EXPECT_NEAR(r.x + r.width / 2, at.x, 1);

  // The palette's first icon, its class by name: "comment" at the first cell.
  PatcherComponent *palette = component_of(paletteview());
  click(palette, palette->localPointToGlobal(juce::Point<int>(12 + 26, 40 + 26)));
  settle();
  EXPECT_FALSE(holder->isVisible());
  EXPECT_EQ(PaletteTargetComponent::getTarget(*pc), nullptr);
  t_object *box = jpatcher_get_firstobject(patcher_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(jbox_get_yolclass(box), gensym("comment"));
  t_rect made{};
  jbox_get_patching_rect(box, &made);
  EXPECT_EQ(made.x, 120);
  EXPECT_EQ(made.y, 90);
  EXPECT_EQ(jbox_get_nextobject(box), nullptr);

  // Opened again, the palette is the same view.
  t_object *first = paletteview();
  open_palette(200, 150);
  EXPECT_EQ(paletteview(), first);
  EXPECT_TRUE(holder->isShowing());
}

// The palette's patcher component leaves the background to the window, which paints a rounded
// rectangle: the corners stay clear; the icons show their pictures.
TEST_F(PaletteOpenDisplay, ThePaletteWindowShowsItsIconsPicturesAndKeepsItsCornersClearWhereTheDesktopShowsThrough) {
  open_palette(120, 90);
  JPatcherHolderComponent *holder = holder_of(paletteview());
  ASSERT_NE(holder, nullptr);
  settle();
  const juce::Image image = holder->createComponentSnapshot(holder->getLocalBounds(), true);
  juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile("palette_window.png");
  file.deleteFile();
  juce::FileOutputStream out(file);
  juce::PNGImageFormat().writeImageToStream(image, out);
  const int w = image.getWidth(), h = image.getHeight();
  // Inside, the palette's colour (black at 0.6) where no icon is. A desktop that cannot show
  // through windows gets an opaque window in that colour made opaque, corners too.
  const bool seeThrough = juce::Desktop::canUseSemiTransparentWindows();
  for (juce::Point<int> corner : {juce::Point<int>(1, 1), {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}})
    EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getAlpha(), seeThrough ? 0 : 255) << corner.toString();
  EXPECT_NEAR(image.getPixelAt(w / 2, h - 30).getAlpha(), seeThrough ? 153 : 255, 2);
  if (!seeThrough) {
    EXPECT_EQ(image.getPixelAt(w / 2, h - 30), juce::Colours::black);
  }
  // The icons, in the order of their classes' names: "comment" red, then "newobj" blue.
  PatcherComponent *palette = component_of(paletteview());
  const juce::Point<int> first = holder->getLocalPoint(palette, juce::Point<int>(12 + 26, 40 + 26));
  const juce::Point<int> second = holder->getLocalPoint(palette, juce::Point<int>(76 + 26, 40 + 26));
  EXPECT_EQ(image.getPixelAt(first.x, first.y), juce::Colours::red);
  EXPECT_EQ(image.getPixelAt(second.x, second.y), juce::Colours::blue);
}

TEST_F(PaletteOpenDisplay, TheWindowMenusNavigatorOpensTheNavigatorAndTakesItAnewNextTime) {
  t_jcommand *command = jcommand_lookup(gensym("navigator"));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->target, gensym("owner"));
  EXPECT_EQ(jcommand_getenable(command, view_), 1);
  auto *window = static_cast<t_object *>(object_method(view_, gensym("getholder")));
  ASSERT_EQ(jmenu_process(command->id, window), 0);
  settle_until([&] { return holder_of(navigatorview()) && holder_of(navigatorview())->isShowing(); });
  t_object *navigator = navigatorview();
  JPatcherHolderComponent *holder = holder_of(navigator);
  ASSERT_NE(holder, nullptr);
  // A first navigator: the miniature 120 high in a palette 30 larger, at the window's top-right.
  const t_rect r = content_rect(navigator);
  EXPECT_EQ(r.height, 150);
  const juce::Rectangle<int> b = component()->getScreenBounds();
  EXPECT_EQ(r.x + r.width, b.getRight());
  EXPECT_EQ(r.y, b.getY());

  holder->inputAttemptWhenModal();  // a click elsewhere closes it
  EXPECT_FALSE(holder->isVisible());
  ASSERT_EQ(jmenu_process(command->id, window), 0);
  settle_until([&] { return holder->isShowing(); });
  EXPECT_TRUE(holder->isShowing());
  EXPECT_EQ(navigatorview(), navigator);
  EXPECT_EQ(content_rect(navigator).height, 150);
}

// A patcher larger than its window, given a far box just before the navigator opens (the window's
// own bounds update has not run yet): the miniature and the zoom rectangle cover the whole patcher,
// and dragging the rectangle to the right scrolls the window by as much of the patcher.
TEST_F(PaletteOpenDisplay, DraggingTheNavigatorsRectangleScrollsTheWindow) {
  ASSERT_NE(newobject_sprintf(patcher_, "@yolclass comment @patching_rect 1500. 900. 100. 20."), nullptr);
  auto *window = static_cast<t_object *>(object_method(view_, gensym("getholder")));
  ASSERT_EQ(jmenu_process(jcommand_lookup(gensym("navigator"))->id, window), 0);
  settle_until([&] { return holder_of(navigatorview()) && holder_of(navigatorview())->isShowing(); });
  t_rect span{};
  patcherview_getviewspan(view_, &span);
  EXPECT_EQ(span.width, 1600);
  t_rect before{};
  patcherview_getvisiblecanvasrect(view_, &before);
  PatcherComponent *nav = component_of(navigatorview());
  ASSERT_NE(nav, nullptr);
  t_object *zoomer = nullptr;
  for (t_object *b = jpatcher_get_firstobject(patcherview_get_patcher(navigatorview())); b;
       b = jbox_get_nextobject(b))
    if (jbox_get_yolclass(b) == gensym("zoomer")) zoomer = b;
  ASSERT_NE(zoomer, nullptr);
  t_rect zr{};
  jbox_get_patching_rect(zoomer, &zr);
  double z[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(jbox_get_object(zoomer), gensym("zoombox"), 4, z);
  EXPECT_NEAR(z[2], before.width / span.width, 0.01);
  settle();

  // From the rectangle's middle, 60 pixels to the right.
  const juce::Point<int> grab =
      screen(nav, zr.x + (z[0] + z[2] / 2) * zr.width, zr.y + (z[1] + z[3] / 2) * zr.height);
  send(nav, grab, true);
  for (int dx = 10; dx <= 60; dx += 10) send(nav, grab + juce::Point<int>(dx, 0), true);
  send(nav, grab + juce::Point<int>(60, 0), false);
  settle();
  t_rect after{};
  patcherview_getvisiblecanvasrect(view_, &after);
  EXPECT_NEAR(after.x, before.x + 60 / zr.width * span.width, 2);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.width, before.width);
}

}  // namespace
