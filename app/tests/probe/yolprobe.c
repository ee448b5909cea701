/* A plug-in that the program's test loads from a patcher: built from the public headers alone and
   linked against the API framework with --no-undefined. "bang" posts its arguments one atom a line
   (postatom), the scheduler's time (getschedtime) and sends its argument count out of its outlet. */
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"

enum { PROBE_MAXARGS = 8 };

typedef struct _yolprobe {
  t_object ob;
  void *outlet;
  t_atom_long argc;
  t_atom argv[PROBE_MAXARGS];
} t_yolprobe;

static t_class *s_probe_class;

static void *yolprobe_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_yolprobe *x = (t_yolprobe *)object_alloc(s_probe_class);
  t_atom_long i;
  (void)s;
  if (!x) return 0;
  x->outlet = intout(x);
  x->argc = argc < PROBE_MAXARGS ? argc : PROBE_MAXARGS;
  for (i = 0; i < x->argc; i++) x->argv[i] = argv[i];
  return x;
}

static void yolprobe_bang(t_yolprobe *x) {
  t_atom_long i;
  for (i = 0; i < x->argc; i++) postatom(x->argv + i);
  post("yolprobe: time %d", (int)getschedtime());
  outlet_int(x->outlet, x->argc);
}

void yolprobe_main(void *bundle) __asm__("main");

void yolprobe_main(void *bundle) {
  t_class *c = class_new("yolprobe", (method)yolprobe_new, (method)0L, (t_atom_long)sizeof(t_yolprobe), (method)0L,
                         A_GIMME, 0);
  (void)bundle;
  class_addmethod(c, (method)yolprobe_bang, "bang", 0);
  class_register(CLASS_BOX, c);
  s_probe_class = c;
}
