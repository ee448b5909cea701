// Pop-up menus over the toolkit's: the menu record, its look-and-feel (colours and font), the one
// item listener driven from the look-and-feel's drawing of the highlighted item, and showing a menu
// at a point, beside a box or above it.
#include "graphics/jgraphics_internal.h"
#include "utils/utils_internal.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_kept.h"
#include "yol/juce_nativetext.h"

namespace {

t_jpopupmenu_shower &shower() {
  static t_jpopupmenu_shower s;
  return s;
}

// The menu being shown (the listener names it) and the item last reported, so that repainting the
// highlighted item reports nothing new.
struct Hover {
  juce::PopupMenu *menu = nullptr;
  bool reported = false;
  int id = 0;
  juce::String text;
};
Hover s_hover;

// The look-and-feel lent to a menu without one of its own while an item callback is set, so that
// its items are reported too.
JPopupMenuLookAndFeel &reporting_lookandfeel() { return yol::keptUntilShutdown<JPopupMenuLookAndFeel>(); }

void report(const juce::PopupMenu::Item &item, bool highlighted) {
  const bool same = s_hover.reported && s_hover.id == item.itemID && s_hover.text == item.text;
  if (!highlighted) {
    if (same) s_hover.reported = false;  // left: coming back reports it again
    return;
  }
  if (same) return;
  s_hover.reported = true;
  s_hover.id = item.itemID;
  s_hover.text = item.text;
  JPopupMenuListener::shared().mouseOverMenuItem(s_hover.menu, item.text, item.itemID, item.isEnabled,
                                                 item.isTicked, item.subMenu != nullptr);
}

juce::Rectangle<int> area(double x, double y, double w, double h) {
  return {jgraphics_trunc(x), jgraphics_trunc(y), jgraphics_trunc(w), jgraphics_trunc(h)};
}

t_atom_long show(t_jpopupmenu *menu, const juce::Rectangle<int> &target, t_atom_long defitemid) {
  if (!menu) return 0;
  const auto options = juce::PopupMenu::Options().withTargetScreenArea(target).withItemThatMustBeVisible(
      static_cast<int>(defitemid));
  const bool lend = !menu->lookandfeel && JPopupMenuListener::shared().hasCallback();
  if (lend) menu->setLookAndFeel(&reporting_lookandfeel());
  const Hover saved = s_hover;
  s_hover = Hover();
  s_hover.menu = menu;
  const int chosen = jpopupmenu_show(*menu, options);
  s_hover = saved;
  if (lend) menu->setLookAndFeel(nullptr);
  return chosen;
}

// The box's top-left corner on the screen and its rectangle in the view.
juce::Point<t_atom_long> box_on_screen(t_object *box, t_object *view, t_rect &r, double dx) {
  r = {};
  jbox_get_rect_for_view(box, view, &r);
  r.x += dx;
  t_atom_long sx, sy;
  jgraphics_canvas_to_screen(view, r.x, r.y, &sx, &sy);
  return {sx, sy};
}

}  // namespace

// ---- Look-and-feel and listener --------------------------------------------------------------------------

YolTypefacesLookAndFeel::YolTypefacesLookAndFeel() {
  // Making a look-and-feel hands the toolkit's typeface look-up to the default one: take it back.
  yol::installTypefaces();
}

juce::Typeface::Ptr YolTypefacesLookAndFeel::getTypefaceForFont(const juce::Font &font) {
  return yol::typefaceForFont(font);
}

JPopupMenuLookAndFeel::JPopupMenuLookAndFeel()
    : font_(juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont()) {
  // The toolkit may have made its default look-and-feel for that font only now.
  yol::installTypefaces();
}

juce::Font JPopupMenuLookAndFeel::getPopupMenuFont() { return font_; }

void JPopupMenuLookAndFeel::setPopupMenuFont(const t_jfont &font) { font_ = font.font; }

void JPopupMenuLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                         bool highlighted, const juce::PopupMenu::Item &item,
                                                         const juce::PopupMenu::Options &options) {
  LookAndFeel_V1::drawPopupMenuItemWithOptions(g, area, highlighted, item, options);
  if (!item.isSeparator) report(item, highlighted);
}

void JPopupMenuListener::mouseOverMenuItem(juce::PopupMenu *, const juce::String &text, int itemId,
                                           bool enabled, bool ticked, bool submenu) {
  if (fn_) fn_(arg_, text.toRawUTF8(), itemId, enabled, ticked, submenu);
}

void JPopupMenuListener::setCallback(t_jpopupmenu_itemfn fn, void *arg) {
  fn_ = fn;
  arg_ = arg;
}

JPopupMenuListener &JPopupMenuListener::shared() {
  static auto *listener = new JPopupMenuListener();  // never deleted
  return *listener;
}

JPopupMenuLookAndFeel &jpopupmenu_lookandfeel(t_jpopupmenu *menu) {
  if (!menu->lookandfeel) {
    menu->lookandfeel = new JPopupMenuLookAndFeel();
    menu->setLookAndFeel(menu->lookandfeel);
  }
  return *menu->lookandfeel;
}

// ---- Showing
// ------------------------------------------------------------------------------------------------

void jpopupmenu_setshower(t_jpopupmenu_shower s) { shower() = std::move(s); }

int jpopupmenu_show(juce::PopupMenu &menu, const juce::PopupMenu::Options &options) {
  if (shower()) return shower()(menu, options);
  if (!jpatcherlib_ui_hasdisplay()) return 0;  // as a dismissed menu
  return menu.showMenu(options);
}

YOL_BEGIN_C

t_jpopupmenu *jpopupmenu_create(void) {
  JPopupMenuListener::shared();
  return new _jpopupmenu();
}

void jpopupmenu_destroy(t_jpopupmenu *menu) {
  if (!menu) return;
  JPopupMenuLookAndFeel *lf = menu->lookandfeel;
  delete menu;
  delete lf;
}

void jpopupmenu_clear(t_jpopupmenu *menu) {
  if (menu) menu->clear();
}

void jpopupmenu_setitemcallback(t_jpopupmenu_itemfn fn, void *arg) {
  JPopupMenuListener::shared().setCallback(fn, arg);
}

void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext,
                          t_jrgba highlightedbg) {
  if (!menu) return;
  JPopupMenuLookAndFeel &lf = jpopupmenu_lookandfeel(menu);
  lf.setColour(juce::PopupMenu::textColourId, juce_color_from_jrgba(&text));
  lf.setColour(juce::PopupMenu::backgroundColourId, juce_color_from_jrgba(&bg));
  lf.setColour(juce::PopupMenu::highlightedTextColourId, juce_color_from_jrgba(&highlightedtext));
  lf.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce_color_from_jrgba(&highlightedbg));
}

void jpopupmenu_setheadercolor(t_jpopupmenu *menu, t_jrgba *color) {
  if (menu && color)
    jpopupmenu_lookandfeel(menu).setColour(juce::PopupMenu::headerTextColourId, juce_color_from_jrgba(color));
}

void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font) {
  if (menu && font) jpopupmenu_lookandfeel(menu).setPopupMenuFont(*font);
}

void jpopupmenu_additem(t_jpopupmenu *menu, t_atom_long itemid, const char *utf8, t_jrgba *textcolor,
                        t_atom_long checked, t_atom_long disabled, t_jsurface *icon) {
  if (!menu) return;
  juce::PopupMenu::Item item(yol::stringFromUTF8(utf8));
  item.itemID = static_cast<int>(itemid);
  item.isEnabled = disabled == 0;
  item.isTicked = checked != 0;
  if (textcolor) item.colour = juce_color_from_jrgba(textcolor);
  if (icon && icon->image) item.image = std::make_unique<juce::DrawableImage>(*icon->image);
  menu->addItem(std::move(item));
}

void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu,
                           t_atom_long disabled) {
  if (!menu) return;
  menu->addSubMenu(yol::stringFromUTF8(utf8name), submenu ? juce::PopupMenu(*submenu) : juce::PopupMenu(),
                   disabled == 0);
}

void jpopupmenu_addseperator(t_jpopupmenu *menu) {
  if (menu) menu->addSeparator();
}

void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8) {
  if (menu) menu->addSectionHeader(yol::stringFromUTF8(utf8));
}

void jpopupmenu_addownerdrawitem(t_jpopupmenu *, t_atom_long, t_object *) {}

t_atom_long jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, t_atom_long defitemid) {
  return show(menu, area(screen.x, screen.y, 1, 1), defitemid);
}

t_atom_long jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view,
                                     t_atom_long defitemid) {
  t_rect r;
  const auto s = box_on_screen(box, view, r, 0);
  return show(menu, area(static_cast<double>(s.x), static_cast<double>(s.y), r.width, r.height), defitemid);
}

t_atom_long jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, t_atom_long offset,
                                      t_atom_long defitemid) {
  t_rect r;
  const auto s = box_on_screen(box, view, r, static_cast<double>(offset));
  // The offset counts again on the screen; the area reaches the display's bottom, where the toolkit
  // finds no room below it and opens the menu upwards.
  const t_pt p = {static_cast<double>(s.x + offset), static_cast<double>(s.y)};
  t_rect d = {};
  jmonitor_getdisplayrect_forpoint(1, p, &d);
  return show(menu, area(p.x, p.y, r.width, d.y + d.height - p.y), defitemid);
}

YOL_END_C
