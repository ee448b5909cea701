/* A plug-in for the tests of the API framework: its entry point registers the class "apitest"
   and posts a line; the class's "bang" reports an error. It reaches the kernel only through the
   framework, and is linked with --no-undefined. */
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"

typedef struct _apitest {
  t_object ob;
  t_atom_long value;
} t_apitest;

static t_class *s_apitest_class;

static void *apitest_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_apitest *x = (t_apitest *)object_alloc(s_apitest_class);
  (void)s;
  if (x) x->value = argc > 0 ? atom_getlong(argv) : 7;
  return x;
}

static void apitest_int(t_apitest *x, t_atom_long n) { x->value = n; }

static void apitest_bang(t_apitest *x) { error("apitest: value %d", (int)x->value); }

static void *apitest_value(t_apitest *x) { return (void *)(t_ptr_int)x->value; }

/* The entry point is the C symbol "main"; it takes the plug-in's bundle. */
void apitest_main(void *bundle) __asm__("main");

void apitest_main(void *bundle) {
  t_class *c = class_new("apitest", (method)apitest_new, (method)0L, (t_atom_long)sizeof(t_apitest),
                         (method)0L, A_GIMME, 0);
  (void)bundle;
  class_addmethod(c, (method)apitest_int, "int", A_LONG, 0);
  class_addmethod(c, (method)apitest_bang, "bang", 0);
  class_addmethod(c, (method)apitest_value, "value", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_apitest_class = c;
  post("x %d", 5);
}
