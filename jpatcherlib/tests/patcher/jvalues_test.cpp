// Colours, rectangles and points as atoms and dictionary values, dictionary files, the query entry
// point and the method utility.
#include <fstream>

#include "patcher_fixture.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"
#include "yol/jvalues.h"

using namespace patchertest;
using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

// Moves colours, rectangles and points between structs, atoms and dictionary entries, checking
// scaling, defaults and input that is too short. Tests that need a dictionary use d, made afresh
// by SetUp and freed by TearDown, usually storing a value under a key and reading it back. The
// file tests write to a temporary folder and read into a separate dictionary that the test must
// free. The query test binds a recording object to the yol symbol, and the name helpers are called
// directly with plain buffers.
class Values : public PatcherFixture {
 protected:
  void SetUp() override { d = dictionary_new(); }
  void TearDown() override { object_free(d); }
  t_dictionary *d = nullptr;
};

TEST_F(Values, RgbToAtoms) {
  const RGBColor c{65535, 32768, 0};
  t_atom av[4];
  rgbtoatoms(&c, av, 0);
  EXPECT_EQ(atom_gettype(av), A_LONG);
  EXPECT_EQ(atom_getlong(av), 255);
  // Channels of 16 bits are scaled to 0 to 255: 65535 gives 255 and 32768 gives 128.
  EXPECT_EQ(atom_getlong(av + 1), 128);
  EXPECT_EQ(atom_getlong(av + 2), 0);
  // The float form also fills a fourth atom with an alpha of 1, so the array needs room for four.
  rgbtoatoms(&c, av, RGBCOLOR_FLAG_FLOAT);
  EXPECT_EQ(atom_gettype(av), A_FLOAT);
  EXPECT_FLOAT_EQ(atom_getfloat(av), 1.f);
  EXPECT_FLOAT_EQ(atom_getfloat(av + 1), static_cast<float>(32768. / 65535.));
  EXPECT_FLOAT_EQ(atom_getfloat(av + 2), 0.f);
  EXPECT_FLOAT_EQ(atom_getfloat(av + 3), 1.f);

  ASSERT_EQ(dictionary_appendrgbcolor(d, gensym("c"), &c, 0), YOL_ERR_NONE);
  t_atom_long ac = 0;
  t_atom *got = nullptr;
  dictionary_getatoms(d, gensym("c"), &ac, &got);
  // With flags 0 the dictionary holds the integer form, three atoms and no alpha.
  EXPECT_EQ(ac, 3);
}

TEST_F(Values, AtomsToRgb) {
  struct Case {
    std::vector<t_atom> av;
    t_atom_long flags;
    RGBColor expected;
  };
  // Integers are limited to 0 to 255 and scaled by 257, so 300 gives 65535 and 1 gives 257. Floats
  // are scaled by 65535 and truncated: 0.5 gives 32767, while 1.5 gives 98302, whose low 16 bits
  // are 98302 - 65536 = 32766.
  const Case cases[] = {
      {{L(255), L(300), L(-5)}, 0, {65535, 65535, 0}},          // clamped
      {{F(1.0), F(1.5), F(0.5)}, 1, {65535, 32766, 32767}},     // low 16 bits, no clamping
      {{L(1)}, 0, {257, 0, 0}},                                  // missing channels 0
      {{}, 1, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    // Starting at 1 rather than 0 reveals a channel that the call leaves unwritten.
    RGBColor out{1, 1, 1};
    std::vector<t_atom> av = c.av;
    atomstorgb(static_cast<t_atom_long>(av.size()), av.data(), &out, c.flags);
    EXPECT_EQ(out.red, c.expected.red);
    EXPECT_EQ(out.green, c.expected.green);
    EXPECT_EQ(out.blue, c.expected.blue);
  }
}

TEST_F(Values, DefaultsForMissingKeys) {
  const RGBColor defrgb{1, 2, 3};
  RGBColor rgb{};
  // A missing key returns an error yet still copies the default, so the output is usable either
  // way.
  EXPECT_NE(dictionary_getdefrgbcolor(d, gensym("none"), &rgb, &defrgb, 0), YOL_ERR_NONE);
  EXPECT_EQ(rgb.blue, 3);

  const t_jrgba def{0.1, 0.2, 0.3, 0.4};
  t_jrgba c{};
  EXPECT_NE(dictionary_getdefjrgba(d, gensym("none"), &c, &def), YOL_ERR_NONE);
  EXPECT_DOUBLE_EQ(c.alpha, 0.4);
  t_atom three[3] = {F(0.5), F(0.25), F(1)};
  dictionary_appendatoms(d, gensym("three"), 3, three);
  EXPECT_EQ(dictionary_getdefjrgba(d, gensym("three"), &c, &def), YOL_ERR_NONE);
  EXPECT_DOUBLE_EQ(c.green, 0.25);
  EXPECT_DOUBLE_EQ(c.alpha, 1);  // three atoms: opaque

  const t_jrgba w{0.1, 0.2, 0.3, 0.4};
  dictionary_appendjrgba(d, gensym("w"), &w);
  dictionary_getdefjrgba(d, gensym("w"), &c, &def);
  EXPECT_FLOAT_EQ(static_cast<float>(c.red), 0.1f);  // single precision on the way
}

TEST_F(Values, AtomsToJrgbaNeedsThreeAtoms) {
  t_jrgba c{0.9, 0.9, 0.9, 0.9};
  t_atom two[2] = {F(0), F(0)};
  // The strict form fails without writing, so red keeps its 0.9.
  EXPECT_EQ(atoms_to_jrgba(2, two, &c), YOL_ERR_GENERIC);
  EXPECT_DOUBLE_EQ(c.red, 0.9);
  atomstojrgba(2, two, &c);  // the lenient form fills in
  EXPECT_DOUBLE_EQ(c.blue, 0);
  EXPECT_DOUBLE_EQ(c.alpha, 1);
}

TEST_F(Values, GeometryRoundTripsAndShortValues) {
  // These fractions are exact in single precision too, so the double comparisons below hold even
  // if the atoms store floats.
  const t_rect r{1.5, 2, 300, 400.25};
  ASSERT_EQ(dictionary_appendtrect(d, gensym("r"), &r), YOL_ERR_NONE);
  t_rect got{};
  EXPECT_EQ(dictionary_gettrect(d, gensym("r"), &got), YOL_ERR_NONE);
  EXPECT_DOUBLE_EQ(got.height, 400.25);
  const t_pt p{-3, 7.5};
  dictionary_appendtpt(d, gensym("p"), &p);
  t_pt gp{};
  EXPECT_EQ(dictionary_gettpt(d, gensym("p"), &gp), YOL_ERR_NONE);
  EXPECT_DOUBLE_EQ(gp.y, 7.5);

  const Rect q{10, 20, 30, 40};  // top, left, bottom, right
  // The atoms come out as 20 10 40 30, so index 0 is the left edge and index 3 the bottom.
  dictionary_appendqdrect(d, gensym("q"), &q);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(d, gensym("q"), &ac, &av);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getlong(av), 20);  // stored left, top, right, bottom
  EXPECT_EQ(atom_getlong(av + 3), 30);
  // Rect fields have 16 bits, so 70000 wraps to 70000 - 65536 = 4464, and 2.9 is truncated to 2.
  t_atom big[4] = {L(70000), L(1), F(2.9), L(3)};
  dictionary_appendatoms(d, gensym("big"), 4, big);
  Rect gq{};
  EXPECT_EQ(dictionary_getqdrect(d, gensym("big"), &gq), YOL_ERR_NONE);
  EXPECT_EQ(gq.left, static_cast<t_int16>(70000 & 0xffff));
  EXPECT_EQ(gq.right, 2);

  // A rectangle needs four atoms and a point two; one atom fewer is an error of its own, apart
  // from a missing key.
  t_atom three[3] = {L(1), L(2), L(3)};
  dictionary_appendatoms(d, gensym("short"), 3, three);
  EXPECT_EQ(dictionary_gettrect(d, gensym("short"), &got), YOL_ERR_GENERIC);
  EXPECT_EQ(dictionary_getqdrect(d, gensym("short"), &gq), YOL_ERR_GENERIC);
  dictionary_appendlong(d, gensym("one"), 1);
  EXPECT_EQ(dictionary_gettpt(d, gensym("one"), &gp), YOL_ERR_GENERIC);
  EXPECT_NE(dictionary_gettrect(d, gensym("missing"), &got), YOL_ERR_NONE);
}

TEST_F(Values, DictionaryFiles) {
  yoltest::TempTree tree("jvalues");
  std::string file = tree.at("settings.json");
  dictionary_appendlong(d, gensym("count"), 3);
  dictionary_appendsym(d, gensym("name"), gensym("mixer"));
  ASSERT_EQ(dictionary_write(d, file.c_str(), 0), YOL_ERR_NONE);

  t_dictionary *back = nullptr;
  ASSERT_EQ(dictionary_read(file.c_str(), 0, &back), YOL_ERR_NONE);
  ASSERT_NE(back, nullptr);
  t_atom_long n = 0;
  EXPECT_EQ(dictionary_getlong(back, gensym("count"), &n), YOL_ERR_NONE);
  EXPECT_EQ(n, 3);
  // The caller owns what dictionary_read hands out, and it must be freed before back is reused
  // below.
  object_free(back);

  // a shorter dictionary written over a longer file leaves none of the old text
  t_dictionary *small = dictionary_new();
  dictionary_appendlong(small, gensym("a"), 1);
  ASSERT_EQ(dictionary_write(small, file.c_str(), 0), YOL_ERR_NONE);
  object_free(small);
  ASSERT_EQ(dictionary_read(file.c_str(), 0, &back), YOL_ERR_NONE);
  // The first file held two entries, so a count of 1 shows that only the new text was parsed.
  EXPECT_EQ(dictionary_getentrycount(back), 1);
  object_free(back);
}

TEST_F(Values, DictionaryReadFailures) {
  yoltest::TempTree tree("jvalues");
  EXPECT_EQ(dictionary_read("x.json", 0, nullptr), YOL_ERR_GENERIC);

  // Starting from a pointer that is not null proves that a failed read clears it. The read must
  // not free d, which TearDown still releases.
  t_dictionary *out = d;
  EXPECT_NE(dictionary_read(tree.at("missing.json").c_str(), 0, &out), YOL_ERR_NONE);
  EXPECT_EQ(out, nullptr);

  // In order: a cut-off array, valid JSON whose top level is an array, an empty file, and a key
  // without a value.
  for (const char *text : {"{\"a\": [1, 2", "[1, 2, 3]", "", "{\"a\": }"}) {
    std::string file = tree.at("bad.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // read.
    std::ofstream(file, std::ios::trunc) << text;
    out = d;
    dictionary_read(file.c_str(), 0, &out);
    EXPECT_EQ(out, nullptr) << text;  // not a dictionary: nothing handed out, nothing leaked
  }
}

TEST_F(Values, DictionaryWriteToAFolderThatIsNotThere) {
  EXPECT_NE(dictionary_write(d, "/nonexistent-folder-for-jvalues/x.json", 0), YOL_ERR_NONE);
  // The failure must also be posted with the full path, not just returned.
  EXPECT_TRUE(console.contains("writing /nonexistent-folder-for-jvalues/x.json"));
}

// A stand-in application object that records "newfilebrowser".
struct t_fakeapp {
  // Must stay the first member, so that a pointer to the object is also a pointer to the whole
  // struct.
  t_object ob;
  // Points to a vector owned by the test, because object_alloc runs no C++ constructor for a
  // vector held here.
  std::vector<std::string> *seen;
};
void fakeapp_browser(t_fakeapp *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Arguments of successive calls go into one flat list, so two queries of two symbols leave four
  // strings in call order.
  for (t_atom_long i = 0; i < argc; ++i) x->seen->push_back(atom_getsym(argv + i)->s_name);
}

TEST_F(Values, QueryOpensAFileBrowserWithTheName) {
  // No constructor is registered; the test allocates the object itself and sets seen before any
  // message arrives.
  t_class *c = class_new("test_fakeapp", nullptr, nullptr, sizeof(t_fakeapp), nullptr, 0);
  class_addmethod(c, yol_method(fakeapp_browser), "newfilebrowser", A_GIMME, 0);
  class_register(CLASS_NOBOX, c);
  auto *app = static_cast<t_fakeapp *>(object_alloc(c));
  std::vector<std::string> seen;
  app->seen = &seen;
  t_symbol *yol = gensym("yol");
  t_object *saved = yol->s_thing;
  yol->s_thing = &app->ob;
  classname_openquery("line~");
  // The quotes must reach the query as they are, without escaping.
  classname_openquery("say \"hi\"");
  // The real binding goes back before app is freed, or the symbol would point to freed memory.
  yol->s_thing = saved;
  object_free(app);
  EXPECT_EQ(seen, (std::vector<std::string>{"@default_query", "ezquery text contains line~", "@default_query",
                                            "ezquery text contains say \"hi\""}));
}

TEST_F(Values, HelpNamesAndMethods) {
  char buf[2048];
  classname_helpname("nosuchthing", buf, sizeof buf);
  EXPECT_STREQ(buf, "nosuchthing");
  // At 1500 characters the name fits the 2048-byte buffer, so the cuts at 1023 and 511 come from
  // the functions' own limits, not from the size passed in.
  std::string longname(1500, 'h');
  classname_helpname(longname.c_str(), buf, sizeof buf);
  EXPECT_EQ(std::string(buf).size(), 1023u);
  classname_refpagename(longname.c_str(), buf, sizeof buf);
  EXPECT_EQ(std::string(buf).size(), 511u);

  t_object *l = reinterpret_cast<t_object *>(linklist_new());
  EXPECT_NE(my_object_getmethod(l, gensym("append")), nullptr);
  EXPECT_EQ(my_object_getmethod(l, gensym("no_such_method")), nullptr);
  EXPECT_EQ(my_object_getmethod(nullptr, gensym("append")), nullptr);
  object_free(l);

  t_atom src[3] = {L(1), S("a"), F(2)}, dst[3];
  // The source comes before the destination, the reverse of memcpy.
  atom_copy(3, src, dst);
  EXPECT_EQ(atom_getsym(dst + 1), gensym("a"));
}

}  // namespace
