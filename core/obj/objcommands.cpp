// Per-class command tables: commands and their enablers, shared by every instance of a class.
#include <cstdint>

#include "obj/selectorcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_mess.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"


namespace {

enum { COMMAND_TABLE_SLOTS = 59 };

// Function pointers travel through the tables as their words.
t_object *fn_to_obj(method f) { return reinterpret_cast<t_object *>(reinterpret_cast<std::uintptr_t>(f)); }
method obj_to_fn(t_object *o) { return reinterpret_cast<method>(reinterpret_cast<std::uintptr_t>(o)); }

// Finds the table kept with the class under key. With make false a missing table gives null and
// the class stays unchanged, so lookups never create tables.
t_hashtab *command_table(t_class *c, const char *key, bool make) {
  if (!c) return nullptr;
  t_symbol *k = gensym(key);
  t_hashtab *h = static_cast<t_hashtab *>(class_extra_lookup(c, k));
  if (h || !make) return h;
  h = hashtab_new(COMMAND_TABLE_SLOTS);
  if (!h) return nullptr;
  hashtab_flags(h, CONTAINER_FLAG_DATA);  // the values are functions, never freed
  hashtab_readonly(h, 1);
  // Until the class has accepted the table nothing else refers to it, so a failed store frees it
  // here. The data flag set above keeps that from touching the stored functions.
  if (class_extra_store(c, k, reinterpret_cast<t_object *>(h)) != YOL_ERR_NONE) {
    object_free(h);
    return nullptr;
  }
  return h;
}

t_yol_err lookup_fn(t_object *x, const char *key, t_symbol *cmd, method *fn) {
  // Cleared before any other check, so a caller that ignores the error code finds null and not a
  // stale pointer.
  if (fn) *fn = nullptr;
  if (!x || !cmd || !fn) return YOL_ERR_GENERIC;
  t_hashtab *h = command_table(object_class(x), key, false);
  t_object *val = nullptr;
  if (!h || hashtab_lookup(h, cmd, &val) != YOL_ERR_NONE || !val) return YOL_ERR_GENERIC;
  *fn = obj_to_fn(val);
  return YOL_ERR_NONE;
}

}  // namespace

YOL_BEGIN_C

// ---- Commands ----

t_yol_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *cmdname) {
  if (!c || !cmd || !cmdname) return YOL_ERR_INVALID_PTR;
  // Both tables are obtained even when no enabler is given, and before the method is added, so
  // running out of memory here leaves the class's messages as they were.
  t_hashtab *cmds = command_table(c, "commandtab", true);
  t_hashtab *ens = command_table(c, "enablertab", true);
  if (!cmds || !ens) return YOL_ERR_OUT_OF_MEM;
  // A message named cmdname reaches the handler if there is one, otherwise cmd itself. The table
  // below always records cmd, so object_handlecommand bypasses the handler.
  class_addmethod(c, handler ? handler : cmd, cmdname, A_GIMMEBACK, 0);
  t_symbol *s = gensym(cmdname);
  hashtab_store(cmds, s, fn_to_obj(cmd));
  if (enabler) hashtab_store(ens, s, fn_to_obj(enabler));
  return YOL_ERR_NONE;
}

t_yol_err object_getcommand(t_object *x, t_symbol *cmd, method *fn) { return lookup_fn(x, "commandtab", cmd, fn); }
t_yol_err object_getenabler(t_object *x, t_symbol *cmd, method *fn) { return lookup_fn(x, "enablertab", cmd, fn); }

// A command registered without an enabler has no entry in "enablertab" and therefore answers 0,
// just like an unknown command.
t_atom_long object_commandenabled(t_object *x, t_symbol *cmd) {
  method en = nullptr;
  if (object_getenabler(x, cmd, &en) != YOL_ERR_NONE || !en) return 0;
  // The enabler is called as returning a pointer-sized word, which is passed on unchanged, so any
  // non-zero value counts as enabled.
  return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(selector_call<void *(*)(t_object *, t_symbol *)>(en, x, cmd)));
}

// Runs the command without asking its enabler; callers that care check object_commandenabled
// first. A result of 0 can mean an unknown command or a command that returned 0, and
// object_getcommand tells the two apart.
t_ptr_int object_handlecommand(t_object *x, t_symbol *cmd, void *arg1, void *arg2, void *arg3) {
  method f = nullptr;
  if (object_getcommand(x, cmd, &f) != YOL_ERR_NONE || !f) return 0;
  return reinterpret_cast<t_ptr_int>(selector_call<void *(*)(t_object *, t_symbol *, void *, void *, void *)>(f, x, cmd, arg1, arg2, arg3));
}

YOL_END_C

