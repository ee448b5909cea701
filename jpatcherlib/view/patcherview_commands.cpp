// The patcher view's commands: menus, keys and toolbar buttons send the view of the front window a
// command message and ask it first whether the command is enabled. The view's owner answers first;
// then the class's command table, which holds the six edit commands the view does itself (cut,
// copy, copy compressed, paste, clear, duplicate) with their enablers.
#include "obj/selectorcall.h"
#include "view/patcherview_internal.h"
#include "view/patcherview_services.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jvalues.h"

namespace {

// ---- The edit commands: (view, name, count, atoms, result) --------------------------------------

void *handled(bool done) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(done ? 1 : 0)); }

template <void (*edit)(PatcherComponent &)>
void *edit_command(t_patcherview *x, t_symbol *, void *, void *, void *) {
  if (!x || !x->component) return handled(false);
  edit(*x->component);
  return handled(true);
}

void do_cut(PatcherComponent &pc) { pc.menu_cut(); }
void do_copy(PatcherComponent &pc) { pc.menu_copy(false); }
void do_copycompressed(PatcherComponent &pc) { pc.menu_copy(true); }
void do_paste(PatcherComponent &pc) { pc.menu_paste(false); }
void do_clear(PatcherComponent &pc) { pc.menu_clear(); }
void do_dup(PatcherComponent &pc) { pc.menu_dup(); }

// ---- Enablers: (view, name) -> non-zero when enabled --------------------------------------------

void *enabled(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

bool editing_text(PatcherComponent &pc) {
  BoxComponent *box = pc.getCurrentEditBox();
  return box && box->isEditing();
}

// In a locked view: whether the object of the box with the keyboard focus (the box itself for a
// box without one) has a method of its own by that name, as the commands hand it on there.
bool focused_box_has(PatcherComponent &pc, const char *message) {
  BoxComponent *focused = pc.getFocusedChildBoxComponent();
  if (!focused) return false;
  t_object *o = jbox_get_object(focused->getBox());
  return my_object_getmethod(o ? o : focused->getBox(), gensym(message)) != nullptr;
}

// "cut", "copy", "copycompressed" and "dup".
void *copy_enable(t_patcherview *x, t_symbol *name) {
  PatcherComponent *pc = x ? x->component : nullptr;
  if (!pc) return enabled(0);
  if (editing_text(*pc)) return enabled(1);
  if (pc->getLocked()) {
    if (name == gensym("copy")) return enabled(focused_box_has(*pc, "bcopy"));
    if (name == gensym("cut")) return enabled(focused_box_has(*pc, "bcut"));
    return enabled(0);
  }
  return enabled(pc->boxselectcount());
}

void *clear_enable(t_patcherview *x, t_symbol *) {
  PatcherComponent *pc = x ? x->component : nullptr;
  if (!pc) return enabled(0);
  if (editing_text(*pc)) return enabled(1);
  if (pc->getLocked()) return enabled(focused_box_has(*pc, "bclear"));
  return enabled(pc->boxselectcount() + pc->lineselectcount() > 0);
}

enum { CLIP_TEXT = 1, CLIP_OLDPATCHER = 2, CLIP_PATCHER = 4 };

void *paste_enable(t_patcherview *x, t_symbol *) {
  PatcherComponent *pc = x ? x->component : nullptr;
  if (!pc) return enabled(0);
  if (editing_text(*pc)) {
    const t_atom_long types = jclipboard_datatypes();
    return enabled((types & CLIP_TEXT) && !(types & CLIP_PATCHER));
  }
  if (pc->getLocked()) return enabled(focused_box_has(*pc, "bpaste"));
  return enabled((jclipboard_datatypes() & (CLIP_OLDPATCHER | CLIP_PATCHER)) != 0);
}

// ---- Dispatch ------------------------------------------------------------------------------------

// The six command methods: the dispatcher's answer in the result atom.
t_yol_err command_back(t_patcherview *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  const t_atom_long r = patcherview_command(x, s, argc, argv);
  if (rv) atom_setlong(rv, r);
  return YOL_ERR_NONE;
}

// "command" and "anything": the dispatcher's answer as the method's.
void *command_list(t_patcherview *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(patcherview_command(x, s, argc, argv)));
}

void *updatecommand(t_patcherview *x, t_symbol *name) {
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(patcherview_updatecommand(x, name)));
}

struct Command {
  const char *name;
  method fn;
  method enabler;
};

}  // namespace

t_atom_long patcherview_command(t_patcherview *x, t_symbol *name, t_atom_long argc, t_atom *argv) {
  if (!x || !name) return 0;
  t_atom result;
  atom_setlong(&result, 0);
  if (x->owner && my_object_getmethod(x->owner, name)) {
    if (object_method_typed(x->owner, name, argc, argv, &result) == YOL_ERR_NONE &&
        atom_gettype(&result) == A_LONG && atom_getlong(&result) != 0)
      return atom_getlong(&result);
    atom_setlong(&result, 0);
  }
  return static_cast<t_atom_long>(object_handlecommand(&x->ob, name, reinterpret_cast<void *>(static_cast<t_ptr_int>(argc)),
                                                       argv, &result));
}

t_atom_long patcherview_updatecommand(t_patcherview *x, t_symbol *name) {
  if (!x || !name) return 0;
  t_symbol *update = gensym("updatecommand");
  if (method m = x->owner ? my_object_getmethod(x->owner, update) : nullptr) {
    t_atom_long handledword = 0;
    void *answer =
        selector_call<void *(*)(t_object *, t_symbol *, t_atom_long *)>(m, x->owner, name, &handledword);
    if (handledword) return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(answer));
  }
  return object_commandenabled(&x->ob, name);
}

void patcherview_addcommand(t_class *c, method fn, method enabler, const char *name) {
  class_addcommand(c, fn, enabler, yol_method(command_back), name);
}

void patcherview_addeditcommands(t_class *c) {
  const Command commands[] = {
      {"cut", yol_method(edit_command<do_cut>), yol_method(copy_enable)},
      {"copy", yol_method(edit_command<do_copy>), yol_method(copy_enable)},
      {"copycompressed", yol_method(edit_command<do_copycompressed>), yol_method(copy_enable)},
      {"paste", yol_method(edit_command<do_paste>), yol_method(paste_enable)},
      {"clr", yol_method(edit_command<do_clear>), yol_method(clear_enable)},
      {"dup", yol_method(edit_command<do_dup>), yol_method(copy_enable)},
  };
  for (const Command &cmd : commands) patcherview_addcommand(c, cmd.fn, cmd.enabler, cmd.name);
}

void patcherview_adddispatch(t_class *c) {
  class_addmethod(c, yol_method(updatecommand), "updatecommand", A_CANT, 0);
  class_addmethod(c, yol_method(command_list), "command", A_GIMME, 0);
  class_addmethod(c, yol_method(command_list), "anything", A_GIMME, 0);
}

void patcherview_addcommands(t_class *c) {
  patcherview_addfilemethods(c);
  patcherview_addeditcommands(c);
  patcherview_addcomponentmethods(c);
  patcherview_adddispatch(c);
  patcherview_addwindowmethods(c);
  patcherview_addpalettemethods(c);
}
