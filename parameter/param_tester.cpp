// The test class "param_tester" (box namespace, made in an object box): one float value whose
// messages go through the parameter wrappers, so that the whole parameter system can be exercised.
#include <cstddef>

#include "param_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

namespace param {
namespace {

// Registers a box class whose own message handlers are empty, so a number sent to it reaches the
// stored value only through setvalueof. getvalueof hands that value back as one atom.
// tester_initclass must run before tester_new, which allocates from the class pointer it stores.
struct t_param_tester {
  t_object ob;
  void *obex;
  double value;
};

t_class *s_tester = nullptr;

void *tester_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<t_param_tester *>(object_alloc(s_tester));
  if (x) object_parameter_init(O(x));
  return x;
}

void nothing_long(t_param_tester *, t_atom_long) {}
void nothing_float(t_param_tester *, double) {}
void nothing_gimme(t_param_tester *, t_symbol *, t_atom_long, t_atom *) {}

t_yol_err getvalueof(t_param_tester *x, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  // A caller passing a zero count or null array gets a new one-atom block, which it must free.
  // Otherwise its own array is reused, so a count of 3 comes back as 1.
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  *argc = 1;
  atom_setfloat(*argv, x->value);
  return 0;
}

t_yol_err setvalueof(t_param_tester *x, t_atom_long argc, t_atom *argv) {
  // Only the first atom counts; an empty list keeps the old value and still returns 0.
  if (argc > 0 && argv) x->value = atom_getfloat(argv);
  return 0;
}

void dblclick(t_param_tester *x) { param_hub_summon(O(x)); }

}  // namespace

void tester_initclass() {
  // Repeat calls do nothing; after a failed class_new the pointer is still null, so a later call
  // tries again.
  if (s_tester) return;
  t_class *c = class_new("param_tester", yol_method(tester_new), nullptr,
                         static_cast<t_atom_long>(sizeof(t_param_tester)), nullptr, A_GIMME, 0);
  if (!c) return;
  // Without this offset object_parameter_init finds no extension table and cannot install a
  // record.
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_param_tester, obex)));
  class_parameter_init(c);  // first: its "anything" takes the parameter messages
  class_parameter_addmethod(c, yol_method(nothing_long), "int", 0, A_LONG, 0);
  class_parameter_addmethod(c, yol_method(nothing_float), "float", 0, A_FLOAT, 0);
  class_parameter_addmethod(c, yol_method(nothing_gimme), "list", 0, A_GIMME, 0);
  class_parameter_addmethod(c, yol_method(nothing_gimme), "anything", 0, A_GIMME, 0);
  class_parameter_addmethod(c, yol_method(getvalueof), "getvalueof", 0, A_CANT, 0);
  class_parameter_addmethod(c, yol_method(setvalueof), "setvalueof", 0, A_CANT, 0);
  class_addmethod(c, yol_method(dblclick), "dblclick", 0);
  class_register(CLASS_BOX, c);
  s_tester = c;
}

}  // namespace param
