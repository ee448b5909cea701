// The file dialogs' parts: which items an open dialog lists, the dialog's content (the toolkit's
// file browser, the message, the kinds popup of a save dialog and the buttons), where a dialog
// starts and how its answer becomes the kernel's reply. The runner shows the content in a window
// of ours; tests make the content on its own.
//
//   filedialog::Content content(request, filedialog::start_folder(request));
//   content.onClose = [&](int result) { ... };  // 1 confirmed, 0 cancelled
//   content.confirm();                          // what the action button and Return do
//   filedialog::form_reply(content.chosenFolder(), content.chosenName(), reply);
#ifndef YOL_FILEDIALOG_INTERNAL_H
#define YOL_FILEDIALOG_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "files/dialog_internal.h"

namespace filedialog {

// What the request's filter says of the items of the folders an open dialog lists. The browser
// reads a folder on a thread of its own, but the filter is the kernel's and runs on the main thread
// only: the main thread asks it about every item of a folder before the browser lists the folder,
// and the listing thread only reads the answers. An item that the filter has not been asked about
// yet stays hidden and marks the list as stale, so that the dialog asks and lists it again.
class ShownItems {
 public:
  explicit ShownItems(const t_filedialog_request &request) : request_(request) {}
  // Main thread: asks the filter about the items of the folder not asked about before.
  void prepare(const juce::File &folder);
  // Any thread: whether the file is listed (always without a filter).
  bool isShown(const juce::File &item) const;
  // Main thread: whether the filter shows the item, asking it when it has not been asked yet.
  bool shownNow(const juce::File &item);
  // Whether a file was asked about before its folder was prepared since the last call.
  bool takeStale() { return stale_.exchange(false); }

 private:
  bool ask(const juce::File &item) const;

  const t_filedialog_request &request_;
  mutable std::mutex lock_;
  std::map<juce::String, bool> shown_;
  mutable std::atomic<bool> stale_{false};
};

// Whether a folder is a package (an open dialog chooses it as an item; elsewhere it is a folder).
bool is_package(const juce::File &folder);

// The dialog: the message of the request above the browser, the kinds popup below it (a save
// dialog with two kinds or more), and "Cancel" beside the action button ("Open", "Save",
// "Choose"). Made for one request, which outlives it.
class Content : public juce::Component, private juce::FileBrowserListener, private juce::Timer {
 public:
  static constexpr int kWidth = 560, kHeight = 440;

  Content(const t_filedialog_request &request, const juce::File &startFolder);
  ~Content() override;

  // Called once the dialog is answered: 1 confirmed (chosenFolder and chosenName hold the
  // answer), 0 cancelled.
  std::function<void(int)> onClose;
  // Asked before a save dialog answers the name of an item that exists: true replaces it, false
  // leaves the dialog open. Unset: nothing is asked.
  std::function<bool(const juce::File &)> confirmReplace;

  // The action button, Return and a double click: an open dialog goes into a folder and answers
  // the item (a file or package its filter shows); a save dialog goes into a folder that the name
  // names, else answers the name in the folder shown; a folder dialog answers the folder named (the
  // folder shown when no name is given). Nothing happens when the name names nothing of that, or
  // when the user keeps an item that the save dialog would replace.
  void confirm();
  void cancel();
  // The user picked the kind of that index in the popup: the request's call may rewrite the name.
  void pickKind(int index);

  const juce::File &chosenFolder() const { return chosenFolder_; }
  const juce::String &chosenName() const { return chosenName_; }

  juce::FileBrowserComponent &browser();
  juce::TextEditor *nameField() const { return nameField_; }
  juce::ComboBox *kinds() const { return kinds_.get(); }
  juce::Label *message() const { return message_.get(); }
  juce::TextButton &actionButton() { return action_; }
  juce::TextButton &cancelButton() { return cancel_; }

  void resized() override;
  void paint(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;

 private:
  class Filter;
  class Browser;

  void selectionChanged() override;
  void fileClicked(const juce::File &, const juce::MouseEvent &) override {}
  void fileDoubleClicked(const juce::File &file) override;
  void browserRootChanged(const juce::File &root) override;
  void timerCallback() override;
  void answer(const juce::File &folder, const juce::String &name);
  void goInto(const juce::File &folder);

  const t_filedialog_request &request_;
  ShownItems items_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<Browser> browser_;
  juce::TextEditor *nameField_ = nullptr;  // the browser's own
  std::unique_ptr<juce::Label> message_;
  std::unique_ptr<juce::Label> kindsLabel_;
  std::unique_ptr<juce::ComboBox> kinds_;
  juce::TextButton action_, cancel_{"Cancel"};
  juce::File chosenFolder_;
  juce::String chosenName_;
  bool closed_ = false;
};

// Where a dialog opens: the request's start folder when it names a folder, else the folder the
// last confirmed dialog of its key showed, else the home folder.
juce::File start_folder(const t_filedialog_request &request);
// The folder dialogs of the key start in from now on; forget_folders forgets every key's.
void remember_folder(t_fourcc key, const juce::File &folder);
void forget_folders();

// The kernel's reply: the folder's absolute path and the name. False (reply untouched) when either
// does not fit, as a cut path or name would name another item.
bool form_reply(const juce::File &folder, const juce::String &name, t_filedialog_reply &reply);

}  // namespace filedialog

#endif
