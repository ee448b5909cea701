// The debug value object. Every entry point tests the class record, the singleton and its
// "enabledebug" before it builds an atom, so reports cost almost nothing while collecting is off.
#include <cstddef>

#include "obj/atomformat_internal.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"

namespace {

// Keeps a single object whose attributes hold the latest debug reports, one attribute per reported
// name. The set functions turn a format string or a text into atoms and pass them to
// yoldebug_setatoms, which adds the attribute at the first report under a name and replaces its
// value afterwards. The class has to be initialised first; the next report then makes the
// singleton through yoldebug_new.
t_class *s_class = nullptr;
t_yoldebug *s_instance = nullptr;

// The singleton when collecting is on (made when the class exists and there is none yet).
t_yoldebug *collecting() {
  if (!s_class) return nullptr;
  if (!s_instance) yoldebug_makeinstance();
  return s_instance && s_instance->enabledebug ? s_instance : nullptr;
}

// Stores freshly built atoms and frees them.
t_yol_err store_built(t_symbol *name, t_atom_long ac, t_atom *av) {
  const t_yol_err err = yoldebug_setatoms(name, ac, av);
  // The atoms belong to this function: they are freed whether or not the store succeeded, so a
  // caller must not use av afterwards.
  if (ac && av) sysmem_freeptr(av);
  return err;
}

}  // namespace

YOL_BEGIN_C

t_atom_long yoldebug_initclass(void) {
  if (s_class) return 0;
  t_class *c = class_new("yoldebug", yol_method(yoldebug_new), yol_method(yoldebug_free), sizeof(t_yoldebug),
                         nullptr, 0);
  if (!c) return 0;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_yoldebug, obex)));
  class_addattr(c, attr_offset_new("enabledebug", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(t_yoldebug, enabledebug)));
  class_register(CLASS_NOBOX, c);
  // If class_new fails, this stays null and a later call tries again.
  s_class = c;
  return 0;
}

t_yoldebug *yoldebug_new(void) {
  if (!s_class) yoldebug_initclass();
  if (!s_class) return nullptr;
  auto *x = static_cast<t_yoldebug *>(object_alloc(s_class));
  if (!x) return nullptr;
  // Collecting starts switched off, so the report that causes the singleton to be made is itself
  // dropped by collecting().
  x->enabledebug = 0;
  object_register(CLASS_NOBOX, symbol_unique(), x);
  gensym("yoldebug")->s_thing = &x->ob;
  s_instance = x;
  return x;
}

void yoldebug_free(t_yoldebug *) {}

void yoldebug_makeinstance(void) {
  // yoldebug_new records the object in s_instance, so the result of object_new is not needed here.
  if (!s_instance) object_new(CLASS_NOBOX, gensym("yoldebug"));
}

t_atom_long yoldebug_isenabled(void) { return s_instance ? s_instance->enabledebug : 0; }

// Gives -1 when collecting is off or the name is null, whereas the format and parse functions give
// 0 when collecting is off.
t_yol_err yoldebug_setatoms(t_symbol *name, t_atom_long argc, t_atom *argv) {
  t_yoldebug *x = collecting();
  if (!x || !name) return -1;
  t_object *o = &x->ob;
  if (!object_attr_get(o, name)) {
    const t_yol_err err = object_addattr_atoms(o, name->s_name, gensym("atom"), 0, 0, nullptr);
    if (err) return err;
  }
  return object_attr_setvalueof(o, name, argc, argv);
}

t_yol_err yoldebug_setformat_va(t_symbol *name, const char *format, va_list args) {
  if (!collecting()) return 0;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  atom_setformat_va(&ac, &av, format, args);
  return store_built(name, ac, av);
}

t_yol_err yoldebug_setformat(t_symbol *name, const char *format, ...) {
  if (!collecting()) return 0;
  va_list args;
  va_start(args, format);
  const t_yol_err err = yoldebug_setformat_va(name, format, args);
  va_end(args);
  return err;
}

t_yol_err yoldebug_setparse(t_symbol *name, const char *text) {
  if (!collecting()) return 0;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  return store_built(name, ac, av);
}

YOL_END_C
