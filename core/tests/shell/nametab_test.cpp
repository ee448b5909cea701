// The object-name table: object names to files and help names, files to their object names, the
// aliases of an installed class, the loader's use of it, and names longer than a path name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "files/loader_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_loader.h"
#include "yol/ext_nametab.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

class NameTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
  // "yol objectfile ..." as a text file line sends it.
  static void objectfile(const char *object, const char *file, const char *help = nullptr) {
    t_atom av[3];
    atom_setsym(av, gensym(object));
    atom_setsym(av + 1, gensym(file));
    if (help) atom_setsym(av + 2, gensym(help));
    typedmess(gensym("yol")->s_thing, gensym("objectfile"), help ? 3 : 2, av);
  }
  static std::string filename(const char *object, t_atom_long *answer) {
    char buf[YOL_PATH_CHARS] = "untouched";
    *answer = nametab_filename(buf, gensym(object));
    return buf;
  }
  static std::string helpname(const char *object, t_atom_long *answer) {
    char buf[YOL_PATH_CHARS] = "untouched";
    *answer = nametab_helpname(buf, gensym(object));
    return buf;
  }
};

TEST_F(NameTable, ObjectNamesGiveTheirFileAndHelpName) {
  objectfile("nt_foo", "nt_bar");
  objectfile("nt_doc", "nt_bar", "nt_dochelp");
  struct Case {
    const char *object;
    const char *file;
    t_atom_long file_answer;
    const char *help;
    t_atom_long help_answer;
  } cases[] = {
      {"nt_foo", "nt_bar", 1, "nt_bar", 1},  // no help name: the file's
      {"nt_doc", "nt_bar", 1, "nt_dochelp", 1},
      {"nt_baz", "nt_baz", 0, "", 0},  // not recorded
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.object);
    t_atom_long a = -1;
    EXPECT_EQ(filename(c.object, &a), c.file);
    EXPECT_EQ(a, c.file_answer);
    EXPECT_EQ(helpname(c.object, &a), c.help);
    EXPECT_EQ(a, c.help_answer);
  }
  // a missing buffer or name changes nothing
  char buf[8] = "keep";
  EXPECT_EQ(nametab_filename(nullptr, gensym("nt_foo")), 0);
  EXPECT_EQ(nametab_filename(buf, nullptr), 0);
  EXPECT_EQ(nametab_helpname(buf, nullptr), 0);
  EXPECT_STREQ(buf, "keep");
}

TEST_F(NameTable, AFileListsItsNamesThenItsBaseName) {
  objectfile("ix_foo", "ix_bar");
  objectfile("ix_qux", "ix_bar");
  // the count and the enumeration read the file's base name (a registered plug-in suffix goes)
  for (const char *file : {"ix_bar.ylo", "ix_bar"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(nametab_objectcount(file), 3);
    struct Case {
      t_atom_long index;
      const char *name;
      t_atom_long answer;
    } cases[] = {{0, "ix_foo", 1}, {1, "ix_qux", 1}, {2, "ix_bar", 1}, {3, "ix_bar", 0}, {-1, "ix_bar", 0}};
    for (const auto &c : cases) {
      t_symbol *s = nullptr;
      EXPECT_EQ(nametab_objectname_index(file, c.index, &s), c.answer) << c.index;
      EXPECT_EQ(s, gensym(c.name)) << c.index;
    }
    t_symbol *first = nullptr;
    EXPECT_EQ(nametab_objectname(file, &first), 1);
    EXPECT_EQ(first, gensym("ix_foo"));
  }
  // a file with nothing recorded: only its base name, answered 0
  t_symbol *s = nullptr;
  EXPECT_EQ(nametab_objectcount("ix_none.ylo"), 1);
  EXPECT_EQ(nametab_objectname_index("ix_none.ylo", 0, &s), 0);
  EXPECT_EQ(s, gensym("ix_none"));
  EXPECT_EQ(nametab_objectname("ix_none.ylo", &s), 0);
  EXPECT_EQ(s, gensym("ix_none"));
}

TEST_F(NameTable, ANameRecordedAgainMapsToTheNewestFileWhileBothListIt) {
  objectfile("re_foo", "re_bar");
  objectfile("re_foo", "re_baz");
  t_atom_long a = 0;
  EXPECT_EQ(filename("re_foo", &a), "re_baz");
  for (const char *file : {"re_bar", "re_baz"}) {
    t_symbol *s = nullptr;
    EXPECT_EQ(nametab_objectcount(file), 2) << file;
    nametab_objectname_index(file, 0, &s);
    EXPECT_EQ(s, gensym("re_foo")) << file;
  }
}

// Names come from text files: a name longer than a path name is recorded, and copied out cut to the
// kernel's path-name size, terminated, never past the caller's buffer.
TEST_F(NameTable, NamesLongerThanAPathNameAreCutWhenCopied) {
  const std::string longfile(3 * YOL_PATH_CHARS, 'f');
  const std::string longhelp(YOL_PATH_CHARS + 1, 'h');
  objectfile("long_foo", longfile.c_str(), longhelp.c_str());
  struct Guarded {
    char buf[YOL_PATH_CHARS];
    char guard[16];
  } g;
  std::fill(std::begin(g.guard), std::end(g.guard), 'G');
  EXPECT_EQ(nametab_filename(g.buf, gensym("long_foo")), 1);
  EXPECT_EQ(std::string(g.buf), longfile.substr(0, YOL_PATH_CHARS - 1));
  EXPECT_EQ(nametab_helpname(g.buf, gensym("long_foo")), 1);
  EXPECT_EQ(std::string(g.buf), longhelp.substr(0, YOL_PATH_CHARS - 1));
  EXPECT_EQ(std::string(g.guard, sizeof g.guard), std::string(sizeof g.guard, 'G'));
  // an unrecorded name that long is cut the same way
  t_atom_long a = 1;
  EXPECT_EQ(filename(longfile.c_str(), &a), longfile.substr(0, YOL_PATH_CHARS - 1));
  EXPECT_EQ(a, 0);
  // and a file name that long still finds its list by the cut name
  EXPECT_EQ(nametab_objectcount(longfile.c_str()), 1);
}

TEST_F(NameTable, MalformedLinesChangeNothing) {
  yoltest::ConsoleCapture cap;
  t_atom n;
  atom_setlong(&n, 5);
  typedmess(gensym("yol")->s_thing, gensym("objectfile"), 1, &n);  // a number, no file
  typedmess(gensym("yol")->s_thing, gensym("objectfile"), 0, nullptr);
  t_atom_long a = 1;
  filename("5", &a);
  EXPECT_EQ(a, 0);
  EXPECT_GE(cap.count(POST_KIND_ERROR), 1u);  // the kernel's argument errors
}

// The class installer asks for the names recorded for the file it installs; a name that a loaded box
// class already has (case ignored) is left alone.
void *thing_new() { return nullptr; }
TEST_F(NameTable, InstallingAFileMakesItsRecordedNamesAliases) {
  t_class *taken = class_new("Al_Qux", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(CLASS_BOX, taken);
  objectfile("al_foo", "al_bar");
  objectfile("al_qux", "al_bar");
  t_messlist entry{};
  t_messlist *classvar = nullptr;
  entry.m_sym = gensym("al_bar");
  c_setup(&entry, gensym("al_bar"), 3, gensym("al_bar.ylo"));
  setup(&classvar, yol_method(thing_new), nullptr, sizeof(t_object), nullptr, 0);
  c_install(nullptr);
  ASSERT_NE(classvar, nullptr);
  t_mclass *c = reinterpret_cast<t_mclass *>(classvar[0].m_sym);
  t_mclass *foo = class_getifloaded(CLASS_BOX, gensym("al_foo"));
  ASSERT_NE(foo, nullptr);
  EXPECT_TRUE(foo->c_flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(foo->c_messlist, c->c_messlist);
  EXPECT_EQ(class_getifloaded(CLASS_BOX, gensym("al_qux")), nullptr);
  EXPECT_EQ(class_getifloaded(CLASS_BOX, gensym("Al_Qux")), taken);
  // the table answers 0 and looks the file up as given
  EXPECT_EQ(nametab_makealiases(gensym("al_bar.ylo")), 0);
  EXPECT_EQ(nametab_makealiases(nullptr), 0);
}

// A box naming a recorded object name makes the built-in class of its file.
void *made_new() {
  static t_class *c = [] {
    t_class *k = class_new("nt_made", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return object_alloc(c);
}
TEST_F(NameTable, TheLoaderAsksTheTable) {
  objmaker_init();
  loader_init();
  objmaker_addmess(yol_method(made_new), "nt_made", 0);
  objectfile("nt_other", "nt_made");
  t_loader_hooks h;
  loader_gethooks(&h);
  EXPECT_EQ(h.nametab_filename, &nametab_filename);
  EXPECT_EQ(h.nametab_objectname, &nametab_objectname);
  auto *x = static_cast<t_object *>(newload(gensym("nt_other"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("nt_made"));
  object_free(x);
}

}  // namespace
