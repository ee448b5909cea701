// The text field's drawing in a view, painted headless: the empty text in grey and the text in its
// colour, an ellipsis on one line also with word wrap, the frozen text in an unlocked view, and the
// comment box that shows its text over its background.
#include <algorithm>
#include <string>

#include "view/box_fixture.h"
#include "view/edit_testclass.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_string.h"
#include "yol/jtextfield_component.h"
#include "yol/jtextfield_drawing.h"

namespace {

class TextfieldPaint : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    edittest::editbox_register();
  }
  // The inked pixels (those far from the background) inside a canvas rectangle: how many, the rows
  // and the rightmost column they reach, and the colour farthest from the background.
  struct Ink {
    int pixels = 0, top = 1 << 30, bottom = -1, right = -1;
    juce::Colour strongest;
  };
  static int distance(juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
  }
  static Ink ink(yoltest::StandinView *v, const juce::Image &image, double x, double y, double w, double h,
                 juce::Colour background = juce::Colours::white) {
    Ink k;
    k.strongest = background;
    const juce::Point<int> a = v->at(x, y), b = v->at(x + w, y + h);
    for (int yy = a.y; yy < b.y; ++yy)
      for (int xx = a.x; xx < b.x; ++xx) {
        const juce::Colour c = image.getPixelAt(xx, yy);
        if (distance(c, background) < 90) continue;
        ++k.pixels;
        k.top = std::min(k.top, yy);
        k.bottom = std::max(k.bottom, yy);
        k.right = std::max(k.right, xx);
        if (distance(c, background) > distance(k.strongest, background)) k.strongest = c;
      }
    return k;
  }
  // The same inside the box's text area (its rectangle less the text margins: the frame is outside).
  static Ink text_ink(yoltest::StandinView *v, const juce::Image &image, t_object *box,
                      juce::Colour background = juce::Colours::white) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return ink(v, image, r.x + 4, r.y + 3, r.width - 8, r.height - 6, background);
  }
  static t_textfield *field(t_object *box) { return reinterpret_cast<t_textfield *>(jbox_get_textfield(box)); }
};

// An empty field shows its empty text in grey 0.5; with text, the text is drawn in "textcolor".
TEST_F(TextfieldPaint, EmptyTextInGreyAndTextInItsColour) {
  t_object *box = edittest::editbox(patcher, "", 20, 20, 120, 24);
  textfield_set_emptytext(jbox_get_textfield(box), gensym("type something"));
  const t_jrgba red{1.0, 0.0, 0.0, 1.0};
  textfield_set_textcolor(jbox_get_textfield(box), &red);
  yoltest::StandinView *v = makeView(true, 200, 80);

  const juce::Image empty = v->render();
  viewtest::save(empty, "textfield_emptytext");
  const Ink grey = text_ink(v, empty, box);
  EXPECT_GT(grey.pixels, 30);
  // The strongest ink is the grey itself (antialiased edges are lighter).
  EXPECT_TRUE(viewtest::near(grey.strongest, juce::Colour(128, 128, 128))) << grey.strongest.toString();

  jbox_settext(reinterpret_cast<t_jbox *>(box), "hello");
  const juce::Image text = v->render();
  viewtest::save(text, "textfield_textcolor");
  const Ink coloured = text_ink(v, text, box);
  EXPECT_GT(coloured.pixels, 10);
  EXPECT_LT(coloured.right, grey.right);  // "hello" is shorter than the empty text
  EXPECT_TRUE(viewtest::near(coloured.strongest, juce::Colours::red)) << coloured.strongest.toString();
}

// "useellipsis" lays one line out, cut with an ellipsis, also when "wordwrap" is on; without it the
// same text wraps over the box's lines.
TEST_F(TextfieldPaint, AnEllipsisDrawsOneLineAlsoWithWordWrap) {
  const char *words = "many words that will not fit on one line of this box";
  t_object *box = edittest::editbox(patcher, words, 20, 20, 90, 70);
  t_object *tf = jbox_get_textfield(box);
  yoltest::StandinView *v = makeView(true, 200, 120);
  ASSERT_EQ(textfield_get_wordwrap(tf), 1);

  const juce::Image wrapped = v->render();
  const Ink lines = text_ink(v, wrapped, box);
  textfield_set_useellipsis(tf, 1);
  const juce::Image cut = v->render();
  viewtest::save(cut, "textfield_ellipsis");
  const Ink line = text_ink(v, cut, box);
  EXPECT_GT(lines.bottom - lines.top, 2 * (line.bottom - line.top));
  EXPECT_LT(line.bottom - line.top, 16);

  // The layout the field makes for a view: one line ending in the ellipsis.
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
  t_jgraphics *g = jgraphics_create(s);
  patcherview_set_jgraphics(&v->ob, g);
  t_jtextlayout *layout = nullptr;
  ASSERT_EQ(textfield_newtextlayout(field(box), &v->ob, &layout), 0);
  t_atom_long numlines = 0, last = 0;
  jtextlayout_measure(layout, 0, -1, 0, nullptr, nullptr, &numlines);
  jtextlayout_getchar(layout, jtextlayout_getnumchars(layout) - 1, &last);
  EXPECT_EQ(numlines, 1);
  EXPECT_TRUE(last == 0x2026 || last == '.') << last;
  jtextlayout_destroy(layout);
  EXPECT_EQ(textfield_newtextlayout(field(box), &v->ob, nullptr), -1);
  patcherview_set_jgraphics(&v->ob, nullptr);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}

// An unlocked view shows the box's frozen text (the text as typed before its arguments were
// replaced), a locked one the box's text.
TEST_F(TextfieldPaint, AnUnlockedViewShowsTheFrozenText) {
  t_object *box = edittest::editbox(patcher, "p", 20, 20, 160, 24);
  t_object *attr = attribute_new_atoms("frozen_text", gensym("object"), 0x300, 0, nullptr);
  ASSERT_EQ(object_addattr(box, attr), 0);
  object_attr_setobj(box, gensym("frozen_text"), reinterpret_cast<t_object *>(string_new("p frozen words")));
  yoltest::StandinView *locked = makeView(true, 200, 80);
  yoltest::StandinView *unlocked = makeView(false, 200, 80);
  const juce::Image l = locked->render(), u = unlocked->render();
  viewtest::save(u, "textfield_frozen");
  const Ink shown = text_ink(locked, l, box), frozen = text_ink(unlocked, u, box);
  EXPECT_GT(frozen.right - shown.right, 40);
}

// Nothing is drawn by the field in the view that edits the text (the editor shows it there).
TEST_F(TextfieldPaint, TheEditingViewDrawsNothingOfTheField) {
  t_object *box = edittest::editbox(patcher, "edited", 20, 20, 120, 24);
  yoltest::StandinView *v = makeView(true, 200, 80);
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 40);
  t_jgraphics *g = jgraphics_create(s);
  patcherview_set_jgraphics(&v->ob, g);
  auto dark = [&] {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) {
        t_jrgba c{};
        jgraphics_image_surface_get_pixel(s, x, y, &c);
        n += c.alpha > 0.0 ? 1 : 0;
      }
    return n;
  };
  textfield_seteditview(field(box), &v->ob);
  textfield_paint(field(box), &v->ob);
  EXPECT_EQ(dark(), 0);
  textfield_seteditview(field(box), nullptr);
  textfield_paint(field(box), &v->ob);
  EXPECT_GT(dark(), 10);
  patcherview_set_jgraphics(&v->ob, nullptr);
  textfield_paint(field(box), &v->ob);  // no context: nothing, no crash
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}

// A comment box as the Clue window makes it: its text in the font and colour it is given, over its
// background colour, without a frame; a transparent background shows the patcher's.
TEST_F(TextfieldPaint, ACommentShowsItsTextOverItsBackground) {
  t_dictionary *d = dictionary_sprintf(
      "@yolclass comment @patching_rect 10 10 150 40 @fontname Arial @fontsize 12.76 @fontface 1 "
      "@bgcolor 0. 0. 1. 1.");
  dictionary_appendstring(d, gensym("text"), "a comment");
  t_atom a, rv;
  t_dictionary *wrap = dictionary_new();
  dictionary_appenddictionary(wrap, gensym("box"), reinterpret_cast<t_object *>(d));
  atom_setobj(&a, wrap);
  atom_setobj(&rv, nullptr);
  jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
  object_free(wrap);
  auto *box = static_cast<t_object *>(atom_getobj(&rv));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(object_classname(box), gensym("comment"));
  t_atom c[4];
  atom_setfloat(c, 1.0);
  atom_setfloat(c + 1, 1.0);
  atom_setfloat(c + 2, 0.0);
  atom_setfloat(c + 3, 1.0);
  object_method_typed(box, gensym("textcolor"), 4, c, nullptr);  // as the Clue window sends it
  yoltest::StandinView *v = makeView(true, 200, 80);
  const juce::Image image = v->render();
  viewtest::save(image, "comment");
  EXPECT_TRUE(viewtest::near(pixel(v, image, 12, 12), juce::Colours::blue));
  t_rect r{};
  jbox_get_patching_rect(box, &r);
  EXPECT_TRUE(viewtest::near(pixel(v, image, r.x + r.width - 2, r.y + r.height - 2), juce::Colours::blue));
  EXPECT_TRUE(viewtest::near(pixel(v, image, 8, 8), juce::Colours::white));
  const Ink text = text_ink(v, image, box, juce::Colours::blue);
  EXPECT_GT(text.pixels, 30);
  EXPECT_TRUE(viewtest::near(text.strongest, juce::Colours::yellow)) << text.strongest.toString();

  jbox_settext(reinterpret_cast<t_jbox *>(box), "");
  object_attr_setvalueof(box, gensym("bgcolor"), 4, c);  // a yellow background now
  EXPECT_NE(reinterpret_cast<t_jbox *>(box)->b_redrawpending, 0) << "the comment asks for a redraw";
  jbox_redrawpass(reinterpret_cast<t_jpatcher *>(jbox_get_patcher(box)));  // as the main tick does
  const juce::Image empty = v->render();
  EXPECT_TRUE(viewtest::near(pixel(v, empty, 12, 12), juce::Colours::yellow));
  EXPECT_EQ(text_ink(v, empty, box, juce::Colours::yellow).pixels, 0);
}

}  // namespace
