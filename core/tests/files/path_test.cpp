// Path ids: one id per folder, the table's growth, lookups, subfolders and parents, folder
// records and file references.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/path_internal.h"
#include "path_fixture.h"
#include "yol/ext_symbol.h"

using pathtest::folder_id;
using pathtest::TempTree;

namespace {

// The path table belongs to the whole process and no test empties it, so ids and slots from one
// test are still there in the next. The tests therefore measure growth against
// path_tablemaxindex() and never expect a fixed slot number. GoogleTest makes a new fixture object
// for each test, so each has its own folder tree, while path_init() runs once before the first of
// them.
class PathIds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { path_init(); }
  TempTree tree;
};

constexpr t_uint32 kFold = 0x666F6C64;  // 'fold'

}  // namespace

TEST_F(PathIds, SameFolderGetsOneIdThroughRecordAndReference) {
  std::string a = tree.dir("a");
  // Taken before the folder has an id, so the closing check for before + 1 shows that both records
  // and the bare reference share one slot, and that entering a folder does not enter its parents.
  t_atom_long before = path_tablemaxindex();

  t_pathobject first, second;
  t_fsref ref;
  ASSERT_EQ(fsref_fromnative(&ref, a.c_str()), 0);
  ASSERT_EQ(pathobject_fromfsref(&first, &ref), 0);
  // Filling a record from a reference does not enter the folder in the table: po_path stays 0
  // until pathobject_genpath() gives out the id and stores it in the record.
  EXPECT_EQ(first.po_path, 0);
  short id = pathobject_genpath(&first);
  EXPECT_LT(id, 0);
  EXPECT_EQ(first.po_path, id);

  // A fresh record from a differently spelled reference to the same folder.
  ASSERT_EQ(fsref_fromnative(&ref, (tree.at() + "//./a/../a/").c_str()), 0);
  EXPECT_STREQ(ref.fs_path, a.c_str());
  ASSERT_EQ(pathobject_fromfsref(&second, &ref), 0);
  EXPECT_EQ(pathobject_genpath(&second), id);
  EXPECT_EQ(path_fromfsref(&ref), id);
  EXPECT_EQ(path_tablemaxindex(), before + 1);

  t_pathobject *entry = path_indexlookup(id);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->po_ref.fs_path, a.c_str());
}

TEST_F(PathIds, ReferencesThatNameNoFolderGetNoId) {
  std::string f = tree.file("plain.txt");
  t_fsref ref;
  ASSERT_EQ(fsref_fromnative(&ref, f.c_str()), 0);
  // A reference may name a plain file, since the conversion above succeeds; the refusal comes only
  // when an id or a folder record is asked for. An id of 0 is the failure value here, as folder
  // ids are negative.
  EXPECT_EQ(path_fromfsref(&ref), 0);
  t_pathobject po;
  EXPECT_EQ(pathobject_fromfsref(&po, &ref), -1);
  EXPECT_EQ(fsref_fromnative(&ref, tree.at("missing").c_str()), -1);
  EXPECT_EQ(path_fromfsref(&ref), 0);
  EXPECT_EQ(fsref_fromnative(&ref, "relative/name"), -1);
  EXPECT_EQ(path_fromfsref(nullptr), 0);
}

TEST_F(PathIds, SubfoldersParentsAndNames) {
  tree.dir("top/sub");
  tree.file("top/file.txt");
  short top = folder_id(tree.at("top"));
  ASSERT_LT(top, 0);

  short sub = 0;
  // Nothing has asked for "sub" before, so path_getpath() has to enter it in the table itself;
  // folder_id() then finds the same id by the native path.
  ASSERT_EQ(path_getpath(top, "sub", &sub), 0);
  EXPECT_EQ(sub, folder_id(tree.at("top/sub")));
  short again = 0;
  EXPECT_EQ(path_getpath(top, "sub", &again), 0);
  EXPECT_EQ(again, sub);
  // The output pointer may be null, which turns the call into a plain test that the subfolder
  // exists.
  EXPECT_EQ(path_getpath(top, "sub", nullptr), 0);

  // A plain file, a missing name, an unknown id, a name that is more than one name.
  short out = 7;
  // The value 7 cannot be a folder's id, as those are negative. Finding it unchanged after the six
  // refusals shows that a failed path_getpath() leaves the caller's variable alone.
  EXPECT_EQ(path_getpath(top, "file.txt", &out), -1);
  EXPECT_EQ(path_getpath(top, "nothing", &out), -1);
  EXPECT_EQ(path_getpath(top, "..", &out), -1);
  EXPECT_EQ(path_getpath(top, "sub/..", &out), -1);
  EXPECT_EQ(path_getpath(-32000, "sub", &out), -1);
  EXPECT_EQ(path_getpath(5, "sub", &out), -1);  // a collective's id names no folder
  EXPECT_EQ(out, 7);

  char name[YOL_PATH_CHARS] = "";
  short parent = 0;
  ASSERT_EQ(path_getname(sub, name, &parent), 0);
  EXPECT_STREQ(name, "sub");
  EXPECT_EQ(parent, top);
  EXPECT_EQ(path_getname(-32000, name, &parent), -1);

  short root = folder_id("/");
  ASSERT_LT(root, 0);
  EXPECT_EQ(path_getname(root, name, &parent), -1);  // the root has no parent
  EXPECT_NE(path_isroot(root), 0);
  EXPECT_EQ(path_isroot(top), 0);
  // An unknown id counts as a root, so a loop that climbs from parent to parent until
  // path_isroot() holds also ends on a bad id.
  EXPECT_NE(path_isroot(-32000), 0);

  t_fsref ref;
  ASSERT_EQ(path_tofsref(top, "file.txt", &ref), 0);
  EXPECT_EQ(std::string(ref.fs_path), tree.at("top/file.txt"));
  // An empty name stands for the folder itself. Any other name has to exist, as the "missing" case
  // shows.
  ASSERT_EQ(path_tofsref(top, "", &ref), 0);
  EXPECT_EQ(std::string(ref.fs_path), tree.at("top"));
  EXPECT_EQ(path_tofsref(top, "missing", &ref), -1);
  EXPECT_EQ(path_tofsref(-32000, nullptr, &ref), -1);
}

TEST_F(PathIds, LookupOfIdsOutsideTheTableAndOfEmptySlots) {
  EXPECT_EQ(path_indexlookup(1), nullptr);
  // Slots run from 0 to size - 1, so the id made from the size is the first one outside: a table
  // of 512 slots ends at id -511, and -512 must give null.
  EXPECT_EQ(path_indexlookup((short)-path_tablesize()), nullptr);
  // This holds only while the table is short of its upper limit. A test that fills every slot, as
  // the one for the table's limit does, cannot run before this one in the same process.
  EXPECT_EQ(path_indexlookup(-32767), nullptr);

  // A slot in range that was never filled.
  t_atom_long empty = path_tablemaxindex() + 1;
  // The slot has to lie inside the table, or the look-up would be the out-of-range case tested
  // above and not the empty-slot case that prints a message.
  ASSERT_LT(empty, path_tablesize());
  testing::internal::CaptureStdout();  // the message goes to the standard output only
  EXPECT_EQ(path_indexlookup((short)-empty), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the message, with the slot as a positive number, and leaves the rest of the text open.
  EXPECT_EQ(out.rfind("path_indexlookup: NULL pointer at " + std::to_string(empty), 0), 0u) << out;

  t_pathobject po;
  EXPECT_EQ(pathobject_frompath(nullptr, -1), -1);
  EXPECT_EQ(pathobject_frompath(&po, 3), -1);
  EXPECT_EQ(pathobject_newfrompath(3), nullptr);
}

TEST_F(PathIds, IdZeroIsTheDefaultFolder) {
  // The default list is shared by the process and is emptied below, so a copy is kept to put back
  // at the end.
  t_pathlink *saved = nullptr;
  path_copylist(g_path_pathlist_default, &saved);

  path_freelist(&g_path_pathlist_default);
  // Id 0 has no folder of its own: it is answered through the default list, so with that list
  // empty there is nothing to return. Once a default is set, the record found carries that
  // folder's real id, not 0.
  EXPECT_EQ(path_indexlookup(0), nullptr);

  short a = folder_id(tree.dir("default"));
  path_setdefault(a, 0);
  t_pathobject *po = path_indexlookup(0);
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(po->po_path, a);
  t_pathobject copy;
  ASSERT_EQ(pathobject_frompath(&copy, 0), 0);
  EXPECT_EQ(copy.po_path, a);

  path_setdefaultlist(saved);
  path_freelist(&saved);
}

TEST_F(PathIds, EqualityComparesIdsFirst) {
  short a = folder_id(tree.dir("eq"));
  t_pathobject x, y;
  ASSERT_EQ(pathobject_frompath(&x, a), 0);
  y = x;
  EXPECT_EQ(pathobject_equal(&x, &y), 1);
  y.po_path = (short)(a - 1);  // same folder, another nonzero id
  EXPECT_EQ(pathobject_equal(&x, &y), 0);
  y.po_path = 0;  // no id: the references decide
  EXPECT_EQ(pathobject_equal(&x, &y), 1);
  t_pathobject other;
  ASSERT_EQ(pathobject_frompath(&other, folder_id(tree.dir("other"))), 0);
  other.po_path = 0;
  EXPECT_EQ(pathobject_equal(&x, &other), 0);
  EXPECT_EQ(pathobject_equal(&x, nullptr), 0);
}

TEST_F(PathIds, TableGrowsBy512WhenFullKeepingEntries) {
  short first = folder_id(tree.dir("grow/first"));
  ASSERT_LT(first, 0);
  t_atom_long size = path_tablesize();
  // Fill every slot up to the end of the table, then one more.
  t_atom_long needed = size - path_tablemaxindex();
  // The count includes one folder too many on purpose. With 512 slots and 10 as the highest in
  // use, slots 11 to 511 take 501 folders and the 502nd needs slot 512, which makes the table
  // grow.
  for (t_atom_long i = 0; i < needed; ++i) ASSERT_LT(folder_id(tree.dir("grow/d" + std::to_string(i))), 0);
  EXPECT_EQ(path_tablesize(), size + 512);
  EXPECT_EQ(path_tablemaxindex(), size);

  // The entry is looked up by id again after the growth; the id is what has to stay valid, and no
  // record pointer from before is used.
  t_pathobject *po = path_indexlookup(first);
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(std::string(po->po_ref.fs_path), tree.at("grow/first"));
  EXPECT_EQ(folder_id(tree.at("grow/first")), first);
}

TEST_F(PathIds, FileReferences) {
  tree.dir("refs/folder.pkg");
  tree.dir("refs/plain");
  tree.file("refs/note.txt");
  short refs = folder_id(tree.at("refs"));
  t_pathobject po;
  ASSERT_EQ(pathobject_frompath(&po, refs), 0);

  t_fileref fr;
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "note.txt"), 0);
  EXPECT_EQ(fileref_isfolder(&fr), 0);
  EXPECT_EQ(fr.fr_pkgstate, (t_uint32)FILEREF_PACKAGE_FILE);
  EXPECT_EQ(fr.fr_parent, refs);
  char name[YOL_PATH_CHARS];
  fileref_getname(&fr, name);
  EXPECT_STREQ(name, "note.txt");
  EXPECT_EQ(fileref_getparentpath(&fr), refs);
  EXPECT_EQ(pathobject_getfileref_name(&po, &fr, "missing"), -1);

  // A folder that is no package is 'fold'; forcing it to be a package makes it no folder.
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "plain"), 0);
  EXPECT_EQ(fileref_isfolder(&fr), 1);
  EXPECT_EQ(fileref_getfiletype(&fr, 0), kFold);
  EXPECT_TRUE(fr.fr_flags & FILEREF_FLAG_TYPESET);
  fileref_forcepackage(&fr, 1);
  EXPECT_EQ(fileref_isfolder(&fr), 0);
  EXPECT_EQ(fileref_ispackage(&fr), 1);

  // Packages as the file-kind service tells them: the type registered for the suffix wins.
  struct Kinds {
    static short ispackage(const t_fsref *ref, t_uint32 *type) {
      size_t n = strlen(ref->fs_path);
      // The length test comes first so that a path under four characters is never read from before
      // its start.
      if (n < 4 || strcmp(ref->fs_path + n - 4, ".pkg") != 0) return 0;
      *type = 0x504B4731;  // 'PKG1'
      return 1;
    }
    static t_uint32 suffixtype(const char *name) { return strstr(name, ".pkg") ? 0x694C6158 : 0; }  // 'iLaX'
    static t_uint32 filetype(const char *, short, t_atom_long) { return 0x54455854; }  // 'TEXT'
  };
  // The hooks serve the whole process, so the ones in place are kept and put back at the end of
  // the test.
  t_path_kindhooks saved;
  path_getkindhooks(&saved);
  t_path_kindhooks hooks = {Kinds::ispackage, Kinds::suffixtype, Kinds::filetype};
  path_setkindhooks(&hooks);
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "folder.pkg"), 0);
  // The two hooks disagree for this folder: ispackage offers 'PKG1' and suffixtype 'iLaX'. The
  // answer has to be the one for the suffix.
  EXPECT_EQ(fileref_getfiletype(&fr, 0), 0x694C6158u);
  EXPECT_EQ(fr.fr_pkgstate, (t_uint32)FILEREF_PACKAGE_YES);
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "plain"), 0);
  EXPECT_EQ(fileref_getfiletype(&fr, 0), kFold);
  EXPECT_EQ(fr.fr_pkgstate, (t_uint32)FILEREF_PACKAGE_UNKNOWN);
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "note.txt"), 0);
  EXPECT_EQ(fileref_getfiletype(&fr, 0), 0x54455854u);
  path_setkindhooks(&saved);
}

TEST_F(PathIds, AliasesResolveToTheirTargets) {
  std::string target = tree.dir("real");
  tree.link("hop1", target);
  tree.link("hop2", tree.at("hop1"));
  tree.link("dangling", tree.at("nowhere"));
  short top = folder_id(tree.at());

  t_fileref fr;
  t_pathobject po;
  ASSERT_EQ(pathobject_frompath(&po, top), 0);
  // Naming a link gives a reference to the link itself; nothing is followed until
  // fileref_resolvealias() is called. A link whose target is missing is refused already at this
  // step, as the last check shows.
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "hop2"), 0);
  short isfolder = 0, wasalias = 0;
  ASSERT_EQ(fileref_resolvealias(&fr, 0, &isfolder, &wasalias), 0);
  EXPECT_EQ(std::string(fr.fr_ref.fs_path), tree.at("hop1"));  // one step only
  EXPECT_EQ(wasalias, 1);
  // Resolving rewrites the file reference in place, so it has to be made again from "hop2" before
  // the full resolve; otherwise the chain would start at "hop1".
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "hop2"), 0);
  ASSERT_EQ(fileref_resolvealias(&fr, 1, &isfolder, &wasalias), 0);
  EXPECT_EQ(std::string(fr.fr_ref.fs_path), target);
  EXPECT_EQ(isfolder, 1);
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "real"), 0);
  ASSERT_EQ(fileref_resolvealias(&fr, 1, &isfolder, &wasalias), 0);
  EXPECT_EQ(wasalias, 0);
  EXPECT_EQ(pathobject_getfileref_name(&po, &fr, "dangling"), -1);
}

TEST_F(PathIds, WellKnownFolders) {
  // The test program is outside a bundle: it stands for itself in the folder that holds it.
  EXPECT_LT(path_getapppath(), 0);
  EXPECT_EQ(path_getapppath(), g_yol_path);
  t_fileref app;
  fileref_fromapp(&app);
  ASSERT_NE(app.fr_name, nullptr);
  EXPECT_EQ(app.fr_parent, g_yol_path);
  short temp = path_tempfolder();
  EXPECT_LT(temp, 0);
  EXPECT_EQ(path_tempfolder(), temp);

  // A bundle laid out as name.app/Contents/{MacOS,Resources}.
  tree.dir("Apps/demo.app/Contents/MacOS");
  tree.dir("Apps/demo.app/Contents/Resources");
  tree.file("Apps/demo.app/Contents/MacOS/demo");
  t_fileref saved_app = app;
  short saved_path = g_yol_path;
  ASSERT_EQ(path_setappbundle(tree.at("Apps/demo.app").c_str()), 0);
  // The application's path is the folder that holds the bundle, not the bundle itself: "Apps", not
  // "Apps/demo.app".
  EXPECT_EQ(path_getapppath(), folder_id(tree.at("Apps")));
  EXPECT_EQ(path_contentspath(), folder_id(tree.at("Apps/demo.app/Contents")));
  short res = 0;
  ASSERT_EQ(path_getappresourcespath(&res), 0);
  EXPECT_EQ(res, folder_id(tree.at("Apps/demo.app/Contents/Resources")));
  EXPECT_EQ(path_setappbundle(tree.at("Apps/missing.app").c_str()), -1);

  char exe[YOL_PATH_CHARS];
  // The application's folders are process-wide state, so the test program's own path is rebuilt
  // from the saved reference and set again. A program outside a bundle has no contents folder (0)
  // and no resources folder (-1).
  ASSERT_EQ(fileref_tofsref(&saved_app, &app.fr_ref), 0);
  ASSERT_EQ(FSRefMakePathFormC(&app.fr_ref, exe, sizeof exe), 0);
  ASSERT_EQ(path_setappbundle(exe), 0);
  EXPECT_EQ(path_getapppath(), saved_path);
  EXPECT_EQ(path_contentspath(), 0);
  EXPECT_EQ(path_getappresourcespath(&res), -1);
}

TEST_F(PathIds, ThreadsAskingForTheSameNewFoldersGetOneIdEach) {
  constexpr int kFolders = 64, kThreads = 8;
  std::vector<std::string> dirs;
  for (int i = 0; i < kFolders; ++i) dirs.push_back(tree.dir("race/d" + std::to_string(i)));
  t_atom_long before = path_tablemaxindex();
  // Every row is at full size before the threads start and each thread writes only its own row, so
  // the results need no lock.
  std::vector<std::vector<short>> ids(kThreads, std::vector<short>(kFolders));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread visits all 64 folders but starts 7 further on than the one before: thread 0 at
      // folder 0, thread 1 at 7, thread 7 at 49. They meet on folders that some have entered and
      // others have not.
      for (int i = 0; i < kFolders; ++i) ids[t][i] = folder_id(dirs[(i + t * 7) % kFolders]);
    });
  for (std::thread &th : threads) th.join();
  // Exactly 64 new slots means that finding a folder and entering it act as one step; two threads
  // that both missed the same folder would otherwise take two slots for it.
  EXPECT_EQ(path_tablemaxindex(), before + kFolders);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kFolders; ++i) EXPECT_EQ(ids[t][i], folder_id(dirs[(i + t * 7) % kFolders]));
}
