// The kernel's file dialogs through the runner that start-up installs, on the display the test
// command starts: the dialog's window is driven by clicks and keys through its peer, from inside
// the modal seam. Home and the preferences folder are a temporary folder. Without a display every
// test skips.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>

#include "files/dialog_internal.h"
#include "files/path_internal.h"
#include "patcher_fixture.h"
#include "prefs_home.h"
#include "temp_tree.h"
#include "tools/dialog_display_support.h"
#include "ui_support/display_setup.h"
#include "windows/filedialog_internal.h"
#include "yol/jfiledialog.h"
#include "yol/jmodal.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_nativetext.h"

namespace {

using namespace dialogtest;

constexpr t_fourcc kTEXT = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');

// HOME points at a folder while it lives: dialogs without a folder of their own start there.
class HomeAt {
 public:
  explicit HomeAt(const std::string &folder) {
    if (const char *old = std::getenv("HOME")) saved_ = old;
    setenv("HOME", folder.c_str(), 1);
  }
  ~HomeAt() {
    if (saved_)
      setenv("HOME", saved_->c_str(), 1);
    else
      unsetenv("HOME");
  }
  HomeAt(const HomeAt &) = delete;
  HomeAt &operator=(const HomeAt &) = delete;

 private:
  std::optional<std::string> saved_;
};

filedialog::Content *content_of(juce::Component &modal) {
  auto *window = dynamic_cast<juce::ResizableWindow *>(&modal);
  return window ? dynamic_cast<filedialog::Content *>(window->getContentComponent()) : nullptr;
}

// Runs the loop until the browser's listing has settled.
void wait_listed(filedialog::Content &c) {
  juce::DirectoryContentsList &list = c.browser().getDisplayComponent()->directoryContentsList;
  for (int waited = 0; waited < 3000; waited += 20) {
    settle(20);
    if (!list.isStillLoading() && waited >= 400) break;
  }
}

std::set<std::string> listed(filedialog::Content &c) {
  juce::DirectoryContentsList &list = c.browser().getDisplayComponent()->directoryContentsList;
  std::set<std::string> names;
  for (int i = 0; i < list.getNumFiles(); ++i) names.insert(list.getFile(i).getFileName().toStdString());
  return names;
}

// A double click on the list's row of the named item.
void double_click_row(juce::Component &modal, filedialog::Content &c, const juce::String &name) {
  juce::DirectoryContentsList &list = c.browser().getDisplayComponent()->directoryContentsList;
  auto *box = dynamic_cast<juce::ListBox *>(c.browser().getDisplayComponent());
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < list.getNumFiles(); ++i)
    if (list.getFile(i).getFileName() == name) {
      const juce::Rectangle<int> row = box->getRowPosition(i, true);
      const juce::Point<int> at = modal.getLocalPoint(box, row.getCentre());
      for (int n = 0; n < 2; ++n) {
        mouse(modal, at, true);
        mouse(modal, at, false);
      }
      settle();
      return;
    }
  ADD_FAILURE() << "no row " << name;
}

std::string folder_of(short path) {
  t_fsref ref;
  return path_tofsref(path, "", &ref) == 0 ? ref.fs_path : "";
}

short folder_id(const std::string &native) {
  t_fsref ref;
  return fsref_fromnative(&ref, native.c_str()) == 0 ? path_fromfsref(&ref) : 0;
}

class FileDialogDisplay : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    PatcherFixture::SetUpTestSuite();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    yol::installTypefaces();
    filedialog::forget_folders();
    tree.file("notes.TXT", "n");
    tree.file("a.json", "{}");
    tree.dir("sub");
  }
  void TearDown() override {
    jmodal_sethook(nullptr);
    watchdog.stopTimer();
    saveas_promptset(nullptr);
    saveas_messageset(nullptr);
    filedialog::forget_folders();
    settle();
    gui_.reset();
  }

  // Drives the next dialogs with the steps, once each dialog's listing has settled.
  void drive(std::function<void(juce::Component &, filedialog::Content &)> steps) {
    jmodal_sethook([this, steps](juce::Component &modal) {
      watchdog.watch(modal);
      filedialog::Content *dialog = content_of(modal);
      ASSERT_NE(dialog, nullptr);
      wait_listed(*dialog);
      steps(modal, *dialog);
    });
  }

  yoltest::PrefsHome prefs;
  yoltest::TempTree tree{"filedialogs"};
  HomeAt home{tree.at()};
  Watchdog watchdog;
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
};

// Start-up installs the runner; an open dialog for text files starts at home, lists the folder and
// the text file (its suffix in capitals) but not the other file, and a double click on the text
// file answers its name, folder and type.
TEST_F(FileDialogDisplay, AnOpenDialogAnswersTheFileDoubleClicked) {
  EXPECT_EQ(filedialog_getrunner(), &jfiledialog_run);
  std::set<std::string> names;
  juce::String title;
  drive([&](juce::Component &modal, filedialog::Content &c) {
    title = modal.getName();
    names = listed(c);
    double_click_row(modal, c, "notes.TXT");
  });
  char name[YOL_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[] = {kTEXT};
  ASSERT_EQ(open_dialog(name, &path, &type, types, 1), 0);
  EXPECT_STREQ(name, "notes.TXT");
  EXPECT_EQ(folder_of(path), tree.at());
  EXPECT_EQ(type, kTEXT);
  EXPECT_EQ(names, (std::set<std::string>{"notes.TXT", "sub"}));
  EXPECT_EQ(title, "Open");
}

// A save dialog with two kinds and the automatic suffix, started in a folder of its own: the field
// holds the default name; picking "TEXT" in the popup (a click, then keys in the menu)
// renames the field; "Save" answers the name, the folder and the kind's type. The window shows the
// prompt as its title and the message above the browser.
TEST_F(FileDialogDisplay, ASaveDialogAnswersTheNameThePickedKindRewrote) {
  saveas_promptset("Save Patcher");
  const char *message_text =
      "Where should the patcher go? The folder you choose keeps it, and the message takes a second line";
  saveas_messageset(message_text);
  saveasdialog_pathset(folder_id(tree.at("sub")), 1);
  saveas_autoextension(1);
  juce::String title, startName, renamed, message;
  int browserTop = 0;
  juce::Image shot;
  drive([&](juce::Component &modal, filedialog::Content &c) {
    title = modal.getName();
    startName = c.nameField()->getText();
    message = c.message() ? c.message()->getText() : "<none>";
    ASSERT_NE(c.kinds(), nullptr);
    click(modal, *c.kinds());
    settle(200);
    juce::Component *menu = juce::Component::getCurrentlyModalComponent(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu, &modal);
    ASSERT_NE(menu->getPeer(), nullptr);
    menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    menu->getPeer()->handleKeyPress(kReturn);
    settle(200);
    renamed = c.nameField()->getText();
    shot = c.createComponentSnapshot(c.getLocalBounds());
    browserTop = c.browser().getY();
    click(modal, c.actionButton());
  });
  char name[YOL_FILENAME_CHARS] = "song.yolpat";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[] = {kJSON, kTEXT};
  ASSERT_EQ(saveasdialog_extended(name, &path, &type, types, 2), 0);
  EXPECT_EQ(title, "Save Patcher");
  EXPECT_EQ(message, message_text);
  EXPECT_EQ(startName, "song.yolpat");
  EXPECT_EQ(renamed, "song.txt");
  EXPECT_STREQ(name, "song.txt");
  EXPECT_EQ(folder_of(path), tree.at("sub"));
  EXPECT_EQ(type, kTEXT);

  // The picture: the message's text in the top row, the popup showing the picked kind.
  ASSERT_TRUE(shot.isValid());
  if (const char *out = std::getenv("YOL_TEST_IMAGES")) {
    juce::File png = juce::File(juce::String(out)).getChildFile("filedialog_save.png");
    png.deleteFile();
    juce::FileOutputStream stream(png);
    juce::PNGImageFormat().writeImageToStream(shot, stream);
  }
  const juce::Colour background = shot.getPixelAt(2, 2);
  auto inked = [&](juce::Rectangle<int> r) {
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x)
        if (std::abs(shot.getPixelAt(x, y).getBrightness() - background.getBrightness()) > 0.4f) ++n;
    return n;
  };
  // The message: two lines, both above the browser's path box.
  EXPECT_GT(inked({10, 10, 200, 14}), 30);
  EXPECT_GT(inked({10, 26, 200, 14}), 30);
  EXPECT_GE(browserTop, 10 + 24 + 14);
  const int bottom = filedialog::Content::kHeight;
  EXPECT_GT(inked({70, bottom - 68, 200, 24}), 20);  // the kinds popup's text
}

juce::TextButton *button_named(juce::Component &c, const juce::String &name) {
  for (juce::Component *child : c.getChildren())
    if (auto *b = dynamic_cast<juce::TextButton *>(child); b && b->getName() == name) return b;
  return nullptr;
}

// Saving over a file that exists asks first: "Cancel" in the question keeps the dialog open,
// "Replace" answers the name.
TEST_F(FileDialogDisplay, SavingOverAFileAsksFirst) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Replace" : "Cancel");
    int questions = 0;
    bool stillOpen = false;
    jmodal_sethook([&](juce::Component &modal) {
      if (dynamic_cast<juce::AlertWindow *>(&modal) != nullptr) {
        ++questions;
        juce::TextButton *button = button_named(modal, replace ? "Replace" : "Cancel");
        ASSERT_NE(button, nullptr);
        click(modal, *button);
        return;
      }
      watchdog.watch(modal);
      filedialog::Content *dialog = content_of(modal);
      ASSERT_NE(dialog, nullptr);
      wait_listed(*dialog);
      click(modal, dialog->actionButton());  // the question's loop runs inside the click
      stillOpen = modal.isCurrentlyModal(false);
      if (stillOpen) click(modal, dialog->cancelButton());
    });
    saveasdialog_pathset(folder_id(tree.at()), 1);
    char name[YOL_FILENAME_CHARS] = "notes.TXT";
    short path = 0;
    EXPECT_EQ(saveasdialog_extended(name, &path, nullptr, nullptr, 0), replace ? 0 : 1);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(stillOpen, !replace);
    if (replace) {
      EXPECT_EQ(folder_of(path), tree.at());
    }
  }
}

// The folder dialog: a folder's name typed into the field and Return go into it; "Choose" answers
// the folder shown.
TEST_F(FileDialogDisplay, AFolderDialogAnswersTheFolderGoneInto) {
  std::string shown;
  drive([&](juce::Component &modal, filedialog::Content &c) {
    click(modal, *c.nameField());
    type(modal, "sub");
    key(modal, kReturn);
    settle();
    shown = c.browser().getRoot().getFullPathName().toStdString();
    click(modal, c.actionButton());
  });
  short path = 0;
  ASSERT_EQ(getfolder(&path), 0);
  EXPECT_EQ(shown, tree.at("sub"));
  EXPECT_EQ(folder_of(path), tree.at("sub"));
}

// The server's focus reaching the dialog's window after its first field took the keys (a bare X
// server tells the toolkit late, as it does for a dialog opened from a shortcut) leaves the keys in
// that field: typed text, Return and Escape work without a click. They went to the window itself,
// which takes none of them.
TEST_F(FileDialogDisplay, TheKeysStayInTheFirstFieldWhenTheWindowsFocusComesLate) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save: typed name and Return" : "open: Escape");
    std::string focused;  // the kind of component that has the keys then
    drive([&](juce::Component &modal, filedialog::Content &c) {
      modal.getPeer()->handleFocusGain();
      juce::Component *f = juce::Component::getCurrentlyFocusedComponent();
      focused = !f ? "none" : dynamic_cast<juce::TextEditor *>(f) ? "field" : dynamic_cast<juce::ListBox *>(f) ? "list" : typeid(*f).name();
      if (save) {
        c.nameField()->selectAll();
        for (const char ch : std::string("late.txt")) key(modal, juce::KeyPress(ch, 0, static_cast<juce::juce_wchar>(ch)));
        key(modal, kReturn);
      } else {
        key(modal, kEscape);
      }
      settle();
      if (juce::Component::getCurrentlyModalComponent() == &modal) modal.exitModalState(0);  // not answered
    });
    char name[YOL_FILENAME_CHARS] = "kept.txt";
    short path = 0;
    if (save) {
      ASSERT_EQ(saveasdialog_extended(name, &path, nullptr, nullptr, 0), 0);
      EXPECT_STREQ(name, "late.txt");
      EXPECT_EQ(focused, "field");
    } else {
      EXPECT_EQ(open_dialog(name, &path, nullptr, nullptr, 0), -1);
      EXPECT_EQ(focused, "list");
    }
  }
}

// Escape (from the list or the name field), "Cancel" and closing the window answer cancelled and
// leave the caller's name and folder as they were.
TEST_F(FileDialogDisplay, EscapeCancelAndClosingTheWindowCancel) {
  enum class Close { kEscape, kCancel, kCloseWindow };
  struct Case {
    const char *what;
    bool save;
    Close close;
  };
  const Case cases[] = {
      {"Escape in the open dialog's list", false, Close::kEscape},
      {"Escape in the save dialog's name field", true, Close::kEscape},
      {"Cancel", true, Close::kCancel},
      {"closing the open dialog's window", false, Close::kCloseWindow},
      {"closing the save dialog's window", true, Close::kCloseWindow},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    drive([&](juce::Component &modal, filedialog::Content &c) {
      switch (k.close) {
        case Close::kEscape:
          key(modal, kEscape);
          break;
        case Close::kCancel:
          click(modal, c.cancelButton());
          break;
        case Close::kCloseWindow:
          modal.getPeer()->handleUserClosingWindow();
          break;
      }
    });
    char name[YOL_FILENAME_CHARS] = "kept";
    short path = 77;
    if (k.save)
      EXPECT_EQ(saveasdialog_extended(name, &path, nullptr, nullptr, 0), 1);
    else
      EXPECT_EQ(open_dialog(name, &path, nullptr, nullptr, 0), -1);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(path, 77);
  }
}

}  // namespace
