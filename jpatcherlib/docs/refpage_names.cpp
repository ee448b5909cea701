// The names reference pages use: the page of an object name, the display names of the hidden input
// methods, the type names of method arguments and attributes, and the order of messages.
#include "yol/ext_nametab.h"
#include "yol/ext_path.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/jrefpage.h"
#include "docs/refpage_internal.h"
#include "obj/obex_internal.h"

namespace {

// Turns the names used by objects and messages into those the reference pages show, and builds the
// file name of an object's page. The symbols are interned once and shared, so the functions below
// compare pointers, not text. A page file name comes from an object name mapped to its page name
// and then checked for path separators. Selectors are mapped to display names first, and the
// question whether a message can have arguments is put to the display name, not to the selector.
struct Names {
  t_symbol *jpatcher = gensym("jpatcher");
  t_symbol *patcher = gensym("patcher");
  t_symbol *midi = gensym("(MIDI)");
  t_symbol *mouse = gensym("(mouse)");
  t_symbol *drag = gensym("(drag)");
  t_symbol *input1 = gensym("input1");
  t_symbol *mouse_sels[5] = {gensym("dblclick"), gensym("mousedown"), gensym("mousedrag"), gensym("mouseup"),
                             gensym("mousedoubleclick")};
  t_symbol *drag_sels[3] = {gensym("dropfiles"), gensym("acceptsdrag_unlocked"), gensym("acceptsdrag_locked")};
  t_symbol *types[5] = {gensym("int"), gensym("float"), gensym("symbol"), gensym("list"), gensym("")};
  t_symbol *charsym = gensym("char");
  t_symbol *longsym = gensym("long");
  t_symbol *float32 = gensym("float32");
  t_symbol *float64 = gensym("float64");
};

// Built at the first call, so no symbol is made before a caller needs one.
const Names &names() {
  static const Names n;
  return n;
}

}  // namespace

bool refpage_is_filename(t_symbol *page) {
  return page && page->s_name[0] && !path_namehasseparators(page->s_name, nullptr);
}

YOL_BEGIN_C

t_symbol *object_refpage_objname2objname(t_symbol *name) {
  if (!name) return nullptr;
  char help[YOL_PATH_CHARS];
  // The help name table is asked first; the "jpatcher" case applies only when it gives nothing.
  if (nametab_helpname(help, name) && help[0]) return gensym(help);
  if (name == names().jpatcher) return names().patcher;
  return name;
}

void object_refpage_filename(t_symbol *name, char *buf, t_ptr_size cap) {
  if (!buf || cap == 0) return;
  // Cleared before the checks, so a refused name leaves an empty string, which
  // object_refpage_getdictionary takes as "no page".
  buf[0] = 0;
  t_symbol *page = object_refpage_objname2objname(name);
  // A name that reads as a path ("/", "a:b", "../x") would name a file elsewhere: it has no page.
  if (page && refpage_is_filename(page)) snprintf_zero(buf, cap, "%s.yolref.xml", page->s_name);
}

t_symbol *object_refpage_mess2sym(t_symbol *selector) {
  const Names &n = names();
  if (selector == n.input1) return n.midi;
  if (among(selector, n.mouse_sels)) return n.mouse;
  if (among(selector, n.drag_sels)) return n.drag;
  return selector;
}

t_atom_long object_refpage_mess_can_have_args(t_symbol *displayname) {
  const Names &n = names();
  // Expects the result of object_refpage_mess2sym: "(mouse)" answers 0, but the raw "mousedown"
  // answers 1.
  return displayname == n.midi || displayname == n.mouse || displayname == n.drag ? 0 : 1;
}

t_symbol *object_refpage_argtype2sym(t_atom_long type) {
  const Names &n = names();
  switch (type) {
    case A_LONG:
    case A_DEFLONG: return n.types[0];
    case A_FLOAT:
    case A_DEFFLOAT: return n.types[1];
    case A_SYM:
    case A_DEFSYM: return n.types[2];
    case A_GIMME: return n.types[3];
    // An unlisted type gives the empty symbol, not null, so its s_name can be read.
    default: return n.types[4];
  }
}

t_symbol *object_refpage_attr2yoltype(t_symbol *type) {
  const Names &n = names();
  // So "long" reads "int" and "float32" reads "float"; other types, null included, pass unchanged.
  if (type == n.charsym || type == n.longsym) return n.types[0];
  if (type == n.float32 || type == n.float64) return n.types[1];
  return type;
}

t_atom_long object_refpage_messlist_sort(void *a, void *b) {
  return quickref_messlist_sort(static_cast<const t_messlist *>(a), static_cast<const t_messlist *>(b));
}

t_atom_long object_refpage_find_by_messlistsym(void *entry, void *selector) {
  auto *m = static_cast<t_messlist *>(entry);
  return m && m->m_sym == static_cast<t_symbol *>(selector) ? 1 : 0;
}

YOL_END_C
