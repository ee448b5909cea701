// The toggle of the togglebox plug-in, loaded from its bundle: its class and attributes, its values
// with their output, notification and redraw requests, parameter and preset values, old-format
// boxes, the X it draws and the box the view paints, and a patcher file that holds toggles.
#include <cmath>

#include "jtoggle.h"
#include "temp_tree.h"
#include "uibox_fixture.h"
#include "yol/jpatcher_file.h"
#include "yol/jpreset.h"

namespace uiboxtest {
namespace {

class Toggle : public UiBoxFixture {
 protected:
  static void SetUpTestSuite() { load("togglebox"); }

  t_object *toggle(double w = 20, double h = 20) {
    char text[128];
    std::snprintf(text, sizeof text, "@yolclass toggle @patching_rect 10 10 %g %g", w, h);
    return make(text);
  }
  static t_jtoggle *rec(t_object *b) { return reinterpret_cast<t_jtoggle *>(b); }
};

// A new box is 20 x 20; "state" is neither saved nor shown, the three colours are saved under
// "Color" with their defaults registered as system-wide defaults, the legacy "color" is hidden.
TEST_F(Toggle, TheClassDeclaresItsAttributes) {
  t_object *b = make("@yolclass toggle");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), gensym("toggle"));
  EXPECT_EQ(getfloats(b, "patching_rect"), (std::vector<double>{0, 0, 20, 20}));
  EXPECT_EQ(getlong(b, "state"), 0);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("state"), gensym("invisible")), 1);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("state"), gensym("save")), 0);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("state"), gensym("paint")), 1);
  EXPECT_EQ(attrattr_sym(b, "state", "category"), nullptr);

  struct Colour {
    const char *name, *label;
    std::vector<double> value;
  } colours[] = {{"bgcolor", "Background Color", {1, 1, 1, 1}},
                 {"bordercolor", "Border Color", {0.5, 0.5, 0.5, 1}},
                 {"checkedcolor", "Checked Color", {0, 0, 0, 1}}};
  for (const Colour &c : colours) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(getfloats(b, c.name), c.value);
    EXPECT_EQ(attrattr_sym(b, c.name, "category"), gensym("Color"));
    EXPECT_EQ(attrattr_sym(b, c.name, "label"), gensym(c.label));
    EXPECT_EQ(attrattr_sym(b, c.name, "style"), gensym("rgba"));
    EXPECT_EQ(object_attr_attr_getlong(b, gensym(c.name), gensym("save")), 1);
    EXPECT_NE(object_attr_attr_get(b, gensym(c.name), gensym("defaultname")), nullptr);
  }
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("color"), gensym("invisible")), 1);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("color"), gensym("save")), 0);

  // A colour given as three numbers takes an opaque alpha.
  setattr(b, "checkedcolor", {F(1), F(0), F(0)});
  EXPECT_EQ(getfloats(b, "checkedcolor"), (std::vector<double>{1, 0, 0, 1}));
  // The legacy colour recolours the background.
  setattr(b, "color", {F(1), F(0), F(0), F(1)});
  EXPECT_EQ(getfloats(b, "bgcolor"), (std::vector<double>{1, 0, 0, 1}));
}

// Every value message stores, sends the state, tells "modified", and only then asks for a redraw
// (the log marks lines logged after the request); "set" sends nothing, and only a change of the
// state sent asks again.
TEST_F(Toggle, ValuesGoOutThenModifiedThenTheRedraw) {
  t_object *b = toggle();
  connect(b, 0, recorder("out"));
  watch(b);
  steps(b, {
               {"int", {L(5)}, {"out: int 5", "modified"}, 5, true},
               {"bang", {}, {"out: int 0", "modified"}, 0, true},
               {"bang", {}, {"out: int 1", "modified"}, 1, true},
               {"float", {F(-0.7)}, {"out: int 0", "modified"}, 0, true},
               {"float", {F(2.9)}, {"out: int 2", "modified"}, 2, true},
               // beyond the 32-bit range and NaN: its ends, as the kernel's float handling gives
               {"float", {F(1e30)}, {"out: int 2147483647", "modified"}, 2147483647, true},
               {"float", {F(-1e30)}, {"out: int -2147483648", "modified"}, -2147483648LL, true},
               {"float", {F(NAN)}, {"out: int -2147483648", "modified"}, -2147483648LL, false},
               {"int", {L(0)}, {"out: int 0", "modified"}, 0, true},
               {"set", {L(1)}, {"modified"}, 1, true},
               {"int", {L(1)}, {"out: int 1", "modified"}, 1, true},  // "set" left the last state drawn
               {"int", {L(1)}, {"out: int 1", "modified"}, 1, false},
           });

  // A press flips the state at once, wherever it is and whatever keys are held.
  mouse(b, "mousedown", 3, 17, 2);
  EXPECT_EQ(take(), (Lines{"out: int 0", "modified"}));
  EXPECT_TRUE(redraw_asked(b));
  mouse(b, "mousedown", 10, 10);
  EXPECT_EQ(take(), (Lines{"out: int 1", "modified"}));
}

// "getvalueof" gives the state as one atom, in room it makes or in the caller's; "setvalueof"
// sends the value like "int". A preset being stored takes the state.
TEST_F(Toggle, ValuesForStoragesAndPresets) {
  t_object *b = toggle();
  connect(b, 0, recorder("out"));
  send(b, "set", {L(7)});
  method get = object_getmethod(b, gensym("getvalueof"));
  method set = object_getmethod(b, gensym("setvalueof"));
  ASSERT_NE(get, nullptr);
  using Get = t_yol_err (*)(t_object *, t_atom_long *, t_atom **);
  using Set = t_yol_err (*)(t_object *, t_atom_long, t_atom *);

  t_atom_long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(selector_call<Get>(get, b, &ac, &av), 0);
  ASSERT_NE(av, nullptr);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 7);
  sysmem_freeptr(av);

  t_atom mine[3] = {S("a"), S("b"), S("c")};
  av = mine;
  ac = 3;
  EXPECT_EQ(selector_call<Get>(get, b, &ac, &av), 0);
  EXPECT_EQ(av, mine);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(mine[0].a_type, A_LONG);
  EXPECT_EQ(atom_getlong(mine), 7);
  EXPECT_EQ(mine[1].a_w.w_sym, gensym("b"));
  EXPECT_EQ(selector_call<Get>(get, b, nullptr, &av), 0);  // nothing to write into
  EXPECT_EQ(selector_call<Get>(get, b, &ac, nullptr), 0);

  t_atom one = L(1);
  log().clear();
  EXPECT_EQ(selector_call<Set>(set, b, 1, &one), 0);
  EXPECT_EQ(take(), (Lines{"out: int 1"}));
  EXPECT_EQ(selector_call<Set>(set, b, 0, &one), 0);
  EXPECT_EQ(selector_call<Set>(set, b, 1, nullptr), 0);
  EXPECT_EQ(take(), Lines{});

  // A preset box storing its patcher's boxes records the toggle's state as "int".
  auto *preset = reinterpret_cast<t_jpreset *>(make("@yolclass preset @patching_rect 100 10 60 20"));
  ASSERT_NE(preset, nullptr);
  jpreset_store(preset, 1);
  t_atom_long stored = 0, n = 0;
  t_atom *slot = nullptr;
  ASSERT_EQ(jpreset_getslot(preset, 1, &stored, &n, &slot), 0);
  ASSERT_GE(n, 5);
  EXPECT_EQ(atom_getobj(slot + 1), reinterpret_cast<t_object *>(b));
  EXPECT_EQ(atoms_text(3, slot + 2), "toggle int 1");
}

// A box dictionary without its patcher makes no toggle (nor a half-made one).
TEST_F(Toggle, ADictionaryWithoutAPatcherMakesNoBox) {
  t_dictionary *d = dictionary_new();
  t_atom a = O(d);
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("toggle"), 1, &a), nullptr);
  object_free(d);
}

// Old patcher text gives a toggle's left, top and size: the size is both sides. Fewer than three
// numbers change nothing.
TEST_F(Toggle, OldFormatBoxesGiveLeftTopAndSize) {
  yoltest::TempTree dir("yoltoggle");
  const std::string file = dir.at("old.pat");
  {
    juce::File(file).replaceWithText("yol v2;\r#N vpatcher 10 10 300 300;\r#P toggle 100 200 15;\r#P pop;\r");
  }
  t_object *p = patcherharness::load(file);
  ASSERT_NE(p, nullptr);
  t_object *b = jpatcher_get_firstobject(p);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), gensym("toggle"));
  EXPECT_EQ(getfloats(b, "patching_rect"), (std::vector<double>{100, 200, 15, 15}));
  object_free(p);

  method stdargs = class_method(class_findbyname(gensym("box"), gensym("toggle")), gensym("stdargs"));
  t_dictionary *d = dictionary_new();
  t_atom two[2] = {L(100), L(200)};
  selector_call<t_yol_err (*)(t_dictionary *, t_symbol *, t_atom_long, t_atom *)>(stdargs, d,
                                                                                  gensym("toggle"), 2, two);
  EXPECT_EQ(dictionary_hasentry(d, gensym("patching_rect")), 0);
  object_free(d);
}

TEST_F(Toggle, AssistanceTexts) {
  t_object *b = toggle();
  EXPECT_EQ(assist(b, 1, 0), "int Sets Toggle, bang Reverses It");
  EXPECT_EQ(assist(b, 2, 0), "Output 1 or 0 When Toggle Is Set");
  EXPECT_EQ(assist(b, 1, 1), "");
  EXPECT_EQ(assist(b, 2, 1), "");
}

// A box 30 by 20 draws two strokes of width 1 with square caps in "checkedcolor", from (4, 4) to
// (26, 16) and from (26, 4) to (4, 16); an off toggle draws nothing itself.
TEST_F(Toggle, TheXRunsCornerToCornerInsetByFour) {
  t_object *b = toggle(30, 20);
  setattr(b, "checkedcolor", {F(0), F(0), F(1), F(1)});
  auto off = paint(b, 30, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_FALSE(off->painted(x, y)) << x << " " << y;

  send(b, "int", {L(1)});
  auto on = paint(b, 30, 20);
  // Along each stroke the pixel column meets the line where it is expected.
  for (int x = 5; x <= 25; ++x) {
    const double down = 4 + (x + 0.5 - 4) * 12 / 22, up = 16 - (x + 0.5 - 4) * 12 / 22;
    for (double y : {down, up}) {
      const juce::Colour c = on->at(x, static_cast<int>(y));
      EXPECT_GT(c.getAlpha(), 60) << x << " " << y;
      EXPECT_EQ(c.getRed(), 0);
    }
  }
  // Square caps reach half a pixel past the ends, and nothing reaches the rim of the box.
  EXPECT_TRUE(on->at(26, 16).getAlpha() > 0 && on->at(3, 3).getAlpha() > 0);
  for (int x = 0; x < 30; ++x) {
    EXPECT_EQ(on->at(x, 0).getAlpha(), 0);
    EXPECT_EQ(on->at(x, 19).getAlpha(), 0);
    EXPECT_EQ(on->at(x, 1).getAlpha(), 0);
  }
  for (int y = 0; y < 20; ++y) EXPECT_EQ(on->at(1, y).getAlpha(), 0);
  EXPECT_EQ(on->at(15, 4).getAlpha(), 0);  // between the strokes' ends
  EXPECT_EQ(on->at(5, 10).getAlpha(), 0);
}

// The view fills the box with "bgcolor" and frames it in "bordercolor" (corner 4, border 2) from
// the drawing parameters, then the toggle draws its X over it.
TEST_F(Toggle, TheViewFillsAndFramesTheBoxFromTheDrawingParameters) {
  t_object *b = toggle(30, 20);
  setattr(b, "bgcolor", {F(1), F(1), F(0.5), F(1)});
  setattr(b, "bordercolor", {F(0), F(0.5), F(0), F(1)});
  t_jboxdrawparams params = {};
  object_method(b, gensym("getdrawparams"), paintview(), &params);
  EXPECT_EQ(params.d_cornersize, 4.f);
  EXPECT_EQ(params.d_borderthickness, 2.f);
  EXPECT_EQ(params.d_bordercolor.green, 0.5);
  EXPECT_EQ(params.d_boxfillcolor.blue, 0.5);

  yoltest::StandinView *v = view();
  send(b, "int", {L(1)});
  const juce::Image image = v->render();
  save(image, "toggle_on");
  auto at = [&](int x, int y) {  // the pixel of the box's own
    const juce::Point<int> p = v->at(10 + x, 10 + y);
    return image.getPixelAt(p.x, p.y);
  };
  const juce::Colour border = juce::Colour::fromFloatRGBA(0, 0.5f, 0, 1);
  for (int y = 4; y < 16; ++y) {
    EXPECT_EQ(at(0, y), border) << y;
    EXPECT_EQ(at(1, y), border) << y;
    EXPECT_EQ(at(29, y), border) << y;
    EXPECT_EQ(at(28, y), border) << y;
  }
  EXPECT_EQ(at(15, 0), border);
  EXPECT_EQ(at(15, 19), border);
  EXPECT_NE(at(0, 0), border);                                       // the rounded corner
  EXPECT_EQ(at(15, 2), juce::Colour::fromFloatRGBA(1, 1, 0.5f, 1));  // the background
  EXPECT_EQ(at(2, 10), juce::Colour::fromFloatRGBA(1, 1, 0.5f, 1));
  EXPECT_LT(at(15, 10).getBrightness(), 0.4f);  // where the strokes cross
}

// A patcher file makes its toggles with the saved attributes; the box entry saves the colours but
// never the state or the legacy colour, and a box made from it has the same colours.
TEST_F(Toggle, SavedAttributesSurviveThePatcherDictionary) {
  t_object *p = patcherharness::load(std::string(YOL_TEST_DATA_DIR) + "/toggles.yolpat");
  ASSERT_NE(p, nullptr);
  t_object *b = jpatcher_get_firstobject(p);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(object_classname(b), gensym("toggle"));
  EXPECT_EQ(getfloats(b, "patching_rect"), (std::vector<double>{40, 30, 24, 24}));
  EXPECT_EQ(getfloats(b, "checkedcolor"), (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(getfloats(b, "bgcolor"), (std::vector<double>{0, 0, 0.5, 1}));
  send(b, "int", {L(1)});

  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(reinterpret_cast<t_jbox *>(b), d);
  EXPECT_TRUE(dictionary_hasentry(d, gensym("checkedcolor")));
  EXPECT_TRUE(dictionary_hasentry(d, gensym("bgcolor")));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("state")));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("color")));

  t_object *copy = newobject_fromdictionary(patcher, d);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(getfloats(copy, "checkedcolor"), (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(getfloats(copy, "bgcolor"), (std::vector<double>{0, 0, 0.5, 1}));
  EXPECT_EQ(getlong(copy, "state"), 0);
  object_free(d);
  object_free(p);
}

}  // namespace
}  // namespace uiboxtest
