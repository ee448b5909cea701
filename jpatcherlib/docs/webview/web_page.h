// The page delegate of a web component: it loads pages (local files, read by the page reader, on
// the message loop as an engine would), applies the program's link policy (links with the schemes
// "yol:" and "yolmessage:" become messages; other links are followed), counts the page's
// resources, finds text, and reports through five callbacks into the box, each given the context.
//
//   yol::web::WebPage page(box);
//   page.setCallbacks(callbacks);
//   page.connectURL("file:///tmp/a.html");   // typed or saved addresses
//   yol::web::WebPage::flushAll();           // the pending loads finish now (tests)
#ifndef YOL_JPATCHERLIB_DOCS_WEBVIEW_WEB_PAGE_H
#define YOL_JPATCHERLIB_DOCS_WEBVIEW_WEB_PAGE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "docs/webview/page_view.h"
#include "yol/ext_mess.h"

namespace yol::web {

// The viewport around a page: white where the page does not reach, and the page laid out again for
// its visible width whenever that changes.
class PageViewport : public juce::Viewport {
 public:
  explicit PageViewport(PageView &view) : view_(view) {}
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
  void resized() override;
  // Lays the page out for the visible width (again when a scroll bar comes or goes).
  void fit();

 private:
  PageView &view_;
};

struct Callbacks {
  void (*title)(void *context, const char *title) = nullptr;
  void (*resource)(void *context, t_atom_long count, t_atom_long failed, t_atom_long completed) = nullptr;
  void (*history)(void *context, const char *url) = nullptr;
  void (*failed)(void *context, const char *description) = nullptr;  // a load failed
  // kind 0 for "yol:", 1 for "yolmessage:"; the text (sysmem_newptr) is handed over: the callback
  // frees it.
  void (*yolurl)(void *context, t_atom_long kind, char *text) = nullptr;
};

class WebPage : private juce::AsyncUpdater {
 public:
  explicit WebPage(void *context);
  ~WebPage() override;

  void setCallbacks(const Callbacks &c) { callbacks_ = c; }
  // A typed or saved address: "yol:" and "yolmessage:" become messages at once; a text without ":"
  // gets "http://" in front, and then one without "." gets ".com" at its end; the page loads.
  void connectURL(const std::string &address);
  // Loads the current page again.
  void reload();
  // Allows or forbids scrolling of the page.
  void setScrollbars(bool on);
  bool scrollbars() const { return scrollbars_; }
  // A navigation the page asks for (a followed link): the link policy decides.
  void navigationRequested(const std::string &url);
  // A clicked link, as the page writes it: resolved against the page's own URL, then the policy; a
  // link to the network (http, https) or to mail goes to the desktop's own program.
  void linkClicked(const std::string &href);

  // Find in page, ignoring letter case, wrapping at either end. A new text starts at its first
  // match (forward) or its last one (backward); the same text again moves one match on. False when
  // the page has no match (the selection stays).
  bool searchForward(const std::string &text, bool isNew);
  bool searchBackward(const std::string &text, bool isNew);

  // The page's component (a viewport around the page view).
  juce::Component &component() { return viewport_; }
  PageView &pageView() { return view_; }
  // The URL of the page shown or being loaded.
  const std::string &url() const { return url_; }
  // Set before the delegate goes: every later event is ignored.
  void markFreeing() { freeing_ = true; }
  bool freeing() const { return freeing_; }

  // Every pending load of every page finishes now.
  static void flushAll();
  // The href resolved against the base URL (an address with a scheme stays as it is).
  static std::string resolve(const std::string &base, const std::string &href);
  // The native file name of a "file:" URL (query and fragment left out, escapes decoded), or "".
  static std::string filePath(const std::string &url);

 private:
  void handleAsyncUpdate() override;
  void startLoad(const std::string &url);
  void finishLoad();
  void finishStep(const std::shared_ptr<bool> &alive);
  void hand(t_atom_long kind, const std::string &text);
  void reportResources();
  void showMatch(size_t index, size_t length);

  void *context_;
  Callbacks callbacks_;
  PageView view_;
  PageViewport viewport_{view_};
  std::string url_, pending_;
  bool loading_ = false;
  bool gotTitle_ = false;
  bool freeing_ = false;
  bool scrollbars_ = true;
  t_atom_long resourceCount_ = 0, resourceFailed_ = 0, resourceCompleted_ = 0;
  std::string lastFind_;
  long matchIndex_ = -1;
  std::shared_ptr<bool> alive_;
};

}  // namespace yol::web

#endif
