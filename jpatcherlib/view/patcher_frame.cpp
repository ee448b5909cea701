// The frame of a patcher window.
#include "yol/jpatcher_frame.h"

#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"
#include "yol/jobject_reveal.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_toolbar.h"
#include "yol/juce_nativetext.h"

namespace {

t_jpatcher *as_patcher(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }

// Whether one of the patcher's pending obtrusive errors has the text.
bool has_error(t_jpatcher *patcher, const std::string &text) {
  // Goes up from index 0 until the call answers non-zero, which ends the list. Texts are compared
  // by content, and an entry without text is passed over.
  const char *m = nullptr;
  for (t_atom_long i = 0; jpatcher_get_obtrusiveerror(patcher, i, nullptr, &m) == 0; ++i)
    if (m && text == m) return true;
  return false;
}

// Whether a patcher other than `here` holds the error: `from` or one of its ancestors (an error goes
// to the patcher whose window shows `from`).
bool held_elsewhere(t_object *from, t_object *here, const std::string &text) {
  // The depth limit ends the walk even if the chain of parents never does. Reaching the patcher to
  // be left out only skips it: its own ancestors are still looked at.
  int depth = 0;
  for (t_jpatcher *q = as_patcher(from); q && depth < 4096; q = jpatcher_getparentpatcher(q), ++depth)
    if (q != as_patcher(here) && has_error(q, text)) return true;
  return false;
}

}  // namespace

PatcherFrameComponent::PatcherFrameComponent(t_object *view) : view_(view) {
  setWantsKeyboardFocus(false);

  PatcherComponent *pc = nullptr;
  // The view writes its component through the pointer. If it writes none, the frame is built
  // without one, which is why other methods test for null.
  if (view_) object_method(view_, gensym("patchercomponent"), &pc);
  if (pc) {
    patcherComponent_ = pc;
    addAndMakeVisible(*pc);
  }

  findBar_ = std::make_unique<FindComponent>(true);
  addChildComponent(*findBar_);

  auto toolbar = std::make_unique<PatcherToolbarComponent>(view_);
  // A toolbar without items is dropped at the end of the constructor's block and the view's
  // attribute is set to match. The member then stays null, and the toolbar methods do nothing.
  if (toolbar->getNumItems() == 0) {
    object_attr_setlong(view_, gensym("toolbarvisible"), 0);
  } else {
    addChildComponent(*toolbar);
    toolbar->setVisible(object_attr_getlong(view_, gensym("toolbarvisible")) != 0);
    toolbar_ = std::move(toolbar);
  }

  messageBar_ = std::make_unique<MessageBarComponent>();
  messageBar_->addListener(this);
  addAndMakeVisible(*messageBar_);
  // The frame listens twice: above for clicks on the bar, here for changes of its size, which call
  // for a new layout.
  messageBar_->addComponentListener(this);

  // Comes last because it lays the frame out when there is a toolbar, and the layout uses the
  // message bar and the find bar without testing them.
  notifyLocked();
}

PatcherFrameComponent::~PatcherFrameComponent() {
  // Both registrations are taken back while the bar still exists, so that its destruction calls
  // nothing in a frame being torn down.
  messageBar_->removeComponentListener(this);
  messageBar_->removeListener(this);
  // The view deletes its patcher component: here it only leaves the frame.
  if (juce::Component *pc = patcherComponent_.getComponent()) removeChildComponent(pc);
}

PatcherComponent *PatcherFrameComponent::getPatcherComponent() const {
  // The cast holds because the constructor puts nothing but a PatcherComponent in this pointer.
  return static_cast<PatcherComponent *>(patcherComponent_.getComponent());
}

t_object *PatcherFrameComponent::patcher() const {
  return view_ ? object_attr_getobj(view_, gensym("patcher")) : nullptr;
}

bool PatcherFrameComponent::inFullScreen() const {
  if (!view_) return false;
  // The holder written through the pointer, or answered.
  t_object *holder = nullptr;
  void *answer = object_method(view_, gensym("getholder"), &holder);
  if (!holder) holder = static_cast<t_object *>(answer);
  return holder && object_attr_getlong(holder, gensym("fullscreen")) != 0;
}

// ---- Layout -------------------------------------------------------------------------------------------

void PatcherFrameComponent::resized() {
  // From the top down: message bar, find bar, patcher, toolbar; the patcher gets the height that
  // is left. With a height of 600 and bars of 20, 30 and 40, it starts at 50 and is 510 high, and
  // the toolbar starts at 560.
  const int w = getWidth(), h = getHeight();
  const int f = isFindVisible() ? kFindBarHeight : 0;
  const int m = messageBar_->getHeight();
  const int t = getCurrentToolbarHeight();
  const int p = h - t - f - m;
  messageBar_->setBounds(0, 0, w, m);
  findBar_->setBounds(0, m, w, f);
  if (juce::Component *pc = patcherComponent_.getComponent()) pc->setBounds(0, f + m, w, p);
  if (toolbar_) toolbar_->setBounds(0, m + f + p, w, t);
  if (resizeCorner_) resizeCorner_->setBounds(w - 16, h - 16, 16, 16);
}

void PatcherFrameComponent::componentMovedOrResized(juce::Component &component, bool, bool wasResized) {
  // The layout itself sets the bar's bounds, so a new width leads back here from inside resized().
  // That ends by itself, because setting the same bounds again notifies nobody. Moves without a
  // change of size are ignored.
  if (&component == messageBar_.get() && wasResized) resized();
}

// ---- Find bar -----------------------------------------------------------------------------------------

void PatcherFrameComponent::setFindVisible(bool show, bool selectAllVisible) {
  const bool was = findBar_->isVisible();
  PatcherComponent *pc = getPatcherComponent();
  // The scroll position is read before the find bar changes and the layout runs, since the new
  // layout may alter it.
  const int vx = pc ? pc->getPatcherViewport().getViewPositionX() : 0;
  const int vy = pc ? pc->getPatcherViewport().getViewPositionY() : 0;
  findBar_->setSelectAllVisible(selectAllVisible);
  findBar_->activateFind(show);
  resized();
  // A call that changes no visibility still passes on the select-all choice and activates the find
  // bar, but must not scroll the patcher a second time.
  if (was == show || !pc) return;
  juce::Component *content = pc->getPatcherViewport().getViewedComponent();
  if (!content) return;
  t_pt to{};
  // Showing the bar pushes the viewport down by the bar's height, so the content is scrolled by
  // the same amount and stays still on screen; hiding it does the reverse. From a vertical
  // position of 100, a bar of 30 gives 130 when shown and 70 when hidden.
  pc->componentPositionToCanvas(content, vx, vy + (show ? kFindBarHeight : -kFindBarHeight), to.x, to.y);
  pc->scrollViewportTo(&to, false);
}

bool PatcherFrameComponent::isFindVisible() const { return findBar_ && findBar_->isVisible(); }

// ---- Toolbar ------------------------------------------------------------------------------------------

void PatcherFrameComponent::setToolbarVisible(bool visible) {
  if (!toolbar_) return;
  toolbar_->setVisible(visible);
  resized();
}

bool PatcherFrameComponent::isToolbarVisible() const { return toolbar_ && toolbar_->isVisible(); }

int PatcherFrameComponent::getCurrentToolbarHeight() const {
  // In full screen the toolbar keeps its visible state and is only given no height, so the next
  // layout after leaving full screen brings it back.
  return isToolbarVisible() && !inFullScreen() ? toolbarHeight_ : 0;
}

void PatcherFrameComponent::setToolbarHeight(int height) {
  toolbarHeight_ = height;
  repaint();
}

void PatcherFrameComponent::setResizableCornerComponentVisible(bool visible) {
  if (resizeCorner_) resizeCorner_->setVisible(visible);
}

bool PatcherFrameComponent::isResizableCornerComponentVisible() const {
  return resizeCorner_ && resizeCorner_->isVisible();
}

void PatcherFrameComponent::setActive(bool active) {
  // The toolbar is told only when the state really changes.
  if (active == active_) return;
  active_ = active;
  if (toolbar_) toolbar_->setActive(active);
}

void PatcherFrameComponent::invalidateToolbar() {
  if (toolbar_) toolbar_->updateToolbar();
}

void PatcherFrameComponent::notifyLocked() {
  if (!toolbar_) return;
  toolbar_->setStyle(juce::Toolbar::iconsOnly);
  resized();
}

// ---- Message bar --------------------------------------------------------------------------------------

void PatcherFrameComponent::updateObtrusiveErrors() {
  t_object *p = patcher();
  if (!p || !messageBar_) return;
  t_object *object = nullptr;
  const char *text = nullptr;
  // Index 0 is the error the bar shows, and the one that the click and the clear button act on.
  // Without an object the class name is passed as empty text.
  jpatcher_get_obtrusiveerror(as_patcher(p), 0, &object, &text);
  t_symbol *cls = object ? object_classname(object) : nullptr;
  messageBar_->setMessage(cls ? yol::stringFromUTF8(cls->s_name) : juce::String(), yol::stringFromUTF8(text));
}

void PatcherFrameComponent::messageBarClicked(MessageBarComponent *) {
  t_object *p = patcher();
  t_object *object = nullptr;
  const char *message = nullptr;
  if (!p || jpatcher_get_obtrusiveerror(as_patcher(p), 0, &object, &message) != 0 || !object) return;
  t_object *home = nullptr;
  // The object's own patcher decides what a click does. If it is this one, the object is only
  // tinged in this view; otherwise the object is shown and the error is handed to its patcher. An
  // object that gives no patcher is left alone.
  if (object_obex_lookup(object, gensym("#P"), &home) != YOL_ERR_NONE || !home) return;
  if (home == p) {
    object_tinge(view_, 1, &object);
    return;
  }
  // Copied first because the pointer comes from the error list, which the calls below may change,
  // and the text is needed again after them.
  const std::string text = message ? message : "";
  object_show(1, &object);
  jpatcher_error_obtrusive(as_patcher(home), object, text.c_str());
  // Only an error that reached another patcher's list (the object's own or the one whose window
  // shows it) leaves this one: without a window to take it, it comes back here and must not be lost.
  if (held_elsewhere(home, p, text)) jpatcher_clear_obtrusiveerror(as_patcher(p), 0);
}

void PatcherFrameComponent::messageBarClearButtonClicked(MessageBarComponent *) {
  // Only the first error goes; later ones stay pending.
  if (t_object *p = patcher()) jpatcher_clear_obtrusiveerror(as_patcher(p), 0);
}
