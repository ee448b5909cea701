// The inspector window of one client object (class "singleinspector", one per client): made with the
// client as argument, shaped by the client's answers ("inspector_rect", "inspector_title", ...),
// with the commands the client enables. Rectangles, chosen tabs and column widths are remembered per
// client or per class until the program quits; a client's rectangle under the name the client is
// registered by (the window registers it when needed), so that an object made later where a freed
// client was, which has no such name, does not take it.
#include <cstring>
#include <map>
#include <utility>

#include "obj/selectorcall.h"
#include "tools/inspector/inspector_internal.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jfontpanel.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"

namespace {

// The object header comes first, so a pointer to the window is also a t_object pointer, which O()
// relies on. singleinspector_notify clears the pointers to the parts as they go, so code that uses
// one has to test it.
struct t_singleinspector {
  t_object ob;
  // Null once the client has been freed, and the messages and commands below test for that.
  t_object *client;   // "inspectee"
  t_object *patcher;  // "inspector_patcher"
  t_object *inspector;
  t_object *tabbox;
  t_symbol *category;
  // Owned by the window and released in singleinspector_free; it holds just the one client.
  t_objectlist *clientlist;
  // Starts at 22 and may be changed by the client's "inspector_tabheight"; it is used again
  // whenever the inspector box changes size.
  double tabheight;
  t_symbol *fontattr[3];  // the client's font attributes: name, size, face (null: none)
  t_symbol *fontname;     // the window's font, copied from the client
  double fontsize;
  t_atom_long fontface;
};

using RectKey = std::pair<t_symbol *, t_symbol *>;  // the client's namespace and registered name

t_class *s_class = nullptr;
// Holds one window per client and owns neither. An entry has to go before its window does, which
// forget_client sees to.
std::map<t_object *, t_singleinspector *> s_clients;  // client -> window
// Entries are overwritten but not erased, so a rectangle outlasts both the window and the client.
std::map<RectKey, t_rect> s_rects;                    // client -> saved rectangle
std::map<t_symbol *, t_symbol *> s_tabs;              // class name -> chosen tab
// Owns its dictionaries: m_patcherview_invis frees the old one when it stores a new one.
std::map<t_symbol *, t_dictionary *> s_widths;        // class name -> column widths

t_object *O(void *x) { return static_cast<t_object *>(x); }

// Tests the kind of object before the cast, so callers get null both when the box has gone and
// when it is something else.
t_jinspector *box_of(t_singleinspector *x) {
  return x->inspector && is_inspector(x->inspector) ? reinterpret_cast<t_jinspector *>(x->inspector)
                                                    : nullptr;
}

t_symbol *attr_name(void *attr) {
  return attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
}

// Asks the client a question it may answer (a method of that name), with pointer arguments.
template <typename... A>
bool ask(t_object *client, const char *question, A... args) {
  // The method is looked up first, so a client without it leaves the caller's variables alone.
  // That is why callers fill in their defaults before asking. A true result says only that the
  // method exists, not that it wrote anything.
  method m = client ? zgetfn(client, gensym(question)) : nullptr;
  if (!m) return false;
  object_method(client, gensym(question), args...);
  return true;
}

t_object *first_view(t_singleinspector *x) {
  return x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
}

// Serves a new window and one asked for again. The view is fetched after "vis" is sent, and takes
// the window as its owner only if there is one.
void show(t_singleinspector *x) {
  if (!x->patcher) return;
  object_method(x->patcher, gensym("vis"));
  if (t_object *v = first_view(x)) object_attr_setobj(v, gensym("owner"), O(x));
}

// The key of a client's rectangle: where it is registered (false when it is not).
bool rect_key(t_object *client, RectKey *key) {
  t_symbol *ns = nullptr, *name = nullptr;
  if (!client || object_findregisteredbyptr(&ns, &name, client) != YOL_ERR_NONE || !ns || !name) return false;
  *key = {ns, name};
  return true;
}

// When the view gives no place, or the client is not registered, nothing is stored and an earlier
// rectangle stays as it was.
void save_rect(t_singleinspector *x) {
  t_rect r{};
  RectKey key;
  if (toolwindow_viewplace(first_view(x), &r) && rect_key(x->client, &key)) s_rects[key] = r;
}

// The client's font into the window (and the font panel's record of it).
void copy_font(t_singleinspector *x) {
  // A client that named no font attribute leaves the window's font and the font panel's record
  // untouched.
  if (!x->client || !x->fontattr[0]) return;
  t_symbol *name = object_attr_getsym(x->client, x->fontattr[0]);
  // An empty name is ignored, so the window keeps the last usable one; size and face are taken as
  // they come.
  if (name && name->s_name[0]) x->fontname = name;
  if (x->fontattr[1]) x->fontsize = object_attr_getfloat(x->client, x->fontattr[1]);
  if (x->fontattr[2]) x->fontface = object_attr_getlong(x->client, x->fontattr[2]);
  if (x->fontname) fontpanel_clientwindow_setfontinfo(O(x), x->fontname, x->fontsize, x->fontface);
}

// The second test keeps a window from removing an entry that belongs to another one. It does no
// harm to call this twice: after the client has gone the key is null, and null is never entered
// because singleinspector_new refuses it.
void forget_client(t_singleinspector *x) {
  auto it = s_clients.find(x->client);
  if (it != s_clients.end() && it->second == x) s_clients.erase(it);
}

// The map entry goes first because it is found through x->client. When the client went first,
// singleinspector_notify has already detached both ways and cleared the pointer, so the detaching
// is skipped.
void singleinspector_free(t_singleinspector *x) {
  forget_client(x);
  if (x->client) {
    object_detach_byptr(x, x->client);
    // The subscription runs both ways: the window hears the client's attribute changes, and the
    // client hears "inspectorchange" from the window. Both have to be undone.
    object_detach_byptr(x->client, x);
  }
  toolwindow_letgo(O(x), {&x->tabbox, &x->inspector});
  toolwindow_free(O(x), &x->patcher, {});
  if (x->clientlist) object_free(x->clientlist);
  x->clientlist = nullptr;
}

t_yol_err singleinspector_notify(t_singleinspector *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  auto *from = static_cast<t_object *>(sender);
  // Null for every message but "attr_modified", so the attribute tests further down all fail for
  // the others.
  t_symbol *attr = msg == gensym("attr_modified") ? attr_name(data) : nullptr;
  if (msg == gensym("free")) {
    if (from == x->inspector) {
      x->inspector = nullptr;
    } else if (from == x->tabbox) {
      x->tabbox = nullptr;
    } else if (from == x->patcher) {
      // The rectangle is read through x->patcher, so it has to be saved before
      // toolwindow_patchergone lets go of the patcher.
      save_rect(x);
      toolwindow_patchergone(O(x), &x->patcher, {&x->tabbox, &x->inspector});
      object_free(x);
    } else if (from == x->client) {
      // Both save_rect and forget_client look things up through x->client, so it is cleared only
      // after them. Clearing it before object_free keeps singleinspector_free from detaching a
      // second time.
      save_rect(x);
      object_detach_byptr(x, x->client);
      object_detach_byptr(x->client, x);
      forget_client(x);
      x->client = nullptr;
      object_free(x);
    }
    // Two of the branches above have freed x, so nothing may touch it after them.
    return 0;
  }
  if (from == x->tabbox && attr == gensym("activetab")) {
    if (t_symbol *name = inspector_activetabname(x->tabbox)) {
      x->category = name;
      // Kept by class, so the next window on any client of this class opens on the same tab.
      s_tabs[object_classname(x->client)] = name;
      if (t_jinspector *box = box_of(x)) inspector_selectcategory(box, name);
    }
  } else if (from == x->inspector && (attr == gensym("patching_size") || attr == gensym("patching_rect"))) {
    inspector_resizetab(x->tabbox, x->inspector, x->tabheight);
  } else if (from == x->client && attr) {
    // Runs for a change to any attribute of the client, not just a font one, since the client may
    // keep its font under names of its own.
    copy_font(x);
    const bool fontattr =
        attr == gensym("fontname") || attr == gensym("fontsize") || attr == gensym("fontface");
    // True when the client keeps its font name under another attribute. If that is "labelfont" and
    // "fontsize" changes, the "fontsize" row is redrawn; a change to "labelfont" itself redraws
    // nothing here.
    const bool othernames = x->fontattr[0] && x->fontattr[0] != gensym("fontname");
    if (fontattr && othernames)
      if (t_jinspector *box = box_of(x))
        if (t_attreditor *row = inspector_row(box, attr, false)) jdataview_redrawrow(box->dv, row);
  }
  return 0;
}

void *singleinspector_new(t_object *client) {
  jinspector_initclass();
  if (!client || client->o_magic != OB_MAGIC || !s_class) return nullptr;
  // A client has at most one window: asking again shows the existing one and returns it.
  auto found = s_clients.find(client);
  if (found != s_clients.end()) {
    show(found->second);
    return found->second;
  }
  auto *x = static_cast<t_singleinspector *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->client = client;
  x->tabheight = 22.0;
  x->category = gensym("All");
  x->fontsize = 12;
  // This registers the client if it has no name yet, so it must come before rect_key below, which
  // finds only registered objects.
  object_attach_byptr_register(x, client, CLASS_NOBOX);
  // The window needs a registration of its own before the client can be attached to it on the next
  // line.
  object_register(CLASS_NOBOX, symbol_unique(), x);
  object_attach_byptr(client, x);
  // The rectangle: the one kept for the client, else the client's answer.
  t_rect r{0, 0, 0, 0};
  RectKey key;
  // An unregistered client has no key and is treated like one with nothing kept.
  auto kept = rect_key(client, &key) ? s_rects.find(key) : s_rects.end();
  if (kept != s_rects.end()) {
    r = kept->second;
  } else {
    // A client answers into four numbers, or into one rectangle at the first (the patcher does).
    ask(client, "inspector_rect", &r.x, &r.y, &r.width, &r.height);
    // Zero counts as not answered, number by number: an answer of x 0, y 50, width 0, height 250
    // becomes 100, 50, 300, 250. A kept rectangle skips these defaults.
    if (r.width == 0) r.width = 300;
    if (r.height == 0) r.height = 400;
    if (r.x == 0) r.x = 100;
    if (r.y == 0) r.y = 100;
    if (!toolwindow_isplace(r)) r = t_rect{100, 100, 300, 400};  // no place a window may take
  }
  t_symbol *toolbar = gensym("");
  ask(client, "inspector_toolbarid", &toolbar);
  x->patcher = inspector_makepatcher(O(x), r, toolbar);
  // Asked before the inspector and the tabs are made, because both are laid out with this height.
  ask(client, "inspector_tabheight", &x->tabheight);
  // An opaque light grey, of which the client may overwrite any component.
  double c[4] = {0.95, 0.95, 0.95, 1.0};
  ask(client, "inspector_color", c, c + 1, c + 2, c + 3);
  // A local copy, so that its address can serve as an array of one object for the two calls that
  // take a list.
  t_object *one = client;
  x->inspector =
      inspector_makeinspector(O(x), x->patcher, 1, &one, t_jrgba{c[0], c[1], c[2], c[3]}, x->tabheight, 0);
  x->clientlist = objectlist_new(1, &one);
  if (t_jinspector *box = box_of(x)) {
    // The client gets the box before the tabs are built from it.
    ask(client, "inspector_editor", O(box));
    object_attr_setchar(box, gensym("objtype"), 0);
    t_symbol *clue = nullptr;
    // Having the method is not enough: the client must also have written a name that is not empty.
    if (ask(client, "inspector_clueclass", &clue) && clue && clue->s_name[0]) {
      object_attr_setsym(box, gensym("clueclass"), clue);
      object_attr_setchar(box, gensym("cluelookupattr"), 1);
    }
    bool objecttabs = false;
    // Besides making the tabs this reports whether there are object tabs, which decides the tab
    // chosen when none is remembered for the class: the second with them, the first without.
    x->tabbox = inspector_maketab(O(x), x->patcher, box, x->tabheight, &objecttabs);
    box->changelistener = O(x);
    if (x->tabbox) {
      // Attached before a tab is chosen, so that the change of "activetab" can reach
      // singleinspector_notify, which records the category.
      object_attach_byptr_register(x, x->tabbox, CLASS_BOX);
      auto tab = s_tabs.find(object_classname(client));
      if (tab != s_tabs.end())
        inspector_selecttabname(x->tabbox, tab->second);
      else
        inspector_selecttabindex(x->tabbox, objecttabs ? 1 : 0);
    }
  }
  // The title comes back through the pointer; a patcher answers it as its result instead.
  t_symbol *title = nullptr;
  if (zgetfn(client, gensym("inspector_title"))) {
    void *result = object_method(client, gensym("inspector_title"), &title);
    if (!title && result && object_classname(client) == gensym("jpatcher"))
      title = static_cast<t_symbol *>(result);
  }
  if (title && x->patcher) jpatcher_settitle(reinterpret_cast<t_jpatcher *>(x->patcher), title);
  show(x);
  // Column widths go by class, like the tabs: they come from the last window on a client of this
  // class that was hidden.
  auto widths = s_widths.find(object_classname(client));
  if (widths != s_widths.end() && box_of(x)) jdataview_restorecolumnwidths(box_of(x)->dv, widths->second);
  // A client that does not answer leaves all three null, and copy_font then returns at once.
  ask(client, "inspector_fontattr", x->fontattr, x->fontattr + 1, x->fontattr + 2);
  copy_font(x);
  // From here on a further request for this client finds this window.
  s_clients[client] = x;
  return x;
}

// ---- Messages ----

void m_patcherview_invis(t_singleinspector *x, t_object *) {
  t_jinspector *box = box_of(x);
  if (!box || !x->client) return;
  t_symbol *cls = object_classname(x->client);
  t_dictionary *d = nullptr;
  // Hands back a dictionary that becomes ours, and the map takes it over below.
  jdataview_savecolumnwidths(box->dv, &d);
  if (!d) return;
  auto it = s_widths.find(cls);
  // The replaced dictionary has no other owner, so it would leak without this.
  if (it != s_widths.end() && it->second) object_free(it->second);
  s_widths[cls] = d;
  save_rect(x);
}

// The reverse of copy_font: the font panel's choice goes to the client, but only into the
// attributes it named. An empty name or a size of 0 is not passed on. The face is, because 0 is a
// real face, the plain one.
void m_fontinfochanged(t_singleinspector *x) {
  if (!x->client || !x->fontattr[0]) return;
  t_symbol *name = nullptr;
  double size = 0;
  t_atom_long face = 0;
  fontpanel_clientwindow_getfontinfo(O(x), &name, &size, &face);
  if (name && name->s_name[0]) object_attr_setsym(x->client, x->fontattr[0], name);
  if (size != 0 && x->fontattr[1]) object_attr_setfloat(x->client, x->fontattr[1], size);
  if (x->fontattr[2]) object_attr_setlong(x->client, x->fontattr[2], face);
}

// The window is its own font view, and the font panel's record is kept on the same object.
t_object *m_getfontview(t_singleinspector *x) { return O(x); }

// A value set in the window: the client, subscribed to the window, hears which attribute.
void m_inspectorchange(t_singleinspector *x, t_symbol *name) {
  object_notify(O(x), gensym("inspectorchange"), name);
}

void m_updatelookandfeel(t_singleinspector *x) {
  if (!x->tabbox) return;
  t_symbol *font = preferences_getsym("system_fontname");
  // Arial is used when the preference is missing or empty.
  object_attr_setsym(x->tabbox, gensym("fontname"), font && font->s_name[0] ? font : gensym("Arial"));
}

// ---- Commands ----

t_attreditor *selected(t_singleinspector *x) {
  t_jinspector *box = box_of(x);
  return box ? inspector_selectedrow(box) : nullptr;
}

// Answers 0 when there is no client or no such method, so a command stays disabled unless the
// client enables it. Both arguments are always passed, as null when the caller gives none, and the
// pointer result is read as a number.
t_atom_long client_answer(t_singleinspector *x, const char *question, void *arg1 = nullptr,
                          void *arg2 = nullptr) {
  method m = x->client ? zgetfn(x->client, gensym(question)) : nullptr;
  if (!m) return 0;
  return static_cast<t_atom_long>(
      reinterpret_cast<t_ptr_int>(object_method(x->client, gensym(question), arg1, arg2)));
}

void *en_addattr(t_singleinspector *x, t_symbol *) { return toolwindow_answer(client_answer(x, "addattr_enable") != 0); }
// Without a selected row the client is not asked at all.
void *en_removeattr(t_singleinspector *x, t_symbol *) {
  t_attreditor *row = selected(x);
  return toolwindow_answer(row && client_answer(x, "removeattr_enable", row->name) != 0);
}
// The client is asked even when no row is selected, and then gets null for the attribute name.
void *en_clientcommand(t_singleinspector *x, t_symbol *name) {
  t_attreditor *row = selected(x);
  return toolwindow_answer(client_answer(x, "command_enable", name, row ? row->name : nullptr) != 0);
}
// Only a patcher has a view to send undo and redo to; for any other client both stay disabled.
t_object *client_view(t_singleinspector *x) {
  return x->client && object_classname(x->client) == gensym("jpatcher") ? jpatcher_get_firstview(x->client)
                                                                        : nullptr;
}
void *en_undo(t_singleinspector *x, t_symbol *name) {
  t_object *v = client_view(x);
  return toolwindow_answer(v && object_method(v, gensym("updatecommand"), name) != nullptr);
}

void cmd_addattr(t_singleinspector *x, t_symbol *, void *, void *, void *) {
  if (!x->client || !zgetfn(x->client, gensym("addattr"))) return;
  t_atom rv;
  // Starts as a long, so a client that sets no result is not mistaken for one that answered the
  // new attribute's name.
  atom_setlong(&rv, 0);
  object_method_typed(x->client, gensym("addattr"), 0, nullptr, &rv);
  if (atom_gettype(&rv) == A_SYM)
    if (t_jinspector *box = box_of(x)) object_method(box, gensym("attr_added"), atom_getsym(&rv));
}
void cmd_removeattr(t_singleinspector *x, t_symbol *, void *, void *, void *) {
  t_attreditor *row = selected(x);
  if (!row || !x->client || !zgetfn(x->client, gensym("removeattr"))) return;
  // Taken before the send, so that the row is not read again after the client has removed its
  // attribute.
  t_symbol *name = row->name;
  t_atom a, rv;
  atom_setsym(&a, name);
  atom_setlong(&rv, 0);
  object_method_typed(x->client, gensym("removeattr"), 1, &a, &rv);
  // Only a long of exactly 1 counts as removed; otherwise the box is not told and keeps its row.
  if (atom_gettype(&rv) == A_LONG && atom_getlong(&rv) == 1)
    if (t_jinspector *box = box_of(x)) object_method(box, gensym("attr_deleted"), name);
}
// The client's command, its result atom holding the selected row's name on entry (a typed send
// would clear it first, so a method taking a result atom is called directly).
void cmd_client(t_singleinspector *x, t_symbol *s, void *, void *, void *) {
  if (!x->client || !zgetfn(x->client, s)) return;
  t_attreditor *row = selected(x);
  t_atom rv;
  atom_setsym(&rv, row ? row->name : gensym(""));
  t_messlist *m = class_mess(object_class(x->client), s);
  // A method whose first argument type is A_GIMMEBACK takes the result atom as its last parameter,
  // so it is called with that signature.
  if (m && m->m_fun && static_cast<unsigned char>(m->m_type[0]) == A_GIMMEBACK) {
    using BackFn = t_yol_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *, t_atom *);
    selector_call<BackFn>(m->m_fun, x->client, s, 0, static_cast<t_atom *>(nullptr), &rv);
  } else {
    object_method_typed(x->client, s, 0, nullptr, &rv);
  }
}
void cmd_toview(t_singleinspector *x, t_symbol *s, void *, void *, void *) {
  if (t_object *v = client_view(x)) object_method_typed(v, s, 0, nullptr, nullptr);
}

// Commands that share a handler are told apart by the symbol it receives, which is passed on to
// the client or its view unchanged.
void add_commands(t_class *c) {
  inspector_addcommands(c, {
                               {"addattr_single", yol_method(cmd_addattr), yol_method(en_addattr)},
                               {"removeattr_single", yol_method(cmd_removeattr), yol_method(en_removeattr)},
                               {"loadskin", yol_method(cmd_client), yol_method(en_clientcommand)},
                               {"saveskin", yol_method(cmd_client), yol_method(en_clientcommand)},
                               {"listpaths", yol_method(cmd_client), yol_method(en_clientcommand)},
                               {"defaultdefaults", yol_method(cmd_client), yol_method(en_clientcommand)},
                               {"undo", yol_method(cmd_toview), yol_method(en_undo)},
                               {"redo", yol_method(cmd_toview), yol_method(en_undo)},
                           });
}

}  // namespace

void singleinspector_initclass() {
  if (s_class) return;
  t_class *c = class_new("singleinspector", yol_method(singleinspector_new), yol_method(singleinspector_free),
                         sizeof(t_singleinspector), nullptr, A_CANT, 0);
  class_addmethod(c, yol_method(singleinspector_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(m_patcherview_invis), "patcherview_invis", A_CANT, 0);
  class_addmethod(c, yol_method(m_fontinfochanged), "fontinfochanged", A_CANT, 0);
  class_addmethod(c, yol_method(m_getfontview), "getfontview", A_CANT, 0);
  class_addmethod(c, yol_method(m_inspectorchange), "inspectorchange", A_CANT, 0);
  class_addmethod(c, yol_method(m_updatelookandfeel), "updatelookandfeel", 0);
  class_addattr(
      c, attr_offset_new("inspectee", gensym("object"), ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER, nullptr,
                         nullptr, static_cast<t_ptr_int>(offsetof(t_singleinspector, client))));
  // Readable, but closed to setting from code and from users alike.
  class_addattr(
      c, attr_offset_new("inspector_patcher", gensym("object"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER,
                         nullptr, nullptr, static_cast<t_ptr_int>(offsetof(t_singleinspector, patcher))));
  add_commands(c);
  fontpanel_clientwindow_initclass(c);
  class_register(CLASS_NOBOX, c);
  // Set last, so singleinspector_new returns null until the class is complete.
  s_class = c;
}
