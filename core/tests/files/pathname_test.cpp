// Path names: conversions between name styles and types, splitting and joining names, and full
// names of files named by a path id and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/path_internal.h"
#include "path_fixture.h"
#include "yol/ext_charset.h"
#include "yol/ext_sysmem.h"

using pathtest::folder_id;
using pathtest::TempTree;

namespace {

// The buffer starts as "junk", so a call that fails without clearing it yields "junk" here, not
// "". That is what gives meaning to the later checks that a failed conversion answers an empty
// name. The status is dropped unless err is passed.
std::string conform(const std::string &src, t_atom_long style, t_atom_long type, short *err = nullptr) {
  char out[YOL_PATH_CHARS];
  strcpy(out, "junk");
  short e = path_nameconform(src.c_str(), out, style, type);
  if (err) *err = e;
  return out;
}

// Pinning the boot volume to "Boot" before each test keeps expected names such as "Boot:/Users/x"
// independent of the machine. The name is global state, so TearDown passes null again after each
// test.
class PathNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { path_init(); }
  void SetUp() override { path_setbootname("Boot"); }
  void TearDown() override { path_setbootname(nullptr); }
  TempTree tree;
};

// The full name of a native path (the boot volume then the path).
std::string full(const std::string &native) { return "Boot:" + native; }

}  // namespace

TEST_F(PathNames, ConformBetweenStylesAndTypes) {
  struct Case {
    const char *src;
    t_atom_long style, type;
    const char *want;
  };
  // The volume decides the native form: "Disk" is not the boot volume, so it becomes
  // "/Volumes/Disk/a/b", while "Boot:/Users/x" loses its volume and becomes "/Users/x". In colon
  // style a native path is marked by a leading "^", which also reads back as the boot volume.
  const Case cases[] = {
      {"Disk:/a/b", YOL_NAMESTYLE_COLON, YOL_NAMETYPE_SEPARATORS, "Disk:a:b"},
      {"Disk:/a/b", YOL_NAMESTYLE_BACKSLASH, YOL_NAMETYPE_SEPARATORS, "Disk:\\a\\b"},
      {"Disk:a:b", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SEPARATORS, "Disk:/a/b"},
      {"Disk/a/b", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SEPARATORS, "Disk:/a/b"},  // no colon: still a volume
      {"C:\\x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SEPARATORS, "C:/x"},
      {"Disk:/a/b", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT, "/Volumes/Disk/a/b"},
      {"Disk:/a/b", YOL_NAMESTYLE_COLON, YOL_NAMETYPE_NATIVE, "^:Volumes:Disk:a:b"},
      {"Boot:/Users/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT, "/Users/x"},
      {"Boot:/", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT, "/"},
      {"/Users/x", YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE, "Boot:/Users/x"},
      {"/Users/x", YOL_NAMESTYLE_NATIVE, YOL_NAMETYPE_ABSOLUTE, "Boot:/Users/x"},
      {"/", YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE, "Boot:/"},
      {"^:Users:x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_ABSOLUTE, "Boot:/Users/x"},
      {"/Users/x", YOL_NAMESTYLE_COLON, YOL_NAMETYPE_BOOT, "^:Users:x"},
      {"/Users/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT, "/Users/x"},
      {"/Volumes/Disk/a/b", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SEPARATORS, "Disk:/a/b"},
      {"/Volumes/Disk//a", YOL_NAMESTYLE_COLON, YOL_NAMETYPE_ABSOLUTE, "Disk:a"},
      {"Disk:/a/b", YOL_NAMESTYLE_SLASH, 9, "Disk:/a/b"},  // unknown type: as type 0
      {"Disk:a:b", 7, YOL_NAMETYPE_SEPARATORS, "Disk:/a/b"},   // unknown style: slash
      {"Hv9:/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SUPPORT, "Hv9:/x"},
      {"", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SEPARATORS, ""},
  };
  for (const Case &c : cases) {
    // Success is 0, so a start value of -9 shows up a status that was never set.
    short err = -9;
    EXPECT_EQ(conform(c.src, c.style, c.type, &err), c.want) << c.src << " style " << c.style << " type " << c.type;
    EXPECT_EQ(err, 0) << c.src;
  }
  // Source and destination are one buffer here, so the conversion may not lose source characters
  // it has yet to read when it writes the result.
  char out[YOL_PATH_CHARS] = "Disk:/a/b";
  ASSERT_EQ(path_nameconform(out, out, YOL_NAMESTYLE_COLON, YOL_NAMETYPE_SEPARATORS), 0);  // in place
  EXPECT_STREQ(out, "Disk:a:b");
  EXPECT_EQ(path_nameconform(nullptr, out, 3, 0), -1);
  EXPECT_EQ(path_nameconform("a", nullptr, 3, 0), -1);
  short err = 0;
  // An application-relative name has no support form here, so the call answers -1 and leaves an
  // empty name, not the seeded "junk".
  EXPECT_EQ(conform(":x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SUPPORT, &err), "");
  EXPECT_EQ(err, -1);
}

TEST_F(PathNames, NativePathsRoundTripThroughTheKernelForm) {
  // The root alone, a name with a space and a name with a two-byte UTF-8 character must all come
  // back byte for byte.
  for (const char *native : {"/", "/home/u/a file.txt", "/opt/caf\xC3\xA9"}) {
    std::string kernel = conform(native, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(kernel.rfind("Boot:/", 0), 0u) << kernel;
    EXPECT_EQ(conform(kernel, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT), native);
  }
  // Another volume goes out and comes back the same way.
  EXPECT_EQ(conform(conform("Disk:/a", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT), YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE),
            "Disk:/a");
}

TEST_F(PathNames, LongInputsAreCutTo2047Characters) {
  std::string longname = "Disk:/" + std::string(3000, 'a');
  std::string longboot = "/Volumes/" + std::string(3000, 'v') + "/x";
  // In colon style the long name is "Disk:" and 3000 letters, 3005 characters, so exactly 2047
  // remain. The other two inputs have an oversized volume name or nothing but separators, and for
  // them only the upper bound is checked.
  for (t_atom_long type : {0, 1, 3, 5}) {
    EXPECT_EQ(conform(longname, YOL_NAMESTYLE_COLON, type).size(), 2047u) << type;
    EXPECT_LE(conform(longboot, YOL_NAMESTYLE_SLASH, type).size(), 2047u) << type;
    EXPECT_LE(conform(std::string(3000, '/'), YOL_NAMESTYLE_SLASH, type).size(), 2047u) << type;
  }
}

// The base of relative names is the folder that holds demo.app, here "App", and the support folder
// is "Halvane" inside it. Both are found from the bundle path, so the tree must exist before the
// bundle is set.
TEST_F(PathNames, RelativeAndSupportNamesFollowTheApplication) {
  tree.dir("App/demo.app/Contents/MacOS");
  tree.dir("App/Halvane/externals");
  tree.file("App/demo.app/Contents/MacOS/demo");
  t_fileref self;
  char exe[YOL_PATH_CHARS];
  // The real executable's path is saved before the bundle is changed, because the bundle setting
  // outlives this test.
  fileref_fromapp(&self);
  ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, exe, sizeof exe), 0);
  // A destructor does the restoring so that it also runs when a failed ASSERT returns early. It
  // keeps only a pointer to exe, which is declared earlier in the same scope and so outlives it.
  struct Restore {
    const char *exe;
    ~Restore() {
      path_setappbundle(exe);
      path_setuplists(0);
    }
  } restore{exe};
  ASSERT_EQ(path_setappbundle(tree.at("App/demo.app").c_str()), 0);
  path_setuplists(0);
  std::string app = full(tree.at("App"));
  std::string sup = full(tree.at("App/Halvane"));

  EXPECT_EQ(conform("./patches/p1", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_ABSOLUTE), app + "/patches/p1");
  EXPECT_EQ(conform(":patches:p1", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_ABSOLUTE), app + "/patches/p1");
  EXPECT_EQ(conform(app + "/patches/p1", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_APPRELATIVE), "./patches/p1");
  EXPECT_EQ(conform(app + "/patches/p1", YOL_NAMESTYLE_COLON, YOL_NAMETYPE_APPRELATIVE), ":patches:p1");
  EXPECT_EQ(conform("./a", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_APPRELATIVE), "./a");
  // The boot type gives a native path without "Boot:", hence the comparison with tree.at and not
  // with app.
  EXPECT_EQ(conform("./a", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT), tree.at("App") + "/a");
  short err = 0;
  EXPECT_EQ(conform("/elsewhere/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_APPRELATIVE, &err), "");
  EXPECT_EQ(err, -1);
  // Although the support folder lies under the application's folder, a support name is not turned
  // into a relative one.
  EXPECT_EQ(conform("Hv9:/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_APPRELATIVE, &err), "");
  EXPECT_EQ(err, -1);

  // The support prefix matches in either case, and the next line shows that the slash after its
  // colon may be left out.
  EXPECT_EQ(conform("hv9:/externals", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_ABSOLUTE), sup + "/externals");
  EXPECT_EQ(conform("Hv9:externals", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT), tree.at("App/Halvane") + "/externals");
  EXPECT_EQ(conform(sup + "/externals/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SUPPORT), "Hv9:/externals/x");
  EXPECT_EQ(conform(tree.at("App/Halvane/e"), YOL_NAMESTYLE_COLON, YOL_NAMETYPE_SUPPORT), "Hv9:e");
  EXPECT_EQ(conform("/elsewhere/x", YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_SUPPORT, &err), "");
  EXPECT_EQ(err, -1);

}

TEST_F(PathNames, SplittingAndJoining) {
  struct Split {
    const char *name, *folder, *file, *last, *after;
  };
  // The functions differ at the edges. For "a/b/" the split and the last name ignore the final
  // separator and give "b", but the text after the last separator is empty. A bare "file" lands in
  // the folder part, and "/file" comes back whole from path_namefrompathname.
  const Split cases[] = {
      {"Disk:/a/b", "Disk:/a", "b", "b", "b"},
      {"a/b/", "a", "b", "b", ""},
      {"file", "file", "", "file", "file"},
      {"file/", "file", "", "file", ""},
      {"/file", "", "file", "file", "/file"},
      {"a:b\\c", "a:b", "c", "c", "c"},
      {"", "", "", "", ""},
  };
  for (const Split &c : cases) {
    char folder[YOL_PATH_CHARS], file[YOL_PATH_CHARS], last[YOL_PATH_CHARS], after[YOL_PATH_CHARS];
    path_splitnames(c.name, folder, file);
    path_lastname(c.name, last);
    path_namefrompathname(c.name, after);
    EXPECT_STREQ(folder, c.folder) << c.name;
    EXPECT_STREQ(file, c.file) << c.name;
    EXPECT_STREQ(last, c.last) << c.name;
    EXPECT_STREQ(after, c.after) << c.name;
  }

  struct Style {
    const char *name;
    short style;
    char sep;
  };
  // Style and separator are decided separately: "a\\b/c" has style 3 because it holds a slash, yet
  // its separator is the backslash that comes first. In "Disk:/a" the slash wins although the
  // colon comes first.
  const Style styles[] = {{"a\\b", -1, '\\'}, {"C:\\x", 4, ':'}, {"Disk:/a", 3, '/'}, {"Disk:a", 2, ':'},
                          {"a/b:c", 3, '/'},  {"plain", -1, 0},  {"a\\b/c", 3, '\\'}};
  for (const Style &s : styles) {
    EXPECT_EQ(path_getstyle(s.name), s.style) << s.name;
    EXPECT_EQ(path_getseparator(s.name), s.sep) << s.name;
  }

  // Starting at 9 proves that kind is written even for a name that is not relative, where it must
  // become 0.
  short kind = 9;
  EXPECT_EQ(path_nameisrelative(":a", &kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(path_nameisrelative(".\\a", &kind), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(path_nameisrelative("a:b", &kind), 0);
  EXPECT_EQ(kind, 0);

  struct Seps {
    const char *name;
    short has;
    char flag;
  };
  // The flag is narrower than the result: "a/b" has a separator but leaves the flag 0, while a
  // colon, a backslash, a leading slash or a leading "./" sets it to 1.
  const Seps seps[] = {{"plain", 0, 0}, {"a/b", 1, 0}, {"a:b", 1, 1}, {"a\\b", 1, 1}, {"/a", 1, 1}, {"./a", 1, 1}};
  for (const Seps &s : seps) {
    char flag = 7;
    EXPECT_EQ(path_namehasseparators(s.name, &flag), s.has) << s.name;
    EXPECT_EQ(flag, s.flag) << s.name;
  }

  char buf[YOL_PATH_CHARS] = "Disk:a";
  path_finalseparator(buf, YOL_NAMESTYLE_COLON);
  EXPECT_STREQ(buf, "Disk:a:");
  // Any separator already at the end is enough, so asking for a slash after "Disk:a:" adds
  // nothing.
  path_finalseparator(buf, YOL_NAMESTYLE_SLASH);
  EXPECT_STREQ(buf, "Disk:a:");
  strcpy(buf, "x");
  path_finalseparator(buf, YOL_NAMESTYLE_BACKSLASH);
  EXPECT_STREQ(buf, "x\\");
  path_finalseparator(nullptr, 3);

  path_concat(buf, "Disk:/a", "f", '/');
  EXPECT_STREQ(buf, "Disk:/a/f");
  // A folder that already ends in the separator gets no second one. An empty folder still gets
  // one, so the last case gives ":f".
  path_concat(buf, "Disk:/", "f", '/');
  EXPECT_STREQ(buf, "Disk:/f");
  path_concat(buf, "", "f", ':');
  EXPECT_STREQ(buf, ":f");
}

TEST_F(PathNames, FullNamesOfFilesAndBack) {
  tree.dir("docs/sub");
  tree.file("docs/note.txt");
  // The link's target runs through "sub/..", so resolving it must follow the link and also fold
  // the "..".
  tree.link("docs/alias.txt", tree.at("docs/sub/../note.txt"));
  tree.dir("docs/bundle.pkg");
  short docs = folder_id(tree.at("docs"));
  short sub = folder_id(tree.at("docs/sub"));
  char name[YOL_PATH_CHARS];

  ASSERT_EQ(path_topathname(docs, "note.txt", name), 0);
  EXPECT_EQ(std::string(name), full(tree.at("docs/note.txt")));
  // An empty file name stands for the folder itself.
  ASSERT_EQ(path_topathname(docs, "", name), 0);
  EXPECT_EQ(std::string(name), full(tree.at("docs")));
  // path_topathname wants an existing file, whereas path_topotentialname builds the name of one
  // still to be created.
  EXPECT_NE(path_topathname(docs, "new.txt", name), 0);
  ASSERT_EQ(path_topotentialname(docs, "new.txt", name, 0), 0);
  EXPECT_EQ(std::string(name), full(tree.at("docs/new.txt")));
  EXPECT_NE(path_topathname(-32000, "", name), 0);

  short path = 0;
  char file[YOL_PATH_CHARS] = "junk";
  ASSERT_EQ(path_frompathname(full(tree.at("docs/note.txt")).c_str(), &path, file), 0);
  EXPECT_EQ(path, docs);
  EXPECT_STREQ(file, "note.txt");
  ASSERT_EQ(path_frompathname(full(tree.at("docs/sub")).c_str(), &path, file), 0);  // a folder: itself
  EXPECT_EQ(path, sub);
  EXPECT_STREQ(file, "");
  // The answer names the link's target, note.txt, not alias.txt.
  ASSERT_EQ(path_frompathname(tree.at("docs/alias.txt").c_str(), &path, file), 0);  // native form too
  EXPECT_EQ(path, docs);
  EXPECT_STREQ(file, "note.txt");
  EXPECT_EQ(path_frompathname(full(tree.at("docs/new.txt")).c_str(), &path, file), -1);

  ASSERT_EQ(path_frompotentialpathname(full(tree.at("docs/new.txt")).c_str(), &path, file), 0);
  EXPECT_EQ(path, docs);
  EXPECT_STREQ(file, "new.txt");
  // Only the last part may be missing: "new.txt" in docs was accepted above, but the folder
  // "nowhere" does not exist.
  EXPECT_EQ(path_frompotentialpathname(full(tree.at("nowhere/new.txt")).c_str(), &path, file), -1);

  t_pathobject po;
  // A path object stands for a folder, so a file's name is refused.
  EXPECT_EQ(pathobject_fromstring(&po, full(tree.at("docs/note.txt")).c_str()), -1);
  ASSERT_EQ(pathobject_fromstring(&po, full(tree.at("docs/sub")).c_str()), 0);
  // The id equals the one folder_id gave, so a folder keeps one id however it is reached.
  EXPECT_EQ(pathobject_genpath(&po), sub);
  ASSERT_EQ(pathobject_tostring(&po, name), 0);
  EXPECT_EQ(std::string(name), full(tree.at("docs/sub")));
  char last[YOL_PATH_CHARS] = "";
  pathobject_getname(&po, last);
  EXPECT_STREQ(last, "sub");

  t_fileref fr;
  // With path id 0 the name carries the whole location; with a folder's id, as below, a plain file
  // name is enough.
  ASSERT_EQ(fileref_frompath(&fr, 0, full(tree.at("docs/note.txt")).c_str()), 0);
  EXPECT_EQ(std::string(fr.fr_name->s_name), "note.txt");
  ASSERT_EQ(fileref_frompath(&fr, docs, "note.txt"), 0);
  ASSERT_EQ(fileref_tostring(&fr, name), 0);
  EXPECT_EQ(std::string(name), full(tree.at("docs/note.txt")));
  ASSERT_EQ(pathname_fromfsref(&path, file, &fr.fr_ref), 0);
  EXPECT_EQ(path, docs);
  EXPECT_STREQ(file, "note.txt");

  // The call allocates the UTF-16 name and the caller frees it with sysmem_freeptr. Its length
  // matches the native path, so "Boot:" is not part of it.
  unsigned short *u = nullptr;
  t_atom_long len = 0;
  ASSERT_EQ(path_topotentialunicodename(docs, "note.txt", &u, &len), 0);
  EXPECT_EQ(len, (t_atom_long)tree.at("docs/note.txt").size());
  ASSERT_EQ(path_fromunicodepathname(u, &path, file, 1), 0);
  EXPECT_EQ(path, docs);
  EXPECT_STREQ(file, "note.txt");
  sysmem_freeptr(u);
  EXPECT_EQ(path_topotentialunicodename(docs, "note.txt", nullptr, &len), -1);
}

// A final name that may not exist yet goes to a file-name buffer of YOL_FILENAME_CHARS bytes: a
// longer one fails with an empty name, through the UTF-16 call too.
TEST_F(PathNames, PotentialNamesLongerThanAFileNameFail) {
  tree.dir("docs");
  const short docs = folder_id(tree.at("docs"));
  // The lengths are the longest that fits beside its zero byte, one more than that, and 1983, far
  // beyond a file name but still under the 2047-character cut if the folder part takes no more
  // than 64.
  for (size_t n : {size_t{YOL_FILENAME_CHARS - 1}, size_t{YOL_FILENAME_CHARS}, size_t{2047 - 64}}) {
    SCOPED_TRACE(n);
    const std::string name = full(tree.at("docs/" + std::string(n, 'n')));
    const bool fits = n < YOL_FILENAME_CHARS;
    for (int unicode = 0; unicode < 2; ++unicode) {
      short path = 0;
      // In a heap block of exactly this size, a write past the end is something a memory checker
      // can catch.
      auto *file = static_cast<char *>(sysmem_newptr(YOL_FILENAME_CHARS));  // the size the header promises
      std::strcpy(file, "junk");
      short err;
      if (unicode) {
        unsigned short *u = charset_utf8tounicode(name.c_str(), nullptr);
        ASSERT_NE(u, nullptr);
        err = path_fromunicodepathname(u, &path, file, 0);
        sysmem_freeptr(u);
      } else {
        err = path_frompotentialpathname(name.c_str(), &path, file);
      }
      EXPECT_EQ(err, fits ? 0 : -1);
      // After a failure the seeded "junk" must be gone, so a caller never sees a stale or
      // half-copied name.
      EXPECT_EQ(std::string(file), fits ? std::string(n, 'n') : std::string());
      if (fits) {
        EXPECT_EQ(path, docs);
      }
      sysmem_freeptr(file);
    }
  }
}
