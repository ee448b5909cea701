// File kinds: kinds from the format table, defined kinds with parents and folders, the kind of a
// file, the types of a kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/filetype_internal.h"
#include "path_fixture.h"
#include "test_atoms.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_filetype.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::L;
using yoltest::S;

// Gives the types as text. A failed lookup becomes the one entry "<error>", so a test can tell an
// unknown kind from a known kind without types, which gives an empty list.
std::vector<std::string> types_of(const char *kind) {
  t_atom_long n = -1;
  t_fourcc *types = nullptr;
  char alloced = 0;
  std::vector<std::string> out;
  if (filekind_getfiletypes(gensym(kind), &n, &types, &alloced) != 0) return {"<error>"};
  for (t_atom_long i = 0; i < n; ++i) {
    char t[5];
    fileformat_typetostring(types[i], t);
    out.push_back(t);
  }
  // The list belongs to the caller only when alloced is set, and it is freed after the strings
  // have been copied out.
  if (alloced) sysmem_freeptr(types);
  return out;
}

void define(std::vector<t_atom> args) {
  filekind_define(nullptr, gensym("definekind"), static_cast<t_atom_long>(args.size()), args.data());
}

// Walks the kind's child list in order. An unknown kind gives an empty list too, so an empty
// result does not show that the kind exists.
std::vector<std::string> children_of(const char *kind) {
  std::vector<std::string> out;
  t_filekind *k = filekind_find(gensym(kind));
  if (!k) return out;
  for (t_llelem *e = k->children->head; e; e = e->next)
    out.push_back(static_cast<t_filekind *>(e->thing)->name->s_name);
  return out;
}

class FilekindTest : public ::testing::Test {
 protected:
  // Runs once for the suite, not before each test. Nothing here removes a kind, so what one test
  // defines is still there for the next; new tests need kind names and suffixes of their own.
  static void SetUpTestSuite() {
    path_init();
    fileformat_init();
  }
  void SetUp() override {
    path_ = pathtest::folder_id(tree_.at());
    ASSERT_NE(path_, 0);
  }
  void put(const std::string &rel, const std::string &bytes) {
    FILE *f = fopen(tree_.at(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string kind_of(const char *name, short path, t_atom_long *err = nullptr) {
    // Stays null if the call sets no kind. The error code travels separately, because a kind can
    // come with an error: "c.xyz" gives "file" and -1.
    t_symbol *k = nullptr;
    t_atom_long r = filekind_getname(name, path, &k);
    if (err) *err = r;
    return k ? k->s_name : "<none>";
  }

  pathtest::TempTree tree_;
  short path_ = 0;
};

TEST_F(FilekindTest, KindsOfFilesFromTheFormatTable) {
  put("a.yolpat", "{}");
  put("a.yolhelp", "{}");
  // The length is given because the bytes hold zeros; without it the string would end after the
  // first byte.
  put("b.pat", std::string("\x03\0\0\0\x70yol", 8));
  put("c.xyz", std::string("\x01\x02\x00", 3));
  put("n.txt", "notes");
  tree_.dir("sub");
  tree_.dir("Plug.ylo/Contents");
  struct Case {
    const char *name, *kind;
    t_atom_long err;
  } const cases[] = {
      {"a.yolpat", "patcher", 0}, {"a.yolhelp", "helpfile", 0}, {"b.pat", "patcher", 0},
      {"n.txt", "textfile", 0},   {"c.xyz", "file", -1},        {"sub", "folder", -1},
      {"Plug.ylo", "object", 0},  // a package is typed by its suffix
  };
  for (const Case &c : cases) {
    t_atom_long err = 99;
    EXPECT_EQ(kind_of(c.name, path_, &err), c.kind) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
  // An unknown pair leaves the out value untouched.
  t_object *o = reinterpret_cast<t_object *>(this);
  EXPECT_NE(filekind_getobj("c.xyz", path_, &o), 0);
  EXPECT_EQ(o, reinterpret_cast<t_object *>(this));
}

TEST_F(FilekindTest, TypesOfAKindInPairOrder) {
  // One entry for each suffix and type pair, so "yolb" appears twice when two pairs of the kind
  // share that type.
  EXPECT_EQ(types_of("patcher"), (std::vector<std::string>{"yolb", "yolb", "TEXT", "JSON"}));
  EXPECT_EQ(types_of("helpfile"), (std::vector<std::string>{"yolb", "TEXT", "JSON"}));
  // Starting values other than zero show that the failing call itself resets the count and the
  // flag.
  t_atom_long n = 5;
  t_fourcc *types = nullptr;
  char alloced = 1;
  EXPECT_EQ(filekind_getfiletypes(gensym("no such kind"), &n, &types, &alloced), -1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(alloced, 0);
  define({S("empty")});
  EXPECT_EQ(filekind_getfiletypes(gensym("empty"), &n, &types, &alloced), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(alloced, 0);
}

TEST_F(FilekindTest, PairsBelongToTheirFirstKind) {
  // The pair is already held by "patcher": the later claim is dropped and the patcher list keeps
  // its four entries.
  filekind_add(gensym("other"), gensym(".yolpat"), gensym("JSON"), ps_);
  EXPECT_EQ(types_of("other"), std::vector<std::string>{"<error>"});  // not even made
  EXPECT_EQ(types_of("patcher").size(), 4u);

  // "fileformat" with a kind: a padded, lower-cased pair that files of that suffix find.
  t_atom args[] = {S(".ZED"), S("ZD"), L(0), S(""), S("zedfile")};
  fileformat_addmessage(nullptr, gensym("fileformat"), 5, args);
  // The repeat must not add a second "ZD  " to the list.
  fileformat_addmessage(nullptr, gensym("fileformat"), 5, args);
  EXPECT_EQ(types_of("zedfile"), std::vector<std::string>{"ZD  "});
  put("q.zed", "anything");
  EXPECT_EQ(kind_of("q.zed", path_), "zedfile");

  yoltest::ConsoleCapture cap;
  filekind_dump();
  ASSERT_GT(cap.count(), 1u);
  EXPECT_EQ(cap.texts()[0], "current kind mappings:");
  EXPECT_TRUE(cap.contains(" suff_.yolpat/type_JSON -> patcher"));
  EXPECT_TRUE(cap.contains(" suff_.zed/type_ZD   -> zedfile"));
}

TEST_F(FilekindTest, DefinedKindClaimsItsParentsFilesInItsFolder) {
  // 257 is 0x101, so keeping the low 8 bits leaves 1.
  define({S("docs"), S("@parent"), S("textfile"), S("@folder"), S("docs"), S("@showextension"), L(257)});
  tree_.dir("docs");
  tree_.dir("other");
  put("docs/a.txt", "x");
  put("other/a.txt", "x");
  // Both files have the same name and type; the folder alone decides between the child kind and
  // its parent.
  EXPECT_EQ(kind_of("a.txt", pathtest::folder_id(tree_.at("docs"))), "docs");
  EXPECT_EQ(kind_of("a.txt", pathtest::folder_id(tree_.at("other"))), "textfile");

  t_filekind *k = filekind_find(gensym("docs"));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->showextension, 1);  // low 8 bits
  EXPECT_STREQ(object_attr_getsym(k, gensym("parent"))->s_name, "textfile");
  EXPECT_STREQ(object_attr_getsym(k, gensym("definedfoldername"))->s_name, "docs");
  EXPECT_STREQ(object_attr_getsym(k, gensym("name"))->s_name, "docs");
  EXPECT_EQ(object_attr_getlong(k, gensym("definedpath")), 0);  // no named folder "docs" in the system
  // Read-only attributes refuse to be set.
  EXPECT_NE(object_attr_setsym(k, gensym("parent"), gensym("patcher")), 0);
  EXPECT_EQ(k->parent, filekind_find(gensym("textfile")));
}

TEST_F(FilekindTest, RedefiningMovesAKindToItsNewParent) {
  define({S("notes"), S("@parent"), S("textfile")});
  // Defining the same kind again must reuse it; a second child entry would make the count 2.
  define({S("notes"), S("@parent"), S("textfile")});
  auto count = [](const std::vector<std::string> &v) { return std::count(v.begin(), v.end(), "notes"); };
  EXPECT_EQ(count(children_of("textfile")), 1);
  define({S("notes"), S("@parent"), S("patcher")});
  EXPECT_EQ(count(children_of("textfile")), 0);
  EXPECT_EQ(count(children_of("patcher")), 1);
  // Unknown parents, itself as parent, empty and non-symbol names change nothing.
  define({S("notes"), S("@parent"), S("nowhere")});
  define({S("notes"), S("@parent"), S("notes")});
  EXPECT_EQ(filekind_find(gensym("notes"))->parent, filekind_find(gensym("patcher")));
  define({S(""), S("@parent"), S("patcher")});
  define({L(3), S("@parent"), S("patcher")});
  // The one child is "notes"; a kind made from the empty or numeric name would raise the count.
  EXPECT_EQ(children_of("patcher").size(), 1u);
  // No arguments and a null list: there is no value to compare, the call just has to return.
  filekind_define(nullptr, gensym("definekind"), 0, nullptr);
}

}  // namespace
