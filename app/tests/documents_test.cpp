// Documents opened from outside the patchers: the receiver's file messages on real patcher files
// (also sent from another thread), load-once files, the "onecopy" class and a standalone
// application's collective.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app_internal.h"
#include "console_capture.h"
#include "test_atoms.h"
#include "doc_marks.h"
#include "fake_windows.h"
#include "files/path_internal.h"
#include "temp_tree.h"
#include "yol/ext_appevents.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_collective.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_documents.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_nametab.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace {

using V = std::vector<std::string>;

void send(const std::string &text) { yoltest::send_text(gensym("yol")->s_thing, text.c_str()); }

class Documents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
    onecopy_init();
  }
  void SetUp() override {
    marks.take();
    // the tree is the default folder, searched first
    ASSERT_EQ(path_frompathname(tree.at().c_str(), &folder, nullptr), 0);
    olddefault = path_getdefault();
    path_setdefault(folder, 0);
  }
  void TearDown() override {
    path_setdefault(olddefault, 0);
    for (int i = 0; i < 3; ++i) yol_tick();
  }
  yoltest::TempTree tree{"yoldocs"};
  yoltest::DocMarks marks;
  short folder = 0;
  short olddefault = 0;
};

TEST_F(Documents, OpenfileBindsTheNameAndClosefileFreesThePatcher) {
  marks.write(tree, "of_a.yolpat", "a");
  yoltest::ConsoleCapture cap;
  send("openfile of_name of_a.yolpat");
  EXPECT_EQ(marks.take(), V{"open a"});
  t_object *p = gensym("of_name")->s_thing;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, marks.patcher_of("a"));
  EXPECT_TRUE(ispatcher(p));

  send("openfile of_name of_a.yolpat");  // the name is taken: nothing loads
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"openfile: of_name: symbol in use"});
  EXPECT_TRUE(marks.take().empty());

  send("closefile of_name");  // freed without a save question, the name free again
  EXPECT_EQ(marks.take(), V{"free a"});
  EXPECT_EQ(gensym("of_name")->s_thing, nullptr);
  send("openfile of_name of_a.yolpat");
  EXPECT_EQ(marks.take(), V{"open a"});
  send("closefile of_name");
  EXPECT_EQ(marks.take(), V{"free a"});
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

TEST_F(Documents, OpenfilefrontKeepsOneWindowPerName) {
  marks.write(tree, "off_b.yolpat", "b");
  yoltest::ConsoleCapture cap;
  send("openfilefront off_name off_b.yolpat");
  send("openfilefront off_name off_b.yolpat");  // shows the first again
  EXPECT_EQ(marks.take(), V{"open b"});
  t_object *p = marks.patcher_of("b");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_attr_getsym(p, gensym("openfrontname")), gensym("off_name"));
  EXPECT_EQ(object_attr_usercanset(p, gensym("openfrontname")), 0);
  // the name itself stays unbound
  EXPECT_EQ(gensym("off_name")->s_thing, nullptr);
  send("closefile off_name");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"closefile: no patcher associated with off_name"});
  // boxes named by none of the names: nothing happens
  send("tinge off_name nobox1 nobox2");
  send("showtinge off_name 3 nobox");
  send("showtinge");
  // once its window is closed (the patcher freed), the next call loads the file again
  object_free(p);
  EXPECT_EQ(marks.take(), V{"free b"});
  send("openfilefront off_name off_b.yolpat");
  EXPECT_EQ(marks.take(), V{"open b"});
  object_free(marks.patcher_of("b"));
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

// In overdrive a message box fired by the timer thread sends these: they wait for the main thread.
TEST_F(Documents, FileMessagesFromAnotherThreadRunOnTheMainThread) {
  marks.write(tree, "th_c.yolpat", "c");
  std::thread([] {
    send("openfile th_name th_c.yolpat");
    send("openfilefront th_front th_c.yolpat");
  }).join();
  EXPECT_TRUE(marks.take().empty());
  EXPECT_EQ(gensym("th_name")->s_thing, nullptr);
  yol_tick();
  EXPECT_EQ(marks.take(), (V{"open c", "open c"}));
  ASSERT_NE(gensym("th_name")->s_thing, nullptr);
  std::thread([] {
    send("closefile th_name");
    send("tinge th_front x");
  }).join();
  EXPECT_NE(gensym("th_name")->s_thing, nullptr);
  yol_tick();
  EXPECT_EQ(marks.take(), V{"free c"});
  EXPECT_EQ(gensym("th_name")->s_thing, nullptr);
  object_free(marks.patcher_of("c"));
}

TEST_F(Documents, OnecopyOpensAFileOnce) {
  marks.write(tree, "oc_d.yolpat", "d");
  yoltest::FakeWindows windows;
  auto *first = static_cast<t_object *>(onecopy_fileload("oc_d.yolpat", folder));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(marks.take(), V{"open d"});
  windows.show(first);
  EXPECT_EQ(onecopy_fileload("oc_d.yolpat", folder), first);  // the window's patcher, no second copy
  EXPECT_EQ(onecopy_stringload("oc_d.yolpat"), first);
  EXPECT_TRUE(marks.take().empty());
  EXPECT_GE(windows.iterations(), 2);
  windows.close(first);
  auto *second = static_cast<t_object *>(onecopy_fileload("oc_d.yolpat", folder));
  EXPECT_NE(second, first);
  EXPECT_EQ(marks.take(), V{"open d"});
  EXPECT_EQ(onecopy_fileload("oc_missing.yolpat", folder), nullptr);
  object_free(first);
  object_free(second);
  collective_load();  // does nothing
}

TEST_F(Documents, AOnecopyBoxAnswersNoMessage) {
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("onecopy"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("onecopy"));
  for (const char *sel : {"bang", "int", "float", "list", "anything", "vis"})
    EXPECT_EQ(zgetfn(x, gensym(sel)), nullptr) << sel;
  object_free(x);
}

// A copy of the program's bundle renamed Synth.app with Synth.ylf in its "Contents" folder is a
// standalone: the collective is opened and loaded at start-up and the version word carries 0x4000.
class Standalone : public Documents {
 protected:
  void SetUp() override {
    Documents::SetUp();
    t_fileref self;
    fileref_fromapp(&self);
    ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, saved, sizeof saved), 0);
  }
  void TearDown() override {
    path_setappbundle(saved);
    path_setuplists(0);
    Documents::TearDown();
  }
  // The bundle's start-up steps that a standalone changes.
  static void start(const std::string &bundle) {
    ASSERT_EQ(path_setappbundle(bundle.c_str()), 0);
    path_setuplists(1);  // the paths' set-up finds out whether it is a standalone
    get_yolversion();
    single_open();
    kernel_init();
  }
  char saved[YOL_PATH_CHARS];
};

TEST_F(Standalone, TheBundlesCollectiveIsOpenedAndLoaded) {
  tree.dir("Synth.app/Contents/MacOS");
  tree.file("initsynth.txt", "yol objectfile sa_foo sa_bar;\n");
  short contents = 0;
  ASSERT_EQ(path_frompathname(tree.dir("Synth.app/Contents").c_str(), &contents, nullptr), 0);
  t_xpcoll *c = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("Synth.ylf", contents, &c), 0);
  // a text entry named "init*..." runs when the collective loads
  ASSERT_EQ(xpcoll_addfile(c, "initsynth.txt", "init*synth.txt", folder, YOL_FOURCC('T', 'E', 'X', 'T')), 0);
  ASSERT_EQ(xpcoll_endwrite(c), 0);

  char name[YOL_FILENAME_CHARS];
  ASSERT_EQ(path_setappbundle(tree.at("Synth.app").c_str()), 0);
  single_filename(name);
  EXPECT_STREQ(name, "Synth.ylf");
  start(tree.at("Synth.app"));
  EXPECT_EQ(g_yol_singleplay, 1);
  EXPECT_EQ(yolversion(), 0x4460);
  EXPECT_NE(single_open(), nullptr);  // open once, for the life of the process
  char file[YOL_PATH_CHARS];
  EXPECT_EQ(nametab_filename(file, gensym("sa_foo")), 1);  // the collective's start-up text ran
  EXPECT_STREQ(file, "sa_bar");
}

TEST_F(Standalone, WithoutTheCollectiveNothingOfThisHappens) {
  tree.dir("Synth.app/Contents/MacOS");
  tree.file("Synth.app/Contents/Other.ylf", "");
  start(tree.at("Synth.app"));
  EXPECT_EQ(g_yol_singleplay, 0);
  EXPECT_EQ(yolversion(), 0x460);
  EXPECT_EQ(single_open(), nullptr);
  EXPECT_EQ(single_check(), 0);
}

}  // namespace
