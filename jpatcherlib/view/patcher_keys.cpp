// The patcher component's keys: the cord being drawn, scrolling, nudging, typing into a box, help,
// the patcher key commands, the keys held for the key objects; and the key-name symbols' codes.
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox_component.h"
#include "yol/jgraphics_utils.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using K = juce::KeyPress;

bool trace_loop() { return g_outlet_trace.intraceloop != 0; }

// The application receiver object ("yol"), when there is one.
t_object *application() { return gensym("yol")->s_thing; }

// The key is held in the toolkit's record of the keyboard; without a display nothing is held.
bool held(const K &key) { return jpatcherlib_ui_hasdisplay() && K::isKeyCurrentlyDown(key.getKeyCode()); }

bool tracked(int code) {
  for (const K &k : PatcherComponent::s_current_keys_down)
    if (k.getKeyCode() == code) return true;
  return false;
}

// The key's four values as the key and keyup objects take them.
void send_key(const K &key, bool up) {
  const t_atom_long character = yol_character_from_juce_keypress(key);
  const t_atom_long platform = yol_classic_keycode_from_juce_keycode(key.getKeyCode());
  const t_atom_long modifiers = yol_modifiers_from_juce_modifier_keys(key.getModifiers());
  const auto code = static_cast<t_atom_long>(key.getKeyCode());
  if (up)
    yol_unicodekeyup(character, platform, modifiers, code);
  else
    yol_unicodekeydown(character, platform, modifiers, code);
}

// The record of the patcher key command bound to the one-character text, or null.
t_atom *lookup_command(t_object *app, juce::juce_wchar c) {
  t_atom av[2], rv;
  atom_setsym(av, gensym("patcher"));
  atom_setsym(av + 1, gensym(juce::String::charToString(c).toRawUTF8()));
  atom_setsym(&rv, gensym(""));
  object_method_typed(app, gensym("lookupcommand"), 2, av, &rv);
  return atom_gettype(&rv) == A_OBJ ? static_cast<t_atom *>(atom_getobj(&rv)) : nullptr;
}

}  // namespace

bool PatcherComponent::keyPressed(const juce::KeyPress &key) {
  // With the focus inside the content the content has handed the key on already.
  juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
  if (focused && getPatcherContentComponent()->isParentOf(focused)) return false;
  return handleKey(key);
}

bool PatcherComponent::keyPressedInContent(const juce::KeyPress &key) { return handleKey(key); }

bool PatcherComponent::handleKey(const juce::KeyPress &key) {
  bool used = false;
  // A command, an edit or a key object's patch may close the view.
  juce::Component::SafePointer<PatcherComponent> self(this);
  jui_callback([&] {
    const int code = key.getKeyCode();
    const juce::ModifierKeys mods = key.getModifiers();
    // A cord being drawn takes every key; Escape drops it.
    if (pendingLine_) {
      if (code == K::escapeKey) finishPendingLine(true);
      used = true;
      return;
    }
    if (getLocked() || mouseIsDown_) {
      used = scrollByKey(key);
    } else {
      if (mods.isCommandDown()) return;  // the menus' key
      if (code == K::tabKey) {
        getSelectedBoxes().deselectAll();
        getSelectedLines().deselectAll();
        if (isShowing()) grabKeyboardFocus();
        used = true;
        return;
      }
      used = nudgeSelectedBoxes(key);
      if (!used && (code == K::deleteKey || code == K::backspaceKey) &&
          (boxselectcount() > 0 || lineselectcount() > 0)) {
        if (!trace_loop()) deleteSelection();  // never while the debugger holds the kernel
        used = true;
      }
      if (!used && code == K::F1Key) {  // the help key
        if (boxselectcount() == 1) {
          if (view_) object_method(view_, gensym("help"));
        } else if (t_object *app = application()) {
          object_method(app, gensym("docintro"));
        }
        used = true;
      }
      if (!used && boxselectcount() == 1) used = typeIntoSelectedBox(key);
      // An auto-repeated key runs no command.
      if (!used && !tracked(code)) used = runKeyCommand(key);
      if (!used && self) used = scrollByKey(key);
    }
    // Every key that gets here is held for the key objects, once however often it repeats.
    if (!trace_loop() && !tracked(code)) {
      s_current_keys_down.push_back(key);
      send_key(key, false);
    }
    if (!used && self && code == K::escapeKey && view_) object_method(view_, gensym("finddoneclicked"));
  });
  return used;
}

bool PatcherComponent::keyStateChanged(bool) {
  jui_callback([&] {
    auto &keys = s_current_keys_down;
    for (size_t i = keys.size(); i-- > 0;) {
      if (i >= keys.size() || held(keys[i])) continue;  // a key object may have changed the list
      const K key = keys[i];
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
      send_key(key, true);
    }
  });
  return false;
}

bool PatcherComponent::scrollByKey(const juce::KeyPress &key) { return getViewport().keyPressed(key); }

bool PatcherComponent::nudgeSelectedBoxes(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (code != K::upKey && code != K::downKey && code != K::leftKey && code != K::rightKey) return false;
  if (boxselectcount() == 0 || moving_) return false;
  const bool snap = view_ && object_attr_getchar(view_, gensym("gridsnap"));
  const juce::Point<double> step =
      snap != key.getModifiers().isShiftDown() ? getGridSize() : juce::Point(1.0, 1.0);
  double dx = 0.0, dy = 0.0;
  if (code == K::upKey) dy = -step.y;
  if (code == K::downKey) dy = step.y;
  if (code == K::leftKey) dx = -step.x;
  if (code == K::rightKey) dx = step.x;
  beginMoveSelectedBoxes();
  moveBoxes(dx, dy);
  endMoveBoxes();
  return true;
}

bool PatcherComponent::typeIntoSelectedBox(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  const juce::ModifierKeys mods = key.getModifiers();
  const t_uint8 automatic = getPresentation() ? g_yol_autoboxedit_presentation : g_yol_autoboxedit_patching;
  if (code == K::escapeKey || (!automatic && code != K::returnKey) || lineselectcount() > 0 ||
      mods.isCommandDown() || mods.isAltDown() || trace_loop())
    return false;
  auto *box = dynamic_cast<BoxComponent *>(getSelectedBoxes().getSelectedItem(0));
  if (!box || !box->beginEdit(&key)) return false;
  getSelectedBoxes().deselectAll();
  return true;
}

bool PatcherComponent::runKeyCommand(const juce::KeyPress &key) {
  t_object *app = application();
  const auto c = static_cast<juce::juce_wchar>(yol_character_from_juce_keypress(key));
  if (!app || !view_ || c <= 0) return false;
  t_atom *record = lookup_command(app, c);
  if (!record) {
    const juce::juce_wchar lower = juce::CharacterFunctions::toLowerCase(c);
    const juce::juce_wchar other = lower != c ? lower : juce::CharacterFunctions::toUpperCase(c);
    if (other != c) record = lookup_command(app, other);
  }
  if (!record || atom_gettype(record + 2) != A_SYM) return false;
  const t_atom_long count = atom_getlong(record);
  // The mouse on the canvas, snapped to the grid with "gridsnap".
  t_atom_long sx = 0, sy = 0;
  jmouse_getposition_global(&sx, &sy);
  const juce::Point<int> world = getWorldComponent()->getLocalPoint(
      nullptr, juce::Point<int>(static_cast<int>(sx), static_cast<int>(sy)));
  double x = 0.0, y = 0.0;
  worldToCanvas(world.x, world.y, x, y);
  if (object_attr_getchar(view_, gensym("gridsnap")))
    jpatcher_snappointtogrid(reinterpret_cast<t_jpatcher *>(patcher_), &x, &y);
  object_method(view_, atom_getsym(record + 2), count, count > 0 ? record + 3 : nullptr, x, y);
  return true;
}

YOL_BEGIN_C

void jpatcher_api_initkeycodes(void) {
  const struct {
    const char *name;
    int code;
  } table[] = {{"key_return", K::returnKey},
               {"key_enter", 3},
               {"key_spacebar", K::spaceKey},
               {"key_leftarrow", K::leftKey},
               {"key_rightarrow", K::rightKey},
               {"key_uparrow", K::upKey},
               {"key_downarrow", K::downKey},
               {"key_home", K::homeKey},
               {"key_end", K::endKey},
               {"key_pageup", K::pageUpKey},
               {"key_pagedown", K::pageDownKey},
               {"key_backspace", K::backspaceKey},
               {"key_clear", K::deleteKey},
               {"key_delete", K::deleteKey},
               {"key_tab", K::tabKey},
               {"key_insert", K::insertKey},
               {"key_esc", K::escapeKey},
               {"key_backslash", 47},  // the slash's code, as the key objects have always had it
               {"key_vertbar", 124},
               {"key_tilde", 126},
               {"key_helpkey", K::F1Key}};
  for (const auto &e : table)
    gensym(e.name)->s_thing = reinterpret_cast<t_object *>(static_cast<t_ptr_int>(e.code));
}

YOL_END_C
