// The preferences file: defaults without a file and every saved option written back, a file's
// entries reaching their options (placeholders for names nobody defined, kept for key look-ups),
// files that cannot be read (defaults, and the file kept aside before it is written over), values
// of the wrong kind, the save options, and a write that fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "file_limit.h"
#include "prefs_home.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher.h"
#include "yol/jvalues.h"

namespace {

t_object *app() { return gensym("yol")->s_thing; }

t_atom_long pollthrottle() {
  t_atom_long v = 0;
  sched_setpollthrottle(-1, &v);
  return v;
}

// The "preferences" dictionary of the file as written, or null (the caller frees root).
t_dictionary *written(short folder, t_dictionary **root) {
  *root = nullptr;
  if (dictionary_read("yolpreferences.yolpref", folder, root) != 0 || !*root) return nullptr;
  t_object *d = nullptr;
  dictionary_getdictionary(*root, gensym("preferences"), &d);
  return reinterpret_cast<t_dictionary *>(d);
}

class PreferencesFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
  void SetUp() override { ASSERT_EQ(preferences_path("", 1, &folder_), 0); }
  void TearDown() override {
    preferences_shutdown();  // forgets what was read
    preferences_defaults();
    sched_setpollthrottle(20, nullptr);
  }
  yoltest::PrefsHome home;
  short folder_ = 0;
};

TEST_F(PreferencesFile, WithoutAFileTheDefaultsAndEverySavedOptionWrittenBack) {
  preferences_setsym("default_fontname", gensym("Courier"));
  preferences_setlong("export_dpi", 300);
  ASSERT_EQ(preferences_startup(), 0);
  EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Arial"));
  EXPECT_EQ(preferences_getlong("export_dpi"), 72);
  EXPECT_EQ(preferences_getlong("overdrive"), 0);
  t_atom a;
  EXPECT_EQ(preferences_getatomforkey(gensym("export_dpi"), &a), -1);  // no file was read

  ASSERT_EQ(preferences_shutdown(), 0);
  const std::string text = home.read("yolpreferences.yolpref");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.rfind("{\n\t\"preferences\" : ", 0), 0u) << text;
  t_dictionary *root = nullptr;
  t_dictionary *prefs = written(folder_, &root);
  ASSERT_NE(prefs, nullptr) << text;
  EXPECT_EQ(dictionary_getentrycount(prefs), 42);
  for (const char *name :
       {"default_fontname", "overdrive", "setpollthrottle", "gridsizedefault", "yolatstartup"})
    EXPECT_TRUE(dictionary_hasentry(prefs, gensym(name))) << name;
  for (const char *name : {"eventinterval", "quitting", "fontpanelfontname"})
    EXPECT_FALSE(dictionary_hasentry(prefs, gensym(name))) << name;
  t_symbol *font = nullptr;
  dictionary_getsym(prefs, gensym("default_fontname"), &font);
  EXPECT_EQ(font, gensym("Arial"));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(prefs, gensym("setpollthrottle"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_gettype(av), A_LONG);  // an integer, whatever the declared type
  EXPECT_EQ(atom_getlong(av), 20);
  dictionary_getatoms(prefs, gensym("gridsizedefault"), &ac, &av);  // the patcher model's setting
  double w = 0, h = 0;
  jpatcher_getdefaultgridsize(&w, &h);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getfloat(av), w);
  EXPECT_EQ(atom_getfloat(av + 1), h);
  object_free(root);
}

// What the owner of an option defined before the file is read hears.
std::vector<std::string> g_heard;
t_yol_err heard_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) s += std::to_string(atom_getlong(argv + i)) + ";";
  g_heard.push_back(s);
  return 0;
}

// The keys come by name, so a quit that changed nothing writes the same bytes and leaves the file as
// it was (the same file, not rewritten), and the next start reads the same values back.
TEST_F(PreferencesFile, KeysComeByNameAndAQuitWithoutAChangeLeavesTheFileAlone) {
  ASSERT_EQ(preferences_startup(), 0);
  preferences_setlong("export_dpi", 150);
  preferences_setsym("default_fontname", gensym("Courier"));
  ASSERT_EQ(preferences_shutdown(), 0);
  const std::string text = home.read("yolpreferences.yolpref");
  std::vector<std::string> keys;  // the "preferences" entry's keys, one a line, as written
  for (size_t at = text.find("\n\t\t\""); at != std::string::npos; at = text.find("\n\t\t\"", at + 1)) {
    const size_t from = at + 4;
    keys.push_back(text.substr(from, text.find('"', from) - from));
  }
  ASSERT_GT(keys.size(), 20u) << text;
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << text;

  struct stat before{};
  ASSERT_EQ(stat(home.file("yolpreferences.yolpref").c_str(), &before), 0);
  for (int quit = 0; quit < 2; ++quit) {
    SCOPED_TRACE(quit);
    ASSERT_EQ(preferences_startup(), 0);
    EXPECT_EQ(preferences_getlong("export_dpi"), 150);
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Courier"));
    ASSERT_EQ(preferences_shutdown(), 0);
    struct stat after{};
    ASSERT_EQ(stat(home.file("yolpreferences.yolpref").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(home.read("yolpreferences.yolpref"), text);
  }
}

TEST_F(PreferencesFile, EntriesReachTheirOptionsAndTheFileKeepsItsValues) {
  static bool defined = false;
  if (!defined) {
    preferences_define("yt_docrect", "atom", "Documentation", "rect", "", 0, nullptr, yol_method(heard_set),
                       PREFERENCES_INVISIBLE);
    defined = true;
  }
  preferences_setlong("export_dpi", 150);
  home.write("yolpreferences.yolpref",
             R"({"preferences": {"setpollthrottle": 5, "yt_docrect": [10, 20, 300, 400], "yt_nobody": 3}})");
  g_heard.clear();
  ASSERT_EQ(preferences_startup(), 0);
  EXPECT_EQ(pollthrottle(), 5);
  EXPECT_EQ(preferences_getlong("export_dpi"), 150);  // every other option as it was
  EXPECT_EQ(g_heard, std::vector<std::string>{"10;20;300;400;"});
  EXPECT_EQ(preferences_getlong("yt_nobody"), 3);  // a placeholder holds it

  // The file's value stays what look-ups by key give, whatever the option becomes.
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setlong(r + i, 1);
  preferences_setatoms("yt_docrect", 4, r);
  t_atom a;
  ASSERT_EQ(preferences_getatomforkey(gensym("yt_docrect"), &a), 0);
  ASSERT_EQ(atom_gettype(&a), A_OBJ);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&a)), &ac, &av);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getlong(av + 3), 400);
  ASSERT_EQ(preferences_getatomforkey(gensym("setpollthrottle"), &a), 0);
  EXPECT_EQ(atom_getlong(&a), 5);
  EXPECT_EQ(preferences_getatomforkey(gensym("yt_absent"), &a), -1);

  // What nobody defined is not written back; what was defined is.
  ASSERT_EQ(preferences_shutdown(), 0);
  EXPECT_EQ(preferences_getatomforkey(gensym("setpollthrottle"), &a), -1);
  t_dictionary *root = nullptr;
  t_dictionary *prefs = written(folder_, &root);
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(dictionary_hasentry(prefs, gensym("yt_nobody")));
  EXPECT_TRUE(dictionary_hasentry(prefs, gensym("yt_docrect")));
  t_atom_long n = 0;
  dictionary_getlong(prefs, gensym("setpollthrottle"), &n);
  EXPECT_EQ(n, 5);
  object_free(root);
}

TEST_F(PreferencesFile, AFileThatCannotBeReadIsKeptBeforeItIsWrittenOver) {
  struct Case {
    const char *what, *text, *why;
  } cases[] = {
      {"not JSON", R"({"preferences": {"export_dpi": 96,)", "it is not a JSON dictionary"},
      {"an array", "[1, 2]", "it is not a JSON dictionary"},
      {"no preferences", R"({"preferencse": {"export_dpi": 96}})", "it has no \"preferences\" dictionary"},
      {"preferences not a dictionary", R"({"preferences": 96})", "it has no \"preferences\" dictionary"},
  };
  for (const Case &c : cases) {
    home.write("yolpreferences.yolpref", c.text);
    home.write("yolpreferences.yolpref.unreadable", "an older copy");
    preferences_setlong("export_dpi", 150);
    ASSERT_EQ(preferences_startup(), 0) << c.what;
    EXPECT_EQ(preferences_getlong("export_dpi"), 72) << c.what;  // the defaults again
    t_atom a;
    for (const char *key : {"export_dpi", "preferences", "preferencse"})
      EXPECT_EQ(preferences_getatomforkey(gensym(key), &a), -1) << c.what;
    {
      yoltest::ConsoleCapture cap;
      ASSERT_EQ(preferences_shutdown(), 0);
      const std::string file = home.file("yolpreferences.yolpref");
      EXPECT_EQ(cap.texts(POST_KIND_ERROR),
                std::vector<std::string>{"preferences: " + file + " could not be read (" + c.why +
                                         "); it is kept as " + file + ".unreadable"})
          << c.what;
    }
    EXPECT_EQ(home.read("yolpreferences.yolpref.unreadable"), c.text) << c.what;
    t_dictionary *root = nullptr;
    EXPECT_NE(written(folder_, &root), nullptr) << c.what;
    if (root) object_free(root);
    // The next write replaces the file, readable now, and keeps nothing more.
    yoltest::ConsoleCapture cap;
    preferences_shutdown();
    EXPECT_EQ(cap.count(), 0u) << c.what;
    EXPECT_EQ(home.read("yolpreferences.yolpref.unreadable"), c.text) << c.what;
  }
}

TEST_F(PreferencesFile, ValuesOfTheWrongKindAreTheSettersToConvert) {
  home.write("yolpreferences.yolpref", R"({"preferences": {
      "default_fontname": 5, "export_dpi": "high", "gridsizedefault": "x", "allwindowsactive": [1, 2],
      "setinterval": {"a": 1}, "twobytesourcemode": 3.5, "setpollthrottle": -3, "setslop": "", "refreshrate": []}})");
  yoltest::ConsoleCapture cap;
  ASSERT_EQ(preferences_startup(), 0);
  struct Expect {
    const char *name;
    const char *reads;
  } cases[] = {{"export_dpi", "0"},  {"gridsizedefault", "15 15"}, {"allwindowsactive", "1"},
               {"setinterval", "1"}, {"twobytesourcemode", ""},    {"setpollthrottle", "20"}};
  for (const Expect &e : cases) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    preferences_getatoms(e.name, &ac, &av);
    std::string s;
    for (t_atom_long i = 0; i < ac; ++i) {
      if (i) s += ' ';
      s += atom_gettype(av + i) == A_SYM ? atom_getsym(av + i)->s_name : std::to_string(atom_getlong(av + i));
    }
    if (av) sysmem_freeptr(av);
    EXPECT_EQ(s, e.reads) << e.name;
  }
  EXPECT_TRUE(cap.contains("sched_setpollthrottle: -3 is not a valid throttle"));
  preferences_setlong("allwindowsactive", 0);
  sched_setslop(25., nullptr);
  sysqelem_setflushinterval(1000. / 30.);
}

TEST_F(PreferencesFile, PastItsLimits) {
  // Thousands of names nobody defines: each a placeholder, none written back.
  std::string many = R"({"preferences": {)";
  for (int i = 0; i < 5000; ++i) many += "\"yt_many" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  many += R"("export_dpi": 96}})";
  home.write("yolpreferences.yolpref", many);
  ASSERT_EQ(preferences_startup(), 0);
  EXPECT_EQ(preferences_getlong("yt_many4999"), 4999);
  EXPECT_EQ(preferences_getlong("export_dpi"), 96);
  preferences_shutdown();
  t_dictionary *root = nullptr;
  t_dictionary *prefs = written(folder_, &root);
  ASSERT_NE(prefs, nullptr);
  for (const char *name : {"yt_many0", "yt_many4999"}) EXPECT_FALSE(dictionary_hasentry(prefs, gensym(name)));
  EXPECT_TRUE(dictionary_hasentry(prefs, gensym("export_dpi")));
  object_free(root);

  // A value nested deeper than the reader takes: the file cannot be read, and is kept.
  std::string deep =
      R"({"preferences": {"export_dpi": )" + std::string(5000, '[') + std::string(5000, ']') + "}}";
  home.write("yolpreferences.yolpref", deep);
  preferences_setlong("export_dpi", 150);
  ASSERT_EQ(preferences_startup(), 0);
  EXPECT_EQ(preferences_getlong("export_dpi"), 72);
  yoltest::ConsoleCapture cap;
  preferences_shutdown();
  EXPECT_EQ(home.read("yolpreferences.yolpref.unreadable"), deep);
}

// An object of two attributes: "a" saved and with a default in the class prototype, "b" not saved.
struct t_saved {
  t_object ob;
  t_atom_long a, b;
  void *obex;
};

TEST_F(PreferencesFile, SaveOptions) {
  t_class *c = class_new("preferencesfiletest_saved", nullptr, nullptr, sizeof(t_saved), nullptr, 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_saved, obex)));
  class_addattr(c, attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, offsetof(t_saved, a)));
  class_addattr(c, attr_offset_new("b", gensym("long"), 0, nullptr, nullptr, offsetof(t_saved, b)));
  class_attr_addattr_parse(c, "a", "save", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, "a", "default", gensym("long"), 0, "1");
  class_register(CLASS_NOBOX, c);
  auto *x = static_cast<t_saved *>(object_alloc(c));
  x->a = 1;
  x->b = 2;
  struct Case {
    t_atom_long options;
    std::vector<std::string> keys;
  } cases[] = {{0, {"a"}},
               {PREFERENCES_SAVE_CHANGED, {}},
               {PREFERENCES_SAVE_ALL, {"a", "b"}},
               {PREFERENCES_SAVE_ALL | PREFERENCES_SAVE_CHANGED, {"b"}}};
  for (const Case &k : cases) {
    ASSERT_EQ(preferences_savefile(&x->ob, gensym("yt"), "yt_saved.json", folder_, k.options), 0);
    t_dictionary *root = nullptr;
    ASSERT_EQ(dictionary_read("yt_saved.json", folder_, &root), 0);
    t_object *d = nullptr;
    ASSERT_EQ(dictionary_getdictionary(root, gensym("yt"), &d), 0);
    std::vector<std::string> keys;
    for (const char *name : {"a", "b"})
      if (dictionary_hasentry(reinterpret_cast<t_dictionary *>(d), gensym(name))) keys.push_back(name);
    EXPECT_EQ(keys, k.keys) << k.options;
    object_free(root);
  }
  x->a = 5;  // no longer the prototype's value
  t_handle h = nullptr;
  ASSERT_EQ(preferences_savetohandle(&x->ob, gensym("yt"), &h, PREFERENCES_SAVE_CHANGED), 0);
  EXPECT_NE(std::string(*h).find("\"a\" : 5"), std::string::npos) << *h;
  sysmem_freehandle(h);
  object_free(x);
}

TEST_F(PreferencesFile, AWriteThatFailsLeavesTheOldFileAndSaysSo) {
  home.write("yolpreferences.yolpref", R"({"preferences": {"export_dpi": 96}})");
  ASSERT_EQ(preferences_startup(), 0);
  yoltest::ConsoleCapture cap;
  {
    yoltest::FileSizeLimit full(64);
    EXPECT_NE(preferences_savefile(app(), gensym("preferences"), "yolpreferences.yolpref", folder_, 0), 0);
  }
  EXPECT_EQ(home.read("yolpreferences.yolpref"), R"({"preferences": {"export_dpi": 96}})");
  EXPECT_EQ(home.names(), std::set<std::string>{"yolpreferences.yolpref"});
  ASSERT_EQ(cap.count(POST_KIND_ERROR), 1u);
  EXPECT_NE(cap.texts().front().find("writing yolpreferences.yolpref"), std::string::npos)
      << cap.texts().front();

  // The dictionary files of the preferences folder are written the same way.
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("yt"), 7);
  ASSERT_EQ(preferences_writedictionary(d, "yt_window.yolpref"), 0);
  object_free(d);
  t_dictionary *back = nullptr;
  ASSERT_EQ(preferences_readdictionary("yt_window.yolpref", &back), 0);
  t_atom_long v = 0;
  dictionary_getlong(back, gensym("yt"), &v);
  EXPECT_EQ(v, 7);
  object_free(back);
}

}  // namespace
