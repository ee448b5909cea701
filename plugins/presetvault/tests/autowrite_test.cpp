// What the storage keeps in its patcher's saved lines and gets back from them, the automatic
// writes of "savemode", and the file watched while "autowatch" is on.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/dialog_internal.h"
#include "storage_fixture.h"
#include "yol/ext_binbuf.h"
#include "yol/jpatcher_file.h"

namespace pvtest {
namespace {

namespace fs = std::filesystem;

// The folder the test dialog answers with, and the number of dialogs it ran.
std::string g_dialog_folder;
int g_dialogs = 0;
t_atom_long answer_dialog(const t_filedialog_request *r, t_filedialog_reply *reply) {
  ++g_dialogs;
  std::snprintf(reply->fr_folder, sizeof reply->fr_folder, "%s", g_dialog_folder.c_str());
  std::snprintf(reply->fr_name, sizeof reply->fr_name, "%s",
                r->fd_kind == FILEDIALOG_SAVE ? r->fd_defaultname : "");
  return 0;
}

class AutoWrite : public StorageFixture {
 protected:
  void SetUp() override {
    g_dialog_folder = folder_.dir.string();
    g_dialogs = 0;
  }
  void TearDown() override {
    filedialog_setrunner(nullptr);
    StorageFixture::TearDown();
  }
  // The storage's saved lines as the message text of the box (a return after each semicolon).
  static std::string saved(t_pattrstorage *x) {
    auto *b = static_cast<t_binbuf *>(binbuf_new());
    object_method(x, gensym("save2"), b);
    t_handle h = sysmem_newhandle(0);
    t_atom_long size = 0;
    binbuf_totext(b, h, &size);
    std::string s(*h, static_cast<std::size_t>(size));
    sysmem_freehandle(h);
    freeobject(reinterpret_cast<t_object *>(b));
    return s;
  }
  std::string path(const char *name) const { return folder_.path(name); }
  TempFolder folder_;
};

TEST_F(AutoWrite, TheSavedLinesComeBackToTheNewStorage) {
  t_object *p = loaded("example.yolpat");
  t_pattrstorage *x = storage(p, "presets");
  send(x, "write " + path("presets.xml"));
  send(x, "read " + path("presets.xml"));
  send(x, "alias volume vol");
  send(x, "priority synth::cutoff 3");
  send(x, "interp volume pow 2");
  send(x, "active mode 0");
  send(x, "subscribe volume mode");
  send(x, "savemode 0");
  EXPECT_EQ(saved(x),
            "#X autorestore presets.xml;\r"
            "#X alias volume vol;\r"
            "#X interp volume 4 2.;\r"
            "#X active mode 0;\r"
            "#X priority synth::cutoff 3;\r"
            "#X subscribe volume mode;\r");

  // The patcher's dictionary made into a patcher again: the new storage takes the lines.
  t_object *copy = remade(p);
  ASSERT_NE(copy, nullptr);
  t_pattrstorage *y = storages(copy).at(0);
  EXPECT_NE(y, x);
  EXPECT_EQ(y->filename, gensym("presets.xml"));
  EXPECT_EQ(item(y, "synth::cutoff")->priority, 3);
  EXPECT_EQ(item(y, "volume")->interp, 4);
  EXPECT_FLOAT_EQ(item(y, "volume")->interp_arg, 2.f);
  EXPECT_EQ(item(y, "mode")->active, 0);
  EXPECT_EQ(item(y, "volume")->alias, gensym("vol"));
  ASSERT_EQ(linklist_getsize(y->subscriptions), 2);
}

TEST_F(AutoWrite, SavemodeWritesWhenTheFileIsDirty) {
  filedialog_setrunner(answer_dialog);
  t_object *p = loaded("example.yolpat");
  t_pattrstorage *x = storage(p, "presets");
  // 2: saving the box writes through the dialog first, then to the same file; not without changes.
  send(x, "savemode 2");
  send(x, "store 1");
  console.clear();
  saved(x);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(out("pv"), (Lines{"write presets.xml 1"}));
  EXPECT_TRUE(fs::exists(path("presets.xml")));
  EXPECT_EQ(x->filedirty, 0);
  console.clear();
  saved(x);
  EXPECT_EQ(out("pv"), Lines{});
  send(x, "store 2");
  saved(x);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(out("pv"), (Lines{"write presets.xml 1"}));
  EXPECT_NE(slurp(path("presets.xml")).find("<slot number = \"2\">"), std::string::npos);

  // 3: closing the patcher writes to the file last written; 1 asks with the dialog.
  send(x, "savemode 3");
  send(x, "store 3");
  console.clear();
  object_method(x, gensym("freebang"));
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_NE(slurp(path("presets.xml")).find("<slot number = \"3\">"), std::string::npos);
  send(x, "savemode 1");
  send(x, "store 4");
  object_method(x, gensym("freebang"));
  EXPECT_EQ(g_dialogs, 2);
  EXPECT_NE(slurp(path("presets.xml")).find("<slot number = \"4\">"), std::string::npos);
  object_method(x, gensym("freebang"));
  EXPECT_EQ(g_dialogs, 2);

  // Without a display the dialog answers cancel.
  filedialog_setrunner(nullptr);
  send(x, "store 5");
  console.clear();
  object_method(x, gensym("freebang"));
  EXPECT_EQ(out("pv"), (Lines{"write <none> 0"}));
  EXPECT_EQ(x->filedirty, 1);
}

TEST_F(AutoWrite, AWatchedFileIsReadAgainWhenItChanges) {
  t_object *p = loaded("example.yolpat");
  t_pattrstorage *x = storage(p, "presets");
  send(x, "autowatch 1");
  send(x, "store 1");
  send(x, "write " + path("presets.xml"));
  ASSERT_NE(x->filewatcher, nullptr);
  const std::string first = slurp(path("presets.xml"));
  send(x, "store 2");
  send(x, "write " + path("other.xml"));
  ASSERT_NE(x->filewatcher, nullptr);
  EXPECT_EQ(x->watchfile, gensym(path("other.xml").c_str()));
  send(x, "read " + path("presets.xml"));
  EXPECT_EQ(x->watchfile, gensym("presets.xml"));
  EXPECT_EQ(used(x), (std::vector<t_atom_long>{1}));

  // The file changes on disk: the watcher reads it again.
  {
    std::ofstream out(path("presets.xml"), std::ios::binary);
    out << slurp(path("other.xml"));
  }
  fs::last_write_time(path("presets.xml"),
                      fs::last_write_time(path("presets.xml")) + std::chrono::seconds(5));
  console.clear();
  object_method(x, gensym("filechanged"), const_cast<char *>("other.xml"),
                static_cast<t_ptr_int>(x->watchpath));
  EXPECT_EQ(out("pv"), Lines{});
  for (int i = 0; i < 10 && out("pv").empty(); ++i) patcherharness::tick(2, 1000.);
  EXPECT_EQ(out("pv"), (Lines{"read presets.xml 1"}));
  EXPECT_EQ(used(x), (std::vector<t_atom_long>{1, 2}));

  // Off, the watcher is freed.
  send(x, "autowatch 0");
  EXPECT_EQ(x->filewatcher, nullptr);
}

}  // namespace
}  // namespace pvtest
