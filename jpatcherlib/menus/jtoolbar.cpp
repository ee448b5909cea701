// Toolbars: named lists of buttons, each naming a command (the button runs it) or a menu (the
// button pops it up), resolved once when made; clicks and the status the window toolbar shows.
#include "obj/selectorcall.h"
#include "menus/jmenu_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

void jtoolbar_free(t_jtoolbar *x) {
  if (x->items) object_free(x->items);  // the items with it
  x->items = nullptr;
}

}  // namespace

void jtoolbar_initclasses() {
  t_jmenu_tables &t = jmenu_tables();
  t_class *c = class_new("toolbar", yol_method(jtoolbar_new), yol_method(jtoolbar_free), sizeof(t_jtoolbar),
                         nullptr, A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  t.toolbar_class = c;
  c = class_new("toolbaritem", yol_method(jtoolbaritem_new), nullptr, sizeof(t_jtoolbaritem), nullptr, A_CANT,
                0);
  class_register(CLASS_NOBOX, c);
  t.toolbaritem_class = c;
  t.toolbars = jmenu_newtable();
}

YOL_BEGIN_C

t_jtoolbaritem *jtoolbaritem_new(t_symbol *name) {
  jmenu_init();
  auto *x = static_cast<t_jtoolbaritem *>(object_alloc(jmenu_tables().toolbaritem_class));
  if (!x) return nullptr;
  x->name = name ? name : jmenu_syms().empty;
  x->command = jcommand_lookup(x->name);
  if (!x->command) {
    x->menu = jmenu_lookup(x->name);
    if (x->menu && x->menu->defaultcommand) x->command = jcommand_lookup(x->menu->defaultcommand);
  }
  return x;
}

t_jtoolbar *jtoolbar_new(t_symbol *name, t_atom_long count, t_atom *atoms) {
  jmenu_init();
  auto *x = static_cast<t_jtoolbar *>(object_alloc(jmenu_tables().toolbar_class));
  if (!x) return nullptr;
  x->name = name ? name : jmenu_syms().empty;
  x->items = linklist_new();
  hashtab_store(jmenu_tables().toolbars, x->name, &x->ob);
  for (t_atom_long i = 0; i < count && atoms; ++i)
    jtoolbar_appendcommand(x, atom_gettype(atoms + i) == A_SYM ? atom_getsym(atoms + i) : jmenu_syms().empty);
  return x;
}

t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  jmenu_init();
  t_atom_long count = 0;
  t_atom *atoms = jmenu_dictionary_getlist(d, "commands", true, &count);
  t_jtoolbar *x = jtoolbar_new(jmenu_dictionary_getsym(d, "id", jmenu_syms().empty, false), count, atoms);
  if (atoms) sysmem_freeptr(atoms);
  return x;
}

t_yol_err jtoolbar_appendcommand(t_jtoolbar *x, t_symbol *name) {
  if (!x) return YOL_ERR_GENERIC;
  t_jtoolbaritem *item = jtoolbaritem_new(name);
  if (!item) return YOL_ERR_GENERIC;
  linklist_append(x->items, item);
  return YOL_ERR_NONE;
}

t_jtoolbar *jtoolbar_lookup(t_symbol *name) {
  t_object *o = nullptr;
  if (!name || !jmenu_tables().toolbars) return nullptr;
  return hashtab_lookup(jmenu_tables().toolbars, name, &o) == YOL_ERR_NONE ? reinterpret_cast<t_jtoolbar *>(o)
                                                                           : nullptr;
}

void jtoolbar_funall(t_jtoolbar *x, method fn, void *arg) {
  if (!x || !fn) return;
  for (t_atom_long i = 0, n = linklist_getsize(x->items); i < n; ++i)
    selector_call<void *(*)(void *, void *)>(fn, linklist_getindex(x->items, i), arg);
}

void jtoolbaritem_processclick(t_jtoolbaritem *x, t_object *window, t_atom_long popup, t_atom_long px,
                               t_atom_long py) {
  if (!x) return;
  if (x->menu && popup)
    jmenu_popup(x->menu, window, px, py, x->name);
  else if (x->command)
    jmenu_process(x->command->id, window);
}

t_yol_err jtoolbaritem_getstatus(t_jtoolbaritem *x, t_object *owner, t_atom_long *state,
                                 t_atom_long *enabled) {
  if (!x || !x->command) return YOL_ERR_NONE;
  if (enabled) {
    const t_atom_long answer = jcommand_getenable(x->command, owner);
    if (answer != -1) *enabled = answer != 0;
  }
  if (state) *state = x->command->state;
  return YOL_ERR_NONE;
}

YOL_END_C
