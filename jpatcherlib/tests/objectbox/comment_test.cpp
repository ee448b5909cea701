// The comment box: made from its entry with its text, font, colours and background, no inlets or
// outlets, not opened for editing by a click, and written back as it was given.
#include <gtest/gtest.h>

#include "objectbox/objectbox_fixture.h"
#include "yol/jpatcher_api.h"

namespace {

// One comment box is taken from creation to saving: built from a dictionary, read back through its
// fields and text field, given new text and colour, then written to a fresh dictionary that must
// show both changes beside the untouched background.
class Comment : public objectboxtest::ObjectBoxFixture {};

TEST_F(Comment, KeepsItsTextFontColoursAndBackground) {
  t_dictionary *d = dictionary_fromtext(
      "@patching_rect 0 0 140 18 @fontname Arial @fontsize 12.76 @fontface 1 @bgcolor 1. 1. 0.5 0.25 "
      "@textcolor 0.2 0.3 0.4 1.");
  dictionary_appendstring(d, gensym("text"), "a head line");
  t_object *box = make("comment", d);
  // The fixture's make() has already taken its "#P" entry out again, and d stays the caller's to
  // free.
  object_free(d);
  ASSERT_NE(box, nullptr);
  t_jbox *b = reinterpret_cast<t_jbox *>(box);
  EXPECT_EQ(box_text(b), "a head line");
  EXPECT_FLOAT_EQ(b->b_fontsize, 12.76f);
  EXPECT_EQ(b->b_fontface, 1);
  EXPECT_EQ(jbox_numinlets(b), 0);
  EXPECT_EQ(jbox_numoutlets(b), 0);
  t_object *tf = jbox_get_textfield(box);
  EXPECT_EQ(textfield_get_editonclick(tf), 0);
  t_jrgba c{};
  textfield_get_textcolor(tf, &c);
  EXPECT_FLOAT_EQ(c.blue, 0.4f);

  jbox_settext(b, "another text");
  t_atom red[4];
  // Elements 0 and 3 are red and alpha, so this is 1 0 0 1, opaque red.
  for (int i = 0; i < 4; ++i) atom_setfloat(red + i, i == 0 || i == 3 ? 1. : 0.);
  object_method_typed(box, gensym("textcolor"), 4, red, nullptr);
  // Read through the text field fetched earlier, so the colour set on the box must reach that same
  // field.
  textfield_get_textcolor(tf, &c);
  EXPECT_EQ(c.red, 1.);
  EXPECT_EQ(c.blue, 0.);

  t_dictionary *out = saved(box);
  EXPECT_EQ(string_of(out, "yolclass"), "comment");
  EXPECT_EQ(string_of(out, "text"), "another text");
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(out, gensym("bgcolor"), &ac, &av), 0);
  ASSERT_EQ(ac, 4);
  // Alpha, the fourth value; 0.25 is exact in binary, so plain equality holds.
  EXPECT_EQ(atom_getfloat(av + 3), 0.25);
  ASSERT_EQ(dictionary_getatoms(out, gensym("textcolor"), &ac, &av), 0);
  EXPECT_EQ(atom_getfloat(av), 1.);
  object_free(out);
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u);
}

}  // namespace
