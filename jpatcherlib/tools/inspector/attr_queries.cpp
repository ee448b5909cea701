// The attribute queries of the inspector: what an attribute's metadata says about showing and
// editing it, its value as text, and symbols kept in an object's extension table.
#include <cstring>

#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// This stays null until symobj_initclass runs. object_obex_lookup_symbol takes null to mean that
// nothing was stored yet, and compares classes against it to recognise its own wrappers.
t_class *s_symobj = nullptr;

// The extension table stores objects, so a symbol goes in wrapped in one of these. The object
// header must stay the first field, since the lookup casts the header's address back to the whole
// struct.
struct t_symobj {
  t_object ob;
  t_symbol *sym;
};

bool has_meta(t_object *x, t_symbol *name, const char *meta) {
  return x && name && object_attr_attr_get(x, name, gensym(meta)) != nullptr;
}

}  // namespace

// Gives 0 for missing metadata, for a failed read and for a value that is no number, so callers
// cannot tell these from a stored 0. A float is cut to a whole number by atom_getlong.
t_atom_long attr_meta_long(t_object *x, t_symbol *name, const char *meta) {
  if (!has_meta(x, name, meta)) return 0;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  t_atom_long v = 0;
  if (object_attr_attr_getvalueof(x, name, gensym(meta), &ac, &av) == 0 && ac > 0 && av &&
      (atom_gettype(av) == A_LONG || atom_gettype(av) == A_FLOAT))
    v = atom_getlong(av);
  // The block is freed whatever type its first atom had, so a symbol value leaks nothing.
  if (av) sysmem_freeptr(av);
  return v;
}

namespace {

t_atom_long meta_long(t_object *x, t_symbol *name, const char *meta) { return attr_meta_long(x, name, meta); }

// On success there is at least one atom, in a block the caller frees with sysmem_freeptr. On
// failure the count is 0 and the pointer null, so nothing is left to free.
t_yol_err meta_atoms(t_object *x, t_symbol *name, const char *meta, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return -1;
  *argc = 0;
  *argv = nullptr;
  if (!x || !name || !has_meta(x, name, meta)) return -1;
  // An empty value counts as a failure too, which lets callers read the first atom without
  // checking the count.
  if (object_attr_attr_getvalueof(x, name, gensym(meta), argc, argv) != 0 || *argc <= 0) {
    if (*argv) sysmem_freeptr(*argv);
    *argv = nullptr;
    *argc = 0;
    return -1;
  }
  return 0;
}

t_symbol *attr_type(t_object *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  return attr ? static_cast<t_symbol *>(object_method(attr, gensym("gettype"))) : nullptr;
}

// A missing attribute has size 0, so it fails the size test in object_attr_numeric without a check
// of its own.
t_atom_long attr_size(t_object *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  return attr ? static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(attr, gensym("getsize"))))
              : 0;
}

bool blank(const t_symbol *s) { return !s || !s->s_name[0]; }

// Text of atoms in a new block; an empty text for none.
t_yol_err text_of(t_atom_long ac, t_atom *av, t_atom_long flags, t_ptr_size *size, char **text) {
  *size = 0;
  *text = nullptr;
  // The conversion counts only when it also gave a block. Otherwise any leftover is freed and one
  // zeroed byte takes its place, with size 1 for that byte, so callers get a valid empty string.
  if (ac > 0 && av && atom_gettext(ac, av, size, text, flags) == 0 && *text) return 0;
  if (*text) sysmem_freeptr(*text);
  *text = static_cast<char *>(sysmem_newptrclear(1));
  *size = *text ? 1 : 0;
  return *text ? 0 : -1;
}

}  // namespace

// Null when the metadata is missing or its first atom is no symbol. The symbol is taken out before
// the block is freed.
t_symbol *attr_meta_sym(t_object *x, t_symbol *name, const char *meta) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (meta_atoms(x, name, meta, &ac, &av) != 0) return nullptr;
  t_symbol *s = atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
  sysmem_freeptr(av);
  return s;
}

// Returns a copy that needs no freeing. It is empty for a null argument, a failed read and a value
// without atoms alike.
std::vector<t_atom> attr_value(t_object *x, t_symbol *name) {
  std::vector<t_atom> out;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (x && name && object_attr_getvalueof(x, name, &ac, &av) == 0 && av && ac > 0) out.assign(av, av + ac);
  if (av) sysmem_freeptr(av);
  return out;
}

// The counts are compared first, so b is never read past n, and may be null when n is 0. The casts
// are there because atom_equal takes pointers to non-const atoms.
bool atoms_equal(const std::vector<t_atom> &a, t_atom_long n, const t_atom *b) {
  if (static_cast<t_atom_long>(a.size()) != n) return false;
  for (t_atom_long i = 0; i < n; ++i)
    if (!atom_equal(const_cast<t_atom *>(&a[static_cast<size_t>(i)]), const_cast<t_atom *>(b + i)))
      return false;
  return true;
}

// Looks the name up in the prototype dictionary of the object's class. Both outputs may be null
// when only the yes or no matters, as when attreditor_new sets hasclassdefault.
bool class_default(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv) {
  if (!x || !name) return false;
  t_dictionary *proto = dictionary_prototypefromclass(object_class(x));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (!proto || dictionary_getatoms(proto, name, &ac, &av) != 0 || ac <= 0 || !av) return false;
  if (argc) *argc = ac;
  if (argv) *argv = av;
  return true;
}

// Repeated calls do nothing, so object_obex_store_symbol can call it before each allocation and
// the class is registered on first use at the latest.
void symobj_initclass() {
  if (s_symobj) return;
  s_symobj = class_new("symobj", nullptr, nullptr, sizeof(t_symobj), nullptr, 0);
  class_register(CLASS_NOBOX, s_symobj);
}

YOL_BEGIN_C

t_atom_long object_attr_inspectable(t_object *x, t_symbol *name) {
  // An attribute the user may not read gets no row, and neither does one whose "alias" names
  // something. inspector_notify asks this again when visibility changes, to decide whether a row
  // goes or comes.
  if (!x || !name || !object_attr_get(x, name) || !object_attr_usercanget(x, name)) return 0;
  if (!blank(attr_meta_sym(x, name, "alias"))) return 0;
  return meta_long(x, name, "invisible") ? 0 : 1;
}

t_atom_long object_attr_disabled(t_object *x, t_symbol *name) {
  return meta_long(x, name, "disabled") ? 1 : 0;
}
t_atom_long object_attr_frozen(t_object *x, t_symbol *name) { return meta_long(x, name, "frozen") ? 1 : 0; }
t_atom_long object_attr_jboxattr(t_object *x, t_symbol *name) {
  return meta_long(x, name, "jboxattr") ? 1 : 0;
}
t_atom_long object_attr_unique(t_object *x, t_symbol *name) { return meta_long(x, name, "unique") ? 1 : 0; }
t_atom_long object_attr_instanceattr(t_object *x, t_symbol *name) {
  return meta_long(x, name, "instanceattr") ? 1 : 0;
}

// Any one of the three flags is enough.
t_atom_long object_attr_saveable(t_object *x, t_symbol *name) {
  return meta_long(x, name, "save") || meta_long(x, name, "jboxattr") || meta_long(x, name, "selfsave") ? 1
                                                                                                        : 0;
}

// Only the presence of "defaultname" counts; its value is not read.
t_atom_long object_attr_hasdefault(t_object *x, t_symbol *name) {
  return has_meta(x, name, "defaultname") ? 1 : 0;
}

// The answer is a code: 1 for whole numbers, 2 for floating point, 0 for the rest. Only single
// values qualify, so a colour of four float64 gives 0 and, without a style, would be edited as
// text.
t_atom_long object_attr_numeric(t_object *x, t_symbol *name) {
  if (attr_size(x, name) != 1) return 0;
  t_symbol *type = attr_type(x, name);
  if (type == gensym("char") || type == gensym("long")) return 1;
  if (type == gensym("float32") || type == gensym("float64")) return 2;
  return 0;
}

t_symbol *object_attr_geteditortype(t_object *x, t_symbol *name) {
  t_symbol *style = attr_meta_sym(x, name, "style");
  // A style given in the metadata wins over the value's type. The two font size attributes swap
  // "enum" for their own editor; other enums keep theirs.
  if (!blank(style)) {
    if (style == gensym("enum") && (name == gensym("fontsize") || name == gensym("default_fontsize")))
      return gensym("fontsize");
    return style;
  }
  switch (object_attr_numeric(x, name)) {
    case 2:
      return gensym("flonum");
    case 1:
      return gensym("number");
    default:
      return gensym("text");
  }
}

t_symbol *object_attr_getlabel(t_object *x, t_symbol *name) {
  t_symbol *label = attr_meta_sym(x, name, "label");
  return blank(label) ? name : label;
}

// Tries three sources in turn: an object value's own "getattrtext", the attribute's "gettext",
// then a plain conversion of the atoms. An attribute without a value gives an empty text and not
// an error. The caller owns the block.
t_yol_err object_attr_gettext(t_object *x, t_symbol *name, t_ptr_size *size, char **text) {
  if (!size || !text) return -1;
  *size = 0;
  *text = nullptr;
  t_object *attr = x && name ? object_attr_get(x, name) : nullptr;
  if (!attr) return -1;
  std::vector<t_atom> v = attr_value(x, name);
  if (v.empty()) return text_of(0, nullptr, 0, size, text);
  if (atom_gettype(v.data()) == A_OBJ) {
    // An object value tells its own text.
    t_object *o = static_cast<t_object *>(atom_getobj(v.data()));
    if (o && zgetfn(o, gensym("getattrtext"))) {
      t_atom_long n = static_cast<t_atom_long>(v.size());
      object_method(o, gensym("getattrtext"), name, n, v.data(), size, text);
    }
    if (*text) return 0;
    return text_of(0, nullptr, 0, size, text);
  }
  // The same flags go to the attribute's own conversion and to the fallback below, so both write
  // the text by the same rules.
  const t_atom_long flags = object_attr_geteditortype(x, name) == gensym("text_onesymbol") ? 3 : 1;
  object_method(attr, gensym("gettext"), x, size, text, static_cast<t_ptr_int>(0), static_cast<t_ptr_int>(0),
                static_cast<t_ptr_int>(flags));
  if (*text) return 0;
  return text_of(static_cast<t_atom_long>(v.size()), v.data(), flags, size, text);
}

// Fails for an attribute that is not frozen, so a caller can try this first and turn to
// object_attr_gettext on an error.
t_yol_err object_attr_gettext_frozen(t_object *x, t_symbol *name, t_ptr_size *size, char **text) {
  if (!size || !text) return -1;
  *size = 0;
  *text = nullptr;
  if (!x || !name || !object_attr_frozen(x, name)) return -1;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof_frozen(x, name, 1, &ac, &av) != 0) {
    if (av) sysmem_freeptr(av);
    return -1;
  }
  t_yol_err r = text_of(ac, av, 65, size, text);
  if (av) sysmem_freeptr(av);
  return r;
}

t_yol_err object_attr_getunits(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv) {
  return meta_atoms(x, name, "units", argc, argv);
}

t_yol_err object_attr_getenumvals(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv) {
  return meta_atoms(x, name, "enumvals", argc, argv);
}

// The object does the work in its "setunitsym" method; 0 here says only that the message was sent.
t_yol_err object_attr_setunits(t_object *x, t_symbol *name, t_symbol *unit) {
  if (!x || !name) return -1;
  object_method(x, gensym("setunitsym"), name, unit);
  return 0;
}

t_yol_err object_obex_store_symbol(t_object *x, t_symbol *key, t_symbol *value) {
  if (!x || !key) return -1;
  symobj_initclass();
  auto *o = static_cast<t_symobj *>(object_alloc(s_symobj));
  if (!o) return -1;
  o->sym = value;
  // Until the table accepts the wrapper nothing else refers to it, so a failed store must free it
  // here.
  if (object_obex_store(x, key, &o->ob) != 0) {
    object_free(o);
    return -1;
  }
  return 0;
}

t_symbol *object_obex_lookup_symbol(t_object *x, t_symbol *key) {
  t_object *o = nullptr;
  if (!x || !key || object_obex_lookup(x, key, &o) != 0 || !o || !s_symobj) return nullptr;
  // Another object may sit under the same key. The cast is valid only for a live object of the
  // wrapper class; the rest give null, as does a wrapper that holds a null symbol.
  if (o->o_magic != OB_MAGIC || object_class(o) != s_symobj) return nullptr;
  return reinterpret_cast<t_symobj *>(o)->sym;
}

YOL_END_C
