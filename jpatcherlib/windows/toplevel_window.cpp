// The top-level window of the window objects.
#include "yol/jtoplevel_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "windows/raise_x11.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"
#include "yol/jdesktop.h"
#include "yol/jpatcher_api.h"
#include "yol/jui_callback.h"
#include "yol/jwind.h"

namespace {

constexpr int kSystemFlags = YolTopLevelWindow::kFloatingFlag | YolTopLevelWindow::kPlainBorderFlag;
constexpr int kCascadeStep = 25;
constexpr int kTitleBarHeightWithoutFrame = 20;

YolWindowGeometry &geometry() {
  static YolWindowGeometry g;
  return g;
}

std::function<bool(const juce::KeyPress &)> &shortcutHandler() {
  static std::function<bool(const juce::KeyPress &)> handler;
  return handler;
}

juce::MenuBarModel *&theMenuBarModel() {
  static juce::MenuBarModel *model = nullptr;
  return model;
}

juce::Array<juce::Rectangle<int>> workAreas() {
  if (geometry().workAreas) return geometry().workAreas();
  juce::Array<juce::Rectangle<int>> areas;
  const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
  if (const juce::Displays::Display *main = displays.getPrimaryDisplay()) areas.add(main->userArea);
  for (const juce::Displays::Display &d : displays.displays)
    if (!d.isMain) areas.add(d.userArea);
  return areas;
}

juce::BorderSize<int> frameSize(const juce::ComponentPeer *peer) {
  if (peer == nullptr) return {};
  if (geometry().frameSize) return geometry().frameSize(*peer);
  const juce::ComponentPeer::OptionalBorderSize frame = peer->getFrameSizeIfPresent();
  return frame ? *frame : juce::BorderSize<int>();
}

// Every top-level window of ours, for the calls that concern them all.
template <typename F>
void forEachWindow(F f) {
  for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
    if (auto *w = dynamic_cast<YolTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i))) f(*w);
}

void *send(t_object *x, const char *name) {
  t_symbol *s = gensym(name);
  return x != nullptr && object_getmethod(x, s) != nullptr ? object_method(x, s) : nullptr;
}

void sendLong(t_object *x, const char *name, t_atom_long v) {
  t_symbol *s = gensym(name);
  if (x != nullptr && object_getmethod(x, s) != nullptr)
    object_method(x, s, reinterpret_cast<void *>(static_cast<t_ptr_int>(v)));
}

t_object *application() { return gensym("yol")->s_thing; }

// A window put on the desktop goes in front of everything in the toolkit's order of desktop windows;
// the ones kept above the others go back in front of it (in that order only: nothing moves on screen).
void keepAboveInFront() {
  juce::Desktop &desktop = juce::Desktop::getInstance();
  juce::Array<juce::ComponentPeer *> above;
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (juce::Component *c = desktop.getComponent(i);
        c->isAlwaysOnTop() && dynamic_cast<YolTopLevelWindow *>(c) != nullptr && c->getPeer() != nullptr)
      above.add(c->getPeer());
  for (juce::ComponentPeer *peer : above) peer->handleBroughtToFront();
}

// Back (0) to front.
int indexOnDesktop(const juce::Component &c) {
  juce::Desktop &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (desktop.getComponent(i) == &c) return i;
  return -1;
}

}  // namespace

// ---- Cascade slots ----------------------------------------------------------------------------------

int YolCascadeSlots::take() {
  int best = 0;
  for (int i = 1; i < static_cast<int>(counts.size()); ++i)
    if (counts[static_cast<size_t>(i)] < counts[static_cast<size_t>(best)]) best = i;
  ++counts[static_cast<size_t>(best)];
  return best;
}

void YolCascadeSlots::give(int slot) {
  if (slot >= 0 && slot < static_cast<int>(counts.size())) --counts[static_cast<size_t>(slot)];
}

YolCascadeSlots &YolTopLevelWindow::cascadeSlots() {
  static YolCascadeSlots slots;
  return slots;
}

juce::Point<int> YolTopLevelWindow::cascadePosition(juce::Rectangle<int> mainArea,
                                                    juce::BorderSize<int> frame, int slot) {
  const int step = kCascadeStep * slot + kCascadeStep;
  return {mainArea.getX() + frame.getLeft() + step, mainArea.getY() + frame.getTop() + step};
}

juce::Point<int> YolTopLevelWindow::offDisplayShift(const juce::Array<juce::Rectangle<int>> &areas,
                                                    juce::BorderSize<int> frame,
                                                    juce::Rectangle<int> bounds) {
  if (areas.isEmpty()) return {};
  const int top = frame.getTop() == 0 ? kTitleBarHeightWithoutFrame : frame.getTop();
  const juce::Rectangle<int> strip(bounds.getX() - frame.getLeft(), bounds.getY() - top,
                                   bounds.getWidth() + frame.getLeftAndRight(), top);
  juce::RectangleList<int> outside(strip);
  for (const auto &a : areas) outside.subtract(a);
  if (outside.isEmpty()) return {};

  const juce::Rectangle<int> *nearest = nullptr;
  double best = 1000000000.0;
  for (const auto &a : areas) {
    const double d = std::hypot(static_cast<double>(a.getX() - strip.getX()),
                                static_cast<double>(a.getY() - strip.getY()));
    if (d < best) {
      best = d;
      nearest = &a;
    }
  }
  if (nearest == nullptr) return {};
  const juce::Rectangle<int> &area = *nearest;
  int dx = 0, dy = 0;
  if (strip.getRight() > area.getRight()) dx = area.getRight() - strip.getRight();
  if (strip.getX() < area.getX()) dx = area.getX() - strip.getX();
  if (strip.getBottom() > area.getBottom())
    dy = area.getBottom() - (strip.getBottom() + bounds.getHeight() / 2);
  if (strip.getY() < area.getY()) dy = area.getY() - strip.getY();
  return {dx, dy};
}

juce::Colour YolTopLevelWindow::backgroundFor(juce::Colour ownerColour, bool mayBeTransparent) {
  return mayBeTransparent ? ownerColour : ownerColour.withAlpha(1.0f);
}

void YolTopLevelWindow::setGeometry(YolWindowGeometry g) { geometry() = std::move(g); }

// ---- The window -------------------------------------------------------------------------------------

YolTopLevelWindow::YolTopLevelWindow(t_jwind *jwind, t_object *owner)
    : juce::DocumentWindow("", juce::Colours::white, juce::DocumentWindow::allButtons, false),
      jwind_(jwind),
      owner_(owner) {
  // None of these recreates anything: the window is not on the desktop yet.
  setWantsKeyboardFocus(false);
  setUsingNativeTitleBar(true);
  setDropShadowEnabled(false);
  setTitleBarHeight(0);  // a window without the native title bar has none at all
  setResizable(true, false);
  setResizeLimits(2, 2, 32768, 32768);
  setBounds(0, 0, 800, 600);
  menuBar_.setWindow(this);
  if (juce::MenuBarModel *model = theMenuBarModel()) model->addListener(this);
  updateMenuBar();
  addToDesktop(getDesktopWindowStyleFlags());
  keepAboveInFront();

  const int slot = cascadeSlots().take();
  const juce::Array<juce::Rectangle<int>> areas = workAreas();
  const juce::Rectangle<int> main = areas.isEmpty() ? juce::Rectangle<int>() : areas.getFirst();
  {
    const juce::ScopedValueSetter<bool> placing(placing_, true);
    setTopLeftPosition(cascadePosition(main, frameSize(getPeer()), slot));
  }
  cascadeSlot_ = slot;

  updateTitle();
  updateDirty();
  updateBackgroundColor();
}

YolTopLevelWindow::~YolTopLevelWindow() {
  cancelPendingUpdate();
  makeInvisible();
  if (juce::MenuBarModel *model = theMenuBarModel()) model->removeListener(this);
  setMenuBar(nullptr);
  removeFromDesktop();
}

// ---- Style flags and the native window ----------------------------------------------------------------

int YolTopLevelWindow::getDesktopWindowStyleFlags() const {
  int style = juce::DocumentWindow::getDesktopWindowStyleFlags();
  if (forPeer_) return style;
  if (floating_) style |= kFloatingFlag;
  if (plainBorder_) style |= kPlainBorderFlag;
  return style;
}

void YolTopLevelWindow::addToDesktop(int windowStyleFlags, void *nativeWindowToAttachTo) {
  // The toolkit's own check would take the system's bits for a mismatch: they never reach the peer.
  const int before = juce::ComponentPeer::getPeerFor(this) != nullptr
                         ? juce::ComponentPeer::getPeerFor(this)->getStyleFlags()
                         : -1;
  juce::Component::addToDesktop(windowStyleFlags, nativeWindowToAttachTo);
  if (const juce::ComponentPeer *peer = juce::ComponentPeer::getPeerFor(this);
      peer != nullptr && peer->getStyleFlags() != before)
    sendLookAndFeelChange();
}

juce::ComponentPeer *YolTopLevelWindow::createNewPeer(int styleFlags, void *nativeWindowToAttachTo) {
  juce::ComponentPeer *peer =
      juce::Component::createNewPeer(styleFlags & ~kSystemFlags, nativeWindowToAttachTo);
  if (peer != nullptr) peer->setTitle(shownTitle());
  return peer;
}

void YolTopLevelWindow::lookAndFeelChanged() {
  // The toolkit puts the window on the desktop again with its own flags.
  const juce::ScopedValueSetter<bool> peerFlags(forPeer_, true);
  juce::DocumentWindow::lookAndFeelChanged();
}

void YolTopLevelWindow::recreateDesktopWindow() {
  if (!isOnDesktop()) return;
  if (recreateDisabled_) {
    recreatePending_ = 1;
    return;
  }
  const juce::ScopedValueSetter<bool> placing(placing_, true);
  const juce::Rectangle<int> bounds = getBounds();
  const bool visible = isVisible();
  const bool active = isActiveWindow();
  send(owner_, "recreate_invis");
  setVisible(false);
  const bool leftFullScreen = isFullScreen() && fullScreen_;
  if (leftFullScreen) juce::ResizableWindow::setFullScreen(false);
  removeFromDesktop();
  updateBackgroundColor();

  // Off the desktop, none of these makes a native window of its own.
  const bool titled = !plainBorder_ && !fullScreen_;
  setUsingNativeTitleBar(titled);
  int buttons = 0;
  if (titled) {
    if (hasClose_ > 0) buttons |= juce::DocumentWindow::closeButton;
    if (hasZoom_ > 0) buttons |= juce::DocumentWindow::maximiseButton;
    if (hasMinimize_ > 0) buttons |= juce::DocumentWindow::minimiseButton;
  }
  setTitleBarButtonsRequired(buttons, false);
  setResizable(grow_ > 0, false);
  // The toolkit's peer here cannot change this in place: it is set while there is no native window.
  setAlwaysOnTop(floating_ != 0 || topmost_ != 0);
  updateMenuBar();

  addToDesktop(getDesktopWindowStyleFlags());
  if (leftFullScreen) juce::ResizableWindow::setFullScreen(true);
  setVisible(visible);
  if (visible) DesktopServices::toFront(*this, active);
  keepAboveInFront();
  if (titled && !floating_) setProxyIcon();
  send(owner_, "recreate_vis");
  setBounds(bounds.getX() + 1, bounds.getY() + 1, bounds.getWidth() + 1, bounds.getHeight() + 1);
  setBounds(bounds);
}

void YolTopLevelWindow::setRecreateDisabled(bool disabled) {
  recreateDisabled_ = disabled ? 1 : 0;
  if (!disabled && recreatePending_) {
    recreatePending_ = 0;
    recreateDesktopWindow();
  }
}

void YolTopLevelWindow::setHasGrow(bool on) {
  if ((grow_ > 0) == on) return;
  grow_ = on ? 1 : 0;
  recreateDesktopWindow();
}

void YolTopLevelWindow::setFloating(bool on) {
  if ((floating_ != 0) == on) return;
  floating_ = on ? 1 : 0;
  recreateDesktopWindow();
}

void YolTopLevelWindow::setPlainBorder(bool on) {
  if ((plainBorder_ != 0) == on) return;
  plainBorder_ = on ? 1 : 0;
  recreateDesktopWindow();
}

void YolTopLevelWindow::setTopmost(bool on) {
  if (getPeer() == nullptr || (topmost_ != 0) == on) return;
  topmost_ = on ? 1 : 0;
  recreateDesktopWindow();
}

void YolTopLevelWindow::setMaximize(bool on) {
  if (getPeer() != nullptr) juce::ResizableWindow::setFullScreen(on);
}

void YolTopLevelWindow::setFullScreen(bool on) {
  fullScreen_ = on ? 1 : 0;
  if (plainBorder_) {
    juce::ResizableWindow::setFullScreen(on);
    return;
  }
  // The new window of full screen has no title bar (and no menu bar); leaving brings both back.
  if (on) {
    recreateDesktopWindow();
    juce::ResizableWindow::setFullScreen(true);
  } else {
    juce::ResizableWindow::setFullScreen(false);
    recreateDesktopWindow();
  }
}

// ---- Showing and hiding ---------------------------------------------------------------------------------

void YolTopLevelWindow::makeVisible() {
  if (owner_ == nullptr) return;
  const juce::Rectangle<int> bounds = getBounds();
  if (auto *content = static_cast<juce::Component *>(send(owner_, "getcomponent")))
    setContentNonOwned(content, false);
  setBounds(bounds);
  setBroughtToFrontOnMouseClick(!DesktopServices::getActiveWindowLocked());
  setVisible(true);
  bringToFront();
}

void YolTopLevelWindow::makeInvisible() {
  const bool shown = isVisible();
  setVisible(false);
  if (shown) yolwindows_givefocusback();
  if (t_object *app = application();
      app != nullptr && jwind_ != nullptr &&
      object_attr_getobj(app, gensym("activewindow")) == reinterpret_cast<t_object *>(jwind_))
    object_attr_setobj(app, gensym("activewindow"), nullptr);
  clearContentComponent();  // not ours: taken out, not deleted
  clearCanon();
}

void YolTopLevelWindow::bringToFront() { DesktopServices::toFront(*this, true); }

void YolTopLevelWindow::visibilityChanged() {
  // The toolkit activates a window it shows; under the active-window lock it must not.
  if (DesktopServices::getActiveWindowLocked())
    juce::Component::visibilityChanged();
  else
    juce::DocumentWindow::visibilityChanged();
}

// ---- Title, mark and background --------------------------------------------------------------------------

juce::String YolTopLevelWindow::shownTitle() const { return modified_ ? "*" + getName() : getName(); }

void YolTopLevelWindow::applyNativeTitle() {
  if (juce::ComponentPeer *peer = juce::ComponentPeer::getPeerFor(this)) peer->setTitle(shownTitle());
}

void YolTopLevelWindow::updateTitle() {
  t_symbol *title = owner_ != nullptr ? object_attr_getsym(owner_, gensym("title")) : nullptr;
  setName(title != nullptr ? juce::String::fromUTF8(title->s_name) : juce::String());
  setProxyIcon();
  applyNativeTitle();
}

void YolTopLevelWindow::updateDirty() {
  const int dirty = owner_ != nullptr && object_attr_getchar(owner_, gensym("dirty")) != 0 ? 1 : 0;
  if (dirty == modified_) return;
  modified_ = dirty;
  applyNativeTitle();
}

juce::Colour YolTopLevelWindow::getOwnerBackgroundColor() const {
  t_jrgba c{1.0, 1.0, 1.0, 1.0};
  if (owner_ != nullptr && object_attr_get(owner_, gensym("bgcolor")) != nullptr &&
      object_attr_getcolor(owner_, gensym("bgcolor"), &c) == 0)
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), static_cast<float>(c.alpha));
  return juce::Colours::white;
}

juce::Colour YolTopLevelWindow::shownBackground() const {
  // Without a compositor the toolkit makes every window opaque: so is its colour here.
  return backgroundFor(getOwnerBackgroundColor(),
                       canHaveTransparentBackground() && juce::Desktop::canUseSemiTransparentWindows());
}

void YolTopLevelWindow::paint(juce::Graphics &g) {
  const juce::Colour c = shownBackground();
  if (canHaveTransparentBackground() && c.isOpaque() != isOpaque()) triggerAsyncUpdate();
  g.fillAll(c);
}

void YolTopLevelWindow::handleAsyncUpdate() { updateBackgroundColor(); }

void YolTopLevelWindow::updateBackgroundColor() {
  const juce::Colour c = shownBackground();
  const bool leave = fullScreen_ && c.isOpaque() != isOpaque() && isFullScreen();
  if (leave) juce::ResizableWindow::setFullScreen(false);
  setBackgroundColour(c);
  if (leave) juce::ResizableWindow::setFullScreen(true);
}

// ---- Place
// -------------------------------------------------------------------------------------------------

void YolTopLevelWindow::clearCanon() {
  if (cascadeSlot_ == YolCascadeSlots::kNone) return;
  cascadeSlots().give(cascadeSlot_);
  cascadeSlot_ = YolCascadeSlots::kNone;
}

void YolTopLevelWindow::moved() {
  juce::DocumentWindow::moved();
  if (!placing_) clearCanon();
}

void YolTopLevelWindow::moveIfOffDisplay() {
  juce::ComponentPeer *peer = getPeer();
  if (peer == nullptr) return;
  const juce::Point<int> shift = offDisplayShift(workAreas(), frameSize(peer), getBounds());
  if (!shift.isOrigin()) setTopLeftPosition(getPosition() + shift);
}

juce::BorderSize<int> YolTopLevelWindow::getBorderThickness() { return {}; }

juce::BorderSize<int> YolTopLevelWindow::getContentComponentBorder() {
  return {getMenuBarComponent() != nullptr ? getLookAndFeel().getDefaultMenuBarHeight() : 0, 0, 0, 0};
}

// ---- Activation and closing -----------------------------------------------------------------------------

namespace {

// A menu (or another pop-up of the toolkit's) is shown, modal, on a temporary window.
bool menuShown() {
  juce::Component *modal = juce::Component::getCurrentlyModalComponent();
  juce::ComponentPeer *peer = modal ? modal->getPeer() : nullptr;
  return peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

// The server's raises wait for the menus shown to close: the press that brings a window forward
// opens its bar's menu at once, and a raise then tells the window of its new place in the
// stacking, which the toolkit takes for a move of its title bar and closes the menu (a covered
// window's first press on its menu bar opened nothing). The windows brought forward meanwhile are
// raised in the order they came, so the server's stacking ends as without the wait; tried again
// every 50 ms, for at most a minute.
std::vector<juce::Component::SafePointer<YolTopLevelWindow>> &waitingRaises() {
  static std::vector<juce::Component::SafePointer<YolTopLevelWindow>> waiting;
  return waiting;
}

void raiseWaiting(int tries) {
  juce::Timer::callAfterDelay(tries == 0 ? 1 : 50, [tries] {
    if (menuShown() && tries < 1200) return raiseWaiting(tries + 1);
    std::vector<juce::Component::SafePointer<YolTopLevelWindow>> waiting;
    waiting.swap(waitingRaises());
    for (auto &w : waiting)
      if (w != nullptr && w->isShowing())
        if (juce::ComponentPeer *peer = w->getPeer()) yolwindows_raise(peer->getNativeHandle());
  });
}

// Each call asks for a pass of its own (the first pass raises all that wait, the others find none),
// so a pass the toolkit dropped on its way down leaves none waiting for good.
void raiseLater(YolTopLevelWindow *window) {
  auto &waiting = waitingRaises();
  waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [window](const auto &w) { return w == window; }),
                waiting.end());
  waiting.emplace_back(window);
  raiseWaiting(0);
}

}  // namespace

// Brought to front by a click, a command or the program: on a display without a window manager the
// toolkit's request to raise reaches no one, so the window raises itself there.
void YolTopLevelWindow::broughtToFront() {
  juce::DocumentWindow::broughtToFront();
  raiseLater(this);
}

void YolTopLevelWindow::activeWindowStatusChanged() {
  juce::DocumentWindow::activeWindowStatusChanged();
  const bool active = isActiveWindow();
  if (active == wasActive_) return;  // the toolkit also calls this on every change of look
  wasActive_ = active;
  if (active) {
    if (t_object *app = application())
      object_attr_setobj(app, gensym("activewindow"), reinterpret_cast<t_object *>(jwind_));
    sendLong(owner_, "activate", -1);
  } else {
    sendLong(owner_, "activate", 0);
  }
}

void YolTopLevelWindow::closeButtonPressed() {
  if (jwind_ != nullptr) object_method(reinterpret_cast<t_object *>(jwind_), gensym("close"));
}

// ---- Order
// -------------------------------------------------------------------------------------------------

YolTopLevelWindow *YolTopLevelWindow::windowBehind() const {
  juce::Desktop &desktop = juce::Desktop::getInstance();
  for (int i = indexOnDesktop(*this); --i >= 0;)
    if (auto *w = dynamic_cast<YolTopLevelWindow *>(desktop.getComponent(i))) return w;
  return nullptr;
}

YolTopLevelWindow *YolTopLevelWindow::windowInFront() const {
  juce::Desktop &desktop = juce::Desktop::getInstance();
  const int here = indexOnDesktop(*this);
  if (here < 0) return nullptr;
  for (int i = here + 1; i < desktop.getNumComponents(); ++i)
    if (auto *w = dynamic_cast<YolTopLevelWindow *>(desktop.getComponent(i))) return w;
  return nullptr;
}

void YolTopLevelWindow::sendBehind(YolTopLevelWindow &other) {
  if (&other == this || !isOnDesktop() || !other.isOnDesktop()) return;
  // On the server (the toolkit's peer would show a hidden window it restacks) ...
  if (isVisible() && other.isVisible()) juce::Component::toBehind(&other);
  // ... and in the toolkit's order: the other window and those in front of it come forward.
  juce::Desktop &desktop = juce::Desktop::getInstance();
  juce::Array<juce::ComponentPeer *> ahead;
  for (int i = indexOnDesktop(other); i >= 0 && i < desktop.getNumComponents(); ++i)
    if (juce::Component *c = desktop.getComponent(i); c != this && c->getPeer() != nullptr)
      ahead.add(c->getPeer());
  for (juce::ComponentPeer *peer : ahead) peer->handleBroughtToFront();
}

void YolTopLevelWindow::sendToBack() {
  juce::Desktop &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *w = dynamic_cast<YolTopLevelWindow *>(desktop.getComponent(i))) {
      if (w != this) sendBehind(*w);
      return;
    }
}

// ---- The menu bar ----------------------------------------------------------------------------------------

void YolTopLevelWindow::updateMenuBar() {
  juce::MenuBarModel *model = theMenuBarModel();
  const bool show = model != nullptr && !plainBorder_ && !fullScreen_ && !model->getMenuBarNames().isEmpty();
  menuBar_.setMenus(model);
  setMenuBar(show ? &menuBar_ : nullptr);
  fitMenuBar(true);  // the menus or their titles may have changed
}

void YolTopLevelWindow::fitMenuBar(bool always) {
  if (auto *bar = dynamic_cast<juce::MenuBarComponent *>(getMenuBarComponent())) menuBar_.fit(*bar, always);
}

void YolTopLevelWindow::resized() {
  juce::DocumentWindow::resized();
  fitMenuBar(false);
}

void YolTopLevelWindow::menuBarItemsChanged(juce::MenuBarModel *) { updateMenuBar(); }

void YolTopLevelWindow::setMenuBarModel(juce::MenuBarModel *model) {
  juce::MenuBarModel *&current = theMenuBarModel();
  if (current == model) return;
  forEachWindow([&](YolTopLevelWindow &w) {
    if (current != nullptr) current->removeListener(&w);
    if (model != nullptr) model->addListener(&w);
  });
  current = model;
  forEachWindow([](YolTopLevelWindow &w) { w.updateMenuBar(); });
}

juce::MenuBarModel *YolTopLevelWindow::getMenuBarModel() { return theMenuBarModel(); }

void YolTopLevelWindow::setShortcutHandler(std::function<bool(const juce::KeyPress &)> handler) {
  shortcutHandler() = std::move(handler);
}

bool YolTopLevelWindow::keyPressed(const juce::KeyPress &key) {
  // The handler runs a command, which reaches objects: with the callback's abort point.
  // A command that an unwinding ended took the key too.
  bool taken = false;
  if (shortcutHandler() && jui_callback([&] { taken = shortcutHandler()(key); }) != 0) taken = true;
  return taken || juce::DocumentWindow::keyPressed(key);
}
