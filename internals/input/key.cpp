// key and keyup: every key press (release) the application receives leaves the four outlets of
// every such object. The objects' outlets are connected to the class's four shared outlets, which
// the key handling sends into.
#include <cstdio>

#include "obj/class_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_internals.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

namespace {

// The four int outlets one object owns, declared left to right. key_new links each of them to the
// shared outlet of the same meaning, and key_free takes the links off again.
struct t_key {
  t_object ob;
  t_outlet *key;  // character code
  t_outlet *code;
  t_outlet *mod;
  t_outlet *picode;
};

struct KeyClass {
  const char *name;
  t_atom_long up;
  const char *verb;  // "Pressed" or "Released"
  t_class *cls;
};

// The template argument Up indexes this table, so the order of the entries has to hold: 0 for
// presses, 1 for releases. cls stays null until initclass has registered the class.
KeyClass s_classes[2] = {{"key", 0, "Pressed", nullptr}, {"keyup", 1, "Released", nullptr}};

// Each own outlet with the shared outlet it listens to, left to right.
struct Pair {
  t_outlet *own;
  void *shared;
};

// key_new and key_free both use this pairing, so the links removed are the ones that were made.
void pairs(t_key *x, const t_keyoutlets *s, Pair out[4]) {
  out[0] = {x->key, s->key};
  out[1] = {x->code, s->code};
  out[2] = {x->mod, s->mod};
  out[3] = {x->picode, s->picode};
}

template <int Up>
void *key_new(t_symbol *, t_atom_long, t_atom *) {
  // Fetched before the object is allocated, so a null answer leaves nothing to free.
  t_keyoutlets *shared = keyboard_makekeyoutlets(Up);
  if (!shared) return nullptr;
  auto *x = static_cast<t_key *>(object_alloc(s_classes[Up].cls));
  if (!x) return nullptr;
  // Outlets are made right to left.
  x->picode = static_cast<t_outlet *>(intout(x));
  x->mod = static_cast<t_outlet *>(intout(x));
  x->code = static_cast<t_outlet *>(intout(x));
  x->key = static_cast<t_outlet *>(intout(x));
  Pair p[4];
  pairs(x, shared, p);
  for (const Pair &e : p)
    if (e.own) outlet_add(static_cast<t_outlet *>(e.shared), reinterpret_cast<t_object *>(e.own));
  return x;
}

template <int Up>
void key_free(t_key *x) {
  const t_keyoutlets *shared = keyboard_keyoutlets(Up);
  if (!shared) return;
  Pair p[4];
  pairs(x, shared, p);
  // The shared outlets serve every object of the class and would keep pointing at this object's
  // freed outlets if the links stayed.
  for (const Pair &e : p)
    if (e.own) outlet_rm(static_cast<t_outlet *>(e.shared), reinterpret_cast<t_object *>(e.own));
}

template <int Up>
void key_assist(t_key *, void *, t_atom_long msg, t_atom_long index, char *dst) {
  static const char *const kWhat[4] = {"ASCII Code", "Platform-Specific Keyboard Code", "Modifier Keys",
                                       "Platform-Independent Keyboard Code"};
  // The class has no inlet, so only outlet requests (msg 2) write to dst. For keyup, index 2 gives
  // "Modifier Keys of Key Released".
  if (msg != 2 || index < 0 || index > 3) return;
  std::snprintf(dst, ASSIST_STRING_MAX, "%s of Key %s", kWhat[index], s_classes[Up].verb);
}

void *key_takeskeyboard(t_key *) { return reinterpret_cast<void *>(1); }

template <int Up>
void initclass() {
  KeyClass &k = s_classes[Up];
  if (k.cls) return;
  t_class *c = class_new(k.name, yol_method(key_new<Up>), yol_method(key_free<Up>), sizeof(t_key), nullptr,
                         A_GIMME, 0);
  if (!c) return;
  c->c_noinlet = 1;
  class_addmethod(c, yol_method(key_assist<Up>), "assist", A_CANT, 0);
  class_addmethod(c, yol_method(key_takeskeyboard), "(keyboard)", A_CANT, 0);
  // The lookup needs the "(keyboard)" method added above. When it finds nothing, the attribute is
  // left out and the class is still registered.
  auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
  t_object *mo = nullptr;
  if (methods && hashtab_lookup(methods, gensym("(keyboard)"), &mo) == 0 && mo)
    object_addattr_parse(mo, "documentable", gensym("long"), 0, "1");
  class_register(CLASS_BOX, c);
  // Marks the class as done and gives key_new its class to allocate from. After a failed class_new
  // it stays null, so a later call tries again.
  k.cls = c;
}

}  // namespace

YOL_BEGIN_C

void key_initclass(void) { initclass<0>(); }
void keyup_initclass(void) { initclass<1>(); }

YOL_END_C
