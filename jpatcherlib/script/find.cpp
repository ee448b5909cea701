// Finding boxes by scripting name: exact names, instance suffixes of polyphonic hosts, name paths
// across subpatchers, and the searches by class and position behind "script class" and "nth".
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_attr.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_script.h"

namespace {

// gensym gives one symbol per distinct string, so the pointer comparisons in this code compare
// names.
t_symbol *sym(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }

bool is_patcher(t_object *o) { return o && object_classname(o) == sym("jpatcher"); }
bool is_poly(t_object *o) { return o && object_classname(o) == sym("poly~"); }

// The object a box stands for; null when it holds none.
t_object *box_object(t_object *box) { return box ? reinterpret_cast<t_jbox *>(box)->b_firstin : nullptr; }

// Characters kept of one path element; further ones are dropped. The next constant caps the
// elements of a path, the "global" marker included.
constexpr size_t kMaxElement = 511;
constexpr size_t kMaxElements = 255;

// The parent patcher of p: its holder's patcher, else the patcher of a polyphonic host it is an
// instance of.
t_object *parent_of(t_object *p) {
  // The holder's patcher wins. The polyphonic host is asked only when there is none, since an
  // instance is tied to its host by the association that "getassoc" writes into assoc.
  if (t_jpatcher *parent = jpatcher_getparentpatcher(P(p))) return reinterpret_cast<t_object *>(parent);
  t_object *assoc = nullptr;
  object_method(p, sym("getassoc"), &assoc);
  if (!is_poly(assoc)) return nullptr;
  return static_cast<t_object *>(object_method(assoc, sym("parentpatcher")));
}

// The patcher registered under the name in the global patcher-name table.
t_object *global_patcher(t_symbol *name) {
  // A missing table, a null name and an unknown name all give null, which ends a global path in
  // resolve_path.
  auto *table = static_cast<t_hashtab *>(object_findregistered(CLASS_NOBOX, sym("__pattr_marker_tab")));
  t_object *p = nullptr;
  if (!table || !name || hashtab_lookup(table, name, &p) != YOL_ERR_NONE) return nullptr;
  return p;
}

// Tests for the attribute itself, not its value, so one that is empty or zero still counts.
bool has_attribute(t_object *o, t_symbol *name) { return o && name && object_attr_get(o, name) != nullptr; }

// Walks the null-terminated elements from p and gives the box the last one names. With "sub",
// "osc", "freq" it enters sub's patcher, finds osc and, if osc has no subpatcher but its object
// has an attribute freq, returns osc with *attribute set to freq. The outputs are written only
// along with a returned box.
t_object *resolve_path(t_object *p, t_symbol **el, t_symbol **attribute, t_object **owner) {
  size_t n = 0;
  while (el[n]) ++n;
  if (n == 0) return nullptr;
  size_t i = 0;
  // A global path needs the marker, a patcher name and at least one element to look up in that
  // patcher. With fewer than three elements, "global" is treated as an ordinary box name.
  if (el[0] == sym("global") && n >= 3) {
    p = global_patcher(el[1]);
    if (!p) return nullptr;
    i = 2;
  }
  for (; i < n; ++i) {
    t_symbol *e = el[i];
    if (e == sym("parent")) {
      p = parent_of(p);
      if (!p) return nullptr;
      if (i + 1 == n) return nullptr;  // a patcher, not a box
      continue;
    }
    t_object *instance = nullptr;
    // Accepts an instance suffix too: for "voice.2" the box is the host's and instance is its
    // second patcher, where the walk goes on.
    t_object *box = jpatcher_getnamedbox_ex(p, e, &instance);
    if (i + 1 == n) {
      // With an instance suffix the owner is the instance's patcher, although the returned box is
      // the host's and lies in p.
      if (box && owner) *owner = instance ? instance : p;
      return box;
    }
    if (!box) return nullptr;
    if (instance) {
      p = instance;
      continue;
    }
    // An instance the polyphonic host does not have names nothing (not its first instance).
    if (is_poly(box_object(box)) && reinterpret_cast<t_jbox *>(box)->b_name != e) return nullptr;
    // A polyphonic host named without a suffix is entered through its first instance.
    if (t_object *sub = jpatcher_subpatcherfrombox(box)) {
      p = sub;
      continue;
    }
    // A box without a subpatcher ends the path: only an attribute of its object may follow.
    if (i + 2 == n && has_attribute(box_object(box), el[i + 1])) {
      if (attribute) *attribute = el[i + 1];
      if (owner) *owner = p;
      return box;
    }
    return nullptr;
  }
  return nullptr;
}

// The box-list order of the boxes whose object is of the class.
std::vector<t_object *> boxes_of_class(t_object *p, t_symbol *cls) {
  // Box-list order matters: jpatcher_nthintobox counts in it and jpatcher_classintobox takes the
  // first match in it.
  std::vector<t_object *> v;
  t_jpatcher *x = P(p);
  t_atom_long n = x->p_boxes ? linklist_getsize(x->p_boxes) : 0;
  for (t_atom_long i = 0; i < n; ++i) {
    auto *box = static_cast<t_object *>(linklist_getindex(x->p_boxes, i));
    t_object *o = box_object(box);
    if (o && object_classname(o) == cls) v.push_back(box);
  }
  return v;
}

// Types must agree before values are compared, so the long 1 differs from the float 1.0. Types
// outside the four listed match on type alone.
bool same_atom(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  switch (a.a_type) {
    case A_LONG: return a.a_w.w_long == b.a_w.w_long;
    case A_FLOAT: return a.a_w.w_float == b.a_w.w_float;
    case A_SYM: return a.a_w.w_sym == b.a_w.w_sym;
    case A_OBJ: return a.a_w.w_obj == b.a_w.w_obj;
    default: return true;
  }
}

}  // namespace

YOL_BEGIN_C

char jpatcher_namepath_separator(void) {
  // Takes the first character of the configured separator, or a colon when that string is null or
  // empty.
  const char *s = g_pattr_separator;
  return s && s[0] ? s[0] : ':';
}

// Splits a path into a null-terminated array to be released with jpatcher_namepath_free. With ':'
// as separator, ":main:osc" gives "global", "main", "osc", while "a::b:" gives just "a", "b",
// because runs count as one separator and a trailing one adds nothing.
t_symbol **jpatcher_namepath_new(t_symbol *path) {
  if (!path) return nullptr;
  const char sep = jpatcher_namepath_separator();
  std::vector<t_symbol *> el;
  std::string seg;
  const char *t = path->s_name;
  for (size_t i = 0; t[i] && el.size() < kMaxElements;) {
    if (t[i] != sep) {
      if (seg.size() < kMaxElement) seg += t[i];
      ++i;
      continue;
    }
    if (!seg.empty()) el.push_back(gensym(seg.c_str()));
    seg.clear();
    // Only a separator at the very start marks a global path. This is tested before the run is
    // skipped, while i is still 0.
    if (i == 0) el.push_back(sym("global"));
    while (t[i] == sep) ++i;
  }
  if (!seg.empty() && el.size() < kMaxElements) el.push_back(gensym(seg.c_str()));
  // One slot more than the elements, for the null that resolve_path counts up to.
  auto **out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>((el.size() + 1) * sizeof(t_symbol *))));
  if (!out) return nullptr;
  for (size_t i = 0; i < el.size(); ++i) out[i] = el[i];
  out[el.size()] = nullptr;
  return out;
}

void jpatcher_namepath_free(t_symbol **elements) {
  // Frees the array alone; the symbols belong to the symbol table.
  if (elements) sysmem_freeptr(elements);
}

t_object *jpatcher_getnamedbox_ex(t_object *patcher, t_symbol *name, t_object **instance) {
  if (instance) *instance = nullptr;
  if (!patcher || !name) return nullptr;
  // The exact name goes first, so a box really called "voice.2" is found before the suffix is
  // interpreted.
  if (t_object *box = jpatcher_getnamedbox(P(patcher), name)) return box;
  const char *t = name->s_name;
  size_t len = std::strlen(t);
  // The first dot from the right (not at the start) that is followed by digits only.
  for (size_t dot = len; dot-- > 1;) {
    if (t[dot] != '.') continue;
    const char *num = t + dot + 1;
    if (!*num || std::strspn(num, "0123456789") != std::strlen(num)) continue;
    t_atom_long n = std::strtol(num, nullptr, 10);
    if (n < 1) continue;
    // For "voice.3" the base is "voice" and n is 3. A base that names no box ends the search.
    t_object *box = jpatcher_getnamedbox(P(patcher), gensym(std::string(t, dot).c_str()));
    if (!box) return nullptr;
    t_object *o = box_object(box);
    // Suffixes count from 1 and object_subpatcher from 0, so "voice.3" asks for index 2. For
    // another kind of object the box is still returned, with *instance left null.
    if (is_poly(o) && instance) {
      t_atom_long index = n - 1;
      *instance = static_cast<t_object *>(object_subpatcher(o, &index, nullptr));
    }
    return box;
  }
  return nullptr;
}

t_object *jpatcher_subpatcherfrombox(t_object *box) {
  t_object *o = box_object(box);
  if (!o) return nullptr;
  if (is_patcher(o)) return o;
  if (is_poly(o)) {
    t_atom_long index = 0;
    return static_cast<t_object *>(object_subpatcher(o, &index, nullptr));
  }
  return nullptr;
}

t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *name, t_symbol **attribute, t_object **owner) {
  if (attribute) *attribute = nullptr;
  if (owner) *owner = nullptr;
  if (!patcher || !name) return nullptr;
  // The whole name is tried before it is split, so a scripting name that contains the separator
  // still finds its box.
  if (t_object *box = jpatcher_getnamedbox(P(patcher), name)) {
    if (owner) *owner = patcher;
    return box;
  }
  t_symbol **el = jpatcher_namepath_new(name);
  if (!el) return nullptr;
  // Results gather in locals and reach the caller after success, so a failed path leaves both
  // outputs null.
  t_symbol *attr = nullptr;
  t_object *own = nullptr;
  t_object *box = resolve_path(patcher, el, &attr, &own);
  jpatcher_namepath_free(el);
  if (!box) return nullptr;
  if (attribute) *attribute = attr;
  if (owner) *owner = own;
  return box;
}

t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *name, t_symbol **attribute) {
  return jpatcher_resolvebox_ex(patcher, name, attribute, nullptr);
}

t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *name, t_symbol **attribute) {
  return box_object(jpatcher_resolvebox(patcher, name, attribute));
}

t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *name, t_symbol **attribute) {
  // When the path ended in an attribute the result is null, since such a box has no subpatcher,
  // but *attribute is still set.
  return jpatcher_subpatcherfrombox(jpatcher_resolvebox(patcher, name, attribute));
}

t_object *jpatcher_nthintobox(t_object *patcher, t_atom_long argc, t_atom *argv) {
  if (!patcher || argc < 2 || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_LONG) return nullptr;
  t_atom_long n = atom_getlong(argv + 1);
  if (n < 1) return nullptr;
  // n counts from 1: with three boxes of the class, 3 gives the last one and 4 gives null.
  std::vector<t_object *> v = boxes_of_class(patcher, atom_getsym(argv));
  return static_cast<size_t>(n) <= v.size() ? v[static_cast<size_t>(n - 1)] : nullptr;
}

t_object *jpatcher_classintobox(t_object *patcher, t_atom_long argc, t_atom *argv) {
  if (!patcher || argc < 1 || atom_gettype(argv) != A_SYM) return nullptr;
  for (t_object *box : boxes_of_class(patcher, atom_getsym(argv))) {
    t_atombuf *text = reinterpret_cast<t_jbox *>(box)->b_binbuf;
    // The box text must match atom for atom, class name included: "metro 500" finds neither a bare
    // "metro" nor "metro 500 1".
    if (!text || text->a_argc != argc) continue;
    bool same = true;
    for (t_atom_long i = 0; i < argc && same; ++i) same = same_atom(text->a_argv[i], argv[i]);
    if (same) return box;
  }
  return nullptr;
}

YOL_END_C
