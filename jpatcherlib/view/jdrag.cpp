// The drag object: its items and drop actions, the table of live drags that the toolkit's
// description text names, the drop and the boxes a receiver makes at the drop point.
#include "yol/jdrag.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "obj/strings_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpopupmenu.h"
#include "yol/jgraphics_utils.h"
#include "yol/jgraphics_utils_juce.h"

namespace {

// Also the sign that all three classes are registered: jdrag_initclass returns at once when it is
// set.
t_class *s_jdrag_class = nullptr;
t_class *s_dragitem_class = nullptr;
t_class *s_dropaction_class = nullptr;

constexpr size_t kDescriptionSize = 2048;
constexpr char kTokenPrefix[] = "jdrag:";

// ---- The live drags, by token. A token is never given twice, so text kept from a drag that is
// gone names nothing.
struct Live {
  // The pointers are not owned. jdrag_new enters a drag and jdrag_free removes it, so a token
  // found here leads to a drag that still exists.
  std::unordered_map<unsigned long long, t_jdrag *> byToken;
  // Starts at 1, so 0 is never a token; jdrag_fromstring relies on this when it rejects a leading
  // zero.
  unsigned long long next = 1;
};
Live &live() {
  static Live l;
  return l;
}

t_dragitem *item_at(t_jdrag *x, t_atom_long index) {
  if (!x || index < 0) return nullptr;
  return static_cast<t_dragitem *>(linklist_getindex(x->d_items, index));
}

t_symbol *item_name(t_jdrag *x, t_atom_long index) {
  t_dragitem *item = item_at(x, index);
  if (!item || !item->i_object) return nullptr;
  // The name is asked of the object each time and not stored in the item, so it follows a change
  // of name during the drag.
  return static_cast<t_symbol *>(object_method(item->i_object, gensym("getname")));
}

// Nothing to release: the item refers to its object without owning it.
void dragitem_free(t_dragitem *) {}

// The description is the action's own copy. The receiver, message and argument belong to others
// and stay untouched.
void dropaction_free(t_dropaction *a) {
  if (a->a_description) sysmem_freeptr(a->a_description);
  a->a_description = nullptr;
}

void *jdrag_alloc() { return jdrag_new(); }

void jdrag_m_setglobalcoords(t_jdrag *x, t_atom_long gx, t_atom_long gy) { jdrag_setglobalcoords(x, gx, gy); }
t_atom_long jdrag_m_matchdragrole(t_jdrag *x, t_symbol *role, t_atom_long flags) {
  return jdrag_matchdragrole(x, role, flags);
}
t_object *jdrag_m_getobject(t_jdrag *x, t_atom_long index) { return jdrag_getobject(x, index); }

// The description with its first "%s" (if any) replaced by the name; nothing else is read.
std::string menu_text(const char *description, const char *name) {
  std::string s = description ? description : "";
  const size_t at = s.find("%s");
  // The description is searched as text and never used as a format, so other percent signs in it
  // do no harm. "Read %s now" with the name "a" gives "Read a now".
  if (at != std::string::npos) s.replace(at, 2, name ? name : "");
  return s;
}

// Which action a drop applies: the first; with Option the second of two, or the one chosen from
// the menu of three or more at the drop's screen point (-1 when it is dismissed).
t_atom_long chosen_action(t_jdrag *x) {
  const t_atom_long n = jdrag_actioncount(x);
  if (n == 0 || !(jkeyboard_getcurrentmodifiers() & 8)) return 0;
  if (n == 2) return 1;
  if (n < 2) return 0;
  // The first item's name stands for the whole drag in the menu, even when several items are
  // dropped.
  t_symbol *name = item_name(x, 0);
  t_jpopupmenu *menu = jpopupmenu_create();
  if (!menu) return -1;
  // Its own look-and-feel: the shared one stays as it is for every other menu.
  jpopupmenu_lookandfeel(menu).setColour(juce::PopupMenu::backgroundColourId, juce::Colours::lightyellow);
  for (t_atom_long i = 0; i < n; ++i)
    jpopupmenu_additem(menu, i + 1,
                       menu_text(jdrag_getaction(x, i)->a_description, name ? name->s_name : nullptr).c_str(),
                       nullptr, 0, 0, nullptr);
  const t_pt at = {static_cast<double>(x->d_globalx), static_cast<double>(x->d_globaly)};
  const t_atom_long id = jpopupmenu_popup(menu, at, 0);
  jpopupmenu_destroy(menu);
  // Menu ids start at 1 because 0 means dismissed. Choosing the third item gives index 2, and a
  // dismissal gives -1, for which jdrag_getaction returns null, so the drop ends without a
  // message.
  return id - 1;
}

}  // namespace

YOL_BEGIN_C

void jdrag_initclass(void) {
  // May be called any number of times; jdrag_new calls it before each allocation, so no separate
  // setup is needed.
  if (s_jdrag_class) return;
  t_class *c =
      class_new("jdrag", yol_method(jdrag_alloc), yol_method(jdrag_free), sizeof(t_jdrag), nullptr, 0);
  class_addmethod(c, yol_method(jdrag_m_setglobalcoords), "setglobalcoords", A_LONG, A_LONG, 0);
  class_addmethod(c, yol_method(jdrag_m_matchdragrole), "matchdragrole", A_CANT, 0);
  class_addmethod(c, yol_method(jdrag_m_getobject), "getobject", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_jdrag_class = c;

  c = class_new("dragitem", nullptr, yol_method(dragitem_free), sizeof(t_dragitem), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  s_dragitem_class = c;

  c = class_new("dropaction", nullptr, yol_method(dropaction_free), sizeof(t_dropaction), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  s_dropaction_class = c;
}

t_jdrag *jdrag_new(void) {
  jdrag_initclass();
  auto *x = static_cast<t_jdrag *>(object_alloc(s_jdrag_class));
  if (!x) return nullptr;
  x->d_items = linklist_new();
  x->d_actions = linklist_new();
  x->d_source = nullptr;
  x->d_globalx = x->d_globaly = 0;
  x->d_dropx = x->d_dropy = 0;
  x->d_selectdropped = 0;
  x->d_boxlocation = nullptr;
  Live &l = live();
  // The drag enters the table with its token as the last step, after all its fields have been set.
  x->d_token = l.next++;
  l.byToken[x->d_token] = x;
  return x;
}

// The class's free function: object_free(drag) ends it.
void jdrag_free(t_jdrag *x) {
  if (!x) return;
  // Leaves the table first, so that text naming this drag finds nothing while its lists are being
  // freed.
  live().byToken.erase(x->d_token);
  if (x->d_items) object_free(x->d_items);
  if (x->d_actions) object_free(x->d_actions);
  x->d_items = x->d_actions = nullptr;
}

void jdrag_addsource(t_jdrag *x, t_object *object, t_jdrag_componentfn fn) {
  if (!x) return;
  auto *item = static_cast<t_dragitem *>(object_alloc(s_dragitem_class));
  if (!item) return;
  // The object is kept as given, and may be null; the code that reads items checks for that.
  item->i_object = object;
  item->i_componentfn = fn;
  linklist_append(x->d_items, item);
}

t_atom_long jdrag_itemcount(t_jdrag *x) { return x ? linklist_getsize(x->d_items) : 0; }

t_object *jdrag_getobject(t_jdrag *x, t_atom_long index) {
  t_dragitem *item = item_at(x, index);
  return item ? item->i_object : nullptr;
}

const char *jdrag_getitemstring(t_jdrag *x, t_atom_long index, t_atom_long quote, t_atom_long max) {
  // One buffer serves all calls, and the next call overwrites the result. Copy it before asking
  // for another, as jdrag_box_add does. A missing item or name gives an empty string, never null.
  static char buffer[kDescriptionSize];
  buffer[0] = '\0';
  t_symbol *name = item_name(x, index);
  if (!name) return buffer;
  if (quote) {
    // max counts just when it is positive and smaller than the buffer; otherwise the buffer's size
    // is the limit. The unquoted form uses the full buffer.
    const t_ptr_size size =
        max > 0 && static_cast<size_t>(max) < sizeof buffer ? static_cast<t_ptr_size>(max) : sizeof buffer;
    quotestring_copy(name->s_name, buffer, 0, size);
  } else {
    strncpy_zero(buffer, name->s_name, sizeof buffer);
  }
  return buffer;
}

t_symbol *jdrag_getitemsymbol(t_jdrag *x, t_atom_long index) {
  t_symbol *name = item_name(x, index);
  if (!name) return gensym("");
  // Cuts the path down to the file's name. "Disk:/sub/demo" loses all up to the last slash, and
  // "Disk:demo", which has no slash, loses the part up to the colon. Both give "demo".
  const char *base = std::strrchr(name->s_name, '/');
  base = base ? base + 1 : name->s_name;
  if (const char *colon = std::strrchr(base, ':')) base = colon + 1;
  char file[kDescriptionSize];
  strncpy_zero(file, base, sizeof file);
  t_fourcc types[TYPELIST_MAXTYPES];
  short count = 0;
  typelist_make(types, TYPELIST_PATCHERS, &count);
  // Removes a suffix that belongs to one of the patcher file types.
  fileformat_stripsuffix(file, types, count);
  return gensym(file);
}

void jdrag_attribute_getnames(t_jdrag *x, t_atom_long *count, t_atom **atoms) {
  if (!count || !atoms) return;
  *count = 0;
  *atoms = nullptr;
  // The results were set to none above, so an empty drag or a failed allocation leaves the caller
  // with 0 and null. Otherwise the caller owns the array.
  const t_atom_long n = jdrag_itemcount(x);
  if (n == 0) return;
  auto *av = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
  if (!av) return;
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *name = item_name(x, i);
    // An item without a name still fills its place, so atom i always belongs to item i.
    atom_setsym(av + i, name ? name : gensym(""));
  }
  *count = n;
  *atoms = av;
}

t_atom_long jdrag_matchproperty(t_jdrag *x, t_symbol *attribute, t_atom *value, t_atom_long flags) {
  // Bit 1 of flags asks whether at least one item matches; without it all must. For items with
  // values a, a, b and the value a, the first form returns 1 at the first item and the second
  // returns 0 at the third.
  const bool any = (flags & 1) != 0;
  const t_atom_long n = jdrag_itemcount(x);
  // An empty drag matches nothing, even when all items are asked for.
  if (n == 0 || !attribute || !value) return 0;
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *object = jdrag_getobject(x, i);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object) object_attr_getvalueof(object, attribute, &ac, &av);
    // Just the first atom is compared. An item whose object is null or lacks the attribute counts
    // as not equal, and so fails the "all" form.
    const bool has = ac > 0 && av;
    const bool equal = has && atom_equal(av, value);
    if (av) sysmem_freeptr(av);
    if (any && equal) return 1;
    if (!any && !equal) return 0;
  }
  return any ? 0 : 1;
}

t_atom_long jdrag_matchdragrole(t_jdrag *x, t_symbol *role, t_atom_long flags) {
  t_atom a;
  atom_setsym(&a, role);
  return jdrag_matchproperty(x, gensym("dragrole"), &a, flags);
}

// ---- Drop actions

void jdrag_clearactions(t_jdrag *x) {
  if (!x) return;
  if (x->d_actions) object_free(x->d_actions);
  // An empty list takes the old one's place at once, so actions can be added straight away.
  x->d_actions = linklist_new();
}

t_atom_long jdrag_actioncount(t_jdrag *x) { return x ? linklist_getsize(x->d_actions) : 0; }

t_dropaction *jdrag_getaction(t_jdrag *x, t_atom_long index) {
  if (!x || index < 0) return nullptr;
  return static_cast<t_dropaction *>(linklist_getindex(x->d_actions, index));
}

// The order of the calls matters: the first action is the default of a drop, and the second is
// what Option gives when there are just two. The description is copied; object, message and arg
// are kept as pointers and must last as long as the action.
void jdrag_add(t_jdrag *x, t_object *object, t_symbol *message, const char *description, void *arg) {
  if (!x || !message) return;
  auto *a = static_cast<t_dropaction *>(object_alloc(s_dropaction_class));
  if (!a) return;
  a->a_drag = x;
  const char *text = description ? description : "";
  const size_t len = std::strlen(text);
  a->a_description = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
  if (a->a_description) std::memcpy(a->a_description, text, len + 1);
  a->a_message = message;
  a->a_object = object;
  a->a_arg = arg;
  linklist_append(x->d_actions, a);
}

namespace {
// The connect action of a box in an unlocked patcher.
void add_connect(t_jdrag *x, t_object *box, t_object *receiver, t_symbol *message, const std::string &item) {
  t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
  // A locked patcher cannot take a new cord, so the action is left out and the drop has one choice
  // fewer.
  if (!patcher || jpatcher_get_locked(patcher)) return;
  char description[kDescriptionSize];
  snprintf_zero(description, sizeof description, "Connect a message box containing '%s %s' to this object",
                message->s_name, item.c_str());
  jdrag_add(x, receiver, gensym("drag_jbox_connect"), description, message);
}
}  // namespace

void jdrag_box_add(t_jdrag *x, t_object *box, t_symbol *message) {
  if (!x || !box || !message) return;
  // Copied at once, because the result lies in a buffer that the next call reuses.
  const std::string item = jdrag_getitemstring(x, 0, 0, 0);
  char description[kDescriptionSize];
  snprintf_zero(description, sizeof description, "Read %s into this object (using message %s)", item.c_str(),
                message->s_name);
  jdrag_add(x, box, gensym("drag_jbox_message"), description, message);
  // Added after the reading action, so that a plain drop reads the item and Option can choose the
  // connection.
  add_connect(x, box, box, message, item);
}

void jdrag_object_add(t_jdrag *x, t_object *object, t_symbol *message) {
  if (!x || !object || !message) return;
  const std::string item = jdrag_getitemstring(x, 0, 0, 0);
  char description[kDescriptionSize];
  snprintf_zero(description, sizeof description, "Read %s into this object", item.c_str());
  jdrag_add(x, object, gensym("drag_newobj_message"), description, message);
  t_object *box = nullptr;
  // Finds the box that holds the object. An object without one gets the reading action alone. The
  // object, not the box, receives the connect message.
  object_obex_lookup(object, gensym("#B"), &box);
  if (box) add_connect(x, box, object, message, item);
}

void jdrag_process_drop(t_jdrag *x, t_object *receiver, t_object *view, t_symbol *, double x0, double y0) {
  if (!x) return;
  // Fractions are dropped: a drop at 12.9 is kept as 12. Boxes made by the receiver are placed
  // from these values.
  x->d_dropx = static_cast<t_atom_long>(x0);
  x->d_dropy = static_cast<t_atom_long>(y0);
  // Chosen once before the loop, so the menu opens at most once and the same index serves all
  // items.
  const t_atom_long index = chosen_action(x);
  const t_atom_long n = jdrag_itemcount(x);
  t_object *first = jdrag_getobject(x, 0);
  for (t_atom_long i = 0; i < n; ++i) {
    // The receiver may change the list: look the action up again for every item.
    t_dropaction *a = jdrag_getaction(x, index);
    if (!a || !receiver) return;
    // Set again for each item. The first item's object gets the address and may change the value,
    // and jdrag_createobject then reads it to decide whether the new box is selected.
    x->d_selectdropped = 1;
    if (first) object_method(first, gensym("selectdropped"), &x->d_selectdropped);
    // The receiver is called with the drag, the item's index, the view and the action's argument.
    // The index is widened to pointer size, because untyped method arguments travel as pointers.
    object_method(receiver, a->a_message, x, reinterpret_cast<void *>(static_cast<t_ptr_int>(i)), view,
                  a->a_arg);
  }
}

// ---- Where the drop goes

void jdrag_setglobalcoords(t_jdrag *x, t_atom_long gx, t_atom_long gy) {
  if (!x) return;
  x->d_globalx = gx;
  x->d_globaly = gy;
}

void jdrag_getlocation(t_jdrag *x, t_atom_long, double *px, double *py) {
  if (px) *px = x ? static_cast<double>(x->d_dropx) : 0.0;
  if (py) *py = x ? static_cast<double>(x->d_dropy) : 0.0;
}

void jdrag_setboxlocation(t_jdrag *x, t_object *box) {
  if (x) x->d_boxlocation = box;
}

// Takes over the dictionary: it is freed here when there is no drag or controller, and otherwise
// passed to the controller. The caller must not use it afterwards.
t_object *jdrag_createobject(t_jdrag *x, t_object *view, t_dictionary *box) {
  if (!box) return nullptr;
  t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!x || !controller) {
    object_free(box);
    return nullptr;
  }
  t_atom pos[2];
  const bool relative = x->d_boxlocation != nullptr;
  if (relative) {
    t_rect r = {};
    jbox_get_rect_for_view(x->d_boxlocation, view, &r);
    atom_setfloat(pos, r.x);
    atom_setfloat(pos + 1, r.y - 40.0);
    // The location serves one creation. A box at 100, 200 puts the new one at 100, 160, and the
    // next creation goes back to the drop point unless the location is set again.
    x->d_boxlocation = nullptr;
  } else {
    atom_setfloat(pos, static_cast<double>(x->d_dropx));
    atom_setfloat(pos + 1, static_cast<double>(x->d_dropy));
  }
  dictionary_appendatoms(box, gensym("patching_position"), 2, pos);
  t_atom_long flags = JPATCHERCONTROLLER_TOFRONT;
  if (x->d_selectdropped) flags |= JPATCHERCONTROLLER_SELECT;
  // Beside a given box the old selection is cleared first. At the drop point it is kept, so
  // several dropped items can end up selected together.
  if (relative) flags |= JPATCHERCONTROLLER_CLEAR;
  jpatchercontroller_setpatcherview(controller, view);
  t_object *made = jpatchercontroller_createobject(controller, box, flags);
  // The view was set for this creation alone, so the controller does not keep it for later work.
  jpatchercontroller_setpatcherview(controller, nullptr);
  return made;
}

t_object *jdrag_createnewobj(t_jdrag *x, t_object *view, const char *classname, const char *args) {
  t_dictionary *d = dictionary_sprintf("@yolclass newobj");
  if (!d) return nullptr;
  std::string text = classname ? classname : "";
  text += ' ';
  text += args ? args : "";
  // Added as a separate string so that "@" or spaces in the arguments are not parsed as further
  // keys.
  dictionary_appendstring(d, gensym("text"), text.c_str());
  return jdrag_createobject(x, view, d);
}

t_object *jdrag_createmessage(t_jdrag *x, t_object *view, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = dictionary_sprintf("@yolclass message");
  if (!d) return nullptr;
  std::string text = s ? s->s_name : "";
  text += ' ';
  char *atoms = nullptr;
  t_ptr_size size = 0;
  // The atoms are turned into text after the message name: "read" with the atom demo gives "read
  // demo". With no atoms, or when the conversion fails, the name stands alone.
  if (argc > 0 && argv && atom_gettext(argc, argv, &size, &atoms, 0) == 0 && atoms) text += atoms;
  if (atoms) sysmem_freeptr(atoms);
  dictionary_appendstring(d, gensym("text"), text.c_str());
  return jdrag_createobject(x, view, d);
}

// ---- The description text

const char *jdrag_tostring(t_jdrag *x) {
  // Shared by all calls, so the text holds until the next one. The prefix of 6 characters, up to
  // 20 digits and the ending zero need 27 bytes.
  static char buffer[48];
  if (!x) {
    buffer[0] = '\0';
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%s%llu", kTokenPrefix, static_cast<unsigned long long>(x->d_token));
  return buffer;
}

t_jdrag *jdrag_fromstring(const char *text) {
  if (!text) return nullptr;
  const size_t prefix = sizeof kTokenPrefix - 1;
  // Text dragged in from elsewhere lacks the prefix and gives null, so callers can pass any
  // description here.
  if (std::strncmp(text, kTokenPrefix, prefix) != 0) return nullptr;
  const char *digits = text + prefix;
  size_t n = 0;
  while (n <= 20 && digits[n] >= '0' && digits[n] <= '9') ++n;
  // Only the form jdrag_tostring writes: no leading zero (no token is 0), nothing after the digits.
  if (n == 0 || n > 20 || digits[n] != '\0' || digits[0] == '0') return nullptr;
  // strtoull leaves errno alone on success, so an old value must be cleared first. Twenty digits
  // can still exceed 64 bits, as 99999999999999999999 does, and that is rejected instead of
  // becoming the largest token.
  errno = 0;
  const unsigned long long token = std::strtoull(digits, nullptr, 10);
  if (errno == ERANGE) return nullptr;
  const auto &table = live().byToken;
  const auto it = table.find(static_cast<unsigned long long>(token));
  // A well-formed token whose drag has ended is no longer in the table and gives null, not an old
  // pointer.
  return it == table.end() ? nullptr : it->second;
}

YOL_END_C
