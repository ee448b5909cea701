// What the patcher borrows from the application shell, in the least form the patcher needs until
// the shell provides it: the object-defaults singleton. The patcher's two debug counters, which
// reach the debug value object.
#include <cstring>

#include "patcher/jpatcher_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"

namespace {

t_atom_long s_instances = 0;
t_atom_long s_bytecount = 0;

typedef struct _defaults_least {
  t_object ob;
  void *obex;
} t_defaults_least;

t_class *s_defaults_class = nullptr;
t_object *s_defaults = nullptr;

void *defaults_least_new(void) { return object_alloc(s_defaults_class); }
// Clients hear of changed defaults through "notify"; none change here.
t_yol_err defaults_least_notify(t_object *, t_symbol *, t_symbol *, void *, void *) { return YOL_ERR_NONE; }

}  // namespace

YOL_BEGIN_C

void jpatcher_debug_count(t_atom_long delta) {
  static t_symbol *const instances = gensym("jpatcher_instances");
  static t_symbol *const bytecount = gensym("jpatcher_bytecount");
  s_instances += delta;
  s_bytecount += delta * static_cast<t_atom_long>(sizeof(t_jpatcher));
  yoldebug_setformat(instances, "l", s_instances);
  if (yoldebug_isenabled()) yoldebug_setformat(bytecount, "l", s_bytecount);
}

t_atom_long jpatcher_debug_instances(void) { return s_instances; }

// The object-defaults singleton: registered so that patchers can attach to it; it holds no
// defaults of its own and answers each attribute's registered "defaultname" value.
__attribute__((weak)) t_object *defaults_getinstance(void) {
  if (s_defaults) return s_defaults;
  if (!s_defaults_class) {
    t_class *c = class_new("defaults", yol_method(defaults_least_new), nullptr,
                           sizeof(t_defaults_least), nullptr, 0);
    if (!c) return nullptr;
    class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_defaults_least, obex)));
    class_addmethod(c, yol_method(defaults_least_notify), "notify", A_CANT, 0);
    if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return nullptr;
    s_defaults_class = c;
  }
  auto *x = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("defaults")));
  if (!x) return nullptr;
  object_register(CLASS_NOBOX, symbol_unique(), x);
  gensym("defs")->s_thing = x;
  s_defaults = x;
  return x;
}

__attribute__((weak)) t_yol_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, t_atom_long *argc,
                                                         t_atom **argv, char *alloc) {
  if (alloc) *alloc = 0;
  if (!x || !attrname || !argc || !argv) return YOL_ERR_GENERIC;
  t_class *c = object_class(x);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (!c || !class_attr_attr_get(c, attrname, gensym("defaultname")) ||
      class_attr_attr_getvalueof(c, attrname, gensym("defaultname"), &ac, &av) != YOL_ERR_NONE)
    return YOL_ERR_GENERIC;
  if (ac <= 0 || !av) {
    if (av) sysmem_freeptr(av);
    return YOL_ERR_GENERIC;
  }
  if (*argc > 0 && *argv) {
    // the caller's room
    t_atom_long n = ac < *argc ? ac : *argc;
    std::memcpy(*argv, av, sizeof(t_atom) * static_cast<size_t>(n));
    *argc = n;
    sysmem_freeptr(av);
  } else {
    *argc = ac;
    *argv = av;
    if (alloc) *alloc = 1;
  }
  return YOL_ERR_NONE;
}

YOL_END_C
