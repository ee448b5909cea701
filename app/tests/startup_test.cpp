// The start-up sequence's own steps: the version word, the application names and the start-up
// folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_internal.h"
#include "files/path_internal.h"
#include "temp_tree.h"
#include "yol/ext_class.h"
#include "yol/ext_filetype.h"
#include "yol/ext_nametab.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"

namespace {

// Checks three start-up steps: binding the application name to its symbol, deriving an object name
// from a file name, and loading start-up folders. The folder test builds a small bundle in a
// temporary tree, points the path system at it and loads the folders by name. Message files found
// there speak to "yol", so a recording object stands in under that symbol and logs selectors in
// order of arrival. The bundle path and the symbol's binding are shared by the whole process, so
// the test puts both back.
TEST(StartupNames, AppNameIsBoundToItsSymbol) {
  sysinfo_acquire();
  EXPECT_STRNE(sysinfo_appname(), "");
  t_symbol *s = sysinfo_getappname();
  EXPECT_EQ(s, gensym("__#appname#__"));
  EXPECT_STREQ(reinterpret_cast<const char *>(s->s_thing), sysinfo_appname());
  // a plug-in file's object name, with nothing recorded for it: its name without the suffix
  t_symbol *objectname = nullptr;
  EXPECT_EQ(nametab_objectname("thing.ylo", &objectname), 0);
  EXPECT_EQ(objectname, gensym("thing"));
  EXPECT_EQ(nametab_objectname("plain", &objectname), 0);
  EXPECT_EQ(objectname, gensym("plain"));
}

// Records the selectors that reach the object bound to "yol" while a start-up file is evaluated.
std::vector<std::string> g_received;

struct Recorder {
  t_object ob;
};

// Bound to "anything" with A_GIMME, so a selector without a method of its own arrives here; the
// arguments are ignored and only the name is kept.
void *recorder_anything(Recorder *, t_symbol *s, t_atom_long, t_atom *) {
  g_received.push_back(s->s_name);
  return nullptr;
}

t_object *make_recorder() {
  // The static initialiser registers the class on the first call; later calls only allocate
  // another instance.
  static t_class *c = [] {
    t_class *k = class_new("startup_recorder", yol_method(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Recorder), nullptr, 0);
    class_addmethod(k, yol_method(recorder_anything), "anything", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST(StartupFolders, ExtensionsBeforeInitAndUnknownFilesSkipped) {
  yoltest::TempTree tree("yolstartup");
  std::string bundle = tree.dir("Yol.app");
  tree.dir("Yol.app/Contents/MacOS");
  tree.dir("Yol.app/Contents/support/extensions");
  tree.dir("Yol.app/Contents/support/init");
  tree.file("Yol.app/Contents/support/extensions/first.txt", "yol fromextensions;\n");
  tree.file("Yol.app/Contents/support/init/a.txt", "yol frominit_a;\n");
  tree.file("Yol.app/Contents/support/init/b.unknownkind", "yol never;\n");
  tree.file("Yol.app/Contents/support/init/c.txt", "yol frominit_c;\n");
  char saved[YOL_PATH_CHARS];
  t_fileref self;
  fileref_fromapp(&self);
  // The current bundle path is kept as text because path_setappbundle takes text when it is
  // restored below.
  ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, saved, sizeof saved), 0);
  ASSERT_EQ(path_setappbundle(bundle.c_str()), 0);
  path_setuplists(1);

  t_object *rec = make_recorder();
  t_symbol *yol = gensym("yol");
  t_object *old = yol->s_thing;
  yol->s_thing = rec;
  g_received.clear();
  startup_load("extensions");
  startup_load("init");
  startup_load("no_such_folder");  // skipped in silence
  // The old binding returns before the recorder is freed, so the symbol does not point at a freed
  // object.
  yol->s_thing = old;
  object_free(rec);
  path_setappbundle(saved);
  path_setuplists(0);

  // Two entries at least are needed before front() and begin() + 1 are used below.
  ASSERT_GE(g_received.size(), 2u);
  EXPECT_EQ(g_received.front(), "fromextensions");
  EXPECT_EQ(std::count(g_received.begin(), g_received.end(), "never"), 0);
  std::vector<std::string> init(g_received.begin() + 1, g_received.end());
  std::sort(init.begin(), init.end());  // the folder's own order is the system's
  EXPECT_EQ(init, (std::vector<std::string>{"frominit_a", "frominit_c"}));
}

}  // namespace
