/*
 * Keeps one page in step with its web view box in one patcher view. The constructor makes the
 * page, whose component becomes a child filling this one, and the box's loading, showing and
 * searching are passed on to it. A watcher tells the box when the view's own component changes
 * size. The owner pointer may become null while this component lives, so code that uses the box
 * tests it first.
 */
#include "docs/webview/web_component.h"

#include "docs/webview/jweb_internal.h"
#include "yol/jpatcher_api.h"

namespace yol::web {

// Follows the moves and size changes of the view's own component.
class WebComponent::Watcher : public juce::ComponentMovementWatcher {
 public:
  Watcher(WebComponent &owner, juce::Component *watched) : juce::ComponentMovementWatcher(watched), owner_(owner) {}
  void componentMovedOrResized(bool, bool resized) override {
    if (resized && owner_.owner_) boxViewResized(owner_.owner_, owner_.view_);
  }
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override {}

 private:
  WebComponent &owner_;
};

WebComponent::WebComponent(t_jweb *owner, t_object *view, juce::Component *viewComponent)
    : owner_(owner), view_(view) {
  setComponentID("WebComponent");
  if (viewComponent) watcher_ = std::make_unique<Watcher>(*this, viewComponent);
  makeView();
}

WebComponent::~WebComponent() {
  // The page is silenced before the box hears that its component goes, so nothing is reported to
  // the box during the rest of the teardown.
  if (page_) page_->markFreeing();
  if (owner_) boxComponentGone(owner_, this);
  watcher_.reset();
  page_.reset();
}

void WebComponent::makeView() {
  if (page_) return;
  page_ = std::make_unique<WebPage>(this);
  page_->setCallbacks(boxCallbacks());
  juce::Component &c = page_->component();
  // The page starts out visible only when the box is not hidden and its view is locked; without a
  // box or a view it starts hidden.
  const bool shown = owner_ && !jbox_get_hidden(reinterpret_cast<t_object *>(owner_)) && view_ &&
                     patcherview_get_locked(view_);
  addChildComponent(c);
  c.setVisible(shown);
  boxScreenRectChanged();
}

void WebComponent::boxScreenRectChanged() {
  if (page_) page_->component().setBounds(getLocalBounds());
}

void WebComponent::resized() { boxScreenRectChanged(); }

void WebComponent::visibilityChanged() {
  if (!page_) makeView();
}

void WebComponent::navigate() {
  if (!page_ || !owner_) return;
  page_->setScrollbars(owner_->scrollbars != 0);
  page_->connectURL(owner_->url ? owner_->url->s_name : "");
  boxScreenRectChanged();
}

void WebComponent::reload() {
  if (page_) page_->reload();
}

void WebComponent::makeVisible() {
  if (!page_ || isShown()) return;
  page_->component().setVisible(true);
  boxScreenRectChanged();
}

void WebComponent::makeInvisible() {
  if (page_ && isShown()) page_->component().setVisible(false);
}

void WebComponent::search(const char *text, bool forward) {
  if (!page_ || !text) return;
  // The text is shared by both directions: searching "foo" forward and then backward passes true,
  // then false, so the second search steps on from the first one's match.
  const bool isNew = !searched_ || lastSearch_ != text;
  if (forward) {
    page_->searchForward(text, isNew);
  } else {
    page_->searchBackward(text, isNew);
  }
  lastSearch_ = text;
  searched_ = true;
}

}  // namespace yol::web
