// The object maker: the object bound to "#N" whose methods are the constructors of the built-in
// classes, and newinstance, which asks it for an object by class name.
#include <cstdarg>
#include <cstring>
#include <vector>

#include "obj/class_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"


namespace {

t_messlist *s_objmaker_class = nullptr;

// Method lists that an added constructor replaced. Classes installed earlier may hold one of their
// entries as their constructor entry, so they are kept.
std::vector<t_messlist *> &retired_lists() {
  static auto *v = new std::vector<t_messlist *>;
  return *v;
}

// "anything", "vpatcher" and "vpreset" until their owners install them.
void *objmaker_none(t_symbol *, t_atom_long, t_atom *) { return nullptr; }

void objmaker_classinit(t_atom_long) {
  c_new(gensym("objectmaker"), nullptr, static_cast<t_int16>(sizeof(t_object)), 0, 0);
  addmess(reinterpret_cast<method>(objmaker_none), "anything", A_GIMME, 0);
  addmess(reinterpret_cast<method>(objmaker_none), "vpatcher", A_GIMME, 0);
  addmess(reinterpret_cast<method>(objmaker_none), "vpreset", A_GIMME, 0);
}

}  // namespace

YOL_BEGIN_C

t_object *g_yol_qnewobj = nullptr;

void objmaker_init(void) {
  if (g_yol_qnewobj) return;
  t_object *x = static_cast<t_object *>(obj_new(&s_objmaker_class, objmaker_classinit));
  if (!x) {
    bug("objmaker_init: could not make the object maker");
    return;
  }
  g_yol_qnewobj = x;
  gensym("#N")->s_thing = x;
}

void objmaker_addmess(method fn, const char *classname, int type, ...) {
  if (!classname) {
    error("objmaker_addmess: no class name");
    return;
  }
  objmaker_init();
  if (!g_yol_qnewobj) return;

  t_messlist entry{};
  entry.m_sym = gensym(classname);
  entry.m_fun = fn;
  va_list ap;
  va_start(ap, type);
  int code = type;
  for (int n = 0; n < MSG_MAXARG;) {
    entry.m_type[n++] = static_cast<char>(code);
    if (code == 0) break;
    if (n < MSG_MAXARG) code = va_arg(ap, int);
  }
  va_end(ap);

  t_mclass *c = ob_class(g_yol_qnewobj);
  for (t_messlist *e = &c->c_messlist[1]; e->m_sym; ++e) {
    if (e->m_sym == entry.m_sym) {
      *e = entry;
      return;
    }
  }

  t_ptr_size count = static_cast<t_ptr_size>(c->c_messcount);
  t_messlist *grown = static_cast<t_messlist *>(sysmem_newptrclear((count + 1) * sizeof(t_messlist)));
  if (!grown) {
    cpost("out of memory while creating a class");
    return;
  }
  std::memcpy(grown, c->c_messlist, (count - 1) * sizeof(t_messlist));
  grown[count - 1] = entry;
  retired_lists().push_back(c->c_messlist);
  c->c_messlist = grown;
  c->c_messcount = static_cast<t_int32>(count + 1);
  s_objmaker_class = grown;
  g_yol_qnewobj->o_messlist = &grown[1];
}

void *newinstance(t_symbol *classname, t_atom_long argc, t_atom *argv) {
  if (!g_yol_qnewobj || !classname) return nullptr;
  return typedmess(g_yol_qnewobj, classname, argc, argv);
}

YOL_END_C
