// pcontrol: window and loading commands for the subpatchers connected to its outlet. Every command
// runs later, from the main thread's low-priority queue, and reaches only the receivers whose class
// is that of the pcontrol's own patcher (connected subpatchers); other receivers are ignored.
#include <cstdio>
#include <initializer_list>

#include "control_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

namespace {

struct t_pcontrol {
  t_object ob;
  void *out;
  t_object *patcher;  // the patcher it was made in
};

t_messlist *s_pcontrol_class = nullptr;

// The class of the receivers: that of the own patcher (the patcher class when made outside one).
t_symbol *receiver_class(t_pcontrol *x) { return x->patcher ? object_classname(x->patcher) : gensym("jpatcher"); }

void *word(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

// Loads the file named by the first atom, with the others as its arguments, shown or hidden.
void load(t_atom_long argc, t_atom *argv, bool visible) {
  if (argc < 1 || atom_gettype(argv) != A_SYM) return;
  short saved = lockout_set(1);
  short err = 0;
  nameload(atom_getsym(argv)->s_name, static_cast<short>(argc - 1), argv + 1, visible ? 1 : 0, &err);
  lockout_set(saved);
}

// The queued command.
void pcontrol_run(t_pcontrol *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *out = static_cast<t_outlet *>(x->out);
  t_symbol *cls = receiver_class(x);
  if (s == gensym("enable")) {
    t_atom_long a = argc > 0 ? atom_getlong(argv) : 0;
    t_atom_long b = argc > 1 ? atom_getlong(argv + 1) : 0;
    outlet_msg(out, cls, gensym("setrock"), word(a), word(b));
  } else if (s == gensym("open")) {
    outlet_msg(out, cls, gensym("dblclick"), nullptr, nullptr);
  } else if (s == gensym("close")) {
    outlet_msg(out, cls, gensym("wclose"), nullptr, nullptr);
  } else if (s == gensym("load")) {
    load(argc, argv, true);
  } else if (s == gensym("shroud")) {
    load(argc, argv, false);
  } else if (s == gensym("help")) {
    if (argc < 1 || atom_gettype(argv) != A_SYM) return;
    short saved = lockout_set(1);
    helpstring(x, atom_getsym(argv)->s_name);
    lockout_set(saved);
  }
}

void *pcontrol_queue(t_pcontrol *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  defer_low(x, yol_method(pcontrol_run), s, static_cast<short>(argc), argv);
  return nullptr;
}

// "enable" takes longs: anything else is read as 0, as the typed method would.
void *pcontrol_enable(t_pcontrol *x, t_atom_long a, t_atom_long b) {
  t_atom av[2];
  atom_setlong(av, a);
  atom_setlong(av + 1, b);
  return pcontrol_queue(x, gensym("enable"), 2, av);
}

void pcontrol_assist(t_pcontrol *, void *, t_atom_long msg, t_atom_long, char *dst) {
  std::snprintf(dst, ASSIST_STRING_MAX, "%s",
                msg == 2 ? " Connect to Inlet of Patcher to be Controlled"
                         : " Control Message to Send to Patcher Window");
}

void pcontrol_setup(t_atom_long) {
  c_new(gensym("pcontrol"), nullptr, sizeof(t_pcontrol), 0, 0);
  c_addmess(yol_method(pcontrol_enable), gensym("enable"), A_DEFLONG, A_DEFLONG, 0);
  for (const char *s : {"open", "close", "load", "shroud", "help"})
    c_addmess(yol_method(pcontrol_queue), gensym(s), A_GIMME, 0);
  c_addmess(yol_method(pcontrol_assist), gensym("assist"), A_CANT, 0);
}

void *pcontrol_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<t_pcontrol *>(box_obj_new(&s_pcontrol_class, pcontrol_setup));
  if (!x) return nullptr;
  x->patcher = control_currentpatcher();
  x->out = outlet_new(x, nullptr);
  return x;
}

}  // namespace

YOL_BEGIN_C

void pcontrol_init(void) { objmaker_addmess(yol_method(pcontrol_new), "pcontrol", A_GIMME, 0); }

YOL_END_C
