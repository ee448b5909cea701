// The attributes and methods every box class has (jbox_initclass), their setters, the saved box
// entry and the order in which a box class's attributes were added.
//
// The kernel keeps a class's attributes in a hash table, which has no order. The saved entry
// writes them in the order the class added them, so each box class has an order list here: the
// common attributes in the order jbox_initclass adds them, then the class's own as they are stored
// into its attribute table (heard through the hash tables' store notification).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "obj/selectorcall.h"
#include "box/jbox_internal.h"
#include "obj/class_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"
#include "yol/jtextfield.h"

// Gives box classes their shared attributes and methods and writes a box's saved entry.
// jbox_initclass sends the attributes through add, which stores each one and records its name, and
// the marks set by boxattr are what write_attr reads when a box is saved. The order lists and the
// tracked tables are shared by the whole program and change under one mutex, while the store hook
// first consults a snapshot without it. jbox_appendtodictionary copies the class's list, writes
// the attributes in that order, then the instance attributes, and calls the class's jsave last. A
// class that adds attributes before jbox_initclass has them saved after the listed ones.
YOL_BEGIN_C
// Font setters and drag and drop live with the box text and drag parts of the model.
t_yol_err jbox_fontname_set(t_jbox *box, void *attr, t_atom_long argc, t_atom *argv) __attribute__((weak));
// A weak function that nothing linked in defines has a null address. Each use in these sources
// therefore tests the name first, then falls back to setting the field, leaves the method out or
// does nothing. An untested call would jump to address zero.
t_yol_err jbox_fontface_set(t_jbox *box, void *attr, t_atom_long argc, t_atom *argv) __attribute__((weak));
t_yol_err jbox_fontsize_set(t_jbox *box, void *attr, t_atom_long argc, t_atom *argv) __attribute__((weak));
t_yol_err textfield_set_textcolor(t_object *tf, const t_jrgba *prgba) __attribute__((weak));
t_yol_err textfield_get_textcolor(t_object *tf, t_jrgba *prgba) __attribute__((weak));
void jbox_bfont(t_jbox *box, short size, short fontnumber) __attribute__((weak));
void jbox_fontchanged(t_jbox *box) __attribute__((weak));
void jbox_measuretext(t_jbox *box, t_symbol *which, t_atom_long *lines, double *ratio) __attribute__((weak));
void jbox_fontfixwidth(t_jbox *box, t_symbol *which, t_atom_long lines, double ratio) __attribute__((weak));
void object_openhelp(t_object *x) __attribute__((weak));
void object_openrefpage(t_object *x) __attribute__((weak));
void object_openquery(t_object *x) __attribute__((weak));
YOL_END_C

using namespace jboxi;

namespace {

// ---- Order of a class's attributes -------------------------------------------------------------

struct Order {
  // Holds a name at most once: both places that append search the list first. Symbols are unique
  // per text, so comparing pointers is enough.
  std::vector<t_symbol *> names;
};

// Kept for the life of the program (hash table stores may still arrive while it exits).
struct OrderState {
  // Guards the maps, the name lists and old_snapshots. It is not recursive, so code that holds it
  // must not call order_add, order_track or anything that stores into a tracked attribute table.
  std::mutex lock;
  std::unordered_map<t_class *, Order> orders;      // class -> order; nodes never move
  // The hook is told the table and not the class, so this map leads it back to the order list to
  // extend.
  std::unordered_map<t_hashtab *, t_class *> tracked;  // attribute table -> class
  std::vector<const std::vector<t_hashtab *> *> old_snapshots;
};
OrderState &state() {
  static OrderState *s = new OrderState;
  return *s;
}
// The tracked tables, sorted, as an immutable snapshot: every hash table store of the program looks
// here without a lock. Replaced snapshots are kept (classes are registered a few hundred times).
std::atomic<const std::vector<t_hashtab *> *> g_tracked_snapshot{nullptr};
// The handler that was installed before ours. table_notify passes each notification on to it, so
// other listeners keep working.
t_hashtab_notifyfn g_prev_notify = nullptr;

// The acquire load pairs with the exchange in order_track, so a reader that sees the new pointer
// also sees the filled and sorted vector behind it. Before the first class is tracked the pointer
// is null and the answer is false. The search depends on the snapshot being sorted by address.
bool is_tracked(t_object *table) {
  const std::vector<t_hashtab *> *snap = g_tracked_snapshot.load(std::memory_order_acquire);
  return snap && std::binary_search(snap->begin(), snap->end(), reinterpret_cast<t_hashtab *>(table));
}

// Runs for hash table stores throughout the program, so the cheap tests come first and the mutex
// is taken just for a new entry in a tracked table. The table is looked up again under the lock
// because the snapshot says that it is tracked, but not for which class. For a new entry, data is
// the key's symbol.
void table_notify(t_object *table, t_symbol *msg, void *data) {
  static t_symbol *const entry_new = gensym("hashtab_entry_new");
  if (msg == entry_new && data && is_tracked(table)) {
    OrderState &st = state();
    std::lock_guard<std::mutex> l(st.lock);
    auto it = st.tracked.find(reinterpret_cast<t_hashtab *>(table));
    if (it != st.tracked.end()) {
      std::vector<t_symbol *> &names = st.orders[it->second].names;
      auto *name = static_cast<t_symbol *>(data);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  // Called after the lock's scope has ended, so the earlier handler may itself store into tables
  // or add attributes without deadlocking on our mutex.
  if (g_prev_notify) g_prev_notify(table, msg, data);
}

// Hooking twice would make g_prev_notify point at table_notify itself, which would then call
// itself without end. call_once rules that out, however many classes register.
void install_hook() {
  static std::once_flag once;
  std::call_once(once, [] { g_prev_notify = hashtab_setnotify(table_notify); });
}

// ---- Small helpers -------------------------------------------------------------------------------

constexpr t_atom_long READONLY = 0x202, SETONLY = 0x101, HIDDEN = 0x300, BOX = JBOX_ATTR_FLAG_BOXATTR;

// The texts of the attributes' attributes are this file's constants, the same for every box class:
// each is parsed once, the first time it is given, and its atoms are given again after that. They
// are found by the text's address, a hit checked against the text itself (a text built elsewhere at
// an address a constant had is parsed again).
struct ParsedText {
  // A copy and not the pointer, so a later hit can be compared with what was really parsed.
  std::string text;
  std::vector<t_atom> atoms;
};

// The atoms of the text into out (room for n); false when they are more than that.
bool parsed(const char *text, t_atom *out, size_t room, size_t *n) {
  static std::mutex lock;
  static std::unordered_map<const char *, ParsedText> seen;
  std::lock_guard<std::mutex> l(lock);
  // The map's key is the pointer, so the lookup doesn't hash the text. A new address creates an
  // empty entry, which the next test fills.
  ParsedText &p = seen[text];
  // An entry without atoms is parsed again on each call, which covers a new entry, an empty text
  // and a parse that failed.
  if (p.atoms.empty() || p.text != text) {
    p.text = text;
    p.atoms.clear();
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, text) == YOL_ERR_NONE && av) p.atoms.assign(av, av + ac);
    if (av) sysmem_freeptr(av);
  }
  // Tested before anything is copied or n is written, so on false the caller's buffer and count
  // are untouched.
  if (p.atoms.size() > room) return false;
  std::copy(p.atoms.begin(), p.atoms.end(), out);  // the setter may write into what it is given
  *n = p.atoms.size();
  return true;
}

// Sets one attribute of an attribute from text, by way of the cached atoms. The buffer takes 16
// atoms, which is just what the longest list here needs: the font sizes from 8 to 72 are 16
// numbers. A longer text still works but is handed over as text and parsed on every call.
void prop(t_class *c, const char *attr, const char *name, const char *type, const char *text) {
  t_atom atoms[16];
  size_t n = 0;
  if (!parsed(text, atoms, std::size(atoms), &n)) {
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, text);
    return;
  }
  class_attr_addattr_atoms(c, attr, name, gensym(type), 0, static_cast<t_atom_long>(n), n ? atoms : nullptr);
}

// The name is recorded explicitly because the table may not be tracked yet when the attribute is
// stored, as with a class's first one. Once the table is tracked the hook may record the same name
// during class_addattr, and order_add then finds it and adds nothing. A null attribute, from a
// failed creation, is skipped.
void add(t_class *c, t_object *a) {
  if (!a) return;
  auto *name = static_cast<t_symbol *>(object_method(a, gensym("getname")));
  class_addattr(c, a);
  if (name) order_add(c, name);
}

// A null argument leaves that property unset; "id" uses this to go without a category.
void look(t_class *c, const char *attr, const char *category, const char *label, const char *style) {
  if (category) prop(c, attr, "category", "symbol", category);
  if (label) prop(c, attr, "label", "symbol", label);
  if (style) prop(c, attr, "style", "symbol", style);
}

// The save mark is what write_attr looks for: without it an attribute reaches the saved entry
// through that function only when it is frozen. The invisible mark is separate, so "numinlets" can
// be both invisible and saved.
void boxattr(t_class *c, const char *attr, bool invisible, bool save) {
  prop(c, attr, "jboxattr", "long", "1");
  if (invisible) prop(c, attr, "invisible", "long", "1");
  if (save) prop(c, attr, "save", "long", "1");
}

t_jbox *B(t_object *x) { return reinterpret_cast<t_jbox *>(x); }

t_yol_err out_one(t_atom_long *argc, t_atom **argv) { return out_atoms(argc, argv, 1); }
// A getter's answer of one atom.
template <class V, class Set>
t_yol_err out_value(t_atom_long *argc, t_atom **argv, Set set, V v) {
  if (t_yol_err e = out_one(argc, argv)) return e;
  set(*argv, v);
  return 0;
}
t_yol_err out_sym(t_atom_long *argc, t_atom **argv, t_symbol *s) { return out_value(argc, argv, atom_setsym, s); }
t_yol_err out_obj(t_atom_long *argc, t_atom **argv, void *o) { return out_value(argc, argv, atom_setobj, o); }
t_yol_err out_long(t_atom_long *argc, t_atom **argv, t_atom_long n) { return out_value(argc, argv, atom_setlong, n); }

// ---- Setters and getters -------------------------------------------------------------------------

// Most of these ignore the attribute, and a few the box too.
#define SETTER(name) \
  t_yol_err name([[maybe_unused]] t_object *x, [[maybe_unused]] t_object *attr, t_atom_long argc, t_atom *argv)
#define GETTER(name) \
  t_yol_err name([[maybe_unused]] t_object *x, [[maybe_unused]] t_object *attr, t_atom_long *argc, t_atom **argv)

// Numbers over the fields of a rectangle: at most max, from the first field.
void set_fields(t_jbox *b, t_symbol *which, t_atom_long argc, t_atom *argv, int first, int max) {
  t_rect r{};
  jbox_getrect(b, which, &r);
  // Treats the rectangle as an array of doubles, so t_rect must keep x, y, width and height next
  // to each other in that order. The callers' first plus max is at most 4, which keeps the index
  // inside it.
  double *f = &r.x;
  for (int i = 0; i < max && i < argc; i++) f[first + i] = atom_getfloat(argv + i);
  jbox_setrect(b, which, r.x, r.y, r.width, r.height);
}

// Fields first to first + max - 1 of one layout's rectangle (a size takes exactly two values).
template <t_symbol *Syms::*Which, int First, int Max>
SETTER(set_layout) {
  // First is a template constant, so this test concerns the size attributes alone. Rectangles and
  // positions accept short lists: a position of one number moves x and leaves y.
  if (First == 2 && argc != 2) return -1;
  set_fields(B(x), syms().*Which, argc, argv, First, Max);
  return 0;
}
constexpr auto set_patching_rect = set_layout<&Syms::patching_rect, 0, 4>;
constexpr auto set_presentation_rect = set_layout<&Syms::presentation_rect, 0, 4>;
constexpr auto set_patching_position = set_layout<&Syms::patching_rect, 0, 2>;
constexpr auto set_presentation_position = set_layout<&Syms::presentation_rect, 0, 2>;
constexpr auto set_patching_size = set_layout<&Syms::patching_rect, 2, 2>;
constexpr auto set_presentation_size = set_layout<&Syms::presentation_rect, 2, 2>;

// Both layouts, the presentation first; a size stops at a refused presentation size.
SETTER(set_rect) {
  set_presentation_rect(x, attr, argc, argv);
  return set_patching_rect(x, attr, argc, argv);
}
SETTER(set_position) {
  set_presentation_position(x, attr, argc, argv);
  return set_patching_position(x, attr, argc, argv);
}
SETTER(set_size) {
  // The size setter refuses anything but two values before it touches the box, so a wrong count
  // leaves both layouts unchanged.
  if (set_presentation_size(x, attr, argc, argv) != 0) return -1;
  return set_patching_size(x, attr, argc, argv);
}

// Reads the stored rectangle with the same field numbering as set_fields, so first 2 and n 2
// answer width and height.
t_yol_err get_fields(const t_rect &r, int first, int n, t_atom_long *argc, t_atom **argv) {
  if (t_yol_err e = out_atoms(argc, argv, n)) return e;
  const double *f = &r.x;
  for (int i = 0; i < n; i++) atom_setfloat(*argv + i, f[first + i]);
  return 0;
}
// The position (first 0) or size (first 2) of one layout.
template <t_rect t_jbox::*Rect, int First>
GETTER(get_layout) {
  return get_fields(B(x)->*Rect, First, 2, argc, argv);
}
constexpr auto get_patching_position = get_layout<&t_jbox::b_patching_rect, 0>;
constexpr auto get_presentation_position = get_layout<&t_jbox::b_presentation_rect, 0>;
constexpr auto get_patching_size = get_layout<&t_jbox::b_patching_rect, 2>;
constexpr auto get_presentation_size = get_layout<&t_jbox::b_presentation_rect, 2>;

GETTER(get_yolclass) {
  return out_sym(argc, argv, object_classname(jbox_get_object(x)));
}
GETTER(get_object) {
  return out_obj(argc, argv, jbox_get_object(x));
}

// The box beside b in box order. The list's node cache makes a walk by neighbours one step each.
t_jbox *neighbour(t_jbox *b, int step) {
  t_jpatcher *p = b->b_patcher;
  if (!p || !p->p_boxes) return nullptr;
  void *n = nullptr;
  if (step > 0)
    linklist_next(p->p_boxes, b, &n);
  else
    linklist_prev(p->p_boxes, b, &n);
  return static_cast<t_jbox *>(n);
}
template <int Step>
GETTER(get_neighbour) {
  return out_obj(argc, argv, obj(neighbour(B(x), Step)));
}
constexpr auto get_nextobject = get_neighbour<1>;
constexpr auto get_prevobject = get_neighbour<-1>;

SETTER(set_hidden) {
  // Only the low byte of the number counts: 1 and 255 hide the box, while 256 has a zero low byte
  // and shows it. An empty list also shows it.
  B(x)->b_hidden = (argc > 0 && (atom_getlong(argv) & 0xff)) ? 1 : 0;
  notify(B(x), syms().hidden);
  return 0;
}

// Hands the values to the box text code when that is linked in. The fallback stores the symbol and
// sends the font notification itself; it refuses a number or an empty list and leaves the font as
// it was.
SETTER(set_fontname) {
  if (jbox_fontname_set) return jbox_fontname_set(B(x), attr, static_cast<t_atom_long>(argc), argv);
  if (argc < 1 || argv[0].a_type != A_SYM) return -1;
  B(x)->b_fontname = argv[0].a_w.w_sym;
  notify(B(x), syms().fontchanged);
  return 0;
}
SETTER(set_fontface) {
  if (jbox_fontface_set) return jbox_fontface_set(B(x), attr, static_cast<t_atom_long>(argc), argv);
  if (argc < 1) return -1;
  // Keeps the two lowest bits, which match the positions in the "enumvals" of jbox_initclass: 0
  // regular, 1 bold, 2 italic and 3 both. A value of 5 becomes 1.
  B(x)->b_fontface = static_cast<t_uint8>(atom_getlong(argv) & 3);
  notify(B(x), syms().fontchanged);
  return 0;
}
SETTER(set_fontsize) {
  // The clip filter has raised the value to 4 already.
  if (jbox_fontsize_set) return jbox_fontsize_set(B(x), attr, static_cast<t_atom_long>(argc), argv);
  if (argc < 1) return -1;
  B(x)->b_fontsize = std::max(atom_getfloat(argv), 4.);
  notify(B(x), syms().fontchanged);
  return 0;
}
SETTER(set_textcolor) {
  t_jbox *b = B(x);
  // The color is kept by the text field and not by the box, so without a field there is nowhere to
  // put it. That case and a list of fewer than four values are passed over quietly with 0, not
  // reported as errors.
  if (argc < 4 || !b->b_textfield) return 0;
  t_jrgba c{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
  if (textfield_set_textcolor)
    textfield_set_textcolor(obj(b->b_textfield), &c);
  else
    b->b_textfield->tf_textcolor = c;
  return 0;
}
GETTER(get_textcolor) {
  t_jbox *b = B(x);
  if (!b->b_textfield) {
    *argc = 0;
    return 0;
  }
  // Starts from the field's stored color, so there is a valid answer even when the weak getter is
  // not linked in.
  t_jrgba c = b->b_textfield->tf_textcolor;
  if (textfield_get_textcolor) textfield_get_textcolor(obj(b->b_textfield), &c);
  if (t_yol_err e = out_atoms(argc, argv, 4)) return e;
  atom_setfloat(*argv, c.red);
  atom_setfloat(*argv + 1, c.green);
  atom_setfloat(*argv + 2, c.blue);
  atom_setfloat(*argv + 3, c.alpha);
  return 0;
}

SETTER(set_hint) {
  if (argc < 1 || argv[0].a_type != A_SYM || !argv[0].a_w.w_sym) return -1;
  jbox_set_hintstring(x, argv[0].a_w.w_sym->s_name);
  return 0;
}
// An owned text of the box as a symbol ("" for none).
template <char *t_jbox::*Text>
GETTER(get_text) {
  const char *h = B(x)->*Text;
  return out_sym(argc, argv, gensym(h ? h : ""));
}
constexpr auto get_hint = get_text<&t_jbox::b_hint>;
SETTER(set_annotation) {
  if (argc < 1 || argv[0].a_type != A_SYM || !argv[0].a_w.w_sym) return -1;
  jbox_set_annotation(x, argv[0].a_w.w_sym->s_name);
  notify(B(x), syms().annotation);
  return 0;
}
constexpr auto get_annotation = get_text<&t_jbox::b_annotation>;

SETTER(set_color) {
  return jbox_setcolor_atoms(B(x), static_cast<t_atom_long>(argc), argv);
}

SETTER(set_varname) {
  t_symbol *s = argc > 0 ? atom_getsym(argv) : syms().empty;
  jbox_setname(B(x), s ? s : syms().empty);
  return 0;
}

SETTER(set_background) {
  t_jbox *b = B(x);
  t_uint8 v = (argc > 0 && atom_getlong(argv)) ? 1 : 0;
  // Setting the value a box already has must not move it, since the call below changes its place
  // in the order. A real change sends the box to the back in both directions, when it joins the
  // background and when it leaves it.
  if (v == b->b_background) return 0;
  b->b_background = v;
  jbox_sendtoback(b);
  notify(b, syms().background);
  return 0;
}
// A switch of the box (any non-zero number sets it), then the notification of its name.
template <t_uint8 t_jbox::*Flag, const char *Name>
SETTER(set_switch) {
  // Each instantiation has its own static, so the three switches look up their names once each and
  // do not share a symbol.
  static t_symbol *const name = gensym(Name);
  B(x)->*Flag = (argc > 0 && atom_getlong(argv)) ? 1 : 0;
  notify(B(x), name);
  return 0;
}
// A string literal can't be a template argument, so the names are arrays at namespace scope, whose
// addresses can be.
constexpr char kIgnoreclick[] = "ignoreclick", kOpaque[] = "opaque", kUseimagebuffer[] = "useimagebuffer";
constexpr auto set_ignoreclick = set_switch<&t_jbox::b_ignoreclick, kIgnoreclick>;
constexpr auto set_opaque = set_switch<&t_jbox::b_opaque, kOpaque>;
constexpr auto set_useimagebuffer = set_switch<&t_jbox::b_useimagebuffer, kUseimagebuffer>;
SETTER(set_presentation) {
  jbox_setpresentation(B(x), (argc > 0 && atom_getlong(argv)) ? 1 : 0);
  return 0;
}

GETTER(get_yolfilename) {
  // The object may have no class or its class no file name; both give the empty symbol, so the
  // answer is always one atom.
  t_class *c = object_class(jbox_get_object(x));
  return out_sym(argc, argv, c && c->c_filename ? c->c_filename : syms().empty);
}
GETTER(get_description) {
  return out_sym(argc, argv, jbox_get_description(B(x)));
}
GETTER(get_droprole) {
  *argc = 0;
  return 0;
}
template <t_atom_long (*Count)(t_jbox *)>
GETTER(get_count) {
  return out_long(argc, argv, Count(B(x)));
}
constexpr auto get_numinlets = get_count<jbox_numinlets>;
constexpr auto get_numoutlets = get_count<jbox_numoutlets>;
GETTER(get_outlettype) {
  t_atom_long n = jbox_numoutlets(B(x));
  if (n == 0) {
    *argc = 0;
    return 0;
  }
  if (t_yol_err e = out_atoms(argc, argv, n)) return e;
  // The index is tested along with the outlet pointer, so an outlet chain longer than the counted
  // n can't write past the n atoms asked for.
  t_atom_long i = 0;
  for (t_outlet *o = B(x)->b_ob.o_outlet; o && i < n; o = o->o_next, i++)
    atom_setsym(*argv + i, o->o_sym ? o->o_sym : syms().empty);
  return 0;
}

#undef SETTER
#undef GETTER

t_object *offset_attr(const char *name, const char *type, t_atom_long flags, method get, method set, t_ptr_int off) {
  return attr_offset_new(name, gensym(type), flags, get, set, off);
}
t_object *rect_attr(const char *name, t_atom_long flags, method get, method set, t_ptr_int off, t_atom_long count) {
  return attr_offset_array_new(name, gensym("float64"), count, flags, get, set, 0, off);
}
// The offset 0 stands for no field. Each attribute made here gives a getter, and a setter too
// unless it is READONLY, so the offset is not relied on. A new one must do the same, or it would
// point at the start of the box.
t_object *computed(const char *name, const char *type, t_atom_long flags, method get, method set) {
  return attr_offset_new(name, gensym(type), flags, get, set, 0);
}

// ---- Methods ----------------------------------------------------------------------------------------

void m_message(t_jbox *b, t_symbol *s, t_atom_long argc, t_atom *argv) {
  (void)s;
  // Uses the first atom as the message name and the rest as its arguments: "message set 5" sends
  // "set" with the one argument 5. A list that starts with a number, or a box without an object,
  // is ignored.
  if (argc < 1 || argv[0].a_type != A_SYM || !b->b_firstin) return;
  typedmess(b->b_firstin, argv[0].a_w.w_sym, argc - 1, argv + 1);
}

// Help patcher, reference page and query of the box's object (the box itself without one).
void m_help(t_jbox *b, t_symbol *, t_atom_long, t_atom *) {
  if (object_openhelp) object_openhelp(jbox_get_object(obj(b)));
}
void m_reference(t_jbox *b, t_symbol *, t_atom_long, t_atom *) {
  if (object_openrefpage) object_openrefpage(jbox_get_object(obj(b)));
}
void m_openquery(t_jbox *b, t_symbol *, t_atom_long, t_atom *) {
  if (object_openquery) object_openquery(jbox_get_object(obj(b)));
}

t_yol_err m_subpatcher(t_jbox *b, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  (void)s;
  // The answer is set to null before the tests, so each path out leaves a valid atom in rv. The
  // object is asked only when it is something other than the box itself; a box that is its own
  // object answers null.
  atom_setobj(rv, nullptr);
  t_object *o = b->b_firstin;
  if (o && o != obj(b) && argc > 0) {
    t_atom_long index = atom_getlong(argv);
    atom_setobj(rv, static_cast<t_object *>(object_subpatcher(o, &index, nullptr)));
  }
  return 0;
}

t_yol_err m_understands(t_jbox *b, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  (void)s;
  atom_setlong(rv, 0);
  if (b->b_firstin && argc > 0 && argv[0].a_type == A_SYM && argv[0].a_w.w_sym)
    atom_setlong(rv, zgetfn(b->b_firstin, argv[0].a_w.w_sym) ? 1 : 0);
  return 0;
}

void m_bpupdate(t_jbox *b, t_symbol *s) {
  // The message is passed on only when the object has the method, so objects without "pupdate" are
  // not sent something they don't know.
  if (b->b_firstin && zgetfn(b->b_firstin, gensym("pupdate"))) object_method(b->b_firstin, gensym("pupdate"), s);
}

void m_boxdump(t_jbox *b) {
  post("jbox: varname=[%s] yolclass=[%s] background=[%d]", b->b_name ? b->b_name->s_name : "",
       object_classname(jbox_get_object(obj(b)))->s_name, static_cast<int>(b->b_background));
}

void m_nothing(t_jbox *) {}

t_atom_long m_appendtodictionary(t_jbox *b, t_dictionary *d) { return jbox_appendtodictionary(b, d); }

// A box with a text field has its width fitted by the text code, when that is linked in; one
// without goes back to its default size.
void m_bfixwidth(t_jbox *b, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (b->b_textfield) {
    if (jbox_bfixwidth) jbox_bfixwidth(b, s, argc, argv);
  } else {
    jbox_set_to_defaultsize(b, s, argc, argv);
  }
}

// ---- The saved entry ---------------------------------------------------------------------------

bool attr_frozen(t_jbox *b, t_symbol *name) { return object_attr_attr_getlong(obj(b), name, syms().frozen) != 0; }

// Writes one attribute by the save rules; frozen names go on the list.
void write_attr(t_jbox *b, t_dictionary *d, t_symbol *name, bool imprint, std::vector<t_symbol *> *frozen) {
  bool fr = attr_frozen(b, name);
  if (!fr && !object_attr_attr_getlong(obj(b), name, syms().save)) return;
  if (fr) {
    dictionary_appendattribute_frozen(d, name, name, 1, obj(b));
    if (frozen) frozen->push_back(name);
    return;
  }
  if (!imprint && jbox_isdefaultattribute(b, name)) return;
  dictionary_appendattribute(d, name, name, obj(b));
}

// The box's instance attributes (its own attribute table), sorted by name for a stable entry.
std::vector<t_symbol *> instance_attrs(t_jbox *b) {
  std::vector<t_symbol *> out;
  t_object *t = nullptr;
  if (object_obex_lookup(b, gensym("attributes"), &t) != 0 || !t) return out;
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(reinterpret_cast<t_hashtab *>(t), &n, &keys);
  for (t_atom_long i = 0; i < n; i++) out.push_back(keys[i]);
  // The array of keys belongs to this function and is freed, while the symbols in it live on, so
  // copying their pointers into out is enough.
  if (keys) sysmem_freeptr(keys);
  std::sort(out.begin(), out.end(), [](t_symbol *a, t_symbol *c) { return std::strcmp(a->s_name, c->s_name) < 0; });
  return out;
}

}  // namespace

namespace jboxi {

// Starts listening to a class's attribute table. It may be called again and again: a table that is
// already tracked costs a lookup, and a class without a table yet just gets its empty list. The
// hook is installed before the lock is taken, since a store during that step could need the same
// mutex.
void order_track(t_class *c) {
  install_hook();
  OrderState &st = state();
  std::lock_guard<std::mutex> l(st.lock);
  st.orders[c];
  if (c->c_attributes && !st.tracked.count(c->c_attributes)) {
    st.tracked[c->c_attributes] = c;
    // A new vector is built and sorted before it is published, because readers may be searching
    // the current one at that moment. Doing this under the lock keeps two registrations from each
    // publishing a list without the other's table.
    auto *snap = new std::vector<t_hashtab *>;
    for (const auto &e : st.tracked) snap->push_back(e.first);
    std::sort(snap->begin(), snap->end());
    // The replaced vector is stored and not deleted, since a reader that loaded its pointer just
    // before the exchange may still be using it.
    if (const std::vector<t_hashtab *> *old = g_tracked_snapshot.exchange(snap, std::memory_order_acq_rel))
      st.old_snapshots.push_back(old);
  }
}

// The inner block ends the lock before order_track takes the same mutex; joining the two would
// deadlock.
void order_add(t_class *c, t_symbol *name) {
  {
    OrderState &st = state();
    std::lock_guard<std::mutex> l(st.lock);
    std::vector<t_symbol *> &names = st.orders[c].names;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  order_track(c);  // the attribute table exists from the first attribute on
}

}  // namespace jboxi

YOL_BEGIN_C

void jbox_classinit(void) { install_hook(); }

// Called once per box class with its JBOX_ flags, before the class adds attributes of its own. The
// order of the add calls is the order in which a box's attributes are saved, so moving a block
// changes the saved entry. The font attributes come with JBOX_TEXTFIELD or JBOX_FONTATTR, and
// "color" with JBOX_COLOR. A null class is ignored.
void jbox_initclass(t_class *c, t_atom_long flags) {
  if (!c) return;
  class_set_ui(c);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_jbox, b_obex)));
  {
    OrderState &st = state();
    // Gives the class an entry even before it has an attribute. The lock must end with this block,
    // because add takes it again through order_add.
    std::lock_guard<std::mutex> l(st.lock);
    st.orders[c];
  }
  const t_atom_long fontattrs = flags & (JBOX_TEXTFIELD | JBOX_FONTATTR);

  add(c, rect_attr("rect", SETONLY | BOX, nullptr, yol_method(set_rect), offsetof(t_jbox, b_presentation_rect), 4));
  boxattr(c, "rect", false, false);
  add(c, rect_attr("presentation_rect", BOX, nullptr, yol_method(set_presentation_rect),
                   offsetof(t_jbox, b_presentation_rect), 4));
  look(c, "presentation_rect", "Appearance", "Presentation Rectangle", "rect");
  // With this default an all-zero presentation rectangle is left out of the entry. "patching_rect"
  // is given no default here, so jbox_isdefaultattribute finds nothing to compare it with and it
  // is written.
  prop(c, "presentation_rect", "default", "atom", "0. 0. 0. 0.");
  boxattr(c, "presentation_rect", false, true);
  add(c, rect_attr("patching_rect", BOX, nullptr, yol_method(set_patching_rect), offsetof(t_jbox, b_patching_rect), 4));
  look(c, "patching_rect", "Appearance", "Patching Rectangle", "rect");
  boxattr(c, "patching_rect", false, true);
  add(c, rect_attr("position", SETONLY | BOX, nullptr, yol_method(set_position), offsetof(t_jbox, b_patching_rect), 2));
  boxattr(c, "position", false, false);
  add(c, rect_attr("presentation_position", BOX, yol_method(get_presentation_position),
                   yol_method(set_presentation_position), offsetof(t_jbox, b_presentation_rect), 2));
  // The position and size attributes are views of a rectangle that is saved whole, so they get no
  // save mark and the same numbers aren't stored twice.
  prop(c, "presentation_position", "alias", "symbol", "presentation_rect");
  boxattr(c, "presentation_position", false, false);
  add(c, rect_attr("patching_position", BOX, yol_method(get_patching_position), yol_method(set_patching_position),
                   offsetof(t_jbox, b_patching_rect), 2));
  prop(c, "patching_position", "alias", "symbol", "patching_rect");
  boxattr(c, "patching_position", false, false);
  add(c, rect_attr("size", SETONLY | BOX, nullptr, yol_method(set_size), offsetof(t_jbox, b_patching_rect), 2));
  boxattr(c, "size", false, false);
  add(c, rect_attr("presentation_size", BOX, yol_method(get_presentation_size), yol_method(set_presentation_size),
                   offsetof(t_jbox, b_presentation_rect), 2));
  prop(c, "presentation_size", "alias", "symbol", "presentation_rect");
  boxattr(c, "presentation_size", false, false);
  add(c, rect_attr("patching_size", BOX, yol_method(get_patching_size), yol_method(set_patching_size),
                   offsetof(t_jbox, b_patching_rect), 2));
  prop(c, "patching_size", "alias", "symbol", "patching_rect");
  prop(c, "patching_size", "min", "atom", "10. 10.");
  boxattr(c, "patching_size", false, false);

  add(c, computed("yolclass", "symbol", READONLY | BOX, yol_method(get_yolclass), nullptr));
  boxattr(c, "yolclass", true, false);
  add(c, computed("object", "object", READONLY | BOX, yol_method(get_object), nullptr));
  boxattr(c, "object", true, false);
  add(c, offset_attr("patcher", "object", READONLY | BOX, nullptr, nullptr, offsetof(t_jbox, b_patcher)));
  boxattr(c, "patcher", true, false);
  add(c, offset_attr("hidden", "char", BOX, nullptr, yol_method(set_hidden), offsetof(t_jbox, b_hidden)));
  look(c, "hidden", "Appearance", "Hide on Lock", "onoff");
  prop(c, "hidden", "default", "atom", "0");
  boxattr(c, "hidden", false, true);

  if (fontattrs) {
    add(c, offset_attr("fontname", "symbol", BOX, nullptr, yol_method(set_fontname), offsetof(t_jbox, b_fontname)));
    look(c, "fontname", "Font", "Font Name", "font");
    prop(c, "fontname", "paint", "long", "1");
    boxattr(c, "fontname", false, true);
    add(c, offset_attr("fontface", "char", BOX, nullptr, yol_method(set_fontface), offsetof(t_jbox, b_fontface)));
    look(c, "fontface", "Font", "Font Style", "enumindex");
    prop(c, "fontface", "enumvals", "atom", "regular bold italic \"bold italic\"");
    prop(c, "fontface", "default", "atom", "0");
    boxattr(c, "fontface", false, true);
    t_object *fs = offset_attr("fontsize", "float64", BOX, nullptr, yol_method(set_fontsize), offsetof(t_jbox, b_fontsize));
    // The filter is put on before add, and the null test is needed here because only add itself
    // ignores a missing attribute.
    if (fs) attr_addfilterset_clip(fs, 4., 0., 1, 0);
    add(c, fs);
    look(c, "fontsize", "Font", "Font Size", "enum");
    prop(c, "fontsize", "enumvals", "atom", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
    prop(c, "fontsize", "paint", "long", "1");
    boxattr(c, "fontsize", false, true);
    // The value lives in the text field object, so the offset is 0 and both accessors are given.
    add(c, rect_attr("textcolor", BOX, yol_method(get_textcolor), yol_method(set_textcolor), 0, 4));
    look(c, "textcolor", "Color", "Text Color", "rgba");
    prop(c, "textcolor", "paint", "long", "1");
    boxattr(c, "textcolor", false, true);
  }
  add(c, computed("hint", "symbol", BOX, yol_method(get_hint), yol_method(set_hint)));
  look(c, "hint", "Hint", "Hint", "text_onesymbol");
  // No save mark, because jbox_appendtodictionary writes the hint straight from the box; the
  // annotation and "varname" are handled the same way.
  boxattr(c, "hint", false, false);
  add(c, offset_attr("hinttrack", "char", BOX, nullptr, nullptr, offsetof(t_jbox, b_hinttrack)));
  boxattr(c, "hinttrack", true, false);
  if (flags & JBOX_COLOR) {
    add(c, rect_attr("color", BOX, nullptr, yol_method(set_color), offsetof(t_jbox, b_color), 4));
    look(c, "color", "Color", "Color", "rgba");
    boxattr(c, "color", false, true);
  }
  add(c, computed("nextobject", "object", READONLY | BOX, yol_method(get_nextobject), nullptr));
  boxattr(c, "nextobject", true, false);
  add(c, computed("prevobject", "object", READONLY | BOX, yol_method(get_prevobject), nullptr));
  boxattr(c, "prevobject", true, false);
  add(c, offset_attr("varname", "symbol", BOX, nullptr, yol_method(set_varname), offsetof(t_jbox, b_name)));
  look(c, "varname", "Hint", "Scripting Name", "text");
  prop(c, "varname", "unique", "long", "1");
  boxattr(c, "varname", false, false);
  add(c, offset_attr("id", "symbol", READONLY | BOX, nullptr, nullptr, offsetof(t_jbox, b_id)));
  look(c, "id", nullptr, "Object ID", "text");
  boxattr(c, "id", true, true);
  add(c, offset_attr("canhilite", "char", READONLY | BOX, nullptr, nullptr, offsetof(t_jbox, b_canhilite)));
  boxattr(c, "canhilite", true, false);
  add(c, offset_attr("background", "char", BOX, nullptr, yol_method(set_background), offsetof(t_jbox, b_background)));
  look(c, "background", "Appearance", "Include in Background", "onoff");
  prop(c, "background", "default", "atom", "0");
  boxattr(c, "background", false, true);
  // For a class with JBOX_IGNORECLICK the attribute is READONLY and invisible, and its default
  // becomes 1. A box holding 1 is then at its default and the entry leaves it out, while for other
  // classes 0 is the value left out.
  bool lockclick = (flags & JBOX_IGNORECLICK) != 0;
  add(c, offset_attr("ignoreclick", "char", (lockclick ? READONLY : 0) | BOX, nullptr, yol_method(set_ignoreclick),
                     offsetof(t_jbox, b_ignoreclick)));
  look(c, "ignoreclick", "Behavior", "Ignore Click", "onoff");
  prop(c, "ignoreclick", "default", "atom", lockclick ? "1" : "0");
  boxattr(c, "ignoreclick", lockclick, true);
  add(c, computed("yolfilename", "symbol", READONLY | BOX, yol_method(get_yolfilename), nullptr));
  boxattr(c, "yolfilename", true, false);
  add(c, computed("description", "symbol", READONLY | BOX, yol_method(get_description), nullptr));
  boxattr(c, "description", true, false);
  struct {
    const char *name;
    t_ptr_int off;
  } const flagattrs[] = {{"drawfirstin", offsetof(t_jbox, b_drawfirstin)},
                         {"growy", offsetof(t_jbox, b_growy)},
                         {"growboth", offsetof(t_jbox, b_growboth)},
                         {"nogrow", offsetof(t_jbox, b_nogrow)},
                         {"drawinlast", offsetof(t_jbox, b_drawinlast)}};
  // One loop for flags that differ just in name and offset. They are readable from outside but
  // have no save mark, so the entry doesn't hold them.
  for (const auto &f : flagattrs) {
    add(c, offset_attr(f.name, "char", READONLY | BOX, nullptr, nullptr, f.off));
    boxattr(c, f.name, true, false);
  }
  add(c, offset_attr("mousedragdelta", "char", HIDDEN | BOX, nullptr, nullptr, offsetof(t_jbox, b_mousedragdelta)));
  boxattr(c, "mousedragdelta", true, false);
  add(c, offset_attr("textfield", "object", READONLY | BOX, nullptr, nullptr, offsetof(t_jbox, b_textfield)));
  boxattr(c, "textfield", true, false);
  // These four are left to the kernel's generic dictionary pass and take their marks as text.
  add(c, offset_attr("opaque", "char", 0, nullptr, yol_method(set_opaque), offsetof(t_jbox, b_opaque)));
  add(c, offset_attr("editactive", "char", 0, nullptr, nullptr, offsetof(t_jbox, b_editactive)));
  prop(c, "editactive", "paint", "long", "1");
  add(c, offset_attr("useimagebuffer", "char", 0, nullptr, yol_method(set_useimagebuffer),
                     offsetof(t_jbox, b_useimagebuffer)));
  add(c, offset_attr("prototypename", "symbol", 0, nullptr, nullptr, offsetof(t_jbox, b_prototypename)));
  // No save mark is set here, so write_attr passes these by unless one is frozen. The prototype
  // name still reaches the entry, because jbox_appendtodictionary writes it directly.
  for (const char *n : {"opaque", "editactive", "useimagebuffer", "prototypename"}) {
    prop(c, n, "jboxattr", "symbol", "1");
    prop(c, n, "invisible", "symbol", "1");
  }
  add(c, offset_attr("presentation", "char", BOX, nullptr, yol_method(set_presentation),
                     offsetof(t_jbox, b_presentation)));
  look(c, "presentation", "Appearance", "Include in Presentation", "onoff");
  prop(c, "presentation", "default", "atom", "0");
  boxattr(c, "presentation", false, true);
  add(c, computed("droprole", "atom", READONLY | BOX, yol_method(get_droprole), nullptr));
  boxattr(c, "droprole", true, false);
  add(c, computed("annotation", "symbol", BOX, yol_method(get_annotation), yol_method(set_annotation)));
  look(c, "annotation", "Hint", "Annotation", "text_onesymbol");
  boxattr(c, "annotation", false, false);
  add(c, computed("numinlets", "long", READONLY | BOX, yol_method(get_numinlets), nullptr));
  // Read only yet saved, as are "numoutlets" and "outlettype": the entry records the shape of the
  // box. With no default set here they are written even when the count is 0.
  boxattr(c, "numinlets", true, true);
  add(c, computed("numoutlets", "long", READONLY | BOX, yol_method(get_numoutlets), nullptr));
  boxattr(c, "numoutlets", true, true);
  add(c, computed("outlettype", "symbol", READONLY | BOX, yol_method(get_outlettype), nullptr));
  boxattr(c, "outlettype", true, true);

  class_addmethod(c, yol_method(m_message), "message", A_GIMME, 0);
  class_addmethod(c, yol_method(m_help), "help", A_GIMME, 0);
  class_addmethod(c, yol_method(m_reference), "reference", A_GIMME, 0);
  class_addmethod(c, yol_method(m_openquery), "openquery", A_GIMME, 0);
  class_addmethod(c, yol_method(m_subpatcher), "subpatcher", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_understands), "understands", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_bpupdate), "bpupdate", A_CANT, 0);
  class_addmethod(c, yol_method(m_appendtodictionary), "appendtodictionary", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_orderafter), "orderafter", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_orderbefore), "orderbefore", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_orderincrement), "orderincrement", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_orderdecrement), "orderdecrement", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_bringtofront), "bringtofront", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_bringforward), "bringforward", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_sendtoback), "sendtoback", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_sendbackward), "sendbackward", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_canmoveforward), "canmoveforward", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_canmovebackward), "canmovebackward", A_CANT, 0);
  class_addmethod(c, yol_method(m_boxdump), "boxdump", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_iosetup), "iosetup", A_CANT, 0);
  // Drag and drop over a box is answered by the views' drag support; "dragmove" does nothing.
  class_addmethod(c, yol_method(m_nothing), "dragmove", A_CANT, 0);
  if (flags & JBOX_FIXWIDTH) class_addmethod(c, yol_method(m_bfixwidth), "bfixwidth", A_GIMME, 0);
  if (flags & JBOX_TEXTFIELD) {
    // The text-fitting messages belong to the box text part of the model.
    class_addmethod(c, yol_method(jbox_settext), "settext", A_CANT, 0);
    // Added only when the function is linked in, since registering a null address would give the
    // class a method that crashes when it is called.
    if (jbox_reline) class_addmethod(c, yol_method(jbox_reline), "reline", A_CANT, 0);
    if (jbox_bfont) class_addmethod(c, yol_method(jbox_bfont), "bfont", A_CANT, 0);
    if (jbox_fontchanged) class_addmethod(c, yol_method(jbox_fontchanged), "fontchanged", A_CANT, 0);
    if (jbox_measuretext) class_addmethod(c, yol_method(jbox_measuretext), "measuretext", A_CANT, 0);
    if (jbox_fontfixwidth) class_addmethod(c, yol_method(jbox_fontfixwidth), "fontfixwidth", A_CANT, 0);
  }
  order_track(c);
}

// Returns the list's own storage, not a copy: the caller must not free it, and a later attribute
// of the class may move it. A class that was never registered gives null and a count of 0. The
// count pointer may be null.
t_symbol **jbox_classattrorder(t_class *c, t_atom_long *count) {
  OrderState &st = state();
  std::lock_guard<std::mutex> l(st.lock);
  auto it = st.orders.find(c);
  if (it == st.orders.end()) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = static_cast<t_atom_long>(it->second.names.size());
  return it->second.names.data();
}

// An owned copy of the text in place of the old one (null for an empty text).
static void set_owned_text(char *&dst, const char *s) {
  // The old text is released before s is read, so s must not point into the text being replaced.
  // The setters pass a symbol's text, which is separate storage. If the allocation fails the box
  // is left without a text.
  release(dst, sysmem_freeptr);
  if (!s || !*s) return;
  size_t n = std::strlen(s) + 1;
  dst = static_cast<char *>(sysmem_newptr(n));
  if (dst) std::memcpy(dst, s, n);
}

void jbox_set_hintstring(t_object *box, const char *s) {
  auto *b = reinterpret_cast<t_jbox *>(box);
  if (!b) return;
  set_owned_text(b->b_hint, s);
}
const char *jbox_get_hintstring(t_object *box) { return box ? reinterpret_cast<t_jbox *>(box)->b_hint : nullptr; }

void jbox_set_annotation(t_object *box, const char *s) {
  auto *b = reinterpret_cast<t_jbox *>(box);
  if (!b) return;
  set_owned_text(b->b_annotation, s);
}
const char *jbox_get_annotation(t_object *box) {
  return box ? reinterpret_cast<t_jbox *>(box)->b_annotation : nullptr;
}

void jbox_setcolor(t_jbox *b, const t_jrgba *color) {
  if (!b || !color) return;
  b->b_color = *color;
  notify(b, syms().color);
}
void jbox_getcolor(t_jbox *b, t_jrgba *color) {
  if (b && color) *color = b->b_color;
}

t_yol_err jbox_setcolor_atoms(t_jbox *b, t_atom_long argc, t_atom *argv) {
  static const unsigned char table[16][3] = {
      {255, 255, 255}, {204, 156, 97}, {255, 189, 156}, {204, 140, 140}, {255, 156, 156}, {255, 227, 23},
      {40, 204, 140},  {74, 156, 97},  {97, 156, 156},  {156, 179, 255}, {194, 181, 207}, {153, 153, 255},
      {102, 102, 204}, {153, 102, 153}, {255, 92, 174}, {255, 138, 215}};
  // One value is an index into the table, three are red, green and blue with alpha 1, and four or
  // more give the alpha as well, with extras ignored. Two values fit neither form and are refused
  // like an empty list, leaving the color as it was.
  if (!b || argc < 1 || !argv || argc == 2) return -1;
  t_jrgba c;
  if (argc == 1) {
    // The unsigned cast lets one test cover both ends: -1 becomes 4294967295, which is above 15,
    // and like 16 it selects entry 0. The bytes are divided by 255 to give the 0 to 1 range that
    // the other form takes directly.
    auto i = static_cast<t_uint32>(atom_getlong(argv));
    if (i > 15) i = 0;
    c = t_jrgba{table[i][0] / 255., table[i][1] / 255., table[i][2] / 255., 1.};
  } else {
    c = t_jrgba{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
                argc >= 4 ? atom_getfloat(argv + 3) : 1.};
  }
  jbox_setcolor(b, &c);
  return 0;
}

// Keeps names unique within a patcher. If another box holds "dial", this one gets "dial[1]", or
// "dial[2]" when that is taken too. The empty name is exempt, so any number of boxes may be
// unnamed, and a box without a patcher takes the name unchecked. Setting the current name again
// does nothing and sends no notification.
void jbox_setname(t_jbox *b, t_symbol *name) {
  if (!b || !name) return;
  if (name == b->b_name) return;
  t_jpatcher *p = b->b_patcher;
  t_symbol *chosen = name;
  if (name != syms().empty && p) {
    t_jbox *other = named_box(p, name);
    if (other && other != b) {
      std::string base = name->s_name;
      // Drops an old number before a new one is added, so a clash on "dial[3]" tries "dial[1]"
      // next and not "dial[3][1]". Counting starts at 1 again, so the lowest free number is used.
      if (!base.empty() && base.back() == ']') {
        size_t k = base.rfind('[');
        if (k != std::string::npos) base.erase(k);
      }
      t_atom_long counter = 1;
      for (;;) {
        t_symbol *cand = gensym((base + "[" + std::to_string(counter++) + "]").c_str());
        // Must come before the search for a holder: this box would be found as the holder of its
        // own name, and the loop would go on to a higher number. Asking again for a taken "dial"
        // thus leaves a box named "dial[1]" alone.
        if (cand == b->b_name) return;  // this box already holds the free variant
        t_jbox *holder = named_box(p, cand);
        if (!holder) {
          chosen = cand;
          break;
        }
      }
      // Reports the requested name and the one given in its place, and only after a clash, so that
      // references to the old name can be mapped to the new one.
      if (jpatcher_appendnamechange) jpatcher_appendnamechange(obj(p), name, chosen);
    }
  }
  // Sent while b_name still holds the old name, so a listener can read which name is going away.
  // The second notification follows the assignment and finds the new one. A box that had no name
  // skips the first.
  if (b->b_name && b->b_name != syms().empty) notify(b, syms().varname_unset);
  b->b_name = chosen;
  notify(b, syms().varname_set);
}

t_symbol *jbox_get_description(t_jbox *b) {
  if (!b) return syms().empty;
  t_object *o = jbox_get_object(obj(b));
  t_symbol *name = object_classname(o);
  static t_symbol *const jpatcher = gensym("jpatcher"), *const jbogus = gensym("jbogus"),
                         *const helpname = gensym("helpname");
  if (name == jpatcher) {
    // The box's class decides the prefix, because both kinds of box hold an object of class
    // "jpatcher". The file name is preferred and the patcher's own name is used without one: a
    // bpatcher showing "synth" gives "bpatcher - synth".
    std::string d = object_classname(b) == gensym("bpatcher") ? "bpatcher - " : "patcher - ";
    auto *pp = reinterpret_cast<t_jpatcher *>(o);
    t_symbol *f = pp->p_filename && pp->p_filename != syms().empty ? pp->p_filename : pp->p_name;
    if (f) d += f->s_name;
    return gensym(d.c_str());
  }
  if (name == jbogus) {
    // Zeroed first, so a missing "helpname" method, or one that writes nothing, leaves an empty
    // text and the answer is "jbogus". The method is handed the buffer alone, so its text and the
    // final zero must fit in 256 bytes.
    char buf[256] = {0};
    if (zgetfn(o, helpname)) object_method(o, helpname, buf);
    return buf[0] ? gensym(buf) : jbogus;
  }
  return name ? name : syms().empty;
}

t_atom_long jbox_isdefaultattribute(t_jbox *b, t_symbol *name) {
  // The answer 0 means "write it": an unknown attribute, one without a default and one whose value
  // can't be read all count as not at their default, so a doubtful value is saved and not lost.
  if (!b || !name || !object_attr_get(obj(b), name)) return 0;
  // An attribute the user gives defaults to is at its default when it holds the user's.
  if (object_attr_attr_get(obj(b), name, syms().defaultname)) return defaults_comparevalue(obj(b), name) ? 1 : 0;
  t_atom_long dc = 0, vc = 0;
  t_atom *dv = nullptr, *vv = nullptr;
  if (object_attr_attr_getvalueof(obj(b), name, syms().def, &dc, &dv) != 0 || dc < 1) {
    if (dv) sysmem_freeptr(dv);
    return 0;
  }
  t_atom_long same = 0;
  if (object_attr_getvalueof(obj(b), name, &vc, &vv) == 0 && vc == dc) {
    same = 1;
    for (t_atom_long i = 0; i < vc && same; i++) {
      const t_atom &x = vv[i], &y = dv[i];
      // Integers and floats are compared as numbers, so a value of 0. equals a default given as
      // "0". Other types must match exactly, and lists of different lengths are never equal.
      bool num = (x.a_type == A_LONG || x.a_type == A_FLOAT) && (y.a_type == A_LONG || y.a_type == A_FLOAT);
      if (num)
        same = atom_getfloat(&x) == atom_getfloat(&y);
      else
        same = atom_equal(&x, &y) ? 1 : 0;
    }
  }
  if (dv) sysmem_freeptr(dv);
  if (vv) sysmem_freeptr(vv);
  return same;
}

// Writes the box into d. The class name and the box's texts come first, taken straight from the
// fields, then the class attributes, the instance attributes, the list of frozen names and
// whatever jsave adds. It returns 0 throughout, also for a null box or dictionary, so the result
// doesn't show a key that could not be written.
t_yol_err jbox_appendtodictionary(t_jbox *b, t_dictionary *d) {
  if (!b || !d) return 0;
  t_object *rc = nullptr;
  t_symbol *cls = object_classname(b);
  // A box can stand in for another class; its "realclass", when set and not empty, is then saved
  // as the class in place of the box's own.
  if (object_attr_get(obj(b), syms().realclass)) {
    t_symbol *r = object_attr_getsym(b, syms().realclass);
    if (r && r != syms().empty) cls = r;
  }
  (void)rc;
  dictionary_appendsym(d, gensym("yolclass"), cls);
  if (b->b_hint) dictionary_appendstring(d, gensym("hint"), b->b_hint);
  if (b->b_annotation) dictionary_appendstring(d, gensym("annotation"), b->b_annotation);
  if (b->b_name && b->b_name != syms().empty) dictionary_appendsym(d, gensym("varname"), b->b_name);
  if (b->b_prototypename && b->b_prototypename != syms().empty)
    dictionary_appendsym(d, gensym("prototypename"), b->b_prototypename);
  // The text comes from one source. With a binbuf it is the frozen text if there is one, or else
  // the binbuf turned into text; the text field is used only for a box without a binbuf.
  if (b->b_binbuf) {
    t_object *ft = object_attr_get(obj(b), syms().frozen_text) ? object_attr_getobj(b, syms().frozen_text) : nullptr;
    if (ft) {
      dictionary_appendstring(d, syms().text, string_getptr(reinterpret_cast<t_string *>(ft)));
    } else {
      // The conversion reports a length without a final zero, so the handle is grown by one byte
      // and the zero written there: 5 characters need 6 bytes. If a step fails or the text is
      // empty, the key is left out, and the handle is freed in either case.
      t_handle h = sysmem_newhandle(0);
      t_atom_long len = 0;
      if (h && !atombuf_totext(b->b_binbuf, h, &len) && len > 0 &&
          sysmem_resizehandle(h, static_cast<t_ptr_size>(len + 1)) == 0) {
        (*h)[len] = 0;
        dictionary_appendstring(d, syms().text, *h);
      }
      if (h) sysmem_freehandle(h);
    }
  }
  if (b->b_textfield && !b->b_textfield->tf_dontsave) {
    if (!b->b_binbuf && b->b_textfield->tf_text && b->b_textfield->tf_text[0])
      dictionary_appendstring(d, syms().text, b->b_textfield->tf_text);
    // The sizes are measured because text_layout returns them, but the line count is all that is
    // used. Counts of 1 are not written. The presentation layout is measured only once it has a
    // width and a height.
    double w = 0, h = 0, mw = 0, mh = 0;
    t_atom_long lines = 0;
    if (text_layout(b, b->b_patching_rect.width, b->b_patching_rect.height, &w, &h, &lines, &mw, &mh) && lines > 1)
      dictionary_appendlong(d, gensym("linecount"), lines);
    if (b->b_presentation_rect.width > 0 && b->b_presentation_rect.height > 0 &&
        text_layout(b, b->b_presentation_rect.width, b->b_presentation_rect.height, &w, &h, &lines, &mw, &mh) &&
        lines > 1)
      dictionary_appendlong(d, gensym("presentation_linecount"), lines);
  }

  bool imprint = b->b_patcher && b->b_patcher->p_imprint;
  std::vector<t_symbol *> frozen;
  t_class *c = object_class(b);
  std::vector<t_symbol *> order;
  {
    OrderState &st = state();
    // The list is copied so that the lock is gone before attributes are read and written. That
    // work runs getters and other code, which could add an attribute or store into a tracked table
    // and wait for this same mutex.
    std::lock_guard<std::mutex> l(st.lock);
    auto it = st.orders.find(c);
    if (it != st.orders.end()) order = it->second.names;
  }
  // Attributes the order list missed (added before jbox_initclass): by name, after the others.
  if (c && c->c_attributes) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(c->c_attributes, &n, &keys);
    std::vector<t_symbol *> rest;
    for (t_atom_long i = 0; i < n; i++)
      if (std::find(order.begin(), order.end(), keys[i]) == order.end()) rest.push_back(keys[i]);
    if (keys) sysmem_freeptr(keys);
    std::sort(rest.begin(), rest.end(), [](t_symbol *a, t_symbol *x) { return std::strcmp(a->s_name, x->s_name) < 0; });
    order.insert(order.end(), rest.begin(), rest.end());
  }
  // A listed name may no longer be an attribute of the class, so each is looked up before it is
  // written.
  for (t_symbol *name : order)
    if (class_attr_get(c, name)) write_attr(b, d, name, imprint, &frozen);

  std::vector<t_symbol *> inst = instance_attrs(b);
  t_dictionary *ia = nullptr;
  for (t_symbol *name : inst) {
    if (class_attr_get(c, name)) continue;  // a class attribute made local (frozen): written above
    if (!object_attr_attr_getlong(obj(b), name, syms().instanceattr)) continue;
    // Made on first need, so a box without instance attributes to save gets no
    // "instance_attributes" key. The key can still hold an empty dictionary when all of them are
    // at their defaults.
    if (!ia) {
      ia = dictionary_new();
      if (!ia) break;
    }
    bool fr = attr_frozen(b, name);
    if (fr)
      dictionary_appendattribute_frozen(ia, name, name, 1, obj(b));
    else if (imprint || !jbox_isdefaultattribute(b, name))
      dictionary_appendattribute(ia, name, name, obj(b));
  }
  if (ia) dictionary_appenddictionary(d, syms().instance_attributes, obj(ia));
  // Attributes marked bogus go into the entry itself and not into the nested dictionary. They
  // follow the default rule but not the save mark.
  if (b->b_bogus) {
    for (t_symbol *name : inst)
      if (object_attr_attr_getlong(obj(b), name, syms().bogus) && (imprint || !jbox_isdefaultattribute(b, name)))
        dictionary_appendattribute(d, name, name, obj(b));
  }
  // Holds the names that write_attr wrote as frozen. Frozen instance attributes are marked inside
  // their own dictionary and do not appear in this list.
  if (!frozen.empty()) {
    std::vector<t_atom> av(frozen.size());
    for (size_t i = 0; i < frozen.size(); i++) atom_setsym(&av[i], frozen[i]);
    dictionary_appendatoms(d, syms().frozen_box_attributes, static_cast<t_atom_long>(av.size()), av.data());
  }
  // Last on purpose: the class's own method finds the finished entry and can add to it.
  // selector_call gives the untyped method its real signature, so a "jsave" method must take the
  // box and the dictionary and return nothing.
  if (method m = zgetfn(obj(b), syms().jsave)) selector_call<void (*)(t_jbox *, t_dictionary *)>(m, b, d);
  return 0;
}

YOL_END_C
