/* Marking a method of a user-interface box class "undocumented". */
#include "uibox.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_symbol.h"

void uibox_undocumented(t_class *c, const char *selector) {
  t_hashtab *methods = c ? (t_hashtab *)class_extra_lookup(c, gensym("methods")) : NULL;
  t_object *m = NULL;
  /* The lookup answers 0 when it finds the selector. An unknown one is silently ignored, so the
     method must be added before this call. */
  if (methods && hashtab_lookup(methods, gensym(selector), &m) == 0 && m)
    object_addattr_parse(m, "undocumented", gensym("long"), 0, "1");
}
