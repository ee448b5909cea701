// The text button of the labelbutton plug-in, loaded from its bundle: its class and attributes, the
// two modes and their outputs, the label sent as a message, "symbol" and "setsymbol", values for
// storages and presets, the font link, assistance, the legacy colours, and a patcher file that
// holds buttons.
#include "jtextbutton.h"
#include "uibox_fixture.h"
#include "yol/ext_boxcolor.h"
#include "yol/jpreset.h"

namespace uiboxtest {
namespace {

class TextButton : public UiBoxFixture {
 protected:
  static void SetUpTestSuite() { load("labelbutton"); }

  // A button with its three outlets connected to the recorders "left", "mid" and "right".
  t_object *button(const std::string &attributes = "") {
    t_object *b = make("@yolclass textbutton @patching_rect 10 10 100 20 " + attributes);
    if (!b) return nullptr;
    connect(b, 0, recorder("left"));
    connect(b, 1, recorder("mid"));
    connect(b, 2, recorder("right"));
    watch(b, false);
    return b;
  }
  static t_jtextbutton *rec(t_object *b) { return reinterpret_cast<t_jtextbutton *>(b); }
  template <typename Fn, typename... A>
  static t_yol_err call(t_object *b, const char *msg, A... args) {
    return selector_call<Fn>(object_getmethod(b, gensym(msg)), b, args...);
  }
};

// A new button is 100 x 20. The colours are saved under "Color" with plain defaults; the other
// attributes under "Value" and "Appearance" in the inspector's order; "state" is neither saved nor
// shown. Numbers out of their ranges are clipped.
TEST_F(TextButton, TheClassDeclaresItsAttributes) {
  t_object *b = make("@yolclass textbutton");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(getfloats(b, "patching_rect"), (std::vector<double>{0, 0, 100, 20}));
  EXPECT_EQ(rec(b)->text, gensym("Button"));
  EXPECT_EQ(rec(b)->texton, gensym("Button On"));
  struct Plain {
    const char *name;
    double value;
    const char *category;
  } plain[] = {{"mode", 0, "Value"},          {"outputmode", 1, "Value"},    {"tosymbol", 1, "Value"},
               {"truncate", 1, "Value"},      {"align", 1, "Value"},         {"fontlink", 0, "Value"},
               {"spacing_x", 4, "Value"},     {"spacing_y", 4, "Value"},     {"border", 2, "Appearance"},
               {"rounded", 14, "Appearance"}, {"underline", 0, "Appearance"}};
  for (const Plain &p : plain) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(getfloats(b, p.name), std::vector<double>{p.value});
    EXPECT_EQ(attrattr_sym(b, p.name, "category"), gensym(p.category));
    EXPECT_EQ(object_attr_attr_getlong(b, gensym(p.name), gensym("save")), 1);
  }
  EXPECT_EQ(attrattr_sym(b, "text", "label"), gensym("Text \"Off\" Label"));
  EXPECT_EQ(attrattr_sym(b, "texton", "label"), gensym("Text \"On\" Label"));
  EXPECT_EQ(attrattr_sym(b, "texton", "style"), gensym("text_onesymbol"));
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("truncate"), gensym("order")), 7);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("tosymbol"), gensym("paint")), 0);
  EXPECT_EQ(getfloats(b, "bgoveroncolor"), (std::vector<double>{.5, .5, .5, 1}));
  EXPECT_EQ(attrattr_sym(b, "borderoncolor", "category"), gensym("Color"));
  EXPECT_EQ(attrattr_sym(b, "borderoncolor", "label"), gensym("Border Color (On)"));
  EXPECT_EQ(object_attr_attr_get(b, gensym("bgcolor"), gensym("defaultname")), nullptr);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("state"), gensym("invisible")), 1);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("state"), gensym("save")), 0);
  EXPECT_EQ(attrattr_sym(b, "state", "category"), gensym("Value"));
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("annotation_name"), gensym("save")), 0);
  EXPECT_EQ(attrattr_sym(b, "annotation_name", "category"), nullptr);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("color"), gensym("invisible")), 1);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("color"), gensym("save")), 0);
  t_object *m = object_getmethod_object(b, gensym("color"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(object_attr_getlong(m, gensym("undocumented")), 1);

  struct Clip {
    const char *name;
    double set, got;
  } clips[] = {{"mode", 5, 2},  {"mode", -1, 0},   {"truncate", 7, 2}, {"align", -3, 0},
               {"align", 2, 2}, {"border", -1, 0}, {"border", 30, 30}, {"rounded", -5, 0}};
  for (const Clip &c : clips) {
    setattr(b, c.name, {F(c.set)});
    EXPECT_EQ(getfloats(b, c.name), std::vector<double>{c.got}) << c.name << " " << c.set;
  }
  // The "on" attributes are enabled outside Button mode only.
  setattr(b, "mode", {L(0)});
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("bgoncolor"), gensym("disabled")), 1);
  setattr(b, "mode", {L(1)});
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("bgoncolor"), gensym("disabled")), 0);
}

// Button mode sends the label out of the middle outlet, then a bang out of the left one, and the
// state stays 0; Toggle mode sends the label of the new state, then the state.
TEST_F(TextButton, EachModeSendsItsLabelAndThenItsValue) {
  t_object *b = button();
  steps(b, {
               {"int", {L(1)}, {"mid: Button", "left: bang", "modified"}, 0, true},
               {"bang", {}, {"mid: Button", "left: bang"}, 0, false},
               {"float", {F(3.5)}, {"mid: Button", "left: bang", "modified"}, 0, true},
               {"set", {L(1)}, {"modified"}, 0, false},
           });
  setattr(b, "mode", {L(1)});
  steps(b, {
               {"bang", {}, {"modified", "mid: Button On", "left: int 1"}, 1, true},
               {"bang", {}, {"modified", "mid: Button", "left: int 0"}, 0, true},
               {"int", {L(5)}, {"mid: Button On", "left: int 1", "modified"}, 1, true},
               {"float", {F(-0.5)}, {"mid: Button", "left: int 0", "modified"}, 0, true},
               {"set", {L(3)}, {"modified"}, 1, true},
               {"set", {L(0)}, {"modified"}, 0, true},
           });
}

// With "tosymbol" 0 the label is read as a message: a list, a number, a selector with arguments.
TEST_F(TextButton, ALabelReadAsAMessage) {
  t_object *b = button();
  struct Case {
    const char *label;
    t_atom_long tosymbol;
    const char *sent;
  } cases[] = {{"1 2 3", 0, "mid: list 1 2 3"}, {"440", 0, "mid: int 440"},
               {"0.5", 0, "mid: float 0.5"},    {"freq 440", 0, "mid: freq 440"},
               {"1 2 3", 1, "mid: 1 2 3"},      {"freq 440", 1, "mid: freq 440"}};
  for (const Case &c : cases) {
    setattr(b, "tosymbol", {L(c.tosymbol)});
    setattr(b, "text", {S(c.label)});
    take();
    send(b, "bang");
    EXPECT_EQ(take(), (Lines{c.sent, "left: bang"})) << c.label << " " << c.tosymbol;
  }
  // Nothing goes out of the middle outlet for a label of blanks.
  setattr(b, "tosymbol", {L(0)});
  setattr(b, "text", {S("  ")});
  take();
  send(b, "bang");
  EXPECT_EQ(take(), (Lines{"left: bang"}));
}

// A label chooses the state: "setsymbol" quietly, "symbol" with output; any other symbol does
// nothing; a missing or wrong argument is posted.
TEST_F(TextButton, SymbolsChooseTheStateByLabel) {
  t_object *b = button("@mode 1");
  take();
  send(b, "setsymbol", {S("Button On")});
  EXPECT_EQ(rec(b)->state, 1);
  EXPECT_EQ(take(), (Lines{"modified"}));
  send(b, "symbol", {S("Button")});
  EXPECT_EQ(rec(b)->state, 0);
  EXPECT_EQ(take(), (Lines{"modified", "mid: Button", "left: int 0"}));
  EXPECT_TRUE(redraw_asked(b));
  send(b, "symbol", {S("Pause")});
  EXPECT_EQ(take(), Lines{});
  EXPECT_FALSE(redraw_asked(b));

  yoltest::ConsoleCapture console;
  struct Bad {
    const char *msg;
    std::vector<t_atom> args;
    const char *posted;
  } bad[] = {{"symbol", {}, "missing argument for message symbol"},
             {"setsymbol", {}, "missing argument for message setsymbol"},
             {"symbol", {L(3)}, "bad argument(s) for message symbol"},
             {"symbol", {S("Button"), S("On")}, "bad argument(s) for message symbol"}};
  for (const Bad &x : bad) {
    console.clear();
    send(b, x.msg, x.args);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{x.posted})) << x.msg;
  }
  EXPECT_EQ(take(), Lines{});
  EXPECT_EQ(rec(b)->state, 0);
}

// A box dictionary without its patcher makes no button (nor a half-made one).
TEST_F(TextButton, ADictionaryWithoutAPatcherMakesNoBox) {
  t_dictionary *d = dictionary_new();
  t_atom a = O(d);
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("textbutton"), 1, &a), nullptr);
  object_free(d);
}

// "getvalueof" gives -1 in Button mode and the state otherwise; "setvalueof" -1 makes a button
// quietly, any other value a toggle that sends it. A preset stores nothing of a button, and the
// mode and then the state of a toggle.
TEST_F(TextButton, ValuesForStoragesAndPresets) {
  t_object *b = button();
  using Get = t_yol_err (*)(t_object *, t_atom_long *, t_atom **);
  using Set = t_yol_err (*)(t_object *, t_atom_long, t_atom *);
  auto value = [&] {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(call<Get>(b, "getvalueof", &ac, &av), 0);
    EXPECT_EQ(ac, 1);
    const t_atom_long v = av ? atom_getlong(av) : -999;
    if (av) sysmem_freeptr(av);
    return v;
  };
  EXPECT_EQ(value(), -1);
  setattr(b, "mode", {L(1)});
  t_atom v = L(-1);
  take();
  call<Set>(b, "setvalueof", static_cast<t_atom_long>(1), &v);
  EXPECT_EQ(rec(b)->mode, 0);
  EXPECT_EQ(value(), -1);
  EXPECT_EQ(take(), (Lines{"modified"}));

  auto *preset = reinterpret_cast<t_jpreset *>(make("@yolclass preset @patching_rect 200 10 60 20"));
  ASSERT_NE(preset, nullptr);
  jpreset_store(preset, 1);
  t_atom_long stored = 0, n = 0;
  t_atom *slot = nullptr;
  const bool recorded = jpreset_getslot(preset, 1, &stored, &n, &slot) == 0 && n > 0;
  EXPECT_FALSE(recorded);

  v = L(1);
  call<Set>(b, "setvalueof", static_cast<t_atom_long>(1), &v);
  EXPECT_EQ(rec(b)->mode, 1);
  EXPECT_EQ(take(), (Lines{"modified", "mid: Button On", "left: int 1", "modified"}));
  EXPECT_EQ(value(), 1);
  // The caller's room is written into.
  t_atom mine[2] = {S("x"), S("y")};
  t_atom *av = mine;
  t_atom_long ac = 2;
  call<Get>(b, "getvalueof", &ac, &av);
  EXPECT_EQ(av, mine);
  EXPECT_EQ(atom_getlong(mine), 1);

  jpreset_store(preset, 2);
  ASSERT_EQ(jpreset_getslot(preset, 2, &stored, &n, &slot), 0);
  ASSERT_EQ(n, 10);
  EXPECT_EQ(atom_getobj(slot + 1), reinterpret_cast<t_object *>(b));
  EXPECT_EQ(atoms_text(3, slot + 2), "textbutton mode 1");
  EXPECT_EQ(atom_getobj(slot + 6), reinterpret_cast<t_object *>(b));
  EXPECT_EQ(atoms_text(3, slot + 7), "textbutton int 1");
}

// The font link sizes the box to the wider label with the spacings, centres the label and keeps
// the box from being resized by hand; off again, the box can grow both ways.
TEST_F(TextButton, TheFontLinkSizesTheBoxToItsLabels) {
  t_object *b = button("@text Play @texton \"Stop at once\"");
  t_jfont *font = jfont_create(jbox_get_fontname(b)->s_name, jbox_get_font_slant(b), jbox_get_font_weight(b),
                               jbox_get_fontsize(b));
  double w0 = 0, h0 = 0, w1 = 0, h1 = 0;
  jfont_text_measure(font, "Play", &w0, &h0);
  jfont_text_measure(font, "Stop at once", &w1, &h1);
  jfont_destroy(font);
  ASSERT_GT(w1, w0);

  setattr(b, "align", {L(2)});
  setattr(b, "fontlink", {L(1)});
  EXPECT_EQ(rec(b)->align, 1);
  EXPECT_EQ(rec(b)->j_box.b_nogrow, 1);
  EXPECT_EQ(rec(b)->j_box.b_growboth, 0);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("truncate"), gensym("disabled")), 1);
  EXPECT_EQ(object_attr_attr_getlong(b, gensym("spacing_x"), gensym("disabled")), 0);
  std::vector<double> r = getfloats(b, "patching_rect");
  EXPECT_NEAR(r[2], w0 + 16, 1e-9);
  EXPECT_NEAR(r[3], h0 + 8, 1e-9);
  EXPECT_EQ(rec(b)->lastsize[0], r[2]);

  setattr(b, "mode", {L(1)});  // the on label is wider
  r = getfloats(b, "patching_rect");
  EXPECT_NEAR(r[2], w1 + 16, 1e-9);
  setattr(b, "spacing_y", {F(10)});
  EXPECT_NEAR(getfloats(b, "patching_rect")[3], h1 + 20, 1e-9);

  setattr(b, "fontlink", {L(0)});
  EXPECT_EQ(rec(b)->j_box.b_nogrow, 0);
  EXPECT_EQ(rec(b)->j_box.b_growboth, 1);
  setattr(b, "text", {S("A much longer label than before")});
  EXPECT_NEAR(getfloats(b, "patching_rect")[2], w1 + 16, 1e-9);  // unlinked: the size stays
}

TEST_F(TextButton, AssistanceTexts) {
  t_object *b = button();
  struct Case {
    t_atom_long mode, outputmode, kind, index;
    const char *text;
  } cases[] = {{0, 1, 1, 0, "Messages in"},
               {0, 1, 2, 0, "Bang when Mouse Up"},
               {0, 0, 2, 0, "Bang when Mouse Down"},
               {1, 0, 2, 0, "Int (0/1)"},
               {2, 1, 2, 0, "Int (0/1)"},
               {0, 1, 2, 1, "Item Symbol"},
               {0, 1, 2, 2, "Idle Mouse"},
               {0, 1, 2, 3, ""}};
  for (const Case &c : cases) {
    setattr(b, "mode", {L(c.mode)});
    setattr(b, "outputmode", {L(c.outputmode)});
    EXPECT_EQ(assist(b, c.kind, c.index), c.text) << c.mode << c.outputmode << c.kind << c.index;
  }
}

// "color" n takes the legacy palette colour n + 1 (16 at most), grey for 0 and below; the legacy
// box colour attribute recolours the background too.
TEST_F(TextButton, LegacyColoursSetTheBackground) {
  t_object *b = button();
  struct Case {
    t_atom_long n, index;
  } cases[] = {{3, 4}, {15, 16}, {40, 16}, {1, 2}};
  for (const Case &c : cases) {
    t_jrgba want;
    set_jrgba_from_boxcolor_index(c.index, &want);
    send(b, "color", {L(c.n)});
    const std::vector<double> got = getfloats(b, "bgcolor");  // through float atoms
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0], want.red, 1e-6) << c.n;
    EXPECT_NEAR(got[1], want.green, 1e-6) << c.n;
    EXPECT_NEAR(got[2], want.blue, 1e-6) << c.n;
    EXPECT_TRUE(redraw_asked(b));
  }
  send(b, "color", {L(0)});
  EXPECT_EQ(getfloats(b, "bgcolor"), (std::vector<double>{0.75, 0.75, 0.75, 1}));
  send(b, "color", {L(-4)});
  EXPECT_EQ(getfloats(b, "bgcolor"), (std::vector<double>{0.75, 0.75, 0.75, 1}));
  setattr(b, "color", {F(0), F(1), F(0), F(1)});
  EXPECT_EQ(getfloats(b, "bgcolor"), (std::vector<double>{0, 1, 0, 1}));
}

// A patcher file makes its buttons with the saved attributes; the box entry keeps them and not the
// state, and a box made from it is the same button.
TEST_F(TextButton, SavedAttributesSurviveThePatcherDictionary) {
  t_object *p = patcherharness::load(std::string(YOL_TEST_DATA_DIR) + "/buttons.yolpat");
  ASSERT_NE(p, nullptr);
  t_object *b = jpatcher_get_firstobject(p);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(object_classname(b), gensym("textbutton"));
  EXPECT_EQ(rec(b)->mode, 1);
  EXPECT_EQ(rec(b)->text, gensym("Play"));
  EXPECT_EQ(rec(b)->texton, gensym("Stop now"));
  EXPECT_EQ(rec(b)->truncate, 2);
  EXPECT_EQ(getfloats(b, "bgoncolor"), (std::vector<double>{1, 0, 0, 1}));
  send(b, "int", {L(1)});

  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(reinterpret_cast<t_jbox *>(b), d);
  for (const char *k : {"mode", "text", "texton", "truncate", "bgoncolor"})
    EXPECT_TRUE(dictionary_hasentry(d, gensym(k))) << k;
  for (const char *k : {"state", "annotation_name", "color", "outputmode"})
    EXPECT_FALSE(dictionary_hasentry(d, gensym(k))) << k;
  t_object *copy = newobject_fromdictionary(patcher, d);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(rec(copy)->mode, 1);
  EXPECT_EQ(rec(copy)->texton, gensym("Stop now"));
  EXPECT_EQ(rec(copy)->state, 0);
  EXPECT_EQ(getfloats(copy, "bgoncolor"), (std::vector<double>{1, 0, 0, 1}));
  object_free(d);
  object_free(p);
}

}  // namespace
}  // namespace uiboxtest
