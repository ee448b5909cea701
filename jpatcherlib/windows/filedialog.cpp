// The program's file dialogs: the kernel's dialog runner, built on the toolkit's file browser.
#include "yol/jfiledialog.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "filedialog_internal.h"
#include "files/path_internal.h"
#include "yol/ext_filetype.h"
#include "yol/jmodal.h"
#include "yol/jpatcherlib_ui.h"

namespace filedialog {

namespace {

constexpr int kMargin = 10, kRowHeight = 24, kButtonWidth = 80;

std::map<t_fourcc, juce::File> &remembered() {
  static auto *folders = new std::map<t_fourcc, juce::File>;
  return *folders;
}

juce::String text_of(const char *utf8) { return utf8 ? juce::String::fromUTF8(utf8) : juce::String(); }

// Copies the text into a buffer of size bytes, cut where a whole character ends.
void copy_utf8(const juce::String &text, char *out, size_t size) {
  const char *s = text.toRawUTF8();
  size_t n = std::strlen(s);
  if (n >= size) {
    n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, s, n);
  out[n] = 0;
}

int browser_flags(t_atom_long kind) {
  using B = juce::FileBrowserComponent;
  switch (kind) {
    case FILEDIALOG_SAVE:
      return B::saveMode | B::canSelectFiles | B::doNotClearFileNameOnRootChange;
    case FILEDIALOG_FOLDER:
      return B::openMode | B::canSelectDirectories;
    default:
      return B::openMode | B::canSelectFiles;
  }
}

juce::String action_verb(t_atom_long kind) {
  switch (kind) {
    case FILEDIALOG_SAVE:
      return "Save";
    case FILEDIALOG_FOLDER:
      return "Choose";
    default:
      return "Open";
  }
}

juce::String window_title(const t_filedialog_request &request) {
  if (request.fd_title && *request.fd_title) return text_of(request.fd_title);
  switch (request.fd_kind) {
    case FILEDIALOG_SAVE:
      return "Save";
    case FILEDIALOG_FOLDER:
      return "Choose a Folder";
    default:
      return "Open";
  }
}

}  // namespace

// ---- Shown items -------------------------------------------------------------------------------

bool ShownItems::ask(const juce::File &item) const {
  return request_.fd_filter(request_.fd_client, item.getFullPathName().toRawUTF8()) != 0;
}

void ShownItems::prepare(const juce::File &folder) {
  if (!request_.fd_filter || !folder.isDirectory()) return;
  for (const juce::DirectoryEntry &entry :
       juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories)) {
    const juce::File item = entry.getFile();
    const juce::String path = item.getFullPathName();
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (shown_.count(path)) continue;
    }
    // Folders are always listed; a package is an item like a file.
    const bool shown = entry.isDirectory() && !is_package(item) ? true : ask(item);
    std::lock_guard<std::mutex> hold(lock_);
    shown_.emplace(path, shown);
  }
}

bool ShownItems::isShown(const juce::File &item) const {
  if (!request_.fd_filter) return true;
  std::lock_guard<std::mutex> hold(lock_);
  auto found = shown_.find(item.getFullPathName());
  if (found != shown_.end()) return found->second;
  stale_ = true;
  return false;
}

bool ShownItems::shownNow(const juce::File &item) {
  if (!request_.fd_filter) return true;
  const juce::String path = item.getFullPathName();
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = shown_.find(path);
    if (found != shown_.end()) return found->second;
  }
  const bool shown = ask(item);
  std::lock_guard<std::mutex> hold(lock_);
  shown_.emplace(path, shown);
  return shown;
}

bool is_package(const juce::File &folder) {
  t_fsref ref;
  if (fsref_fromnative(&ref, folder.getFullPathName().toRawUTF8()) != 0) return false;
  return fileformat_ispackage(&ref, nullptr, nullptr) != 0;
}

// ---- The browser ---------------------------------------------------------------------------------

// The browser's list asks the shown items (files only: folders are always listed).
class Content::Filter : public juce::FileFilter {
 public:
  explicit Filter(const ShownItems &items) : juce::FileFilter({}), items_(items) {}
  bool isFileSuitable(const juce::File &file) const override { return items_.isShown(file); }
  bool isDirectorySuitable(const juce::File &) const override { return true; }

 private:
  const ShownItems &items_;
};

// The toolkit's browser with our verbs; an open dialog's double click on a package chooses it,
// and a save dialog's name that named the folder it went into is cleared.
class Content::Browser : public juce::FileBrowserComponent {
 public:
  Browser(Content &owner, const juce::File &root, const juce::FileFilter *filter)
      : juce::FileBrowserComponent(browser_flags(owner.request_.fd_kind), root, filter, nullptr),
        owner_(owner) {}

  juce::String getActionVerb() const override { return action_verb(owner_.request_.fd_kind); }

  void fileDoubleClicked(const juce::File &file) override {
    const t_atom_long kind = owner_.request_.fd_kind;
    if (kind == FILEDIALOG_OPEN && file.isDirectory() && is_package(file)) {
      owner_.fileDoubleClicked(file);
      return;
    }
    const bool named = kind == FILEDIALOG_SAVE && file.isDirectory() && file == getSelectedFile(0);
    juce::FileBrowserComponent::fileDoubleClicked(file);
    if (named && owner_.nameField_) owner_.nameField_->clear();
  }

 private:
  Content &owner_;
};

// ---- The content ---------------------------------------------------------------------------------

Content::Content(const t_filedialog_request &request, const juce::File &startFolder)
    : request_(request), items_(request), action_(action_verb(request.fd_kind)) {
  const bool opening = request_.fd_kind == FILEDIALOG_OPEN;
  if (opening) items_.prepare(startFolder);
  filter_ = std::make_unique<Filter>(items_);
  browser_ = std::make_unique<Browser>(*this, startFolder, opening ? filter_.get() : nullptr);
  browser_->setFilenameBoxLabel(request_.fd_kind == FILEDIALOG_FOLDER ? "Folder:" : "Name:");
  browser_->addListener(this);
  addAndMakeVisible(*browser_);
  for (juce::Component *child : browser_->getChildren())
    if (auto *field = dynamic_cast<juce::TextEditor *>(child)) nameField_ = field;
  if (nameField_) nameField_->onEscapeKey = [this] { cancel(); };
  // The keys go to the save dialog's name field, else to the list, also when the window is given
  // the focus later (the window manager may map it after we ask).
  if (request_.fd_kind == FILEDIALOG_SAVE && nameField_)
    nameField_->setExplicitFocusOrder(1);
  else if (auto *list = dynamic_cast<juce::Component *>(browser_->getDisplayComponent()))
    list->setExplicitFocusOrder(1);
  if (request_.fd_kind == FILEDIALOG_SAVE && request_.fd_defaultname && *request_.fd_defaultname)
    browser_->setFileName(text_of(request_.fd_defaultname));

  if (request_.fd_message && *request_.fd_message) {
    message_ = std::make_unique<juce::Label>("message", text_of(request_.fd_message));
    message_->setJustificationType(juce::Justification::topLeft);
    message_->setMinimumHorizontalScale(1.0f);  // a long message takes more lines, not narrower letters
    addAndMakeVisible(*message_);
  }
  if (request_.fd_kind == FILEDIALOG_SAVE && request_.fd_numkinds > 1 && request_.fd_kindnames) {
    kinds_ = std::make_unique<juce::ComboBox>("kinds");
    for (t_atom_long i = 0; i < request_.fd_numkinds; ++i)
      kinds_->addItem(text_of(request_.fd_kindnames[i]), static_cast<int>(i) + 1);
    const t_atom_long initial = request_.fd_initialkind;
    kinds_->setSelectedId(initial >= 0 && initial < request_.fd_numkinds ? static_cast<int>(initial) + 1 : 1,
                          juce::dontSendNotification);
    kinds_->onChange = [this] { pickKind(kinds_->getSelectedId() - 1); };
    addAndMakeVisible(*kinds_);
    kindsLabel_ = std::make_unique<juce::Label>("kindslabel", "Format:");
    kindsLabel_->attachToComponent(kinds_.get(), true);
  }
  action_.onClick = [this] { confirm(); };
  cancel_.onClick = [this] { cancel(); };
  addAndMakeVisible(cancel_);
  addAndMakeVisible(action_);
  setWantsKeyboardFocus(true);
  setSize(kWidth, kHeight);
  // Files that appear while the dialog is open are asked about and listed.
  if (opening && request_.fd_filter) startTimer(250);
}

Content::~Content() {
  stopTimer();
  if (browser_) browser_->removeListener(this);
  browser_.reset();  // its listing thread reads the filter until it stops
}

juce::FileBrowserComponent &Content::browser() { return *browser_; }

void Content::resized() {
  juce::Rectangle<int> area = getLocalBounds().reduced(kMargin);
  if (message_) {
    const juce::Font font = message_->getFont();
    const float width = juce::jmax(1.0f, static_cast<float>(area.getWidth() - 10));
    const int lines = juce::jlimit(
        1, 3, static_cast<int>(std::ceil(font.getStringWidthFloat(message_->getText()) / width)));
    message_->setBounds(
        area.removeFromTop(kRowHeight + (lines - 1) * static_cast<int>(std::ceil(font.getHeight()))));
  }
  juce::Rectangle<int> buttons = area.removeFromBottom(kRowHeight);
  action_.setBounds(buttons.removeFromRight(kButtonWidth));
  buttons.removeFromRight(kMargin);
  cancel_.setBounds(buttons.removeFromRight(kButtonWidth));
  area.removeFromBottom(kMargin);
  if (kinds_) {
    juce::Rectangle<int> row = area.removeFromBottom(kRowHeight);
    row.removeFromLeft(60);  // the label attached at the left
    kinds_->setBounds(row.removeFromLeft(260));
    area.removeFromBottom(kMargin);
  }
  browser_->setBounds(area);
}

void Content::paint(juce::Graphics &g) {
  g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

bool Content::keyPressed(const juce::KeyPress &key) {
  if (key == juce::KeyPress::escapeKey) {
    cancel();
    return true;
  }
  if (key == juce::KeyPress::returnKey) {
    confirm();
    return true;
  }
  return false;
}

void Content::confirm() {
  if (closed_) return;
  const juce::String typed = nameField_ ? nameField_->getText() : juce::String();
  const juce::File root = browser_->getRoot();
  switch (request_.fd_kind) {
    case FILEDIALOG_SAVE: {
      if (typed.isEmpty()) return;
      const juce::File target = root.getChildFile(typed);
      if (target.isDirectory()) {
        goInto(target);
        nameField_->clear();
        return;
      }
      if (target.getFileName().isEmpty() || !target.getParentDirectory().isDirectory()) return;
      if (target.exists() && confirmReplace && !confirmReplace(target)) return;
      answer(target.getParentDirectory(), target.getFileName());
      return;
    }
    case FILEDIALOG_FOLDER: {
      const juce::File target = typed.isEmpty() ? root : root.getChildFile(typed);
      if (target.isDirectory()) answer(target, {});
      return;
    }
    default: {
      const juce::File item = typed.isEmpty() ? browser_->getHighlightedFile() : root.getChildFile(typed);
      fileDoubleClicked(item);
      return;
    }
  }
}

void Content::cancel() {
  if (closed_) return;
  closed_ = true;
  if (onClose) onClose(0);
}

void Content::pickKind(int index) {
  if (!request_.fd_kindchanged || index < 0 || index >= request_.fd_numkinds || !nameField_) return;
  char name[YOL_FILENAME_CHARS];
  copy_utf8(nameField_->getText(), name, sizeof name);
  if (request_.fd_kindchanged(request_.fd_client, index, name, static_cast<t_atom_long>(sizeof name)) != 0) {
    name[sizeof name - 1] = 0;
    browser_->setFileName(text_of(name));
  }
}

void Content::selectionChanged() {
  // An open dialog's folder or package takes the name field too, so that the action button goes
  // into the folder or chooses the package.
  if (request_.fd_kind != FILEDIALOG_OPEN || !nameField_) return;
  const juce::File highlighted = browser_->getHighlightedFile();
  if (highlighted.isDirectory() && highlighted.getParentDirectory() == browser_->getRoot())
    nameField_->setText(highlighted.getFileName(), false);
}

void Content::fileDoubleClicked(const juce::File &file) {
  if (closed_ || file == juce::File()) return;
  switch (request_.fd_kind) {
    case FILEDIALOG_SAVE:
      if (nameField_) nameField_->setText(file.getFileName(), false);
      confirm();
      return;
    case FILEDIALOG_FOLDER:
      if (file.isDirectory()) goInto(file);
      return;
    default:
      if (file.isDirectory() && !is_package(file)) {
        goInto(file);
        if (nameField_) nameField_->clear();
        return;
      }
      if (file.exists() && items_.shownNow(file)) answer(file.getParentDirectory(), file.getFileName());
      return;
  }
}

void Content::browserRootChanged(const juce::File &root) {
  if (request_.fd_kind != FILEDIALOG_OPEN || !request_.fd_filter) return;
  items_.prepare(root);
  browser_->refresh();
}

void Content::timerCallback() {
  if (!items_.takeStale()) return;
  items_.prepare(browser_->getRoot());
  browser_->refresh();
}

void Content::goInto(const juce::File &folder) { browser_->setRoot(folder); }

void Content::answer(const juce::File &folder, const juce::String &name) {
  closed_ = true;
  chosenFolder_ = folder;
  chosenName_ = name;
  remember_folder(request_.fd_key, browser_->getRoot());
  if (onClose) onClose(1);
}

// ---- Start folders and replies -------------------------------------------------------------------

juce::File start_folder(const t_filedialog_request &request) {
  const juce::String start = text_of(request.fd_startfolder);
  if (juce::File::isAbsolutePath(start) && juce::File(start).isDirectory()) return juce::File(start);
  auto found = remembered().find(request.fd_key);
  if (found != remembered().end() && found->second.isDirectory()) return found->second;
  return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void remember_folder(t_fourcc key, const juce::File &folder) { remembered()[key] = folder; }
void forget_folders() { remembered().clear(); }

bool form_reply(const juce::File &folder, const juce::String &name, t_filedialog_reply &reply) {
  const juce::String path = folder.getFullPathName().isEmpty() ? juce::String("/") : folder.getFullPathName();
  if (path.getNumBytesAsUTF8() >= sizeof reply.fr_folder || name.getNumBytesAsUTF8() >= sizeof reply.fr_name)
    return false;
  copy_utf8(path, reply.fr_folder, sizeof reply.fr_folder);
  copy_utf8(name, reply.fr_name, sizeof reply.fr_name);
  return true;
}

}  // namespace filedialog

namespace {

// The dialog's window: closing it cancels.
class DialogWindow : public juce::DocumentWindow {
 public:
  DialogWindow(const juce::String &title, filedialog::Content &content)
      : juce::DocumentWindow(title,
                             content.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
                             juce::DocumentWindow::closeButton) {
    setUsingNativeTitleBar(true);
    setContentNonOwned(&content, true);
    setResizable(true, false);
    setResizeLimits(400, 300, 2000, 2000);
    centreWithSize(getWidth(), getHeight());
  }
  void closeButtonPressed() override { exitModalState(0); }
  // The field that takes the keys when the window itself would.
  void setFirstField(juce::Component *field) { first_ = field; }
  // The toolkit hands the keys to the window itself when the server's focus arrives; on a bare X
  // server that comes after the first field took them (a dialog opened from a shortcut), and the
  // window takes no key, so typing, Return and Escape did nothing until a click.
  void focusGained(FocusChangeType) override {
    if (first_ && first_->isShowing()) first_->grabKeyboardFocus();
  }

 private:
  juce::Component::SafePointer<juce::Component> first_;
};

// Hands the keys to the dialog's first field once its window can take them. A window that is not
// mapped yet ignores the request (and without a window manager nothing gives it the focus later),
// so the request is made again until the window has the focus, for at most a second.
class InitialFocus : private juce::Timer {
 public:
  InitialFocus(juce::Component &window, juce::Component &target) : window_(window), target_(target) {
    if (!grab()) startTimer(25);
  }
  ~InitialFocus() override { stopTimer(); }

 private:
  bool grab() {
    juce::ComponentPeer *peer = window_.getPeer();
    if (peer && peer->isFocused() && target_.hasKeyboardFocus(false)) return true;
    target_.grabKeyboardFocus();
    return peer && peer->isFocused() && target_.hasKeyboardFocus(false);
  }
  void timerCallback() override {
    if (grab() || ++ticks_ >= 40) stopTimer();
  }

  juce::Component &window_;
  juce::Component &target_;
  int ticks_ = 0;
};

}  // namespace

YOL_BEGIN_C

void jfiledialog_install(void) {
  if (jpatcherlib_ui_hasdisplay()) filedialog_setrunner(jfiledialog_run);
}

t_atom_long jfiledialog_run(const t_filedialog_request *request, t_filedialog_reply *reply) {
  if (!request || !reply || !jpatcherlib_ui_hasdisplay()) return 1;
  filedialog::Content content(*request, filedialog::start_folder(*request));
  DialogWindow window(filedialog::window_title(*request), content);
  content.onClose = [&window](int result) { window.exitModalState(result); };
  content.confirmReplace = [](const juce::File &item) {
    juce::AlertWindow alert({}, "\"" + item.getFileName() + "\" already exists. Do you want to replace it?",
                            juce::MessageBoxIconType::WarningIcon);
    alert.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    alert.addButton("Replace", 1, juce::KeyPress(juce::KeyPress::returnKey));
    return jmodal_run(alert) == 1;
  };
  window.addToDesktop(window.getDesktopWindowStyleFlags());
  window.setVisible(true);
  window.toFront(true);
  // Modal first: entering the modal state takes the keys for the window, which we then hand on.
  window.enterModalState(true);
  juce::Component *first = content.nameField();
  if (request->fd_kind != FILEDIALOG_SAVE || !first)
    first = dynamic_cast<juce::Component *>(content.browser().getDisplayComponent());
  window.setFirstField(first);
  std::unique_ptr<InitialFocus> focus;
  if (first) focus = std::make_unique<InitialFocus>(window, *first);
  const int result = jmodal_run(window);
  focus.reset();
  window.setVisible(false);
  if (result != 1 || content.chosenFolder() == juce::File()) return 1;
  return filedialog::form_reply(content.chosenFolder(), content.chosenName(), *reply) ? 0 : 1;
}

YOL_END_C
