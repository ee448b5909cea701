// The web component of a web view box in one patcher view: the box's contained component there.
// It owns the page delegate (yol::web::WebPage) whose component it shows and hides, forwards the
// page operations, and follows the size of the view's own component for the box's autosize.
#ifndef YOL_JPATCHERLIB_DOCS_WEBVIEW_WEB_COMPONENT_H
#define YOL_JPATCHERLIB_DOCS_WEBVIEW_WEB_COMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "docs/webview/web_page.h"
#include "yol/jweb.h"

namespace yol::web {

class WebComponent : public juce::Component {
 public:
  // For the box in the view; viewComponent is the view's own component (may be null).
  WebComponent(t_jweb *owner, t_object *view, juce::Component *viewComponent);
  ~WebComponent() override;

  // Makes the page delegate and installs the box's callbacks (once).
  void makeView();
  void boxScreenRectChanged();
  // Loads the box's url (with its scrollbars setting).
  void navigate();
  void reload();
  void makeVisible();
  void makeInvisible();
  bool isShown() const { return page_ && page_->component().isVisible(); }
  void searchNext(const char *text) { search(text, true); }
  void searchPrev(const char *text) { search(text, false); }
  t_object *getView() const { return view_; }
  t_jweb *owner() const { return owner_; }
  WebPage *delegate() { return page_.get(); }
  // The box is gone: nothing is sent to it any more.
  void forgetOwner() {
    owner_ = nullptr;
    if (page_) page_->markFreeing();
  }

  // Edits: a page offers none.
  bool canCut() const { return false; }
  bool canCopy() const { return false; }
  bool canPaste() const { return false; }
  bool canSelectAll() const { return false; }
  void cut() {}
  void copy() {}
  void paste() {}
  void selectAll() {}

  void paint(juce::Graphics &) override {}
  void resized() override;
  void visibilityChanged() override;

 private:
  class Watcher;
  void search(const char *text, bool forward);
  t_jweb *owner_;
  t_object *view_;
  std::unique_ptr<WebPage> page_;
  std::unique_ptr<Watcher> watcher_;
  std::string lastSearch_;
  bool searched_ = false;
};

}  // namespace yol::web

#endif
