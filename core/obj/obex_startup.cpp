// Start-up and shutdown of the object extensions: the namespaces, the kernel classes and the fixed
// method entries they need before any extended class is built or any object allocated.
#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "obj/dataclasses_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/linklist_internal.h"
#include "obj/obex_internal.h"
#include "obj/register_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_sysmem.h"
#include <cstddef>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

// Set-up calls of later parts of the system (reference pages, pictures, parameters). Each runs
// when the part that owns it is linked in.
YOL_BEGIN_C
void obfile_init(void);  // the file object
// A weak function that no linked library defines has a null address, so these five may only be
// called through call_if. obfile_init above is an ordinary declaration, which makes its definition
// a link-time requirement, and obex_init calls it directly.
__attribute__((weak)) void object_refpage_init(void);
__attribute__((weak)) void object_refpage_free(void);
__attribute__((weak)) void picture_initclass(void);
__attribute__((weak)) void parameter_init(void);
__attribute__((weak)) void parameter_free(void);
YOL_END_C

namespace {

// The test is on the function's address: null means the owning part is not linked in, or that no
// step was installed, and the call is skipped silently.
inline void call_if(void (*fn)(void)) {
  if (fn) fn();
}

// ---- The developer's exercise class "obex_tester" ----

struct t_obex_tester {
  // The object header has to stay the first field, because the kernel handles a t_obex_tester
  // pointer as a t_object pointer.
  t_object ob;
  // Holds the instance's extension table. obex_tester_init gives this field's offset to the class,
  // so the field can move but not disappear.
  void *obex;
  char attrchar;
  t_atom_long attrint;
  float attrfloat;
  t_symbol *attrsym;
  // Number of entries of attrintarray in use. The array attribute is built with the offsets of
  // both fields, and atomcount pairs with attratomarray in the same way.
  t_atom_long intcount;
  t_atom_long attrintarray[4];
  t_atom_long atomcount;
  t_atom attratomarray[4];
};

// Builds an instance from the dictionary among its arguments and answers null when there is none.
// The class is looked up by name on each call instead of being kept in a static, so creation works
// only after obex_tester_init has registered it in "nobox".
void *tester_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  t_class *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
  if (!c) return nullptr;
  t_obex_tester *x = static_cast<t_obex_tester *>(object_alloc(c));
  if (!x) return nullptr;
  // The defaults, four entries of 0, 10, 20 and 30, go in before attr_dictionary_process runs.
  // With the order reversed they would overwrite the values the dictionary supplies.
  x->intcount = 4;
  for (int i = 0; i < 4; ++i) x->attrintarray[i] = 10 * i;
  attr_dictionary_process(x, d);
  return x;
}

void tester_bang(t_obex_tester *) { post("obex tester bang"); }
void tester_int(t_obex_tester *, t_atom_long n) { post("obex tester int %d", static_cast<int>(n)); }
void tester_float(t_obex_tester *, double f) { post("obex tester float %f", f); }
void tester_symbol(t_obex_tester *, t_symbol *s) { post("obex tester symbol %s", s ? s->s_name : ""); }
void tester_cant(t_obex_tester *) { post("obex tester CANT"); }
void tester_gimme(t_obex_tester *, t_symbol *, t_atom_long argc, t_atom *) {
  post("obex tester gimme: ac %d", static_cast<int>(argc));
}
void tester_anything(t_obex_tester *, t_symbol *s, t_atom_long, t_atom *) {
  post("obex tester anything: %s", s ? s->s_name : "");
}
// The answer travels through rv, while the return value is only the error code. The first argument
// comes back squared, so 7 gives 49, and a call without arguments gives -1.
t_yol_err tester_gimmeback(t_obex_tester *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_atom_long v = argc > 0 && argv ? atom_getlong(argv) : 0;
  post("obex tester gimmeback av = %d", static_cast<int>(v));
  atom_setlong(rv, argc > 0 && argv ? v * v : -1);
  return YOL_ERR_NONE;
}
// Follows the getter convention for atoms: a caller passing a non-zero count and a buffer gets the
// value written there, while a zero count or null buffer makes the getter allocate one atom, which
// the caller must then free. The incoming count is tested only for zero, as one atom is all that
// is written.
t_yol_err tester_attrchar_get(t_obex_tester *x, void *, t_atom_long *ac, t_atom **av) {
  if (!ac || !av) return YOL_ERR_GENERIC;
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*av) return YOL_ERR_GENERIC;
  }
  *ac = 1;
  atom_setlong(*av, x->attrchar);
  return YOL_ERR_NONE;
}
t_yol_err tester_attrchar_set(t_obex_tester *x, void *, t_atom_long ac, t_atom *av) {
  // An empty argument list leaves the old value in place and still reports success. The number is
  // cut down to a char, so with 8-bit chars 300 is stored as 44.
  if (ac > 0 && av) x->attrchar = static_cast<char>(atom_getlong(av));
  return YOL_ERR_NONE;
}

// Needs the attribute classes and the "nobox" namespace, so obex_init calls it after
// class_namespace_init and attr_init.
void obex_tester_init() {
  t_class *c = class_new("obex_tester", yol_method(tester_new), nullptr, sizeof(t_obex_tester), nullptr, A_GIMME, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_obex_tester, obex)));
  // Marks the class as one whose constructor takes a dictionary, which is the form tester_new
  // insists on.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  class_addmethod(c, yol_method(tester_bang), "bang", 0);
  class_addmethod(c, yol_method(tester_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(tester_float), "float", A_FLOAT, 0);
  class_addmethod(c, yol_method(tester_symbol), "symbol", A_SYM, 0);
  // A_CANT marks a direct-call entry, which quickref_messlist leaves out unless its mode has bit
  // 4.
  class_addmethod(c, yol_method(tester_cant), "cant", A_CANT, 0);
  class_addmethod(c, yol_method(tester_gimme), "gimme", A_GIMME, 0);
  class_addmethod(c, yol_method(tester_anything), "anything", A_GIMME, 0);
  // Shares its function with "anything"; the posted text differs because the function prints the
  // selector it is handed.
  class_addmethod(c, yol_method(tester_anything), "myhiddenmess", A_GIMME, 0);
  class_addmethod(c, yol_method(tester_gimmeback), "gimmeback", A_GIMMEBACK, 0);
  // The only attribute here with its own getter and setter. The others pass null for both and are
  // described by type and offset alone, so each type name must match the C type of its field.
  class_addattr(c, attr_offset_new("attrchar", gensym("char"), 0, yol_method(tester_attrchar_get),
                                   yol_method(tester_attrchar_set), offsetof(t_obex_tester, attrchar)));
  class_addattr(c, attr_offset_new("attrint", gensym("long"), 0, nullptr, nullptr, offsetof(t_obex_tester, attrint)));
  class_addattr(c,
                attr_offset_new("attrfloat", gensym("float32"), 0, nullptr, nullptr, offsetof(t_obex_tester, attrfloat)));
  class_addattr(c, attr_offset_new("attrsym", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_obex_tester, attrsym)));
  // The 4 is the capacity of the array in the struct, and the two offsets are the count first and
  // then the data. Changing the array's size means changing this number too.
  class_addattr(c, attr_offset_array_new("attrintarray", gensym("long"), 4, 0, nullptr, nullptr,
                                         offsetof(t_obex_tester, intcount), offsetof(t_obex_tester, attrintarray)));
  class_addattr(c, attr_offset_array_new("attratomarray", gensym("atom"), 4, 0, nullptr, nullptr,
                                         offsetof(t_obex_tester, atomcount), offsetof(t_obex_tester, attratomarray)));
  class_register(gensym("nobox"), c);
}

}  // namespace

YOL_BEGIN_C

// Symbols the object extensions keep at hand.
t_symbol *g_obex_sym_runtime_architecture, *g_obex_sym_cfm, *g_obex_sym_default, *g_obex_sym_object_clone,
    *g_obex_sym_methods, *g_obex_sym_stdargs, *g_obex_sym_all, *g_obex_sym_time;

// The drawing object lives in a library of its own, which installs its set-up here.
static void (*s_sketch_init)(void) = nullptr;
// obex_init runs the step once, so a function installed after that is not called by start-up.
void obex_setsketchinit(void (*fn)(void)) { s_sketch_init = fn; }
void sketch_init(void) { call_if(s_sketch_init); }

t_yol_err obex_init(void) {
  // The mark is set before any work is done, so a call made while start-up is still running also
  // returns 0 at once instead of starting again.
  if (obex_setstarted()) return YOL_ERR_NONE;

  // Unique names are drawn from the kernel generator: seed it from the tick count.
  rand_setseed(0);
  rerand();

  class_nonmethod_entry();
  class_free_entry();
  obex_installdispatch();
  g_obex_sym_runtime_architecture = gensym("runtime_architecture");
  g_obex_sym_cfm = gensym("CFM");
  g_obex_sym_default = gensym("default");
  g_obex_sym_object_clone = gensym("object_clone");
  g_obex_sym_methods = gensym("methods");
  g_obex_sym_stdargs = gensym("stdargs");
  g_obex_sym_all = gensym("all");
  g_obex_sym_time = gensym("time");

  // These two come before the namespaces because class_namespace_init registers the list and
  // hash-table classes, which must exist by then.
  linklist_init();
  hashtab_init();
  // The class namespace table; it registers "linklist", "hashtab" and "hashtab_entry" in "nobox"
  // and makes "method_object".
  if (class_namespace_init() != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  // The registered-object namespace and the pointer map, with "reg_object" and "reg_object_pmap".
  if (register_init() != YOL_ERR_NONE) return YOL_ERR_GENERIC;

  atomarray_init();
  attr_init();
  // Called only for its side effect of making the class on first use; the returned pointer is not
  // needed here.
  object_reference_class();
  string_init();
  dictionary_initclass();
  // From here on the steps can build full classes, since atom arrays, attributes, strings and
  // dictionaries have been set up above.
  obex_tester_init();
  sketch_init();
  obfile_init();
  call_if(object_refpage_init);
  quickmap_init();
  symobject_initclass();
  call_if(picture_initclass);
  call_if(parameter_init);
  return YOL_ERR_NONE;
}

// Covers just the two optional services that have a free function; the classes and namespaces made
// by obex_init are left in place.
void obex_shutdown(void) {
  call_if(object_refpage_free);
  call_if(parameter_free);
}

YOL_END_C
