// Path lists: building the search path from the application's folders, adding and removing
// folders, the rescan of a changed folder, the user search-path slots, and names in the lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/path_internal.h"
#include "path_fixture.h"
#include "test_atoms.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

using pathtest::folder_id;
using pathtest::TempTree;

namespace {

// The native paths of a list's folders, in order.
std::vector<std::string> natives(t_pathlink *list) {
  // A link whose id no longer gives a reference shows up as "?" instead of being left out, so a
  // stale link makes a comparison fail.
  std::vector<std::string> out;
  for (t_pathlink *l = list; l; l = l->pl_next) {
    t_fsref ref;
    out.push_back(path_tofsref(l->pl_path, "", &ref) == 0 ? ref.fs_path : "?");
  }
  return out;
}

bool has(const std::vector<std::string> &v, const std::string &s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The path lists and the application's folder are shared by the whole process. Each test starts
// with an empty search list, so its counts begin at 0, and TearDown puts back the real application
// and its lists.
class PathLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { path_init(); }
  void SetUp() override {
    t_fileref self;
    fileref_fromapp(&self);
    // The test program's own path is noted before a test can switch to a made-up bundle; TearDown
    // needs it to switch back.
    ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, exe_, sizeof exe_), 0);
    path_freelist(&g_path_pathlist_search);
  }
  void TearDown() override {
    // The application has to be set first, because path_setuplists() builds the lists from its
    // folders.
    path_setappbundle(exe_);
    path_setuplists(0);
  }
  // An application folder "App" holding the bundle demo.app and the support folder.
  void make_app(bool with_support = true) {
    tree.dir("App/demo.app/Contents/MacOS");
    tree.dir("App/demo.app/Contents/support/yol-startup");
    tree.file("App/demo.app/Contents/MacOS/demo");
    if (with_support) {
      tree.dir("App/Halvane/patches");
      // The images and dot folders are here to be left out of the scan, at the top of the support
      // folder and deeper down. "App/images" below has the same name but lies outside the support
      // folder, and is expected in the list.
      tree.dir("App/Halvane/images/deep");
      tree.dir("App/Halvane/externals/x/images");
      tree.dir("App/Halvane/.hidden/inner");
      tree.file("App/Halvane/readme.txt");
    }
    tree.dir("App/images");
    tree.dir("App/other");
    // This comes after the folders are made, since path_setappbundle() fails for a bundle that
    // does not exist.
    ASSERT_EQ(path_setappbundle(tree.at("App/demo.app").c_str()), 0);
  }
  TempTree tree;
  char exe_[YOL_PATH_CHARS];
};

}  // namespace

TEST_F(PathLists, SetUpBuildsTheSearchPathFromSupportAndApplicationFolders) {
  make_app();
  path_setuplists(1);
  std::vector<std::string> s = natives(g_path_pathlist_search);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s[0], tree.at("App/Halvane"));
  for (const char *in : {"App/Halvane/patches", "App/Halvane/externals", "App/Halvane/externals/x", "App",
                         "App/other", "App/images"})
    EXPECT_TRUE(has(s, tree.at(in))) << in;
  for (const char *out : {"App/Halvane/images", "App/Halvane/images/deep", "App/Halvane/externals/x/images",
                          "App/Halvane/.hidden", "App/Halvane/.hidden/inner", "App/Halvane/readme.txt"})
    EXPECT_FALSE(has(s, tree.at(out))) << out;
  EXPECT_EQ(s.size(), std::unique(s.begin(), s.end()) - s.begin());

  EXPECT_EQ(path_getsupportpath(), folder_id(tree.at("App/Halvane")));
  EXPECT_EQ(path_getdefault(), folder_id(tree.at("App")));
  EXPECT_EQ(path_listcount(g_path_pathlist_default), 1);
  // The symbols hold the address of the list's head variable, not of its first link, so code that
  // reaches a list by name still finds it after the list was freed and built again.
  EXPECT_EQ(gensym("__pathlist_search__")->s_thing, reinterpret_cast<t_object *>(&g_path_pathlist_search));
  EXPECT_EQ(gensym("__pathlist_default__")->s_thing, reinterpret_cast<t_object *>(&g_path_pathlist_default));

  // Links of a scan remember the added folder and the folder that found them.
  t_pathlink *x = g_path_pathlist_search;
  short xid = folder_id(tree.at("App/Halvane/externals/x"));
  while (x && x->pl_path != xid) x = x->pl_next;
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->pl_root, folder_id(tree.at("App/Halvane")));
  EXPECT_EQ(x->pl_parent, folder_id(tree.at("App/Halvane/externals")));
  EXPECT_EQ(x->pl_subfolders, 1);
}

TEST_F(PathLists, WithoutASupportFolderTheApplicationFolderServes) {
  make_app(false);
  path_setuplists(1);
  EXPECT_EQ(path_getsupportpath(), folder_id(tree.at("App")));
  std::vector<std::string> s = natives(g_path_pathlist_search);
  EXPECT_EQ(s[0], tree.at("App"));
  EXPECT_TRUE(has(s, tree.at("App/other")));
}

TEST_F(PathLists, AddingTheSameFolderTwiceKeepsOneLink) {
  short a = folder_id(tree.dir("a"));
  short b = folder_id(tree.dir("b"));
  // The result tells whether a link was added: 1 for a new folder, 0 for one already in the list.
  EXPECT_EQ(path_addsearchpath(a, 0), 1);
  EXPECT_EQ(path_addsearchpath(a, 0), 0);
  EXPECT_EQ(path_addsearchpath(b, 5), 1);
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 2);
  // Links made by path_addsearchpath() use these two fields differently from links made by a scan:
  // pl_parent holds the flags passed in, so the 5 is no folder id.
  EXPECT_EQ(g_path_pathlist_search->pl_next->pl_root, a);   // the list's first folder
  EXPECT_EQ(g_path_pathlist_search->pl_next->pl_parent, 5);  // the flags
  path_build(&g_path_pathlist_search, a, 1);
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 2);

  short p = 0;
  // The id serves as the cursor: 0 asks for the first folder, and each call replaces it with the
  // one after it, until -1 marks the end. An id that is not in the list, such as that of "c"
  // below, also gives -1 and does not start over.
  ASSERT_EQ(path_getnext(g_path_pathlist_search, &p), 0);
  EXPECT_EQ(p, a);
  ASSERT_EQ(path_getnext(g_path_pathlist_search, &p), 0);
  EXPECT_EQ(p, b);
  EXPECT_EQ(path_getnext(g_path_pathlist_search, &p), -1);
  p = folder_id(tree.dir("c"));
  EXPECT_EQ(path_getnext(g_path_pathlist_search, &p), -1);
  p = 0;
  EXPECT_EQ(path_getnext(nullptr, &p), -1);
  t_pathlink *link = nullptr;
  ASSERT_EQ(path_getnextlink(g_path_pathlist_search, &link), 0);
  EXPECT_EQ(link->pl_path, a);
  EXPECT_EQ(path_inlist(g_path_pathlist_search, b), 1);
}

TEST_F(PathLists, TheRootIsRefusedWithSubfoldersOnly) {
  short root = folder_id("/");
  yoltest::ConsoleCapture cap;
  // The second argument asks for subfolders too, which from the root would mean scanning the whole
  // disk. The root alone, added next, is accepted.
  path_addpath(root, 1, 0);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"cannot build search path from root directory"});
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 0);
  path_addpath(root, 0, 0);
  EXPECT_EQ(natives(g_path_pathlist_search), std::vector<std::string>{"/"});
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  path_build(&g_path_pathlist_search, 0, 1);  // id 0: nothing
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 1);
}

TEST_F(PathLists, RemovingAnAddedFolderTakesWhatItsScanBroughtIn) {
  tree.dir("one/a/b");
  tree.dir("two/c");
  short one = folder_id(tree.at("one"));
  short two = folder_id(tree.at("two"));
  path_addpath(one, 1, 0);
  path_addpath(two, 1, 0);
  // A folder already brought in by another root keeps that root.
  path_addpath(folder_id(tree.at("one/a")), 1, 0);
  // The folders are one, one/a, one/a/b, two and two/c. Adding one/a by itself made no second link
  // and left its root as "one", which is why removing "one" next takes it away as well.
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 5);
  path_removepath(one);
  EXPECT_EQ(natives(g_path_pathlist_search), (std::vector<std::string>{tree.at("two"), tree.at("two/c")}));

  // path_remove with children follows the parent chain.
  path_addpath(one, 1, 0);
  // At this point the list is two, two/c, one, one/a, one/a/b. The links below "one" all have it
  // as their root, so only the parent chain can tell that one/a/b goes with one/a while "one"
  // stays.
  path_remove(&g_path_pathlist_search, folder_id(tree.at("one/a")), 1);
  EXPECT_EQ(natives(g_path_pathlist_search),
            (std::vector<std::string>{tree.at("two"), tree.at("two/c"), tree.at("one")}));
  // Without children just the one link goes: two/c stays although the folder that found it has
  // left the list.
  path_remove(&g_path_pathlist_search, two, 0);
  EXPECT_EQ(natives(g_path_pathlist_search), (std::vector<std::string>{tree.at("two/c"), tree.at("one")}));
}

TEST_F(PathLists, AChangedFolderIsRescanned) {
  tree.dir("w/keep/deeper");
  tree.dir("w/gone/below");
  short w = folder_id(tree.at("w"));
  path_addpath(w, 1, 0);
  ASSERT_EQ(path_listcount(g_path_pathlist_search), 5);

  // The inner folder goes first because rmdir() removes only empty folders.
  ASSERT_EQ(rmdir(tree.at("w/gone/below").c_str()), 0);
  ASSERT_EQ(rmdir(tree.at("w/gone").c_str()), 0);
  tree.dir("w/new/inner");
  tree.dir("w/.dot");
  tree.link("w/loop", tree.at("w"));  // a link back up the tree must not loop
  // The watcher's callback is called directly, so the test does not have to wait for the system to
  // report the change.
  path_watch_filechanged(path_watcher(), "", w);
  std::vector<std::string> s = natives(g_path_pathlist_search);
  // The folder that went is dropped together with the one below it, the new one joins with its
  // subfolder, and neither the dot folder nor the link back to "w" adds anything.
  EXPECT_EQ(s, (std::vector<std::string>{tree.at("w"), tree.at("w/keep"), tree.at("w/keep/deeper"), tree.at("w/new"),
                                         tree.at("w/new/inner")}));
  t_pathlink *l = g_path_pathlist_search;
  while (l && l->pl_path != folder_id(tree.at("w/new/inner"))) l = l->pl_next;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->pl_root, w);
  EXPECT_EQ(l->pl_parent, folder_id(tree.at("w/new")));
  for (t_pathlink *k = g_path_pathlist_search; k; k = k->pl_next) EXPECT_EQ(k->pl_mark, 0);

  // The folder itself gone: it leaves with everything found under it.
  short other = folder_id(tree.dir("other"));
  // A second folder that has nothing to do with "w" has to outlive the removal below.
  path_addpath(other, 0, 0);
  // The link has to go by unlink(), as rmdir() does not remove links and would then find "w" not
  // empty.
  unlink(tree.at("w/loop").c_str());
  for (const char *d : {"w/keep/deeper", "w/keep", "w/new/inner", "w/new", "w/.dot", "w"})
    ASSERT_EQ(rmdir(tree.at(d).c_str()), 0) << d;
  // The id of "w" still serves to report the change although the folder is gone from the disk.
  path_watch_filechanged(path_watcher(), "", w);
  EXPECT_EQ(natives(g_path_pathlist_search), std::vector<std::string>{tree.at("other")});
}

TEST_F(PathLists, FolderNamesInTheSearchList) {
  make_app();
  path_setuplists(1);
  short out = 0;
  EXPECT_EQ(nameinpath("patches", &out), 0);
  EXPECT_EQ(out, folder_id(tree.at("App/Halvane/patches")));
  EXPECT_EQ(nameinpath("images", &out), 0);  // the one outside the support folder
  EXPECT_EQ(out, folder_id(tree.at("App/images")));
  EXPECT_EQ(nameinpath("nothing", &out), -1);
  EXPECT_EQ(nameinpath("", &out), -1);
  EXPECT_EQ(nameinpath(nullptr, &out), -1);

  short sup = path_getsupportpath();
  // The folder given must be the direct parent: "externals" lies right under the support folder,
  // but "x" is one level further down and is found only when asked for under "externals".
  EXPECT_EQ(path_nameinpath("externals", sup, &out), 0);
  EXPECT_EQ(path_nameinpath("x", sup, &out), -1);  // not directly under it
  EXPECT_EQ(path_nameinpath("x", folder_id(tree.at("App/Halvane/externals")), &out), 0);

  EXPECT_EQ(path_sysnameinpath("other", &out), 0);
  EXPECT_EQ(out, folder_id(tree.at("App/other")));
  // The startup folder was made only inside the bundle, under Contents/support, so this look-up
  // reaches into the bundle as well.
  EXPECT_EQ(path_sysnameinpath("yol-startup", &out), 0);
  EXPECT_EQ(out, folder_id(tree.at("App/demo.app/Contents/support/yol-startup")));
  EXPECT_EQ(path_sysnameinpath("patches", &out), 0);
  EXPECT_EQ(out, folder_id(tree.at("App/Halvane/patches")));
  // Unlike path_nameinpath(), this look-up finds "x" two levels below the support folder.
  EXPECT_EQ(path_sysnameinpath("x", &out), 0);
  EXPECT_EQ(path_sysnameinpath("nowhere", &out), -1);

  yoltest::ConsoleCapture cap;
  path_printnamed("patches");
  path_printnamed("nowhere");
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{" Root:" + tree.at("App/Halvane/patches"), " <no named path>"}));
}

TEST_F(PathLists, ReportsOfAList) {
  short a = folder_id(tree.dir("r/a"));
  short b = folder_id(tree.dir("r/b"));
  path_addsearchpath(a, 0);
  path_addsearchpath(b, 0);
  t_handle h = path_tobuffer(g_path_pathlist_search);
  ASSERT_NE(h, nullptr);
  std::string want = "Root:" + tree.at("r/a") + "\nRoot:" + tree.at("r/b") + "\n";
  EXPECT_EQ(std::string(*h), want);
  // The handle's size counts the closing zero byte, hence one more than the text. The caller owns
  // the handle and frees it.
  EXPECT_EQ(sysmem_handlesize(h), want.size() + 1);
  sysmem_freehandle(h);
  yoltest::ConsoleCapture cap;
  path_printlist(g_path_pathlist_search);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{" Root:" + tree.at("r/a"), " Root:" + tree.at("r/b")}));

  t_pathlink *copy = nullptr;
  path_copylist(g_path_pathlist_search, &copy);
  EXPECT_EQ(natives(copy), natives(g_path_pathlist_search));
  // Freeing also sets the caller's pointer to null, so the variable can be used as an empty list
  // again.
  path_freelist(&copy);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(PathLists, SearchSlotsAndPreferenceStrings) {
  t_symbol *none = gensym("<none>");
  t_symbol *got = nullptr;
  // This holds only while nothing in the process has set a search slot before, so a test that sets
  // one must not run ahead of this one.
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 1, &got), 0);  // no table yet: the empty name
  EXPECT_EQ(got, gensym(""));

  // The table is made with 16 records; names are stored in the kernel's own form.
  path_setprefstring(PATH_PREF_SEARCH, 3, gensym("Disk:a:b"), 1, gensym("mine"), 0);
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 3, &got), 0);
  EXPECT_EQ(got, gensym("Disk:/a/b"));
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 2, &got), 1);
  EXPECT_EQ(got, none);

  for (t_atom_long i = 1; i <= 16; ++i)
    path_setprefstring(PATH_PREF_SEARCH, i, gensym(("Disk:/s" + std::to_string(i)).c_str()), 0, none, 0);
  // An index of -1 asks for a place to be found. With all 16 records taken the table grows to 26
  // and the name goes into the last record, 26, which leaves 17 to 25 free.
  path_setprefstring(PATH_PREF_SEARCH, -1, gensym("Disk:/extra"), 0, none, 0);  // full: grows by 10
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 26, &got), 0);
  EXPECT_EQ(got, gensym("Disk:/extra"));
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 99, &got), 0);  // clamped to the last record
  EXPECT_EQ(got, gensym("Disk:/extra"));
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 17, &got), 1);
  // Now there are free records, so -1 takes the lowest of them, 17, and the table does not grow.
  path_setprefstring(PATH_PREF_SEARCH, -1, gensym("Disk:/again"), 0, none, 0);  // the first free record
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 17, &got), 0);
  EXPECT_EQ(got, gensym("Disk:/again"));
  path_setprefstring(PATH_PREF_SEARCH, 30, gensym("Disk:/far"), 0, none, 0);  // grows to exactly 30
  // Asking for 31 is clamped to the last record; getting the name just stored at 30 shows that the
  // table ends there and did not grow by a further 10.
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 31, &got), 0);
  EXPECT_EQ(got, gensym("Disk:/far"));
  path_setprefstring(PATH_PREF_SEARCH, 0, gensym("Disk:/zero"), 0, none, 0);  // no record
  // Records count from 1, so reading index 0 is clamped up to the first record, while the write to
  // 0 above changed nothing.
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 0, &got), 0);
  EXPECT_EQ(got, gensym("Disk:/s1"));

  EXPECT_EQ(path_getprefstring(PATH_PREF_STARTUP, 0, &got), 0);
  EXPECT_EQ(got, gensym("yol-startup"));
  path_setprefstring(PATH_PREF_STARTUP, 0, gensym("Disk:/start"), 0, none, 0);
  // The startup name is fixed: setting it has no effect on what is read back.
  EXPECT_EQ(path_getprefstring(PATH_PREF_STARTUP, 0, &got), 0);
  EXPECT_EQ(got, gensym("yol-startup"));
  EXPECT_EQ(path_getprefstring(7, 0, &got), 0);
  EXPECT_EQ(got, gensym(""));

  // The application messages.
  tree.dir("help/sub");
  short h = folder_id(tree.at("help"));
  char name[YOL_PATH_CHARS];
  // The lists work with ids but the slots keep names in the kernel's form, so the folder's path is
  // converted first. The name read back can then be compared as a symbol, since gensym() gives one
  // symbol for one text.
  ASSERT_EQ(path_topathname(h, "", name), 0);
  path_sethelppath(nullptr, gensym(name));
  EXPECT_EQ(path_listcount(g_path_pathlist_help), 2);
  EXPECT_EQ(path_getprefstring(PATH_PREF_HELP, 0, &got), 0);
  EXPECT_EQ(got, gensym(name));

  tree.dir("search/sub");
  short s = folder_id(tree.at("search"));
  ASSERT_EQ(path_topathname(s, "", name), 0);
  t_atom args[3] = {yoltest::L(4), yoltest::S(name), yoltest::S("label")};
  // The message's own name decides whether subfolders are scanned, and the arguments are the slot,
  // the path and an optional label. The longer form first adds "search" alone; the plain form then
  // adds only "search/sub", which makes 2 links.
  path_setsearchpath(nullptr, gensym("setsearchpath_nonrecursive"), 3, args);
  EXPECT_EQ(natives(g_path_pathlist_search), std::vector<std::string>{tree.at("search")});
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 4, &got), 0);
  EXPECT_EQ(got, gensym(name));
  path_setsearchpath(nullptr, gensym("setsearchpath"), 2, args);
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 2);
  path_setsearchpath(nullptr, gensym("setsearchpath"), 0, nullptr);  // nothing named: a free slot of "<none>"
  EXPECT_EQ(path_listcount(g_path_pathlist_search), 2);

  // The third argument is a search slot: besides joining the list, the folder's name replaces the
  // one stored in record 5.
  path_addpath(folder_id(tree.dir("slot")), 0, 5);
  ASSERT_EQ(path_topathname(folder_id(tree.at("slot")), "", name), 0);
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 5, &got), 0);
  EXPECT_EQ(got, gensym(name));
}

TEST_F(PathLists, ScanSkipsDotFoldersAndNamedSkips) {
  tree.dir("scan/.git/objects");
  tree.dir("scan/b");
  tree.dir("scan/a/skipme");
  tree.file("scan/file");
  struct Seen {
    static short fn(void *arg, t_pathobject *po, short, short) {
      static_cast<std::vector<std::string> *>(arg)->push_back(po->po_ref.fs_path);
      // With 1 returned for every folder the scan goes on into its subfolders, as "a/skipme" in
      // the first result shows.
      return 1;
    }
  };
  std::vector<std::string> seen;
  path_eachdo(folder_id(tree.at("scan")), Seen::fn, &seen, 0);
  // The scan goes by name and enters each folder before moving to the next, so "a" and its
  // subfolder come before "b", which was made first. The starting folder itself and plain files
  // are not reported.
  EXPECT_EQ(seen, (std::vector<std::string>{tree.at("scan/a"), tree.at("scan/a/skipme"), tree.at("scan/b")}));
  seen.clear();
  path_setskipname(gensym("skipme"));
  path_eachdo(folder_id(tree.at("scan")), Seen::fn, &seen, 0);
  // The skipped name applies to the whole process, so it is cleared right after the scan, before
  // the check, to keep it out of later scans.
  path_setskipname(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{tree.at("scan/a"), tree.at("scan/b")}));
}
