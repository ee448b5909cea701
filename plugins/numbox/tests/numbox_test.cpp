// The number and flonum boxes of the numbox plug-in, loaded from its bundle: both classes and their
// attributes, the value with its limits, outputs and notification, the display update through the
// main tick, older patchers' flag words, colour indices and box arguments, values for storages and
// presets, assistance, and the saved box entry.
#include <algorithm>
#include <cmath>
#include <thread>

#include "numbox_fixture.h"
#include "temp_tree.h"
#include "yol/jpatcher_file.h"
#include "yol/jpreset.h"

namespace uiboxtest {
namespace {

class Numbox : public NumboxFixture {};

// The numbers as 32-bit floats give them: the atoms of attribute text hold single precision.
std::vector<double> as_floats(std::vector<double> v) {
  for (double &x : v) x = static_cast<float>(x);
  return v;
}

// Both classes come from one record: the value outlet first, then the bang outlet; the colours
// under "Color" with their legacy aliases (the "rgb" forms hidden), the tracking switches, the
// triangle, and the limits under "Value", which start with none; "format" belongs to the number
// and "numdecimalplaces" to the flonum.
TEST_F(Numbox, TheClassesDeclareTheirAttributes) {
  for (const char *cls : {"number", "flonum"}) {
    SCOPED_TRACE(cls);
    const bool isfloat = std::string(cls) == "flonum";
    t_object *b = make(std::string("@yolclass ") + cls);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym(cls));
    EXPECT_EQ(getfloats(b, "patching_rect")[2], 50);
    EXPECT_EQ(outlet_count(b), 2);
    EXPECT_EQ(rec(b)->value.a_type, isfloat ? A_FLOAT : A_LONG);
    EXPECT_EQ(outlet_nth(b, 1), rec(b)->tabout);
    EXPECT_EQ(outlet_nth(b, 0), rec(b)->valueout);

    struct Colour {
      const char *name, *label;
      std::vector<double> value;
      const char *rgb, *rgba;
    } colours[] = {{"bgcolor", "Background Color", {1, 1, 1, 1}, "brgb", "brgba"},
                   {"textcolor", "Text Color", {0, 0, 0, 1}, "frgb", "frgba"},
                   {"htextcolor", "Highlighted Text Color", {1, 1, 1, 1}, "rgb2", "rgba2"},
                   {"hbgcolor", "Highlighted Background Color", {0, 0, 0, 1}, "rgb3", "rgba3"},
                   {"bordercolor", "Border Color", {0.5, 0.5, 0.5, 1}, "rgb4", "rgba4"},
                   {"tricolor", "Triangle Color", {0.75, 0.75, 0.75, 1}, nullptr, nullptr},
                   {"htricolor", "Highlighted Triangle Color", {0.87, 0.82, 0.24, 1}, nullptr, nullptr}};
    for (const Colour &c : colours) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(getfloats(b, c.name), as_floats(c.value));
      EXPECT_EQ(attrattr_sym(b, c.name, "category"), gensym("Color"));
      EXPECT_EQ(attrattr_sym(b, c.name, "label"), gensym(c.label));
      EXPECT_EQ(attrattr_sym(b, c.name, "style"), gensym("rgba"));
      EXPECT_EQ(object_attr_attr_getlong(b, gensym(c.name), gensym("save")), 1);
      EXPECT_NE(object_attr_attr_get(b, gensym(c.name), gensym("defaultname")), nullptr);
      if (!c.rgb) continue;
      // An alias takes three numbers 0 ... 255 for its colour and is never saved.
      for (const char *alias : {c.rgb, c.rgba}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(attrattr_sym(b, alias, "alias"), gensym(c.name));
        EXPECT_EQ(object_attr_attr_getlong(b, gensym(alias), gensym("save")), 0);
        setattr(b, alias, {L(255), L(0), L(255)});
        EXPECT_EQ(getfloats(b, c.name), (std::vector<double>{1, 0, 1, 1}));
        setattr(b, c.name, {F(c.value[0]), F(c.value[1]), F(c.value[2]), F(c.value[3])});
      }
      EXPECT_EQ(object_attr_attr_getlong(b, gensym(c.rgb), gensym("invisible")), 1);
      EXPECT_EQ(object_attr_attr_getlong(b, gensym(c.rgba), gensym("invisible")), 0);
    }
    for (const char *name : {"mouseup", "cantchange", "outputonclick"}) {
      EXPECT_EQ(getlong(b, name), 0) << name;
      EXPECT_EQ(attrattr_sym(b, name, "category"), gensym("Tracking")) << name;
      EXPECT_EQ(attrattr_sym(b, name, "style"), gensym("onoff")) << name;
    }
    EXPECT_EQ(attrattr_sym(b, "mouseup", "label"), gensym("Send Value on Mouse Up"));
    EXPECT_EQ(getlong(b, "triangle"), 1);
    EXPECT_EQ(getfloats(b, "triscale"), std::vector<double>{1});
    EXPECT_EQ(attrattr_sym(b, "triscale", "category"), gensym("Appearance"));
    setattr(b, "triscale", {F(5)});
    EXPECT_EQ(getfloats(b, "triscale"), std::vector<double>{2});
    for (const char *name : {"minimum", "maximum"}) {
      EXPECT_EQ(attrattr_sym(b, name, "category"), gensym("Value")) << name;
      t_atom_long ac = 0;
      t_atom *av = nullptr;
      object_attr_getvalueof(b, gensym(name), &ac, &av);
      ASSERT_EQ(ac, 1);
      EXPECT_EQ(atom_getsym(av), gensym("<none>"));
      sysmem_freeptr(av);
    }
    EXPECT_EQ(object_attr_attr_getlong(b, gensym("maximum"), gensym("order")), 2);
    EXPECT_EQ(object_attr_get(b, gensym("format")) != nullptr, !isfloat);
    EXPECT_EQ(object_attr_get(b, gensym("numdecimalplaces")) != nullptr, isfloat);
    // The legacy messages are not documented; the legacy colour attribute is neither shown nor saved.
    for (const char *m : {"color", "flags"}) {
      t_object *o = object_getmethod_object(b, gensym(m));
      ASSERT_NE(o, nullptr) << m;
      EXPECT_EQ(object_attr_getlong(o, gensym("undocumented")), 1) << m;
    }
    EXPECT_EQ(object_attr_attr_getlong(b, gensym("color"), gensym("invisible")), 1);
    EXPECT_EQ(object_attr_attr_getlong(b, gensym("color"), gensym("save")), 0);
  }
  t_object *n = make("@yolclass number");
  EXPECT_EQ(attrattr_sym(n, "format", "style"), gensym("enumindex"));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_attr_getvalueof(n, gensym("format"), gensym("enumvals"), &ac, &av);
  EXPECT_EQ(atoms_text(ac, av), "Decimal Hex Roland Octal Binary MIDI MIDI (C4)");
  EXPECT_EQ(ac, 6);
  if (av) sysmem_freeptr(av);
  setattr(n, "format", {L(9)});
  EXPECT_EQ(getlong(n, "format"), 5);
  t_object *f = make("@yolclass flonum");
  setattr(f, "numdecimalplaces", {L(80)});
  EXPECT_EQ(getlong(f, "numdecimalplaces"), 52);
}

// One message to a box and what must follow: the log, the value after it.
struct ValueStep {
  const char *msg;
  std::vector<t_atom> args;
  Lines log;
  double value;
};

// Every change notifies "modified" first; "int", "float" and "bang" then send the value even when
// it did not change, "set" sends nothing. A number truncates floats; a flonum keeps the 32-bit float
// nearest to what it is given, and its limits are 32-bit floats too.
TEST_F(Numbox, ValuesAreClippedNotifiedAndSent) {
  t_object *n = number("@minimum 0 @maximum 10");
  watch(n, false);
  const std::vector<ValueStep> number_steps = {
      {"int", {L(15)}, {"modified", "out: int 10"}, 10},
      {"set", {L(-3)}, {"modified"}, 0},
      {"int", {L(7)}, {"modified", "out: int 7"}, 7},
      {"int", {L(7)}, {"modified", "out: int 7"}, 7},
      {"float", {F(3.99)}, {"modified", "out: int 3"}, 3},
      {"float", {F(-0.5)}, {"modified", "out: int 0"}, 0},
      {"float", {F(1e30)}, {"modified", "out: int 10"}, 10},
      {"bang", {}, {"out: int 10"}, 10},
  };
  take();
  for (const ValueStep &s : number_steps) {
    SCOPED_TRACE(testing::Message() << s.msg << " "
                                    << atoms_text(static_cast<t_atom_long>(s.args.size()), s.args.data()));
    send(n, s.msg, s.args);
    EXPECT_EQ(take(), s.log);
    EXPECT_EQ(ivalue(n), s.value);
  }

  t_object *f = flonum();
  watch(f, false);
  take();
  send(f, "float", {F(0.1)});
  EXPECT_EQ(fvalue(f), 0.1f);
  EXPECT_EQ(take(), (Lines{"modified", "out: float 0.1"}));
  send(f, "int", {L(3)});
  EXPECT_EQ(fvalue(f), 3.f);
  EXPECT_EQ(take(), (Lines{"modified", "out: float 3"}));
  send(f, "set", {F(-2.25)});
  EXPECT_EQ(take(), (Lines{"modified"}));
  setattr(f, "maximum", {F(0.3)});
  setattr(f, "minimum", {F(-1)});
  send(f, "float", {F(0.5)});
  EXPECT_EQ(fvalue(f), 0.3f);
  send(f, "float", {F(NAN)});  // not a number stays so
  EXPECT_TRUE(std::isnan(fvalue(f)));
  send(f, "float", {F(-1e300)});
  EXPECT_EQ(fvalue(f), -1.f);
  take();
  send(f, "bang");
  EXPECT_EQ(take(), (Lines{"out: float -1"}));
}

// A new limit clips the value at once, without output; "none" is not a limit and is ignored,
// "<none>" (or the empty symbol) clears it. The messages "min" and "max" set the attributes.
TEST_F(Numbox, LimitsFollowTheirAttributes) {
  t_object *n = number();
  watch(n, false);
  send(n, "set", {L(5)});
  take();
  setattr(n, "minimum", {L(20)});
  EXPECT_EQ(ivalue(n), 20);
  EXPECT_EQ(take(), (Lines{"modified"}));
  setattr(n, "minimum", {S("none")});
  EXPECT_EQ(getfloats(n, "minimum"), std::vector<double>{20});
  setattr(n, "minimum", {S("<none>")});
  EXPECT_EQ(rec(n)->minimum.a_type, A_NOTHING);
  send(n, "int", {L(-4)});
  EXPECT_EQ(ivalue(n), -4);
  setattr(n, "maximum", {F(2.7)});  // an integer limit for a number
  EXPECT_EQ(rec(n)->maximum.a_type, A_LONG);
  EXPECT_EQ(ivalue(n), -4);
  send(n, "min", {L(6)});  // above the maximum: every value becomes the maximum
  EXPECT_EQ(ivalue(n), 2);
  send(n, "int", {L(-100)});
  EXPECT_EQ(ivalue(n), 2);
  send(n, "min", {S("other")});
  EXPECT_EQ(getfloats(n, "minimum"), std::vector<double>{6});
  send(n, "min");
  EXPECT_EQ(rec(n)->minimum.a_type, A_NOTHING);
  send(n, "max", {S("<none>")});
  setattr(n, "maximum", {S("")});
  EXPECT_EQ(rec(n)->maximum.a_type, A_NOTHING);
  setattr(n, "maximum", {L(8)});
  setattr(n, "maximum", {});
  EXPECT_EQ(rec(n)->maximum.a_type, A_NOTHING);

  t_object *f = flonum("@minimum 0.1");
  EXPECT_EQ(rec(f)->minimum.a_type, A_FLOAT);
  EXPECT_EQ(fvalue(f), 0.1f);  // the first value is clipped too
  send(f, "max", {L(2)});
  EXPECT_EQ(rec(f)->maximum.a_type, A_FLOAT);
  send(f, "float", {F(2.5)});
  EXPECT_EQ(fvalue(f), 2.f);
}

// The text field is rewritten only by the main tick, and only when the value shown changed: any
// number of changes between two ticks, from any thread, cost one update, then the box is redrawn.
TEST_F(Numbox, TheTextIsUpdatedByTheMainTickOnce) {
  t_object *n = number();
  tick();
  EXPECT_EQ(fieldtext(n), "0");
  send(n, "int", {L(7)});
  EXPECT_EQ(fieldtext(n), "0");
  redraw_asked(n);
  tick_leaving_redraw();
  EXPECT_EQ(fieldtext(n), "7");
  EXPECT_TRUE(redraw_asked(n));
  // The same value again asks for no new text.
  object_method(jbox_get_textfield(n), gensym("settext"), "marked");
  send(n, "int", {L(7)});
  tick_leaving_redraw();
  EXPECT_EQ(fieldtext(n), "marked");
  EXPECT_FALSE(redraw_asked(n));

  std::thread sender([n] {
    for (int i = 1; i <= 1000; ++i) {
      t_atom a = L(i);
      object_method_typed(n, gensym("int"), 1, &a, nullptr);
    }
  });
  sender.join();
  EXPECT_EQ(fieldtext(n), "marked");
  tick();
  EXPECT_EQ(fieldtext(n), "1000");
}

// Attribute messages from another thread (a scheduler in overdrive) reach the text field, which the
// views draw, only through the display update on the main thread: each change told to the views once.
TEST_F(Numbox, TextFieldChangesFromAnotherThreadWaitForTheMainTick) {
  t_object *n = number();
  yoltest::StandinView *v = view();
  tick();
  const std::thread::id main = std::this_thread::get_id();
  int elsewhere = 0;
  *v->onMessage = [&](const std::string &) { elsewhere += std::this_thread::get_id() != main; };
  v->log->clear();
  const double margin = getfloats(jbox_get_textfield(n), "textmargins")[0];
  std::thread sender([n] {
    t_atom red[4] = {F(1), F(0), F(0), F(1)}, off = L(0), scale = F(2), seven = L(7);
    object_method_typed(n, gensym("textcolor"), 4, red, nullptr);
    object_method_typed(n, gensym("triscale"), 1, &scale, nullptr);
    object_method_typed(n, gensym("triangle"), 1, &off, nullptr);
    object_method_typed(n, gensym("int"), 1, &seven, nullptr);
  });
  sender.join();
  EXPECT_EQ(elsewhere, 0);
  t_jrgba c{};
  textfield_get_textcolor(jbox_get_textfield(n), &c);
  EXPECT_EQ(c.red, 0);
  EXPECT_EQ(getfloats(jbox_get_textfield(n), "textmargins")[0], margin);
  tick();
  EXPECT_EQ(elsewhere, 0);
  textfield_get_textcolor(jbox_get_textfield(n), &c);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(getfloats(jbox_get_textfield(n), "textmargins")[0], 4);  // no triangle
  EXPECT_EQ(fieldtext(n), "7");
  EXPECT_EQ(v->of("boxnotify textcolor").size(), 1u);
  EXPECT_EQ(v->of("boxnotify textmargins").size(), 1u);
  EXPECT_EQ(v->of("boxnotify textchanged").size(), 1u);
  *v->onMessage = nullptr;
}

// "flags" applies an older flag word to the attributes; "color" sets the background from the
// legacy box palette directly.
TEST_F(Numbox, OldFlagWordsAndColourIndices) {
  t_object *n = number("@minimum 1 @maximum 9");
  send(n, "flags", {L(8192 | 1)});
  EXPECT_EQ(getfloats(n, "bgcolor")[3], 0);
  EXPECT_EQ(getfloats(n, "hbgcolor")[3], 0);
  EXPECT_EQ(getfloats(n, "bordercolor")[3], 0);
  EXPECT_EQ(getlong(n, "triangle"), 0);
  EXPECT_EQ(getfloats(n, "minimum"), std::vector<double>{1});
  EXPECT_EQ(rec(n)->maximum.a_type, A_NOTHING);
  struct Word {
    t_atom_long flags, format, triangle, mouseup, cantchange, fontface;
  } words[] = {{16, 1, 1, 0, 0, 0},         {2048 | 1024, 3, 1, 0, 0, 0}, {1024, 2, 1, 0, 0, 0},
               {4096 | 256, 5, 1, 0, 0, 0}, {256 | 32, 4, 0, 0, 0, 0},    {64 | 128 | 4, 0, 1, 1, 1, 1}};
  for (const Word &w : words) {
    SCOPED_TRACE(w.flags);
    send(n, "flags", {L(w.flags)});
    EXPECT_EQ(getlong(n, "format"), w.format);
    EXPECT_EQ(getlong(n, "triangle"), w.triangle);
    EXPECT_EQ(getlong(n, "mouseup"), w.mouseup);
    EXPECT_EQ(getlong(n, "cantchange"), w.cantchange);
    EXPECT_EQ(getlong(n, "fontface"), w.fontface);
    EXPECT_EQ(getfloats(n, "bgcolor")[3], 1);
  }

  // A flonum has no format to set, and says nothing of it.
  t_object *f = flonum();
  std::vector<std::string> console;
  {
    patcherharness::Capture capture(&console);
    send(f, "flags", {L(8192 | 16)});
  }
  EXPECT_EQ(console, std::vector<std::string>{});
  EXPECT_EQ(getfloats(f, "bgcolor")[3], 0);

  for (auto [n_, index] : {std::pair{20, 16}, std::pair{-1, 1}, std::pair{0, 1}, std::pair{3, 4}}) {
    t_jrgba want;
    set_jrgba_from_boxcolor_index(index, &want);
    send(n, "color", {L(n_)});
    const t_jrgba &got = rec(n)->bgcolor;
    EXPECT_EQ(std::vector<double>({got.red, got.green, got.blue}),
              std::vector<double>({want.red, want.green, want.blue}))
        << n_;
  }
}

using Stdargs = t_yol_err (*)(t_dictionary *, t_symbol *, t_atom_long, t_atom *);

// Older patchers give a box left, top, width, font size number, minimum, maximum, flag word, font
// number and colours 0 ... 255: three numbers give the rectangle and the settings every old box
// has; the limits go in when their flag bits say so, typed by the class's name.
TEST_F(Numbox, OldFormatArguments) {
  method stdargs = class_method(class_findbyname(gensym("box"), gensym("number")), gensym("stdargs"));
  ASSERT_NE(stdargs, nullptr);
  auto entry = [&](t_dictionary *d, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    dictionary_copyatoms(d, gensym(key), &ac, &av);
    std::string s = atoms_text(ac, av);
    if (av) sysmem_freeptr(av);
    return s;
  };
  t_dictionary *d = dictionary_new();
  std::vector<t_atom> three = {L(20), L(30), L(40)};
  selector_call<Stdargs>(stdargs, d, gensym("number"), 3, three.data());
  EXPECT_EQ(entry(d, "patching_rect"), "20 30 40 0");
  EXPECT_EQ(entry(d, "triangle"), "1");
  EXPECT_EQ(entry(d, "mouseup"), "0");
  EXPECT_EQ(entry(d, "cantchange"), "0");
  EXPECT_EQ(entry(d, "triscale"), "0.9");
  EXPECT_EQ(entry(d, "format"), "0");
  EXPECT_FALSE(dictionary_hasentry(d, gensym("minimum")));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("fontsize")));
  object_free(d);

  d = dictionary_new();
  std::vector<t_atom> all = {L(1), L(2),   L(50), L(9), F(-3.5), F(99.5), L(1 | 2 | 4 | 16 | 64),
                             L(0), L(255), L(0),  L(0), L(0),    L(255),  L(0),
                             L(0), L(0),   L(255)};
  selector_call<Stdargs>(stdargs, d, gensym("flonum"), static_cast<t_atom_long>(all.size()), all.data());
  EXPECT_EQ(entry(d, "minimum"), "-3.5");
  EXPECT_EQ(entry(d, "maximum"), "99.5");
  EXPECT_EQ(entry(d, "fontsize"), "9");
  EXPECT_EQ(entry(d, "fontface"), "1");
  EXPECT_EQ(entry(d, "format"), "1");
  EXPECT_EQ(entry(d, "mouseup"), "1");
  EXPECT_EQ(entry(d, "textcolor"), "1 0 0 1");
  EXPECT_EQ(entry(d, "bgcolor"), "0 1 0 1");
  EXPECT_EQ(entry(d, "htextcolor"), "0 0 1 1");
  EXPECT_FALSE(dictionary_hasentry(d, gensym("hbgcolor")));
  object_free(d);

  d = dictionary_new();
  all[6] = L(8192 | 1);
  selector_call<Stdargs>(stdargs, d, gensym("number"), static_cast<t_atom_long>(all.size()), all.data());
  EXPECT_EQ(entry(d, "minimum"), "-3");
  EXPECT_EQ(entry(d, "bgcolor"), "1 1 1 0");
  EXPECT_EQ(entry(d, "bordercolor"), "1 1 1 0");
  EXPECT_EQ(entry(d, "triangle"), "0");
  object_free(d);

  // An older patcher file makes its boxes through the same conversion.
  yoltest::TempTree dir("yolnumbox");
  const std::string file = dir.at("old.pat");
  juce::File(file).replaceWithText(
      "yol v2;\r#N vpatcher 10 10 300 300;\r#P number 100 200 35 9 0 10 3;\r#P flonum 100 240 35 9 0 0 "
      "0;\r#P pop;\r");
  t_object *p = patcherharness::load(file);
  ASSERT_NE(p, nullptr);
  t_object *b = nullptr, *fl = nullptr;
  std::vector<std::string> classes;
  for (t_object *o = jpatcher_get_firstobject(p); o; o = jbox_get_nextobject(o)) {
    classes.push_back(object_classname(o)->s_name);
    (object_classname(o) == gensym("number") ? b : fl) = o;
  }
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes, (std::vector<std::string>{"flonum", "number"}));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(getfloats(b, "patching_rect")[0], 100);
  EXPECT_EQ(getfloats(b, "maximum"), std::vector<double>{10});
  EXPECT_EQ(getfloats(b, "triscale"), as_floats({0.9}));
  ASSERT_NE(fl, nullptr);
  EXPECT_EQ(getfloats(fl, "patching_rect")[1], 240);
  object_free(p);
}

// "textcolor" takes four numbers, each clipped to 0 ... 1 (not a number counts as 0), and gives the
// colour to the text field; three numbers change nothing.
TEST_F(Numbox, TheTextColourTakesFourNumbers) {
  t_object *n = number();
  setattr(n, "textcolor", {F(1), F(0), F(0)});
  EXPECT_EQ(getfloats(n, "textcolor"), (std::vector<double>{0, 0, 0, 1}));
  setattr(n, "textcolor", {F(2), F(NAN), F(0.5), F(-1)});
  EXPECT_EQ(getfloats(n, "textcolor"), (std::vector<double>{1, 0, 0.5, 0}));
  t_jrgba c{};
  textfield_get_textcolor(jbox_get_textfield(n), &c);
  EXPECT_EQ(std::vector<double>({c.red, c.green, c.blue, c.alpha}), (std::vector<double>{1, 0, 0.5, 0}));
  // "frgb" gives three numbers 0 ... 255 and an opaque alpha.
  setattr(n, "frgb", {L(0), L(255), L(0)});
  EXPECT_EQ(getfloats(n, "textcolor"), (std::vector<double>{0, 1, 0, 1}));
}

// "getvalueof" writes the value (as its type) into the caller's room or one new atom; "setvalueof"
// sends it as "int" or "float" would. A preset being stored takes "int" of a number and "float" of
// a flonum.
TEST_F(Numbox, ValuesForStoragesAndPresets) {
  using Get = t_yol_err (*)(t_object *, t_atom_long *, t_atom **);
  using Set = t_yol_err (*)(t_object *, t_atom_long, t_atom *);
  t_object *n = number("@maximum 50");
  t_object *f = flonum();
  send(n, "set", {L(5)});
  send(f, "set", {F(2.5)});
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(call<Get>(f, "getvalueof", &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(av->a_type, A_FLOAT);
  EXPECT_EQ(atom_getfloat(av), 2.5);
  sysmem_freeptr(av);
  t_atom mine[3] = {S("a"), S("b"), S("c")};
  av = mine;
  ac = 3;
  call<Get>(n, "getvalueof", &ac, &av);
  EXPECT_EQ(av, mine);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(mine[0].a_type, A_LONG);
  EXPECT_EQ(atom_getlong(mine), 5);
  EXPECT_EQ(call<Get>(n, "getvalueof", nullptr, &av), 0);

  take();
  t_atom v = F(70.9);
  call<Set>(n, "setvalueof", 1, &v);
  call<Set>(f, "setvalueof", 1, &v);
  call<Set>(f, "setvalueof", 0, &v);
  EXPECT_EQ(take(), (Lines{"out: int 50", "out: float 70.9"}));

  auto *preset = reinterpret_cast<t_jpreset *>(make("@yolclass preset @patching_rect 200 10 60 20"));
  ASSERT_NE(preset, nullptr);
  send(f, "set", {F(0.1)});
  jpreset_store(preset, 1);
  t_atom_long stored = 0, count = 0;
  t_atom *slot = nullptr;
  ASSERT_EQ(jpreset_getslot(preset, 1, &stored, &count, &slot), 0);
  std::vector<std::string> entries;
  for (t_atom_long i = 0; i + 4 < count + 1; ++i)
    if (slot[i].a_type == A_OBJ && (atom_getobj(slot + i) == reinterpret_cast<t_object *>(n) ||
                                    atom_getobj(slot + i) == reinterpret_cast<t_object *>(f)))
      entries.push_back(atoms_text(3, slot + i + 1));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"flonum float 0.1", "number int 50"}));
  // Recalled, the flonum gets its 32-bit value back.
  send(f, "set", {F(9)});
  jpreset_execute(preset, 1);
  EXPECT_EQ(fvalue(f), 0.1f);
}

TEST_F(Numbox, AssistanceAndBoxesWithoutAPatcher) {
  t_object *n = number();
  EXPECT_EQ(assist(n, 1, 0), "Set Displayed Number and Repeat to Output");
  EXPECT_EQ(assist(n, 2, 0), "Output Incoming or Entered Number");
  EXPECT_EQ(assist(n, 2, 1), "bang When Tab Key Pressed");
  EXPECT_EQ(assist(n, 1, 1), "");
  EXPECT_EQ(assist(n, 2, 2), "");

  for (const char *cls : {"number", "flonum"}) {
    t_dictionary *d = dictionary_new();
    t_atom a = O(d);
    EXPECT_EQ(object_new_typed(CLASS_BOX, gensym(cls), 1, &a), nullptr) << cls;
    object_free(d);
  }
}

// The box entry keeps the changed colours and settings, never the value, the text, the aliases or
// the legacy colour; a box made from it is the same.
TEST_F(Numbox, TheSavedEntryMakesTheSameBox) {
  t_object *f = flonum("@bgcolor 0 0 0.5 1 @numdecimalplaces 3 @maximum 4.5 @mouseup 1");
  send(f, "int", {L(3)});
  tick();
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(reinterpret_cast<t_jbox *>(f), d);
  for (const char *key : {"bgcolor", "numdecimalplaces", "maximum", "mouseup"})
    EXPECT_TRUE(dictionary_hasentry(d, gensym(key))) << key;
  for (const char *key : {"brgb", "brgba", "text", "color", "value", "minimum"})
    EXPECT_FALSE(dictionary_hasentry(d, gensym(key))) << key;
  t_object *copy = newobject_fromdictionary(patcher, d);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(getfloats(copy, "bgcolor"), (std::vector<double>{0, 0, 0.5, 1}));
  EXPECT_EQ(getfloats(copy, "maximum"), std::vector<double>{4.5});
  EXPECT_EQ(getlong(copy, "numdecimalplaces"), 3);
  EXPECT_EQ(fvalue(copy), 0.f);
  object_free(d);
}

}  // namespace
}  // namespace uiboxtest
