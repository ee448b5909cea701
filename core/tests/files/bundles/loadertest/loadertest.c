/* A plug-in for the loader tests, built against the API framework alone. Its entry point registers
   the box class "loadertest" (whose objects keep their first argument) and posts a line. */
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"

typedef struct _loadertest {
  t_object ob;
  t_atom_long value;
} t_loadertest;

static t_class *s_loadertest_class;

static void *loadertest_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_loadertest *x = (t_loadertest *)object_alloc(s_loadertest_class);
  (void)s;
  if (x) x->value = argc > 0 ? atom_getlong(argv) : -1;
  return x;
}

static void *loadertest_value(t_loadertest *x) { return (void *)(t_ptr_int)x->value; }

void loadertest_main(void *bundle) __asm__("main");

void loadertest_main(void *bundle) {
  t_class *c = class_new("loadertest", (method)loadertest_new, (method)0L, (t_atom_long)sizeof(t_loadertest),
                         (method)0L, A_GIMME, 0);
  (void)bundle;
  class_addmethod(c, (method)loadertest_value, "value", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_loadertest_class = c;
  post("loadertest: main ran");
}
