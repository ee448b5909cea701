// The mouse pointer, cursors over boxes, the displays, the modifier keys and the key codes, through
// the toolkit's desktop. Nothing here touches the desktop without a display.
#include <array>
#include <cstring>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "utils/utils_internal.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using juce::KeyPress;
using juce::ModifierKeys;

// While set, this hook answers jmonitor_getdisplayrect_forpoint in place of the toolkit's
// displays; null means the displays are asked.
t_jmonitor_forpointfn s_forpoint = nullptr;

// Gate for everything below that would create or question the toolkit's desktop.
bool has_display() { return jpatcherlib_ui_hasdisplay() != 0; }

// Null without a display, so callers test the pointer before they read a size or an area.
const juce::Displays *displays() {
  return has_display() ? &juce::Desktop::getInstance().getDisplays() : nullptr;
}

// Only a positive workarea selects the area left free by task bars and docks; 0 and negative
// values give the whole display.
juce::Rectangle<int> area_of(const juce::Displays::Display &d, t_atom_long workarea) {
  return workarea > 0 ? d.userArea : d.totalArea;
}

// A null rect is ignored, which lets the display functions below pass on their caller's pointer
// untested.
void set_rect(t_rect *rect, const juce::Rectangle<int> &r) {
  if (rect) rect_from_juce_rectangle(&r, rect);
}

// The components that show the box: in the view, or in every view of its patcher.
std::vector<juce::Component *> box_components(t_object *view, t_object *box) {
  std::vector<juce::Component *> out;
  // The view hands its component back through the pointer. It starts as null, so a view that has
  // none for this box adds nothing to the list.
  auto ask = [&](t_object *v) {
    juce::Component *c = nullptr;
    object_method(v, gensym("boxcomponent"), box, &c);
    if (c) out.push_back(c);
  };
  if (!box) return out;
  if (view) {
    ask(view);
  } else if (auto *patcher = reinterpret_cast<t_jpatcher *>(jbox_get_patcher(box))) {
    // Views are numbered from 0 without gaps, and the first null ends the walk.
    for (t_atom_long n = 0; t_object *v = jpatcher_getnthview(patcher, n); ++n) ask(v);
  }
  return out;
}

// Sets the cursor that make() gives on the box's components; the cursor is made only when there
// is a component to show it.
template <class Make>
void set_cursor(t_object *view, t_object *box, Make make) {
  const std::vector<juce::Component *> components = box_components(view, box);
  if (components.empty()) return;
  // One cursor is made and then shared by all the components, however many views show the box.
  const juce::MouseCursor cursor = make();
  for (juce::Component *c : components) c->setMouseCursor(cursor);
}

// The code is held by reference to the toolkit's own constant, so an entry must be built from such
// a constant and not from a temporary, which would leave the reference dangling.
struct SpecialKey {
  const int &code;
  t_atom_long character;
};

// Keys that are reported by a fixed character rather than by their text. F1 to F12 share
// JKEY_FUNCTION, so the character alone does not tell which of them was pressed.
const std::vector<SpecialKey> &special_keys() {
  static const std::vector<SpecialKey> keys = {{KeyPress::leftKey, JKEY_LEFTARROW},
                                               {KeyPress::rightKey, JKEY_RIGHTARROW},
                                               {KeyPress::upKey, JKEY_UPARROW},
                                               {KeyPress::downKey, JKEY_DOWNARROW},
                                               {KeyPress::pageUpKey, JKEY_PAGEUP},
                                               {KeyPress::pageDownKey, JKEY_PAGEDOWN},
                                               {KeyPress::homeKey, JKEY_HOME},
                                               {KeyPress::endKey, JKEY_END},
                                               {KeyPress::deleteKey, JKEY_FORWARDDELETE},
                                               {KeyPress::F1Key, JKEY_FUNCTION},
                                               {KeyPress::F2Key, JKEY_FUNCTION},
                                               {KeyPress::F3Key, JKEY_FUNCTION},
                                               {KeyPress::F4Key, JKEY_FUNCTION},
                                               {KeyPress::F5Key, JKEY_FUNCTION},
                                               {KeyPress::F6Key, JKEY_FUNCTION},
                                               {KeyPress::F7Key, JKEY_FUNCTION},
                                               {KeyPress::F8Key, JKEY_FUNCTION},
                                               {KeyPress::F9Key, JKEY_FUNCTION},
                                               {KeyPress::F10Key, JKEY_FUNCTION},
                                               {KeyPress::F11Key, JKEY_FUNCTION},
                                               {KeyPress::F12Key, JKEY_FUNCTION}};
  return keys;
}

// The toolkit's key codes of the character keys, the keypad and the editing and function keys, at
// their classic key codes (0: no key at that code).
std::array<int, 128> make_classic_table() {
  // The braces set every slot to 0, which both look-ups read as "no key here"; codes not filled in
  // below stay that way.
  std::array<int, 128> t{};
  // A character's position is its key code: A is at 0, S at 1, B at 11. Each \0 holds a place
  // open, and dropping one would shift all the keys after it. The character after a \0 must not be
  // an octal digit, or it would be read as part of the escape.
  const char *const letters = "ASDFHGZXCV\0BQWERYT123465=97-80]OU[IP\0LJ'K;\\,/NM.\0 `";
  // Counts to 50 instead of stopping at a zero, since the string has zeros inside it. Slots 36 and
  // 48 are filled just below; slot 10 stays empty.
  for (int k = 0; k <= 50; ++k)
    if (letters[k]) t[static_cast<size_t>(k)] = static_cast<unsigned char>(letters[k]);
  t[36] = KeyPress::returnKey;
  t[48] = KeyPress::tabKey;
  t[49] = KeyPress::spaceKey;
  t[51] = KeyPress::backspaceKey;
  t[53] = KeyPress::escapeKey;
  t[65] = KeyPress::numberPadDecimalPoint;
  t[67] = KeyPress::numberPadMultiply;
  t[69] = KeyPress::numberPadAdd;
  t[75] = KeyPress::numberPadDivide;
  t[78] = KeyPress::numberPadSubtract;
  t[81] = KeyPress::numberPadEquals;
  // Indexed by digit. The codes are not one run: 7 is at 89 and 8 at 91, so the position cannot be
  // computed from the digit.
  const int pad[10] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
  // Counts on the toolkit numbering its keypad digits consecutively: for d = 8, slot 91 gets
  // numberPad0 + 8.
  for (int d = 0; d < 10; ++d) t[static_cast<size_t>(pad[d])] = KeyPress::numberPad0 + d;
  // Indexed by function key less one, in no numeric order: f = 2 puts F1Key + 2, which is F3, at
  // slot 99. As with the keypad, the toolkit's codes must be consecutive.
  const int fkeys[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
  for (int f = 0; f < 12; ++f) t[static_cast<size_t>(fkeys[f])] = KeyPress::F1Key + f;
  t[114] = KeyPress::insertKey;
  t[115] = KeyPress::homeKey;
  t[116] = KeyPress::pageUpKey;
  t[117] = KeyPress::deleteKey;
  t[119] = KeyPress::endKey;
  t[121] = KeyPress::pageDownKey;
  t[123] = KeyPress::leftKey;
  t[124] = KeyPress::rightKey;
  t[125] = KeyPress::downKey;
  t[126] = KeyPress::upKey;
  return t;
}

// Built on the first look-up and then shared, read-only, by the conversions in both directions.
const std::array<int, 128> &classic_table() {
  static const std::array<int, 128> t = make_classic_table();
  return t;
}

}  // namespace

// ---- Conversions ------------------------------------------------------------------------------------------

t_atom_long yol_modifiers_from_juce_modifier_keys(const ModifierKeys &m) {
  t_atom_long bits = 0;
  if (m.isCommandDown()) bits |= JMOD_COMMAND;
  if (m.isShiftDown()) bits |= JMOD_SHIFT;
  // Where the command key is Ctrl, no key is the control key.
  if constexpr (ModifierKeys::ctrlModifier != ModifierKeys::commandModifier)
    if (m.isCtrlDown()) bits |= JMOD_CONTROL;
  if (m.isAltDown()) bits |= JMOD_OPTION;
  if (m.isLeftButtonDown()) bits |= JMOD_LEFTBUTTON;
  if (m.isRightButtonDown()) bits |= JMOD_RIGHTBUTTON;
  if (m.isMiddleButtonDown()) bits |= JMOD_MIDDLEBUTTON;
  // Comes on top of the button bits: a right click sets both JMOD_RIGHTBUTTON and JMOD_POPUP.
  if (m.isPopupMenu()) bits |= JMOD_POPUP;
  return bits;
}

// Not an exact inverse of the conversion above. JMOD_POPUP alone becomes right button plus ctrl,
// and so comes back with JMOD_RIGHTBUTTON and a key bit as well. Where ctrl and command are one
// flag, JMOD_CONTROL comes back as JMOD_COMMAND.
ModifierKeys juce_modifiers_from_yol_modifiers(t_atom_long bits) {
  int flags = 0;
  if (bits & JMOD_COMMAND) flags |= ModifierKeys::commandModifier;
  if (bits & JMOD_SHIFT) flags |= ModifierKeys::shiftModifier;
  if (bits & JMOD_CONTROL) flags |= ModifierKeys::ctrlModifier;
  if (bits & JMOD_OPTION) flags |= ModifierKeys::altModifier;
  if (bits & JMOD_LEFTBUTTON) flags |= ModifierKeys::leftButtonModifier;
  if (bits & JMOD_RIGHTBUTTON) flags |= ModifierKeys::rightButtonModifier;
  if (bits & JMOD_MIDDLEBUTTON) flags |= ModifierKeys::middleButtonModifier;
  if (bits & JMOD_POPUP) flags |= ModifierKeys::rightButtonModifier | ModifierKeys::ctrlModifier;
  return ModifierKeys(flags);
}

// The table goes first, because arrows and function keys need not carry a text character. It is
// matched on the key code alone, so held modifiers make no difference there.
t_atom_long yol_character_from_juce_keypress(const KeyPress &key) {
  const int code = key.getKeyCode();
  for (const SpecialKey &k : special_keys())
    if (k.code == code) return k.character;
  return static_cast<t_atom_long>(key.getTextCharacter());
}

// The JKEY_ values listed stand for keys that type nothing and must not reach the toolkit as text;
// other values are passed on as the character they are.
juce::juce_wchar juce_textcharacter_from_yol_character(t_atom_long c) {
  switch (c) {
    case JKEY_HOME:
    case JKEY_END:
    case JKEY_PAGEUP:
    case JKEY_PAGEDOWN:
    case JKEY_FUNCTION:
    case JKEY_LEFTARROW:
    case JKEY_RIGHTARROW:
    case JKEY_UPARROW:
    case JKEY_DOWNARROW:
    case JKEY_FORWARDDELETE:
      return 0;
    default:
      return static_cast<juce::juce_wchar>(c);
  }
}

// The range test keeps the index inside the table; codes outside it answer 0, just like an empty
// slot.
int juce_keycode_from_classic_keycode(int classic) {
  return classic >= 0 && classic < 128 ? classic_table()[static_cast<size_t>(classic)] : 0;
}

t_atom_long yol_classic_keycode_from_juce_keycode(int code) {
  // The table holds capitals only, so 'a' (97) is looked up as 'A' (65) and found at slot 0.
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  // 0 marks the empty slots; searching for it would wrongly answer the first of them, slot 10.
  // Since 0 is itself a valid result (the A key), "not found" has to be -1.
  if (code == 0) return -1;
  const std::array<int, 128> &t = classic_table();
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k] == code) return static_cast<t_atom_long>(k);
  return -1;
}

// Position and size are converted separately, so the right and bottom edges follow from the
// converted values. With either pointer null, out is left as it was.
void juce_rectangle_from_rect(const t_rect *r, juce::Rectangle<int> *out) {
  if (!r || !out) return;
  *out = {jgraphics_trunc(r->x), jgraphics_trunc(r->y), jgraphics_trunc(r->width),
          jgraphics_trunc(r->height)};
}

void rect_from_juce_rectangle(const juce::Rectangle<int> *r, t_rect *out) {
  if (!r || !out) return;
  *out = {static_cast<double>(r->getX()), static_cast<double>(r->getY()), static_cast<double>(r->getWidth()),
          static_cast<double>(r->getHeight())};
}

// sx and sy must not be null: they are set to 0 before anything else, so they hold a value even if
// the view's method writes nothing.
bool jgraphics_canvas_to_screen(t_object *view, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  *sx = *sy = 0;
  if (!view) return false;
  object_method(view, gensym("canvastoscreen"), cx, cy, sx, sy);
  // True says only that there was a view to ask.
  return true;
}

void jmonitor_setforpointhook(t_jmonitor_forpointfn fn) { s_forpoint = fn; }

YOL_BEGIN_C

// ---- Mouse
// ---------------------------------------------------------------------------------------------------

void jmouse_getposition_global(t_atom_long *x, t_atom_long *y) {
  // Without a display the pointer is reported at 0, 0.
  const juce::Point<int> p = has_display() ? juce::Desktop::getMousePosition() : juce::Point<int>();
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void jmouse_setposition_global(t_atom_long x, t_atom_long y) {
  if (has_display()) juce::Desktop::setMousePosition({static_cast<int>(x), static_cast<int>(y)});
}

void jmouse_setposition_view(t_object *patcherview, double cx, double cy) {
  t_atom_long sx, sy;
  // The result is tested so that a null view leaves the pointer alone instead of sending it to the
  // origin.
  if (jgraphics_canvas_to_screen(patcherview, cx, cy, &sx, &sy)) jmouse_setposition_global(sx, sy);
}

void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by) {
  if (!patcherview) return;
  t_rect r = {};
  jbox_get_rect_for_view(box, patcherview, &r);
  // bx and by count from the box's top-left corner: with the box at 100, 40 in the view, 5, 6
  // becomes the canvas point 105, 46, which is then turned into a screen point.
  jmouse_setposition_view(patcherview, r.x + bx, r.y + by);
}

void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type) {
  // Callers pass any number: it is read as the int it is, never as one of the kinds.
  int n;
  // The copy below takes sizeof n bytes out of type, so the two sizes must agree.
  static_assert(sizeof n == sizeof type);
  std::memcpy(&n, &type, sizeof n);
  // The + 1 needs both enumerations to list the cursors in the same order, one step apart. Numbers
  // outside the known range give the arrow.
  set_cursor(patcherview, box, [n] {
    const auto kind = n >= JMOUSE_CURSOR_NONE && n <= JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER
                          ? static_cast<juce::MouseCursor::StandardCursorType>(n + 1)  // 0: the parent's
                          : juce::MouseCursor::NormalCursor;
    // A cursor other than the arrow is a resource of the display.
    return has_display() ? juce::MouseCursor(kind) : juce::MouseCursor();
  });
}

void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, t_atom_long xhot,
                              t_atom_long yhot) {
  set_cursor(patcherview, box, [=] {
    // Without a display or an image the box gets the default arrow. The lambda runs before
    // set_cursor returns, so the captured surface pointer need only last for this call.
    if (!has_display() || !surface || !surface->image) return juce::MouseCursor();
    return juce::MouseCursor(*surface->image, static_cast<int>(xhot), static_cast<int>(yhot));
  });
}

// ---- Displays
// -----------------------------------------------------------------------------------------------

t_atom_long jmonitor_getnumdisplays(void) {
  const juce::Displays *d = displays();
  return d ? d->displays.size() : 0;
}

void jmonitor_getdisplayrect(t_atom_long workarea, t_atom_long displayindex, t_rect *rect) {
  const juce::Displays *d = displays();
  // The index is checked at full width before it is narrowed to int; otherwise a 64-bit 4294967296
  // would pass as display 0.
  const bool there = d && displayindex >= 0 && displayindex < d->displays.size();
  set_rect(rect, there ? area_of(d->displays.getReference(static_cast<int>(displayindex)), workarea)
                       : juce::Rectangle<int>());
}

void jmonitor_getdisplayrect_foralldisplays(t_atom_long workarea, t_rect *rect) {
  const juce::Displays *d = displays();
  // One rectangle around all displays, so with displays of unequal size it can take in points that
  // none of them shows.
  set_rect(rect, d ? d->getTotalBounds(workarea > 0) : juce::Rectangle<int>());
}

void jmonitor_getdisplayrect_forpoint(t_atom_long workarea, t_pt pt, t_rect *rect) {
  // Asked before the display test, so a hook also answers without a display. It receives rect as
  // the caller gave it, null included.
  if (s_forpoint) {
    s_forpoint(workarea, pt, rect);
    return;
  }
  const juce::Displays *d = displays();
  const auto *display = d ? d->getDisplayForPoint({jgraphics_trunc(pt.x), jgraphics_trunc(pt.y)}) : nullptr;
  // With no display the rectangle is empty, which rect_positionrect takes as the sign to skip its
  // clamping.
  set_rect(rect, display ? area_of(*display, workarea) : juce::Rectangle<int>());
}

// ---- Keyboard
// --------------------------------------------------------------------------------------------------

t_atom_long jkeyboard_getcurrentmodifiers(void) {
  // The toolkit's record as of the last event it handled; this needs no display.
  return yol_modifiers_from_juce_modifier_keys(ModifierKeys::currentModifiers);
}

t_atom_long jkeyboard_getcurrentmodifiers_realtime(void) {
  // Asks the system for the keys held now, which can be ahead of the events handled so far;
  // without a display it answers 0.
  return has_display()
             ? yol_modifiers_from_juce_modifier_keys(juce::ComponentPeer::getCurrentModifiersRealtime())
             : 0;
}

YOL_END_C
