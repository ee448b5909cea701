// Routing and selection objects: route (and its selector-only form messfilt), select, gate,
// switch and grab.
#include <cstdio>
#include <cstring>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_mess.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"

namespace {


// ---- shared helpers ----------------------------------------------------------------------------

// Short text of an atom for assistance: "%ld", "%g" or the symbol's name.
void atom_assisttext(const t_atom *a, char *dst, size_t cap) {
  // The text is cut to fit cap and is for display only: "%g" prints a float 2.0 as "2", so it
  // reads the same as the long 2 although the two match differently.
  switch (a->a_type) {
    case A_LONG: std::snprintf(dst, cap, "%ld", static_cast<long>(a->a_w.w_long)); break;
    case A_FLOAT: std::snprintf(dst, cap, "%g", static_cast<double>(a->a_w.w_float)); break;
    // A symbol atom with a null symbol prints as empty text, so the name is not read through a
    // null pointer.
    case A_SYM: std::snprintf(dst, cap, "%s", a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); break;
    default: std::snprintf(dst, cap, "?"); break;
  }
}

// Sends what is left of a message after its matched head: nothing gives bang; a symbol first, that
// symbol as selector with the remaining atoms; one number as int or float; otherwise a list (or,
// with strict set, nothing when the first atom is neither a number nor a symbol).
void send_rest(t_outlet *o, t_atom_long argc, t_atom *argv, bool strict) {
  if (argc <= 0) {
    outlet_bang(o);
    return;
  }
  const short t = argv[0].a_type;
  // Tested before the single-number cases, so a lone symbol also goes out as a selector, with 0
  // atoms after it. What follows 5 in "5 foo 3" is sent as foo with the argument 3.
  if (t == A_SYM) {
    outlet_anything(o, argv[0].a_w.w_sym, argc - 1, argv + 1);
    return;
  }
  // A number on its own goes out as a plain int or float, not as a list of one: the rest of "5 7"
  // is the int 7, the rest of "5 7 8" is the list 7 8.
  if (argc == 1 && t == A_LONG) {
    outlet_int(o, argv[0].a_w.w_long);
    return;
  }
  if (argc == 1 && t == A_FLOAT) {
    outlet_float(o, argv[0].a_w.w_float);
    return;
  }
  // At least one atom is left here and it is not a symbol. In strict mode a first atom of another
  // type is dropped without output, though the caller still counts the entry as matched.
  if (strict && t != A_LONG && t != A_FLOAT) return;
  outlet_list(o, ps_list, argc, argv);
}

// True for a symbol that begins with '#', such as "#1". select_new gives a lone one the one-value
// form with 0 as its match.
bool is_placeholder(const t_atom *a) {
  return a->a_type == A_SYM && a->a_w.w_sym && a->a_w.w_sym->s_name[0] == '#';
}

// ---- route and messfilt ------------------------------------------------------------------------

enum { MESSFILT_MAX = 10 };

// Pairs one argument with its own outlet. The entry's index is also the outlet's index from the
// left, which route_assist relies on.
struct t_route_entry {
  t_atom match;
  t_outlet *out;
};

// State of both route and messfilt. The object owns entries, and route_free releases it; count is
// how many entries the matching loops read, which for a messfilt without arguments is 0 although
// one entry is allocated.
struct t_route {
  t_object ob;
  t_atom_long form;  // 0 route, 1 messfilt
  t_atom_long count;
  t_route_entry *entries;
  t_outlet *unmatched;
};

// Both forms are built from this one class, so each handler has to look at form wherever the two
// behave differently.
t_messlist *s_route_class = nullptr;

// Tells every matching entry, not just the first, in outlet order. With "route 5 int" an incoming
// 5 gives a bang from outlet 0 and the int 5 from outlet 1. A float entry 5. is not compared with
// an int here, while route_matches_head does compare the two for the head of a list.
void *route_int(t_route *x, t_atom_long n) {
  bool hit = false;
  if (x->form == 1) {
    for (t_atom_long i = 0; i < x->count; ++i)
      if (x->entries[i].match.a_type == A_SYM && x->entries[i].match.a_w.w_sym == ps_int) {
        outlet_int(x->entries[i].out, n);
        hit = true;
      }
  } else {
    for (t_atom_long i = 0; i < x->count; ++i) {
      const t_atom &m = x->entries[i].match;
      if (m.a_type == A_SYM && m.a_w.w_sym == ps_int) {
        outlet_int(x->entries[i].out, n);
        hit = true;
      } else if (m.a_type == A_LONG && m.a_w.w_long == n) {
        outlet_bang(x->entries[i].out);
        hit = true;
      }
    }
  }
  // The unmatched outlet speaks only when no entry was hit, so the message is either routed or
  // passed on, not both.
  if (!hit) outlet_int(x->unmatched, n);
  return nullptr;
}

void *route_float(t_route *x, double f) {
  // The input is converted to the atom's own float type before the comparison, so that both sides
  // carry the same precision; the outlets still get the unconverted f.
  const t_atom_float v = static_cast<t_atom_float>(f);
  bool hit = false;
  for (t_atom_long i = 0; i < x->count; ++i) {
    const t_atom &m = x->entries[i].match;
    if (m.a_type == A_SYM && m.a_w.w_sym == ps_float) {
      outlet_float(x->entries[i].out, f);
      hit = true;
    } else if (x->form == 0 && m.a_type == A_FLOAT && m.a_w.w_float == v) {
      outlet_bang(x->entries[i].out);
      hit = true;
    }
  }
  if (!hit) outlet_float(x->unmatched, f);
  return nullptr;
}

// Compares one entry with the first atom of a list. Numbers match across types, so entry 5 accepts
// a head of 5 or 5.0; a symbol entry needs the identical symbol pointer, which works because
// gensym gives one pointer per name.
bool route_matches_head(const t_atom &m, const t_atom &head) {
  switch (m.a_type) {
    case A_SYM:
      if (m.a_w.w_sym == ps_list) return false;  // handled by the caller
      return head.a_type == A_SYM && head.a_w.w_sym == m.a_w.w_sym;
    case A_LONG:
      if (head.a_type == A_LONG) return head.a_w.w_long == m.a_w.w_long;
      if (head.a_type == A_FLOAT) return head.a_w.w_float == static_cast<t_atom_float>(m.a_w.w_long);
      return false;
    case A_FLOAT:
      if (head.a_type == A_FLOAT) return head.a_w.w_float == m.a_w.w_float;
      if (head.a_type == A_LONG) return static_cast<t_atom_float>(head.a_w.w_long) == m.a_w.w_float;
      return false;
    default: return false;
  }
}

// For messfilt the word list is the selector, so just an entry "list" can match and the whole list
// goes out. For route the first atom decides: with "route list 5" the message 5 6 sends 5 6 from
// outlet 0 and, with the matched head removed, 6 from outlet 1.
void *route_list(t_route *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  (void)s;
  if (x->form == 1) {
    bool hit = false;
    for (t_atom_long i = 0; i < x->count; ++i)
      if (x->entries[i].match.a_type == A_SYM && x->entries[i].match.a_w.w_sym == ps_list) {
        outlet_list(x->entries[i].out, ps_list, argc, argv);
        hit = true;
      }
    if (!hit) outlet_list(x->unmatched, ps_list, argc, argv);
    return nullptr;
  }
  // In the route form an empty list has no head to compare and gives no output, not even from the
  // unmatched outlet. The messfilt branch above passes an empty list on.
  if (argc <= 0 || !argv) return nullptr;
  const bool numeric = argv[0].a_type == A_LONG || argv[0].a_type == A_FLOAT;
  bool hit = false;
  for (t_atom_long i = 0; i < x->count; ++i) {
    const t_atom &m = x->entries[i].match;
    // An entry "list" takes only lists that begin with a number and sends them whole. A list that
    // begins with a symbol can still match an entry with that symbol, or else goes to the
    // unmatched outlet.
    if (m.a_type == A_SYM && m.a_w.w_sym == ps_list) {
      if (numeric) {
        outlet_list(x->entries[i].out, ps_list, argc, argv);
        hit = true;
      }
    } else if (route_matches_head(m, argv[0])) {
      send_rest(x->entries[i].out, argc - 1, argv + 1, false);
      hit = true;
    }
  }
  if (!hit) outlet_list(x->unmatched, ps_list, argc, argv);
  return nullptr;
}

// Matches the selector against the symbol entries and sends the arguments without it. With "route
// foo" the message foo 1 2 gives the list 1 2, and foo alone gives bang. Number entries cannot
// match here.
void *route_anything(t_route *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  bool hit = false;
  for (t_atom_long i = 0; i < x->count; ++i) {
    const t_atom &m = x->entries[i].match;
    if (m.a_type == A_SYM && m.a_w.w_sym == s) {
      send_rest(x->entries[i].out, argc, argv, x->form == 0);
      hit = true;
    }
  }
  if (hit) return nullptr;
  // A bare bang leaves as a real bang; other messages keep their selector and arguments.
  if (s == ps_bang && argc == 0) outlet_bang(x->unmatched);
  else outlet_anything(x->unmatched, s, argc, argv);
  return nullptr;
}

// In the route form this goes through route_anything with no arguments, where an entry "bang"
// reaches send_rest with nothing left and so gives bang, the same result as the messfilt branch.
void *route_bang(t_route *x) {
  if (x->form == 1) {
    bool hit = false;
    for (t_atom_long i = 0; i < x->count; ++i)
      if (x->entries[i].match.a_type == A_SYM && x->entries[i].match.a_w.w_sym == ps_bang) {
        outlet_bang(x->entries[i].out);
        hit = true;
      }
    if (!hit) outlet_bang(x->unmatched);
    return nullptr;
  }
  route_anything(x, ps_bang, 0, nullptr);
  return nullptr;
}

void *route_assist(t_route *x, void *, t_atom_long kind, t_atom_long index, char *dst) {
  if (kind == 1) {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", x->form ? "Message to be Routed" : "Number or list to be Routed");
    return nullptr;
  }
  // Outlets 0 to count - 1 belong to the entries; an index past them is the unmatched outlet,
  // described below.
  if (index >= 0 && index < x->count) {
    char t[256];
    atom_assisttext(&x->entries[index].match, t, sizeof t);
    std::snprintf(dst, ASSIST_STRING_MAX, x->form ? "Message Arguments if Message is %s" : "Outputs if Input Matches %s", t);
  } else {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s",
                  x->form ? "Input Message if Message Doesn\u2019t Match" : "Input if Input Doesn't Match");
  }
  return nullptr;
}

// Also runs for an object whose entries could not be allocated (route_make), hence the null test.
void *route_free(t_route *x) {
  if (x->entries) sysmem_freeptr(x->entries);
  x->entries = nullptr;
  return nullptr;
}

void route_setup(t_atom_long) {
  c_new(gensym("route"), yol_method(route_free), sizeof(t_route), 0, 0);
  c_addmess(yol_method(route_bang), ps_bang, 0);
  c_addmess(yol_method(route_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(route_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(route_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(route_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(route_assist), gensym("assist"), A_CANT, 0);
}

// Builds the part both forms share: zeroed entries and the unmatched outlet. The caller passes a
// count of at least 1, then fills in the match atoms and makes the entry outlets.
t_route *route_make(t_atom_long form, t_atom_long count) {
  t_route *x = static_cast<t_route *>(box_obj_new(&s_route_class, route_setup));
  if (!x) return nullptr;
  x->form = form;
  x->entries = static_cast<t_route_entry *>(sysmem_newptrclear(sizeof(t_route_entry) * static_cast<t_ptr_size>(count)));
  if (!x->entries) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->count = count;
  // Outlets are made from right to left, so this one has to come before the callers' entry outlets
  // to end up at the far right.
  x->unmatched = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}

void *route_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 0 || (argc > 0 && !argv)) argc = 0;
  // Without arguments there is still one entry, set to the int 0 below, so a bare "route" works
  // like "route 0".
  const t_atom_long n = argc ? argc : 1;
  t_route *x = route_make(0, n);
  if (!x) return nullptr;
  for (t_atom_long i = 0; i < n; ++i) {
    if (argc) x->entries[i].match = argv[i];
    else atom_setlong(&x->entries[i].match, 0);
  }
  // Runs backwards so that entry 0 is made last and gets the leftmost outlet.
  for (t_atom_long i = n - 1; i >= 0; --i) x->entries[i].out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}

void *messfilt_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 0 || (argc > 0 && !argv)) argc = 0;
  // Arguments past the tenth are ignored: twelve arguments make ten entries.
  const t_atom_long n = argc > MESSFILT_MAX ? MESSFILT_MAX : argc;
  t_route *x = route_make(1, n ? n : 1);
  if (!x) return nullptr;
  // Without arguments route_make was asked for one entry, to avoid a block of size zero. Setting
  // count back to 0 keeps that entry out of the loops, so all input goes to the unmatched outlet.
  x->count = n;
  // Number arguments are kept (they show in assistance) but match no selector.
  for (t_atom_long i = 0; i < n; ++i) x->entries[i].match = argv[i];
  for (t_atom_long i = n - 1; i >= 0; --i) x->entries[i].out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}

// ---- select ------------------------------------------------------------------------------------

struct t_select {
  t_object ob;
  t_atom_long many;  // 0 one-value form, 1 many-value form
  // Length of atoms and outs. It is set only in the many-value form; code that serves both forms
  // uses 1 for the other.
  t_atom_long count;
  t_atom *atoms;     // many-value form: the match atoms
  t_outlet **outs;   // many-value form: their outlets
  t_atom one;        // one-value form: the match atom
  t_outlet *out;     // one-value form: the bang outlet
  t_outlet *unmatched;
};

t_messlist *s_select_class = nullptr;

// The outlet that matches, or null.
t_outlet *select_find(t_select *x, short type, t_atom_long n, t_atom_float f, t_symbol *s) {
  // Both forms are searched as one array, the one-value form as an array of length 1. The search
  // stops at the first hit, unlike route: "select 5 5" bangs outlet 0 alone.
  const t_atom_long count = x->many ? x->count : 1;
  const t_atom *atoms = x->many ? x->atoms : &x->one;
  for (t_atom_long i = 0; i < count; ++i) {
    const t_atom &a = atoms[i];
    bool hit = false;
    // An int matches long atoms only. A float matches an equal float atom, or a long atom equal to
    // n, its value converted to long; so 5.0 hits an entry 5, while the int 5 does not hit an
    // entry 5.0.
    if (type == A_LONG) hit = a.a_type == A_LONG && a.a_w.w_long == n;
    else if (type == A_FLOAT) hit = (a.a_type == A_FLOAT && a.a_w.w_float == f) || (a.a_type == A_LONG && a.a_w.w_long == n);
    else hit = a.a_type == A_SYM && a.a_w.w_sym == s;
    if (hit) return x->many ? x->outs[i] : x->out;
  }
  return nullptr;
}

void *select_int(t_select *x, t_atom_long n) {
  if (t_outlet *o = select_find(x, A_LONG, n, 0, nullptr)) outlet_bang(o);
  else outlet_int(x->unmatched, n);
  return nullptr;
}

void *select_float(t_select *x, double f) {
  if (t_outlet *o = select_find(x, A_FLOAT, atom_float_to_long(f), static_cast<t_atom_float>(f), nullptr)) outlet_bang(o);
  else outlet_float(x->unmatched, f);
  return nullptr;
}

// An unmatched symbol goes out again as a "symbol" message with the symbol as its argument, so it
// does not turn into a selector.
void *select_symbol(t_select *x, t_symbol *s) {
  if (t_outlet *o = select_find(x, A_SYM, 0, 0, s)) {
    outlet_bang(o);
    return nullptr;
  }
  t_atom a;
  atom_setsym(&a, s);
  outlet_anything(x->unmatched, ps_symbol, 1, &a);
  return nullptr;
}

// Only the selector is compared; the arguments play no part in a match, so foo 1 2 bangs the
// outlet of an entry foo. Unmatched input keeps its kind: bang, list or other message.
void *select_anything(t_select *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (t_outlet *o = select_find(x, A_SYM, 0, 0, s)) outlet_bang(o);
  else if (s == ps_bang && argc == 0) outlet_bang(x->unmatched);
  else if (s == ps_list) outlet_list(x->unmatched, s, argc, argv);
  else outlet_anything(x->unmatched, s, argc, argv);
  return nullptr;
}

// The many-value form treats bang as a symbol: an entry "bang" can match, and without one "symbol
// bang" leaves the unmatched outlet. The one-value form holds a number, so there a bang passes
// through as a bang.
void *select_bang(t_select *x) {
  if (x->many) select_symbol(x, ps_bang);
  else select_anything(x, ps_bang, 0, nullptr);
  return nullptr;
}

// The one-value form cannot match a symbol and passes the message on with its arguments. The
// many-value form tests the first argument, with the empty symbol in place of a missing or
// non-symbol one.
void *select_sym(t_select *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->many) {
    select_anything(x, s, argc, argv);
    return nullptr;
  }
  select_symbol(x, argc > 0 && argv && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : gensym(""));
  return nullptr;
}

// Changes the number to match without any output. The inlet behind it is made only for the
// one-value form, and the other form ignores the message.
void *select_in1(t_select *x, t_atom_long n) {
  if (!x->many) atom_setlong(&x->one, n);
  return nullptr;
}

void *select_assist(t_select *x, void *, t_atom_long kind, t_atom_long index, char *dst) {
  if (kind == 1) {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", index == 0 ? "Number to be Tested" : "Set Number to Match");
    return nullptr;
  }
  const t_atom_long count = x->many ? x->count : 1;
  if (index >= 0 && index < count) {
    char t[256];
    atom_assisttext(x->many ? &x->atoms[index] : &x->one, t, sizeof t);
    std::snprintf(dst, ASSIST_STRING_MAX, "bang if Input Matches %s", t);
  } else {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", x->many ? "Input if Input Doesn\u2019t Match" : "Input if Input Doesn't Match");
  }
  return nullptr;
}

void *select_free(t_select *x) {
  if (x->atoms) sysmem_freeptr(x->atoms);
  if (x->outs) sysmem_freeptr(x->outs);
  x->atoms = nullptr;
  x->outs = nullptr;
  return nullptr;
}

void select_setup(t_atom_long) {
  c_new(gensym("select"), yol_method(select_free), sizeof(t_select), 0, 0);
  c_addmess(yol_method(select_bang), ps_bang, 0);
  c_addmess(yol_method(select_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(select_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(select_sym), ps_symbol, A_GIMME, 0);
  c_addmess(yol_method(select_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(select_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(select_assist), gensym("assist"), A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void *select_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 0 || (argc > 0 && !argv)) argc = 0;
  // A single number such as "select 5" gets the one-value form, with an inlet to change it. A lone
  // float or ordinary symbol takes the many-value form with one entry and no such inlet.
  const bool one = argc == 0 || (argc == 1 && (argv[0].a_type == A_LONG || is_placeholder(&argv[0])));
  t_select *x = static_cast<t_select *>(box_obj_new(&s_select_class, select_setup));
  if (!x) return nullptr;
  if (one) {
    x->many = 0;
    atom_setlong(&x->one, argc && argv[0].a_type == A_LONG ? argv[0].a_w.w_long : 0);
    intin(x, 1);
    // The unmatched outlet is made first so that it lies to the right of the bang outlet.
    x->unmatched = static_cast<t_outlet *>(outlet_new(x, nullptr));
    x->out = static_cast<t_outlet *>(bangout(x));
    return x;
  }
  x->many = 1;
  x->atoms = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * static_cast<t_ptr_size>(argc)));
  x->outs = static_cast<t_outlet **>(sysmem_newptrclear(sizeof(t_outlet *) * static_cast<t_ptr_size>(argc)));
  // Both results are stored before either is tested, so when one allocation fails, select_free
  // releases the other. argc is at least 1 here, since no arguments means the one-value form.
  if (!x->atoms || !x->outs) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->count = argc;
  std::memcpy(x->atoms, argv, sizeof(t_atom) * static_cast<size_t>(argc));
  x->unmatched = static_cast<t_outlet *>(outlet_new(x, nullptr));
  for (t_atom_long i = argc - 1; i >= 0; --i) x->outs[i] = static_cast<t_outlet *>(bangout(x));
  return x;
}

// ---- gate --------------------------------------------------------------------------------------

enum { GATE_MAX = 100 };

// One gated inlet that is pointed at one of n outlets. state is 0 when closed, otherwise the
// number of the open outlet counted from 1; just the first n slots of outs are filled.
struct t_gate {
  t_object ob;
  t_atom_long n;
  t_atom_long state;
  t_inlet *in;
  t_outlet *outs[GATE_MAX];
};

t_messlist *s_gate_class = nullptr;

// Points the inlet at the chosen outlet, or at nothing for 0. With three outlets, 7 opens outlet 3
// and -4 opens outlet 1, so the index k - 1 stays within 0 to n - 1.
void *gate_int(t_gate *x, t_atom_long k) {
  if (k == 0) {
    inlet_to(x->in, nullptr);
  } else {
    if (k > x->n) k = x->n;
    else if (k < 0) k = 1;
    inlet_to(x->in, x->outs[k - 1]);
  }
  x->state = k;
  return nullptr;
}

// Reports the state from the leftmost outlet, whichever outlet is open and also when the gate is
// closed.
void *gate_bang(t_gate *x) { outlet_int(x->outs[0], x->state); return nullptr; }

void *gate_assist(t_gate *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  const char *t = kind == 1 ? (index == 0 ? " 0 Closes gate, Non-zero Opens Gate Outlet" : " Incoming Gated Messages")
                            : " Output of Messages if Open";
  std::snprintf(dst, ASSIST_STRING_MAX, "%s", t);
  return nullptr;
}

void gate_setup(t_atom_long) {
  c_new(gensym("gate"), nullptr, sizeof(t_gate), 0, 0);
  c_addmess(yol_method(gate_bang), ps_bang, 0);
  c_addmess(yol_method(gate_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(gate_assist), gensym("assist"), A_CANT, 0);
}

void *gate_new(t_atom_long n, t_atom_long state) {
  if (n < 2) n = 1;
  if (n > GATE_MAX) n = GATE_MAX;
  // A negative starting state means closed, whereas a negative number sent later to gate_int opens
  // outlet 1.
  if (state < 0) state = 0;
  if (state > n) state = n;
  t_gate *x = static_cast<t_gate *>(box_obj_new(&s_gate_class, gate_setup));
  if (!x) return nullptr;
  x->n = n;
  for (t_atom_long i = n - 1; i >= 0; --i) x->outs[i] = static_cast<t_outlet *>(outlet_new(x, nullptr));
  x->in = static_cast<t_inlet *>(inlet4(x, nullptr, nullptr, nullptr));
  if (!x->in) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Set through gate_int so that state and the inlet's destination agree from the start; the inlet
  // and outlets must exist by now.
  gate_int(x, state);
  return x;
}

// ---- switch ------------------------------------------------------------------------------------

enum { SWITCH_MAX = 100 };

// The reverse of gate: n inlets share one outlet, and at most one of them is connected. state is 0
// for none, otherwise the number of the open inlet, which is ins[state - 1].
struct t_switch {
  t_object ob;
  t_atom_long n;
  t_atom_long state;
  t_outlet *out;
  t_inlet *ins[SWITCH_MAX];
};

t_messlist *s_switch_class = nullptr;

// The sign is ignored and the size limited to n: with four inlets, -2 selects inlet 2 and 9
// selects inlet 4. The limit is tested before negating, because the most negative long has no
// positive counterpart.
void *switch_int(t_switch *x, t_atom_long k) {
  t_atom_long sel;
  if (k < 0) sel = k < -x->n ? x->n : -k;  // the most negative long selects N too
  else sel = k > x->n ? x->n : k;
  if (sel == x->state) return nullptr;
  // The old inlet is disconnected before the new one is connected, so two inlets are not open at
  // once. state still holds the old selection here and must be updated last.
  if (x->state) inlet_to(x->ins[x->state - 1], nullptr);
  if (sel) inlet_to(x->ins[sel - 1], x->out);
  x->state = sel;
  return nullptr;
}

void *switch_bang(t_switch *x) { outlet_int(x->out, x->state); return nullptr; }

void *switch_assist(t_switch *x, void *, t_atom_long kind, t_atom_long index, char *dst) {
  if (kind == 2) std::snprintf(dst, ASSIST_STRING_MAX, "Output if Open Input Receives Anything");
  else if (index == 0) std::snprintf(dst, ASSIST_STRING_MAX, "0 Turns switch Off, Non-zero Selects Input");
  else
    std::snprintf(dst, ASSIST_STRING_MAX, "Switch Input %ld (Currently %s)", static_cast<long>(index),
                  index == x->state ? "Open" : "Closed");
  return nullptr;
}

void switch_setup(t_atom_long) {
  c_new(gensym("switch"), nullptr, sizeof(t_switch), 0, 0);
  c_addmess(yol_method(switch_bang), ps_bang, 0);
  c_addmess(yol_method(switch_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(switch_assist), gensym("assist"), A_CANT, 0);
}

void *switch_new(t_atom_long n, t_atom_long state) {
  if (n <= 2) n = 2;
  if (n > SWITCH_MAX) n = SWITCH_MAX;
  if (state < 0) state = 0;
  if (state > n) state = n;
  t_switch *x = static_cast<t_switch *>(box_obj_new(&s_switch_class, switch_setup));
  if (!x) return nullptr;
  x->n = n;
  x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  // Made from the last to the first, so that ins[0] is the leftmost switched inlet.
  for (t_atom_long i = n - 1; i >= 0; --i) {
    x->ins[i] = static_cast<t_inlet *>(inlet4(x, nullptr, nullptr, nullptr));
    if (!x->ins[i]) {
      freeobject(&x->ob);
      return nullptr;
    }
  }
  // switch_int compares with the state already in x and returns early when they are equal, so it
  // counts on a new object starting at 0. It also needs the outlet and the inlets made above.
  switch_int(x, state);
  return x;
}

// ---- grab --------------------------------------------------------------------------------------

struct t_grab {
  t_object ob;
  t_symbol *name;     // null: the connecting outlet
  t_atom_long count;  // result outlets
  t_outlet *first;    // the leftmost result outlet
  t_outlet *connect;  // the far-right outlet (made only without a name)
};

t_messlist *s_grab_class = nullptr;
// Set by routing_init and compared by pointer with a target's class name in grab_send.
t_symbol *s_through = nullptr;

// Sends a message to another object so that its output comes out of grab's own outlets, starting
// at first. The target is whatever the connect outlet leads to or, with a name, the object bound
// to that name. After an empty "set" on a grab made with a name there is no connect outlet, and
// messages are dropped.
void *grab_send(t_grab *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->name) {
    if (x->connect) outlet_substmess(x->connect, x->first, s, argc, argv);
    return nullptr;
  }
  // Looked up for each message, so a name that is bound later or rebound is followed. An unbound
  // name gives no output, and a grab bound to its own name is skipped so that it does not send to
  // itself without end.
  t_object *target = x->name->s_thing;
  if (!target || target == &x->ob) return nullptr;
  // For an object of class "through" the message goes to what is connected to its first outlet,
  // not to the object itself.
  if (object_classname(target) == s_through) {
    if (t_outlet *bus = static_cast<t_outlet *>(outlet_nth(target, 0))) outlet_fanmess(bus, x->first, s, argc, argv);
    return nullptr;
  }
  substmess(target, nullptr, x->first, s, argc, argv);
  return nullptr;
}

void *grab_bang(t_grab *x) { grab_send(x, ps_bang, 0, nullptr); return nullptr; }

void *grab_int(t_grab *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  grab_send(x, ps_int, 1, &a);
  return nullptr;
}

void *grab_float(t_grab *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  grab_send(x, ps_float, 1, &a);
  return nullptr;
}

void *grab_list(t_grab *x, t_symbol *, t_atom_long argc, t_atom *argv) { grab_send(x, ps_list, argc, argv); return nullptr; }

void *grab_anything(t_grab *x, t_symbol *s, t_atom_long argc, t_atom *argv) { grab_send(x, s, argc, argv); return nullptr; }

// An empty name returns grab to its connect outlet, provided it was made with one. An outlet made
// at creation stays when a name is set, but is then not used.
void *grab_set(t_grab *x, t_symbol *s) { x->name = (s && s->s_name[0]) ? s : nullptr; return nullptr; }

void *grab_assist(t_grab *x, void *, t_atom_long kind, t_atom_long index, char *dst) {
  const char *t = kind == 1 ? "Message to Send to Object"
                  : index < x->count ? "Result of Remote Message"
                                     : "Connect to Object That Will Receive Message";
  std::snprintf(dst, ASSIST_STRING_MAX, "%s", t);
  return nullptr;
}

void grab_setup(t_atom_long) {
  c_new(gensym("grab"), nullptr, sizeof(t_grab), 0, 0);
  c_addmess(yol_method(grab_bang), ps_bang, 0);
  c_addmess(yol_method(grab_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(grab_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(grab_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(grab_set), ps_set, A_DEFSYM, 0);
  c_addmess(yol_method(grab_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(grab_assist), gensym("assist"), A_CANT, 0);
}

void *grab_new(t_atom_long count, t_symbol *name) {
  // A substitute send stands in for at most OUTLET_SUBST_MAX outlets.
  if (count < 1) count = 1;
  if (count > OUTLET_SUBST_MAX) count = OUTLET_SUBST_MAX;
  t_grab *x = static_cast<t_grab *>(box_obj_new(&s_grab_class, grab_setup));
  if (!x) return nullptr;
  x->count = count;
  x->name = (name && name->s_name[0]) ? name : nullptr;
  // Made before the result outlets, which puts it at the far right.
  if (!x->name) x->connect = static_cast<t_outlet *>(outlet_new(x, nullptr));
  // Each pass overwrites first, so it ends as the outlet made last, the leftmost. With a count of
  // 3 it holds the third one made.
  for (t_atom_long i = 0; i < count; ++i) x->first = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}


}  // namespace

YOL_BEGIN_C

void routing_init(void) {
  // Must be set before a named grab sends, or a "through" target would not be recognised.
  s_through = gensym("through");
  // Missing arguments arrive as 0, which the constructors turn into valid values: a bare "gate"
  // has one closed outlet, a bare "switch" two inlets, both closed.
  objmaker_addmess(yol_method(gate_new), "gate", A_DEFLONG, A_DEFLONG, 0);
  objmaker_addmess(yol_method(switch_new), "switch", A_DEFLONG, A_DEFLONG, 0);
  objmaker_addmess(yol_method(select_new), "select", A_GIMME, 0);
  objmaker_addmess(yol_method(select_new), "sel", A_GIMME, 0);
  objmaker_addmess(yol_method(grab_new), "grab", A_DEFLONG, A_DEFSYM, 0);
  objmaker_addmess(yol_method(messfilt_new), "messfilt", A_GIMME, 0);
  objmaker_addmess(yol_method(route_new), "route", A_GIMME, 0);
}

YOL_END_C
