// Named message buses: send, receive and value.
//
// A bus is a hidden object of the class "through", bound to its name symbol and made on demand.
// Everything sent to it goes out of its one outlet, to which every receive of the name is
// connected (the receive's own outlet is a connection of the bus outlet, so a send passes straight
// through); the bus also holds the atoms shared by the value objects of the name. It lives while
// some send, receive or value uses it.
#include <cstring>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"

namespace {

void set_assist(char *dst, const char *text) {
  std::strncpy(dst, text, ASSIST_STRING_MAX - 1);
  dst[ASSIST_STRING_MAX - 1] = '\0';
}

template <class T>
t_object *ob(T *x) {
  return reinterpret_cast<t_object *>(x);
}

// The object being made by the object box (bound to "#B"), for errors posted while constructing.
t_object *box_being_made() { return static_cast<t_object *>(gensym("#B")->s_thing); }

// ---- through: the bus ------------------------------------------------------------------------------

struct t_through {
  t_object ob;
  t_symbol *name;
  t_int32 users;
  t_atom *value;
  t_int16 count;
  t_outlet *out;
};

t_messlist *s_through_class = nullptr;

void *through_bang(t_through *x) { return outlet_bang(x->out); }
void *through_int(t_through *x, t_atom_long n) { return outlet_int(x->out, n); }
void *through_float(t_through *x, double f) { return outlet_float(x->out, f); }
void *through_list(t_through *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return outlet_list(x->out, s, argc, argv);
}
void *through_anything(t_through *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return outlet_anything(x->out, s, argc, argv);
}

void through_free(t_through *x) {
  if (x->value) sysmem_freeptr(x->value);
  x->value = nullptr;
  x->count = 0;
  if (x->name && x->name->s_thing == ob(x)) x->name->s_thing = nullptr;
}

void through_setup(t_atom_long) {
  c_new(gensym("through"), yol_method(through_free), sizeof(t_through), 0, 0);
  c_addmess(yol_method(through_bang), ps_bang, 0);
  c_addmess(yol_method(through_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(through_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(through_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(through_anything), ps_anything, A_GIMME, 0);
}

bool is_bus(t_object *o) {
  return o && s_through_class && o->o_messlist == s_through_class + 1;
}

// The bus of the name: the one bound to it, or a new one bound to it. Null when the name is bound
// to another object (the caller reports it) or the bus could not be made.
t_through *bus_find(t_symbol *name, bool *taken) {
  *taken = false;
  t_object *bound = static_cast<t_object *>(name->s_thing);
  if (bound) {
    if (is_bus(bound)) return reinterpret_cast<t_through *>(bound);
    *taken = true;
    return nullptr;
  }
  t_through *x = static_cast<t_through *>(obj_new(&s_through_class, through_setup));
  if (!x) return nullptr;
  x->name = name;
  x->users = 0;
  x->value = nullptr;
  x->count = 0;
  x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  name->s_thing = ob(x);
  return x;
}

void bus_attach(t_through *b) { ++b->users; }
void bus_detach(t_through *b) {
  if (--b->users <= 0) freeobject(ob(b));
}

// Replaces the shared value by the selector (when not null) followed by the atoms. The atoms may
// be the bus's own (a value's output stored back into the same name), so the new array is filled
// before the old one goes.
void bus_store(t_through *b, t_symbol *lead, t_atom_long argc, const t_atom *argv) {
  t_atom_long n = argc + (lead ? 1 : 0);
  if (n > 32767) n = 32767;
  t_atom *dst = b->value;
  if (n != b->count) {
    dst = n ? static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * static_cast<t_ptr_size>(n))) : nullptr;
    if (n && !dst) {
      error("value: out of memory");
      return;
    }
  }
  t_atom_long i = 0;
  if (dst == b->value) {
    // Same array: shift first when a selector leads (memmove keeps overlapping atoms right).
    if (lead && n > 0) {
      std::memmove(dst + 1, argv, sizeof(t_atom) * static_cast<t_ptr_size>(n - 1));
      atom_setsym(dst, lead);
    } else if (n > 0) {
      std::memmove(dst, argv, sizeof(t_atom) * static_cast<t_ptr_size>(n));
    }
    return;
  }
  if (lead) atom_setsym(dst + i++, lead);
  for (t_atom_long k = 0; i < n; ++k) dst[i++] = argv[k];
  if (b->value) sysmem_freeptr(b->value);
  b->value = dst;
  b->count = static_cast<t_int16>(n);
}

// ---- send ------------------------------------------------------------------------------------------

struct t_send {
  t_object ob;
  t_through *bus;
};

t_messlist *s_send_class = nullptr;

void *send_bang(t_send *x) { return through_bang(x->bus); }
void *send_int(t_send *x, t_atom_long n) { return through_int(x->bus, n); }
void *send_float(t_send *x, double f) { return through_float(x->bus, f); }
void *send_list(t_send *x, t_symbol *s, t_atom_long argc, t_atom *argv) { return through_list(x->bus, s, argc, argv); }
void *send_anything(t_send *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return through_anything(x->bus, s, argc, argv);
}
// Every connection is accepted.
t_atom_long send_checkin(t_send *, t_symbol *) { return 0; }
void send_assist(t_send *x, void *, t_atom_long, t_atom_long, char *dst) {
  snprintf_zero(dst, ASSIST_STRING_MAX, "Message to Send to receive %s", x->bus->name->s_name);
}
void send_free(t_send *x) {
  if (x->bus) bus_detach(x->bus);
  x->bus = nullptr;
}

void send_setup(t_atom_long) {
  c_new(gensym("send"), yol_method(send_free), sizeof(t_send), 0, 0);
  c_addmess(yol_method(send_bang), ps_bang, 0);
  c_addmess(yol_method(send_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(send_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(send_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(send_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(send_checkin), gensym("checkin"), A_CANT, 0);
  c_addmess(yol_method(send_assist), ps_assist, A_CANT, 0);
}

void *send_new(t_symbol *name) {
  bool taken = false;
  t_through *b = bus_find(name, &taken);
  if (!b) {
    if (taken) error("%s: already exists", name->s_name);
    return nullptr;
  }
  t_send *x = static_cast<t_send *>(box_obj_new(&s_send_class, send_setup));
  if (!x) {
    if (b->users == 0) freeobject(ob(b));
    return nullptr;
  }
  x->bus = b;
  bus_attach(b);
  return x;
}

// ---- receive ---------------------------------------------------------------------------------------

struct t_receive {
  t_object ob;
  t_through *bus;
  t_int16 unassigned;
  t_outlet *out;
};

t_messlist *s_receive_class = nullptr;

void receive_detach(t_receive *x) {
  if (!x->bus) return;
  t_through *b = x->bus;
  x->bus = nullptr;
  outlet_rm(b->out, ob(x->out));
  bus_detach(b);
}

// Connects the bus outlet to this object's outlet and counts this object as a user.
void receive_attach(t_receive *x, t_through *b) {
  outlet_add(b->out, ob(x->out));
  bus_attach(b);
  x->bus = b;
  x->unassigned = 0;
}

// The deferred half of "set": runs on the main thread.
void receive_doset(t_receive *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *name = (argc >= 1 && argv[0].a_type == A_SYM) ? argv[0].a_w.w_sym : ps_;
  if (x->bus && x->bus->name == name) return;
  if (name == ps_) {
    receive_detach(x);
    return;
  }
  bool taken = false;
  t_through *b = bus_find(name, &taken);
  if (!b) {
    if (taken) object_error(ob(x), "%s: already exists", name->s_name);
    return;
  }
  ++b->users;  // holds the new bus while the old one goes
  receive_detach(x);
  receive_attach(x, b);
  --b->users;
}

void *receive_set(t_receive *x, t_symbol *name) {
  t_atom a;
  atom_setsym(&a, name ? name : ps_);
  defer(x, yol_method(receive_doset), ps_set, 1, &a);
  return nullptr;
}

void receive_assist(t_receive *x, void *, t_atom_long msg, t_atom_long, char *dst) {
  if (msg == 1)
    snprintf_zero(dst, ASSIST_STRING_MAX, "set Changes Receive Source (currently %s)",
                  x->bus ? x->bus->name->s_name : "not assigned");
  else
    snprintf_zero(dst, ASSIST_STRING_MAX, "Message Received from send %s", x->bus ? x->bus->name->s_name : "");
}

void receive_free(t_receive *x) { receive_detach(x); }

// The class has no leftmost inlet of its own: a receive made without a name gets one (an inlet that
// passes every message on to it), so that a named receive shows none.
void receive_setup(t_atom_long) {
  c_new(gensym("receive"), yol_method(receive_free), sizeof(t_receive), 0, 1);
  c_addmess(yol_method(receive_set), ps_set, A_DEFSYM, 0);
  c_addmess(yol_method(receive_assist), ps_assist, A_CANT, 0);
}

void *receive_new(t_symbol *name) {
  if (!name) name = ps_;
  t_through *b = nullptr;
  if (name != ps_) {
    bool taken = false;
    b = bus_find(name, &taken);
    if (!b) {
      if (taken) object_error(box_being_made(), "%s: already exists", name->s_name);
      return nullptr;
    }
  }
  t_receive *x = static_cast<t_receive *>(box_obj_new(&s_receive_class, receive_setup));
  if (!x) {
    if (b && b->users == 0) freeobject(ob(b));
    return nullptr;
  }
  x->bus = nullptr;
  x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  if (b) {
    receive_attach(x, b);
  } else {
    x->unassigned = 1;
    inlet_new(x, nullptr);
  }
  return x;
}

// ---- value -----------------------------------------------------------------------------------------

struct t_value {
  t_object ob;
  t_through *bus;
  t_outlet *out;
};

t_messlist *s_value_class = nullptr;

void *value_int(t_value *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  bus_store(x->bus, nullptr, 1, &a);
  return nullptr;
}
void *value_float(t_value *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  bus_store(x->bus, nullptr, 1, &a);
  return nullptr;
}
void *value_symbol(t_value *x, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  bus_store(x->bus, ps_symbol, 1, &a);
  return nullptr;
}
void *value_list(t_value *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  bus_store(x->bus, nullptr, argc, argv);
  return nullptr;
}
void *value_anything(t_value *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  bus_store(x->bus, s, argc, argv);
  return nullptr;
}

void *value_bang(t_value *x) {
  t_through *b = x->bus;
  t_atom *v = b->value;
  if (!v || b->count == 0) return nullptr;
  if (b->count == 1) {
    switch (v[0].a_type) {
      case A_LONG: return outlet_int(x->out, v[0].a_w.w_long);
      case A_FLOAT: return outlet_float(x->out, v[0].a_w.w_float);
      case A_SYM: return outlet_anything(x->out, v[0].a_w.w_sym, 0, nullptr);
      default: return nullptr;
    }
  }
  if (v[0].a_type == A_SYM) return outlet_anything(x->out, v[0].a_w.w_sym, b->count - 1, v + 1);
  return outlet_list(x->out, ps_list, b->count, v);
}

void value_assist(t_value *x, void *, t_atom_long msg, t_atom_long, char *dst) {
  if (msg == 1)
    set_assist(dst, "int or float Sets Value, bang Causes Output");
  else
    snprintf_zero(dst, ASSIST_STRING_MAX, "Value Shared by All value %s Objects", x->bus->name->s_name);
}

void value_free(t_value *x) {
  if (x->bus) bus_detach(x->bus);
  x->bus = nullptr;
}

void value_setup(t_atom_long) {
  c_new(gensym("value"), yol_method(value_free), sizeof(t_value), 0, 0);
  c_addmess(yol_method(value_bang), ps_bang, 0);
  c_addmess(yol_method(value_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(value_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(value_symbol), ps_symbol, A_SYM, 0);
  c_addmess(yol_method(value_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(value_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(value_assist), ps_assist, A_CANT, 0);
}

void *value_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != A_SYM) {
    object_error(box_being_made(), "value: new: missing or bad arguments");
    return nullptr;
  }
  t_symbol *name = argv[0].a_w.w_sym;
  bool taken = false;
  t_through *b = bus_find(name, &taken);
  if (!b) {
    if (taken) object_error(box_being_made(), "value: %s: already exists", name->s_name);
    return nullptr;
  }
  t_value *x = static_cast<t_value *>(box_obj_new(&s_value_class, value_setup));
  if (!x) {
    if (b->users == 0) freeobject(ob(b));
    return nullptr;
  }
  x->bus = b;
  bus_attach(b);
  x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  if (argc > 1) bus_store(b, nullptr, argc - 1, argv + 1);
  return x;
}

}  // namespace

YOL_BEGIN_C

void buses_init(void) {
  objmaker_addmess(yol_method(send_new), "send", A_SYM, 0);
  objmaker_addmess(yol_method(send_new), "s", A_SYM, 0);
  objmaker_addmess(yol_method(receive_new), "receive", A_DEFSYM, 0);
  objmaker_addmess(yol_method(receive_new), "r", A_DEFSYM, 0);
  objmaker_addmess(yol_method(value_new), "value", A_GIMME, 0);
  objmaker_addmess(yol_method(value_new), "v", A_GIMME, 0);
}

YOL_END_C
