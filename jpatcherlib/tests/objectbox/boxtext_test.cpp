// Box text: fitting a text box to a line count or to its text, the room inlets and outlets need,
// font setters and refitting after a font change. Sizes come from the installed test fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "objectbox/textmeasure.h"
#include "objectbox_fixture.h"

namespace {

using objectboxtest::ObjectBoxFixture;

// Boxes are laid out in Arial 12 and compared with widths computed directly by textmeasure plus
// the text field margins. The expected values therefore follow the installed font instead of being
// fixed numbers.
class BoxText : public ObjectBoxFixture {
 protected:
  // A text box that makes no object ("noeval"), so any text can be laid out.
  t_jbox *textbox(const char *text, double width) {
    t_jnewobj *x = objbox(text, "@noeval 1 @fontname Arial @fontsize 12.");
    EXPECT_NE(x, nullptr);
    if (!x) return nullptr;
    t_jbox *b = &x->j_box;
    // The width is set once the box exists, so each test starts from a known width whatever size
    // the box was created with.
    set_width(b, width);
    return b;
  }
  // Reads the rectangle first, so that position and height stay as they were.
  static void set_width(t_jbox *b, double width) {
    t_rect r{};
    jbox_getrect(b, gensym("patching_rect"), &r);
    jbox_setrect(b, gensym("patching_rect"), r.x, r.y, width, r.height);
  }
  static t_rect rect(t_jbox *b) {
    t_rect r{};
    jbox_getrect(b, gensym("patching_rect"), &r);
    return r;
  }
  // Counts the lines at the box's present width; the ratio is required by the call and dropped.
  static t_atom_long lines(t_jbox *b) {
    t_atom_long n = 0;
    double ratio = 0;
    jbox_measuretext(b, gensym("patching_rect"), &n, &ratio);
    return n;
  }
  // The default size matches the one textbox() gives its boxes; a test that changes the font has
  // to pass its own.
  static double tw(const char *t, double size = 12.) {
    textmeasure::Font f{gensym("Arial"), size, 0};
    return textmeasure::text_width(f, t, std::strlen(t));
  }
  // Width of a box holding the text on one line (text plus margins).
  static double oneline(const char *t, double size = 12.) {
    return tw(t, size) + TEXTFIELD_MARGIN_LEFT + TEXTFIELD_MARGIN_RIGHT;
  }
};

TEST_F(BoxText, LayoutInfoCountsMarginsAndLines) {
  t_jbox *b = textbox("hello world", 200);
  ASSERT_NE(b, nullptr);
  textmeasure::Font f{gensym("Arial"), 12., 0};
  double lh = textmeasure::line_height(f);
  struct Case {
    double width;
    t_atom_long lines;
    double outwidth;
  } cases[] = {{200., 1, std::ceil(oneline("hello world"))}, {30., 2, std::ceil(oneline("world"))}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    // Width and height go in and out: the width given decides the wrapping, and the tight size
    // comes back in its place.
    double w = c.width, h = 20., mw = 0, mh = 0;
    t_atom_long n = 0;
    ASSERT_EQ(textfield_getlayoutinfo(b->b_textfield, 1, &w, &h, &n, &mw, &mh), 0);
    EXPECT_EQ(n, c.lines);
    EXPECT_EQ(w, c.outwidth);
    EXPECT_EQ(h, std::ceil(c.lines * lh + TEXTFIELD_MARGIN_TOP + TEXTFIELD_MARGIN_BOTTOM));
    // The minimum size is that of a single "M" on one line, whatever the text is.
    EXPECT_EQ(mw, std::ceil(oneline("M")));
    EXPECT_EQ(mh, std::ceil(lh + TEXTFIELD_MARGIN_TOP + TEXTFIELD_MARGIN_BOTTOM));
  }
  EXPECT_EQ(textfield_getlayoutinfo(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(BoxText, RelineToOneLine) {
  // Wide enough: unchanged. Narrower than the text: widened until the text takes one line.
  t_jbox *b = textbox("hello world", 200);
  ASSERT_NE(b, nullptr);
  jbox_reline(b, gensym("patching_rect"), 1);
  EXPECT_DOUBLE_EQ(rect(b).width, 200.);
  set_width(b, 40);
  ASSERT_EQ(lines(b), 2);
  jbox_reline(b, gensym("patching_rect"), 1);
  EXPECT_EQ(lines(b), 1);
  EXPECT_GE(rect(b).width, oneline("hello world"));
  // The new width is tight: less than one unit above the exact need, which leaves room for
  // rounding up.
  EXPECT_LT(rect(b).width, oneline("hello world") + 1.);
}

TEST_F(BoxText, AutomaticRelineWidensTwoLinesByAFifthOnly) {
  const char *two = "alpha beta gamma x";
  double w = std::ceil(oneline("alpha beta gamma")) + 1;  // "x" wraps; 1.2 w holds all
  // Checks the premise with the installed font: a fifth more width has to be enough for the whole
  // text, or the test would say nothing.
  ASSERT_GE(1.2 * w, oneline(two));
  t_jbox *b = textbox(two, w);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(lines(b), 2);
  // A count of 0 lets the box decide. Two lines may become one if a fifth more width suffices, and
  // the result is the tight width, not 1.2 * w.
  jbox_reline(b, gensym("patching_rect"), 0);
  EXPECT_EQ(lines(b), 1);
  EXPECT_DOUBLE_EQ(rect(b).width, std::ceil(oneline(two)));

  const char *three = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
  t_jbox *c = textbox(three, w);
  ASSERT_NE(c, nullptr);
  ASSERT_GE(lines(c), 3);
  // With three lines or more a fifth would not bring the text to one line, so the width is not
  // touched.
  jbox_reline(c, gensym("patching_rect"), 0);
  EXPECT_DOUBLE_EQ(rect(c).width, w);
}

TEST_F(BoxText, RelineNarrowsToMoreLines) {
  t_jbox *b = textbox("one two three four", 400);
  ASSERT_NE(b, nullptr);
  jbox_reline(b, gensym("patching_rect"), 2);
  EXPECT_EQ(lines(b), 2);
  EXPECT_LT(rect(b).width, oneline("one two three four"));
  // An impossible count stops at the minimum width: the box keeps its width or the minimum.
  t_jbox *c = textbox("word", 100);
  double before = rect(c).width;
  jbox_reline(c, gensym("patching_rect"), 5);
  EXPECT_DOUBLE_EQ(rect(c).width, before);
}

TEST_F(BoxText, FixWidthWrapsAtSixHundred) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  text += "end";
  t_jbox *b = textbox(text.c_str(), 100);
  ASSERT_NE(b, nullptr);
  object_method_typed(b, gensym("bfixwidth"), 0, nullptr, nullptr);
  jbox_fixwidth_rect(b, gensym("patching_rect"), nullptr);
  t_rect r = rect(b);
  // The wrapping width is 600 and 2 are added before the ratio is applied, hence 602.
  EXPECT_LE(r.width, 602. * jbox_get_fixwidthratio());
  EXPECT_GT(r.width, 500.);
  EXPECT_GT(lines(b), 1);
  textmeasure::Font f{gensym("Arial"), 12., 0};
  // The height has to follow the new line count, or the lower lines would be cut off.
  EXPECT_NEAR(r.height, std::ceil(lines(b) * textmeasure::line_height(f) + TEXTFIELD_MARGIN_TOP + TEXTFIELD_MARGIN_BOTTOM), 1.);

  // A short text: its own width plus 2, times the application's ratio.
  t_jbox *c = textbox("abc", 300);
  jbox_set_fixwidthratio(1.5);
  jbox_fixwidth_rect(c, gensym("patching_rect"), nullptr);
  // The ratio applies to the whole application, so it is put back before anything else is
  // measured.
  jbox_set_fixwidthratio(1.0);
  // The 2 is added before multiplying: a text of 25 would give (25 + 2) * 1.5 = 40.5.
  EXPECT_DOUBLE_EQ(rect(c).width, (std::ceil(oneline("abc")) + 2.) * 1.5);
}

TEST_F(BoxText, FixWidthLeavesRoomForInlets) {
  // A placeholder with 4 inlets and a 2-character text: 4 * 9 + 10 + 3 * 4.5 = 59.5.
  t_jnewobj *x = objbox("zz");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(jbogus_makeinlet(&x->j_box, 3), nullptr);
  EXPECT_DOUBLE_EQ(jbox_iowidth(&x->j_box, nullptr), 59.5);
  jbox_fixwidth_rect(&x->j_box, gensym("patching_rect"), nullptr);
  // The two characters need less than this, so here the inlets decide the width.
  EXPECT_GE(rect(&x->j_box).width, 59.5);
  // Nothing to fit: an empty text leaves the box alone.
  t_jbox *e = textbox("", 77);
  jbox_fixwidth_rect(e, gensym("patching_rect"), nullptr);
  EXPECT_DOUBLE_EQ(rect(e).width, 77.);
}

TEST_F(BoxText, FontFaceAndNameSetters) {
  t_jbox *b = textbox("abc", 200);
  ASSERT_NE(b, nullptr);
  struct Case {
    t_atom a;
    t_atom_long face;
  };
  auto sym = [](const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  };
  auto num = [](t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    return a;
  };
  // The cases run on one box in this order. "heavy" follows a face of 3, so getting 0 shows that
  // an unknown name resets the face instead of keeping the last one.
  Case cases[] = {{sym("bold"), 1}, {sym("italic"), 2}, {sym("bold italic"), 3}, {sym("heavy"), 0}, {num(3), 3}};
  for (Case &c : cases) {
    jbox_fontface_set(b, nullptr, 1, &c.a);
    EXPECT_EQ(b->b_fontface, c.face);
  }
  t_atom name = sym("Courier");
  ASSERT_EQ(jbox_fontname_set(b, nullptr, 1, &name), 0);
  EXPECT_EQ(b->b_fontname, gensym("Courier"));
  t_atom n = num(1);
  // A number is no font name: the setter refuses it with -1 and the earlier name stays.
  EXPECT_EQ(jbox_fontname_set(b, nullptr, 1, &n), -1);
  EXPECT_EQ(b->b_fontname, gensym("Courier"));
}

TEST_F(BoxText, OlderFilesConvertFontSizes) {
  t_jbox *b = textbox("abc", 200);
  ASSERT_NE(b, nullptr);
  t_atom a;
  atom_setfloat(&a, 12.);
  jbox_fontsize_set(b, nullptr, 1, &a);
  EXPECT_DOUBLE_EQ(b->b_fontsize, 12.);
  jp()->p_fileversion = 0;
  // Under file version 0 the size is in another unit: 12 * 4/3 = 16, which is then divided by the
  // font's height ratio.
  jbox_fontsize_set(b, nullptr, 1, &a);
  textmeasure::Font f{gensym("Arial"), 12., 0};
  EXPECT_NEAR(b->b_fontsize, 12. * 1.333333333333 / textmeasure::height_to_charheight_ratio(f), 1e-9);
  jp()->p_fileversion = 1;
  atom_setfloat(&a, 2.);
  jbox_fontsize_set(b, nullptr, 1, &a);
  // So small a size is not taken as it is: 2 ends up as 4.
  EXPECT_DOUBLE_EQ(b->b_fontsize, 4.);
}

TEST_F(BoxText, DoublingTheFontKeepsOneLine) {
  t_jbox *b = textbox("a one line comment", 300);
  ASSERT_NE(b, nullptr);
  // The box is fitted first, since comparing widths before and after makes sense only from a tight
  // one.
  jbox_fixwidth_rect(b, gensym("patching_rect"), nullptr);
  double before = rect(b).width;
  ASSERT_EQ(lines(b), 1);
  ASSERT_EQ(jbox_get_fixwidthonfontchange(), 1);
  jbox_updatefont(b, b->b_fontname, 24., 0);
  EXPECT_EQ(lines(b), 1);
  // The factor is not exactly 2 because the margins and the extra 2 units do not grow with the
  // font.
  EXPECT_NEAR(rect(b).width / before, 2., 0.15);

  // With the preference off the width stays and the text wraps.
  t_jbox *c = textbox("another one line comment", 300);
  jbox_fixwidth_rect(c, gensym("patching_rect"), nullptr);
  double w = rect(c).width;
  // This preference is global too and is turned on again right after the one call that needs it
  // off.
  jbox_set_fixwidthonfontchange(0);
  jbox_updatefont(c, c->b_fontname, 24., 0);
  jbox_set_fixwidthonfontchange(1);
  EXPECT_DOUBLE_EQ(rect(c).width, w);
  EXPECT_GT(lines(c), 1);
}

TEST_F(BoxText, ScalingScalesTheFontWithTheHeight) {
  t_jbox *b = textbox("scale me", 200);
  ASSERT_NE(b, nullptr);
  jbox_fixwidth_rect(b, gensym("patching_rect"), nullptr);
  t_rect r = rect(b);
  t_rect bigger{r.x, r.y, r.width * 2, r.height * 2};
  jbox_setrect_scalefontsize(b, gensym("patching_rect"), &bigger);
  // The height doubles, so the font goes from 12 to 24; the doubled width keeps the larger text on
  // one line.
  EXPECT_NEAR(b->b_fontsize, 24., 1e-3);
  EXPECT_EQ(lines(b), 1);
}

TEST_F(BoxText, BoxesWithoutTextFieldAreLeftAlone) {
  t_dictionary *d = dictionary_fromtext("@patching_rect 1. 2. 30. 40. @realclass gone");
  auto *u = reinterpret_cast<t_jbox *>(make("juibogus", d));
  object_free(d);
  ASSERT_NE(u, nullptr);
  // This box has no text field, so the text functions below have nothing to measure and must
  // return early.
  ASSERT_EQ(u->b_textfield, nullptr);
  t_rect before = rect(u);
  jbox_reline(u, gensym("patching_rect"), 3);
  jbox_fixwidth_rect(u, gensym("patching_rect"), nullptr);
  jbox_fontfixwidth(u, gensym("patching_rect"), 2, 0.5);
  EXPECT_DOUBLE_EQ(rect(u).width, before.width);
  t_rect moved{5., 6., 70., 80.};
  jbox_setrect_scalefontsize(u, gensym("patching_rect"), &moved);
  // Only the font scaling is skipped without a text field; the new rectangle is still applied.
  EXPECT_DOUBLE_EQ(rect(u).width, 70.);
}

}  // namespace
