// The quick reference of a box at one of its inlets: the menu of its attributes and messages, the
// controls made for a chosen entry, and the hint window's text for the entry under the mouse.
#include <algorithm>
#include <cstring>

#include "obj/obex_internal.h"
#include "obj/selectorcall.h"
#include "view/docs_hooks.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jboxquickref.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatchline.h"

namespace {

// The names are interned once and afterwards compared by pointer, which works because gensym gives
// one symbol for one spelling. An entry equals syms().messages just when its whole text is
// "Messages:", colon included.
struct Symbols {
  t_symbol *attributes = gensym("Attributes:"), *messages = gensym("Messages:"),
           *boxattributes = gensym("Box Attributes:"), *boxmessages = gensym("Box Messages:"),
           *methods = gensym("methods"), *attrsection = gensym("attributes"), *inlet = gensym("inlet"),
           *checkin = gensym("checkin"), *description = gensym("description"), *help = gensym("help"),
           *reference = gensym("reference"), *yol = gensym("yol"), *newfilebrowser = gensym("newfilebrowser"),
           *default_query = gensym("@default_query"), *sendboxmsg = gensym("sendboxmsg"),
           *msgattrname = gensym("msgattrname"), *inletinset = gensym("inletinset"), *bang = gensym("bang"),
           *intsym = gensym("int"), *floatsym = gensym("float"), *jpatchline = gensym("jpatchline"),
           *begineditbox = gensym("begineditbox"), *caret = gensym("seteditboxcaretposition"),
           *region = gensym("seteditboxhighlightedregion");
};
// Built at the first call rather than at program start, so gensym is not run while static objects
// are still being set up.
const Symbols &syms() {
  static const Symbols s;
  return s;
}

constexpr t_atom_long kMaxValues = 20;   // atoms of an attribute's value in a message box
constexpr t_atom_long kFrozenShown = 4;  // values of a frozen attribute in its item
constexpr double kControlAbove = 30.0;   // a new control's distance above the box

// The first word of an entry ("    set [int]" names "set"), or null.
t_symbol *first_word(const char *text) {
  if (!text) return nullptr;
  while (*text == ' ') ++text;
  const char *end = text;
  while (*end && *end != ' ') ++end;
  // Text that is empty or all spaces has no word. The word ends at a space and nowhere else, so a
  // frozen item's text such as "size {1 2}" still gives "size", and the hint window can look it
  // up.
  if (end == text) return nullptr;
  return gensym(std::string(text, static_cast<size_t>(end - text)).c_str());
}

// A header is known by its final colon alone. The length test comes first because an empty entry,
// which the menu shows as a separator, has no last character to read.
bool is_header(t_symbol *entry) {
  const size_t n = std::strlen(entry->s_name);
  return n > 0 && entry->s_name[n - 1] == ':';
}

// The atoms as text (flags 0), or "".
std::string text_of(t_atom_long ac, const t_atom *av) {
  if (ac <= 0 || !av) return std::string();
  t_ptr_size size = 0;
  char *text = nullptr;
  std::string out;
  if (atom_gettext(ac, av, &size, &text, 0) == YOL_ERR_NONE && text) out = text;
  // The text is released on failure too, since the call may have set the pointer before it gave
  // up; out already holds its own copy.
  if (text) sysmem_freeptr(text);
  return out;
}

// The object's quick-reference entries with the flags, appended.
void list_entries(t_object *x, t_atom_long flags, std::vector<t_symbol *> &out) {
  t_symbol *items[QUICKREF_MAXITEMS];
  t_atom_long n = 0;
  // A failed query adds nothing and leaves the entries already in the list as they were.
  if (object_obex_quickref_extended(x, flags, &n, items) != YOL_ERR_NONE) return;
  // The clamp keeps the copy inside the items array whatever count comes back: a negative count
  // copies nothing, and a larger one stops at the array's end.
  out.insert(out.end(), items, items + std::clamp<t_atom_long>(n, 0, QUICKREF_MAXITEMS));
}

// The frozen value's text, when the attribute of x has one.
bool frozen_text(t_object *x, t_symbol *name, std::string &text) {
  // The attribute is looked up first, so a null object or an unknown name ends here and text keeps
  // what it had.
  if (!x || !object_attr_get(x, name)) return false;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  const bool frozen = object_attr_getvalueof_frozen(x, name, 1, &ac, &av) == YOL_ERR_NONE;
  // At most four values are shown: an attribute "size" frozen at 1 2 3 4 5 6 reads "size {1 2 3
  // 4}". The name stays the first word, as first_word needs.
  if (frozen) text = std::string(name->s_name) + " {" + text_of(std::min(ac, kFrozenShown), av) + "}";
  if (av) sysmem_freeptr(av);
  return frozen;
}

// The entry's description in a section ("methods", "attributes") of reference-page information.
const char *described(t_dictionary *info, t_symbol *section, t_symbol *entry) {
  t_object *part = nullptr, *item = nullptr;
  const char *text = nullptr;
  // The path is information, section, entry, description. A miss at any step gives null, which the
  // caller takes as the signal to try the fallback item. The text is returned without being
  // copied, so use it before the information is freed.
  if (!info || dictionary_getdictionary(info, section, &part) != YOL_ERR_NONE || !part) return nullptr;
  auto *d = reinterpret_cast<t_dictionary *>(part);
  if (dictionary_getdictionary(d, entry, &item) != YOL_ERR_NONE || !item) return nullptr;
  if (dictionary_getstring(reinterpret_cast<t_dictionary *>(item), syms().description, &text) != YOL_ERR_NONE)
    return nullptr;
  return text;
}

// The lookup is a hook that may be unset, and then there is no information. The caller owns the
// result: jbox_quickref_show frees it once the menu is closed.
t_dictionary *class_info(t_object *x) {
  if (!x || !object_refpage_get_class_info_fromclassname) return nullptr;
  return object_refpage_get_class_info_fromclassname(object_classname(x));
}

void typed(t_object *x, t_symbol *s, std::initializer_list<t_atom> atoms = {}) {
  std::vector<t_atom> av(atoms);
  object_method_typed(x, s, static_cast<t_atom_long>(av.size()), av.data(), nullptr);
}
t_atom long_atom(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}
t_atom obj_atom(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
t_atom sym_atom(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}

// The box's entries and the object's, numbered as the menu's items are, with their headers found.
struct Entries {
  // Index i here is menu item i + 1. The section numbers in track are indices into this same list,
  // so inserting or removing an entry after gather has run would shift items out of their
  // sections.
  std::vector<t_symbol *> list;
  t_qr_itemtrack track;
};

// Bit 1 of flags adds the box's own entries before the object's, and bit 2 asks for unsettable
// attributes as well. Without bit 1, a box that is not its own object contributes nothing, and the
// list starts with the object's entries at index 0.
Entries gather(t_object *box, t_object *object, t_atom_long flags) {
  Entries e;
  e.track.box = box;
  const bool boxIsObject = object == box;
  const t_atom_long unsettable = (flags & 2) ? QUICKREF_UNSETTABLE : 0;
  if (boxIsObject || (flags & 1)) {
    list_entries(box, unsettable | ((flags & 1) ? QUICKREF_JBOXATTR : 0) | QUICKREF_TEXTFLAG, e.list);
    for (size_t i = 0; i < e.list.size(); ++i) {
      const auto at = static_cast<t_atom_long>(i);
      // A user-interface box is its own object: its sections are the object's.
      if (e.list[i] == syms().attributes) {
        (boxIsObject ? e.track.objattributes : e.track.boxattributes) = at;
        // Renamed so that the menu tells the box's section from the object's. The index is
        // recorded first, because the comparison needs the old text.
        if (!boxIsObject) e.list[i] = syms().boxattributes;
      } else if (e.list[i] == syms().messages) {
        (boxIsObject ? e.track.objmessages : e.track.boxmessages) = at;
        if (!boxIsObject) e.list[i] = syms().boxmessages;
      }
    }
  }
  e.track.boxentries = static_cast<t_atom_long>(e.list.size());
  if (!boxIsObject) {
    // The search starts after the box's entries, so the indices found are positions in the whole
    // list. With 12 box entries, an object whose first entry is "Attributes:" gets objattributes
    // 12.
    const size_t from = e.list.size();
    list_entries(object, unsettable | QUICKREF_TEXTFLAG, e.list);
    for (size_t i = from; i < e.list.size(); ++i) {
      if (e.list[i] == syms().attributes) e.track.objattributes = static_cast<t_atom_long>(i);
      if (e.list[i] == syms().messages) e.track.objmessages = static_cast<t_atom_long>(i);
    }
  }
  e.track.total = static_cast<t_atom_long>(e.list.size());
  // A box that is its own object has its information under objinfo alone, so the class is looked
  // up once and there is one dictionary to free.
  e.track.boxinfo = boxIsObject ? nullptr : class_info(box);
  e.track.objinfo = class_info(object);
  return e;
}

// A new box through the controller c, placed and selected in the view (flags: the controller's).
t_object *create_box(t_object *c, t_object *view, t_dictionary *d, t_atom_long flags) {
  if (!d) return nullptr;
  jpatchercontroller_setpatcherview(c, view);
  return jpatchercontroller_createobject(c, d, flags);
}

// A cord from the new box's outlet 0 into the box's inlet, through the controller c.
void connect(t_object *c, t_object *from, t_object *box, t_atom_long inlet) {
  t_atom av[3] = {obj_atom(jbox_get_patcher(box)), obj_atom(from), long_atom(0)};
  auto *line = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, syms().jpatchline, 3, av));
  // A non-zero result means that the cord was not made, and the line is then still this function's
  // to free.
  if (line && jpatchercontroller_completeconnection(c, line, box, inlet) != 0) object_free(line);
}

// The text of a message box: an attribute of the object (else of the box) with its value, or a
// message, followed by " $1" when its method takes arguments.
std::string message_text(t_object *box, t_object *object, t_symbol *name) {
  // The object is asked before the box, so an attribute name that both have refers to the
  // object's.
  t_object *owner = object_attr_get(object, name) ? object : object_attr_get(box, name) ? box : nullptr;
  if (owner) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::string value;
    if (object_attr_getvalueof(owner, name, &ac, &av) == YOL_ERR_NONE)
      value = text_of(std::min(ac, kMaxValues), av);
    if (av) sysmem_freeptr(av);
    // An attribute without a readable value still gives a usable message: the argument is left
    // open as "$1", which makeobject then selects for typing.
    if (value.empty()) value = "$1";
    // An attribute can carry another name to be used in messages; a missing or empty one leaves
    // the attribute's own name.
    t_symbol *shown = object_attr_getsym(object_attr_get(owner, name), syms().msgattrname);
    if (!shown || !shown->s_name[0]) shown = name;
    // The prefix marks an attribute found on the box alone. A box attribute "size" of value 5
    // gives "sendbox size 5", while the same attribute on the object gives "size 5".
    return std::string(owner == box && box != object ? "sendbox " : "") + shown->s_name + " " + value;
  }
  t_messlist *m = class_mess(object_class(object), name);
  // A method declared without arguments gives its bare name. A name with no method entry is
  // treated like one with arguments and gets " $1".
  if (m && m->m_type[0] == A_NOTHING) return name->s_name;
  return std::string(name->s_name) + " $1";
}

}  // namespace

// ---- Entries ------------------------------------------------------------------------------------

t_qr_section jbox_quickref_section(const t_qr_itemtrack *t, t_atom_long index) {
  if (!t) return QR_NONE;
  // The nearest header at or before the entry.
  const std::pair<t_atom_long, t_qr_section> headers[] = {{t->boxattributes, QR_BOXATTRIBUTES},
                                                          {t->boxmessages, QR_BOXMESSAGES},
                                                          {t->objattributes, QR_OBJATTRIBUTES},
                                                          {t->objmessages, QR_OBJMESSAGES}};
  // Starting at -1 lets a header at index 0 count. With headers at 0, 4, 9 and 15, index 10 passes
  // the first three and ends with 9, so the order of the table does not matter. A header belongs
  // to its own section, and an index before the first header to none.
  t_atom_long best = -1;
  t_qr_section section = QR_NONE;
  for (const auto &[at, s] : headers)
    if (at != JBOX_QUICKREF_NOSECTION && at <= index && at > best) {
      best = at;
      section = s;
    }
  return section;
}

// Returns 1 and fills text when the entry is a frozen attribute; otherwise text is untouched. The
// section decides whether box or object is asked first, and the other one is tried next unless
// both are the same object.
t_atom_long jbox_quickref_testfrozen(t_object *box, t_object *object, t_atom_long index, t_symbol *entry,
                                     const t_qr_itemtrack *track, std::string &text) {
  const t_qr_section s = jbox_quickref_section(track, index);
  if (s != QR_BOXATTRIBUTES && s != QR_OBJATTRIBUTES) return 0;
  t_symbol *name = entry ? first_word(entry->s_name) : nullptr;
  if (!name) return 0;
  t_object *first = s == QR_BOXATTRIBUTES ? box : object, *second = s == QR_BOXATTRIBUTES ? object : box;
  return frozen_text(first, name, text) || (second != first && frozen_text(second, name, text)) ? 1 : 0;
}

t_atom_long jbox_quickref_inletcheck(t_hashtab *methods, t_symbol *message, t_atom_long inlet) {
  // The range guards the shift below, as a 32-bit mask has no bit for inlet 32 or a negative one.
  // Such inlets, and messages missing from the table, count as accepted.
  if (!methods || !message || inlet < 0 || inlet > 31) return 0;
  t_object *mo = nullptr;
  if (hashtab_lookup(methods, message, &mo) != YOL_ERR_NONE || !mo) return 0;
  const auto mask = static_cast<t_uint32>(object_attr_getlong(mo, syms().inlet));
  // The result 1 means "disable". Bit n of the mask stands for inlet n: a mask of 5 accepts inlets
  // 0 and 2, so inlet 1 gives 1. A mask of 0 sets no restriction.
  return mask != 0 && !(mask & (1u << inlet)) ? 1 : 0;
}

t_atom_long jbox_quickref_testdisabled(t_object *, t_object *, t_atom_long index, t_symbol *entry,
                                       const t_qr_itemtrack *track, t_object *inletobject, t_atom_long inlet,
                                       t_hashtab *methods) {
  // Entries outside the object's messages, such as attributes, can be chosen at inlet 0 and are
  // disabled at the others.
  if (jbox_quickref_section(track, index) != QR_OBJMESSAGES) return inlet != 0 ? 1 : 0;
  t_symbol *message = entry ? first_word(entry->s_name) : nullptr;
  if (!message) return 0;
  if (inlet != 0 && inletobject) {
    using Checkin = t_atom_long (*)(t_object *, t_symbol *);
    // The inlet's own object may refuse a message by a non-zero answer. If it has no such method
    // or accepts, the class's inlet mask still decides.
    if (method f = zgetfn(inletobject, syms().checkin))
      if (selector_call<Checkin>(f, inletobject, message) != 0) return 1;
  }
  return jbox_quickref_inletcheck(methods, message, inlet);
}

// ---- The hint window ------------------------------------------------------------------------------

void jbox_quickref_itemtrack(void *arg, const char *text, t_atom_long itemid, t_atom_long, t_atom_long,
                             t_atom_long) {
  const auto *t = static_cast<const t_qr_itemtrack *>(arg);
  t_symbol *word = t && text ? first_word(text) : nullptr;
  const char *description = nullptr;
  // Item ids are one above the list index. Ids beyond total are the actions, which have no
  // description and so clear the hint window. A null t left word null, so t->total is not reached
  // then.
  if (word && itemid >= 1 && itemid <= t->total) {
    const t_qr_section s = jbox_quickref_section(t, itemid - 1);
    const bool ofObject = s == QR_OBJATTRIBUTES || s == QR_OBJMESSAGES;
    t_symbol *section = s == QR_BOXMESSAGES || s == QR_OBJMESSAGES ? syms().methods : syms().attrsection;
    if (s != QR_NONE) description = described(ofObject ? t->objinfo : t->boxinfo, section, word);
    // The reference page may lack the entry or be missing altogether. The fallback is then asked
    // of the object or the box, whichever the section belongs to.
    if (s != QR_NONE && !description && object_refpage_get_fallback_dictionary_item) {
      t_object *owner = ofObject ? jbox_get_object(t->box) : t->box;
      t_dictionary *item = object_refpage_get_fallback_dictionary_item(owner, section, word);
      if (item) dictionary_getstring(item, syms().description, &description);
    }
  }
  if (description) {
    if (jclue_writetext) jclue_writetext(0, word->s_name, description);
  } else if (jclue_clear) {
    jclue_clear();
  }
}

// ---- The menu and the choice ----------------------------------------------------------------------

void jbox_popup_setlook(t_jpopupmenu *menu) {
  if (!menu) return;
  t_symbol *family = preferences_getsym("system_fontname");
  t_jfont *font = jfont_create(family && family->s_name[0] ? family->s_name : "Arial", JGRAPHICS_SLANT_NORMAL,
                               JGRAPHICS_WEIGHT_BOLD, 11.5);
  jpopupmenu_setfont(menu, font);
  jfont_destroy(font);
  const t_jrgba text = {61 / 255.0, 53 / 255.0, 53 / 255.0, 1},
                bg = {244 / 255.0, 251 / 255.0, 215 / 255.0, 1},
                highlight = {216 / 255.0, 221 / 255.0, 192 / 255.0, 1};
  jpopupmenu_setcolors(menu, text, bg, text, highlight);
}

void jbox_quickref_show(t_object *box, t_object *view, t_atom_long flags, t_atom_long inlet) {
  t_object *object = box ? jbox_get_object(box) : nullptr;
  if (!object || !view) return;
  t_jpopupmenu *menu = jpopupmenu_create();
  jbox_popup_setlook(menu);
  t_jrgba header = {0.5, 0.5, 0.5, 1}, frozen = {57 / 255.0, 93 / 255.0, 157 / 255.0, 1};
  jpopupmenu_setheadercolor(menu, &header);

  Entries e = gather(box, object, flags);
  // Inlet 0 is the object itself; the others have an object of their own, which testdisabled asks
  // whether it takes a message.
  t_object *inletobject = inlet == 0 ? object : static_cast<t_object *>(inlet_nth(object, inlet));
  auto *methods = static_cast<t_hashtab *>(class_extra_lookup(object_class(object), syms().methods));
  for (t_atom_long i = 0; i < e.track.total; ++i) {
    t_symbol *entry = e.list[static_cast<size_t>(i)];
    if (!entry || !entry->s_name[0]) {
      // A separator uses up its index although it gets no id, so the ids of later items still
      // match the list.
      jpopupmenu_addseperator(menu);
      continue;
    }
    if (is_header(entry)) {
      jpopupmenu_addheader(menu, entry->s_name);
      continue;
    }
    std::string text;
    const bool isFrozen = jbox_quickref_testfrozen(box, object, i, entry, &e.track, text) != 0;
    const t_atom_long disabled =
        jbox_quickref_testdisabled(box, object, i, entry, &e.track, inletobject, inlet, methods);
    jpopupmenu_additem(menu, i + 1, isFrozen ? text.c_str() : entry->s_name, isFrozen ? &frozen : nullptr, 0,
                       disabled, nullptr);
  }
  const t_atom_long total = e.track.total;
  jpopupmenu_addheader(menu, "Actions:");
  t_symbol *description = object_attr_getsym(box, syms().description);
  // Without a description the actions are not added, and the ids from total + 1 on cannot be
  // chosen.
  if (description && description->s_name[0]) {
    const std::string quoted = std::string("\"") + description->s_name + "\"";
    const std::string actions[] = {"Open " + quoted + " Help File", "Open " + quoted + " Reference",
                                   "Search for " + quoted + " in FileBrowser", "Send Message..."};
    for (t_atom_long i = 0; i < 4; ++i)
      jpopupmenu_additem(menu, total + 1 + i, actions[i].c_str(), nullptr, 0, 0, nullptr);
  }

  jpopupmenu_setitemcallback(jbox_quickref_itemtrack, &e.track);
  const t_atom_long chosen = jpopupmenu_popup_abovebox(menu, box, view, 0, 0);
  // The callback holds a pointer to e.track and reads its information, so it is removed before the
  // two dictionaries are freed and before e goes out of scope.
  jpopupmenu_setitemcallback(nullptr, nullptr);
  if (jclue_clear) jclue_clear();
  jpopupmenu_destroy(menu);
  if (e.track.boxinfo) object_free(e.track.boxinfo);
  if (e.track.objinfo) object_free(e.track.objinfo);

  // The word comes from the list and not from the item's text, which for a frozen attribute also
  // has the value. An id of 0, when nothing was chosen, matches no branch.
  if (chosen >= 1 && chosen <= total) {
    if (t_symbol *word = first_word(e.list[static_cast<size_t>(chosen - 1)]->s_name))
      jbox_quickref_makeobject(box, view, inlet, word);
  } else if (chosen == total + 1) {
    typed(box, syms().help);
  } else if (chosen == total + 2) {
    typed(box, syms().reference);
  } else if (chosen == total + 3) {
    t_object *app = syms().yol->s_thing;
    const std::string query = std::string("ezquery name contains ") + object_classname(object)->s_name;
    if (app)
      typed(app, syms().newfilebrowser, {sym_atom(syms().default_query), sym_atom(gensym(query.c_str()))});
  } else if (chosen == total + 4) {
    typed(view, syms().sendboxmsg, {obj_atom(box)});
  }
}

t_object *jbox_quickref_makeobject(t_object *box, t_object *view, t_atom_long inlet, t_symbol *name) {
  t_object *object = box ? jbox_get_object(box) : nullptr;
  if (!object || !name) return nullptr;
  t_rect r{};
  jbox_get_rect_for_view(box, view, &r);
  double x = r.x;
  if (inlet > 0) {
    // The new box lines up with the inlet but never starts left of the target box. With the box at
    // x 100, the inlet mark at 40 and an inset of 5, x is 135; a mark at 3 would give 98 and is
    // raised to 100.
    t_rect mark{};
    if (jbox_ioplacement(reinterpret_cast<t_jbox *>(box), reinterpret_cast<struct _patcherview *>(view),
                         inlet, &mark, nullptr, 0) == YOL_ERR_NONE)
      x = std::max(r.x, r.x + mark.x - object_attr_getfloat(jbox_get_patcher(box), syms().inletinset));
  }
  const double y = r.y - kControlAbove;

  const char *control = name == syms().bang       ? "button"
                        : name == syms().intsym   ? "number"
                        : name == syms().floatsym ? "flonum"
                                                  : nullptr;
  std::string text;
  t_dictionary *d = nullptr;
  if (control) {
    d = dictionary_sprintf("@yolclass %s @patching_position %.6f %.6f", control, x, y);
  } else {
    text = message_text(box, object, name);
    d = dictionary_sprintf("@yolclass message @patching_position %.6f %.6f", x, y);
    // The text is added as a string of its own and kept out of the format that dictionary_sprintf
    // parses, so spaces or "@" in it stay plain text.
    if (d) dictionary_appendstring(d, gensym("text"), text.c_str());
  }
  // One undo step takes back the box and its cord.
  t_object *c = jpatcher_get_controller(jbox_get_patcher(box));
  if (!c) {
    if (d) object_free(d);
    return nullptr;
  }
  jpatchercontroller_begintransaction(c, "Insert Object");
  // The old selection is cleared in both cases. A control is left selected, while a message box is
  // opened for editing below.
  t_object *made =
      create_box(c, view, d, JPATCHERCONTROLLER_CLEAR | (control ? JPATCHERCONTROLLER_SELECT : 0));
  if (made) connect(c, made, box, inlet);
  jpatchercontroller_endtransaction(c);
  if (!made || control) return made;

  // Typing goes on in the new message box, its first "$" argument selected.
  object_method(view, syms().begineditbox, made);
  const auto length = static_cast<t_atom_long>(text.size());
  typed(view, syms().caret, {long_atom(length)});
  const size_t dollar = text.find(" $");
  if (dollar != std::string::npos) {
    // Skips the space that was searched for along with the "$". In "set $1" the match is at 3, so
    // the selection starts at 4 and is 2 long, up to the end of the text.
    const auto from = static_cast<t_atom_long>(dollar + 1);
    typed(view, syms().region, {long_atom(from), long_atom(length - from)});
  }
  return made;
}

// ---- The box component -----------------------------------------------------------------------------

void BoxComponent::showInletMenu(int inlet, bool alt) {
  // With alt the flags are 3: the box's own entries and the unsettable attributes are listed too.
  // Without a patcher component the view is null, and the call does nothing.
  jbox_quickref_show(box_, pc_ ? pc_->getPatcherView() : nullptr, alt ? 3 : 0, inlet);
}
