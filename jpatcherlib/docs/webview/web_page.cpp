/*
 * Loads local files into a page view and reports each load through the box's callbacks. An address
 * that passes the link policy goes to startLoad, which only notes it and asks for an asynchronous
 * update; finishLoad then reads the file on the message loop, lays it out and reports resources,
 * title and history, or the failure. Pages with a waiting load stand in one list shared by all
 * pages, which flushAll works through. A callback may destroy the page or start another load, so
 * the code tests the shared alive flag after a callback before it touches members again.
 */
#include "docs/webview/web_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

#include "docs/webview/web_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolweb.h"

namespace yol::web {

namespace {

std::vector<WebPage *> &loading() {
  static std::vector<WebPage *> pages;
  return pages;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme of an address (lower case), or "" when it has none.
std::string schemeOf(const std::string &url) {
  // A colon counts only after a letter followed by letters, digits, "+", "-" or ".": "FILE:/a"
  // gives "file", while "a/b:c" gives "" because of its slash.
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return "";
  }
  std::string s = url.substr(0, colon);
  std::transform(s.begin(), s.end(), s.begin(), lowerAscii);
  return s;
}

bool startsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// "a/b/../c/./d" with its dot segments taken out.
std::string removeDots(const std::string &path) {
  std::vector<std::string> parts;
  size_t i = 0;
  const bool absolute = !path.empty() && path[0] == '/';
  // Running up to and including path.size() lets a final slash yield one last empty segment, which
  // is kept: "/a/" stays "/a/". Empty segments elsewhere are dropped, and ".." with nothing before
  // it removes nothing, so "/../a" gives "/a".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string seg = path.substr(i, j - i);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (seg != "." && !(seg.empty() && j < path.size())) {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out;
}

// What a page may be: the bytes of a local file.
constexpr off_t kMaxFileBytes = static_cast<off_t>(kMaxPageBytes);

}  // namespace

void PageViewport::resized() {
  juce::Viewport::resized();
  fit();
}

void PageViewport::fit() {
  // Laying out can bring or remove the vertical scroll bar, which changes the visible width. A
  // second pass then uses the new width; stopping there prevents an endless switch between the two
  // widths.
  for (int pass = 0; pass < 2; ++pass) {
    const int width = getMaximumVisibleWidth();
    view_.layoutFor(width);
    if (getMaximumVisibleWidth() == width) break;
  }
}

WebPage::WebPage(void *context) : context_(context), alive_(std::make_shared<bool>(true)) {
  view_.onLink = [this](const std::string &href) {
    // Followed from the message loop: the link's message may close the very page it was on.
    std::weak_ptr<bool> alive = alive_;
    juce::MessageManager::callAsync([this, href, alive] {
      if (alive.lock()) linkClicked(href);
    });
  };
  // The view is a member, so the viewport must not own it, and the destructor detaches it again.
  viewport_.setViewedComponent(&view_, false);
  viewport_.setScrollBarsShown(true, false);
  viewport_.setOpaque(true);
}

// Clearing the flag tells a finishLoad or finishStep still on the stack, whose callback destroyed
// this page, to return without touching members. Leaving the list keeps flushAll from reaching the
// page.
WebPage::~WebPage() {
  *alive_ = false;
  std::erase(loading(), this);
  cancelPendingUpdate();
  viewport_.setViewedComponent(nullptr, false);
}

void WebPage::flushAll() {
  // A finished load may start others (a page's callbacks read another URL): run until none waits.
  for (int rounds = 0; rounds < 64 && !loading().empty(); ++rounds) {
    // A copy is walked because finishLoad takes pages off the list and callbacks may add or
    // destroy some. A pointer is used only while the list still holds it. Loads started meanwhile
    // wait for the next round, and the limit on rounds ends a chain that keeps starting new ones.
    std::vector<WebPage *> now = loading();
    for (WebPage *p : now) {
      if (std::find(loading().begin(), loading().end(), p) == loading().end()) continue;
      p->cancelPendingUpdate();
      p->finishLoad();
    }
  }
}

std::string WebPage::filePath(const std::string &url) {
  if (schemeOf(url) != "file") return "";
  std::string rest = url.substr(5);
  const size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  if (startsWith(rest, "//")) {
    // "file://host/path": only this computer's files ("localhost" or no host).
    const size_t slash = rest.find('/', 2);
    const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!host.empty() && host != "localhost") return "";
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return "";
  std::string path = percentDecode(rest);
  // A decoded zero byte would end the name early for the C file calls, which would then open a
  // different file.
  if (path.find('\0') != std::string::npos) return "";
  return path;
}

std::string WebPage::resolve(const std::string &base, const std::string &href) {
  if (href.empty()) return base;
  if (!schemeOf(href).empty()) return href;
  const std::string scheme = schemeOf(base);
  std::string stem = base;
  const size_t cut = stem.find_first_of("?#");
  if (href[0] == '#') return (cut == std::string::npos ? stem : stem.substr(0, cut)) + href;
  if (cut != std::string::npos) stem.resize(cut);
  if (scheme.empty()) return href;
  if (startsWith(href, "//")) return scheme + ":" + href;
  // The authority ends the first "/" after "scheme://".
  size_t pathStart = scheme.size() + 1;
  if (stem.compare(pathStart, 2, "//") == 0) {
    const size_t slash = stem.find('/', pathStart + 2);
    pathStart = slash == std::string::npos ? stem.size() : slash;
  }
  const std::string authority = stem.substr(0, pathStart);
  const std::string path = stem.substr(pathStart);
  if (href[0] == '/') return authority + removeDots(href);
  const size_t lastSlash = path.rfind('/');
  const std::string folder = lastSlash == std::string::npos ? "/" : path.substr(0, lastSlash + 1);
  return authority + removeDots(folder + href);
}

void WebPage::hand(t_atom_long kind, const std::string &text) {
  // Without a callback no copy is made, since nobody would be there to free it.
  if (!callbacks_.yolurl) return;
  char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
  if (!copy) return;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  callbacks_.yolurl(context_, kind, copy);
}

void WebPage::connectURL(const std::string &address) {
  if (freeing_ || address.empty()) return;
  if (startsWith(address, "yol:")) {
    // The text is handed on as it was typed, with its escapes; only followed links are decoded.
    hand(0, address.substr(4));
    return;
  }
  if (startsWith(address, "yolmessage:")) {
    hand(1, address.substr(11));
    return;
  }
  std::string url = address;
  if (url.find(':') == std::string::npos) {
    url = "http://" + url;
    // The prefix added above holds no dot, so this test still answers for the typed text alone.
    if (url.find('.') == std::string::npos) url += ".com";
  }
  gotTitle_ = false;
  startLoad(url);
}

void WebPage::reload() {
  // gotTitle_ is left as it was: if the page had a title and has none after the reload, finishStep
  // reports no substitute.
  if (!freeing_ && !url_.empty()) startLoad(url_);
}

void WebPage::setScrollbars(bool on) {
  scrollbars_ = on;
  viewport_.setScrollBarsShown(on, false, on, false);
  // Back to the top, since the user can no longer scroll there.
  if (!on) viewport_.setViewPosition(0, 0);
}

void WebPage::navigationRequested(const std::string &url) {
  if (freeing_) return;
  const std::string scheme = schemeOf(url);
  if (scheme == "yol" || scheme == "yolmessage") {
    const std::string prefix = scheme + ":";
    if (url.compare(0, prefix.size(), prefix) != 0) return;  // the scheme in other letter case: ignored
    // "yol:a%20b%2Fc" hands over "a b%2Fc": the slash stays escaped, so the receiver can tell it
    // from a separating one.
    hand(scheme == "yol" ? 0 : 1, percentDecode(url.substr(prefix.size()), true));
    return;
  }
  gotTitle_ = false;
  startLoad(url);
}

void WebPage::linkClicked(const std::string &href) {
  if (freeing_) return;
  const std::string target = resolve(url_, href);
  // A link to a place on the same page loads nothing.
  const size_t hash = target.find('#');
  // Both addresses are compared without their fragments. Message links are left out of this test
  // because a "#" may belong to their text.
  if (hash != std::string::npos && target.compare(0, hash, url_.substr(0, url_.find('#'))) == 0 &&
      schemeOf(target) != "yol" && schemeOf(target) != "yolmessage")
    return;
  // A page on the network, or mail: the desktop's own browser or mail program takes the link.
  const std::string scheme = schemeOf(target);
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    t_atom a;
    atom_setsym(&a, gensym(target.c_str()));
    yol_dolaunch_browser(nullptr, nullptr, 1, &a);
    return;
  }
  navigationRequested(target);
}

void WebPage::startLoad(const std::string &url) {
  // A provisional load starts: the resource counts begin again.
  resourceCount_ = resourceFailed_ = resourceCompleted_ = 0;
  // A second start before the update has run replaces the pending address, so only the latest one
  // is loaded. The page stands in the list once, and repeated triggers merge into one update.
  pending_ = url;
  url_ = url;
  loading_ = true;
  if (std::find(loading().begin(), loading().end(), this) == loading().end()) loading().push_back(this);
  triggerAsyncUpdate();
}

void WebPage::handleAsyncUpdate() { finishLoad(); }

void WebPage::reportResources() {
  if (!freeing_ && callbacks_.resource)
    callbacks_.resource(context_, resourceCount_, resourceFailed_, resourceCompleted_);
}

void WebPage::finishLoad() {
  // The list entry and loading_ are cleared before any callback runs, so a load started from a
  // callback registers anew and is not lost.
  std::erase(loading(), this);
  if (!loading_ || freeing_) return;
  loading_ = false;
  // Address and flag are held in locals because a callback may change pending_ or destroy the
  // page.
  const std::string url = pending_;
  const std::shared_ptr<bool> alive = alive_;
  // The page itself is the one resource of a page.
  ++resourceCount_;
  // The reports of a load normally run 1, 0, 0 and then 1, 0, 1, or 1, 1, 0 when it failed.
  reportResources();
  if (!*alive) return;
  std::string problem;
  std::string data;
  const std::string scheme = schemeOf(url);
  if (url == "about:blank") {
    // An empty page.
  } else if (scheme != "file") {
    problem = "Only pages stored on this computer can be shown here: " + url;
  } else {
    const std::string path = filePath(url);
    struct stat st;
    if (path.empty()) {
      problem = "The address names no file of this computer: " + url;
    } else if (stat(path.c_str(), &st) != 0) {
      problem = "The file \"" + path + "\" does not exist.";
    } else if (!S_ISREG(st.st_mode)) {
      problem = "\"" + path + "\" is not a file.";
    } else if (st.st_size > kMaxFileBytes) {
      problem = "The file \"" + path + "\" is too large to be shown.";
    } else {
      FILE *f = std::fopen(path.c_str(), "rb");
      bool ok = f != nullptr;
      if (f) {
        data.resize(static_cast<size_t>(st.st_size));
        const size_t n = std::fread(data.data(), 1, data.size(), f);
        // Trimmed to what was really read, in case the file shrank after stat. An empty file is no
        // error and shows an empty page.
        data.resize(n);
        ok = !std::ferror(f);
        std::fclose(f);
      }
      if (!ok) problem = "The file \"" + path + "\" could not be read.";
    }
  }
  // A failure returns before the view is touched, so the earlier page stays visible although url_
  // already names the failed address.
  if (!problem.empty()) {
    ++resourceFailed_;
    reportResources();
    if (*alive && !freeing_ && callbacks_.failed) callbacks_.failed(context_, problem.c_str());
    return;
  }
  ++resourceCompleted_;
  reportResources();
  if (!*alive || freeing_) return;
  Page page = readPage(data);
  // Copied first, because the page is moved into the view next.
  const std::string title = page.title;
  view_.setPage(std::move(page));
  viewport_.fit();
  viewport_.setViewPosition(0, 0);
  // Match positions belong to the old text, so the next search begins afresh even when the caller
  // says the text is not new.
  lastFind_.clear();
  matchIndex_ = -1;
  if (!title.empty()) {
    if (callbacks_.title) callbacks_.title(context_, title.c_str());
    if (!*alive || freeing_) return;
    if (callbacks_.history) callbacks_.history(context_, url.c_str());
    if (!*alive) return;
    gotTitle_ = true;
    return;
  }
  finishStep(alive);
}

// The end of a load that brought no title: the URL's path (or "Untitled") stands for it.
void WebPage::finishStep(const std::shared_ptr<bool> &alive) {
  if (gotTitle_) return;
  std::string path = filePath(url_);
  if (path.empty()) {
    const size_t scheme = url_.find("://");
    const size_t slash = scheme == std::string::npos ? std::string::npos : url_.find('/', scheme + 3);
    if (slash != std::string::npos) path = percentDecode(url_.substr(slash, url_.find_first_of("?#", slash) - slash));
  }
  const std::string title = path.empty() ? "Untitled" : path;
  // Copied because the title callback may start another load, which changes url_.
  const std::string url = url_;
  if (callbacks_.title) callbacks_.title(context_, title.c_str());
  if (!*alive || freeing_) return;
  if (callbacks_.history) callbacks_.history(context_, url.c_str());
}

void WebPage::showMatch(size_t index, size_t length) {
  const juce::Rectangle<int> r = view_.select(index, length);
  if (r.isEmpty()) return;
  const juce::Rectangle<int> shown = viewport_.getViewArea();
  // A match already in full view does not move the page. Otherwise it is centred: at height 900 in
  // a view 400 high the top goes to 700, and near the page's start it stops at 0.
  if (!shown.contains(r))
    viewport_.setViewPosition(shown.getX(), std::max(0, r.getCentreY() - shown.getHeight() / 2));
}

bool WebPage::searchForward(const std::string &text, bool isNew) {
  if (freeing_ || text.empty()) return false;
  const std::vector<size_t> at = view_.find(text);
  if (at.empty()) return false;
  const long n = static_cast<long>(at.size());
  // With three matches, repeated searches select 0, 1, 2 and then 0 again. The remembered text is
  // compared exactly, so "Foo" after "foo" starts over although matching ignores case.
  matchIndex_ = isNew || text != lastFind_ || matchIndex_ < 0 ? 0 : (matchIndex_ + 1) % n;
  lastFind_ = text;
  showMatch(at[static_cast<size_t>(matchIndex_)], text.size());
  return true;
}

bool WebPage::searchBackward(const std::string &text, bool isNew) {
  if (freeing_ || text.empty()) return false;
  const std::vector<size_t> at = view_.find(text);
  if (at.empty()) return false;
  const long n = static_cast<long>(at.size());
  // Three matches are taken as 2, 1, 0 and then 2 again. The index is shared with searchForward,
  // so changing direction continues from the match selected last.
  if (isNew || text != lastFind_ || matchIndex_ < 0 || matchIndex_ >= n) {
    matchIndex_ = n - 1;
  } else {
    matchIndex_ = matchIndex_ == 0 ? n - 1 : matchIndex_ - 1;
  }
  lastFind_ = text;
  showMatch(at[static_cast<size_t>(matchIndex_)], text.size());
  return true;
}

}  // namespace yol::web
