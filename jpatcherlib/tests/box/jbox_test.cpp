// The box header and its common attributes: construction from the box dictionary, ids, names,
// colours, fonts, stacking order, freezing and the saved box entry.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_edit.h"
#include "yol/jtextfield.h"

namespace boxtest {
namespace {

using Fixture = BoxFixture;

// Reads an attribute as floats. av starts out null, so the getter hands back an array of its own,
// which is freed here. A failed call gives an empty vector, so comparing the result with expected
// numbers then fails instead of crashing.
std::vector<double> doubles(t_object *x, const char *attr) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  std::vector<double> out;
  if (object_attr_getvalueof(x, gensym(attr), &ac, &av) == 0)
    for (t_atom_long i = 0; i < ac; i++) out.push_back(atom_getfloat(av + i));
  if (av) sysmem_freeptr(av);
  return out;
}

// Walks the key indexes from 0 until dictionary_keyatindex returns null. The result keeps the
// index order of the dictionary, which the tests of the saved order rely on.
std::vector<std::string> keys(t_dictionary *d) {
  std::vector<std::string> out;
  for (t_atom_long i = 0;; i++) {
    t_symbol *k = dictionary_keyatindex(d, i);
    if (!k) break;
    out.push_back(k->s_name);
  }
  return out;
}

bool has(const std::vector<std::string> &v, const char *k) {
  for (const auto &s : v)
    if (s == k) return true;
  return false;
}

// Gives the index of the first match, or -1 when k is missing. As -1 is below every real index, a
// missing key also fails a check that positions rise.
t_atom_long pos(const std::vector<std::string> &v, const char *k) {
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == k) return static_cast<t_atom_long>(i);
  return -1;
}

TEST_F(Fixture, ColorSetterTable) {
  struct Case {
    std::vector<double> in;  // one value: a colour table index (sent as a t_atom_long)
    t_yol_err result;
    double r, g, b, a;
  };
  // The indexes 16 and -1 are accepted with result 0 and give the same white as index 0. Three
  // floats set the colour with alpha 1; a fourth float sets the alpha itself.
  const Case cases[] = {
      {{3}, 0, 204 / 255., 140 / 255., 140 / 255., 1},
      {{0}, 0, 1, 1, 1, 1},
      {{15}, 0, 1, 138 / 255., 215 / 255., 1},
      {{16}, 0, 1, 1, 1, 1},
      {{-1}, 0, 1, 1, 1, 1},
      {{1, 0, 0}, 0, 1, 0, 0, 1},
      {{0.25, 0.5, 0.75, 0.5}, 0, 0.25, 0.5, 0.75, 0.5},
  };
  for (const Case &c : cases) {
    TestBox *x = make();
    ASSERT_NE(x, nullptr);
    std::vector<t_atom> av(c.in.size());
    // The number of values picks the atom type. A lone value goes out as an integer so that the
    // setter takes it as a table index; three or four go out as floats, the colour components.
    for (size_t i = 0; i < c.in.size(); i++) {
      if (c.in.size() == 1)
        atom_setlong(&av[i], static_cast<t_atom_long>(c.in[i]));
      else
        atom_setfloat(&av[i], c.in[i]);
    }
    EXPECT_EQ(object_attr_setvalueof(O(x), gensym("color"), static_cast<t_atom_long>(av.size()), av.data()), c.result);
    EXPECT_NEAR(x->b.b_color.red, c.r, 1e-6) << c.in[0];
    EXPECT_NEAR(x->b.b_color.green, c.g, 1e-6) << c.in[0];
    EXPECT_NEAR(x->b.b_color.blue, c.b, 1e-6) << c.in[0];
    EXPECT_NEAR(x->b.b_color.alpha, c.a, 1e-6) << c.in[0];
  }
  // Two numbers are refused and change nothing.
  TestBox *x = make();
  t_atom two[2];
  atom_setfloat(two, 0.1);
  atom_setfloat(two + 1, 0.2);
  EXPECT_NE(object_attr_setvalueof(O(x), gensym("color"), 2, two), 0);
  // The box still has the white it was made with. Had the refused call stored anything, red would
  // read 0.1 and green 0.2.
  EXPECT_EQ(x->b.b_color.red, 1.);
  EXPECT_EQ(x->b.b_color.green, 1.);
}

// A taken name gets the lowest free number in brackets, counted from 1. A number already on the
// name asked for is dropped first: with "a[3]" taken, asking for "a[3]" gives "a[1]", not
// "a[3][1]" or "a[4]".
TEST_F(Fixture, DuplicateScriptingNamesGetAFreeVariant) {
  struct Case {
    std::vector<const char *> taken;
    const char *asked;
    const char *given;
  };
  const Case cases[] = {
      {{"a"}, "a", "a[1]"},
      {{"a", "a[1]"}, "a", "a[2]"},
      {{"a", "a[1]", "a[2]"}, "a", "a[3]"},
      {{"a[3]"}, "a[3]", "a[1]"},
      {{"osc[1]", "osc"}, "osc[1]", "osc[2]"},
      {{"b"}, "c", "c"},
  };
  for (const Case &c : cases) {
    std::vector<TestBox *> made;
    for (const char *n : c.taken) {
      TestBox *t = make();
      object_attr_setsym(t, gensym("varname"), gensym(n));
      // The setup itself must not run into a clash. If a name in the taken list were changed on
      // the way in, the case would test something other than what it says.
      ASSERT_EQ(t->b.b_name, gensym(n));
      made.push_back(t);
    }
    TestBox *x = make();
    object_attr_setsym(x, gensym("varname"), gensym(c.asked));
    EXPECT_EQ(std::string(x->b.b_name->s_name), c.given) << c.asked;
    // Asking again for the name this box already has changes nothing.
    object_attr_setsym(x, gensym("varname"), gensym(c.given));
    EXPECT_EQ(std::string(x->b.b_name->s_name), c.given);
    // All cases share one patcher, so the boxes must go before the next case starts. A leftover
    // "a" from the first case would turn the "a" of the second into a variant and stop the test at
    // the assertion above.
    for (TestBox *t : made) object_free(t);
    object_free(x);
  }
  // "" clears the name.
  TestBox *x = make();
  object_attr_setsym(x, gensym("varname"), gensym("solo"));
  object_attr_setsym(x, gensym("varname"), gensym(""));
  EXPECT_EQ(x->b.b_name, gensym(""));
}

TEST_F(Fixture, FontSizeIsRaisedToFourAndFontsComeFromThePatcher) {
  TestBox *x = make();
  EXPECT_EQ(x->b.b_fontname, jp()->p_default_fontname);
  EXPECT_EQ(x->b.b_fontsize, jp()->p_default_fontsize);
  // Each pair is the size set and the size stored. Values below 4, negative ones too, are raised
  // to 4, so 2 and -3 both read back as 4; 13 and 72 pass through unchanged.
  const double cases[][2] = {{2, 4}, {4, 4}, {-3, 4}, {13, 13}, {72, 72}};
  for (const auto &c : cases) {
    object_attr_setfloat(x, gensym("fontsize"), c[0]);
    EXPECT_EQ(x->b.b_fontsize, c[1]) << c[0];
  }
}

TEST_F(Fixture, ConstructionReadsTheDictionary) {
  // One text sets common header attributes and the test class's own "level" together, so the
  // checks below cover both kinds in a single construction.
  TestBox *x = make("@patching_rect 10 20 100 30 @hint hello @varname v1 @hidden 1 @level 7 @color 0 0 1 1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->b.b_patching_rect.x, 10);
  EXPECT_EQ(x->b.b_patching_rect.y, 20);
  EXPECT_EQ(x->b.b_patching_rect.width, 100);
  EXPECT_EQ(x->b.b_patching_rect.height, 30);
  ASSERT_NE(x->b.b_hint, nullptr);
  EXPECT_STREQ(x->b.b_hint, "hello");
  EXPECT_EQ(x->b.b_name, gensym("v1"));
  EXPECT_EQ(x->b.b_hidden, 1);
  EXPECT_EQ(x->level, 7);
  EXPECT_EQ(x->b.b_color.blue, 1.);
  EXPECT_EQ(x->b.b_color.red, 0.);
  EXPECT_EQ(x->b.b_patcher, jp());
  EXPECT_EQ(jbox_get_object(O(x)), O(x));
  t_object *found = nullptr;
  // The box can be looked up in its own object store under "#B", and the entry is the box itself.
  EXPECT_EQ(object_obex_lookup(x, gensym("#B"), &found), 0);
  EXPECT_EQ(found, O(x));
  EXPECT_EQ(g_yol_newest_box, &x->b);
  // linklist_objptr2index gives -1 for a pointer that is not in the list, so any other value shows
  // that construction put the box into its patcher.
  EXPECT_NE(linklist_objptr2index(jp()->p_boxes, x), -1);
}

TEST_F(Fixture, OlderRectKeyAndPresentationRectOnLoad) {
  // "rect" stands in for a missing "patching_rect" and is added under that name.
  t_dictionary *d = dictionary_fromtext("@rect 5 6 70 40");
  TestBox *x = make(d);
  EXPECT_EQ(x->b.b_patching_rect.x, 5);
  EXPECT_EQ(x->b.b_patching_rect.width, 70);
  // Construction changes the dictionary it is given, so the caller sees the added key in d
  // afterwards. The test still owns d and frees it.
  EXPECT_TRUE(dictionary_hasentry(d, gensym("patching_rect")));
  object_free(d);

  struct Case {
    const char *text;
    t_rect presentation;
  };
  // With presentation on, a missing presentation rect or one of width 0 falls back to the patching
  // rect as a whole: 7 8 0 30 becomes 1 2 50 20, and its position and height are dropped too. With
  // presentation off, the zero-width rect is not replaced but reads as all zeros.
  const Case cases[] = {
      {"@patching_rect 1 2 50 20 @presentation 1 @presentation_rect 7 8 0 30", {1, 2, 50, 20}},
      {"@patching_rect 1 2 50 20 @presentation 1", {1, 2, 50, 20}},
      {"@patching_rect 1 2 50 20 @presentation 1 @presentation_rect 7 8 60 30", {7, 8, 60, 30}},
      {"@patching_rect 1 2 50 20 @presentation_rect 7 8 0 30", {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    TestBox *b = make(c.text);
    EXPECT_EQ(b->b.b_presentation_rect.x, c.presentation.x) << c.text;
    EXPECT_EQ(b->b.b_presentation_rect.y, c.presentation.y) << c.text;
    EXPECT_EQ(b->b.b_presentation_rect.width, c.presentation.width) << c.text;
    EXPECT_EQ(b->b.b_presentation_rect.height, c.presentation.height) << c.text;
  }
}

TEST_F(Fixture, IdsAreUniqueWithinThePatcher) {
  // The first box keeps the id it asks for. The second asks for the same one and gets another, and
  // the third asks for none and gets one that differs from both.
  TestBox *a = make("@id obj-40");
  TestBox *b = make("@id obj-40");
  TestBox *c = make();
  EXPECT_EQ(a->b.b_id, gensym("obj-40"));
  EXPECT_NE(b->b.b_id, gensym("obj-40"));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: the replacement id must begin with "obj-".
  EXPECT_EQ(std::string(b->b.b_id->s_name).rfind("obj-", 0), 0u);
  EXPECT_NE(c->b.b_id, b->b.b_id);
  EXPECT_NE(c->b.b_id, a->b.b_id);
}

TEST_F(Fixture, HideNewBoxesStartsBoxesHidden) {
  jp()->p_hidenewboxes = 0x100;  // only the low byte counts
  EXPECT_EQ(make()->b.b_hidden, 0);
  jp()->p_hidenewboxes = 1;
  EXPECT_EQ(make()->b.b_hidden, 1);
  jp()->p_hidenewboxes = 0;
}

// The typed constructor needs the patcher as an object atom. A number in its place, or no argument
// at all, gives null rather than a box without a patcher.
TEST_F(Fixture, BoxWithoutPatcherIsRefused) {
  t_atom a;
  atom_setlong(&a, 3);
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("boxtest"), 1, &a), nullptr);
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("boxtest"), 0, nullptr), nullptr);
}

// ---- Stacking order ----------------------------------------------------------------------------

class Stacking : public BoxFixture {
 protected:
  // Boxes named by letters, back to front; upper case letters are background boxes.
  void build(const char *layout) {
    for (const char *p = layout; *p; p++) {
      TestBox *x = make();
      // The name is written straight into the header, past the varname setter, so the renaming of
      // duplicates plays no part in these layouts.
      x->b.b_name = gensym(std::string(1, *p).c_str());
      if (*p >= 'A' && *p <= 'Z') object_attr_setlong(x, gensym("background"), 1);
      // New boxes go to the back: move each to the front to lay out in reading order.
      jbox_bringtofront(&x->b);
    }
  }
  // Index 0 of the patcher's box list is the back and the last index is the front. Joining the
  // names in list order therefore gives a string in the same form as the layout, as long as each
  // name is one letter.
  std::string order() const {
    std::string s;
    for (t_atom_long i = 0, n = linklist_getsize(jp()->p_boxes); i < n; i++)
      s += static_cast<t_jbox *>(linklist_getindex(jp()->p_boxes, i))->b_name->s_name;
    return s;
  }
  // Returns the first box whose name starts with the letter, or null. Callers pass the result on
  // without a check, so the letter must be in the layout that was built.
  t_jbox *box(char c) const {
    for (t_atom_long i = 0, n = linklist_getsize(jp()->p_boxes); i < n; i++) {
      auto *b = static_cast<t_jbox *>(linklist_getindex(jp()->p_boxes, i));
      if (b->b_name->s_name[0] == c) return b;
    }
    return nullptr;
  }
};

TEST_F(Stacking, MovesStayInTheirSection) {
  struct Case {
    const char *layout;
    char who;
    t_yol_err (*op)(t_jbox *);
    t_yol_err result;
    const char *after;
  };
  // Being at the end of the section is not an error for most moves: 'B' brought forward returns 0
  // and stays. The -1 results come from sending the rearmost box of the whole list backward, and
  // from orderincrement and orderdecrement at the last and first place.
  const Case cases[] = {
      {"ABcd", 'c', jbox_sendtoback, 0, "ABcd"},
      {"ABcd", 'd', jbox_sendtoback, 0, "ABdc"},
      {"ABcd", 'B', jbox_sendtoback, 0, "BAcd"},
      {"ABcd", 'A', jbox_bringtofront, 0, "BAcd"},
      {"ABcd", 'c', jbox_bringtofront, 0, "ABdc"},
      {"ABcd", 'c', jbox_sendbackward, 0, "ABcd"},
      {"ABcd", 'd', jbox_sendbackward, 0, "ABdc"},
      {"ABcd", 'A', jbox_sendbackward, -1, "ABcd"},
      {"ABcd", 'A', jbox_bringforward, 0, "BAcd"},
      {"ABcd", 'B', jbox_bringforward, 0, "ABcd"},
      {"ABcd", 'c', jbox_bringforward, 0, "ABdc"},
      {"ABcd", 'd', jbox_bringforward, 0, "ABcd"},
      {"abc", 'a', jbox_orderincrement, 0, "bac"},
      {"abc", 'c', jbox_orderincrement, -1, "abc"},
      {"abc", 'c', jbox_orderdecrement, 0, "acb"},
      {"abc", 'a', jbox_orderdecrement, -1, "abc"},
  };
  for (const Case &c : cases) {
    build(c.layout);
    // Checks the starting order first, so that a mistake in build() is not taken for a fault in
    // the move under test.
    ASSERT_EQ(order(), c.layout);
    EXPECT_EQ(c.op(box(c.who)), c.result) << c.layout << " " << c.who;
    EXPECT_EQ(order(), c.after) << c.layout << " " << c.who;
    // The test framework calls these two once per test, not once per case. Without them the boxes
    // of the last case would stay in the list and the next order() would be too long. The closing
    // SetUp also leaves a patcher for the framework's own TearDown.
    TearDown();  // a fresh patcher for the next case
    SetUp();
  }
}

TEST_F(Stacking, CanMoveAndOrderRelativeToAnother) {
  build("ABcd");
  struct Case {
    char who;
    t_atom_long forward, backward;
  };
  // The limit is the section, not the whole list: B cannot move forward although c and d are in
  // front of it, and c cannot move backward although A and B are behind it.
  const Case cases[] = {{'A', 1, 0}, {'B', 0, 1}, {'c', 1, 0}, {'d', 0, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(jbox_canmoveforward(box(c.who)), c.forward) << c.who;
    EXPECT_EQ(jbox_canmovebackward(box(c.who)), c.backward) << c.who;
  }
  // "Before" means a lower list index, so d lands just behind c. The orderafter call then undoes
  // this, which brings back the starting order for the null case.
  EXPECT_EQ(jbox_orderbefore(box('d'), box('c')), 0);
  EXPECT_EQ(order(), "ABdc");
  EXPECT_EQ(jbox_orderafter(box('d'), box('c')), 0);
  EXPECT_EQ(order(), "ABcd");
  EXPECT_EQ(jbox_orderbefore(box('c'), nullptr), 0);  // null: to the front
  EXPECT_EQ(order(), "ABdc");
}

TEST_F(Stacking, ABoxOfAnotherPatcherIsRefused) {
  build("ab");
  t_object *other = new_patcher();
  ASSERT_NE(other, nullptr);
  t_atom a;
  atom_setobj(&a, other);
  // The fixture's make() builds in its own patcher, so this box is constructed directly with the
  // second patcher as its argument.
  auto *stranger = static_cast<TestBox *>(object_new_typed(gensym("box"), gensym("boxtest"), 1, &a));
  ASSERT_NE(stranger, nullptr);
  EXPECT_EQ(jbox_orderbefore(box('a'), &stranger->b), -1);
  EXPECT_EQ(jbox_orderafter(box('a'), &stranger->b), -1);
  // A refused move must not leave the box half moved, so the order is checked as well as the
  // result.
  EXPECT_EQ(order(), "ab");
  object_free(other);
}

TEST_F(Stacking, BackgroundAttributeMovesTheBoxToTheBackOfItsSection) {
  build("Abc");
  object_attr_setlong(box('c'), gensym("background"), 1);
  // c joins the background at its very back, behind A. Next A leaves for the back of the
  // foreground, which is the place it already has in the list. The string stays "cAb", but the
  // border between the sections moves from after A to before it.
  EXPECT_EQ(order(), "cAb");
  object_attr_setlong(box('A'), gensym("background"), 0);
  EXPECT_EQ(order(), "cAb");  // to the back of the foreground: behind b, in front of c
}

// ---- Redraw ----------------------------------------------------------------------------------------

TEST_F(Fixture, RedrawIsOnlyMarkedUntilThePass) {
  TestBox *x = make();
  // Clears any redraw left pending by construction, so that the checks below see just the two
  // calls that follow.
  jbox_redrawpass(jp());
  jbox_redraw(&x->b);
  jbox_redraw(&x->b);
  // A pending redraw reads 2 here and again after the single font size change below, and the pass
  // sets it back to 0.
  EXPECT_EQ(x->b.b_redrawpending, 2);
  jbox_redrawpass(jp());
  EXPECT_EQ(x->b.b_redrawpending, 0);
  // A change of an attribute marked "paint" redraws through jbox_notify.
  object_attr_setfloat(x, gensym("fontsize"), 20.);
  EXPECT_EQ(x->b.b_redrawpending, 2);
}

// ---- The saved box entry -------------------------------------------------------------------------

TEST_F(Fixture, SavedEntryWritesOnlyWhatDiffersFromTheDefaults) {
  TestBox *x = make("@patching_rect 10 20 100 30");
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(jbox_appendtodictionary(&x->b, d), 0);
  std::vector<std::string> k = keys(d);
  // These are either at their defaults, like "level", or have nothing to store, like the hint and
  // name that were never set.
  for (const char *absent : {"hidden", "background", "ignoreclick", "presentation", "fontface", "presentation_rect",
                             "level", "secret", "hint", "varname", "annotation"})
    EXPECT_FALSE(has(k, absent)) << absent;
  // Some keys are written although this box never changed them, among them the font, the colour
  // and the class's own "shade".
  for (const char *present :
       {"yolclass", "patching_rect", "fontname", "fontsize", "color", "id", "numinlets", "numoutlets", "outlettype",
        "shade"})
    EXPECT_TRUE(has(k, present)) << present;
  EXPECT_EQ(pos(k, "yolclass"), 0);
  t_symbol *cls = nullptr;
  dictionary_getsym(d, gensym("yolclass"), &cls);
  EXPECT_EQ(cls, gensym("boxtest"));
  object_free(d);

  // Changed values are written; with "imprint" every saved attribute is.
  x->level = 3;
  object_attr_setlong(x, gensym("hidden"), 1);
  d = dictionary_new();
  jbox_appendtodictionary(&x->b, d);
  k = keys(d);
  EXPECT_TRUE(has(k, "level"));
  EXPECT_TRUE(has(k, "hidden"));
  EXPECT_FALSE(has(k, "background"));
  object_free(d);

  jp()->p_imprint = 1;
  d = dictionary_new();
  jbox_appendtodictionary(&x->b, d);
  k = keys(d);
  for (const char *present : {"hidden", "background", "ignoreclick", "presentation", "fontface", "presentation_rect"})
    EXPECT_TRUE(has(k, present)) << present;
  // "secret" stays out even with imprint on, so it is not one of the saved attributes. Freezing it
  // does get it written, as the test of frozen attributes shows.
  EXPECT_FALSE(has(k, "secret"));
  jp()->p_imprint = 0;
  object_free(d);
}

TEST_F(Fixture, SavedAttributesFollowTheClassRegistrationOrder) {
  TestBox *x = make("@patching_rect 10 20 100 30 @hidden 1 @level 2 @presentation 1");
  // Imprint also writes attributes that are at their defaults, such as "background", so their
  // places in the order can be checked too.
  jp()->p_imprint = 1;
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(&x->b, d);
  jp()->p_imprint = 0;
  std::vector<std::string> k = keys(d);
  // Keys not listed here, such as "yolclass", may stand anywhere in between, because only the
  // order of the listed ones is compared.
  const char *expected[] = {"presentation_rect", "patching_rect", "hidden", "fontname", "fontface", "fontsize",
                            "textcolor", "color", "id", "background", "ignoreclick", "presentation",
                            "numinlets", "numoutlets", "outlettype", "level", "shade"};
  t_atom_long last = -1;
  for (const char *name : expected) {
    t_atom_long p = pos(k, name);
    // Skipping also protects last: taking over the -1 of a missing key would let the next names
    // pass at too low a position.
    if (std::string(name) == "textcolor" && p < 0) continue;  // nothing to write without a text field
    EXPECT_GT(p, last) << name;
    last = p;
  }
  // The class's own attributes come after the common ones, in the order the class added them.
  t_atom_long n = 0;
  t_symbol **order = jbox_classattrorder(testbox_class(), &n);
  // Guards the indexes below, which count back from the end of the array.
  ASSERT_GE(n, 3);
  EXPECT_EQ(order[n - 3], gensym("level"));
  EXPECT_EQ(order[n - 2], gensym("shade"));
  EXPECT_EQ(order[n - 1], gensym("secret"));
  object_free(d);
}

TEST_F(Fixture, FrozenAttributesAreWrittenWithTheirFreezeValue) {
  TestBox *x = make();
  x->secret = 9;
  x->level = 5;
  // Freezing records the value of that moment, 9 for "secret" and 5 for "level". The later writes
  // of 1 and 0 change the live fields but not what is saved.
  ASSERT_EQ(object_attr_freeze(O(x), gensym("secret"), 1), 0);
  ASSERT_EQ(object_attr_freeze(O(x), gensym("level"), 1), 0);
  x->secret = 1;
  x->level = 0;  // back at the default: still written, with the frozen 5
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(&x->b, d);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(d, gensym("secret"), &v), 0);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(dictionary_getlong(d, gensym("level"), &v), 0);
  EXPECT_EQ(v, 5);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("frozen_box_attributes"), &ac, &av), 0);
  std::vector<std::string> names;
  // The names are copied into strings while d still exists. Unlike the array in doubles(), this
  // one is not freed here.
  for (t_atom_long i = 0; i < ac; i++) names.push_back(atom_getsym(av + i)->s_name);
  EXPECT_TRUE(has(names, "secret"));
  EXPECT_TRUE(has(names, "level"));

  // Read back, the names are frozen again with the values the entry gave.
  TestBox *y = make(d);
  EXPECT_EQ(y->secret, 9);
  // Reads an attribute of the attribute itself: the "frozen" mark that sits on "secret", not the
  // value of "secret".
  EXPECT_EQ(object_attr_attr_getlong(O(y), gensym("secret"), gensym("frozen")), 1);
  object_free(d);
}

TEST_F(Fixture, SavedEntryReadsBackToTheSameBox) {
  TestBox *x = make("@patching_rect 10 20 100 30 @hint tip @annotation note @level 4 @shade 2");
  object_attr_setsym(x, gensym("varname"), gensym("keeper"));
  t_atom c;
  atom_setlong(&c, 5);
  object_attr_setvalueof(O(x), gensym("color"), 1, &c);
  object_attr_setlong(x, gensym("presentation"), 1);
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(&x->b, d);
  // With x still alive, y would find its name taken and come back as "keeper[1]".
  object_free(x);  // the name and id are free again
  TestBox *y = make(d);
  EXPECT_EQ(doubles(O(y), "patching_rect"), (std::vector<double>{10, 20, 100, 30}));
  // No presentation rect was ever given. Turning presentation on copied the patching rect into it,
  // and that copy went through the saved entry.
  EXPECT_EQ(doubles(O(y), "presentation_rect"), (std::vector<double>{10, 20, 100, 30}));
  EXPECT_STREQ(y->b.b_hint, "tip");
  EXPECT_STREQ(y->b.b_annotation, "note");
  EXPECT_EQ(y->b.b_name, gensym("keeper"));
  EXPECT_EQ(y->level, 4);
  EXPECT_EQ(y->shade, 2);
  EXPECT_NEAR(y->b.b_color.red, 255 / 255., 1e-6);
  EXPECT_NEAR(y->b.b_color.green, 227 / 255., 1e-6);  // entry 5
  object_free(d);
}

TEST_F(Fixture, AppendToANullDictionaryWritesNothing) {
  TestBox *x = make();
  EXPECT_EQ(jbox_appendtodictionary(&x->b, nullptr), 0);
  // The message form gives the same 0, which arrives here as a null pointer.
  EXPECT_EQ(object_method(x, gensym("appendtodictionary"), nullptr), nullptr);
}

TEST_F(Fixture, MessageAndUnderstandsReachTheObject) {
  TestBox *x = make();
  t_atom a[2], rv;
  atom_setsym(a, gensym("level"));
  atom_setlong(a + 1, 6);
  // The first atom is the message name and the rest are its arguments, so this acts like sending
  // "level 6" and sets the attribute.
  object_method_typed(x, gensym("message"), 2, a, nullptr);
  EXPECT_EQ(x->level, 6);
  atom_setlong(a, 1);  // no leading symbol: nothing is sent
  object_method_typed(x, gensym("message"), 2, a, nullptr);
  EXPECT_EQ(x->level, 6);
  atom_setsym(a, gensym("notify"));
  object_method_typed(x, gensym("understands"), 1, a, &rv);
  EXPECT_NE(atom_getlong(&rv), 0);
  atom_setsym(a, gensym("nosuchthing"));
  object_method_typed(x, gensym("understands"), 1, a, &rv);
  EXPECT_EQ(atom_getlong(&rv), 0);
}


// ---- Abstraction arguments -----------------------------------------------------------------------

namespace textbox {

// The box header comes first, so a pointer to the object also serves as a pointer to its t_jbox.
struct TextBox {
  t_jbox b;
  t_atom_long level;
};
t_class *s_class = nullptr;

void textbox_register() {
  // SetUp runs before every test, but the class must be made and registered just once for the
  // whole program. The static pointer remembers that it was done.
  if (s_class) return;
  // The address of s_class goes in as a template argument and is how the new class reaches the
  // pointer. The two calls below need it set.
  made_box_class<&s_class, JBOX_TEXTBUFFER, TextBox>("boxtest_text");
  jbox_initclass(s_class, 0);
  class_register(gensym("box"), s_class);
}

}  // namespace textbox

class Arguments : public BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    textbox::textbox_register();
    // The abstraction's padded arguments: its "#0" number, then 3 and "bar".
    t_atom args[3];
    atom_setlong(args, 1001);
    atom_setlong(args + 1, 3);
    atom_setsym(args + 2, gensym("bar"));
    // Adds the attribute to the patcher only if it has none yet. Setting it below would otherwise
    // have nowhere to go.
    if (!object_attr_get(patcher, gensym("arguments")))
      object_addattr(patcher, attribute_new_atoms("arguments", gensym("atom"), 0, 0, nullptr));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // arguments.
    ASSERT_EQ(object_attr_setvalueof(patcher, gensym("arguments"), 3, args), 0);
  }
};

TEST_F(Arguments, TextPlaceholdersAreReplacedAndTheTextIsSavedAsItWas) {
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("text"), "+ #1 #2");
  auto *x = make_in<textbox::TextBox>("boxtest_text", d);
  // Freed before the checks, so the box must hold its own copy of the text, both the replaced and
  // the saved form.
  object_free(d);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->b.b_binbuf, nullptr);
  t_atom_long index = 0;
  t_atom got[3];
  // atombuf_next moves index on with each call, so the three reads give "+", 3 and "bar" in turn.
  // "#1" takes the second argument because the first one, 1001, belongs to "#0".
  for (t_atom &a : got) atombuf_next(x->b.b_binbuf, &index, &a);
  EXPECT_EQ(atom_getsym(got), gensym("+"));
  EXPECT_EQ(atom_getlong(got + 1), 3);
  EXPECT_EQ(atom_getsym(got + 2), gensym("bar"));
  EXPECT_EQ(saved_text(&x->b), "+ #1 #2");
}

TEST_F(Arguments, AttributePlaceholdersAreReplacedAndFrozen) {
  t_dictionary *d = dictionary_fromtext("@level #1 @shade 4");
  TestBox *x = make(d);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->level, 3);
  EXPECT_EQ(x->shade, 4);
  t_object *replaced = nullptr;
  // Construction notes in the dictionary which attributes held placeholders. "level" came in as
  // "#1" and is listed; "shade" was a plain 4 and is not.
  ASSERT_EQ(dictionary_getdictionary(d, gensym("replaced_args"), &replaced), 0);
  EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(replaced), gensym("level")));
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(replaced), gensym("shade")));
  object_free(d);
  t_dictionary *out = dictionary_new();
  jbox_appendtodictionary(&x->b, out);
  t_atom a;
  ASSERT_EQ(dictionary_getatom(out, gensym("level"), &a), 0);
  // The entry gets the placeholder back, not the 3 it stood for, so the same entry can be loaded
  // again under other arguments.
  EXPECT_EQ(atom_getsym(&a), gensym("#1"));
  object_free(out);
}

// ---- Text boxes ----------------------------------------------------------------------------------

namespace fieldbox {

t_class *s_class = nullptr;

void fieldbox_register() {
  if (s_class) return;
  // Sets up the text field class first, so that it is there by the time a box of this class is
  // constructed and needs its field.
  textfield_initclass();
  made_box_class<&s_class, JBOX_TEXTFIELD | JBOX_TEXTBUFFER>("boxtest_field");
  jbox_initclass(s_class, JBOX_TEXTFIELD);
  class_register(gensym("box"), s_class);
}

}  // namespace fieldbox

class TextBoxes : public BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    fieldbox::fieldbox_register();
  }
  // Builds a box from attribute text and releases the dictionary again. The result can be null, so
  // callers check it before use.
  t_jbox *field(const char *text) {
    t_dictionary *d = dictionary_fromtext(text);
    auto *b = make_in<t_jbox>("boxtest_field", d);
    object_free(d);
    return b;
  }
};

TEST_F(TextBoxes, TheTextGoesToBufferAndField) {
  t_jbox *b = field("@patching_rect 0 0 100 20");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->b_textfield, nullptr);
  EXPECT_STREQ(textfield_getptr(b->b_textfield), "");
  char *text = const_cast<char *>("metro 100");
  // Fills the box's buffer without telling the field, so the update below has to follow. The text
  // pointer is passed by address, which is why it needs a variable, and 9 is the length of "metro
  // 100".
  atombuf_text(&b->b_binbuf, &text, 9);
  jbox_updatetextfield_safe(b, 1);  // read inside the global critical region
  EXPECT_STREQ(textfield_getptr(b->b_textfield), "metro 100");
  EXPECT_EQ(saved_text(b), "metro 100");
}

TEST_F(TextBoxes, HeightFollowsTheText) {
  t_jbox *b = field("@patching_rect 0 0 100 20");
  ASSERT_NE(b, nullptr);
  jbox_settext(b, "one line");
  // w and h go in as the space on offer and come back as measured values, so they must be set
  // before the call. The test then asks jbox_setrect for the same 100 by 300.
  double w = 100, h = 300, mw = 0, mh = 0;
  t_atom_long lines = 0;
  textfield_getlayoutinfo(b->b_textfield, 1, &w, &h, &lines, &mw, &mh);
  jbox_setrect(b, gensym("patching_rect"), 0, 0, 100, 300);
  EXPECT_EQ(b->b_patching_rect.height, std::max(h, mh));
  // Shows that the height was really cut down to the text. The check above alone would also hold
  // if the layout simply gave back the 300 it was offered.
  EXPECT_LT(b->b_patching_rect.height, 300);
  jbox_setrect(b, gensym("patching_rect"), 0, 0, 1, 300);  // narrower than one letter
  EXPECT_GE(b->b_patching_rect.width, mw);
}

TEST_F(TextBoxes, TextColorGoesThroughTheField) {
  t_jbox *b = field("@patching_rect 0 0 100 20 @textcolor 1 0 0 1");
  ASSERT_NE(b, nullptr);
  // The colour is kept in the text field, not in the box header, and the getter below reads it
  // back as four atoms.
  EXPECT_EQ(b->b_textfield->tf_textcolor.red, 1.);
  EXPECT_EQ(b->b_textfield->tf_textcolor.green, 0.);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(reinterpret_cast<t_object *>(b), gensym("textcolor"), &ac, &av), 0);
  EXPECT_EQ(ac, 4);
  EXPECT_EQ(atom_getfloat(av), 1.);
  sysmem_freeptr(av);
  // A box without a text field ignores it.
  TestBox *plain = make();
  t_atom c[4];
  for (t_atom &a : c) atom_setfloat(&a, 0.5);
  // Setting the colour on a plain box still reports success, so code that sets it on many boxes
  // need not ask which of them have a field.
  EXPECT_EQ(object_attr_setvalueof(O(plain), gensym("textcolor"), 4, c), 0);
}

TEST_F(Fixture, InstanceAttributesAreMadeAndSavedBack) {
  t_dictionary *d = dictionary_fromtext("@patching_rect 0 0 50 20");
  t_dictionary *ia = dictionary_fromtext("@mood calm @depth 3");
  // From here on d owns the inner dictionary, so freeing d is enough. The same holds for back,
  // which goes with out.
  dictionary_appenddictionary(d, gensym("instance_attributes"), reinterpret_cast<t_object *>(ia));
  TestBox *x = make(d);
  object_free(d);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getsym(x, gensym("mood")), gensym("calm"));
  EXPECT_EQ(object_attr_getlong(x, gensym("depth")), 3);
  // "mood" belongs to this one box and not to its class. The mark on the attribute tells the two
  // kinds apart.
  EXPECT_EQ(object_attr_attr_getlong(O(x), gensym("mood"), gensym("instanceattr")), 1);
  t_dictionary *out = dictionary_new();
  jbox_appendtodictionary(&x->b, out);
  t_object *back = nullptr;
  ASSERT_EQ(dictionary_getdictionary(out, gensym("instance_attributes"), &back), 0);
  t_symbol *mood = nullptr;
  EXPECT_EQ(dictionary_getsym(reinterpret_cast<t_dictionary *>(back), gensym("mood"), &mood), 0);
  EXPECT_EQ(mood, gensym("calm"));
  object_free(out);
}

// ---- Dictionary-constructed box classes --------------------------------------------------------

namespace dictbox {

t_class *s_class = nullptr;

void dictbox_register() {
  if (s_class) return;
  made_box_class<&s_class, 0>("boxtest_dict");
  // The flag changes what the constructor is given: one atom holding the box dictionary instead of
  // the patcher. It is set before the class is registered, so every box is made that way.
  s_class->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(s_class, 0);
  class_register(gensym("box"), s_class);
}

}  // namespace dictbox

TEST_F(Fixture, DictionaryConstructedBoxesFindTheirPatcherUnderHashP) {
  dictbox::dictbox_register();
  t_dictionary *d = dictionary_fromtext("@patching_rect 3 4 40 20");
  t_atom a;
  atom_setobj(&a, reinterpret_cast<t_object *>(d));
  // Without a "#P" entry there is no patcher to join, so the call gives null and posts a message.
  // The dictionary survives the failed try and is used again below.
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("boxtest_dict"), 1, &a), nullptr);
  EXPECT_TRUE(console.contains("no patcher in box dictionary constructor"));
  dictionary_appendobject(d, gensym("#P"), patcher);
  auto *b = static_cast<t_jbox *>(object_new_typed(gensym("box"), gensym("boxtest_dict"), 1, &a));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->b_patcher, jp());
  EXPECT_EQ(b->b_patching_rect.x, 3);
  dictionary_chuckentry(d, gensym("#P"));  // the dictionary would free the patcher with itself
  object_free(d);
}

// ---- Notifications to the views -----------------------------------------------------------------

// The patcher tells its views through its box notification (the public interface's part): named
// here so that the test program links it in.
[[maybe_unused]] void (*const g_boxnotify)(t_object *, t_object *, t_symbol *) = jpatcher_boxnotify;

class Notifications : public BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    // Skipping in SetUp also skips the test body, which could hear nothing without a view.
    if (!jp()->p_views) GTEST_SKIP() << "no patcher views in this build";
    linklist_append(jp()->p_views, view(false, false));
    // Cleared after the view is attached, so that messages caused by the setup do not count.
    heard().clear();
  }
  // Picks out the messages about one box, in the order they were sent. Changes to other boxes or
  // the patcher do not disturb the comparison.
  std::vector<std::string> names(t_jbox *b) const {
    std::vector<std::string> out;
    for (const Heard &h : heard())
      if (h.box == reinterpret_cast<t_object *>(b)) out.push_back(h.msg);
    return out;
  }
};

TEST_F(Notifications, EachChangeIsAnnounced) {
  using V = std::vector<std::string>;
  TestBox *x = make();
  EXPECT_TRUE(has(names(&x->b), "newobject"));
  heard().clear();
  jbox_redraw(&x->b);
  jbox_redraw(&x->b);
  jbox_redraw(&x->b);
  EXPECT_EQ(names(&x->b), V{});  // only marked
  jbox_redrawpass(jp());
  // Three calls lead to one message. The second pass finds nothing pending and sends no more, so
  // the list stays at one.
  EXPECT_EQ(names(&x->b), V{"redraw"});
  jbox_redrawpass(jp());
  EXPECT_EQ(names(&x->b), V{"redraw"});

  struct Case {
    void (*change)(TestBox *);
    V expected;
  };
  // The cases run in order on the same box and build on each other. Setting "second" first
  // announces the loss of "first", and setting it again announces nothing; the repeated rect is
  // silent too. Turning presentation on announces the rect first, because it is filled in from the
  // patching rect.
  const Case cases[] = {
      {[](TestBox *b) { object_attr_setsym(b, gensym("varname"), gensym("first")); }, {"varname_set"}},
      {[](TestBox *b) { object_attr_setsym(b, gensym("varname"), gensym("second")); }, {"varname_unset", "varname_set"}},
      {[](TestBox *b) { object_attr_setsym(b, gensym("varname"), gensym("second")); }, {}},
      {[](TestBox *b) { jbox_sendtoback(&b->b); }, {"zorder"}},
      {[](TestBox *b) { object_attr_setlong(b, gensym("hidden"), 1); }, {"hidden"}},
      {[](TestBox *b) { jbox_setrect(&b->b, gensym("patching_rect"), 1, 2, 30, 40); }, {"inletoutlet", "patching_rect"}},
      {[](TestBox *b) { jbox_setrect(&b->b, gensym("patching_rect"), 1, 2, 30, 40); }, {}},
      {[](TestBox *b) { object_attr_setlong(b, gensym("presentation"), 1); }, {"presentation_rect", "presentation"}},
      {[](TestBox *b) { jbox_show_caption(&b->b); }, {"showcaption"}},
  };
  for (const Case &c : cases) {
    heard().clear();
    c.change(x);
    V got = names(&x->b);
    // Attribute changes may also be redrawn on the next pass; only the announcements count here.
    EXPECT_EQ(got, c.expected);
  }
  heard().clear();
  // Kept because x must not be used after the free. From here on the pointer is just compared with
  // the recorded ones, never followed.
  t_object *xo = O(x);
  object_free(x);
  bool freed = false;
  for (const Heard &h : heard())
    if (h.box == xo && h.msg == "free") freed = true;
  // Freeing may send other messages as well, so the test asks only that "free" is among them.
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace boxtest
