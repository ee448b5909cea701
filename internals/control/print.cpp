// print: posts what it receives to the console under its name.
#include <cstdio>
#include <cstring>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

struct t_print {
  t_object ob;
  t_atom name;  // the first argument, of any type; default the symbol "print"
};

t_messlist *s_print_class = nullptr;
constexpr t_ptr_size kTextMax = 2048;

// The atoms as text, at most 2048 characters.
void post_atoms(t_print *x, const char *prefix, t_atom_long argc, t_atom *argv) {
  char buf[kTextMax + 1];
  char *text = buf;
  t_ptr_size size = sizeof buf;
  if (atom_gettext(argc, argv, &size, &text, 0) != 0) buf[0] = '\0';
  if (prefix)
    object_post(&x->ob, "%s %s", prefix, buf);
  else
    object_post(&x->ob, "%s", buf);
}

void *print_bang(t_print *x) {
  object_post(&x->ob, "bang");
  return nullptr;
}
void *print_int(t_print *x, t_atom_long n) {
  object_post(&x->ob, "%ld", static_cast<long>(n));
  return nullptr;
}
void *print_float(t_print *x, double f) {
  object_post(&x->ob, "%f", f);
  return nullptr;
}
void *print_list(t_print *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  post_atoms(x, nullptr, argc, argv);
  return nullptr;
}
void *print_anything(t_print *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc == 0)
    object_post(&x->ob, "%s", s->s_name);
  else
    post_atoms(x, s->s_name, argc, argv);
  return nullptr;
}

// The name the console shows: the name symbol, a number as its text, or the empty symbol for the
// default name "print" (the console then shows its own default). Answered, and stored through name
// when it is given (the two ways callers ask for it).
t_symbol *print_postname(t_print *x, t_symbol **name) {
  t_symbol *n;
  if (atom_gettype(&x->name) == A_SYM) {
    t_symbol *s = atom_getsym(&x->name);
    n = s == gensym("print") ? gensym("") : s;
  } else {
    char buf[64];
    if (atom_gettype(&x->name) == A_LONG)
      std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(atom_getlong(&x->name)));
    else
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(atom_getfloat(&x->name)));
    n = gensym(buf);
  }
  if (name) *name = n;
  return n;
}

void *print_dblclick(t_print *) {
  post_show();
  return nullptr;
}

void print_assist(t_print *, void *, t_atom_long, t_atom_long, char *dst) {
  std::snprintf(dst, ASSIST_STRING_MAX, "%s", " Anything to be Printed in Yol Window");
}

void print_setup(t_atom_long) {
  c_new(gensym("print"), nullptr, sizeof(t_print), 0, 0);
  c_addmess(yol_method(print_bang), gensym("bang"), 0);
  c_addmess(yol_method(print_int), gensym("int"), A_LONG, 0);
  c_addmess(yol_method(print_float), gensym("float"), A_FLOAT, 0);
  c_addmess(yol_method(print_list), gensym("list"), A_GIMME, 0);
  c_addmess(yol_method(print_anything), gensym("anything"), A_GIMME, 0);
  c_addmess(yol_method(print_postname), gensym("postname"), A_CANT, 0);
  c_addmess(yol_method(print_dblclick), gensym("dblclick"), A_CANT, 0);
  c_addmess(yol_method(print_assist), gensym("assist"), A_CANT, 0);
}

void *print_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_print *>(box_obj_new(&s_print_class, print_setup));
  if (!x) return nullptr;
  if (argc > 0 && argv[0].a_type != A_NOTHING && argv[0].a_type != A_SEMI && argv[0].a_type != A_COMMA)
    x->name = argv[0];
  else
    atom_setsym(&x->name, gensym("print"));
  return x;
}

}  // namespace

YOL_BEGIN_C

void print_init(void) { objmaker_addmess(yol_method(print_new), "print", A_GIMME, 0); }

YOL_END_C
