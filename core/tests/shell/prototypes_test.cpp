// Object prototypes: the catalogue of the prototypes folder (names with and without a registered
// suffix, a current-kind file winning over an older one, the first of two older ones staying, files
// outside class folders), the lists, prototypes read as dictionaries and as messages, class folders
// made on demand and rescanned, the folder out of the search path, damaged files, "#XXX".
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/path_internal.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_prototype.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jvalues.h"

namespace {

const char *const kProto = R"({"boxes": [{"box": {"yolclass": "toggle", "patching_rect": [0, 0, 20, 20]}}]})";

yoltest::TempTree &tree() {
  static yoltest::TempTree t("yolproto");
  return t;
}

t_symbol *sym(const char *s) { return gensym(s); }

// The names of a class's prototypes in list order.
std::vector<std::string> names(const char *classname) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  short path = 0;
  std::vector<std::string> out;
  if (prototype_getlist(sym(classname), &path, &n, &av) != 0) return out;
  for (t_atom_long i = 0; i < n; ++i) out.push_back(atom_getsym(av + i)->s_name);
  sysmem_freeptr(av);
  return out;
}
std::string filename(const char *classname, const char *name) {
  char file[YOL_FILENAME_CHARS];
  short path = 0;
  return prototype_pathlookup(sym(classname), sym(name), file, &path) == 0 ? file : "<none>";
}
// The files of a folder in the order the system lists them.
std::vector<std::string> folder_order(const std::string &native) {
  std::vector<std::string> out;
  if (DIR *d = opendir(native.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}
size_t place(const std::vector<std::string> &v, const std::string &s) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

class Prototypes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_init();
    tree().dir("support/object-prototypes/knob");
    tree().file("support/object-prototypes/knob/knob.yolproto", kProto);
    tree().file("support/object-prototypes/knob/knob", "#P toggle 10 10 20;\n");
    tree().file("support/object-prototypes/knob/abstr.yolpat", R"({"patcher": {"boxes": []}})");
    tree().file("support/object-prototypes/knob/picture.bin", std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10));
    tree().dir("support/object-prototypes/dial");
    tree().file("support/object-prototypes/dial/dial.pat", "#P dial 1;\n");
    tree().file("support/object-prototypes/dial/dial.txt", "#P dial 2;\n");
    tree().dir("support/object-prototypes/empty");
    tree().dir("support/object-prototypes/bad");
    tree().file("support/object-prototypes/bad/broken.yolproto", R"({"boxes": [ {"box": )");
    tree().file("support/object-prototypes/bad/truncated.pat", "#P toggle 10 10");
    tree().file("support/object-prototypes/loose.yolproto", kProto);
    tree().dir("support/object-prototypes/lever");
    tree().file("support/object-prototypes/lever/handle.yolproto", kProto);
    for (int i = 0; i < 6; ++i) {
      const std::string k = "support/object-prototypes/k" + std::to_string(i);
      tree().dir(k);
      tree().file(k + "/k" + std::to_string(i), "#P toggle;\n");
      tree().file(k + "/k" + std::to_string(i) + ".yolproto", kProto);
      tree().file(k + "/other.txt", "#P toggle;\n");
    }
    t_fsref ref;
    fsref_fromnative(&ref, tree().at("support").c_str());
    path_addpath(path_fromfsref(&ref), 1, 0);
    char name[YOL_PATH_CHARS] = "abstr.yolpat";
    short path = 0;
    t_fourcc type = 0;
    s_found_before_ = locatefile_extended(name, &path, &type, nullptr, 0) == 0;
    prototype_init5();
  }
  static bool s_found_before_;
  yoltest::ConsoleCapture console;
};
bool Prototypes::s_found_before_ = false;

// One test: the file-format table changes for the rest of the process. Each of the classes k0 ... k5
// holds a text file and a current-kind file of one name and one more file; the system lists them in
// an order of its own, so the classes cover both orders.
TEST_F(Prototypes, NamesFollowTheRegisteredSuffixesAndACurrentKindFileTakesAnOlderOnesPlace) {
  // ".yolproto" is no registered suffix: the file keeps its whole name beside the text file knob.
  std::vector<std::string> listed = names("knob");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"abstr", "knob", "knob.yolproto"}));
  EXPECT_EQ(filename("knob", "knob"), "knob");
  EXPECT_EQ(filename("knob", "knob.yolproto"), "knob.yolproto");

  fileformat_add(sym(".yolproto"), sym("JSON"), 0, sym(""), nullptr);
  for (int i = 0; i < 6; ++i) {
    const std::string k = "k" + std::to_string(i);
    SCOPED_TRACE(k);
    prototype_updatelist(sym(k.c_str()));
    const std::vector<std::string> order = folder_order(tree().at("support/object-prototypes/" + k));
    listed = names(k.c_str());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(filename(k.c_str(), k.c_str()), k + ".yolproto");
    // The record stands where the first of the two was found.
    const size_t first = std::min(place(order, k), place(order, k + ".yolproto"));
    EXPECT_EQ(listed[0] == k, first < place(order, "other.txt"));
  }
  t_dictionary *d = nullptr;
  prototype_updatelist(sym("knob"));
  ASSERT_EQ(prototype_getdictionary(sym("knob"), sym("knob"), &d), 0);
  EXPECT_TRUE(dictionary_hasentry(d, sym("boxes")));
  object_free(d);
}

TEST_F(Prototypes, OfTwoOlderFilesOfOneNameTheFirstFoundStays) {
  const std::vector<std::string> order = folder_order(tree().at("support/object-prototypes/dial"));
  EXPECT_EQ(names("dial"), std::vector<std::string>{"dial"});
  EXPECT_EQ(filename("dial", "dial"), order.at(0));
  t_binbuf *b = nullptr;
  ASSERT_EQ(prototype_getbinbuf(sym("dial"), sym("dial"), &b), 0);
  t_handle h = sysmem_newhandle(0);
  t_atom_long size = 0;
  binbuf_totext(b, h, &size);
  const std::string text(*h, static_cast<size_t>(size));
  EXPECT_NE(text.find(order.at(0) == "dial.pat" ? "dial 1" : "dial 2"), std::string::npos) << text;
  sysmem_freehandle(h);
  object_free(b);
  // An older kind is no dictionary.
  t_dictionary *d = reinterpret_cast<t_dictionary *>(&b);
  EXPECT_EQ(prototype_getdictionary(sym("dial"), sym("dial"), &d), -1);
  EXPECT_EQ(d, nullptr);
}

TEST_F(Prototypes, ListsCountsAndLookups) {
  EXPECT_TRUE(s_found_before_);
  char name[YOL_PATH_CHARS] = "abstr.yolpat";
  short path = 0;
  t_fourcc type = 0;
  EXPECT_NE(locatefile_extended(name, &path, &type, nullptr, 0), 0);  // out of the search path

  short folder = 0;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(prototype_getlist(sym("empty"), &folder, &n, &av), -1);
  EXPECT_NE(folder, 0);  // the folder is set all the same
  EXPECT_EQ(folder, prototype_getpath(sym("empty"), 0));
  folder = 0;
  EXPECT_EQ(prototype_getlist(sym("nosuchclass"), &folder, &n, &av), -1);
  EXPECT_EQ(folder, 0);
  EXPECT_EQ(prototype_count(sym("dial")), 1);
  EXPECT_EQ(prototype_count(sym("empty")), 0);
  EXPECT_EQ(prototype_contains(sym("dial"), sym("dial")), 1);
  EXPECT_EQ(prototype_contains(sym("dial"), sym("knob")), 0);
  EXPECT_EQ(prototype_contains(sym("loose"), sym("loose")), 0);  // a file outside class folders
  EXPECT_EQ(names("loose.yolproto"), std::vector<std::string>{});
  // The caller's array: used when it is large enough.
  t_atom room[1] = {yoltest::L(0)};
  n = 1;
  av = room;
  ASSERT_EQ(prototype_getlist(sym("dial"), &folder, &n, &av), 0);
  EXPECT_EQ(atom_getsym(room), sym("dial"));
  n = 1;
  av = room;
  EXPECT_EQ(prototype_getlist(sym("knob"), &folder, &n, &av), -1);  // two names, room for one
  // Any class, by name; a patcher file of the current format is still of the older kind.
  t_dictionary *d = nullptr;
  const std::string handle = names("lever").at(0);  // with or without its suffix
  EXPECT_EQ(prototype_getdictionary(nullptr, sym(handle.c_str()), &d), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(dictionary_hasentry(d, sym("boxes")));
  object_free(d);
  EXPECT_EQ(prototype_getdictionary(nullptr, sym("abstr"), &d), -1);
  EXPECT_EQ(prototype_getdictionary(nullptr, sym("nobody"), &d), -1);
  t_binbuf *b = nullptr;
  EXPECT_EQ(prototype_getbinbuf(sym("dial"), sym("nobody"), &b), -1);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(prototype_pathlookup(sym("dial"), nullptr, nullptr, &folder), 0);
  EXPECT_EQ(prototype_pathlookup(sym("dial"), sym("nobody"), nullptr, &folder), -1);
  EXPECT_EQ(prototype_pathlookup(sym("nosuchclass"), nullptr, nullptr, &folder), -1);
  EXPECT_TRUE(console.texts().empty());
}

TEST_F(Prototypes, ClassFoldersAreMadeOnDemandAndRescanned) {
  EXPECT_EQ(prototype_getpath(sym("slider"), 0), 0);
  const short made = prototype_getpath(sym("slider"), 1);
  ASSERT_NE(made, 0);
  EXPECT_EQ(names("slider"), std::vector<std::string>{});
  tree().file("support/object-prototypes/slider/wide.txt", "#P slider 1;\n");
  EXPECT_EQ(prototype_count(sym("slider")), 0);  // seen only after a rescan
  prototype_updatelist(sym("slider"));
  EXPECT_EQ(names("slider"), std::vector<std::string>{"wide"});
  prototype_updatelist(sym("fader"));  // makes the folder of a class never seen
  EXPECT_NE(prototype_getpath(sym("fader"), 0), 0);
}

TEST_F(Prototypes, DamagedFilesAnswerTheReadersErrors) {
  std::vector<std::string> listed = names("bad");
  std::sort(listed.begin(), listed.end());
  ASSERT_EQ(listed.size(), 2u);
  const std::string broken = listed[0];  // "broken" or "broken.yolproto"
  t_dictionary *d = nullptr;
  const short folder = prototype_getpath(sym("bad"), 0);
  const t_yol_err reader = dictionary_read("broken.yolproto", folder, &d);
  EXPECT_NE(reader, 0);
  EXPECT_EQ(prototype_getdictionary(sym("bad"), sym(broken.c_str()), &d), reader);
  EXPECT_EQ(d, nullptr);
  t_binbuf *b = nullptr;
  prototype_getbinbuf(sym("bad"), sym("truncated"), &b);  // whatever the reader makes of it
  ASSERT_NE(b, nullptr);
  object_free(b);
}

TEST_F(Prototypes, MessagesToTheSinkDoNothingAndTheOldEntryPointsStayQuiet) {
  t_object *sink = gensym("#XXX")->s_thing;
  ASSERT_NE(sink, nullptr);
  t_atom av[2] = {yoltest::L(1), yoltest::S("x")};
  typedmess(sink, sym("bang"), 0, nullptr);
  typedmess(sink, sym("int"), 1, av);
  typedmess(sink, sym("whatever"), 2, av);
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  char text[] = "#XXX set 1 2; #XXX list 3";
  char *t = text;
  binbuf_text(b, &t, static_cast<t_atom_long>(sizeof text - 1));
  binbuf_eval(b, 0, nullptr, nullptr);
  object_free(b);
  EXPECT_TRUE(console.texts().empty());
  prototype_init();
  prototype_apply();
  EXPECT_EQ(prototype_menulookup(), 0);
  EXPECT_TRUE(console.texts().empty());
  EXPECT_EQ(patcher_prototype(), 0);
  EXPECT_EQ(console.texts(POST_KIND_BUG), std::vector<std::string>{"patcher_prototype: need to do"});
}

}  // namespace
