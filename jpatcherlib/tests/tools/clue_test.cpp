// The Clue window without a display: the hint kept while no window is open, the window's patcher
// with its two comment boxes, their backgrounds and texts, the "Clue" preferences, and closing.
#include <array>
#include <initializer_list>
#include <vector>
#include <cmath>
#include <string>

#include "patcher_fixture.h"
#include "test_atoms.h"
#include "toolwindow/bad_places.h"
#include "tools/clue_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_json.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_preferences.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using Colour = std::array<double, 4>;
// Red, green, blue and opacity from 0 to 1. The tests expect kSystem behind a hint of kind 0 and
// kAnnotation behind one of kind 1.
const Colour kSystem{250 / 255., 1, 206 / 255., 1}, kAnnotation{1, 227 / 255., 167 / 255., 1};

Colour colour_of(t_object *x, const char *attr) {
  // Starts at -1, which no colour used here contains, so an attribute that fills in nothing cannot
  // pass for black or for a transparent colour.
  Colour c{-1, -1, -1, -1};
  object_attr_getdouble_array(x, gensym(attr), 4, c.data());
  return c;
}

// A missing box, a box without a text field and a null text all come back as "", so an expected
// empty text alone does not prove that the box exists.
std::string text_of(t_object *box) {
  t_object *tf = box ? jbox_get_textfield(box) : nullptr;
  const char *t = tf ? static_cast<const char *>(object_method(tf, gensym("getptr"))) : nullptr;
  return t ? t : "";
}

// What the open window shows; colours compare to within float atoms' precision.
struct Shown {
  std::string head, text;
  Colour background;
  bool operator==(const Shown &o) const {
    // Opacity is compared too, though the printed form below leaves it out: two values that differ
    // only there print alike. The tolerance is needed because a fraction such as 227/255 changes
    // slightly when it is stored as a float.
    for (int i = 0; i < 4; ++i)
      if (std::abs(background[i] - o.background[i]) > 1e-6) return false;
    return head == o.head && text == o.text;
  }
};
std::ostream &operator<<(std::ostream &os, const Shown &s) {
  return os << "'" << s.head << "' '" << s.text << "' bg " << s.background[0] << " " << s.background[1] << " "
            << s.background[2];
}
Shown shown() {
  t_jclue *x = jclue_window();
  if (!x) return {"(closed)", "", {}};
  return {text_of(x->headbox), text_of(x->textbox), colour_of(x->patcher, "bgcolor")};
}

// Goes through Shown with equal empty texts, so that bare colours get the same tolerance as whole
// windows.
bool same(const Colour &a, const Colour &b) { return Shown{"", "", a} == Shown{"", "", b}; }

// Writes the preference as four float atoms. The stored value outlives the test, so a test that
// changes a colour has to put the default back.
void set_colour_pref(const char *name, const Colour &c) {
  t_atom av[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(av + i, c[i]);
  preferences_setatoms(name, 4, av);
}

// The window, the kept hint, its kind and the preferences are shared by the whole program, not
// held by the fixture. Each test therefore starts with no window and an empty hint of kind 0, and
// leaves no window behind.
class Clue : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    PatcherFixture::SetUpTestSuite();
  }
  void SetUp() override {
    // Closing comes first so that the reset below only changes the kept hint. The explicit 0
    // matters: with -1 the kind left by the previous test would carry over.
    close(false);
    jclue_writetext(0, "", "");
  }
  void TearDown() override { close(false); }
  // Closes the open window as the user or as quitting does: its patcher goes.
  static void close(bool quitting) {
    t_jclue *x = jclue_window();
    if (!x) return;
    // The flag is up only while the patcher is freed, because closing reads it to decide whether
    // the startup preference is turned off. It must drop again afterwards, or later closings would
    // count as quitting. Freeing the patcher also ends the window object, so x is not touched
    // after that.
    yolapp_receiver()->quitting = quitting ? 1 : 0;
    object_free(x->patcher);
    yolapp_receiver()->quitting = 0;
  }
};

TEST_F(Clue, AHintWrittenWhileClosedIsStoredAndShownWhenTheWindowOpens) {
  const struct {
    t_atom_long kind;
    const char *head, *text;
    Shown want;
  } cases[] = {
      {1, "gain (vol)", "sets the level", {"gain (vol)", "sets the level", kAnnotation}},
      {0, "Resize", "Drag to resize.", {"Resize", "Drag to resize.", kSystem}},
      {-1, "kept", "the kind before", {"kept", "the kind before", kSystem}},
      {0, nullptr, nullptr, {"", "", kSystem}},
  };
  // The order of the cases matters: the third passes -1 and gets kSystem only because the second
  // wrote kind 0. The last shows that null strings are taken as empty ones.
  for (const auto &c : cases) {
    jclue_writetext(c.kind, c.head, c.text);
    EXPECT_EQ(jclue_window(), nullptr);
    jclue_show();
    EXPECT_EQ(shown(), c.want);
    close(false);
  }
  // The kind written last before -1 holds, also for an annotation.
  jclue_writetext(1, "a", "b");
  jclue_writetext(-1, "c", "d");
  jclue_show();
  EXPECT_EQ(shown(), (Shown{"c", "d", kAnnotation}));
}

TEST_F(Clue, AnOpenWindowFollowsEachHintAndClearKeepsTheAnnotationBackground) {
  jclue_show();
  jclue_writetext(1, "gain", "sets the level");
  EXPECT_EQ(shown(), (Shown{"gain", "sets the level", kAnnotation}));
  // Clearing empties both texts but not the kind, so the background stays as it was: first for
  // kind 1 here, then for kind 0 below.
  jclue_clear();
  EXPECT_EQ(shown(), (Shown{"", "", kAnnotation}));
  EXPECT_EQ(jclue_window()->user, 1);
  jclue_writetext(0, "hint", "text");
  EXPECT_EQ(shown(), (Shown{"hint", "text", kSystem}));
  jclue_clear();
  EXPECT_EQ(shown(), (Shown{"", "", kSystem}));
  // Showing again keeps what is shown.
  jclue_writetext(1, "again", "shown");
  jclue_show();
  EXPECT_EQ(shown(), (Shown{"again", "shown", kAnnotation}));
}

TEST_F(Clue, TheWindowIsALockedPatcherWithABoldHeadlineAboveTheTextInTheSystemFont) {
  jclue_show();
  t_jclue *x = jclue_window();
  ASSERT_TRUE(x && x->patcher && x->headbox && x->textbox);
  t_rect r{};
  jpatcher_get_defrect(x->patcher, &r);
  EXPECT_EQ((std::array<double, 4>{r.x, r.y, r.width, r.height}),
            (std::array<double, 4>{200, 200, 140, 300}));
  EXPECT_EQ(jpatcher_get_title(x->patcher), gensym("Clue"));
  EXPECT_EQ(object_attr_getlong(x->patcher, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(x->patcher, gensym("enablehscroll")), 0);
  EXPECT_EQ(object_attr_getlong(x->patcher, gensym("enablevscroll")), 0);
  const struct {
    t_object *box;
    std::array<double, 3> place;  // x, y, width: a comment's height follows its text
    t_atom_long face;
  } boxes[] = {{x->headbox, {0, 0, 140}, 1}, {x->textbox, {0, 20, 140}, 0}};
  for (const auto &b : boxes) {
    EXPECT_EQ(jbox_get_yolclass(b.box), gensym("comment"));
    t_rect p{};
    jbox_get_patching_rect(b.box, &p);
    EXPECT_EQ((std::array<double, 3>{p.x, p.y, p.width}), b.place);
    EXPECT_EQ(object_attr_getsym(b.box, gensym("fontname")), preferences_getsym("system_fontname"));
    EXPECT_NEAR(object_attr_getfloat(b.box, gensym("fontsize")), 12.76, 1e-4);
    EXPECT_EQ(object_attr_getlong(b.box, gensym("fontface")), b.face);
    // With opacity 0 the boxes paint no background of their own, so the colour behind the texts is
    // the patcher's, which is the one shown() reads.
    EXPECT_EQ(colour_of(b.box, "bgcolor"), (Colour{1, 1, 1, 0}));
    EXPECT_EQ(colour_of(b.box, "textcolor"), (Colour{0, 0, 0, 1}));
  }
  EXPECT_EQ(g_clue_startupwind, 1);
  // "updatelookandfeel" gives both boxes the system font again.
  for (t_object *box : {x->headbox, x->textbox})
    object_attr_setsym(box, gensym("fontname"), gensym("Courier"));
  // The message goes to the window object itself, not to its patcher. Courier was set first so
  // that a handler doing nothing would be noticed.
  object_method(&x->header, gensym("updatelookandfeel"));
  for (t_object *box : {x->headbox, x->textbox})
    EXPECT_EQ(object_attr_getsym(box, gensym("fontname")), preferences_getsym("system_fontname"));
}

TEST_F(Clue, ColourPreferencesRecolourTheOpenWindowWhereTheyApply) {
  jclue_show();
  const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1}, grey{0.5, 0.5, 0.5, 1};
  set_colour_pref("cluewindow_textcolor", red);
  EXPECT_TRUE(same(colour_of(jclue_window()->headbox, "textcolor"), red));
  EXPECT_TRUE(same(colour_of(jclue_window()->textbox, "textcolor"), red));
  // The system background recolours a program hint at once, the annotation one only a user text.
  set_colour_pref("cluewindow_anncolor", grey);
  // The hint is still the empty one of kind 0 from SetUp, so grey is stored but not shown. It
  // appears further down, once a hint of kind 1 is written.
  EXPECT_TRUE(same(shown().background, kSystem));
  set_colour_pref("cluewindow_bgcolor", blue);
  EXPECT_TRUE(same(shown().background, blue));
  jclue_writetext(1, "user", "text");
  EXPECT_TRUE(same(shown().background, grey));
  set_colour_pref("cluewindow_anncolor", kAnnotation);
  EXPECT_TRUE(same(shown().background, kAnnotation));
  // Puts the defaults back for the tests that follow. As a kind 1 hint is showing, the system
  // colour changes unseen and the background stays kAnnotation.
  set_colour_pref("cluewindow_bgcolor", kSystem);
  set_colour_pref("cluewindow_textcolor", Colour{0, 0, 0, 1});
  EXPECT_TRUE(same(shown().background, kAnnotation));
}

TEST_F(Clue, ClosingByHandTurnsTheStartupOptionOffAndQuittingLeavesItOn) {
  // By hand goes first and leaves the option at 0. The second pass then finds 1 after jclue_show,
  // so showing the window is what turns it on again, and quitting merely keeps it.
  for (bool quitting : {false, true}) {
    jclue_show();
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 1);
    close(quitting);
    EXPECT_EQ(jclue_window(), nullptr);
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), quitting ? 1 : 0) << quitting;
  }
  // A window opened again is a new one at the place "cluewindow_rect" holds.
  t_atom av[4];
  const float place[4] = {10, 20, 150, 250};
  for (int i = 0; i < 4; ++i) atom_setfloat(av + i, place[i]);
  preferences_setatoms("cluewindow_rect", 4, av);
  jclue_show();
  ASSERT_TRUE(jclue_window());
  t_rect r{};
  jpatcher_get_defrect(jclue_window()->patcher, &r);
  EXPECT_EQ((std::array<double, 4>{r.x, r.y, r.width, r.height}), (std::array<double, 4>{10, 20, 150, 250}));
  close(false);
  // Back to the default place, x 200, y 200, width 140 and height 300, which another test expects
  // of a newly opened window.
  for (int i = 0; i < 4; ++i) atom_setfloat(av + i, std::array<float, 4>{200, 200, 140, 300}[i]);
  preferences_setatoms("cluewindow_rect", 4, av);
}

// A place no window may take is refused: the window opens at the last good one.
TEST_F(Clue, AWindowPlacePastItsLimitsIsRefused) {
  // The helper gets the preference's name, a way to open the window that returns its patcher, or
  // null if none opened, and a way to close it between tries.
  toolwindowtest::expect_places_refused(
      "cluewindow_rect",
      [] {
        jclue_show();
        return jclue_window() ? jclue_window()->patcher : nullptr;
      },
      [] { close(false); });
  t_atom back[4] = {yoltest::F(200), yoltest::F(200), yoltest::F(140), yoltest::F(300)};
  preferences_setatoms("cluewindow_rect", 4, back);
}

TEST_F(Clue, AClueShowsOnlyWithAHeadAndATextFoundAndWithoutAHeadItsHeadlineIsEmpty) {
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  ASSERT_EQ(jsonreader_parse(reader,
                             R"({"clues": [{"class": "jpatcher", "elements": [
                               {"id": "growbox", "head": "Resize", "text": "Drag to resize."},
                               {"id": "headless", "text": "Only a text."}]}]})",
                             &result),
            0);
  object_free(reader);
  auto *d = static_cast<t_dictionary *>(atom_getobj(&result));
  ASSERT_TRUE(cluetable_fromdictionary(d, "test.json"));
  // The table does not need the dictionary once it is filled: the lookups below succeed after it
  // has been freed.
  object_free(d);
  jclue_show();
  jclue_writetext(1, "before", "any clue");
  jclue_writemessage("jpatcher", "nosuchid");
  // An unknown id changes nothing, neither the texts nor the kind. The hint before it is of kind 1
  // so that the next lookup visibly switches the background to kSystem.
  EXPECT_EQ(shown(), (Shown{"before", "any clue", kAnnotation}));
  jclue_writemessage("jpatcher", "growbox", 1, 2);
  EXPECT_EQ(shown(), (Shown{"Resize", "Drag to resize.", kSystem}));
  jclue_writemessage("jpatcher", "headless");
  // The headline becomes empty instead of keeping "Resize" from the clue before.
  EXPECT_EQ(shown(), (Shown{"", "Only a text.", kSystem}));
  cluetable_fromdictionary(nullptr, "none");  // the table empty again
  console.clear();
}

// The application receiver's "showclue" opens the window; its jargon shows a term's definition
// with the kind of text shown before, and "clear" empties the window.
TEST_F(Clue, TheReceiverOpensTheWindowAndItsJargonShowsInIt) {
  t_object *yol = &yolapp_receiver()->ob;
  auto send = [&](std::initializer_list<const char *> words) {
    std::vector<t_atom> av;
    for (const char *w : words) {
      t_atom a;
      atom_setsym(&a, gensym(w));
      av.push_back(a);
    }
    // The first word is the message name and the rest are its arguments: {"jargon", "gain"} sends
    // "jargon" with one argument. A single word sends none, and an empty list is not allowed,
    // since the first word is always read.
    typedmess(yol, gensym(*words.begin()), static_cast<short>(av.size() - 1), av.data() + 1);
  };
  send({"showclue"});
  ASSERT_NE(jclue_window(), nullptr);
  jclue_writetext(1, "an", "annotation");
  // The first argument is the term, and the other five are joined with spaces into its definition,
  // "the level of a signal".
  send({"definejargon", "gain", "the", "level", "of", "a", "signal"});
  send({"jargon", "gain"});
  EXPECT_EQ(shown(), (Shown{"gain", "the level of a signal", kAnnotation}));
  send({"jargon", "nosuchterm"});
  EXPECT_EQ(shown(), (Shown{"gain", "the level of a signal", kAnnotation}));
  // Here "clear" acts as a command and is not looked up as a term: an unknown term, as just above,
  // would have left the texts standing.
  send({"jargon", "clear"});
  EXPECT_EQ(shown(), (Shown{"", "", kAnnotation}));
  send({"killjargon"});
}

}  // namespace
