/* A test double of the parameter client class "pattr": a named value in a box. Made from the box
   text "pattr [name] [@attribute values...]", it names its box after itself once the box exists
   (through "pattr_obex"), then announces itself to the storages above it with "pattr_new", and
   again whenever a storage asks ("bubble_now"). It keeps a list of up to 32 atoms: "int", "float"
   and "list" set it, "bang" outputs it, "getvalueof" and "setvalueof" read and write it. Every
   change is output and notified as "modified" to the objects attached to its box. Attributes:
   "name", "default_active" (1), "default_priority" (0), "default_interp" (up to two atoms), and
   "announcements", how many times a storage asked it to announce itself.

   Beside it, "knob": the same value without the client's part (a named box that an autopattr can
   offer), with one visible attribute of its own, "size" (a long, 0). */
#include <stddef.h>
#include <string.h>

#include "pattr_common.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

enum { PATTR_DOUBLE_ATOMS = 32 };

// What the named doubles begin with.
typedef struct _named {
  t_object ob;
  void *obex;
  t_object *patcher;
  t_symbol *name;
  t_object *namer;   // the pattr_obex that names the box
  t_symbol *bubble;  // the selector the object announces itself with
} t_named;

typedef struct _pattr_double {
  t_named n;
  void *outlet;
  t_atom_long ac;
  t_atom av[PATTR_DOUBLE_ATOMS];
  t_atom_long default_active;
  t_atom_long default_priority;
  t_atom_long interpcount;
  t_atom default_interp[2];
  t_atom_long announcements;  // "bubble_now" calls so far
  t_atom_long size;           // "knob" only
} t_pattr_double;

static t_class *s_double_class, *s_knob_class;

static void double_output(t_pattr_double *x) {
  if (x->ac == 1 && x->av[0].a_type == A_LONG)
    outlet_int(x->outlet, atom_getlong(x->av));
  else if (x->ac == 1 && x->av[0].a_type == A_FLOAT)
    outlet_float(x->outlet, atom_getfloat(x->av));
  else
    outlet_list(x->outlet, NULL, (short)x->ac, x->av);
}

static void double_take(t_pattr_double *x, t_atom_long ac, const t_atom *av) {
  if (ac > PATTR_DOUBLE_ATOMS) ac = PATTR_DOUBLE_ATOMS;
  if (ac < 0 || !av) ac = 0;
  memcpy(x->av, av, sizeof(t_atom) * (size_t)ac);
  x->ac = ac;
  double_output(x);
  object_notify(x, gensym("modified"), NULL);
}

static void double_int(t_pattr_double *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  double_take(x, 1, &a);
}

static void double_float(t_pattr_double *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  double_take(x, 1, &a);
}

static void double_list(t_pattr_double *x, t_symbol *s, t_atom_long ac, t_atom *av) {
  double_take(x, ac, av);
}

static void double_bang(t_pattr_double *x) { double_output(x); }

static t_ptr_int double_getvalueof(t_pattr_double *x, t_atom_long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)(x->ac ? x->ac : 1));
    if (!*av) return -4;
  } else if (*ac < x->ac) {
    return -1;
  }
  memcpy(*av, x->av, sizeof(t_atom) * (size_t)x->ac);
  *ac = x->ac;
  return 0;
}

static t_ptr_int double_setvalueof(t_pattr_double *x, t_atom_long ac, t_atom *av) {
  double_take(x, ac, av);
  return 0;
}

static void double_bubble_now(t_pattr_double *x, void *unused) {
  ++x->announcements;
  pattr_common_bubble((t_object *)x, NULL);
}

static t_object *named_getp(t_named *x) { return x->patcher; }
static t_symbol *named_getn(t_named *x) { return x->name; }

// "name": the box takes the name (or a free variant of it) and the object announces itself.
static t_yol_err named_setname(t_named *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : NULL;
  if (!s || !s->s_name[0]) return -1;
  x->name = s;
  t_object *box = NULL;
  if (object_obex_lookup(x, gensym("#B"), &box) != 0 || !box) return 0;
  jbox_set_varname(box, s);
  t_symbol *back = pattr_common_jbox_get_varname(box);
  if (back) x->name = back;
  pattr_common_bubble((t_object *)x, x->bubble);
  return 0;
}

// Made from "class [name] ..." in a box: the patcher of the box and the name (a unique one without).
static t_named *named_alloc(t_class *c, t_atom_long argc, t_atom *argv, t_symbol *bubble) {
  t_named *x = (t_named *)object_alloc(c);
  if (!x) return NULL;
  t_atom_long lead = attr_args_offset(argc, argv);
  x->patcher = gensym("#P")->s_thing;
  x->name = lead > 0 && argv[0].a_type == A_SYM ? atom_getsym(argv) : symbol_unique();
  x->bubble = bubble;
  return x;
}

// The object's box takes its name once it exists (through "pattr_obex").
static void named_start(t_named *x) {
  x->namer = (t_object *)object_new(CLASS_NOBOX, gensym("pattr_obex"), x, x->patcher, NULL, x->name);
  if (x->namer) object_method(x->namer, gensym("setname"), x->name);
}

static void named_free(t_named *x) {
  if (x->namer) freeobject(x->namer);
  object_obex_free(x);
}

static void named_addmethods(t_class *c, method bubble_now) {
  class_obexoffset_set(c, (t_atom_long)offsetof(t_named, obex));
  class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, (method)0L, (method)named_setname,
                                   offsetof(t_named, name)));
  class_addmethod(c, bubble_now, "bubble_now", A_CANT, 0);
  class_addmethod(c, (method)named_getp, "getp", A_CANT, 0);
  class_addmethod(c, (method)named_getn, "getn", A_CANT, 0);
}

static t_pattr_double *value_new(t_class *c, t_atom_long argc, t_atom *argv) {
  t_pattr_double *x = (t_pattr_double *)named_alloc(c, argc, argv, NULL);
  if (!x) return NULL;
  x->outlet = outlet_new(x, NULL);
  x->ac = 1;
  atom_setlong(x->av, 0);
  x->default_active = 1;
  return x;
}

static void *double_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_pattr_double *x = value_new(s_double_class, argc, argv);
  if (!x) return NULL;
  attr_args_process(x, argc, argv);
  named_start(&x->n);
  return x;
}

static void *knob_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  return value_new(s_knob_class, argc, argv);
}

// ---- Entry --------------------------------------------------------------------------------------

static void addvaluemethods(t_class *c) {
  class_addmethod(c, (method)double_int, "int", A_LONG, 0);
  class_addmethod(c, (method)double_float, "float", A_FLOAT, 0);
  class_addmethod(c, (method)double_list, "list", A_GIMME, 0);
  class_addmethod(c, (method)double_bang, "bang", 0);
  class_addmethod(c, (method)double_getvalueof, "getvalueof", A_CANT, 0);
  class_addmethod(c, (method)double_setvalueof, "setvalueof", A_CANT, 0);
}

__attribute__((visibility("default"))) int pattr_double_main(void *bundle) __asm__("main");

int pattr_double_main(void *bundle) {
  (void)bundle;
  pattr_common_init();
  t_class *c = class_new("pattr", (method)double_new, (method)named_free, (t_atom_long)sizeof(t_pattr_double),
                         (method)0L, A_GIMME, 0);
  named_addmethods(c, (method)double_bubble_now);
  class_addattr(c, attr_offset_new("default_active", gensym("long"), 0, (method)0L, (method)0L,
                                   offsetof(t_pattr_double, default_active)));
  class_addattr(c, attr_offset_new("default_priority", gensym("long"), 0, (method)0L, (method)0L,
                                   offsetof(t_pattr_double, default_priority)));
  class_addattr(c, attr_offset_array_new("default_interp", gensym("atom"), 2, 0, (method)0L, (method)0L,
                                         offsetof(t_pattr_double, interpcount),
                                         offsetof(t_pattr_double, default_interp)));
  class_addattr(c, attr_offset_new("announcements", gensym("long"), 0, (method)0L, (method)0L,
                                   offsetof(t_pattr_double, announcements)));
  addvaluemethods(c);
  class_addmethod(c, (method)method_true, "ispattr", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_double_class = c;

  c = class_new("knob", (method)knob_new, (method)object_obex_free, (t_atom_long)sizeof(t_pattr_double),
                (method)0L, A_GIMME, 0);
  class_obexoffset_set(c, (t_atom_long)offsetof(t_named, obex));
  addvaluemethods(c);
  class_addattr(
      c, attr_offset_new("size", gensym("long"), 0, (method)0L, (method)0L, offsetof(t_pattr_double, size)));
  class_register(CLASS_BOX, c);
  s_knob_class = c;
  return 0;
}
