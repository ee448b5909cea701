// Attribute objects with an initial value, attributes of attributes (disabled, invisible) and
// freezing of attribute values.
#include <cstring>

#include "obj/attr_internal.h"
#include "obj/attrnew_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"

namespace {

// Builds attribute objects that start with a value, hangs attributes on other attributes, and
// keeps the disabled, invisible and frozen state in such sub-attributes. The first value comes as
// atoms, as text, from a binbuf or from another object, and the addattr functions pass the new
// attribute on to a class, an object or an attribute of either. Adding a sub-attribute for one
// object goes through object_attr_enforcelocal, which first gives the object its own copy, so the
// class's attribute is left alone. Parsed texts are remembered per thread, so that store needs no
// lock.
void notify(t_object *x, const char *msg, void *data) {
  if (g_obex_hooks.notify) g_obex_hooks.notify(x, gensym(msg), data);
}

// Accepts null for either argument, so lookups can be chained: the outer call gives null when the
// inner attribute is missing. Attributes are objects themselves, so the same call finds attributes
// of attributes.
t_object *attr_of(t_object *x, t_symbol *name) {
  return x && name ? static_cast<t_object *>(object_attr_get(x, name)) : nullptr;
}

// Sets a char sub-attribute ("disabled", "invisible"), adding it to a local copy when absent.
t_yol_err set_flag_subattr(t_object *x, t_symbol *attrname, t_atom_long way, const char *sub, const char *msg) {
  t_object *attr = attr_of(x, attrname);
  if (!attr) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setlong(&a, way);
  t_symbol *subname = gensym(sub);
  if (attr_of(attr, subname))
    object_attr_setvalueof(attr, subname, 1, &a);
  else
    object_attr_addattr_atoms(x, attrname->s_name, sub, gensym("char"), 0, 1, &a);
  notify(x, msg, attr);
  return YOL_ERR_NONE;
}

// The texts that attribute set-up parses are often the same few again (the "1" and "0" of flags,
// the styles and categories that the class set-up of the program and of each plug-in gives many
// attributes): each thread remembers the atoms of the short texts it parsed lately, by the text's
// address, a hit checked against the text itself.
// A text with "---" is never kept: local names depend on the context they are read in.
constexpr t_atom_long kParsedAtoms = 8;
// One remembered parse. at is the address the text was read from and text a copy of its
// characters; both have to match, since a buffer at the same address may hold other words later. A
// slot not yet used has a null at and matches no text.
struct ParsedText {
  const char *at;
  char text[48];
  t_atom_long count;
  t_atom atoms[kParsedAtoms];
};
// Has to stay a power of two, because parsed_slot uses it as a bit mask.
constexpr t_ptr_size kParsedTexts = 64;
thread_local ParsedText t_parsed[kParsedTexts];

// Drops the low three address bits and keeps the next six: 0x1008 gives slot 1, while 0x1000 and
// 0x1200 both give slot 0. Texts that share a slot push each other out, which costs another parse
// and not a wrong value.
inline ParsedText &parsed_slot(const char *text) {
  return t_parsed[(reinterpret_cast<t_ptr_uint>(text) >> 3) & (kParsedTexts - 1)];
}

// Keeps what a text parsed into, when it may be kept.
void remember_parse(const char *text, t_atom_long ac, const t_atom *av) {
  const size_t len = std::strlen(text);
  // The copy needs room for its terminator, so 47 characters fit and 48 do not. A text that is
  // refused leaves the slot as it was.
  if (len >= sizeof ParsedText::text || ac < 0 || ac > kParsedAtoms ||
      std::strstr(text, "---"))
    return;
  ParsedText &p = parsed_slot(text);
  p.at = text;
  std::memcpy(p.text, text, len + 1);
  p.count = ac;
  if (ac > 0) std::memcpy(p.atoms, av, sizeof(t_atom) * static_cast<size_t>(ac));
}

}  // namespace

YOL_BEGIN_C

// ---- Attribute objects with an initial value ----

t_object *attribute_new_atoms(const char *name, t_symbol *type, t_atom_long flags, t_atom_long ac, t_atom *av) {
  if (!name) return nullptr;
  static t_symbol *const s_atom = gensym("atom"), *const s_symbol = gensym("symbol"), *const s_empty = gensym("");
  if (!type || !*type->s_name) type = s_atom;
  t_object *attr = static_cast<t_object *>(attribute_new(name, type, flags, nullptr, nullptr));
  if (!attr) return nullptr;
  t_atom empty;
  // A count without a buffer, or a buffer without a count, means no value. A symbol attribute
  // still gets one symbol then, so its first value is not an empty list; other types are set with
  // zero atoms.
  if (ac <= 0 || !av) {
    ac = 0;
    av = nullptr;
    if (type == s_symbol) {
      atom_setsym(&empty, s_empty);
      ac = 1;
      av = &empty;
    }
  }
  attr_setinitial(attr, ac, av);
  return attr;
}

t_yol_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, t_atom_long flags, t_atom_long ac,
                              t_atom *av) {
  return attr_add_to_class(c, attribute_new_atoms(name, type, flags, ac, av));
}

t_yol_err object_addattr_atoms(t_object *x, const char *name, t_symbol *type, t_atom_long flags, t_atom_long ac,
                               t_atom *av) {
  return attr_add_to_object(x, attribute_new_atoms(name, type, flags, ac, av));
}

t_yol_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                   t_atom_long flags, t_atom_long ac, t_atom *av) {
  // Checked before the attribute is built: a name refused after that would leave a new attribute
  // object to be freed.
  if (!attrname) return YOL_ERR_GENERIC;
  return attr_add_to_class_attr(c, attrname, attribute_new_atoms(name, type, flags, ac, av));
}

t_yol_err object_attr_addattr_atoms(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, t_atom_long ac, t_atom *av) {
  if (!attrname) return YOL_ERR_GENERIC;
  return attr_add_to_object_attr(x, attrname, attribute_new_atoms(name, type, flags, ac, av));
}

t_object *attribute_new_parse(const char *name, t_symbol *type, t_atom_long flags, const char *text) {
  if (text) {
    const ParsedText &p = parsed_slot(text);
    if (p.at == text && std::strcmp(p.text, text) == 0) {
      // A local copy goes out, so a nested parse that reuses the slot cannot change the atoms
      // while the attribute takes them.
      t_atom atoms[kParsedAtoms];
      std::memcpy(atoms, p.atoms, sizeof(t_atom) * static_cast<size_t>(p.count));
      return attribute_new_atoms(name, type, flags, p.count, p.count ? atoms : nullptr);
    }
  }
  return attribute_new_built(name, type, flags, [&](t_atom_long *ac, t_atom **av) {
    const t_yol_err err = atom_setparse(ac, av, text);
    if (err == YOL_ERR_NONE && text) remember_parse(text, *ac, *av);
    return err;
  });
}
t_object *attribute_new_binbuf(const char *name, t_symbol *type, t_atom_long flags, void *binbuf) {
  return attribute_new_built(name, type, flags,
                             [&](t_atom_long *ac, t_atom **av) { return atom_setbinbuf(ac, av, binbuf); });
}
t_object *attribute_new_attrval(const char *name, t_symbol *type, t_atom_long flags, t_symbol *attrname,
                                t_object *obj) {
  return attribute_new_built(name, type, flags,
                             [&](t_atom_long *ac, t_atom **av) { return atom_setattrval(ac, av, attrname, obj); });
}
t_object *attribute_new_objval(const char *name, t_symbol *type, t_atom_long flags, t_object *obj) {
  return attribute_new_built(name, type, flags,
                             [&](t_atom_long *ac, t_atom **av) { return atom_setobjval(ac, av, obj); });
}

t_yol_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, t_atom_long flags, const char *text) {
  return attr_add_to_class(c, attribute_new_parse(name, type, flags, text));
}
t_yol_err object_addattr_parse(t_object *x, const char *name, t_symbol *type, t_atom_long flags, const char *text) {
  return attr_add_to_object(x, attribute_new_parse(name, type, flags, text));
}
t_yol_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                   t_atom_long flags, const char *text) {
  if (!attrname) return YOL_ERR_GENERIC;
  return attr_add_to_class_attr(c, attrname, attribute_new_parse(name, type, flags, text));
}
t_yol_err object_attr_addattr_parse(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, const char *text) {
  if (!attrname) return YOL_ERR_GENERIC;
  return attr_add_to_object_attr(x, attrname, attribute_new_parse(name, type, flags, text));
}


// ---- Attributes of attributes ----

t_yol_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr) {
  // Works on the class's own attribute and makes no copy, so the addition belongs to the class,
  // unlike that of object_attr_addattr.
  t_object *a = c && attrname ? static_cast<t_object *>(class_attr_get(c, attrname)) : nullptr;
  if (!a) return YOL_ERR_GENERIC;
  return object_addattr(a, attr);
}

t_yol_err object_attr_enforcelocal(t_object *x, t_symbol *attrname) {
  if (!x || !attrname) return YOL_ERR_GENERIC;
  t_mobex *m = object_mobex_get(x);
  t_object *val = nullptr;
  // Looks in the object's own table, because the lookup by attr_of would find the class's
  // attribute too. An attribute already there needs no second copy, so repeated calls change
  // nothing.
  if (m && m->attributes && hashtab_lookup(m->attributes, attrname, &val) == YOL_ERR_NONE && val)
    return YOL_ERR_NONE;
  t_object *seen = attr_of(x, attrname);
  t_object *copy = seen ? static_cast<t_object *>(object_clone(seen)) : nullptr;
  t_yol_err err = copy ? object_addattr(x, copy) : YOL_ERR_GENERIC;
  if (err != YOL_ERR_NONE) {
    // The object did not take the copy, so it is freed here. copy is null when the attribute does
    // not exist or could not be cloned.
    if (copy) object_free(copy);
    t_symbol *cls = object_classname(x);
    error("object_attr_enforcelocal: could not enforce %s in %s", attrname->s_name, cls ? cls->s_name : "");
    return YOL_ERR_GENERIC;
  }
  return err;
}

t_yol_err object_attr_addattr(t_object *x, t_symbol *attrname, t_object *attr) {
  if (object_attr_enforcelocal(x, attrname) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  // Looked up after the local copy is made: a pointer fetched before that could be the class's
  // attribute, and the addition would land there.
  t_object *a = attr_of(x, attrname);
  if (!a) return YOL_ERR_GENERIC;
  return object_addattr(a, attr);
}

t_object *object_attr_attr_get(t_object *x, t_symbol *attrname, t_symbol *attrname2) {
  return attr_of(attr_of(x, attrname), attrname2);
}

t_yol_err object_attr_attr_setvalueof(t_object *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long argc,
                                      t_atom *argv) {
  t_object *a = attr_of(x, attrname);
  return a ? object_attr_setvalueof(a, attrname2, argc, argv) : YOL_ERR_GENERIC;
}

t_yol_err object_attr_attr_getvalueof(t_object *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long *argc,
                                      t_atom **argv) {
  t_object *a = attr_of(x, attrname);
  return a ? object_attr_getvalueof(a, attrname2, argc, argv) : YOL_ERR_GENERIC;
}

t_atom_long object_attr_attr_getlong(t_object *x, t_symbol *attrname, t_symbol *attrname2) {
  t_object *a = attr_of(x, attrname);
  return a ? object_attr_getlong(a, attrname2) : 0;
}

t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *attrname2) {
  t_object *a = c && attrname ? static_cast<t_object *>(class_attr_get(c, attrname)) : nullptr;
  return attr_of(a, attrname2);
}

t_yol_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2, t_atom_long argc,
                                     t_atom *argv) {
  t_object *a = c && attrname ? static_cast<t_object *>(class_attr_get(c, attrname)) : nullptr;
  return a ? object_attr_setvalueof(a, attrname2, argc, argv) : YOL_ERR_GENERIC;
}

t_yol_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2, t_atom_long *argc,
                                     t_atom **argv) {
  t_object *a = c && attrname ? static_cast<t_object *>(class_attr_get(c, attrname)) : nullptr;
  return a ? object_attr_getvalueof(a, attrname2, argc, argv) : YOL_ERR_GENERIC;
}

// ---- Disabled, invisible, frozen ----

t_yol_err object_attr_setdisabled(t_object *x, t_symbol *attrname, t_atom_long way) {
  return set_flag_subattr(x, attrname, way, "disabled", "attr_setdisabled");
}

t_yol_err object_attr_setinvisible(t_object *x, t_symbol *attrname, t_atom_long way) {
  return set_flag_subattr(x, attrname, way, "invisible", "attr_setinvisible");
}

// Stores a snapshot of the current value in freezevalue and sets frozen; nothing here blocks later
// sets. Freeze at 5 and then set 8: object_attr_getvalueof_frozen still answers 5, and after a
// call with way 0 it answers 8, or an error when frozenonly is set.
t_yol_err object_attr_freeze(t_object *x, t_symbol *attrname, t_atom_long way) {
  t_object *attr = attr_of(x, attrname);
  if (!attr) return YOL_ERR_GENERIC;
  t_symbol *frozen = gensym("frozen");
  t_symbol *freezevalue = gensym("freezevalue");
  bool has_frozen = attr_of(attr, frozen) != nullptr;
  if (!has_frozen && !way) return YOL_ERR_GENERIC;  // never frozen: nothing to unfreeze
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, attrname, &ac, &av) != YOL_ERR_NONE) ac = 0;
  if (!av) ac = 0;
  t_atom flag;
  atom_setlong(&flag, way);
  if (has_frozen) {
    object_attr_setvalueof(attr, frozen, 1, &flag);
    // Unfreezing leaves the old freezevalue in place. It is not consulted while frozen is 0, and
    // the next freeze overwrites it.
    if (way) object_attr_setvalueof(attr, freezevalue, ac, av);
  } else {
    // freezevalue goes in before frozen, so the flag does not turn on before there is a value to
    // answer with. It also lets the branch above take a frozen attribute as the sign that both
    // were added.
    object_attr_addattr_atoms(x, attrname->s_name, "freezevalue", gensym("atom"), 0, ac, av);
    object_attr_addattr_atoms(x, attrname->s_name, "frozen", gensym("char"), 0, 1, &flag);
  }
  if (av) sysmem_freeptr(av);
  notify(x, "attr_freeze", attr);
  return YOL_ERR_NONE;
}

t_yol_err object_attr_getvalueof_frozen(t_object *x, t_symbol *attrname, t_atom_long frozenonly, t_atom_long *argc,
                                        t_atom **argv) {
  t_object *attr = attr_of(x, attrname);
  if (attr && object_attr_getlong(attr, gensym("frozen")))
    return object_attr_getvalueof(attr, gensym("freezevalue"), argc, argv);
  // With frozenonly set, an attribute that is not frozen gives an error instead of its live value,
  // which is how object_attr_copyfrozenvalue tells the two cases apart.
  if (frozenonly) return YOL_ERR_GENERIC;
  return x ? object_attr_getvalueof(x, attrname, argc, argv) : YOL_ERR_GENERIC;
}

// Puts the snapshot back as the live value and leaves the attribute frozen. An attribute that is
// not frozen gives an error and is not touched; an empty snapshot sets nothing yet counts as
// success.
t_yol_err object_attr_copyfrozenvalue(t_object *x, t_symbol *attrname) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  t_yol_err err = object_attr_getvalueof_frozen(x, attrname, 1, &ac, &av);
  if (err != YOL_ERR_NONE) {
    if (av) sysmem_freeptr(av);
    return err;
  }
  if (ac > 0 && av) object_attr_setvalueof(x, attrname, ac, av);
  if (av) sysmem_freeptr(av);
  return YOL_ERR_NONE;
}

YOL_END_C

