// File dialogs driven by a scripted dialog runner (the user), the headless answers, and the
// remembered dialog folders file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/dialog_internal.h"
#include "path_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"

// The cast goes through void (*)(void) because compilers take that type as a neutral function
// pointer and don't warn about mismatched signatures on the way to method.
#define M(f) reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f))

namespace {

constexpr t_fourcc kTEXT = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kILaX = YOL_FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc kILaF = YOL_FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc kColl = YOL_FOURCC('y', 'l', '@', 'c');

// The scripted user: what it sees of the request, and what it does.
struct User {
  // The answer: cancel, or confirm with this folder and name.
  bool cancel = true;
  // The folder is a native path, not a kernel one. The name is used by open dialogs, and by save
  // dialogs only when keep_field is false.
  std::string folder, name;
  // Kinds picked in the save popup, in order (the field's text is what the kernel leaves in it).
  std::vector<t_atom_long> picks;
  bool keep_field = true;  // confirm with the field's final text instead of `name`
  // Paths to put to the open filter.
  std::vector<std::string> probe;

  // Seen.
  int runs = 0;
  // A shallow copy: its pointers still belong to the request, so after the dialog returns only
  // plain fields such as fd_kind, fd_key and fd_initialkind are read from it. The texts are copied
  // into the strings below while the request is alive.
  t_filedialog_request seen = {};
  std::string title, message, defaultname, startfolder;
  std::vector<std::string> kinds;
  // One answer per probe, in probe order: the filter's result, or -1 when the request carries no
  // filter.
  std::vector<int> shown;
  t_atom_long cancel_ignored = 0;
};
// A global because the runner is a plain function that gets only the request and the reply.
// Settings stay from one dialog to the next within a test, so a test that needs a fresh user
// assigns User{} again.
User g_user;

// Plays one dialog: records the request, puts the probes to the filter, makes the kind picks, and
// only then cancels (1) or confirms (0). A cancelled dialog is therefore recorded just as fully as
// a confirmed one, and tests can check requests without confirming.
t_atom_long scripted_runner(const t_filedialog_request *rq, t_filedialog_reply *reply) {
  User &u = g_user;
  ++u.runs;
  u.seen = *rq;
  u.title = rq->fd_title ? rq->fd_title : "<none>";
  u.message = rq->fd_message ? rq->fd_message : "<none>";
  u.defaultname = rq->fd_defaultname ? rq->fd_defaultname : "<none>";
  u.startfolder = rq->fd_startfolder ? rq->fd_startfolder : "<none>";
  u.kinds.clear();
  for (t_atom_long i = 0; i < rq->fd_numkinds; ++i) u.kinds.push_back(rq->fd_kindnames[i]);
  u.shown.clear();
  for (const std::string &p : u.probe) u.shown.push_back(rq->fd_filter ? int(rq->fd_filter(rq->fd_client, p.c_str())) : -1);
  // Passing 1 reads the setting without changing it when it is already 1, as it should be here.
  u.cancel_ignored = sched_ignorecancel(1);  // answers the setting in force: 1 while the dialog runs
  char field[YOL_FILENAME_CHARS];
  // strncpy adds no terminator when the source fills the space, hence the explicit zero on the
  // next line.
  std::strncpy(field, rq->fd_defaultname ? rq->fd_defaultname : "", sizeof field - 1);
  field[sizeof field - 1] = 0;
  // Each pick may rewrite the field in place, so a later pick starts from the name the earlier one
  // left. Picking 1 and then 0 can turn "song.yolpat" into "song.txt" and back.
  for (t_atom_long k : u.picks)
    if (rq->fd_kindchanged) rq->fd_kindchanged(rq->fd_client, k, field, sizeof field);
  // Leaves before the reply is touched, as a cancelled dialog has no selection to give.
  if (u.cancel) return 1;
  std::strncpy(reply->fr_folder, u.folder.c_str(), sizeof reply->fr_folder - 1);
  // The field only counts for save dialogs; open always answers with the scripted name.
  const std::string &name = (rq->fd_kind == FILEDIALOG_SAVE && u.keep_field) ? std::string(field) : u.name;
  std::strncpy(reply->fr_name, name.c_str(), sizeof reply->fr_name - 1);
  return 0;
}

// Names only the JSON kind. Answering 0 for the others lets the popup fall back to the characters
// of the type code, so TEXT is still listed as "TEXT".
t_atom_long kind_names(t_fourcc type, char *out) {
  if (type != kJSON) return 0;
  std::strcpy(out, "Patcher");
  return 1;
}

// Read in binary mode so that the '\r' line ends arrive unchanged. A file that can't be opened
// gives "", the same as an empty one, so callers must check separately that the write succeeded.
std::string read_file(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Turns a native path into the absolute kernel style that the "setdialogpath" message takes, or ""
// if the conversion fails.
std::string kernel_name(const std::string &native) {
  char out[YOL_PATH_CHARS];
  if (path_nameconform(native.c_str(), out, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE) != 0) return "";
  return out;
}

// The application object's "setdialogpath", as the shell will give it (a message evaluated from a
// loaded file answers no object).
void *app_setdialogpath(t_object *, t_symbol *key, t_symbol *path) {
  fileutils_setdialogpath(key, path);
  return nullptr;
}
// Shared by the tests of the process: the class is registered once, while the object made from it
// is new for each test.
t_class *s_app_class = nullptr;

// Resets the remembered folders before and after each test, and installs the scripted user. Taking
// the runner away at the end puts back the headless behaviour, where dialogs cancel.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fileutils_reset();
    filedialog_setrunner(scripted_runner);
    filedialog_setkindnameprovider(nullptr);
    g_user = User{};
    folder_ = tree_.dir("docs");
    docs_ = pathtest::folder_id(folder_);
  }
  void TearDown() override {
    filedialog_setrunner(nullptr);
    filedialog_setkindnameprovider(nullptr);
    fileutils_reset();
  }
  pathtest::TempTree tree_;
  std::string folder_;
  short docs_ = 0;
};

// The bits add up, and the order of the result is fixed: 2 gives the two iLa types, 1 the three
// file types, 4 the collective type at the end. So 7 gives all six in that order, and 5 leaves out
// the first two.
TEST(TypeList, MakeAndIncluded) {
  struct Case {
    t_atom_long bits;
    std::vector<t_fourcc> types;
  };
  const Case cases[] = {
      {7, {kILaX, kILaF, kJSON, kYolb, kTEXT, kColl}},
      {1, {kJSON, kYolb, kTEXT}},
      {5, {kJSON, kYolb, kTEXT, kColl}},
      {2, {kILaX, kILaF}},
      {0, {}},
  };
  for (const Case &c : cases) {
    t_fourcc list[TYPELIST_MAXTYPES] = {};
    short n = -1;
    typelist_make(list, c.bits, &n);
    EXPECT_EQ(std::vector<t_fourcc>(list, list + n), c.types) << "bits " << c.bits;
  }
  const t_fourcc two[] = {kJSON, kTEXT};
  EXPECT_EQ(typelist_included(kTEXT, two, 2), 1);
  EXPECT_EQ(typelist_included(kYolb, two, 2), 0);
  // A count of zero or less means no restriction, so the type is included and the list isn't
  // needed: it may even be null.
  EXPECT_EQ(typelist_included(kYolb, two, 0), 1);
  EXPECT_EQ(typelist_included(kYolb, nullptr, -1), 1);
}

// Without a display every dialog answers cancel and leaves its answers alone.
TEST_F(DialogTest, HeadlessDialogsCancel) {
  filedialog_setrunner(nullptr);
  char name[YOL_FILENAME_CHARS] = "keep.txt";
  // Odd starting values, so that a write by a cancelled dialog would show. The type isn't checked
  // below because saveasdialog_extended sets it before the dialog runs.
  short path = 77, binary = 5;
  t_fourcc type = 99;
  const t_fourcc text[] = {kTEXT};
  // The cancel answer depends on the call: -1 from open_dialog and getfolder, 1 from the two save
  // dialogs.
  EXPECT_EQ(open_dialog(name, &path, &type, text, 1), -1);
  EXPECT_EQ(saveasdialog_extended(name, &path, &type, text, 1), 1);
  EXPECT_EQ(saveas_dialog(name, &path, &binary), 1);
  EXPECT_EQ(getfolder(&path), -1);
  EXPECT_STREQ(name, "keep.txt");
  EXPECT_EQ(path, 77);
  EXPECT_EQ(binary, 5);
  EXPECT_EQ(sched_ignorecancel(0), 0);  // restored after each dialog
}

TEST_F(DialogTest, OpenFilterShowsListedTypesBySuffixAndExtension) {
  tree_.file("docs/notes.TXT");
  tree_.file("docs/a.json", "{}");
  tree_.file("docs/song.yolpat", "{}");
  tree_.file("docs/score.pat");
  tree_.dir("docs/sub");
  // Creating the inner folder makes synth.ylo a directory, that is, a package rather than a plain
  // file.
  tree_.dir("docs/synth.ylo/Contents");
  g_user.probe = {folder_ + "/notes.TXT", folder_ + "/a.json", folder_ + "/song.yolpat", folder_ + "/score.pat",
                  folder_ + "/sub",       folder_ + "/synth.ylo", folder_ + "/missing.bin"};
  char name[YOL_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc text[] = {kTEXT};
  EXPECT_EQ(open_dialog(name, &path, &type, text, 1), -1);  // the user cancels
  // notes.TXT by its extension (ignoring case), score.pat by its suffix; folders and unreadable
  // items always; a package only by its type.
  EXPECT_EQ(g_user.shown, (std::vector<int>{1, 0, 0, 1, 1, 0, 1}));
  const t_fourcc plugins[] = {kILaX};
  // The probes are still in place, so only the type list changes. The package now matches, the
  // four plain files drop out, and the folder and the missing item are still shown.
  open_dialog(name, &path, &type, plugins, 1);
  EXPECT_EQ(g_user.shown, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  open_dialog(name, &path, &type, nullptr, 0);  // every file: no filter at all
  EXPECT_EQ(g_user.shown, (std::vector<int>(7, -1)));
}

TEST_F(DialogTest, OpenAnswersTheChosenFileWithSettingsAndKey) {
  tree_.file("docs/notes.txt");
  open_promptset("Pick a text");
  open_messageset("");  // set but empty: not shown
  dialog_setkey(YOL_FOURCC('m', 'o', 'p', 'n'));
  g_user.cancel = false;
  g_user.folder = folder_;
  g_user.name = "notes.txt";
  char name[YOL_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc text[] = {kTEXT};
  ASSERT_EQ(open_dialog(name, &path, &type, text, 1), 0);
  EXPECT_STREQ(name, "notes.txt");
  // The native folder of the reply comes back as the kernel's path id, and the type is worked out
  // from the chosen file.
  EXPECT_EQ(path, docs_);
  EXPECT_EQ(type, kTEXT);
  EXPECT_EQ(g_user.seen.fd_kind, FILEDIALOG_OPEN);
  EXPECT_EQ(g_user.seen.fd_key, YOL_FOURCC('m', 'o', 'p', 'n'));
  EXPECT_EQ(g_user.title, "Pick a text");
  EXPECT_EQ(g_user.message, "<none>");
  EXPECT_EQ(g_user.cancel_ignored, 1);
  EXPECT_EQ(sched_ignorecancel(0), 0);
  // A reply without a selection is a cancel.
  g_user.name = "";
  EXPECT_EQ(open_dialog(name, &path, &type, text, 1), -1);
}

TEST_F(DialogTest, SaveKindsAndAutomaticSuffix) {
  const t_fourcc types[] = {kJSON, kTEXT};
  struct Case {
    bool autoext;
    std::vector<t_atom_long> picks;
    const char *name;
    t_fourcc type;
  };
  // The order matters: the third case follows two that switched the automatic suffix on and
  // expects the name to stay, so it also shows that the setting lasts for one dialog only.
  const Case cases[] = {
      {true, {1}, "song.txt", kTEXT},          // the TEXT kind renames the field
      {true, {1, 0}, "song.yolpat", kJSON},    // and back
      {false, {1}, "song.yolpat", kTEXT},      // without the automatic suffix the name stays
      {true, {}, "song.yolpat", kJSON},        // the first kind at the start
  };
  for (const Case &c : cases) {
    g_user = User{};
    g_user.cancel = false;
    g_user.folder = folder_;
    g_user.picks = c.picks;
    if (c.autoext) saveas_autoextension(1);
    char name[YOL_FILENAME_CHARS] = "song.yolpat";
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(saveasdialog_extended(name, &path, &type, types, 2), 0);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(path, docs_);
    EXPECT_EQ(g_user.kinds, (std::vector<std::string>{"JSON", "TEXT"}));
    // The name buffer is both input and output. The user saw the original name, even in the first
    // case, where the answer written over it is "song.txt".
    EXPECT_EQ(g_user.defaultname, "song.yolpat");
  }
  // The bundle's kind names; a single type shows no popup.
  filedialog_setkindnameprovider(kind_names);
  char name[YOL_FILENAME_CHARS] = "a";
  short path = 0;
  t_fourcc type = 0;
  saveasdialog_extended(name, &path, &type, types, 2);
  EXPECT_EQ(g_user.kinds, (std::vector<std::string>{"Patcher", "TEXT"}));
  saveasdialog_extended(name, &path, &type, types, 1);
  EXPECT_TRUE(g_user.kinds.empty());
  EXPECT_EQ(type, kJSON);
}

// The user is left at its default, cancel, so what is checked is the request and the type set up
// beforehand.
TEST_F(DialogTest, SaveOneShotSettings) {
  const t_fourcc types[] = {kJSON, kTEXT};
  char name[YOL_FILENAME_CHARS] = "x.yolpat";
  short path = 0;
  t_fourcc type = 7;
  // The start folder without force only while "setdlgtofilepath" is on, and only with a name.
  saveasdialog_pathset(docs_, 0);
  saveasdialog_extended(name, &path, &type, types, 2);
  EXPECT_EQ(g_user.startfolder, "<none>");
  g_yol_setdlgtofilepath = 1;
  saveasdialog_pathset(docs_, 0);
  saveas_setselectedtype(kTEXT);
  saveas_promptset("Save it");
  EXPECT_EQ(saveasdialog_extended(name, &path, &type, types, 2), 1);  // cancelled
  EXPECT_EQ(g_user.startfolder, folder_);
  // The index of the preselected type within the list: kTEXT is entry 1 of {kJSON, kTEXT}.
  EXPECT_EQ(g_user.seen.fd_initialkind, 1);
  EXPECT_EQ(type, kTEXT);  // the preselected type, set before the dialog ran
  EXPECT_EQ(g_user.title, "Save it");
  // All three are forgotten; the prompt stays.
  saveasdialog_extended(name, &path, &type, types, 2);
  EXPECT_EQ(g_user.startfolder, "<none>");
  EXPECT_EQ(g_user.seen.fd_initialkind, 0);
  // With no preselected type the variable is cleared before the dialog, so the kTEXT left by the
  // previous call doesn't survive a cancel.
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(g_user.title, "Save it");
  // Force is on and g_yol_setdlgtofilepath is still 1, so the empty name alone is what drops the
  // start folder.
  saveasdialog_pathset(docs_, 1);
  name[0] = 0;
  saveasdialog_extended(name, &path, &type, types, 2);
  EXPECT_EQ(g_user.startfolder, "<none>");  // no default name: the key's folder
}

TEST_F(DialogTest, OlderSaveDialogBinaryFlag) {
  g_user.cancel = false;
  g_user.folder = folder_;
  struct Case {
    std::vector<t_atom_long> picks;
    short flag;
  };
  // The flag stands for the chosen kind: 2 for yolb, which is first and so needs no pick, and 0
  // for TEXT. It starts at 1, which is neither answer, so a missing write would show.
  for (const Case &c : {Case{{}, 2}, Case{{1}, 0}}) {
    g_user.picks = c.picks;
    char name[YOL_FILENAME_CHARS] = "p";
    short path = 0, binary = 1;
    ASSERT_EQ(saveas_dialog(name, &path, &binary), 0);
    EXPECT_EQ(binary, c.flag);
    EXPECT_EQ(g_user.kinds, (std::vector<std::string>{"yolb", "TEXT"}));
  }
  char name[YOL_FILENAME_CHARS] = "p";
  short path = 0;
  // Without a flag to fill there is no choice to offer, so the popup is gone.
  ASSERT_EQ(saveas_dialog(name, &path, nullptr), 0);
  EXPECT_TRUE(g_user.kinds.empty());
}

TEST_F(DialogTest, SavedNameIsCutToWholeCharacters) {
  g_user.cancel = false;
  g_user.folder = folder_;
  // The field would only hold the default name "x", so the long name has to come from the script.
  g_user.keep_field = false;
  std::string longname(254, 'a');
  longname += "\xC3\xA9\xC3\xA9";  // two 2-byte characters: the first would straddle byte 255
  g_user.name = longname;
  char name[YOL_FILENAME_CHARS] = "x";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc text[] = {kTEXT};
  ASSERT_EQ(saveasdialog_extended(name, &path, &type, text, 1), 0);
  // 254 bytes, not 255: the first two-byte character would fill bytes 254 and 255 counted from
  // zero, and a cut after 255 bytes would keep only half of it, so it is dropped whole.
  EXPECT_EQ(std::string(name), std::string(254, 'a'));
}

TEST_F(DialogTest, GetFolder) {
  tree_.dir("docs/inner");
  g_user.cancel = false;
  g_user.folder = folder_ + "/inner";
  short path = 0;
  ASSERT_EQ(getfolder(&path), 0);
  EXPECT_EQ(path, pathtest::folder_id(folder_ + "/inner"));
  EXPECT_EQ(g_user.seen.fd_kind, FILEDIALOG_FOLDER);
  // A confirmed folder that doesn't exist counts as a failure and leaves the path at 3.
  g_user.folder = folder_ + "/gone";
  path = 3;
  EXPECT_EQ(getfolder(&path), -1);
  EXPECT_EQ(path, 3);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(getfolder(nullptr), -1);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

TEST_F(DialogTest, SetDialogPathKeepsOneRecordPerKey) {
  std::string other = tree_.dir("other");
  tree_.file("other/file.txt");
  fileutils_setdialogpath(gensym("open"), gensym(kernel_name(folder_).c_str()));
  fileutils_setdialogpath(gensym("open"), gensym(kernel_name(other).c_str()));
  fileutils_setdialogpath(gensym("abc"), gensym(kernel_name(folder_).c_str()));
  fileutils_setdialogpath(gensym("save"), gensym(kernel_name(folder_ + "/nothing").c_str()));  // names nothing
  fileutils_setdialogpath(gensym("file"), gensym(kernel_name(other + "/file.txt").c_str()));   // no folder
  // Five calls, two records: the second "open" replaced the first, and the last two were refused
  // because their paths name no folder.
  EXPECT_EQ(fileutils_dialogpathcount(), 2);
  short path = 0;
  ASSERT_EQ(fileutils_getdialogpath(YOL_FOURCC('o', 'p', 'e', 'n'), &path), 0);
  EXPECT_EQ(path, pathtest::folder_id(other));
  // A key symbol shorter than four characters is padded with spaces, so "abc" is found under 'abc
  // '.
  ASSERT_EQ(fileutils_getdialogpath(YOL_FOURCC('a', 'b', 'c', ' '), &path), 0);
  EXPECT_EQ(path, docs_);
  EXPECT_EQ(fileutils_getdialogpath(YOL_FOURCC('s', 'a', 'v', 'e'), &path), -1);
}

// Adds what the preferences file needs: a configuration folder inside the temporary tree, so the
// user's own is never touched, and an object bound to "yol". Lines of the file are messages to
// that symbol, and its "setdialogpath" method passes them on to fileutils_setdialogpath.
class DialogPrefsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const char *old = std::getenv("XDG_CONFIG_HOME");
    had_ = old != nullptr;
    // Copied at once, because the setenv below may invalidate the pointer getenv gave. had_ keeps
    // a variable that was unset apart from one that was empty, so TearDown can restore either.
    if (had_) old_ = old;
    config_ = tree_.dir("config");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    if (!s_app_class) {
      s_app_class = class_new("dialogapp", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(s_app_class, M(app_setdialogpath), "setdialogpath", A_SYM, A_SYM, 0);
      class_register(gensym("nobox"), s_app_class);
    }
    app_ = static_cast<t_object *>(object_alloc(s_app_class));
    gensym("yol")->s_thing = app_;
  }
  void TearDown() override {
    // Unbound before the object is freed, so the symbol never points at freed memory.
    gensym("yol")->s_thing = nullptr;
    object_free(app_);
    if (had_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    DialogTest::TearDown();
  }
  std::string prefsfile() const { return config_ + "/yolapp Folder/yoldialogpaths.txt"; }
  std::string config_, old_;
  bool had_ = false;
  t_object *app_ = nullptr;
};

TEST_F(DialogPrefsTest, SaveWritesOneLinePerFolderAndReadRebuildsTheList) {
  // The space checks that a path with one in it is written so that it reads back as a single
  // symbol.
  std::string spaced = tree_.dir("my folder");
  std::string gone = tree_.dir("gone");
  fileutils_setdialogpath(gensym("open"), gensym(kernel_name(folder_).c_str()));
  fileutils_setdialogpath(gensym("gon"), gensym(kernel_name(gone).c_str()));
  fileutils_setdialogpath(gensym("abc"), gensym(kernel_name(spaced).c_str()));
  // Removed only after its record was made, since setting a path to a missing folder would have
  // made no record at all.
  rmdir(gone.c_str());  // its record is skipped
  ASSERT_EQ(fileutils_saveprefs(), 0);
  std::string text = read_file(prefsfile());
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // that line.
  EXPECT_EQ(text.rfind("yol setdialogpath open ", 0), 0u) << text;
  // One '\r' per written record: three were set and the one for the removed folder is left out.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find(";\ryol setdialogpath abc "), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\r');

  // Empties the list, so that the two records counted below can only have come from the file.
  fileutils_reset();
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(fileutils_readprefs(), 0);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u) << ::testing::PrintToString(cap.texts());
  EXPECT_EQ(fileutils_dialogpathcount(), 2);
  short path = 0;
  ASSERT_EQ(fileutils_getdialogpath(YOL_FOURCC('o', 'p', 'e', 'n'), &path), 0);
  EXPECT_EQ(path, docs_);
  ASSERT_EQ(fileutils_getdialogpath(YOL_FOURCC('a', 'b', 'c', ' '), &path), 0);
  EXPECT_EQ(path, pathtest::folder_id(spaced));

  // Saving again replaces the old contents.
  fileutils_reset();
  ASSERT_EQ(fileutils_saveprefs(), 0);
  EXPECT_EQ(read_file(prefsfile()), "");
}

TEST_F(DialogPrefsTest, StartUpBindsTheKeySymbolAndReadsTheFile) {
  tree_.dir("config/yolapp Folder");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before fileutils_init reads it. The second line repeats the key with a folder that doesn't
  // exist; it must be ignored and not wipe out the first.
  std::ofstream(prefsfile(), std::ios::binary)
      << "yol setdialogpath mopn " << kernel_name(folder_) << ";\ryol setdialogpath mopn Root:/no/such/folder;\r";
  fileutils_init();
  EXPECT_EQ(fileutils_dialogpathcount(), 1);
  short path = 0;
  ASSERT_EQ(fileutils_getdialogpath(YOL_FOURCC('m', 'o', 'p', 'n'), &path), 0);
  EXPECT_EQ(path, docs_);
  // The symbol's s_thing holds a function here, not an object, so it is cast to void * and then to
  // the function's real type before the call.
  auto setkey = reinterpret_cast<void (*)(t_fourcc)>(reinterpret_cast<void *>(gensym("dialog_setkey")->s_thing));
  ASSERT_NE(setkey, nullptr);
  setkey(YOL_FOURCC('k', 'e', 'y', '1'));
  EXPECT_EQ(g_file_dialogkey, YOL_FOURCC('k', 'e', 'y', '1'));
}

TEST_F(DialogPrefsTest, MissingFileAndMissingPreferencesFolder) {
  EXPECT_EQ(fileutils_readprefs(), -1);  // no file: the list keeps what it has
  // Gives the list something to save, so the failure below comes from the missing folder and not
  // from an empty list.
  fileutils_setdialogpath(gensym("open"), gensym(kernel_name(folder_).c_str()));
  setenv("XDG_CONFIG_HOME", (config_ + "/absent").c_str(), 1);
  EXPECT_NE(fileutils_saveprefs(), 0);
  struct stat st;
  EXPECT_NE(stat((config_ + "/absent").c_str(), &st), 0);  // nothing written
}

}  // namespace
