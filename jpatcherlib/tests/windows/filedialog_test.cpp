// The file dialogs' content without a window: what an open dialog lists and answers through the
// request's filter, the save dialog's name and kinds, the folder dialog, where dialogs start, and
// the reply.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "temp_tree.h"
#include "windows/filedialog_internal.h"

namespace {

using filedialog::Content;

void settle(int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The request's side: a filter showing names ending in ".txt" and the folder "pkg.yolplug", which
// notes where it was called; a kind-changed call that notes its arguments and puts ".k<index>" in
// place of the name's last suffix.
struct Client {
  int calls = 0, offThread = 0;
  std::vector<std::pair<t_atom_long, std::string>> picks;
};

t_atom_long txt_filter(void *client, const char *path) {
  auto &c = *static_cast<Client *>(client);
  ++c.calls;
  if (!juce::MessageManager::getInstance()->isThisTheMessageThread()) ++c.offThread;
  const std::string p = path;
  auto ends = [&](const std::string &s) {
    return p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0;
  };
  return ends(".txt") || ends("/pkg.yolplug");
}

t_atom_long kind_changed(void *client, t_atom_long index, char *name, t_atom_long size) {
  auto &c = *static_cast<Client *>(client);
  c.picks.emplace_back(index, name);
  std::string n = name;
  if (size_t dot = n.rfind('.'); dot != std::string::npos) n.resize(dot);
  n += ".k" + std::to_string(index);
  if (static_cast<t_atom_long>(n.size()) >= size) return 0;
  std::snprintf(name, static_cast<size_t>(size), "%s", n.c_str());
  return 1;
}

class FileDialogContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI; }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void SetUp() override {
    filedialog::forget_folders();
    tree.file("notes.txt", "n");
    tree.file("a.json", "{}");
    tree.file(".hidden.txt", "h");
    tree.dir("sub");
    tree.file("sub/inner.txt", "i");
    tree.dir("pkg.yolplug/Contents");
    tree.dir("other.yolplug/Contents");
    rq.fd_kind = FILEDIALOG_OPEN;
    rq.fd_defaultname = "";
    rq.fd_filter = txt_filter;
    rq.fd_client = &client;
  }
  void TearDown() override { filedialog::forget_folders(); }

  juce::File root() const { return juce::File(tree.at()); }

  // Makes the content in the tree's folder, its answers noted in result.
  std::unique_ptr<Content> make(const juce::File &start) {
    auto c = std::make_unique<Content>(rq, start);
    c->onClose = [this](int r) { result = r; };
    return c;
  }
  // The names the browser lists once its listing has settled.
  static std::set<std::string> listed(Content &c) {
    juce::DirectoryContentsList &list = c.browser().getDisplayComponent()->directoryContentsList;
    for (int waited = 0; waited < 3000; waited += 20) {
      settle(20);
      if (!list.isStillLoading() && waited >= 400) break;
    }
    std::set<std::string> names;
    for (int i = 0; i < list.getNumFiles(); ++i) names.insert(list.getFile(i).getFileName().toStdString());
    return names;
  }
  void type(Content &c, const juce::String &text) { c.nameField()->setText(text, false); }
  // Types the name and confirms: answered (1) with the folder (in the tree) and the name, or not
  // answered (-1).
  void expect_answer(Content &c, const char *typed, int answered, const char *folder, const char *name) {
    result = -1;
    type(c, juce::String::fromUTF8(typed));
    c.confirm();
    EXPECT_EQ(result, answered);
    if (answered == 1) {
      EXPECT_EQ(c.chosenFolder().getFullPathName().toStdString(), tree.at(folder));
      EXPECT_EQ(c.chosenName().toStdString(), name);
    }
  }
  // Types a folder's name and confirms: the dialog goes into the folder, clears the name and
  // answers nothing.
  void expect_goes_into(Content &c, const char *folder) {
    result = -1;
    type(c, folder);
    c.confirm();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(c.browser().getRoot().getFullPathName().toStdString(), tree.at(folder));
    EXPECT_TRUE(c.nameField()->isEmpty());
  }

  yoltest::TempTree tree{"filedialog"};
  Client client;
  t_filedialog_request rq = {};
  int result = -1;
  static inline juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

// The list holds every folder, a package the filter shows and the files it shows; the filter is
// asked on the main thread only, though the browser lists on a thread of its own. Without a filter
// every file is listed. Hidden files stay out as the browser leaves them out.
TEST_F(FileDialogContent, AnOpenDialogListsFoldersAndWhatTheFilterShows) {
  auto c = make(root());
  EXPECT_EQ(listed(*c), (std::set<std::string>{"notes.txt", "sub", "pkg.yolplug", "other.yolplug"}));
  EXPECT_GT(client.calls, 0);
  EXPECT_EQ(client.offThread, 0);

  // A file made while the dialog shows its folder is asked about and listed.
  tree.file("late.txt", "l");
  tree.file("late.json", "l");
  c->browser().refresh();
  EXPECT_EQ(listed(*c).count("late.txt"), 1u);
  EXPECT_EQ(listed(*c).count("late.json"), 0u);
  EXPECT_EQ(client.offThread, 0);

  // Going into a folder asks about its items.
  c->browser().setRoot(juce::File(tree.at("sub")));
  EXPECT_EQ(listed(*c), (std::set<std::string>{"inner.txt"}));

  rq.fd_filter = nullptr;
  auto all = make(root());
  EXPECT_EQ(listed(*all), (std::set<std::string>{"notes.txt", "a.json", "late.txt", "late.json", "sub",
                                                 "pkg.yolplug", "other.yolplug"}));
}

// What the action button does with the name in the field (or the item highlighted): a file or a
// package the filter shows is the answer; a folder is gone into; what the filter hides, what does
// not exist and nothing at all answer nothing.
TEST_F(FileDialogContent, AnOpenDialogAnswersAnItemItShowsAndGoesIntoFolders) {
  struct Case {
    const char *typed;
    bool filtered;
    int result;
    const char *folder, *name;  // folder relative to the tree
  };
  const Case cases[] = {
      {"notes.txt", true, 1, "", "notes.txt"},
      {"pkg.yolplug", true, 1, "", "pkg.yolplug"},
      {"sub/inner.txt", true, 1, "sub", "inner.txt"},
      {"a.json", true, -1, nullptr, nullptr},
      {"other.yolplug", true, -1, nullptr, nullptr},
      {"missing.txt", true, -1, nullptr, nullptr},
      {"", true, -1, nullptr, nullptr},
      {"a.json", false, 1, "", "a.json"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    rq.fd_filter = k.filtered ? txt_filter : nullptr;
    auto c = make(root());
    listed(*c);
    expect_answer(*c, k.typed, k.result, k.folder, k.name);
  }

  // A folder: the dialog goes into it and clears the name; then a file of it is the answer.
  auto c = make(root());
  expect_goes_into(*c, "sub");
  expect_answer(*c, "inner.txt", 1, "sub", "inner.txt");
  // Once answered, the dialog answers no more.
  result = -1;
  c->cancel();
  EXPECT_EQ(result, -1);
}

// The save dialog's field starts with the default name; the kinds popup is there only with two
// kinds or more, starts at the request's kind, and every pick hands the field's text to the
// request, whose rewritten name the field then shows.
TEST_F(FileDialogContent, TheSaveDialogsKindsRewriteItsName) {
  const char *names[] = {"Patcher", "Text", "Binary"};
  rq.fd_kind = FILEDIALOG_SAVE;
  rq.fd_filter = nullptr;
  rq.fd_defaultname = "song.yolpat";
  rq.fd_kindchanged = kind_changed;
  rq.fd_kindnames = names;

  rq.fd_numkinds = 1;
  EXPECT_EQ(make(root())->kinds(), nullptr);

  rq.fd_numkinds = 3;
  rq.fd_initialkind = 2;
  auto c = make(root());
  ASSERT_NE(c->kinds(), nullptr);
  EXPECT_EQ(c->kinds()->getNumItems(), 3);
  EXPECT_EQ(c->kinds()->getText(), "Binary");
  EXPECT_EQ(c->nameField()->getText(), "song.yolpat");
  EXPECT_TRUE(client.picks.empty());  // the kernel knows the kind it starts with

  c->kinds()->setSelectedId(2, juce::sendNotificationSync);
  EXPECT_EQ(c->nameField()->getText(), "song.k1");
  type(*c, "other.txt");
  c->kinds()->setSelectedId(1, juce::sendNotificationSync);
  EXPECT_EQ(c->nameField()->getText(), "other.k0");
  EXPECT_EQ(client.picks,
            (std::vector<std::pair<t_atom_long, std::string>>{{1, "song.yolpat"}, {0, "other.txt"}}));

  c->confirm();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(c->chosenFolder(), root());
  EXPECT_EQ(c->chosenName(), "other.k0");
}

// The save dialog answers the typed name in the folder shown, or in a folder the name leads to;
// a name that is a folder goes into it; an empty name, and a name in no folder, answer nothing.
TEST_F(FileDialogContent, TheSaveDialogAnswersTheTypedName) {
  rq.fd_kind = FILEDIALOG_SAVE;
  rq.fd_filter = nullptr;
  struct Case {
    const char *typed;
    int result;
    const char *folder, *name;
  };
  const Case cases[] = {
      {"new file.txt", 1, "", "new file.txt"},
      {"notes.txt", 1, "", "notes.txt"},
      {"sub/x", 1, "sub", "x"},
      {"\xc3\xa9t\xc3\xa9", 1, "", "\xc3\xa9t\xc3\xa9"},
      {"", -1, nullptr, nullptr},
      {"nofolder/x", -1, nullptr, nullptr},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    auto c = make(root());
    expect_answer(*c, k.typed, k.result, k.folder, k.name);
  }
  auto c = make(root());
  expect_goes_into(*c, "sub");

  // An item that exists is replaced only when the user says so; the dialog stays open meanwhile.
  // A new name is not asked about.
  std::vector<std::string> asked;
  bool replace = false;
  auto ask = [&](const juce::File &item) {
    asked.push_back(item.getFileName().toStdString());
    return replace;
  };
  c = make(root());
  c->confirmReplace = ask;
  type(*c, "notes.txt");
  c->confirm();
  EXPECT_EQ(result, -1);
  replace = true;
  c->confirm();
  EXPECT_EQ(result, 1);
  result = -1;
  c = make(root());
  c->confirmReplace = ask;
  type(*c, "new.txt");
  c->confirm();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"notes.txt", "notes.txt"}));
}

// The folder dialog lists folders only and answers the folder named, or the one shown.
TEST_F(FileDialogContent, TheFolderDialogAnswersAFolder) {
  rq.fd_kind = FILEDIALOG_FOLDER;
  rq.fd_filter = nullptr;
  struct Case {
    const char *typed;
    int result;
    const char *folder;
  };
  const Case cases[] = {
      {"", 1, ""}, {"sub", 1, "sub"}, {"pkg.yolplug", 1, "pkg.yolplug"}, {"notes.txt", -1, nullptr}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    auto c = make(root());
    EXPECT_EQ(listed(*c), (std::set<std::string>{"sub", "pkg.yolplug", "other.yolplug"}));
    expect_answer(*c, k.typed, k.result, k.folder, "");
  }
}

// A dialog starts in the request's folder, else where the last confirmed dialog of its key was,
// else at home. A cancelled dialog leaves the key's folder as it was; a folder that went is not
// started in.
TEST_F(FileDialogContent, DialogsStartWhereTheirKeysLastDialogWas) {
  const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
  rq.fd_key = YOL_FOURCC('o', 'p', 'e', 'n');
  EXPECT_EQ(filedialog::start_folder(rq), home);

  auto c = make(juce::File(tree.at("sub")));
  type(*c, "inner.txt");
  c->confirm();
  ASSERT_EQ(result, 1);
  EXPECT_EQ(filedialog::start_folder(rq).getFullPathName().toStdString(), tree.at("sub"));

  t_filedialog_request other = rq;
  other.fd_key = 0;
  EXPECT_EQ(filedialog::start_folder(other), home);
  const std::string given = tree.at();
  other.fd_startfolder = given.c_str();
  EXPECT_EQ(filedialog::start_folder(other), root());
  other.fd_startfolder = "relative/name";
  EXPECT_EQ(filedialog::start_folder(other), home);

  auto cancelled = make(root());
  cancelled->cancel();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(filedialog::start_folder(rq).getFullPathName().toStdString(), tree.at("sub"));

  juce::File(tree.at("sub")).deleteRecursively();
  EXPECT_EQ(filedialog::start_folder(rq), home);
}

// The reply holds the folder's path and the name whole, or nothing when either would be cut.
TEST(FileDialogReply, TheReplyHoldsTheFolderAndNameWholeOrNothing) {
  struct Case {
    const char *what;
    juce::String folder, name;
    bool fits;
  };
  const juce::String longName = juce::String::repeatedString("\xc3\xa9", 256);  // 512 bytes
  const juce::String longFolder = "/" + juce::String::repeatedString("d", YOL_PATH_CHARS);
  const Case cases[] = {
      {"a file", "/tmp/a b", "x.txt", true},
      {"the root", "/", "x", true},
      {"a folder's answer", "/tmp", "", true},
      {"a name of 511 bytes", "/tmp", longName.substring(0, 255) + "x", true},
      {"a name of 512 bytes", "/tmp", longName, false},
      {"a folder too long", longFolder, "x", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_filedialog_reply reply = {};
    std::strcpy(reply.fr_name, "untouched");
    EXPECT_EQ(filedialog::form_reply(juce::File(c.folder), c.name, reply), c.fits);
    if (c.fits) {
      EXPECT_EQ(juce::String::fromUTF8(reply.fr_folder), c.folder);
      EXPECT_EQ(juce::String::fromUTF8(reply.fr_name), c.name);
    } else {
      EXPECT_STREQ(reply.fr_name, "untouched");
    }
  }
}

}  // namespace
