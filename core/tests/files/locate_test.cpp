// Locating files: path names, the default and search lists, suffix substitution, links, the
// exclusive setting, collectives, and the facts of one file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "locate_fixture.h"
#include "yol/ext_post.h"

using locatetest::kFold;
using locatetest::kJSON;
using locatetest::kText;
using locatetest::kYolb;
using locatetest::LocateTest;
using locatetest::Name;

namespace {

// Passes the full name from path_topathname on, or "?" when that call fails, so a failure shows as
// a wrong name and the unset buffer is never read. The result is copied into a std::string before
// the local array goes away.
std::string kernel_name(short path, const char *name) {
  char out[YOL_PATH_CHARS];
  return path_topathname(path, name, out) == 0 ? out : "?";
}

TEST_F(LocateTest, APathNameIsTakenAsOneAndStopsTheSearchWhenMissing) {
  tree.dir("a/b");
  tree.file("a/b/x.yolpat", "{}");
  // The search folder holds a decoy, y.yolpat, which the missing full name below could wrongly
  // fall back to.
  short s = search("s");
  tree.file("s/y.yolpat", "{}");
  short b = id_of("a/b");

  // The buffer is both input and output: the full name goes in, and after a hit it holds just
  // "x.yolpat", with the folder handed back as an id in path.
  Name n(kernel_name(b, "x.yolpat"));
  short path = 0;
  t_fourcc type = 0;
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, &kJSON, 1), 0);
  EXPECT_EQ(path, b);
  EXPECT_EQ(n.str(), "x.yolpat");
  EXPECT_EQ(type, kJSON);

  // The same last component exists on the search path, but a full name is never looked for there.
  const std::string missing = kernel_name(b, "y.yolpat");
  Name m(missing);
  // The hit above left b's id here, so without the reset the check below could not show that a
  // miss leaves path alone.
  path = 0;
  EXPECT_EQ(locatefile_extended(m.buf, &path, &type, &kJSON, 1), 1);
  EXPECT_EQ(m.str(), missing);
  EXPECT_EQ(path, 0);
  Name plain("y.yolpat");
  // The decoy is found under its plain name, which proves that the miss above came from the full
  // name and not from an unusable file.
  EXPECT_EQ(locatefile_extended(plain.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(path, s);
}

TEST_F(LocateTest, ASuffixIsSubstitutedForTheListedTypes) {
  short s = search("s");
  tree.file("s/foo.yolpat", "{}");
  tree.file("s/bar.yolhelp", "{}");  // a help suffix is never substituted
  // The same lookups run twice and must agree. The first pass has no cache because SetUp freed it;
  // the second builds one, which has to come after the files are made.
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "walked");
    if (cached) path_buildcache();
    // Each lookup gets a new buffer because a hit rewrites it: here "foo" turns into "foo.yolpat",
    // and a reused buffer would no longer test the substitution.
    Name n("foo");
    short path = 0;
    t_fourcc type = 0;
    EXPECT_EQ(locatefile_extended(n.buf, &path, &type, &kJSON, 1), 0);
    EXPECT_EQ(n.str(), "foo.yolpat");
    EXPECT_EQ(path, s);
    EXPECT_EQ(type, kJSON);

    Name h("bar");
    EXPECT_EQ(locatefile_extended(h.buf, &path, &type, &kJSON, 1), 1);
    EXPECT_EQ(h.str(), "bar");
    // A count of -1 is no list at all: nothing is substituted.
    Name any("foo");
    EXPECT_EQ(locatefile_extended(any.buf, &path, &type, &kJSON, -1), 1);
    EXPECT_EQ(any.str(), "foo");
  }
}

// The file same.txt lies in both folders, so the id that comes back shows which was tried first;
// only.txt lies just in the search folder and shows that the lookup goes on past the default
// folder.
TEST_F(LocateTest, TheDefaultFolderComesBeforeTheSearchPath) {
  short d = default_folder("d");
  search("s");
  tree.file("d/same.txt");
  tree.file("s/same.txt");
  tree.file("s/only.txt");
  short path = 0;
  t_fourcc type = 0;
  Name n("same.txt");
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(path, d);
  // The type is filled in even though no type list was passed.
  EXPECT_EQ(type, kText);
  Name l("same.txt");
  EXPECT_EQ(locatefilelist(l.buf, &path, &type, &kText, 1), 0);
  EXPECT_EQ(path, d);
  Name o("only.txt");
  EXPECT_EQ(locatefilelist(o.buf, &path, &type, &kText, 1), 0);
  EXPECT_EQ(path, id_of("s"));
  Name none("nothing.txt");
  EXPECT_EQ(locatefile_extended(none.buf, &path, &type, nullptr, 0), 1);
}

TEST_F(LocateTest, LinksAreFollowedOnlyByTheExtendedSearch) {
  search("s");
  tree.dir("elsewhere");
  tree.file("elsewhere/target.txt", "hello");
  tree.file("elsewhere/patch.pat", "max v2;");
  tree.link("s/link.txt", tree.at("elsewhere/target.txt"));
  tree.link("s/plink.pat", tree.at("elsewhere/patch.pat"));
  // This folder is on no list, so getting its id back can only mean that the link was followed.
  short elsewhere = id_of("elsewhere");

  short path = 0;
  t_fourcc type = 0;
  Name n("link.txt");
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, &kText, 1), 0);
  EXPECT_EQ(n.str(), "target.txt");
  EXPECT_EQ(path, elsewhere);

  Name pl("link.txt");
  EXPECT_EQ(locatefile_pathlist(g_path_pathlist_search, pl.buf, &path, &type, &kText, 1), 0);
  EXPECT_EQ(pl.str(), "target.txt");
  EXPECT_EQ(path, elsewhere);

  Name l("link.txt");
  // The target's type would fit the list, so the miss is due to the link itself, and the name
  // stays as it was passed.
  EXPECT_EQ(locatefilelist(l.buf, &path, &type, &kText, 1), 1);
  EXPECT_EQ(l.str(), "link.txt");
  Name p("plink.pat");
  short binary = -1;
  EXPECT_EQ(locatefile(p.buf, &path, &binary), 1);
  Name t("link.txt");
  EXPECT_EQ(locatefiletype(t.buf, &path, 0, 0), 1);
}

// Folder a is tried first, since search() appends. Its link leads to x.ylb, whose type is not the
// wanted one. If that target name stayed in the buffer, folder b would be asked for "x.ylb" and
// its x.txt would be missed.
TEST_F(LocateTest, AMissAfterFollowingALinkLeavesTheNameForTheNextFolder) {
  search("a");
  short b = search("b");
  tree.dir("elsewhere");
  // The length is given because the literal holds zero bytes: 1 + 3 + 1 + 4 = 9. Without it the
  // string would end after the first byte. The escape \x70 ends at the "r", which is no hex digit.
  bytes("elsewhere/x.ylb", std::string("\x02\0\0\0\x70rest", 9));
  tree.link("a/x.txt", tree.at("elsewhere/x.ylb"));  // resolves to a file of another type
  tree.file("b/x.txt", "text");
  short path = 0;
  t_fourcc type = 0;
  Name n("x.txt");
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, &kText, 1), 0);
  EXPECT_EQ(n.str(), "x.txt");
  EXPECT_EQ(path, b);
}

TEST_F(LocateTest, PatcherFilesAndTypesAndCreators) {
  short s = search("s");
  bytes("s/old.pat", std::string("\x02\0\0\0\x70rest", 9));
  tree.file("s/text.pat", "max v2;");
  // The data starts with a zero byte, so without the length of 4 the file would be empty.
  bytes("s/typed.bin", std::string("\0\x01\xfe\xff", 4));  // no sniffer knows it
  t_fileinfo info = {static_cast<t_int32>(YOL_FOURCC('D', 'A', 'T', 'A')),
                     static_cast<t_int32>(YOL_FOURCC('M', 'E', '!', '!')), 0, 0};
  // The file must exist before its type and creator can be set, and the locatefiletype checks
  // below rest on this call, hence the ASSERT.
  ASSERT_EQ(path_setfileinfo("typed.bin", s, &info), 0);
  short path = 0, binary = -1;
  Name o("old.pat");
  EXPECT_EQ(locatefile(o.buf, &path, &binary), 0);
  EXPECT_EQ(path, s);
  EXPECT_EQ(binary, 1);
  Name t("text.pat");
  EXPECT_EQ(locatefile(t.buf, &path, &binary), 0);
  EXPECT_EQ(binary, 0);
  EXPECT_EQ(isyolfile("old.pat", s, &binary), 0);
  EXPECT_EQ(binary, 1);
  // The answer is -1 both for a file that is no patcher and, on the next line, for a missing one;
  // the caller cannot tell them apart by it.
  EXPECT_EQ(isyolfile("typed.bin", s, &binary), -1);
  EXPECT_EQ(isyolfile("gone.pat", s, &binary), -1);

  // A type the file carries stands (the file-type service knows nothing better); a creator must
  // match when given.
  Name d("typed.bin");
  EXPECT_EQ(locatefiletype(d.buf, &path, YOL_FOURCC('D', 'A', 'T', 'A'), YOL_FOURCC('M', 'E', '!', '!')), 0);
  EXPECT_EQ(locatefiletype(d.buf, &path, YOL_FOURCC('D', 'A', 'T', 'A'), YOL_FOURCC('o', 't', 'h', 'r')), 1);
  EXPECT_EQ(locatefiletype(d.buf, &path, kText, 0), 1);
  t_fourcc type = 0;
  EXPECT_EQ(getfiletype("text.pat", s, &type), 0);
  EXPECT_EQ(type, kText);
}

TEST_F(LocateTest, TheExclusiveSettingSearchesOnlyCollectivesAndTheSupportList) {
  search("s");
  tree.file("s/patch.pat", "max v2;");
  tree.file("s/note.txt");
  // This is a global that outlives the test; TearDown sets it back to 0.
  g_collective_exclusive = 1;
  yoltest::ConsoleCapture cap;
  short path = 0, binary = 0;
  t_fourcc type = 0;
  Name n("note.txt");
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, nullptr, 0), 1);
  EXPECT_TRUE(cap.contains("note.txt: no such file in collective"));
  Name p("patch.pat");
  EXPECT_EQ(locatefile(p.buf, &path, &binary), 1);
  EXPECT_TRUE(cap.contains("patch.pat: can't find in collective"));
  // Drops the two messages above, so that the zero count shows locatefiletype misses silently and
  // the later list holds just the one error.
  cap.clear();
  EXPECT_EQ(locatefiletype(n.buf, &path, 0, 0), 1);
  EXPECT_EQ(cap.count(), 0u);
  // Handing over the search list explicitly does not help: s/note.txt is in it and still is not
  // found.
  EXPECT_EQ(locatefile_pathlist(g_path_pathlist_search, n.buf, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"note.txt: no such file in collective"});

  short support = pathtest::folder_id(tree.dir("support"));
  path_build(&g_path_pathlist_support, support, 0);
  tree.file("support/note.txt");
  // The misses left "note.txt" in the buffer, so it can be used again. The hit comes from the
  // support folder, though s holds a file of the same name.
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(path, support);
}

// A stand-in collective holding "in.yolpat" (id 7): records what it is asked.
std::vector<std::string> s_asked;
short fake_filesearch(const char *name, short *path_out, t_fourcc *type_out, const t_fourcc *, short) {
  // Recorded before the comparison, so names that miss are seen as well.
  s_asked.push_back(name);
  if (std::string(name) != "in.yolpat") return 1;
  *path_out = 7;
  *type_out = kJSON;
  return 0;
}
// Sets the type alone; the other fields stay as the caller had them.
short fake_gettype(const char *name, short, t_fileinfo *info) {
  if (std::string(name) != "in.yolpat") return -1;
  info->type = static_cast<t_int32>(kJSON);
  return 0;
}
// A value other than 0, so that a result of 3 shows this hook was asked.
short fake_sourcetype(const char *, short) { return 3; }

TEST_F(LocateTest, CollectivesAreAskedBeforeTheFolders) {
  t_locate_collectivehooks hooks = {fake_filesearch, fake_gettype, fake_sourcetype};
  locate_setcollectivehooks(&hooks);
  // The record is a global and keeps its entries between tests and lookups, so it is emptied
  // before each sequence that is checked.
  s_asked.clear();
  search("s");
  tree.file("s/in.yolpat", "{}");
  short path = 0;
  t_fourcc type = 0;
  Name n("in");
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, &kJSON, 1), 0);
  EXPECT_EQ(path, 7);
  EXPECT_EQ(n.str(), "in.yolpat");
  // The name is asked as given first, then with the suffix for the listed type. The folder s also
  // holds in.yolpat, so the id 7 above shows that the collective won.
  EXPECT_EQ(s_asked, (std::vector<std::string>{"in", "in.yolpat"}));

  // A full name that does not exist is asked of the collectives by its last component only.
  s_asked.clear();
  Name full("Root:/no/such/folder/in.yolpat");
  EXPECT_EQ(locatefile_extended(full.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(s_asked, (std::vector<std::string>{"in.yolpat"}));
  s_asked.clear();
  Name other("Root:/no/such/folder/other.yolpat");
  EXPECT_EQ(locatefile_extended(other.buf, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(other.str(), "Root:/no/such/folder/other.yolpat");

  EXPECT_EQ(path_exists(7, "in.yolpat"), 1);
  EXPECT_EQ(path_exists(7, "out.yolpat"), 0);
  EXPECT_EQ(getfiletype("in.yolpat", 7, &type), 0);
  EXPECT_EQ(path_fileisresource("in.yolpat", 7), 3);
  // Same name, different id: the folder id, not the name, decides whether the collective's hook
  // answers.
  EXPECT_EQ(path_fileisresource("in.yolpat", id_of("s")), 0);
}

TEST_F(LocateTest, FactsOfFoldersLinksAndPackages) {
  short root = pathtest::folder_id(tree.at());
  tree.dir("folder");
  tree.dir("thing.app/Contents");
  tree.file("plain.txt");
  tree.link("link.txt", tree.at("plain.txt"));
  // The target is never made. The lookup still succeeds with the alias flag, as the facts are
  // those of the link itself.
  tree.link("dangling.txt", tree.at("nowhere.txt"));
  struct Case {
    const char *name;
    short answer;
    t_int32 flags;
  } const cases[] = {
      {"folder", 0, PATH_FILEINFO_FOLDER},
      {"thing.app", 0, PATH_FILEINFO_FOLDER | PATH_FILEINFO_PACKAGE},
      {"plain.txt", 0, 0},
      {"link.txt", 0, PATH_FILEINFO_ALIAS},
      {"dangling.txt", 0, PATH_FILEINFO_ALIAS},
      {"missing.txt", -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_fileinfo info = {0, 0, 0x1234, 0};
    ASSERT_EQ(path_fileinfo(c.name, root, &info), c.answer);
    // After a miss the flags mean nothing, so that row ends here.
    if (c.answer) continue;
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(info.unused, 0x1234);  // never written
  }
  t_fileinfo info;
  ASSERT_EQ(path_fileinfo("folder", root, &info), 0);
  EXPECT_EQ(static_cast<t_fourcc>(info.type), kFold);
  ASSERT_EQ(path_fileinfo("plain.txt", root, &info), 0);
  EXPECT_EQ(static_cast<t_fourcc>(info.type), kText);
  EXPECT_EQ(path_exists(root, "plain.txt"), 1);
  EXPECT_EQ(path_exists(root, "missing.txt"), 0);
  EXPECT_EQ(path_exists(id_of("folder"), ""), 1);
  ASSERT_EQ(path_fileinfo("", id_of("folder"), &info), 0);  // the folder itself
  EXPECT_EQ(info.flags, PATH_FILEINFO_FOLDER);
  EXPECT_EQ(static_cast<t_fourcc>(info.type), kFold);
  // With 0 as the folder id, the full name alone says where to look.
  EXPECT_EQ(path_exists(0, kernel_name(root, "plain.txt").c_str()), 1);
  EXPECT_EQ(path_exists(0, kernel_name(root, "missing.txt").c_str()), 0);
}

TEST_F(LocateTest, ResolvingFollowsLinksToTheirTargets) {
  short root = pathtest::folder_id(tree.at());
  tree.dir("sub");
  tree.file("sub/file.txt");
  tree.link("flink", tree.at("sub/file.txt"));
  tree.link("dlink", tree.at("sub"));
  tree.link("chain", tree.at("flink"));
  short sub = id_of("sub");
  // A file comes back as its folder's id plus its last component; a folder comes back as its own
  // id plus an empty name. The chain row takes two hops, flink and then sub/file.txt. A miss
  // leaves both name and path unchanged.
  struct Case {
    const char *name;
    short answer;
    short path;
    const char *out;
  } const cases[] = {
      {"flink", 0, sub, "file.txt"}, {"chain", 0, sub, "file.txt"}, {"dlink", 0, sub, ""},
      {"sub", 0, sub, ""},           {"missing", -1, 0, "missing"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Name n(c.name);
    // Fresh for each row, otherwise the missing row would see the id left by the row before it.
    short path = 0;
    EXPECT_EQ(path_resolvefile(n.buf, root, &path), c.answer);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(n.str(), c.out);
  }
  Name full(kernel_name(root, "flink"));
  short path = 0;
  EXPECT_EQ(path_resolvefile(full.buf, 0, &path), 0);
  EXPECT_EQ(path, sub);
  EXPECT_EQ(full.str(), "file.txt");
}

TEST_F(LocateTest, OneIdPerFolderWhateverTheName) {
  // Folders are known by device and inode: another spelling or a link to the same folder gets
  // the folder's own id, and a folder made anew in its place is a new folder.
  short a = pathtest::folder_id(tree.dir("a"));
  tree.link("alias", tree.at("a"));
  EXPECT_EQ(pathtest::folder_id(tree.at("alias")), a);
  EXPECT_EQ(pathtest::folder_id(tree.at("a/../a/.")), a);
  short p = 0;
  EXPECT_EQ(path_getpath(pathtest::folder_id(tree.at()), "alias", &p), 0);
  EXPECT_EQ(p, a);
  // A folder made after another has gone may reuse its inode: it is still a folder of its own.
  tree.dir("b");
  // The id must be taken while the folder exists, and rmdir works only because the folder is
  // empty.
  short b = pathtest::folder_id(tree.at("b"));
  ASSERT_EQ(rmdir(tree.at("b").c_str()), 0);
  // Made right after the removal, to give the file system the chance to hand out b's inode again.
  // A match on device and inode alone would then return b's id.
  short c = pathtest::folder_id(tree.dir("c"));
  EXPECT_NE(c, 0);
  EXPECT_NE(c, b);
  t_fsref ref;
  // Turning the id back into a name shows that it leads to c and not to the removed folder.
  ASSERT_EQ(path_tofsref(c, nullptr, &ref), 0);
  EXPECT_EQ(std::string(ref.fs_path), tree.at("c"));
}

}  // namespace
