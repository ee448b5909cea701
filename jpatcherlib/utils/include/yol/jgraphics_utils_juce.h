// The toolkit's side of the drawing utilities and pop-up menus, for the user-interface libraries
// (C++ only; plug-ins see jgraphics_utils.h and jpopupmenu.h): modifier and key conversions,
// rectangle conversions, the pop-up menu record with its look-and-feel, and the two places where
// the toolkit meets the screen (display rectangles, showing a menu), which tests replace.
#ifndef YOL_JGRAPHICS_UTILS_JUCE_H
#define YOL_JGRAPHICS_UTILS_JUCE_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "yol/jgraphics_juce.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpopupmenu.h"

// ---- Modifiers and keys ------------------------------------------------------------------------------

// Toolkit modifiers to modifier bits: Ctrl (the command key) 1, Shift 2, Alt 8, the buttons 16, 32
// and 64, a pop-up click (right button) 128 besides its button.
t_atom_long yol_modifiers_from_juce_modifier_keys(const juce::ModifierKeys &mods);
// Modifier bits to toolkit modifiers: command and control both Ctrl, 128 the right button with
// Ctrl; caps lock is dropped.
juce::ModifierKeys juce_modifiers_from_yol_modifiers(t_atom_long bits);
// The key's code of t_jkey_code when it has one, else its text character.
t_atom_long yol_character_from_juce_keypress(const juce::KeyPress &key);
// 0 for the codes of t_jkey_code, else the code.
juce::juce_wchar juce_textcharacter_from_yol_character(t_atom_long c);
// The toolkit's key code of the key at a classic key code of the kernel's key map (0 to 127: the
// character keys by their place on the keyboard, the keypad, the editing and function keys), or 0.
int juce_keycode_from_classic_keycode(int classic);
// The classic key code of a toolkit key code (a letter in either case), or -1 for a key without one.
t_atom_long yol_classic_keycode_from_juce_keycode(int code);

// ---- Rectangles ----------------------------------------------------------------------------------------

// Each field truncated toward zero; nothing when either is null.
void juce_rectangle_from_rect(const t_rect *r, juce::Rectangle<int> *out);
void rect_from_juce_rectangle(const juce::Rectangle<int> *r, t_rect *out);

// ---- Where the toolkit meets the screen
// ---------------------------------------------------------------------

// The rectangle of the display holding a point (its work area when workarea > 0), as
// jmonitor_getdisplayrect_forpoint answers it. Null: the toolkit's displays (none without a
// display). Tests give displays of their own.
typedef void (*t_jmonitor_forpointfn)(t_atom_long workarea, t_pt pt, t_rect *rect);
void jmonitor_setforpointhook(t_jmonitor_forpointfn fn);

// Shows a menu modally with the options and answers the chosen id, 0 when dismissed. Every menu
// of the program is shown through it: by default the toolkit's modal showing when there is a
// display, else 0 at once. A shower set here replaces it (an empty one restores it).
using t_jpopupmenu_shower =
    std::function<int(juce::PopupMenu &menu, const juce::PopupMenu::Options &options)>;
void jpopupmenu_setshower(t_jpopupmenu_shower shower);
int jpopupmenu_show(juce::PopupMenu &menu, const juce::PopupMenu::Options &options);

// ---- The pop-up menu record
// ---------------------------------------------------------------------------------

// The toolkit's old-school look whose typefaces are the program's own (yol::typefaceForFont).
// Making any look-and-feel hands the toolkit's typeface look-up to the default look-and-feel; with
// one of these as the default, text set in a font named by its family keeps the program's typefaces
// whichever look-and-feel was made last. The program's windows take one as their default; the
// program's other looks derive from it.
class YolTypefacesLookAndFeel : public juce::LookAndFeel_V1 {
 public:
  YolTypefacesLookAndFeel();
  juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override;
};

// A menu's look-and-feel: the menu's colours set on it under the toolkit's popup menu colour ids
// (juce::PopupMenu::textColourId and the others), and its own popup menu font. Every item it draws
// highlighted reports to the one listener.
class JPopupMenuLookAndFeel : public YolTypefacesLookAndFeel {
 public:
  JPopupMenuLookAndFeel();
  juce::Font getPopupMenuFont() override;
  void setPopupMenuFont(const t_jfont &font);
  void drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area, bool highlighted,
                                    const juce::PopupMenu::Item &item,
                                    const juce::PopupMenu::Options &options) override;

 private:
  juce::Font font_;
};

// The one listener of every menu: it tells the item callback of the item under the mouse.
class JPopupMenuListener {
 public:
  virtual ~JPopupMenuListener() = default;
  virtual void mouseOverMenuItem(juce::PopupMenu *menu, const juce::String &text, int itemId, bool enabled,
                                 bool ticked, bool submenu);
  virtual void mouseOutsideMenu(juce::PopupMenu *) {}
  void setCallback(t_jpopupmenu_itemfn fn, void *arg);
  bool hasCallback() const { return fn_ != nullptr; }

  static JPopupMenuListener &shared();  // made on first use, never deleted

 private:
  t_jpopupmenu_itemfn fn_ = nullptr;
  void *arg_ = nullptr;
};

// The toolkit's menu and its look-and-feel (owned; null until the menu's colours or font are set).
struct _jpopupmenu : juce::PopupMenu {
  JPopupMenuLookAndFeel *lookandfeel = nullptr;
};

// The menu's look-and-feel, made on first use.
JPopupMenuLookAndFeel &jpopupmenu_lookandfeel(t_jpopupmenu *menu);

#endif
