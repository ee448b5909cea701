// Skins of the object defaults: saving then loading one, a skin saved right after "defaultdefaults",
// loading without a name, the name dialog cancelled (as it is without a display) or answering a path,
// the skin menu regenerated after a save, and damaged skin files.
#include <cstring>
#include <fstream>

#include "defaults_fixture.h"
#include "menus/menus_fixture.h"
#include "yol/ext_preferences.h"
#include "yol/jmenu.h"

// The text dialog's test seam: the name it answers with, or cancel when null.
namespace {
const char *g_dialog_answer = nullptr;
std::vector<std::string> g_dialog_asked;
}  // namespace

extern "C" t_int32 jdialog_showtext(const char *prompt, const char *text, t_atom_long, char **result) {
  // The question is logged before the answer is looked at, so a cancelled dialog is counted too.
  g_dialog_asked.push_back(std::string(prompt) + "|" + text);
  static std::string kept;
  if (!g_dialog_answer) {
    *result = nullptr;
    return 0;
  }
  // The caller gets a pointer into this static string, so it stays valid after the return, until
  // the next answered call overwrites it.
  kept = g_dialog_answer;
  *result = kept.data();
  return 1;
}

namespace defaultstest {
namespace {

// The tests share one defaults object and one skins folder. SetUp therefore puts the dialog back
// to cancel, empties its log and restores the definitions, so that values set by one test don't
// reach the next.
class Skins : public DefaultsTest {
 protected:
  static void SetUpTestSuite() {
    // This static function hides the base class's one, so the base set-up has to be called by
    // hand, and before the folder and classes are made.
    DefaultsTest::SetUpTestSuite();
    skins_ = folder("default-settings");
    jmenu_init();
    thing_class("sk_a", {{"color", {"defaultname=0.2 0.4 0.6 1."}}, {"n", {"defaultname=3"}}});
    thing_class("sk_b", {{"name", {"defaultname=plain"}}});
  }
  void SetUp() override {
    DefaultsTest::SetUp();
    g_dialog_answer = nullptr;
    g_dialog_asked.clear();
    send("defaultdefaults");
  }
  // The atoms are taken by value because typedmess gets a writable pointer to them; without
  // arguments the count is 0.
  static void send(const char *msg, std::vector<t_atom> av = {}) {
    typedmess(defs(), gensym(msg), static_cast<t_atom_long>(av.size()), av.data());
  }
  // The names of every defined default.
  static std::vector<std::string> defined() {
    std::vector<std::string> out;
    // Names come from the class prototype, which holds the definitions, so an attribute that only
    // a user file brought in, such as sk_someone_else, is not among them.
    t_dictionary *proto = dictionary_prototypefromclass(defaults_class());
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(proto, &n, &keys);
    for (t_atom_long i = 0; i < n; ++i) out.push_back(keys[i]->s_name);
    dictionary_freekeys(proto, n, keys);
    return out;
  }
  static short skins_;
};
short Skins::skins_ = 0;

TEST_F(Skins, SavingThenLoadingLeavesEveryDefaultYetAnnouncesItAndMarksTheDefaultsChanged) {
  set("sk_a_n", {L(9)});
  set("sk_b_name", {S("fancy")});
  g_dialog_answer = "round";
  send("saveskin");
  EXPECT_EQ(g_dialog_asked, std::vector<std::string>{"Settings Filename|untitled"});

  const std::vector<std::string> saved = file_entries("round.yoldefaults", skins_);
  EXPECT_TRUE(contains(saved, "sk_a_n=9"));
  EXPECT_TRUE(contains(saved, "sk_b_name=fancy"));
  EXPECT_TRUE(contains(saved, "sk_a_color=0.2 0.4 0.6 1"));  // equal to its definition: in it all the same
  // The set calls above may have left the mark on; without clearing it the last check could pass
  // even if loading marked nothing.
  defaults_setdirty(0);
  Heard heard;
  send("loadskin", {S("round")});
  EXPECT_EQ(value("sk_a_n"), "9");
  EXPECT_EQ(value("sk_b_name"), "fancy");
  // One announcement for each saved entry, although no value differs: sk_a_n goes from 9 to 9.
  EXPECT_EQ(heard.lines.size(), saved.size());
  EXPECT_TRUE(contains(heard.lines, "sk_a_n: 9 -> 9"));
  EXPECT_EQ(defaults_isdirty(), 1);
}

TEST_F(Skins, ASkinSavedAfterDefaultDefaultsHoldsTheDefinitionsWhichTheUserFileThenLeavesOut) {
  yoltest::PrefsHome home;
  short prefs = 0;
  ASSERT_EQ(preferences_path("", 1, &prefs), 0);
  // sk_a_n has a definition (3), which the file overrides with 4; sk_someone_else has none.
  home.write(DEFAULTS_FILE, R"({"defaults": {"sk_a_n": 4, "sk_someone_else": [1, 2]}})");
  defaults_startup();
  EXPECT_EQ(value("sk_a_n"), "4");
  set("sk_b_name", {S("other")});
  // Listening starts only now, so the announcements of the start-up and of the set call are not
  // counted below.
  Heard heard;
  defaults_setdirty(0);
  send("defaultdefaults");
  const std::vector<std::string> names = defined();
  EXPECT_EQ(heard.lines.size(), names.size());  // every defined default, changed or not
  EXPECT_TRUE(contains(heard.lines, "sk_a_n: 4 -> 3"));
  EXPECT_TRUE(contains(heard.lines, "sk_a_color: 0.2 0.4 0.6 1 -> 0.2 0.4 0.6 1"));
  EXPECT_EQ(defaults_isdirty(), 1);
  EXPECT_EQ(value("sk_someone_else"), "1 2");  // a plain attribute keeps its value

  g_dialog_answer = "plain";
  send("saveskin");
  const std::vector<std::string> skin = file_entries("plain.yoldefaults", skins_);
  for (const std::string &name : names) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(dictionary_prototypefromclass(defaults_class()), gensym(name.c_str()), &n, &av);
    // The skin must hold the definition's value, so sk_a_n=3 and sk_b_name=plain, not the 4 and
    // "other" in force before the reset.
    EXPECT_TRUE(contains(skin, name + "=" + text(n, av))) << name;
  }
  defaults_shutdown();
  const std::vector<std::string> user = file_entries(DEFAULTS_FILE, prefs);
  // With every default back at its definition, shutdown drops the sk_a_n entry and keeps just the
  // name that has no definition.
  EXPECT_EQ(user, std::vector<std::string>{"sk_someone_else=1 2"});
}

TEST_F(Skins, LoadingWithoutANameLooksForTheBareSuffix) {
  Heard heard;
  send("loadskin");
  send("loadskin", {L(3)});  // not a symbol: no name either
  EXPECT_TRUE(heard.lines.empty());
  tree().file("default-settings/.yoldefaults", R"({"defaults": {"sk_a_n": 11}})");
  send("loadskin");
  EXPECT_EQ(value("sk_a_n"), "11");
  // The folder is shared by the suite, so a file left here would still be found by a later load
  // without a name.
  std::remove(tree().at("default-settings/.yoldefaults").c_str());
}

TEST_F(Skins, ACancelledNameOrAPathSavesNothingAndASaveRegeneratesTheSkinMenu) {
  menutest::Bound lister("sk_lister");
  t_jcommand *load =
      menutest::MenuTest::cmd("loadskin", "Load Skin", "defs", 0, "", "listthings", "sk_lister");
  t_jmenu *m = menutest::MenuTest::menu("sk_skinmenu", {"loadskin"});
  // The baseline is taken once the menu exists, so later growth counts regenerations only.
  const size_t listed = lister.r.listed.size();
  const std::vector<std::string> before = [] {
    std::vector<std::string> v;
    t_folderstate *f = path_openfolder(skins_);
    char name[MAX_FILENAME_CHARS];
    t_int32 type = 0;
    while (path_foldernextfile(f, &type, name, 0)) v.push_back(name);
    path_closefolder(f);
    return v;
  }();
  send("saveskin");  // cancelled, as it is without a display
  EXPECT_EQ(g_dialog_asked.size(), 1u);
  EXPECT_EQ(lister.r.listed.size(), listed);
  EXPECT_FALSE(any_prefix(before, "untitled"));
  EXPECT_FALSE(std::ifstream(tree().at("default-settings/untitled.yoldefaults")).good());
  g_dialog_answer = "fresh";
  send("saveskin");
  EXPECT_EQ(lister.r.listed.size(), listed + 1);
  EXPECT_TRUE(std::ifstream(tree().at("default-settings/fresh.yoldefaults")).good());
  g_dialog_answer = "../escaped";  // a path is refused: nothing written outside the skins folder
  send("saveskin");
  // Joined to the skins folder, "../escaped" would land here, one level up.
  EXPECT_FALSE(std::ifstream(tree().at("escaped.yoldefaults")).good());
  EXPECT_EQ(lister.r.listed.size(), listed + 1);
  EXPECT_TRUE(console.contains("../escaped")) << console.last();
  (void)load;
  (void)m;
}

TEST_F(Skins, DamagedSkinsChangeNothingButTheirGoodEntries) {
  struct Row {
    const char *what, *bytes, *n, *name;
  } const rows[] = {
      {"missing", nullptr, "3", "plain"},
      {"no JSON", "sk_a_n = 5", "3", "plain"},
      {"no defaults entry", R"({"skin": {"sk_a_n": 5}})", "3", "plain"},
      {"defaults a number", R"({"defaults": 5})", "3", "plain"},
      {"a nested value", R"({"defaults": {"sk_a_n": {"v": 5}, "sk_new": {"w": 1}}})", "3", "plain"},
      {"a nested array beside a good entry", R"({"defaults": {"sk_a_n": [5, [6]], "sk_b_name": "good"}})",
       "3", "good"},
      {"a folder", nullptr, "3", "plain"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // The nested array row leaves sk_b_name at "good"; without this reset the folder row after it
    // would not find "plain".
    send("defaultdefaults");
    const std::string file = tree().at("default-settings/damaged.yoldefaults");
    // Clears the previous row's file, so that "missing" finds nothing and the folder can be made
    // under the same name.
    std::remove(file.c_str());
    if (std::strcmp(r.what, "a folder") == 0) tree().dir("default-settings/damaged.yoldefaults");
    if (r.bytes) tree().file("default-settings/damaged.yoldefaults", r.bytes);
    send("loadskin", {S("damaged")});
    // An array with a nested part is refused whole: [5, [6]] leaves 3, not 5.
    EXPECT_EQ(value("sk_a_n"), r.n);
    EXPECT_EQ(value("sk_b_name"), r.name);
    EXPECT_EQ(value("sk_a_color"), "0.2 0.4 0.6 1");
    // A name without a definition is not added when its value is a dictionary, unlike the flat [1,
    // 2] of sk_someone_else.
    EXPECT_FALSE(has("sk_new"));
    ::rmdir(file.c_str());
  }
}

}  // namespace
}  // namespace defaultstest
