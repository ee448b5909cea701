// The palette holder window ("jpatcherholder"): a borderless, rounded, always-on-top window that
// shows a palette's patcher view over a patcher window, takes the keyboard while it is open and
// closes when the user clicks elsewhere. A transparent click screen over the palette's patcher
// component turns every click, key and mouse move into a handler call of the palette object and
// acts on its answer.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "palette_holder.h"
#include "view/docs_hooks.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jlookandfeel.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jpatcherview.h"
#include "yol/jui_callback.h"

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// A handler's answer: the palette object's one atom, the long 0 unless it set one.
t_atom ask(t_object *palette, const char *handler, t_object *target, t_object *view, t_object *box,
           const t_atom *extra = nullptr, int nextra = 0) {
  // The preset long 0 covers a palette that has no such handler or leaves its answer alone.
  // Callers read 0 as "nothing special".
  t_atom rv;
  atom_setlong(&rv, 0);
  if (!palette) return rv;
  // Handlers get target, view and box in that order, then up to two extra atoms: the key code for
  // "keyaction", width and height for "resizeaction". A larger nextra would need a larger array
  // and a larger cap in the loop.
  t_atom av[5];
  atom_setobj(av, target);
  atom_setobj(av + 1, view);
  atom_setobj(av + 2, box);
  for (int i = 0; i < nextra && i < 2; ++i) av[3 + i] = extra[i];
  object_method_typed(palette, sym(handler), 3 + nextra, av, &rv);
  // Callers tell answers apart by these three types, so an answer of another type, a float for
  // instance, is turned into the long 0.
  if (atom_gettype(&rv) != A_LONG && atom_gettype(&rv) != A_SYM && atom_gettype(&rv) != A_OBJ)
    atom_setlong(&rv, 0);
  return rv;
}

// A symbol or object answer reads as 0, so a test for 1 or -1 fails quietly instead of reading the
// wrong member of the atom.
t_atom_long long_of(const t_atom &a) { return atom_gettype(&a) == A_LONG ? atom_getlong(&a) : 0; }

}  // namespace

// ---- The rounded window -----------------------------------------------------------------------------

RoundedResizableWindow::RoundedResizableWindow(const juce::String &name, bool addToDesktop)
    : juce::ResizableWindow(name, juce::Colours::white.withAlpha(0.4f), addToDesktop) {
  // Where the desktop cannot show through a window (no compositing, no visual with alpha), the
  // pixels a see-through window leaves would show whatever the screen memory holds: the window is
  // then opaque and paints all of itself, as the toolkit's own windows do there.
  setOpaque(!juce::Desktop::canUseSemiTransparentWindows());
}

RoundedResizableWindow::~RoundedResizableWindow() = default;

void RoundedResizableWindow::paint(juce::Graphics &g) {
  const juce::Colour background = getBackgroundColor();
  // An opaque component promises to cover all its pixels, so the fill is square and its alpha is
  // forced to 1 even when the patcher's colour is translucent.
  if (isOpaque()) {
    g.fillAll(background.withAlpha(1.0f));
  } else {
    g.setColour(background);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 15.0f);
  }
  if (!isFullScreen())
    getLookAndFeel().drawResizableWindowBorder(g, getWidth(), getHeight(), getBorderThickness(), *this);
}

void RoundedResizableWindow::resized() {
  juce::ResizableWindow::resized();
  // The base class has just put the resizer in the very corner. It is moved in afterwards to stay
  // within the rounded outline: in a window 300 wide it spans 276 to 294, leaving 6 pixels free.
  if (resizableCorner) resizableCorner->setBounds(getWidth() - 24, getHeight() - 24, 18, 18);
}

juce::Component *RoundedResizableWindow::getCornerResizer() const { return resizableCorner.get(); }

// ---- The prototype badge -----------------------------------------------------------------------------

PrototypeButtonComponent::PrototypeButtonComponent(BoxComponent *box, PatcherClickScreen *screen,
                                                   t_atom_long value)
    : box_(box), screen_(screen), value_(value) {
  const juce::Font f = font();
  const juce::String text(static_cast<juce::int64>(value));
  // The value is fixed for the badge's life, so its text is measured once here. Rounding up keeps
  // the last digit from being cut.
  textWidth_ = static_cast<int>(std::ceil(f.getStringWidthFloat(text)));
  textHeight_ = static_cast<int>(f.getHeight());
  shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
  setComponentEffect(&shadow_);
  // Listening to the box component lets the badge follow when the box is moved or resized. The
  // destructor takes the listener off again.
  if (box_) box_->addComponentListener(this);
}

PrototypeButtonComponent::~PrototypeButtonComponent() {
  if (box_) box_->removeComponentListener(this);
}

juce::Font PrototypeButtonComponent::font() { return juce::Font("Arial", 14.0f, juce::Font::bold); }

juce::Rectangle<int> PrototypeButtonComponent::badgeSize() const {
  return {0, 0, textWidth_ + 14, textHeight_ + 6};
}

// The badge sits centred on the middle of the box's top edge. For a box at 100, 50 that is 40
// wide, a 22 by 20 badge goes to x = 100 + 20 - 11 = 109 and y = 50 - 10 = 40.
juce::Rectangle<double> PrototypeButtonComponent::getBoundsCanvasRelative() const {
  t_rect r{};
  if (box_) jbox_get_patching_rect(box_->getBox(), &r);
  const auto b = badgeSize();
  return {r.x + r.width / 2 - b.getWidth() / 2.0, r.y - b.getHeight() / 2.0,
          static_cast<double>(b.getWidth()), static_cast<double>(b.getHeight())};
}

// The patching rectangle is used directly as parent coordinates. This holds because the badge is a
// child of the click screen, which lies at the covered component's origin.
void PrototypeButtonComponent::place() {
  const auto r = getBoundsCanvasRelative();
  setBounds(static_cast<int>(std::lround(r.getX())), static_cast<int>(std::lround(r.getY())),
            badgeSize().getWidth(), badgeSize().getHeight());
}

void PrototypeButtonComponent::componentMovedOrResized(juce::Component &, bool, bool) { place(); }

void PrototypeButtonComponent::paint(juce::Graphics &g) {
  auto area = getLocalBounds().toFloat();
  if (pressed_) area = area.translated(1, 1);
  const juce::Colour colour = juce::Colour(102, 124, 46);
  g.setColour(hover_ ? colour.darker(0.4f) : colour);
  g.fillEllipse(area);
  g.setColour(juce::Colours::white);
  g.setFont(font());
  g.drawText(juce::String(static_cast<juce::int64>(value_)), area, juce::Justification::centred, false);
}

void PrototypeButtonComponent::mouseEnter(const juce::MouseEvent &) {
  hover_ = true;
  repaint();
  // The clue functions are hooks that may be unset, so they are tested before being called.
  if (jclue_writemessage) jclue_writemessage("objectpalette", "protobutton");
}

void PrototypeButtonComponent::mouseExit(const juce::MouseEvent &) {
  hover_ = false;
  repaint();
  if (jclue_clear) jclue_clear();
}

void PrototypeButtonComponent::mouseDown(const juce::MouseEvent &) {
  pressed_ = true;
  repaint();
}

void PrototypeButtonComponent::mouseUp(const juce::MouseEvent &e) {
  pressed_ = false;
  repaint();
  // This must stay the last step: the call makes the screen give up the badge and queue its
  // deletion. A press that turned into a drag is not a click and does nothing.
  if (e.mouseWasClicked() && screen_) screen_->prototypeButtonClickedFor(box_.getComponent());
}

// ---- The click screen -------------------------------------------------------------------------------

PatcherClickScreen::PatcherClickScreen(t_object *target, JPatcherHolderComponent *holder, t_object *palette,
                                       t_object *view, juce::Component *covered)
    : target_(target), holder_(holder), palette_(palette), view_(view), covered_(covered) {
  // The screen becomes a child of the component it covers, added after the boxes so that it lies
  // over them and gets their mouse events first.
  if (covered_) {
    covered_->addAndMakeVisible(this);
    setBounds(0, 0, covered_->getWidth(), covered_->getHeight());
    covered_->addComponentListener(this);
  }
  // The second true lets child components be hit too. Without it the badge would never get its
  // clicks.
  setInterceptsMouseClicks(true, true);
}

PatcherClickScreen::~PatcherClickScreen() {
  // The badge goes first, while the screen it points back to is still whole.
  badge_.reset();
  if (covered_) covered_->removeComponentListener(this);
}

// Clears what an earlier showing left behind. With askedBox_ null, the next mouse move over a box
// asks the palette afresh instead of using an old answer.
void PatcherClickScreen::reset() {
  askedBox_ = nullptr;
  trackedBox_ = nullptr;
  caption_ = nullptr;
  hoveredBox_ = nullptr;
  pressedBox_ = nullptr;
  badge_.reset();
  repaint();
}

void PatcherClickScreen::componentMovedOrResized(juce::Component &c, bool, bool wasResized) {
  // The position is always 0, 0 because it is relative to the covered component. A mere move stops
  // after that, and the palette hears "resizeaction" just for a change of size.
  if (&c != covered_.getComponent()) return;
  setBounds(0, 0, c.getWidth(), c.getHeight());
  if (!wasResized) return;
  t_atom size[2];
  atom_setfloat(size, c.getWidth());
  atom_setfloat(size + 1, c.getHeight());
  ask(palette_, "resizeaction", target_, view_, nullptr, size, 2);
}

// Looks through the screen: it makes itself and its badge transparent to hit tests, finds the
// deepest component at the point, and climbs the parents to the first box. Null means the point is
// over no box.
BoxComponent *PatcherClickScreen::boxUnderMouse(juce::Point<int> screenPos) {
  // A look-up also ends a window drag, so press() must set dragging_ after calling this.
  dragging_ = false;
  setInterceptsMouseClicks(false, false);
  juce::Component *top = getTopLevelComponent();
  juce::Component *c = top ? top->getComponentAt(top->getLocalPoint(nullptr, screenPos)) : nullptr;
  // Restored before the search can return. Otherwise the screen would let later clicks fall
  // through to the boxes.
  setInterceptsMouseClicks(true, true);
  for (; c && c != covered_; c = c->getParentComponent())
    if (auto *b = dynamic_cast<BoxComponent *>(c)) return b;
  return nullptr;
}

void PatcherClickScreen::closePalette() {
  if (holder_) holder_->close(true);
}

void PatcherClickScreen::takeFocus() {
  // Focus on a child of the holder counts as well, so it is not pulled away from a component
  // inside the window.
  if (holder_ && !holder_->hasKeyboardFocus(true)) holder_->grabKeyboardFocus();
}

void PatcherClickScreen::press(const juce::MouseEvent &e, bool doubleClick) {
  BoxComponent *b = boxUnderMouse(e.getScreenPosition());
  // A press beside the boxes drags the whole window, which has no title bar to hold. A double
  // click there just takes the focus.
  if (!b) {
    takeFocus();
    if (!doubleClick && holder_) {
      dragger_.startDraggingComponent(holder_, e.getEventRelativeTo(holder_));
      dragging_ = true;
    }
    return;
  }
  const t_atom answer =
      ask(palette_, doubleClick ? "doubleclickaction" : "clickaction", target_, view_, b->getBox());
  // The answer 1 closes the palette and -1 hands the press to the box itself. With other answers
  // the palette has done what it wanted, and the box sees nothing of the click.
  const t_atom_long a = long_of(answer);
  if (a == 1) {
    closePalette();
  } else if (a == -1) {
    const juce::MouseEvent inBox = e.getEventRelativeTo(b);
    if (doubleClick)
      b->mouseDoubleClick(inBox);
    else
      b->mouseDown(inBox);
    // Remembered so that the drags and the release that follow reach the same box, even when the
    // mouse has left it.
    pressedBox_ = b;
    takeFocus();
  }
  // The palette's action may have replaced the boxes, the highlighted one included.
  dropGoneTrackedBox();
}

void PatcherClickScreen::mouseDown(const juce::MouseEvent &e) {
  jui_callback([&] { press(e, false); });
}

// The toolkit sends ordinary mouse-downs for the presses of a double click too, so a palette gets
// "clickaction" before "doubleclickaction" and must bear both.
void PatcherClickScreen::mouseDoubleClick(const juce::MouseEvent &e) {
  jui_callback([&] { press(e, true); });
}

void PatcherClickScreen::mouseDrag(const juce::MouseEvent &e) {
  jui_callback([&] {
    // A press handed to a box wins over moving the window, and the box's own cursor is shown while
    // it is dragged.
    if (pressedBox_) {
      pressedBox_->mouseDrag(e.getEventRelativeTo(pressedBox_));
      setMouseCursor(pressedBox_->getMouseCursor());
    } else if (dragging_ && holder_) {
      dragger_.dragComponent(holder_, e.getEventRelativeTo(holder_), nullptr);
    }
  });
}

void PatcherClickScreen::mouseUp(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (pressedBox_) pressedBox_->mouseUp(e.getEventRelativeTo(pressedBox_));
    pressedBox_ = nullptr;
    dragging_ = false;
  });
}

void PatcherClickScreen::mouseMove(const juce::MouseEvent &e) {
  // The toolkit's peers do not tell synthetic moves from the user's: every move counts.
  if (juce::Time::getMillisecondCounter() - lastKeyTime_ < 100) return;
  jui_callback([&] {
    BoxComponent *b = boxUnderMouse(e.getScreenPosition());
    t_symbol *caption = nullptr;
    // The palette is asked once while the mouse stays over one box.
    if (b != askedBox_.getComponent()) {
      askedBox_ = b;
      if (b) askedAnswer_ = ask(palette_, "trackaction", target_, view_, b->getBox());
    }
    if (b) {
      // The stored answer is used again on later moves over the same box. So after the keys have
      // moved the highlight elsewhere, the next counted move brings it back without asking the
      // palette.
      const t_atom answer = askedAnswer_;
      caption = atom_gettype(&answer) == A_SYM ? atom_getsym(&answer) : nullptr;
      if (caption && !caption->s_name[0]) caption = nullptr;
      // "__track__" is an instruction, not a caption: the box gets the mouse moves itself and does
      // its own hover drawing, with no highlight from the screen.
      if (caption == sym("__track__")) {
        b->mouseMove(e.getEventRelativeTo(b));
        hoveredBox_ = b;
        caption = nullptr;
      }
      setMouseCursor(b->getMouseCursor());
    } else {
      setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    // A box that was given moves must also be told when the mouse leaves it, as the toolkit sees
    // the mouse over the screen all along.
    if (hoveredBox_ && hoveredBox_ != b) {
      hoveredBox_->mouseExit(e.getEventRelativeTo(hoveredBox_));
      hoveredBox_ = nullptr;
      if (jclue_clear) jclue_clear();
    }
    // A box without a caption gives null here, so moving onto it, or onto empty space, removes the
    // highlight.
    t_object *box = b && caption ? b->getBox() : nullptr;
    // setTrackedBox rebuilds the badge and asks "specialcount", so it runs on a change of box and
    // not on every move.
    if (box != trackedBox_) {
      caption_ = caption;
      setTrackedBox(box);
      repaint();
    } else {
      caption_ = caption;
    }
  });
}

bool PatcherClickScreen::keyPressed(const juce::KeyPress &key) {
  bool used = false;
  jui_callback([&] { used = handleKey(key); });
  return used;
}

// Maps the toolkit's key codes to the numbers "keyaction" expects: Return 13, Escape 27, Tab 9,
// and the arrows left, right, up, down 28 to 31. Other keys give their character, so "a" is 97, or
// the toolkit's own code when they type none.
long PatcherClickScreen::keyCode(const juce::KeyPress &key) {
  const int k = key.getKeyCode();
  if (k == juce::KeyPress::returnKey) return 13;
  if (k == juce::KeyPress::escapeKey) return 27;
  if (k == juce::KeyPress::tabKey) return 9;
  if (k == juce::KeyPress::leftKey) return 28;
  if (k == juce::KeyPress::rightKey) return 29;
  if (k == juce::KeyPress::upKey) return 30;
  if (k == juce::KeyPress::downKey) return 31;
  const juce::juce_wchar c = key.getTextCharacter();
  return c > 0 ? static_cast<long>(c) : static_cast<long>(k);
}

bool PatcherClickScreen::handleKey(const juce::KeyPress &key) {
  // Mouse moves in the next 100 milliseconds are ignored, so a move arriving just after a key
  // cannot undo the highlight that key has set.
  lastKeyTime_ = juce::Time::getMillisecondCounter();
  const long code = keyCode(key);
  if (code == 9) badge_.reset();
  t_atom k;
  atom_setlong(&k, code);
  // The highlighted box goes along as the place the key starts from. It is null when nothing is
  // highlighted.
  const t_atom answer = ask(palette_, "keyaction", target_, view_, trackedBox_, &k, 1);
  dropGoneTrackedBox();
  // A long of 1 closes the palette and uses up the key. With another long the key counts as
  // unused, and Tab also clears the highlight.
  if (atom_gettype(&answer) == A_LONG) {
    if (atom_getlong(&answer) == 1) {
      closePalette();
      return true;
    }
    if (code == 9) {
      trackedBox_ = nullptr;
      caption_ = nullptr;
      hoveredBox_ = nullptr;
      repaint();
    }
    return false;
  }
  if (atom_gettype(&answer) == A_OBJ) {
    auto *box = static_cast<t_object *>(atom_getobj(&answer));
    // Staying on the same box is no change, so the key is reported as unused and nothing is drawn
    // again.
    if (!box || box == trackedBox_) return false;
    setTrackedBox(box);
    hoveredBox_ = nullptr;
    // A highlight set by key has no "trackaction" answer to take its caption from, so the palette
    // is asked for it separately.
    const t_atom c = ask(palette_, "caption", target_, view_, box);
    caption_ = atom_gettype(&c) == A_SYM && atom_getsym(&c)->s_name[0] ? atom_getsym(&c) : nullptr;
    repaint();
    return true;
  }
  return false;
}

void PatcherClickScreen::setTrackedBox(t_object *box) {
  // The badge belongs to the box tracked before, so it goes even when the new box is null or has
  // no count.
  badge_.reset();
  trackedBox_ = box;
  auto *pc = dynamic_cast<PatcherComponent *>(covered_.getComponent());
  if (!box || !pc) return;
  BoxComponent *bc = pc->boxComponentFromBox(box);
  const t_atom count = ask(palette_, "specialcount", target_, view_, box);
  // The count is the number shown on the badge. Zero, or an answer that is not a long, means no
  // badge.
  if (!bc || long_of(count) == 0) return;
  badge_ = std::make_unique<PrototypeButtonComponent>(bc, this, long_of(count));
  addAndMakeVisible(badge_.get());
  badge_->place();
}

void PatcherClickScreen::prototypeButtonClickedFor(BoxComponent *box) {
  // The highlight is forgotten before the palette is asked, because "specialclick" may replace the
  // boxes and leave trackedBox_ pointing at a freed one.
  caption_ = nullptr;
  trackedBox_ = nullptr;
  t_object *b = box ? box->getBox() : nullptr;
  // The badge is freed later: its own mouse-up is still running.
  if (badge_) juce::MessageManager::callAsync([old = badge_.release()] { delete old; });
  if (long_of(ask(palette_, "specialclick", target_, view_, b)) != 0) repaint();
}

// A category shown anew frees its icons: the highlighted one goes with them.
void PatcherClickScreen::dropGoneTrackedBox() {
  auto *pc = dynamic_cast<PatcherComponent *>(covered_.getComponent());
  // The tracked box may already be freed, so its presence is tested by looking it up in the
  // patcher component and not by calling the box.
  if (!trackedBox_ || !pc || pc->boxComponentFromBox(trackedBox_)) return;
  trackedBox_ = nullptr;
  caption_ = nullptr;
  badge_.reset();
}

void PatcherClickScreen::paint(juce::Graphics &g) {
  // Has to come before the box's rectangle is read below, as a repaint can arrive after the box
  // has gone.
  dropGoneTrackedBox();
  if (!trackedBox_) return;
  t_rect r{};
  jbox_get_patching_rect(trackedBox_, &r);
  g.setColour(juce::Colours::white);
  g.drawRoundedRectangle(static_cast<float>(r.x - 4), static_cast<float>(r.y - 4),
                         static_cast<float>(r.width + 8), static_cast<float>(r.height + 8), 4.0f, 2.0f);
  if (!caption_) return;
  const juce::Font f = PrototypeButtonComponent::font();  // the caption is lettered as the badges
  const juce::String text = juce::String::fromUTF8(caption_->s_name);
  const double tw = f.getStringWidthFloat(text), fh = f.getHeight();
  // The caption is centred under the box. For a box at 100, 50 of 40 by 40 and a text 30 wide,
  // left is 105, the dark plate runs from x = 102 for 40 pixels at y = 92, and the text starts at
  // 107, 94.
  const double left = r.x + r.width / 2 - tw / 2;
  g.setColour(juce::Colours::black.withAlpha(0.75f));
  g.fillRoundedRectangle(static_cast<float>(static_cast<int>(left - 3)),
                         static_cast<float>(static_cast<int>(r.y + r.height + 2)),
                         static_cast<float>(static_cast<int>(tw + 10)),
                         static_cast<float>(static_cast<int>(fh + 3)), 4.0f);
  g.setColour(juce::Colours::white);
  g.setFont(f);
  g.drawText(text, static_cast<int>(left + 2), static_cast<int>(r.y + r.height + 4), static_cast<int>(tw + 4),
             static_cast<int>(fh), juce::Justification::centredLeft, false);
}

// ---- The holder window ----------------------------------------------------------------------------

JPatcherHolderComponent::JPatcherHolderComponent(t_object *view, t_object *target, t_object *palette)
    : RoundedResizableWindow("PatcherHolder", false), view_(view), target_(target), palette_(palette) {
  setLookAndFeel(&yollookandfeel_get());
  PatcherComponent *pc = nullptr;
  if (view_) object_method(view_, sym("patchercomponent"), &pc);
  covered_ = pc;
  clickScreen_ = std::make_unique<PatcherClickScreen>(target_, this, palette_, view_, pc);
  // The view keeps ownership of its component. The false stops the window from resizing itself to
  // fit; setContentRect gives the size.
  if (pc) setContentNonOwned(pc, false);
  setAlwaysOnTop(true);
  setWantsKeyboardFocus(true);
  // The base was built with false for the desktop because, during its constructor, the virtual
  // style flags would still be the base's. Adding the window here uses this class's flags.
  addToDesktop(getDesktopWindowStyleFlags());
  // Bit 1 makes the window resizable with a corner and bit 4 gives it a constrainer that keeps its
  // proportions, so 5 means both. A palette that does not answer leaves 0.
  t_atom_long options = 0;
  if (palette_) object_method(palette_, sym("holderoptions"), &options);
  if (options & 1) setResizable(true, true);
  if (options & 4) {
    constrainer_ = std::make_unique<juce::ComponentBoundsConstrainer>();
    setConstrainer(constrainer_.get());
  }
  // The -1 in front marks "no limits" unless the palette overwrites it. The order is least width,
  // least height, greatest width, greatest height.
  double limits[4] = {-1, 0, 0, 0};
  if (palette_) object_method(palette_, sym("resizelimits"), limits);
  if (limits[0] != -1) {
    const int l[4] = {static_cast<int>(limits[0]), static_cast<int>(limits[1]), static_cast<int>(limits[2]),
                      static_cast<int>(limits[3])};
    // setResizeLimits works on the window's built-in constrainer, which is not in use once another
    // has been set. The limits must then go to that one directly.
    if (constrainer_)
      constrainer_->setSizeLimits(l[0], l[1], l[2], l[3]);
    else
      setResizeLimits(l[0], l[1], l[2], l[3]);
  }
}

// The order matters: the click screen leaves the patcher component while that is still the
// content, then the content is detached undeleted. The constrainer is unset because the member
// holding it dies before the base class does.
JPatcherHolderComponent::~JPatcherHolderComponent() {
  if (isCurrentlyModal()) exitModalState(0);
  clickScreen_.reset();
  setContentNonOwned(nullptr, false);
  setConstrainer(nullptr);
  setLookAndFeel(nullptr);
}

int JPatcherHolderComponent::getDesktopWindowStyleFlags() const {
  return RoundedResizableWindow::getDesktopWindowStyleFlags() &
         ~(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow);
}

juce::Colour JPatcherHolderComponent::getBackgroundColor() {
  t_object *patcher = view_ ? patcherview_get_patcher(view_) : nullptr;
  // Half-transparent black stands in when there is no patcher to ask.
  t_jrgba c{0, 0, 0, 0.5};
  if (patcher) jpatcher_get_bgcolor(patcher, &c);
  return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                     static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

bool JPatcherHolderComponent::keyPressed(const juce::KeyPress &key) {
  // The keyboard focus is on the window, not on the click screen, so keys have to be passed on.
  return clickScreen_ && clickScreen_->keyPressed(key);
}

void JPatcherHolderComponent::show() {
  setVisible(true);
  // hide() takes the window off the desktop, so a second showing must put it back before it can
  // come to the front or take the focus.
  if (!isOnDesktop()) addToDesktop(getDesktopWindowStyleFlags());
  toFront(true);
  grabKeyboardFocus();
  if (clickScreen_) clickScreen_->reset();
  // Being modal is what makes a click on another of the application's windows arrive in
  // inputAttemptWhenModal.
  if (!isCurrentlyModal()) enterModalState(true);
}

void JPatcherHolderComponent::hide() {
  if (view_) patcherview_set_visible(view_, 0);
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
}

void JPatcherHolderComponent::close(bool tellPalette) {
  // Ending the modal state and hiding both move the keyboard focus. The flag keeps
  // focusOfChildComponentChanged from closing a second time in the middle of this. The window
  // itself is not deleted and can be shown again.
  closing_ = true;
  if (isCurrentlyModal()) exitModalState(0);
  if (tellPalette && palette_) object_method(palette_, sym("invisaction"));
  hide();
  if (target_) object_method(target_, sym("showtarget"), nullptr, nullptr, nullptr);
  closing_ = false;
}

void JPatcherHolderComponent::inputAttemptWhenModal() {
  // Unlike the other ways of closing, a click outside does not send the palette "invisaction".
  jui_callback([&] { close(false); });
}

void JPatcherHolderComponent::focusOfChildComponentChanged(FocusChangeType) {
  // Focus that has merely moved between components inside the window must not close it.
  if (closing_ || !isVisible() || hasKeyboardFocus(true)) return;
  jui_callback([&] { close(true); });
}

void JPatcherHolderComponent::setContentRect(const t_rect &r) {
  const juce::BorderSize<int> b = getContentComponentBorder();
  // The rectangle is the content's, so the window is made larger by its border. With a border of 4
  // all round, 100, 100, 200 by 150 becomes 96, 96, 208 by 158. getContentRect undoes exactly
  // this.
  setBounds(static_cast<int>(r.x) - b.getLeft(), static_cast<int>(r.y) - b.getTop(),
            static_cast<int>(r.width) + b.getLeftAndRight(),
            static_cast<int>(r.height) + b.getTopAndBottom());
  // The kept proportion is taken anew from the rectangle: 200 by 100 gives 2. A height of zero
  // would divide by zero, so the old ratio then stays.
  if (constrainer_ && r.height > 0) constrainer_->setFixedAspectRatio(r.width / r.height);
}

t_rect JPatcherHolderComponent::getContentRect() {
  const juce::BorderSize<int> b = getContentComponentBorder();
  return {static_cast<double>(getX() + b.getLeft()), static_cast<double>(getY() + b.getTop()),
          static_cast<double>(getWidth() - b.getLeftAndRight()),
          static_cast<double>(getHeight() - b.getTopAndBottom())};
}

// ---- The class ----------------------------------------------------------------------------------------

namespace {

// The object header must stay first, since the record is used as a t_object. The window is owned
// and deleted in holder_free; view and target are merely referred to.
struct t_jpatcherholder {
  t_object ob;
  void *obex;
  t_object *view;
  t_object *target;
  JPatcherHolderComponent *window;
};

t_class *s_class = nullptr;

t_object *obj_arg(t_atom_long argc, t_atom *argv, t_atom_long i) {
  return i < argc && atom_gettype(argv + i) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv + i))
                                                     : nullptr;
}

void *holder_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_object *view = obj_arg(argc, argv, 0), *target = obj_arg(argc, argv, 1),
           *palette = obj_arg(argc, argv, 2);
  // The arguments are view, target and palette in that order. If one is missing or no display is
  // available, no holder is made and the caller gets null.
  if (!view || !target || !palette || !s_class || !jpatcherlib_ui_hasdisplay()) return nullptr;
  auto *x = static_cast<t_jpatcherholder *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->view = view;
  x->target = target;
  x->window = new JPatcherHolderComponent(view, target, palette);
  t_rect r{};
  if (patcherview_get_rect(view, &r) == 0) x->window->setContentRect(r);
  return x;
}

void holder_free(t_jpatcherholder *x) {
  delete x->window;
  x->window = nullptr;
}

void holder_vis(t_jpatcherholder *x) {
  if (x->window) jui_callback([&] { x->window->show(); });
}
// Hides without the rest of close(): the palette gets no "invisaction" and the target no
// "showtarget".
void holder_invis(t_jpatcherholder *x) {
  if (x->window) x->window->hide();
}
void holder_settitle(t_jpatcherholder *) {}
void holder_getrect(t_jpatcherholder *x, t_rect *r) {
  if (x->window && r) *r = x->window->getContentRect();
}
void holder_setrect(t_jpatcherholder *x, t_rect *r) {
  if (x->window && r) x->window->setContentRect(*r);
}
// Answered, as the view asks it: the holder window takes the keyboard.
void *holder_getdefaultfocuscomponent(t_jpatcherholder *x) { return x->window; }
// The holder window fills the background itself, in the patcher's colour, in
// RoundedResizableWindow::paint.
t_atom_long holder_paintsbackground(t_jpatcherholder *) { return 1; }
void *holder_getwindow(t_jpatcherholder *x) { return x->window; }

}  // namespace

JPatcherHolderComponent *jpatcherholder_getwindow(t_object *holder) {
  // The class name is checked before the cast, so an object of another class gives null instead of
  // a misread pointer.
  return holder && object_classname(holder) == sym("jpatcherholder")
             ? reinterpret_cast<t_jpatcherholder *>(holder)->window
             : nullptr;
}

YOL_BEGIN_C

void jpatcherholder_initclass(void) {
  // Later calls do nothing. s_class is set at the end, after registration, and holder_new makes
  // nothing while it is null.
  if (s_class) return;
  t_class *c = class_new("jpatcherholder", yol_method(holder_new), yol_method(holder_free),
                         sizeof(t_jpatcherholder), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(holder_vis), "vis", 0);
  class_addmethod(c, yol_method(holder_invis), "invis", 0);
  class_addmethod(c, yol_method(holder_settitle), "settitle", A_GIMME, 0);
  class_addmethod(c, yol_method(holder_getrect), "getrect", A_CANT, 0);
  class_addmethod(c, yol_method(holder_setrect), "setrect", A_CANT, 0);
  class_addmethod(c, yol_method(holder_getdefaultfocuscomponent), "getdefaultfocuscomponent", A_CANT, 0);
  class_addmethod(c, yol_method(holder_paintsbackground), "paintsbackground", A_CANT, 0);
  class_addmethod(c, yol_method(holder_getwindow), "getwindow", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

YOL_END_C
