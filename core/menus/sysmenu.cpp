// The native menus: menus with ids, titles and items, the menu list (the bar and the list of
// submenus and pop-ups), references by tag, the populate event and the hooks through which the
// windows show menus, pop them up and send the chosen command on.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "obj/selectorcall.h"
#include "yol/ext_charset.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmenu.h"

namespace {

// The mark is a check mark on ordinary items, but on an item whose key is 27 it holds the id of a
// submenu, which sysmenu_getsubmenu looks up. The submenu pointer is not owned: deleting the item
// leaves that menu alive, and sysmenu_dispose clears the pointers to a menu that goes away.
struct Item {
  std::string text;
  t_uint32 cmdid = 0;
  t_int16 mark = 0;
  t_int16 key = 0;
  t_int16 modifiers = 0;
  t_int16 glyph = 0;
  t_int16 icon = 0;
  bool enabled = true;
  bool separator = false;
  t_sysmenu *submenu = nullptr;
};

}  // namespace

// A menu belongs to the live set from its creation to sysmenu_dispose, whether or not it is on the
// bar. The handlers field is a count, and one populate request sends the event that many times.
struct _sysmenu {
  t_int16 id = 0;
  std::string title;
  std::vector<Item> items;
  std::vector<std::pair<t_fourcc, t_ptr_int>> refs;
  t_int32 handlers = 0;  // populate handlers installed
  t_int16 font = 0;
  t_uint16 fontsize = 0;
};

// A saved copy of the bar's order. It holds plain pointers and owns none of the menus, so one may
// be disposed while the copy exists; sysmenu_setbar skips those.
struct _sysmenubar {
  std::vector<t_sysmenu *> menus;
};

namespace {

// A menu is in the bar or in the sublist, not in both: sysmenu_insert refuses a menu already
// listed and sysmenu_setbar takes it out of the sublist first. A live menu may also be in neither,
// for instance after sysmenu_clearbar.
struct State {
  std::unordered_set<t_sysmenu *> live;  // every menu not yet disposed
  std::vector<t_sysmenu *> bar;          // the menu bar, left to right
  std::vector<t_sysmenu *> sublist;      // submenus and pop-ups
  t_sysmenu *help = nullptr;
  bool visible = true;
  t_int16 hilited = 0;
  t_sysmenu_popupfn popup = nullptr;
  t_sysmenu_changefn changed = nullptr;
  t_sysmenu_commandfn command = nullptr;
  bool popup_up = false;  // the command event is out of the handler
  t_sysmenu *tracked = nullptr;
  t_qelem *trackq = nullptr;
  t_sysmenu *open = nullptr;  // the menu the windows report open, with its highlighted item
  t_sysmenu *openholder = nullptr;
  t_int16 openitem = 0;
};

// Made on first use and never deleted, so menu calls made from static constructors or destructors
// of other code still find a valid state.
State &st() {
  static State *s = new State();
  return *s;
}

void notify(t_atom_long what) {
  if (st().changed) st().changed(what);
}

bool valid_utf8(const char *text) { return text && charset_isvalidutf8(text, 0, nullptr); }

// Compares only the pointer value with the live set and reads nothing through it, so a null or
// already disposed menu is refused without touching its memory.
bool is_live(t_sysmenu *m) { return m && st().live.count(m); }

// Item numbers start at 1 and are read as unsigned 16-bit values: 0 is refused, and -1 becomes
// 65535, beyond the end of any shorter menu. The pointer returned is good only until the menu's
// items are added to or removed.
Item *item_at(t_sysmenu *m, t_int16 item) {
  if (!is_live(m)) return nullptr;
  const int i = static_cast<t_uint16>(item);
  if (i < 1 || i > static_cast<int>(m->items.size())) return nullptr;
  return &m->items[static_cast<size_t>(i - 1)];
}

// Copies text into a caller's buffer of SYSMENU_TEXTSIZE bytes, cut at a character boundary.
void copy_out(const std::string &text, char *buffer) {
  if (!buffer) return;
  // Leaves room for the terminator. If the text is cut, the loop below moves back while the first
  // byte left out is a UTF-8 continuation byte, so no partial character stays at the end; if the
  // text fits, n equals its size and the loop does not run.
  size_t n = std::min(text.size(), static_cast<size_t>(SYSMENU_TEXTSIZE - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

bool in(const std::vector<t_sysmenu *> &v, t_sysmenu *m) {
  return std::find(v.begin(), v.end(), m) != v.end();
}

void remove_from(std::vector<t_sysmenu *> &v, t_sysmenu *m) {
  v.erase(std::remove(v.begin(), v.end(), m), v.end());
}

bool listed(t_sysmenu *m) { return in(st().bar, m) || in(st().sublist, m); }

// Walks a menu and its submenus depth first; fn(menu, index, item) answers true to stop.
template <typename F>
bool walk(t_sysmenu *m, F &&fn, std::unordered_set<t_sysmenu *> &seen) {
  // The seen set stops endless recursion when submenus contain each other, and keeps a menu that
  // hangs on several items from being walked twice.
  if (!is_live(m) || !seen.insert(m).second) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    // The item is tested before its submenu is entered, so an item that opens a submenu can itself
    // be the match.
    if (fn(m, static_cast<t_int16>(i + 1), m->items[i])) return true;
    if (m->items[i].submenu && walk(m->items[i].submenu, fn, seen)) return true;
  }
  return false;
}

// The first item that carries the command id, searching the bar, then the submenu list.
Item *find_cmdid(t_uint32 cmdid, t_sysmenu **menu_out = nullptr, t_int16 *index_out = nullptr) {
  // An id of 0 marks an item without a command. Searching for it would otherwise match the first
  // plain item or separator.
  if (!cmdid) return nullptr;
  Item *found = nullptr;
  // Shared by both lists, so a submenu already reached from the bar is not walked again when the
  // sublist's turn comes.
  std::unordered_set<t_sysmenu *> seen;
  auto test = [&](t_sysmenu *m, t_int16 index, Item &it) {
    if (it.cmdid != cmdid) return false;
    found = &it;
    if (menu_out) *menu_out = m;
    if (index_out) *index_out = index;
    return true;
  };
  for (const auto *list : {&st().bar, &st().sublist}) {
    const std::vector<t_sysmenu *> menus = *list;
    for (t_sysmenu *m : menus)
      if (walk(m, test, seen)) return found;
  }
  return nullptr;
}

// Null or invalid UTF-8 leaves the old text in place, so an item's text stays valid UTF-8.
void set_text(Item *it, const char *text) {
  if (it && valid_utf8(text)) it->text = text;
}

void run_populate(t_sysmenu *m) {
  t_sysmenu_event ev = {YOL_FOURCC('m', 'e', 'n', 'u'), SYSMENU_EVENT_POPULATE, m};
  // The count is read again after each event, so the "updatemenu" method this reaches must not
  // dispose of the menu.
  for (t_int32 i = 0; i < m->handlers; ++i) sysmenu_eventhandler(nullptr, &ev, nullptr);
}

}  // namespace

YOL_BEGIN_C

t_int16 g_yol_helpitem = 0;

// ---- Menus and the menu bar ----

t_sysmenu *sysmenu_new(t_int16 id, const char *title) {
  auto *m = new t_sysmenu();
  m->id = id;
  if (valid_utf8(title)) m->title = title;
  // Must come before the handler is installed, because sysmenu_installupdatehandler ignores a menu
  // that is not live.
  st().live.insert(m);
  sysmenu_installupdatehandler(m);
  return m;
}

// Frees this menu only. Submenus hanging on its items stay live and must be disposed separately.
void sysmenu_dispose(t_sysmenu *menu) {
  if (!is_live(menu)) return;
  State &s = st();
  // A menu still in the list is taken out first, and no item keeps it as its submenu.
  const bool shown = in(s.bar, menu);
  remove_from(s.bar, menu);
  remove_from(s.sublist, menu);
  // Searches the live set rather than the two lists, since a menu that is not listed anywhere can
  // still have an item pointing to this one.
  for (t_sysmenu *m : s.live)
    for (Item &it : m->items)
      if (it.submenu == menu) it.submenu = nullptr;
  if (s.help == menu) s.help = nullptr;
  if (s.tracked == menu) s.tracked = nullptr;
  if (s.open == menu || s.openholder == menu) s.open = s.openholder = nullptr;
  s.live.erase(menu);
  delete menu;
  // Sent last, so a change hook that reads the bar finds it complete and without the deleted menu.
  // Removal from the sublist alone sends nothing.
  if (shown) notify(SYSMENU_CHANGED_BAR);
}

t_sysmenu *sysmenu_getnew(t_int16) { return nullptr; }

// A beforeid of -1 puts the menu in the sublist without a notice, 0 puts it at the end of the bar,
// and another value puts it before the first bar menu with that id, or at the end if there is
// none. With ids 1, 2 and the help menu on the bar, inserting menu 3 with 0 gives 1, 2, 3, help.
void sysmenu_insert(t_sysmenu *menu, t_int16 beforeid) {
  if (!is_live(menu) || listed(menu)) return;
  State &s = st();
  if (beforeid == -1) {
    s.sublist.push_back(menu);
    return;
  }
  auto at = s.bar.end();
  if (beforeid != 0)
    at = std::find_if(s.bar.begin(), s.bar.end(), [&](t_sysmenu *m) { return m->id == beforeid; });
  // The help menu stays last.
  if (at == s.bar.end() && s.help && menu != s.help && in(s.bar, s.help))
    at = std::find(s.bar.begin(), s.bar.end(), s.help);
  s.bar.insert(at, menu);
  notify(SYSMENU_CHANGED_BAR);
}

void sysmenu_insertsubmenu(t_sysmenu *menu) { sysmenu_insert(menu, -1); }

// Unlists the first menu with this id, looking on the bar before the sublist, and stops there even
// if another has the same id. The menu stays live, still belongs to whoever made it and can be
// inserted again.
void sysmenu_delete(t_int16 id) {
  State &s = st();
  for (auto *list : {&s.bar, &s.sublist}) {
    auto it = std::find_if(list->begin(), list->end(), [&](t_sysmenu *m) { return m->id == id; });
    if (it == list->end()) continue;
    list->erase(it);
    if (list == &s.bar) notify(SYSMENU_CHANGED_BAR);
    return;
  }
}

void sysmenu_deletemh(t_sysmenu *menu) {
  if (!is_live(menu)) return;
  State &s = st();
  if (in(s.bar, menu)) {
    remove_from(s.bar, menu);
    notify(SYSMENU_CHANGED_BAR);
  } else {
    remove_from(s.sublist, menu);
  }
}

t_int16 sysmenu_getid(t_sysmenu *menu) { return is_live(menu) ? menu->id : 0; }

// Finds listed menus only. Where ids repeat, the leftmost on the bar wins, then the earliest in
// the sublist.
t_sysmenu *sysmenu_menufromid(t_int16 id) {
  for (const auto *list : {&st().bar, &st().sublist})
    for (t_sysmenu *m : *list)
      if (m->id == id) return m;
  return nullptr;
}

void sysmenu_gettitle(t_sysmenu *menu, char *buffer) {
  copy_out(is_live(menu) ? menu->title : std::string(), buffer);
}

// Exchanges the values, so the caller's variables receive the previous font and size; a second
// call with the same variables restores them.
t_int16 sysmenu_setfont(t_sysmenu *menu, t_int16 *font, t_uint16 *size) {
  if (!is_live(menu) || !font || !size) return -1;
  std::swap(menu->font, *font);
  std::swap(menu->fontsize, *size);
  return 0;
}

// The caller owns the copy and releases it with sysmenu_destroybar. Passing it to sysmenu_setbar
// does not use it up.
t_sysmenubar *sysmenu_getbar(void) {
  auto *bar = new t_sysmenubar();
  bar->menus = st().bar;
  return bar;
}

// Menus on the old bar but not in the copy stay live and become unlisted. Disposed and repeated
// entries are skipped, and the windows get a single notice at the end.
void sysmenu_setbar(t_sysmenubar *bar) {
  if (!bar) return;
  State &s = st();
  s.bar.clear();
  for (t_sysmenu *m : bar->menus)
    if (is_live(m) && !in(s.bar, m)) {
      remove_from(s.sublist, m);
      s.bar.push_back(m);
    }
  notify(SYSMENU_CHANGED_BAR);
}

void sysmenu_clearbar(void) {
  st().bar.clear();
  notify(SYSMENU_CHANGED_BAR);
}

void sysmenu_destroybar(t_sysmenubar *bar) { delete bar; }

t_sysmenubar *sysmenu_getnewbar(t_int16) { return nullptr; }

void sysmenu_drawbar(void) { notify(SYSMENU_CHANGED_BAR); }

void sysmenu_hilite(t_int16 id) { st().hilited = id; }

void ToggleMenuBar(t_atom_long show) {
  State &s = st();
  if ((show != 0) == s.visible) return;
  s.visible = show != 0;
  notify(SYSMENU_CHANGED_VISIBILITY);
}

void sysmenu_appendaccessories(t_sysmenu *) {}

t_atom_long sysmenu_barvisible(void) { return st().visible ? 1 : 0; }

t_atom_long sysmenu_barcount(void) { return static_cast<t_atom_long>(st().bar.size()); }

// The index here starts at 0, unlike item numbers.
t_sysmenu *sysmenu_barmenu(t_atom_long index) {
  const auto &bar = st().bar;
  return index >= 0 && index < static_cast<t_atom_long>(bar.size()) ? bar[static_cast<size_t>(index)]
                                                                    : nullptr;
}

// ---- Items by index ----

void sysmenu_appendrawitem(t_sysmenu *menu, const char *text) {
  if (!is_live(menu) || !valid_utf8(text)) return;
  Item it;
  it.text = text;
  menu->items.push_back(std::move(it));
}

// Rewrites the caller's buffer, which must hold the text's length plus two bytes because the text
// can grow by one. An empty text becomes a single space, "-Foo" becomes " -Foo" so that it does
// not begin with the separator's dash, and "-" alone stays as it is.
void sysmenu_processitemtext(t_sysmenu *menu, t_int16 item, char *text) {
  if (!text) return;
  const size_t n = std::strlen(text);
  if (n == 0) {
    text[0] = ' ';
    text[1] = 0;
  } else if (text[0] == '-' && n > 1) {
    std::memmove(text + 1, text, n + 1);
    text[0] = ' ';
  }
  sysmenu_settext(menu, item, text);
}

// Appends the placeholder and gives the item its text through the item-text rule.
static void text_through_rule(t_sysmenu *menu, t_int16 item, const char *text) {
  // With no text the item keeps the placeholder it was added with.
  if (!text) return;
  std::string buf(text);
  // Provides the spare room that sysmenu_processitemtext needs to shift the text by one.
  buf.resize(buf.size() + 2, 0);
  sysmenu_processitemtext(menu, item, buf.data());
}

void sysmenu_appenditem(t_sysmenu *menu, const char *text) {
  if (!is_live(menu) || !text) return;
  const size_t n = std::strlen(text);
  // A text whose last character but one is a slash, such as "Save/S", is stored whole and skips
  // the item-text rule. A leading digit sends it through the rule, as with "1/2".
  if (n > 1 && text[n - 2] == '/' && !(text[0] >= '0' && text[0] <= '9')) {
    sysmenu_appendrawitem(menu, text);
    return;
  }
  sysmenu_appendrawitem(menu, "C");
  text_through_rule(menu, sysmenu_itemcount(menu), text);
}

void sysmenu_insertitem(t_sysmenu *menu, t_int16 after, const char *text) {
  if (!is_live(menu)) return;
  // The new item takes number after + 1: with three items, 1 makes it the second, 0 the first, and
  // anything above 3 the last.
  const int at =
      std::clamp(static_cast<int>(static_cast<t_uint16>(after)), 0, static_cast<int>(menu->items.size()));
  Item it;
  it.text = "C";
  menu->items.insert(menu->items.begin() + at, std::move(it));
  text_through_rule(menu, static_cast<t_int16>(at + 1), text);
}

void sysmenu_appendseparator(t_sysmenu *menu) {
  if (!is_live(menu)) return;
  Item it;
  it.text = "-";
  it.separator = true;
  it.enabled = false;
  menu->items.push_back(std::move(it));
}

t_int16 sysmenu_itemcount(t_sysmenu *menu) {
  return is_live(menu) ? static_cast<t_int16>(menu->items.size()) : 0;
}

// The items behind it move down by one, so numbers the caller kept for them are no longer right.
void sysmenu_deleteitem(t_sysmenu *menu, t_int16 item) {
  if (item_at(menu, item)) menu->items.erase(menu->items.begin() + (static_cast<t_uint16>(item) - 1));
}

// Deletes the same number over and over because later items move down into it. From 3 in a menu of
// five, items 3, 4 and 5 go; from 0 nothing does.
void sysmenu_deleteitemsfrom(t_sysmenu *menu, t_int16 item) {
  while (item_at(menu, item)) sysmenu_deleteitem(menu, item);
}

void sysmenu_deleteallitems(t_sysmenu *menu) {
  while (sysmenu_itemcount(menu) > 0) sysmenu_deleteitem(menu, 1);
}

void sysmenu_setitem(t_sysmenu *menu, t_int16 item, t_atom_long enable) {
  if (Item *it = item_at(menu, item)) it->enabled = enable != 0;
}

void sysmenu_checkitem(t_sysmenu *menu, t_int16 item, t_atom_long check) {
  // Only the low byte counts, so 1 checks the item and 256 unchecks it.
  if (Item *it = item_at(menu, item)) it->mark = (check & 0xff) ? SYSMENU_CHECKMARK : 0;
}

void sysmenu_setmark(t_sysmenu *menu, t_int16 item, t_int16 mark) {
  if (Item *it = item_at(menu, item)) it->mark = mark;
}

void sysmenu_getmark(t_sysmenu *menu, t_int16 item, t_int16 *mark) {
  if (Item *it = item_at(menu, item); it && mark) *mark = it->mark;
}

void sysmenu_getcheck(t_sysmenu *menu, t_int16 item, t_int16 *mark) { sysmenu_getmark(menu, item, mark); }

void sysmenu_setcmd(t_sysmenu *menu, t_int16 item, t_int16 key) {
  if (Item *it = item_at(menu, item)) it->key = key;
}

void sysmenu_getcmd(t_sysmenu *menu, t_int16 item, t_int16 *key) {
  if (Item *it = item_at(menu, item); it && key) *key = it->key;
}

void sysmenu_setcmdmod(t_sysmenu *menu, t_int16 item, t_atom_long modifiers) {
  if (Item *it = item_at(menu, item))
    it->modifiers =
        static_cast<t_int16>(modifiers & (SYSMENU_MOD_SHIFT | SYSMENU_MOD_OPTION | SYSMENU_MOD_CONTROL));
}

void sysmenu_setshortcut(t_sysmenu *menu, t_int16 item, t_atom_long kind, t_atom_long key,
                         t_atom_long modifiers, t_atom_long, t_atom_long glyph) {
  // Other kinds change nothing. A nonzero glyph is stored in place of the key and leaves the old
  // key as it was; modifiers of 0 leave the earlier ones set.
  if (kind != 1) return;
  Item *it = item_at(menu, item);
  if (!it) return;
  if (glyph)
    it->glyph = static_cast<t_int16>(glyph);
  else
    sysmenu_setcmd(menu, item, static_cast<t_int16>(key));
  if (modifiers) sysmenu_setcmdmod(menu, item, modifiers);
}

void sysmenu_seticon(t_sysmenu *menu, t_int16 item, t_int16 icon) {
  if (Item *it = item_at(menu, item)) it->icon = icon;
}

void sysmenu_setrawtext(t_sysmenu *menu, t_int16 item, const char *text) {
  set_text(item_at(menu, item), text);
}

void sysmenu_settext(t_sysmenu *menu, t_int16 item, const char *text) {
  sysmenu_setrawtext(menu, item, text);
}

void sysmenu_gettext(t_sysmenu *menu, t_int16 item, char *buffer) {
  Item *it = item_at(menu, item);
  copy_out(it ? it->text : std::string(), buffer);
}

// A submenu that is not live detaches the current one. Since a menu already listed is not inserted
// again, the same submenu can hang on several items.
void sysmenu_assignsubmenu(t_sysmenu *menu, t_int16 item, t_sysmenu *submenu) {
  Item *it = item_at(menu, item);
  if (!it) return;
  it->submenu = is_live(submenu) ? submenu : nullptr;
  if (it->submenu) sysmenu_insertsubmenu(submenu);
}

t_atom_long sysmenu_getsubmenu(t_sysmenu *menu, t_int16 item, t_sysmenu **submenu) {
  Item *it = item_at(menu, item);
  // This goes by the id kept in the mark and does not look at the pointer set by
  // sysmenu_assignsubmenu. The menu must be listed to be found.
  if (!it || it->key != 27 || !submenu) return 0;
  *submenu = sysmenu_menufromid(it->mark);
  return *submenu ? 1 : 0;
}

// A submenu that holds one of the menus it is inside counts nothing there.
static t_atom_long subcount(t_sysmenu *menu, std::vector<t_sysmenu *> &open) {
  if (!is_live(menu) || in(open, menu)) return 0;
  open.push_back(menu);
  t_atom_long n = 0;
  // An item with a submenu counts as that submenu's total and not as itself; separators count as
  // one. Three items, one of them opening a submenu of four, give 2 + 4 = 6.
  for (const Item &it : menu->items) n += it.submenu ? subcount(it.submenu, open) : 1;
  // Leaving the path again lets a submenu that hangs in two places count both times; only a menu
  // inside itself is cut off.
  open.pop_back();
  return n;
}

t_atom_long sysmenu_itemsubcount(t_sysmenu *menu) {
  std::vector<t_sysmenu *> open;
  return subcount(menu, open);
}

void sysmenu_copyitems(t_sysmenu *source, t_int16 first, t_int16 count, t_sysmenu *destination,
                       t_int16 after) {
  if (!is_live(source) || !is_live(destination) || count <= 0) return;
  const int from = static_cast<t_uint16>(first);
  if (from < 1 || from > static_cast<int>(source->items.size())) return;
  // Cuts the range at the end of the source: from item 4 of five with a count of 10, min(13, 5)
  // gives 5 and items 4 and 5 are copied.
  const int to = std::min(from - 1 + count, static_cast<int>(source->items.size()));
  // Copied aside first because source and destination may be the same menu, where inserting would
  // invalidate the range being read. The copies share submenus and command ids with the originals.
  const std::vector<Item> copy(source->items.begin() + (from - 1), source->items.begin() + to);
  const int at = std::clamp(static_cast<int>(static_cast<t_uint16>(after)), 0,
                            static_cast<int>(destination->items.size()));
  destination->items.insert(destination->items.begin() + at, copy.begin(), copy.end());
}

void sysmenu_cmdid_set(t_sysmenu *menu, t_int16 item, t_uint32 cmdid) {
  if (Item *it = item_at(menu, item)) it->cmdid = cmdid;
}

t_yol_err sysmenu_getiteminfo(t_sysmenu *menu, t_int16 item, t_sysmenu_iteminfo *info) {
  Item *it = item_at(menu, item);
  if (!it || !info) return YOL_ERR_GENERIC;
  copy_out(it->text, info->text);
  info->cmdid = it->cmdid;
  info->mark = it->mark;
  info->key = it->key;
  info->modifiers = it->modifiers;
  info->glyph = it->glyph;
  info->icon = it->icon;
  info->enabled = it->enabled ? 1 : 0;
  // A raw item with the text "-" is reported as a separator too, although its flag is not set.
  info->separator = (it->separator || it->text == "-") ? 1 : 0;
  info->submenu = is_live(it->submenu) ? it->submenu : nullptr;
  return YOL_ERR_NONE;
}

t_int16 sysmenu_glyphkey(t_int16 glyph) {
  switch (glyph) {
    case SYSMENU_GLYPH_DELETELEFT:
      return 8;
    case 0x0A:
      return 127;  // delete right
    case 0x0B:
      return 13;  // return
    case 0x02:
      return 9;  // tab
    case 0x1B:
      return 27;  // escape
    default:
      return 0;
  }
}

// ---- Items by command id ----

void sysmenu_cmdid_enable(t_uint32 cmdid, t_atom_long enable) {
  // As in the other calls by command id, only the first match in search order changes; further
  // items with the same id keep their state.
  if (Item *it = find_cmdid(cmdid)) it->enabled = enable != 0;
}

void sysmenu_cmdid_settext(t_uint32 cmdid, const char *text) { set_text(find_cmdid(cmdid), text); }

void sysmenu_cmdid_setcmd(t_uint32 cmdid, t_int16 key) {
  if (Item *it = find_cmdid(cmdid)) it->key = key;
}

void sysmenu_cmdid_gettext(t_uint32 cmdid, char *buffer) {
  Item *it = find_cmdid(cmdid);
  copy_out(it ? it->text : std::string(), buffer);
}

void sysmenu_cmdid_check(t_uint32 cmdid, t_atom_long check) {
  if (Item *it = find_cmdid(cmdid)) it->mark = (check & 0xff) ? SYSMENU_CHECKMARK : 0;
}

void sysmenu_cmdid_getcheck(t_uint32 cmdid, t_int16 *mark) {
  if (Item *it = find_cmdid(cmdid); it && mark) *mark = it->mark;
}

void sysmenu_cmdid_delete(t_sysmenu *, t_uint32 cmdid) {
  t_sysmenu *m = nullptr;
  t_int16 index = 0;
  // The menu argument is not used; the item is deleted from whichever menu the search finds it in.
  if (find_cmdid(cmdid, &m, &index)) sysmenu_deleteitem(m, index);
}

void sysmenu_cmdid_seticonindex(t_uint32 cmdid, t_int16 icon) {
  if (Item *it = find_cmdid(cmdid)) it->icon = icon;
}

t_uint32 sysmenu_cmdid_forkey(t_atom_long key, t_atom_long modifiers) {
  // Bit 1 of the modifiers must be set, or no menu is searched. The rest must match the item
  // exactly: modifiers 3 with key 's' finds an item with key 'S' and shift alone.
  if (!(modifiers & 1) || !key) return 0;
  const t_int16 wanted = static_cast<t_int16>(((modifiers & 2) ? SYSMENU_MOD_SHIFT : 0) |
                                              ((modifiers & 8) ? SYSMENU_MOD_OPTION : 0) |
                                              ((modifiers & 4) ? SYSMENU_MOD_CONTROL : 0));
  auto fold = [](t_atom_long c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  t_uint32 found = 0;
  std::unordered_set<t_sysmenu *> seen;
  auto test = [&](t_sysmenu *, t_int16, Item &it) {
    if (!it.enabled || it.separator || !it.cmdid || it.modifiers != wanted) return false;
    // A glyph takes precedence over the key. One that sysmenu_glyphkey does not know gives 0, and
    // the item then matches nothing.
    const t_atom_long k = it.glyph ? sysmenu_glyphkey(it.glyph) : it.key;
    if (!k || fold(k) != fold(key)) return false;
    found = it.cmdid;
    return true;
  };
  // Works on a copy because populating runs the application's update code, which may change the
  // bar; the live check in the loop covers menus disposed on the way.
  const std::vector<t_sysmenu *> bar = st().bar;
  for (t_sysmenu *m : bar) {
    if (!is_live(m)) continue;
    // Must come before the walk, which depends on up-to-date items and enabled states. Only the
    // bar menus are populated here, not their submenus.
    sysmenu_populate(m);
    if (walk(m, test, seen)) break;
  }
  return found;
}

// ---- References ----

void sysmenu_setreference(t_sysmenu *menu, t_fourcc tag, t_ptr_int value) {
  if (!is_live(menu)) return;
  for (auto &r : menu->refs)
    if (r.first == tag) {
      r.second = value;
      return;
    }
  menu->refs.emplace_back(tag, value);
}

// Answers 0 for a tag that was never set, which a stored 0 looks the same as.
t_ptr_int sysmenu_getreference(t_sysmenu *menu, t_fourcc tag) {
  if (!is_live(menu)) return 0;
  for (const auto &r : menu->refs)
    if (r.first == tag) return r.second;
  return 0;
}

// ---- Pop-ups and tracking ----

t_atom_long sysmenu_popup(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item) {
  if (!is_live(menu)) return 0;
  // Until sysmenu_afterpopup, sysmenu_sendcommand refuses commands, so the choice reaches the
  // caller through the return value only.
  sysmenu_beforepopup();
  // The menu needs to be listed for sysmenu_cmdid_popup to find it by id afterwards. It stays in
  // the sublist when the pop-up closes.
  if (!listed(menu)) sysmenu_insert(menu, -1);
  const t_atom_long choice =
      st().popup ? st().popup(menu, top, left, static_cast<t_int16>(item & 0xffff)) : 0;
  sysmenu_afterpopup();
  return choice;
}

t_uint32 sysmenu_cmdid_popup(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item) {
  const t_atom_long choice = sysmenu_popup(menu, top, left, item);
  if (!choice) return 0;
  // The high 16 bits are the id of the menu that holds the chosen item, possibly a submenu, and
  // the low bits its number: 0x00050003 is item 3 of menu 5.
  t_sysmenu *holder =
      sysmenu_menufromid(static_cast<t_int16>((static_cast<t_uint32>(choice) >> 16) & 0xffff));
  Item *it = item_at(holder, static_cast<t_int16>(choice & 0x7fff));
  return it ? it->cmdid : 0;
}

void sysmenu_beforepopup(void) { st().popup_up = true; }
void sysmenu_afterpopup(void) { st().popup_up = false; }
t_atom_long sysmenu_popupitem(void) { return 0; }

void sysmenu_track(t_sysmenu *menu, method fn) {
  State &s = st();
  s.tracked = menu;
  if (fn) {
    if (s.trackq) qelem_free(s.trackq);
    s.trackq = qelem_new(nullptr, fn);
    // A queue element runs once per set, so the function must call sysmenu_keeptracking each time
    // it wants to run again. A null function ends the tracking.
    qelem_set(s.trackq);
  } else if (s.trackq) {
    qelem_free(s.trackq);
    s.trackq = nullptr;
  }
}

void sysmenu_keeptracking(void) {
  if (st().trackq) qelem_set(st().trackq);
}

t_int16 sysmenu_gettrackitem(void) {
  return static_cast<t_int16>(static_cast<t_uint16>(sysmenu_trackeditem(st().tracked) & 0xffff));
}

t_atom_long sysmenu_trackeditem(t_sysmenu *menu) {
  const State &s = st();
  if (!menu || menu != s.open || !s.openholder) return 0;
  // Packed like a pop-up's choice. The id goes through an unsigned 16-bit type before the shift,
  // so a negative id does not spread its sign bits.
  return static_cast<t_atom_long>((static_cast<t_uint32>(static_cast<t_uint16>(s.openholder->id)) << 16) |
                                  static_cast<t_uint16>(s.openitem));
}

void sysmenu_settracking(t_sysmenu *menu, t_sysmenu *holder, t_int16 item) {
  State &s = st();
  // Passing a null menu is how the windows report that none is open; sysmenu_trackeditem then
  // answers 0.
  s.open = is_live(menu) ? menu : nullptr;
  s.openholder = is_live(holder) ? holder : nullptr;
  s.openitem = item;
}

// ---- The help menu and updates ----

t_int16 sysmenu_gethelp(t_sysmenu **menu) {
  State &s = st();
  if (!s.help) {
    s.help = new t_sysmenu();
    s.help->id = SYSMENU_HELPMENU_ID;
    s.help->title = "Help";
    s.live.insert(s.help);
    // Goes to the right end of the bar, and sysmenu_insert places later menus before it.
    s.bar.push_back(s.help);
    notify(SYSMENU_CHANGED_BAR);
  }
  sysmenu_installupdatehandler(s.help);
  if (menu) *menu = s.help;
  return 0;
}

t_int16 sysmenu_sethelptext(const char *text) {
  t_sysmenu *help = nullptr;
  const t_int16 status = sysmenu_gethelp(&help);
  if (status) return status;
  char buf[SYSMENU_TEXTSIZE];
  if (text) {
    std::strncpy(buf, text, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    // While g_yol_helpitem is 0 it matches no item, so this and the text change below do nothing
    // and the call only makes sure that the help menu exists.
    sysmenu_setitem(help, g_yol_helpitem, 1);
  } else {
    sysmenu_setitem(help, g_yol_helpitem, 0);
    std::strcpy(buf, "Yol Help");
  }
  sysmenu_settext(help, g_yol_helpitem, buf);
  return 0;
}

void sysmenu_installupdatehandler(t_sysmenu *menu) {
  if (is_live(menu)) ++menu->handlers;
}

t_atom_long sysmenu_eventhandler(void *, t_sysmenu_event *event, void *) {
  if (!event || event->kind != SYSMENU_EVENT_POPULATE) return SYSMENU_EVENT_NOTHANDLED;
  t_object *yol = gensym("yol")->s_thing;
  if (!yol) return 0;  // nobody to update the menu
  // The method is fetched and called directly because "updatemenu" is registered as A_CANT and
  // takes a raw menu pointer, which a typed message cannot carry.
  method fn = getfn(yol, gensym("updatemenu"));
  if (fn) selector_call<void *(*)(t_object *, void *)>(fn, yol, event->menu);
  return 0;
}

void sysmenu_populate(t_sysmenu *menu) {
  if (is_live(menu)) run_populate(menu);
}

void sysmenu_accessory(void) {}
void sysmenu_restorehook(void) {}
t_atom_long sysmenu_systemedit(void) { return 0; }
t_atom_long sysmenu_sethook(void) { return 0; }

// ---- Where the model meets the windows ----

void sysmenu_setpopuphook(t_sysmenu_popupfn fn) { st().popup = fn; }
void sysmenu_setchangehook(t_sysmenu_changefn fn) { st().changed = fn; }
void sysmenu_setcommandhandler(t_sysmenu_commandfn fn) { st().command = fn; }

t_atom_long sysmenu_sendcommand(t_uint32 cmdid) {
  const State &s = st();
  // Answers -1 while a pop-up is up or no handler is installed; otherwise the handler's own result
  // is passed on.
  if (s.popup_up || !s.command) return -1;
  return s.command(cmdid);
}

YOL_END_C
