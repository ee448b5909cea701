// How a number box is changed in a locked patcher: dragged up and down through the drag-delta
// messages of the box layer, typed into through the patcher component's text editing (a view
// painted offscreen), the arrow keys and Tab, the key filter of each format and the parsing of
// typed text.
#include "numbox_fixture.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_component.h"
#include "yol/jtextfield_component.h"

namespace uiboxtest {
namespace {

constexpr t_atom_long kShift = 2;

class NumboxEdit : public NumboxFixture {
 protected:
  void press(t_object *b, double x = 20, double y = 10, t_atom_long modifiers = 0) {
    mouse(b, "mousedown", x, y, modifiers);
  }
  void release(t_object *b) { mouse(b, "mouseup", 20, 10); }
  // Where the character at index i of the text (laid out from the box's left margin) is.
  static double char_x(t_object *b, const std::string &text, size_t i) {
    double l = 0, t = 0, r = 0, bm = 0;
    textfield_get_textmargins(jbox_get_textfield(b), &l, &t, &r, &bm);
    t_jfont *f = jbox_createfont(b);
    double before = 0, with = 0, h = 0;
    jfont_text_measure(f, text.substr(0, i).c_str(), &before, &h);
    jfont_text_measure(f, text.substr(0, i + 1).c_str(), &with, &h);
    jfont_destroy(f);
    return l + (before + with) / 2;
  }
  static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(5); }
};

// Up a pixel at a time, a number goes up by one per pixel and sends each value; with shift by one
// per ten pixels, the rest of a step kept for the next movement. At a limit the output stops. The
// drag colours the text and the fill until the mouse goes up.
TEST_F(NumboxEdit, DraggingANumber) {
  t_object *n = number("@maximum 30");
  press(n);
  EXPECT_EQ(jbox_get_mousedragdelta(n), 1);
  take();
  for (int i = 0; i < 25; ++i) drag(n, 0, -1);
  Lines want;
  for (int i = 1; i <= 25; ++i) want.push_back("out: int " + std::to_string(i));
  EXPECT_EQ(take(), want);
  EXPECT_EQ(rec(n)->dragging, 1);
  t_jrgba c{};
  textfield_get_textcolor(jbox_get_textfield(n), &c);
  EXPECT_EQ(c.red, 1);  // "htextcolor"
  for (int i = 0; i < 10; ++i) drag(n, 0, -1);
  EXPECT_EQ(take(), (Lines{"out: int 26", "out: int 27", "out: int 28", "out: int 29", "out: int 30"}));
  drag(n, 0, 3);
  EXPECT_EQ(take(), (Lines{"out: int 27"}));
  release(n);
  EXPECT_EQ(rec(n)->dragging, 0);
  textfield_get_textcolor(jbox_get_textfield(n), &c);
  EXPECT_EQ(c.red, 0);
  EXPECT_EQ(take(), Lines{});

  send(n, "set", {L(0)});
  press(n, 20, 10, kShift);
  take();
  for (int i = 0; i < 25; ++i) drag(n, 0, -1, kShift);
  EXPECT_EQ(ivalue(n), 2);
  EXPECT_EQ(take(), (Lines{"out: int 1", "out: int 2"}));
  for (int i = 0; i < 6; ++i) drag(n, 0, -1, kShift);  // the half step left makes these six a step
  EXPECT_EQ(ivalue(n), 3);
  release(n);

  // Shifted pixels from 0, one at a time: every tenth makes a step, the first one too.
  struct Case {
    int pixels, dy;
    t_atom_long want;
  };
  for (const Case &k : {Case{9, -1, 0}, Case{10, -1, 1}, Case{20, -1, 2}, Case{30, -1, 3}, Case{10, 1, -1},
                        Case{19, 1, -1}}) {
    send(n, "set", {L(0)});
    press(n, 20, 10, kShift);
    for (int i = 0; i < k.pixels; ++i) drag(n, 0, k.dy, kShift);
    EXPECT_EQ(ivalue(n), k.want) << k.pixels << " pixels of " << k.dy;
    release(n);
  }
}

// With "mouseup" a drag sends nothing until the mouse goes up, then the value once if it changed;
// with "outputonclick" a press sends the value; with "cantchange" the box takes no drag at all.
TEST_F(NumboxEdit, WhatADragSendsAndWhen) {
  t_object *n = number("@mouseup 1");
  send(n, "set", {L(5)});
  press(n);
  take();
  drag(n, 0, -4);
  drag(n, 0, -1);
  EXPECT_EQ(take(), Lines{});
  release(n);
  EXPECT_EQ(take(), (Lines{"out: int 10"}));
  press(n);
  drag(n, 0, -3);
  drag(n, 0, 3);
  release(n);
  EXPECT_EQ(take(), Lines{});

  t_object *f = flonum("@mouseup 1 @outputonclick 1");
  send(f, "set", {F(NAN)});
  take();
  press(f);
  EXPECT_EQ(fvalue(f), 0.f);  // not a number becomes 0 before the drag
  EXPECT_EQ(take(), (Lines{"out: float 0"}));
  release(f);
  EXPECT_EQ(take(), Lines{});  // nothing changed since the press

  // A click on a box that cannot change sends nothing and leaves its attributes as they were, also
  // after a drag of another value.
  t_object *fixed = number("@cantchange 1 @mouseup 1");
  send(fixed, "set", {L(5)});
  press(fixed);
  EXPECT_EQ(jbox_get_mousedragdelta(fixed), 0);
  release(fixed);
  EXPECT_EQ(take(), Lines{});
  t_object *places = flonum("@numdecimalplaces 3 @mouseup 1");
  send(places, "set", {F(1.5)});
  press(places);
  release(places);
  setattr(places, "numdecimalplaces", {L(2)});
  setattr(places, "cantchange", {L(1)});
  take();
  for (t_atom_long p : {2, 5}) {
    setattr(places, "numdecimalplaces", {L(p)});
    press(places);
    release(places);
    EXPECT_EQ(getlong(places, "numdecimalplaces"), p);
  }
  EXPECT_EQ(take(), Lines{});
  call<void (*)(t_object *, t_object *)>(fixed, "focusgained", paintview());
  EXPECT_EQ(rec(fixed)->focused, 0);
  EXPECT_EQ(key(fixed, '5', '5'), 0);
}

// A flonum steps by the decimal clicked on, raised until a step shows in single precision, and
// snaps to its steps; it shows the clicked decimals during the drag unless it has places of its own.
TEST_F(NumboxEdit, DraggingAFlonum) {
  t_object *f = flonum("", 120);
  send(f, "set", {F(3.14159)});
  // Pressed, the text shows six decimals: "3.141590"; the 4 is the second.
  press(f, char_x(f, "3.141590", 3), 10);
  EXPECT_NEAR(rec(f)->dragstep, 0.01, 1e-12);
  EXPECT_EQ(rec(f)->numdecimalplaces, 2);
  take();
  drag(f, 0, -1);
  EXPECT_EQ(fvalue(f), 3.15f);
  EXPECT_EQ(text(f), "3.15");
  drag(f, 0, 2);
  EXPECT_EQ(fvalue(f), 3.13f);
  EXPECT_EQ(take(), (Lines{"out: float 3.15", "out: float 3.13"}));
  release(f);
  EXPECT_EQ(rec(f)->numdecimalplaces, 0);
  EXPECT_EQ(text(f), "3.13");

  send(f, "set", {F(3.14159)});
  press(f, char_x(f, "3.141590", 0), 10);  // on the 3
  EXPECT_EQ(rec(f)->dragstep, 1);
  drag(f, 0, -1);
  EXPECT_EQ(fvalue(f), 4.f);
  EXPECT_EQ(text(f), "4.");
  release(f);

  // Past 2^26 the floats are 8 apart: a decimal's step becomes 10.
  send(f, "set", {F(100000000)});
  press(f, char_x(f, "100000000.000000", 10), 10);
  EXPECT_EQ(rec(f)->dragstep, 10);
  drag(f, 0, -1);
  EXPECT_EQ(fvalue(f), 100000008.f);  // 100000010 as a 32-bit float
  release(f);

  // 2.5 up by a step of 1 is 3.5, rounded away from zero.
  send(f, "set", {F(2.5)});
  press(f, char_x(f, "2.500000", 0), 10);
  drag(f, 0, -1);
  EXPECT_EQ(fvalue(f), 4.f);
  release(f);

  // From 0 a drag steps from there; with shift, ten steps a pixel.
  t_object *g = flonum("@numdecimalplaces 3", 120);
  press(g, char_x(g, "0.000", 4), 10, kShift);
  EXPECT_NEAR(rec(g)->dragstep, 0.001, 1e-12);
  EXPECT_EQ(rec(g)->numdecimalplaces, 3);  // its own places stay
  drag(g, 0, -2, kShift);
  EXPECT_EQ(fvalue(g), 0.02f);
  release(g);
}

// The key filter lets into typed text only what the format reads.
TEST_F(NumboxEdit, TheKeyFilterOfEachFormat) {
  t_object *n = number();
  t_object *f = flonum();
  auto lets = [&](t_object *b, t_atom_long code, t_atom_long character) {
    t_atom_long modifiers = 0;
    return call<t_atom_long (*)(t_object *, t_object *, t_atom_long *, t_atom_long *, t_atom_long *)>(
        b, "keyfilter", paintview(), &code, &modifiers, &character);
  };
  struct Case {
    t_atom_long format;
    const char *in, *out;
  } cases[] = {{0, "0123456789-", "aA.#"}, {1, "09afAF-", "gG.#"}, {2, "18", "09-.a"},
               {3, "01-", "23a"},          {4, "09agAG#-", "hH."}, {5, "09agAG#-", "hH."}};
  for (const Case &c : cases) {
    setattr(n, "format", {L(c.format)});
    for (const char *p = c.in; *p; ++p) EXPECT_EQ(lets(n, *p, *p), 1) << c.format << " " << *p;
    for (const char *p = c.out; *p; ++p) EXPECT_EQ(lets(n, *p, *p), 0) << c.format << " " << *p;
  }
  EXPECT_EQ(lets(f, '.', '.'), 1);
  EXPECT_EQ(lets(f, '-', '-'), 1);
  EXPECT_EQ(lets(f, 'a', 'a'), 0);
  for (const char *k : {"key_leftarrow", "key_rightarrow", "key_delete", "key_backspace", "key_home",
                        "key_end", "key_return", "key_enter"})
    EXPECT_EQ(lets(n, keycode(k), 0), 1) << k;
  // Tab ends the entry in the view, then bangs.
  yoltest::StandinView *v = view();
  take();
  t_atom_long tab = keycode("key_tab"), none = 0, character = '\t';
  EXPECT_EQ((call<t_atom_long (*)(t_object *, t_object *, t_atom_long *, t_atom_long *, t_atom_long *)>(
                n, "keyfilter", &v->ob, &tab, &none, &character)),
            0);
  EXPECT_EQ(v->of("endeditbox").size(), 1u);
  EXPECT_EQ(take(), (Lines{"tab: bang"}));
}

// Typed text read by each format when the entry is committed ("enter"), clipped, then sent.
TEST_F(NumboxEdit, TypedTextIsReadByTheFormat) {
  struct Case {
    const char *cls, *attributes, *text;
    const char *out;
  } cases[] = {{"number", "@maximum 10", "12", "out: int 10"},
               {"number", "", "-42", "out: int -42"},
               {"number", "", "nonsense", "out: int 0"},
               {"number", "", "99999999999", "out: int 2147483647"},
               {"number", "@format 1", "ff", "out: int 255"},
               {"number", "@format 1", "-a", "out: int -10"},
               {"number", "@format 1", "ffffffff", "out: int -1"},
               {"number", "@format 2", "21", "out: int 8"},
               {"number", "@format 2", "x1y1", "out: int 0"},
               {"number", "@format 3", "-101", "out: int -5"},
               {"number", "@format 4", "C3", "out: int 60"},
               {"number", "@format 4", "A#-1", "out: int 22"},
               {"number", "@format 4", "g8", "out: int 127"},
               {"number", "@format 5", "C4", "out: int 60"},
               {"number", "@format 5", "c-1", "out: int 0"},
               {"flonum", "", "2.5x", "out: float 2.5"},
               {"flonum", "@minimum 1", "zz", "out: float 1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " " << c.attributes << " " << c.text);
    t_object *b = box(c.cls, c.attributes);
    take();
    object_method(jbox_get_textfield(b), gensym("settext"), c.text);
    object_method(b, gensym("enter"));
    EXPECT_EQ(take(), Lines{c.out});
  }
}

// A focused number takes the arrows as one up or down and sends the result; a flonum ignores them.
// Tab sends a bang out of the right outlet. A digit opens typed entry in the view.
TEST_F(NumboxEdit, KeysOnAFocusedBox) {
  t_object *n = number("@maximum 3");
  t_object *f = flonum();
  take();
  EXPECT_EQ(key(n, keycode("key_uparrow"), 0), 1);
  EXPECT_EQ(key(n, keycode("key_uparrow"), 0), 1);
  EXPECT_EQ(key(n, keycode("key_downarrow"), 0), 1);
  EXPECT_EQ(key(f, keycode("key_uparrow"), 0), 0);
  EXPECT_EQ(key(f, keycode("key_tab"), '\t'), 1);
  EXPECT_EQ(key(n, 'q', 'q'), 0);  // not a digit of the format, and no key of the box's
  EXPECT_EQ(take(), (Lines{"out: int 1", "out: int 2", "out: int 1", "tab: bang"}));

  yoltest::StandinView *v = view();
  EXPECT_EQ(key(n, '7', '7', 0, &v->ob), 1);
  ASSERT_EQ(v->of("insertboxtext").size(), 1u);
  EXPECT_EQ(v->of("insertboxtext")[0].objects, std::vector<t_object *>{n});
  EXPECT_EQ(v->of("insertboxtext")[0].text, "7");
  setattr(n, "format", {L(2)});
  EXPECT_EQ(key(n, '-', '-', 0, &v->ob), 0);  // Roland Octal has no sign
  EXPECT_EQ(v->of("insertboxtext").size(), 1u);
}

// Typed entry through the patcher component's text editing: a key opens it with its character,
// Return commits, Esc puts the value's text back and commits that, Tab commits and then bangs; a
// flonum's own text is hidden in the view that edits it, and only there.
class NumboxTyping : public NumboxEdit {
 protected:
  void SetUp() override {
    NumboxEdit::SetUp();
    v_ = view();
    // The stand-in records the view messages; here they do what the view does.
    *v_->onMessage = [this](const std::string &m) {
      const yoltest::ViewMessage &last = v_->log->back();
      if (m == "insertboxtext" && !last.objects.empty())
        v_->component->beginEditBox(last.objects[0], last.text.c_str());
      else if (m == "endeditbox")
        v_->component->endEditBox();
    };
  }
  TextfieldTextEditor *editor(t_object *b) {
    BoxComponent *c = v_->component->boxComponentFromBox(b);
    TextfieldComponent *field = c ? c->getTextfieldComponent() : nullptr;
    return field ? field->getEditor() : nullptr;
  }
  // A typed character: the first one through the box's "key", the others through the editor; each
  // followed by the editor's report of it unless the keys come faster.
  void type(t_object *b, const std::string &chars, bool reported = true) {
    for (char ch : chars) {
      if (TextfieldTextEditor *e = editor(b))
        e->keyPressed(juce::KeyPress(ch, 0, static_cast<juce::juce_wchar>(ch)));
      else
        key(b, ch, ch, 0, &v_->ob);
      if (reported) settle();
    }
  }
  void keypress(t_object *b, int code) {
    TextfieldTextEditor *e = editor(b);
    ASSERT_NE(e, nullptr);
    e->keyPressed(juce::KeyPress(code));
    settle();
  }
  yoltest::StandinView *v_ = nullptr;
};

TEST_F(NumboxTyping, ReturnEscAndTabEndTheEntry) {
  t_object *n = number("@maximum 10");
  tick();
  take();
  type(n, "12");
  ASSERT_NE(editor(n), nullptr);
  EXPECT_EQ(editor(n)->getText(), "12");
  EXPECT_EQ(take(), Lines{});
  keypress(n, juce::KeyPress::returnKey);
  EXPECT_EQ(editor(n), nullptr);
  EXPECT_EQ(ivalue(n), 10);
  EXPECT_EQ(take(), (Lines{"out: int 10"}));
  tick();
  EXPECT_EQ(fieldtext(n), "10");

  // Esc: the value's text back, the entry ended, the unchanged value sent once.
  type(n, "7");
  keypress(n, juce::KeyPress::escapeKey);
  EXPECT_EQ(editor(n), nullptr);
  EXPECT_EQ(ivalue(n), 10);
  EXPECT_EQ(fieldtext(n), "10");
  EXPECT_EQ(take(), (Lines{"out: int 10"}));

  // Tab: the entry committed, then a bang out of the right outlet.
  type(n, "4");
  keypress(n, juce::KeyPress::tabKey);
  EXPECT_EQ(editor(n), nullptr);
  EXPECT_EQ(take(), (Lines{"out: int 4", "tab: bang"}));

  // Keys the format does not read never reach the text.
  setattr(n, "format", {L(1)});
  type(n, "-");
  type(n, "ax");
  ASSERT_NE(editor(n), nullptr);
  EXPECT_EQ(editor(n)->getText(), "-a");
  keypress(n, juce::KeyPress::returnKey);
  EXPECT_EQ(take(), (Lines{"out: int -10"}));
}

// Keys that come faster than the editor's reports of them: Return and Tab commit every key typed,
// Esc the value's text, each entry once.
TEST_F(NumboxTyping, KeysFasterThanTheEditorsReports) {
  t_object *n = number();
  tick();
  take();
  type(n, "1");
  type(n, "23", false);
  keypress(n, juce::KeyPress::returnKey);
  EXPECT_EQ(editor(n), nullptr);
  EXPECT_EQ(take(), (Lines{"out: int 123"}));
  tick();
  EXPECT_EQ(fieldtext(n), "123");

  type(n, "7", false);
  keypress(n, juce::KeyPress::escapeKey);
  EXPECT_EQ(editor(n), nullptr);
  EXPECT_EQ(fieldtext(n), "123");
  EXPECT_EQ(take(), (Lines{"out: int 123"}));

  type(n, "4");
  type(n, "5", false);
  keypress(n, juce::KeyPress::tabKey);
  EXPECT_EQ(take(), (Lines{"out: int 45", "tab: bang"}));
}

TEST_F(NumboxTyping, TypingHidesTheFlonumsTextInThatViewOnly) {
  t_object *f = flonum("@triangle 0 @textcolor 1 0 0 1");
  send(f, "set", {F(25.5)});
  const int w = 60, h = static_cast<int>(getfloats(f, "patching_rect")[3]);
  auto painted_in = [&](t_object *view) {
    graphicstest::Canvas c(w, h);
    object_attr_setobj(view, gensym("jgraphics"), reinterpret_cast<t_object *>(c.g));
    object_method(f, gensym("paint"), view);
    object_attr_setobj(view, gensym("jgraphics"), nullptr);
    int red = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) red += c.at(x, y).getAlpha() > 0;
    return red;
  };
  EXPECT_GT(painted_in(&v_->ob), 0);
  type(f, "3");
  ASSERT_NE(editor(f), nullptr);
  EXPECT_EQ(painted_in(&v_->ob), 0);
  EXPECT_GT(painted_in(paintview()), 0);
  type(f, ".5");
  keypress(f, juce::KeyPress::returnKey);
  EXPECT_EQ(fvalue(f), 3.5f);
  EXPECT_GT(painted_in(&v_->ob), 0);
}

}  // namespace
}  // namespace uiboxtest
