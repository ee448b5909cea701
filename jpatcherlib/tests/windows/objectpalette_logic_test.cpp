// The object palette's decisions without a window: palette files and the model read from outside
// text, the order within a category, the grid, the recent list, the caption search and its typing
// state; and the navigation palette's miniature size and zoom rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "obj/dictionary_internal.h"
#include "patcher_fixture.h"
#include "windows/navigator_internal.h"
#include "windows/objectpalette_internal.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

using objectpalette::Layout;

// Each test reads palette text into entries_ through read(). The category and recent lists built
// in the tests hold pointers to those same dictionaries, so they are good only until entries_ is
// freed and they free nothing themselves.
class PaletteLogicTest : public patchertest::PatcherFixture {
 protected:
  // Frees whatever the last read() left. Tests that read more than once call free_entries
  // themselves in between, so that one set of entries is gone before the next arrives.
  void TearDown() override { objectpalette::free_entries(entries_); }

  // A saved patcher whose boxes are the given box dictionaries' texts.
  static std::string patcher(const std::vector<std::string> &boxes) {
    // The box texts are pasted in unparsed, so a test can pass malformed values. Two texts A and B
    // give {"patcher": {"boxes": [{"box": A},{"box": B}]}}, and an empty list gives an empty
    // "boxes" array.
    std::string t = R"({"patcher": {"boxes": [)";
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (i) t += ',';
      t += R"({"box": )";
      t += boxes[i];
      t += '}';
    }
    return t + "]}}";
  }
  // Passes the text's size along with its pointer, so that text holding zero bytes arrives whole.
  // The name is what an error message calls the file.
  bool read(const std::string &text, const char *name = "test.json") {
    return objectpalette::read_entries_text(text.data(), text.size(), name, entries_);
  }
  // Starting from a null symbol lets an entry without a "palette_action" symbol come back as ""
  // and show up in a failed comparison, not crash the test.
  static std::string action(t_dictionary *d) {
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("palette_action"), &s);
    return s ? s->s_name : "";
  }
  std::vector<std::string> actions(const std::vector<t_dictionary *> &list) const {
    std::vector<std::string> out;
    for (t_dictionary *d : list) out.push_back(action(d));
    return out;
  }

  std::vector<t_dictionary *> entries_;
};

TEST_F(PaletteLogicTest, PaletteFileGivesItsEntriesWithThePaletteKeysOnly) {
  // Of four boxes two become entries. The second has its keys inside "instance_attributes" and
  // still counts; the third has an action but no "pic", and the fourth has neither. Leaving those
  // two out is not an error, which the empty error count at the end of the test checks.
  ASSERT_TRUE(read(patcher({
      R"({"yolclass": "fpic", "palette_action": "toggle", "pic": "toggle.svg", "palette_category": ["Basic", "UI"],
          "palette_caption": "Toggle", "palette_order": "first", "palette_numerical_order": 3, "fontsize": 9})",
      R"({"yolclass": "fpic", "instance_attributes": {"palette_action": "metro", "pic": "metro.svg"}})",
      R"({"yolclass": "fpic", "palette_action": "nopic"})",
      R"({"yolclass": "comment", "text": "not an entry"})",
  })));
  ASSERT_EQ(actions(entries_), (std::vector<std::string>{"toggle", "metro"}));
  // These keys stand in the box beside the palette keys but must not be carried over into the
  // entry.
  EXPECT_FALSE(dictionary_hasentry(entries_[0], gensym("fontsize")));
  EXPECT_FALSE(dictionary_hasentry(entries_[0], gensym("yolclass")));
  t_symbol *caption = nullptr;
  dictionary_getsym(entries_[0], gensym("palette_caption"), &caption);
  EXPECT_EQ(caption, gensym("Toggle"));
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u);
}

TEST_F(PaletteLogicTest, UnusablePaletteFilesPostAnErrorNamingTheFileAndGiveNothing) {
  struct Case {
    const char *what;
    std::string text;
  };
  // The binary case gives its length, 10, because a string built from the literal alone would stop
  // at the first of the two zero bytes. In the last case both boxes have a picture, so the number
  // and the empty string given as actions are what makes them unusable.
  const Case cases[] = {
      {"not JSON", "{\"patcher\": {\"boxes\": ["},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
      {"an array", "[1, 2, 3]"},
      {"no patcher", R"({"boxes": []})"},
      {"boxes not an array", R"({"patcher": {"boxes": 7}})"},
      {"no entries", patcher({R"({"yolclass": "comment"})"})},
      {"action not a name",
       patcher({R"({"palette_action": 12, "pic": "a.svg"})", R"({"palette_action": "", "pic": "a.svg"})"})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing for each case makes the error count below belong to this text alone, not to the
    // cases before it.
    console.clear();
    EXPECT_FALSE(read(c.text, "broken.json"));
    EXPECT_TRUE(entries_.empty());
    // This has to be an ASSERT: the next line takes back() of the error texts, which must not be
    // done on an empty list.
    ASSERT_GE(console.count(POST_KIND_ERROR), 1u);
    EXPECT_NE(console.texts(POST_KIND_ERROR).back().find("broken.json"), std::string::npos);
  }
  // A file with some unusable boxes keeps the others and says what it left out.
  console.clear();
  // One usable entry is enough for the read to succeed: the box whose action is a list is dropped
  // and counted, and "gate" stays. In the last case above no entry was left, so that read failed.
  EXPECT_TRUE(read(patcher({R"({"palette_action": ["a", "b"], "pic": "a.svg"})",
                            R"({"palette_action": "gate", "pic": "g.svg"})"}),
                   "mixed.json"));
  EXPECT_EQ(actions(entries_), std::vector<std::string>{"gate"});
  EXPECT_TRUE(console.contains("mixed.json: 1 entries without a class name left out"));
}

TEST_F(PaletteLogicTest, LargePaletteFileIsReadAndLaidOut) {
  std::vector<std::string> boxes;
  // The numbers run against the reading order: obj0 gets 3000 and obj2999 gets 1. Each new entry
  // therefore belongs before all those already placed, and the finished category is the file
  // reversed.
  for (int i = 0; i < 3000; ++i)
    boxes.push_back(R"({"palette_action": "obj)" + std::to_string(i) +
                    R"(", "pic": "p.svg", "palette_numerical_order": )" + std::to_string(3000 - i) + "}");
  ASSERT_TRUE(read(patcher(boxes)));
  std::vector<t_dictionary *> category;
  for (t_dictionary *d : entries_) objectpalette::insert_sorted(category, d);
  EXPECT_EQ(action(category.front()), "obj2999");
  EXPECT_EQ(action(category.back()), "obj0");
  // Three thousand cells in the default size force very small icons. The grid must still have a
  // place for each entry, and an icon must not shrink below one pixel.
  const Layout l = objectpalette::calc_spacing(3000, 554, 256, 12, 40);
  EXPECT_GE(l.rows * l.columns, 3000);
  EXPECT_GE(l.icon_size, 1.0);
}

// Entries placed one after another take the place a look at each entry would give them, whatever
// their order words, numbers (equal ones too) and names; a file of tens of thousands of entries in
// the order of their names is read in time that grows little faster than its count.
TEST_F(PaletteLogicTest, PlacesFoundByHalvingAreThoseOfALookAtEachEntry) {
  // Indexed by r % 3. The empty word at index 0 is not written into a box, since the key is left
  // out when the remainder is 0.
  const char *const orders[] = {"", "first", "last"};
  std::vector<std::string> boxes;
  // A fixed seed gives the same 400 boxes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps around on overflow, which is well defined, and the shift below drops the low
  // bits, which repeat soonest in such a generator.
  unsigned seed = 7;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = seed >> 8;
    // Only 37 names for 400 boxes, and numbers from 1 to 4 on those where r divides by 5, make
    // many entries tie. Ties are where a search by halving could most easily land elsewhere than a
    // linear one.
    std::string box = R"({"pic": "p", "palette_action": "a)" + std::to_string(r % 37) + '"';
    if (r % 3) box += std::string(R"(, "palette_order": ")") + orders[r % 3] + '"';
    if (r % 5 == 0) box += R"(, "palette_numerical_order": )" + std::to_string(r % 4 + 1);
    boxes.push_back(box + "}");
  }
  ASSERT_TRUE(read(patcher(boxes)));
  std::vector<t_dictionary *> halving, looked;
  for (t_dictionary *d : entries_) {
    objectpalette::insert_sorted(halving, d);
    // The plain definition of the order: the entry goes before the first one it precedes, or at
    // the end if it precedes none. An entry equal to earlier ones thus lands after them.
    looked.insert(std::find_if(looked.begin(), looked.end(),
                               [&](t_dictionary *e) { return objectpalette::goes_before(d, e); }),
                  d);
  }
  // Compares pointers, not names, so entries that look alike must also stand in the same order in
  // both lists.
  EXPECT_EQ(halving, looked);

  // The pointers in both lists above are dead from here on.
  objectpalette::free_entries(entries_);
  boxes.clear();
  // Starting at 100000 keeps all the numbers six digits long, so the order of the names as text is
  // also their order as numbers. With shorter numbers "n10000" would sort before "n9999".
  for (int i = 0; i < 20000; ++i)
    boxes.push_back(R"({"pic": "p", "palette_action": "n)" + std::to_string(100000 + i) + R"("})");
  ASSERT_TRUE(read(patcher(boxes)));
  std::vector<t_dictionary *> category;
  for (t_dictionary *d : entries_) objectpalette::insert_sorted(category, d);
  // The file was already in order, so each entry went to the end and the category equals the
  // reading order pointer for pointer.
  EXPECT_EQ(category, entries_);
}

TEST_F(PaletteLogicTest, ModelSettingsComeFromTheFirstBoxNamingThemAndMalformedOnesKeepTheDefaults) {
  const std::string text = patcher({
      R"({"yolclass": "panel", "palette_size": 1, "patching_rect": [10, 20, 600, 300]})",
      R"({"yolclass": "panel", "palette_size": 1, "patching_rect": [0, 0, 1, 1]})",
      R"({"yolclass": "comment", "palette_label_font": 1, "fontname": "Lato", "palette_label_fontsize": 1, "fontsize": "big"})",
      R"({"yolclass": "panel", "palette_icon_spacing": 1, "patching_rect": [8, 30, "x", 1]})",
      R"({"yolclass": "panel", "palette_color": 1, "color": [0.1, 0.2, 0.3, 0.9]})",
      R"({"palette_label_color": 1, "color": [0, 0, 0, 0]})",
      R"({"yolclass": "panel", "palette_icon_labelmargin": 1, "patching_rect": [0, 0, 1e300, 2]})",
  });
  // The parsed dictionary is used after the reader is freed, and the test releases it itself with
  // dictionary_freeowned at the end.
  t_atom result;
  t_jsonreader *r = jsonreader_new();
  ASSERT_EQ(jsonreader_parse(r, text.c_str(), &result), 0);
  object_free(r);
  auto *file = static_cast<t_dictionary *>(atom_getobj(&result));

  objectpalette::Model m;
  // With false the rectangle is taken from the file. The first "palette_size" box gives a width of
  // 600; the second, of width 1, is ignored.
  objectpalette::read_model(file, m, false);
  EXPECT_EQ(m.palette_rect.width, 600);
  EXPECT_EQ(m.palette_rect.y, 20);
  // The box that gives this font has an unusable "fontsize". Its two settings are judged
  // separately, so the good one is still taken.
  EXPECT_EQ(m.label_font, "Lato");
  EXPECT_EQ(m.label_fontsize, 12);  // not a number
  EXPECT_EQ(m.icon_spacing.x, 12);  // not four numbers
  EXPECT_FLOAT_EQ(m.palette_color.blue, 0.3f);
  EXPECT_EQ(m.label_color.alpha, 1);       // the box has no "yolclass"
  EXPECT_EQ(m.icon_dimensions.width, 48);  // named by no box
  EXPECT_EQ(m.label_margin.width, objectpalette::Model{}.label_margin.width);  // out of range

  // With true as the last argument a rectangle set beforehand wins over the file's, as for a view
  // that remembers its palette's size.
  objectpalette::Model kept;
  kept.palette_rect = {1, 2, 3, 4};
  objectpalette::read_model(file, kept, true);
  EXPECT_EQ(kept.palette_rect.width, 3);
  // A null dictionary, meaning no model file, leaves the defaults standing.
  objectpalette::Model none;
  objectpalette::read_model(nullptr, none, false);
  EXPECT_EQ(none.palette_rect.width, 554);
  dictionary_freeowned(&result);
}

TEST(PaletteLayout, DefaultModelGrid) {
  struct Case {
    long n, rows, columns;
    double pitch, row_pitch, icon;
  };
  // The counts sit on both sides of each change. At a pitch of 64, 8 columns take 512 of the 554 -
  // 12 = 542 pixels across, so three rows hold 24; the 25th entry brings the pitch down to 60 and
  // a ninth column. The icon is the pitch less the spacing of 12. For 31 entries the rows are 4
  // although three rows of 11 would hold them, so rows is not simply the count divided by the
  // columns.
  const Case cases[] = {
      {1, 1, 8, 64, 64, 52},   {8, 1, 8, 64, 64, 52},   {9, 2, 8, 64, 64, 52},  {16, 2, 8, 64, 64, 52},
      {17, 3, 8, 64, 64, 52},  {24, 3, 8, 64, 64, 52},  {25, 3, 9, 60, 60, 48}, {30, 3, 10, 54, 54, 42},
      {31, 4, 11, 49, 49, 37}, {40, 4, 11, 49, 49, 37},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    const Layout l = objectpalette::calc_spacing(c.n, 554, 256, 12, 40);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.columns, c.columns);
    EXPECT_DOUBLE_EQ(l.column_pitch, c.pitch);
    EXPECT_DOUBLE_EQ(l.row_pitch, c.row_pitch);
    EXPECT_DOUBLE_EQ(l.icon_size, c.icon);
  }
  const Layout l = objectpalette::calc_spacing(40, 554, 256, 12, 40);
  // Cells are numbered from 0 along the rows: 39 = 3 * 11 + 6. The spacing and the top margin are
  // added once, after the pitches, giving x = 306 and y = 187.
  const t_rect last = objectpalette::cell_rect(l, 39, 12, 40);
  EXPECT_DOUBLE_EQ(last.x, 6 * 49 + 12);  // row 3, column 6
  EXPECT_DOUBLE_EQ(last.y, 3 * 49 + 40);
  EXPECT_DOUBLE_EQ(last.width, 37);
}

TEST(PaletteLayout, TwoShortRowsBecomeOneRowAndTinyPalettesStillEnd) {
  // 60 pixels of height and 1200 of width: 39 cells of 31 do not fit one row, two rows of 30 give 40
  // columns, so the 39 entries go in one row sharing the width.
  const Layout one = objectpalette::calc_spacing(39, 1212, 120, 12, 40);
  EXPECT_EQ(one.rows, 1);
  EXPECT_EQ(one.columns, 39);
  // Here the two pitches differ: about 30.77 across, from sharing the width, against 30 down.
  EXPECT_DOUBLE_EQ(one.column_pitch, 1200.0 / 39);
  EXPECT_DOUBLE_EQ(one.row_pitch, 30);
  // With no width or height at all, taking off the margins leaves less than nothing. The search
  // for a pitch must still stop, with at least one column and an icon of one pixel.
  const Layout tiny = objectpalette::calc_spacing(100000, 0, 0, 12, 40);
  EXPECT_GE(tiny.columns, 1);
  EXPECT_GE(tiny.icon_size, 1.0);
}

TEST_F(PaletteLogicTest, CategoryOrder) {
  struct Case {
    const char *what;
    std::vector<std::string> boxes;  // in reading order
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"first before last, read last first",
       {R"({"palette_action": "zeta", "pic": "p", "palette_order": "last"})",
        R"({"palette_action": "beta", "pic": "p"})",
        R"({"palette_action": "omega", "pic": "p", "palette_order": "first"})"},
       {"omega", "beta", "zeta"}},
      {"first before last, read first first",
       {R"({"palette_action": "omega", "pic": "p", "palette_order": "first"})",
        R"({"palette_action": "zeta", "pic": "p", "palette_order": "last"})"},
       {"omega", "zeta"}},
      {"numbered by number before the named by name",
       {R"({"palette_action": "delta", "pic": "p"})",
        R"({"palette_action": "zed", "pic": "p", "palette_numerical_order": 2})",
        R"({"palette_action": "alpha", "pic": "p"})",
        R"({"palette_action": "yak", "pic": "p", "palette_numerical_order": 1})",
        R"({"palette_action": "xen", "pic": "p", "palette_numerical_order": 3})"},
       {"yak", "zed", "xen", "alpha", "delta"}},
      {"an unknown order word counts as none",
       {R"({"palette_action": "b", "pic": "p", "palette_order": "middle"})",
        R"({"palette_action": "a", "pic": "p"})"},
       {"a", "b"}},
  };
  // The entries are placed one by one in reading order, so each case also checks that an entry
  // read later can still go in front of those already there.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Frees the previous case's entries before reading new ones; the last case's are left to
    // TearDown.
    objectpalette::free_entries(entries_);
    ASSERT_TRUE(read(patcher(c.boxes)));
    std::vector<t_dictionary *> category;
    for (t_dictionary *d : entries_) objectpalette::insert_sorted(category, d);
    EXPECT_EQ(actions(category), c.order);
  }
}

TEST_F(PaletteLogicTest, ChosenEntryMovesToTheFrontOfRecent) {
  ASSERT_TRUE(
      read(patcher({R"({"palette_action": "a", "pic": "p"})", R"({"palette_action": "b", "pic": "p"})",
                    R"({"palette_action": "c", "pic": "p"})"})));
  std::vector<t_dictionary *> recent;
  // The list goes a, then b a, then a b, stays a b when "a" is chosen again, and becomes c a b. A
  // repeated choice moves the entry and does not add it twice; "nothing" matches no entry and
  // changes nothing.
  for (const char *a : {"a", "b", "a", "a", "c", "nothing"})
    objectpalette::add_recent(recent, entries_, gensym(a));
  EXPECT_EQ(actions(recent), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(PaletteSearch, BestMatch) {
  // Deliberately unsorted, because the answer is an index into this order and an earlier caption
  // wins a tie. For "me" that is "metro" at 0, not the exact "me" at 5.
  const std::vector<std::string> captions = {"metro", "message", "button", "Meter", "mtof", "me"};
  struct Case {
    const char *text;
    long index;
  };
  const Case cases[] = {
      {"m", 0},                          // the first of the equals stays
      {"me", 0},                         // the search text ends first
      {"mes", 1},                        // "message" has the searched letter where "metro" differs
      {"mete", 3},                       // in lower case
      {"mt", 4},   {"b", 2}, {"a", -1},  // "button" is nearest but starts otherwise
      {"mex", 0},                        // both past the letter: "metro"'s t is nearer than "message"'s s
      {"mea", 1},                        // both before it: "message"'s s is nearer than "metro"'s t
  };
  // Nearness is the distance between the letters at the first difference. For "mex", x is 4 after
  // t and 5 after s, so "metro" wins; for "mea", s is 18 after a and t is 19, so "message" does.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(objectpalette::best_match(captions, c.text), c.index);
  }
  EXPECT_EQ(objectpalette::best_match({"me", "metro"}, "met"), 1);  // the best one ended there
  EXPECT_EQ(objectpalette::best_match({}, "m"), -1);
}

TEST(PaletteSearch, TypingWithinASecondSearchesForBothLetters) {
  objectpalette::Search s;
  // The order a caller must keep: note_key first, which decides whether the key belongs to a
  // search and whether the old text still counts, then append_key only if it said yes. The text is
  // returned either way, so a refused key shows what was left.
  auto type = [&](long key, uint32_t now) {
    if (objectpalette::note_key(s, key, now)) objectpalette::append_key(s, key);
    return s.text;
  };
  EXPECT_EQ(type('M', 5000), "m");
  EXPECT_EQ(type('e', 5900), "me");
  EXPECT_EQ(type('t', 6901), "t");  // more than a second later
  EXPECT_EQ(type(30, 6950), "t");   // an arrow: not printable, marks a new search
  // Only 100 ms after the 't', so the clock alone would have given "tb". The mark left by the
  // arrow key is what starts the new text.
  EXPECT_EQ(type('b', 7000), "b");
  std::string full = "b";
  // Adds kSearchMax - 1 letters to the "b", filling the text to exactly its limit.
  for (uint32_t i = 1; i < objectpalette::kSearchMax; ++i) full = type('x', 7000 + i);
  EXPECT_EQ(full.size(), objectpalette::kSearchMax);
  EXPECT_EQ(type('y', 7200), "y");  // a full text starts again
}

TEST(NavigatorGeometry, MiniatureSize) {
  struct Case {
    const char *what;
    double w, h, pw, ph, fw, fh;
  };
  // Without a previous size the height is 120 and the width follows the image's shape. With one of
  // 300 by 170 the image keeps its shape inside it: 800 by 400 takes the whole width and is 150
  // high, while 300 by 600 would be 600 high at that width, so it takes the height and is 85 wide.
  // An empty image has no shape to keep and gets a square.
  const Case cases[] = {
      {"first, landscape", 800, 400, 0, 0, 240, 120},
      {"first, portrait", 300, 600, 0, 0, 60, 120},
      {"resized, landscape", 800, 400, 300, 170, 300, 150},
      {"resized, portrait", 300, 600, 300, 170, 85, 170},
      {"resized, square", 500, 500, 300, 170, 170, 170},
      {"empty image", 0, 0, 0, 0, 120, 120},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const navigator::Size s = navigator::fit(c.w, c.h, c.pw, c.ph);
    EXPECT_DOUBLE_EQ(s.width, c.fw);
    EXPECT_DOUBLE_EQ(s.height, c.fh);
  }
}

TEST(NavigatorGeometry, RightHalfOfTheMiniatureShowsTheRightHalfOfTheSpan) {
  const t_rect span = {-100, 50, 1000, 500};
  // The fractions are of the span and its corner is added: x = -100 + 0.5 * 1000 = 400. The 0.9
  // passed as the height would give 450 if it were used.
  const t_rect r = navigator::visible_rect(span, 0.5, 0, 0.5, 0.9);
  EXPECT_DOUBLE_EQ(r.x, 400);
  EXPECT_DOUBLE_EQ(r.y, 50);
  EXPECT_DOUBLE_EQ(r.width, 500);
  EXPECT_DOUBLE_EQ(r.height, 250);  // follows the width, not the rectangle's own height
}

}  // namespace
