// Ordering and list objects: trigger, bangbang, pack, unpack, swap (with fswap) and bag.
//
// Every class is built the old way on its first construction (box_obj_new with its set-up
// function); lists_init hands the constructors to the object maker under their typed names.
// Outlets and secondary inlets are made right to left; several values go out rightmost first.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "obj/selectorcall.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

// strncpy writes no terminator when the text fills the space it is given, so the last byte is set
// by hand. Longer text is cut to ASSIST_STRING_MAX - 1 characters.
void set_assist(char *dst, const char *text) {
  std::strncpy(dst, text, ASSIST_STRING_MAX - 1);
  dst[ASSIST_STRING_MAX - 1] = '\0';
}

// An atom that is no number reads as 0, here and in atom_as_float. trigger, pack and unpack rely
// on this when a symbol arrives where a number is wanted.
t_atom_long atom_as_long(const t_atom &a) {
  if (a.a_type == A_LONG) return a.a_w.w_long;
  if (a.a_type == A_FLOAT) return atom_float_to_long(a.a_w.w_float);
  return 0;
}
double atom_as_float(const t_atom &a) {
  if (a.a_type == A_FLOAT) return a.a_w.w_float;
  if (a.a_type == A_LONG) return static_cast<double>(a.a_w.w_long);
  return 0.0;
}

// Sends one atom by its own type: a symbol goes out as a message without arguments.
void *out_atom(t_outlet *o, const t_atom &a) {
  switch (a.a_type) {
    case A_LONG: return outlet_int(o, a.a_w.w_long);
    case A_FLOAT: return outlet_float(o, a.a_w.w_float);
    case A_SYM: return outlet_anything(o, a.a_w.w_sym, 0, nullptr);
    // Atoms of other types produce no output.
    default: return nullptr;
  }
}

// "send" destinations: a bound symbol's object, else null.
t_object *send_dest(t_object *self, t_atom_long argc, t_atom *argv) {
  // Only a malformed message posts an error. A symbol with nothing bound to it gives null quietly,
  // and the callers then do nothing.
  if (argc < 1 || !argv || argv[0].a_type != A_SYM) {
    object_error(self, "missing or incorrect arguments to send");
    return nullptr;
  }
  return static_cast<t_object *>(argv[0].a_w.w_sym->s_thing);
}

// ---- trigger ---------------------------------------------------------------------------------------

enum TrigKind : char { kTrigLong, kTrigFloat, kTrigSym, kTrigInt, kTrigFlt, kTrigBang, kTrigList, kTrigAny, kTrigPass };

// What one outlet does. The kind is chosen once from the typed argument; constant keeps that
// argument and is sent only by the kinds kTrigLong, kTrigFloat and kTrigSym.
struct t_trigentry {
  TrigKind kind;
  t_atom constant;
  t_outlet *out;
};

struct t_trigger {
  t_object ob;
  t_atom_long count;
  // Owned array of count entries, leftmost outlet first; trigger_free deletes it.
  t_trigentry *entries;
};

t_messlist *s_trigger_class = nullptr;

// What arrived: the selector (ps_int, ps_float, ps_list, ps_bang or another) and its atoms.
struct TrigInput {
  t_symbol *s;
  t_atom_long argc;
  t_atom *argv;
};

// A list counts by its first atom, and a bang or another message gives 0. An "i" outlet thus sends
// 3 for the list 3 4 and 0 for a bang.
t_atom_long trig_tolong(const TrigInput &in) {
  if ((in.s == ps_int || in.s == ps_float || in.s == ps_list) && in.argc > 0) return atom_as_long(in.argv[0]);
  return 0;
}
double trig_tofloat(const TrigInput &in) {
  if ((in.s == ps_int || in.s == ps_float || in.s == ps_list) && in.argc > 0) return atom_as_float(in.argv[0]);
  return 0.0;
}

// Passes the message on unchanged.
void *trig_pass(t_outlet *o, const TrigInput &in) {
  if (in.s == ps_bang) return outlet_bang(o);
  if (in.s == ps_list) return outlet_list(o, ps_list, in.argc, in.argv);
  return outlet_anything(o, in.s, in.argc, in.argv);
}

void trig_out(t_trigentry &e, const TrigInput &in) {
  const bool number = in.s == ps_int || in.s == ps_float;
  switch (e.kind) {
    case kTrigLong: outlet_int(e.out, e.constant.a_w.w_long); break;
    case kTrigFloat: outlet_float(e.out, e.constant.a_w.w_float); break;
    case kTrigSym: outlet_anything(e.out, e.constant.a_w.w_sym, 0, nullptr); break;
    case kTrigBang: outlet_bang(e.out); break;
    case kTrigInt: outlet_int(e.out, trig_tolong(in)); break;
    case kTrigFlt: outlet_float(e.out, trig_tofloat(in)); break;
    // A single number becomes a list of one item. A bang or another message is not turned into a
    // list but passes on as it came.
    case kTrigList:
      if (number || in.s == ps_list)
        outlet_list(e.out, ps_list, in.argc, in.argv);
      else
        trig_pass(e.out, in);
      break;
    // A number loses its value here: 5 goes out as ps_ without atoms. The list 1 2 goes out as ps_
    // with the atoms 1 2, and other messages pass unchanged.
    case kTrigAny:
      if (number)
        outlet_anything(e.out, ps_, 0, nullptr);
      else if (in.s == ps_list)
        outlet_anything(e.out, ps_, in.argc, in.argv);
      else
        trig_pass(e.out, in);
      break;
    // A list that begins with a number is cut down to that number: 3 4 5 sends the int 3. Any
    // other list with atoms goes out whole under ps_, while an empty list stays a list through
    // trig_pass.
    case kTrigPass:
      if (in.s == ps_int)
        outlet_int(e.out, in.argv[0].a_w.w_long);
      else if (in.s == ps_float)
        outlet_float(e.out, in.argv[0].a_w.w_float);
      else if (in.s == ps_list && in.argc > 0 && in.argv[0].a_type == A_LONG)
        outlet_int(e.out, in.argv[0].a_w.w_long);
      else if (in.s == ps_list && in.argc > 0 && in.argv[0].a_type == A_FLOAT)
        outlet_float(e.out, in.argv[0].a_w.w_float);
      else if (in.s == ps_list && in.argc > 0)
        outlet_anything(e.out, ps_, in.argc, in.argv);
      else
        trig_pass(e.out, in);
      break;
  }
}

void *trig_run(t_trigger *x, const TrigInput &in) {
  // Counts down because the rightmost outlet fires first.
  for (t_atom_long i = x->count - 1; i >= 0; --i) trig_out(x->entries[i], in);
  return nullptr;
}

void *trigger_int(t_trigger *x, t_atom_long n) {
  t_atom a;
  // The atom is a local that is read only while trig_run is working, so it need not outlive this
  // call.
  atom_setlong(&a, n);
  return trig_run(x, {ps_int, 1, &a});
}
void *trigger_float(t_trigger *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return trig_run(x, {ps_float, 1, &a});
}
void *trigger_bang(t_trigger *x) { return trig_run(x, {ps_bang, 0, nullptr}); }
void *trigger_list(t_trigger *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // A null argv forces the count to 0, which keeps the argc checks in trig_out ahead of every read
  // of a list's first atom.
  return trig_run(x, {ps_list, argv ? argc : 0, argv});
}
void *trigger_anything(t_trigger *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return trig_run(x, {s, argv ? argc : 0, argv});
}

void trigger_assist(t_trigger *x, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1) {
    set_assist(dst, "Message to be Fanned to Multiple Outputs");
    return;
  }
  if (arg < 0 || arg >= x->count) {
    dst[0] = '\0';
    return;
  }
  const t_trigentry &e = x->entries[arg];
  // Long symbol names and number texts are cut to fit here, and the finished line is cut again to
  // ASSIST_STRING_MAX.
  char what[256];
  switch (e.kind) {
    case kTrigLong: std::snprintf(what, sizeof what, "%ld", static_cast<long>(e.constant.a_w.w_long)); break;
    case kTrigFloat: std::snprintf(what, sizeof what, "%f", static_cast<double>(e.constant.a_w.w_float)); break;
    case kTrigSym: std::snprintf(what, sizeof what, "%s", e.constant.a_w.w_sym->s_name); break;
    case kTrigInt: std::strcpy(what, "int"); break;
    case kTrigFlt: std::strcpy(what, "float"); break;
    case kTrigAny: std::strcpy(what, "symbol"); break;
    case kTrigList: std::strcpy(what, "list"); break;
    case kTrigPass: std::strcpy(what, "anything"); break;
    case kTrigBang: std::strcpy(what, "bang"); break;
  }
  // Outlets are numbered from the left but fire from the right: with three outlets, index 2 reads
  // "Output Order 1" and index 0 reads "Output Order 3".
  std::snprintf(dst, ASSIST_STRING_MAX, "Output Order %ld (%s)", static_cast<long>(x->count - arg), what);
}

void trigger_free(t_trigger *x) { delete[] x->entries; }

void trigger_setup(t_atom_long) {
  c_new(gensym("trigger"), yol_method(trigger_free), sizeof(t_trigger), 0, 0);
  c_addmess(yol_method(trigger_bang), ps_bang, 0);
  c_addmess(yol_method(trigger_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(trigger_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(trigger_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(trigger_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(trigger_assist), ps_assist, A_CANT, 0);
}

// The second character is read only after '#' has matched, so an empty name is not read past its
// end. Only two characters count: "#1" and "#1x" match, "#x" does not.
bool is_placeholder(const char *t) { return t[0] == '#' && t[1] >= '0' && t[1] <= '9'; }

void *trigger_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_trigger *x = static_cast<t_trigger *>(box_obj_new(&s_trigger_class, trigger_setup));
  if (!x) return nullptr;
  if (!argv) argc = 0;
  t_atom_long n = 0;
  // Must accept the same atom types as the fill loop below, because this count sizes the array
  // that loop writes to.
  for (t_atom_long i = 0; i < argc; ++i)
    if (argv[i].a_type == A_LONG || argv[i].a_type == A_FLOAT || argv[i].a_type == A_SYM) ++n;
  x->entries = new (std::nothrow) t_trigentry[n ? n : 2]();
  if (!x->entries) {
    // entries is null at this point, and the delete[] in trigger_free accepts that.
    object_free(&x->ob);
    return nullptr;
  }
  // Without usable arguments the object acts like "i i": two outlets that each send the input as
  // an int.
  if (n == 0) {
    x->count = 2;
    x->entries[0].kind = x->entries[1].kind = kTrigInt;
  } else {
    t_atom_long k = 0;
    for (t_atom_long i = 0; i < argc; ++i) {
      const t_atom &a = argv[i];
      t_trigentry &e = x->entries[k];
      if (a.a_type == A_LONG) {
        e.kind = kTrigLong;
      } else if (a.a_type == A_FLOAT) {
        e.kind = kTrigFloat;
      } else if (a.a_type == A_SYM) {
        const char *t = a.a_w.w_sym->s_name;
        if (!std::strcmp(t, "i")) e.kind = kTrigInt;
        else if (!std::strcmp(t, "f")) e.kind = kTrigFlt;
        else if (!std::strcmp(t, "b")) e.kind = kTrigBang;
        else if (!std::strcmp(t, "l")) e.kind = kTrigList;
        else if (!std::strcmp(t, "s")) e.kind = kTrigAny;
        else if (is_placeholder(t)) e.kind = kTrigPass;
        else e.kind = kTrigSym;
      } else {
        // k does not advance, so the next usable atom takes this entry and the entries stay
        // without gaps.
        continue;
      }
      // Kept for every kind. The arguments b 5 foo give kTrigBang, kTrigLong with 5 and kTrigSym
      // with foo.
      e.constant = a;
      ++k;
    }
    x->count = n;
  }
  // Runs after all kinds are known, since the kind picks the outlet's type. The arguments b 5 foo
  // make the outlets foo, int and bang, in that order from the right.
  for (t_atom_long i = x->count - 1; i >= 0; --i) {
    t_trigentry &e = x->entries[i];
    const char *type = nullptr;
    switch (e.kind) {
      // The two default outlets are left untyped, while a typed "i" or a number gets an "int"
      // outlet.
      case kTrigLong: case kTrigInt: type = n ? "int" : nullptr; break;
      case kTrigFloat: case kTrigFlt: type = "float"; break;
      case kTrigBang: type = "bang"; break;
      case kTrigSym:
        // A symbol that begins with "get" leaves its outlet untyped; trig_out still sends the
        // symbol itself.
        type = std::strncmp(e.constant.a_w.w_sym->s_name, "get", 3) ? e.constant.a_w.w_sym->s_name : nullptr;
        break;
      default: break;
    }
    e.out = static_cast<t_outlet *>(outlet_new(x, type));
  }
  return x;
}

// ---- bangbang --------------------------------------------------------------------------------------

constexpr t_atom_long kBangMax = 40;

// The outlets sit in a fixed array inside the object, so the class needs no free function.
struct t_bangbang {
  t_object ob;
  t_atom_long count;
  t_outlet *out[kBangMax];
};

t_messlist *s_bangbang_class = nullptr;

void *bangbang_bang(t_bangbang *x) {
  for (t_atom_long i = x->count - 1; i >= 0; --i) outlet_bang(x->out[i]);
  return nullptr;
}
void *bangbang_int(t_bangbang *x, t_atom_long) { return bangbang_bang(x); }
void *bangbang_float(t_bangbang *x, double) { return bangbang_bang(x); }
void *bangbang_anything(t_bangbang *x, t_symbol *, t_atom_long, t_atom *) { return bangbang_bang(x); }

// Index count - 1 is tested before index 0, so a lone outlet is described as the first bang and
// not as the last.
void bangbang_assist(t_bangbang *x, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1)
    set_assist(dst, "Any Message, Repeated as One or More bangs");
  else if (arg == x->count - 1)
    set_assist(dst, "First bang Output");
  else if (arg == 0)
    set_assist(dst, "Last bang Output");
  else
    set_assist(dst, "bang Output After Right Outlet");
}

void bangbang_setup(t_atom_long) {
  c_new(gensym("bangbang"), nullptr, sizeof(t_bangbang), 0, 0);
  c_addmess(yol_method(bangbang_bang), ps_bang, 0);
  c_addmess(yol_method(bangbang_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(bangbang_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(bangbang_anything), ps_list, A_GIMME, 0);
  c_addmess(yol_method(bangbang_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(bangbang_assist), ps_assist, A_CANT, 0);
}

void *bangbang_new(t_atom_long n) {
  t_bangbang *x = static_cast<t_bangbang *>(box_obj_new(&s_bangbang_class, bangbang_setup));
  if (!x) return nullptr;
  // Anything below 1 gives two outlets, and 100 is held to 40. The upper bound protects the fixed
  // array out.
  x->count = n < 1 ? 2 : (n > kBangMax ? kBangMax : n);
  for (t_atom_long i = x->count - 1; i >= 0; --i) x->out[i] = static_cast<t_outlet *>(outlet_new(x, "bang"));
  return x;
}

// ---- pack ------------------------------------------------------------------------------------------

struct t_pack {
  t_object ob;
  t_atom_long count;
  // Owned by the object. The type of each slot is fixed at construction, and later input is
  // converted to it; the store functions, pack_output and pack_assist all depend on that type.
  t_atom *slots;
  void **proxies;   // [count]; 0 is unused (the leftmost input is the object itself)
  // Handed to each proxy at construction. The methods learn the inlet from proxy_getinlet in
  // pack_inlet and do not read this field.
  t_atom_long inletnum;
  t_outlet *out;
};

t_messlist *s_pack_class = nullptr;

// The slot decides the type that is kept: 7 is stored as 7 in an int slot, as 7.0 in a float slot
// and as ps_ in a symbol slot.
void pack_store_long(t_atom &slot, t_atom_long n) {
  if (slot.a_type == A_LONG) atom_setlong(&slot, n);
  else if (slot.a_type == A_FLOAT) atom_setfloat(&slot, static_cast<double>(n));
  else atom_setsym(&slot, ps_);
}
void pack_store_float(t_atom &slot, double f) {
  if (slot.a_type == A_LONG) atom_setlong(&slot, atom_float_to_long(f));
  else if (slot.a_type == A_FLOAT) atom_setfloat(&slot, f);
  else atom_setsym(&slot, ps_);
}
// A symbol meant for a number slot becomes zero, and a number meant for a symbol slot becomes ps_.
// This keeps every slot at its own type whatever a list contains.
void pack_store_atom(t_atom &slot, const t_atom &a) {
  if (slot.a_type == A_LONG) atom_setlong(&slot, atom_as_long(a));
  else if (slot.a_type == A_FLOAT) atom_setfloat(&slot, atom_as_float(a));
  else atom_setsym(&slot, a.a_type == A_SYM ? a.a_w.w_sym : ps_);
}
// Atoms beyond the last slot are dropped. With three slots and from 1, the atoms 8 9 10 fill slots
// 1 and 2, and 10 is lost. A from equal to count stores nothing.
void pack_fill(t_pack *x, t_atom_long from, t_atom_long argc, t_atom *argv) {
  if (!argv) return;
  for (t_atom_long i = 0; i < argc && from + i < x->count; ++i) pack_store_atom(x->slots[from + i], argv[i]);
}

void *pack_output(t_pack *x) {
  // A symbol in slot 0 becomes the selector and only the rest are sent as atoms: foo 1 2 leaves as
  // the message foo with 1 2. With a number in front, all slots leave as a list.
  if (x->slots[0].a_type == A_SYM) return outlet_anything(x->out, x->slots[0].a_w.w_sym, x->count - 1, x->slots + 1);
  return outlet_list(x->out, ps_list, x->count, x->slots);
}

// An inlet number outside the slots counts as the left inlet, so callers can index slots with the
// result without a check of their own. Inlet 0 is also the one that causes output.
t_atom_long pack_inlet(t_pack *x) {
  t_atom_long k = proxy_getinlet(&x->ob);
  return k >= 0 && k < x->count ? k : 0;
}

// A bang in any other inlet is ignored; it neither stores nor sends.
void *pack_bang(t_pack *x) { return pack_inlet(x) == 0 ? pack_output(x) : nullptr; }
void *pack_int(t_pack *x, t_atom_long n) {
  t_atom_long k = pack_inlet(x);
  pack_store_long(x->slots[k], n);
  return k == 0 ? pack_output(x) : nullptr;
}
void *pack_float(t_pack *x, double f) {
  t_atom_long k = pack_inlet(x);
  pack_store_float(x->slots[k], f);
  return k == 0 ? pack_output(x) : nullptr;
}
void *pack_symbol(t_pack *x, t_symbol *s) {
  t_atom_long k = pack_inlet(x);
  t_atom &slot = x->slots[k];
  // A symbol that reaches a number slot is not dropped: it resets the slot to zero.
  if (slot.a_type == A_SYM) atom_setsym(&slot, s);
  else if (slot.a_type == A_LONG) atom_setlong(&slot, 0);
  else atom_setfloat(&slot, 0.0);
  return k == 0 ? pack_output(x) : nullptr;
}
void *pack_list(t_pack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_atom_long k = pack_inlet(x);
  // A list spreads to the right from the inlet it came in at: 8 9 in inlet 1 sets slots 1 and 2
  // and sends nothing.
  pack_fill(x, k, argc, argv);
  return k == 0 ? pack_output(x) : nullptr;
}
void *pack_set(t_pack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Stores like a list, but sends nothing even from the left inlet.
  pack_fill(x, pack_inlet(x), argc, argv);
  return nullptr;
}
void *pack_anything(t_pack *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_atom_long k = pack_inlet(x);
  // The atoms belong after the selector, which takes slot k itself. With three int slots, foo 5 6
  // in the left inlet stores 0 5 6 and sends that list.
  pack_fill(x, k + 1, argc, argv);
  t_atom &slot = x->slots[k];
  if (slot.a_type == A_SYM) atom_setsym(&slot, s);
  else if (slot.a_type == A_LONG) atom_setlong(&slot, 0);
  else atom_setfloat(&slot, 0.0);
  return k == 0 ? pack_output(x) : nullptr;
}
void *pack_nth(t_pack *x, t_atom_long k) {
  // k counts from 1, so nth 1 reads slot 0. Values out of range are ignored without a message.
  if (k < 1 || k > x->count) return nullptr;
  return out_atom(x->out, x->slots[k - 1]);
}
void *pack_send(t_pack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Only the left inlet answers; anywhere else the message is ignored before its arguments are
  // checked.
  if (pack_inlet(x) != 0) return nullptr;
  t_object *dest = send_dest(&x->ob, argc, argv);
  if (!dest) return nullptr;
  // Same choice of selector as in pack_output, but the message goes straight to the named object
  // and not through the outlet.
  if (x->slots[0].a_type != A_SYM) return typedmess(dest, ps_list, x->count, x->slots);
  return typedmess(dest, x->slots[0].a_w.w_sym, x->count - 1, x->slots + 1);
}

const char *slot_typename(const t_atom &a) {
  switch (a.a_type) {
    case A_LONG: return "int";
    case A_FLOAT: return "float";
    case A_SYM: return "symbol";
    default: return "???";
  }
}

void pack_assist(t_pack *x, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg != 1) {
    set_assist(dst, "Combined list from Inputs");
    return;
  }
  if (arg < 0 || arg >= x->count) {
    dst[0] = '\0';
    return;
  }
  const char *type = slot_typename(x->slots[arg]);
  if (arg == 0)
    std::snprintf(dst, ASSIST_STRING_MAX, "%s to be Element 1 In List, Causes Output", type);
  else
    std::snprintf(dst, ASSIST_STRING_MAX, "%s to be Element %ld In List", type, static_cast<long>(arg + 1));
}

// Also runs for an object whose construction failed, hence the test for null proxies. The loop
// starts at 1 because inlet 0 has no proxy.
void pack_free(t_pack *x) {
  if (x->proxies)
    for (t_atom_long i = 1; i < x->count; ++i)
      if (x->proxies[i]) object_free(static_cast<t_object *>(x->proxies[i]));
  delete[] x->proxies;
  delete[] x->slots;
}

void pack_setup(t_atom_long) {
  c_new(gensym("pack"), yol_method(pack_free), sizeof(t_pack), 0, 0);
  c_addmess(yol_method(pack_bang), ps_bang, 0);
  c_addmess(yol_method(pack_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(pack_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(pack_symbol), ps_symbol, A_DEFSYM, 0);
  c_addmess(yol_method(pack_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(pack_set), ps_set, A_GIMME, 0);
  c_addmess(yol_method(pack_nth), gensym("nth"), A_LONG, 0);
  c_addmess(yol_method(pack_send), gensym("send"), A_GIMME, 0);
  c_addmess(yol_method(pack_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(pack_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

// Slot types for pack and unpack: "i" a long 0, "f" a float 0, another symbol a symbol slot holding
// it, a number a slot of its type holding it; nothing typed gives two long slots.
t_atom_long slots_from_args(t_atom_long argc, t_atom *argv, t_atom **out) {
  // The array passes to the caller, who frees it with delete[]: pack keeps it as its slots, unpack
  // copies it and deletes it.
  if (!argv) argc = 0;
  t_atom_long n = 0;
  for (t_atom_long i = 0; i < argc; ++i)
    if (argv[i].a_type == A_LONG || argv[i].a_type == A_FLOAT || argv[i].a_type == A_SYM) ++n;
  t_atom *slots = new (std::nothrow) t_atom[n ? n : 2];
  // 0 means only that memory ran out, since missing arguments still give 2. The caller's pointer
  // is then left as it was.
  if (!slots) return 0;
  if (n == 0) {
    atom_setlong(&slots[0], 0);
    atom_setlong(&slots[1], 0);
    *out = slots;
    return 2;
  }
  t_atom_long k = 0;
  for (t_atom_long i = 0; i < argc; ++i) {
    const t_atom &a = argv[i];
    if (a.a_type == A_SYM) {
      // Only the exact names "i" and "f" stand for types. The arguments i foo 2.5 give an int slot
      // 0, a symbol slot foo and a float slot 2.5.
      if (!std::strcmp(a.a_w.w_sym->s_name, "i")) atom_setlong(&slots[k], 0);
      else if (!std::strcmp(a.a_w.w_sym->s_name, "f")) atom_setfloat(&slots[k], 0.0);
      else slots[k] = a;
    } else if (a.a_type == A_LONG || a.a_type == A_FLOAT) {
      slots[k] = a;
    } else {
      // Skipped without advancing k, to match the count made above.
      continue;
    }
    ++k;
  }
  *out = slots;
  return n;
}

void *pack_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_pack *x = static_cast<t_pack *>(box_obj_new(&s_pack_class, pack_setup));
  if (!x) return nullptr;
  x->count = slots_from_args(argc, argv, &x->slots);
  // The trailing parentheses set every entry to null, so entry 0 stays null and pack_free can test
  // the others.
  x->proxies = x->count ? new (std::nothrow) void *[x->count]() : nullptr;
  if (!x->count || !x->proxies) {
    object_free(&x->ob);
    return nullptr;
  }
  // Made from the right down to inlet 1. The number given to each proxy is also the index of its
  // slot.
  for (t_atom_long i = x->count - 1; i >= 1; --i) x->proxies[i] = proxy_new(x, i, &x->inletnum);
  x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}

// ---- unpack ----------------------------------------------------------------------------------------

struct t_unpackslot {
  // The atom as it arrived, of whatever type; it is converted to kind only when it goes out.
  t_atom last;
  short kind;  // A_LONG, A_FLOAT or A_SYM
  t_outlet *out;
};

struct t_unpack {
  t_object ob;
  t_atom_long count;
  t_unpackslot *slots;
};

t_messlist *s_unpack_class = nullptr;

// An int or float slot converts on the way out, so a symbol stored there leaves as 0. A symbol
// slot sends whatever it holds by the atom's own type, numbers included.
void *unpack_out(t_unpackslot &s) {
  if (s.kind == A_LONG) return outlet_int(s.out, atom_as_long(s.last));
  if (s.kind == A_FLOAT) return outlet_float(s.out, atom_as_float(s.last));
  return out_atom(s.out, s.last);
}

void *unpack_list(t_unpack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!argv) argc = 0;
  t_atom_long n = argc < x->count ? argc : x->count;
  // All atoms are stored before the first one goes out, so the slots are already up to date if an
  // output leads back into this object.
  for (t_atom_long i = 0; i < n; ++i) x->slots[i].last = argv[i];
  // Only slots that got an atom are sent. With three outlets, the list 1 2 sends 2 from the
  // middle, then 1 from the left; the third slot stays silent and keeps its value.
  for (t_atom_long i = n - 1; i >= 0; --i) unpack_out(x->slots[i]);
  return nullptr;
}
void *unpack_int(t_unpack *x, t_atom_long n) {
  // A single number goes to the left slot only; the other slots neither change nor send.
  atom_setlong(&x->slots[0].last, n);
  return unpack_out(x->slots[0]);
}
void *unpack_float(t_unpack *x, double f) {
  atom_setfloat(&x->slots[0].last, f);
  return unpack_out(x->slots[0]);
}
void *unpack_bang(t_unpack *x) {
  // Sends every slot again, including those the latest list did not reach.
  for (t_atom_long i = x->count - 1; i >= 0; --i) unpack_out(x->slots[i]);
  return nullptr;
}
// The atoms go to slots 1 ... and the selector, as a message of its own, out of the left outlet.
void *unpack_anything(t_unpack *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!argv) argc = 0;
  // The selector takes slot 0, which leaves count - 1 places. With two outlets, foo 1 2 sends 1 on
  // the right, then foo on the left, and 2 is dropped.
  t_atom_long n = argc < x->count - 1 ? argc : x->count - 1;
  for (t_atom_long i = 0; i < n; ++i) x->slots[i + 1].last = argv[i];
  for (t_atom_long i = n; i >= 1; --i) unpack_out(x->slots[i]);
  // Kept for a later bang, which goes through unpack_out: an int slot then sends 0, a symbol slot
  // sends the selector again.
  atom_setsym(&x->slots[0].last, s);
  return outlet_anything(x->slots[0].out, s, 0, nullptr);
}

void unpack_assist(t_unpack *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1)
    set_assist(dst, "List to be Unpacked");
  else
    std::snprintf(dst, ASSIST_STRING_MAX, "Element %ld of List", static_cast<long>(arg + 1));
}

void unpack_free(t_unpack *x) { delete[] x->slots; }

void unpack_setup(t_atom_long) {
  c_new(gensym("unpack"), yol_method(unpack_free), sizeof(t_unpack), 0, 0);
  c_addmess(yol_method(unpack_bang), ps_bang, 0);
  c_addmess(yol_method(unpack_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(unpack_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(unpack_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(unpack_anything), ps_anything, A_GIMME, 0);
  c_addmess(yol_method(unpack_assist), ps_assist, A_CANT, 0);
}

void *unpack_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_unpack *x = static_cast<t_unpack *>(box_obj_new(&s_unpack_class, unpack_setup));
  if (!x) return nullptr;
  t_atom *init = nullptr;
  t_atom_long n = slots_from_args(argc, argv, &init);
  // n is 0 only when the slot memory could not be had; both failures then share the exit below.
  x->slots = n ? new (std::nothrow) t_unpackslot[n]() : nullptr;
  if (!x->slots) {
    // init is still a separate array here and the object does not know of it, so it has to be
    // freed by hand.
    delete[] init;
    object_free(&x->ob);
    return nullptr;
  }
  x->count = n;
  for (t_atom_long i = 0; i < n; ++i) {
    // The starting values are what a bang sends before any input has come.
    x->slots[i].last = init[i];
    x->slots[i].kind = init[i].a_type;
  }
  delete[] init;
  for (t_atom_long i = n - 1; i >= 0; --i) {
    // A symbol slot gets an untyped outlet, because unpack_out may send numbers as well as
    // messages through it.
    short k = x->slots[i].kind;
    x->slots[i].out = static_cast<t_outlet *>(outlet_new(x, k == A_LONG ? "int" : k == A_FLOAT ? "float" : nullptr));
  }
  return x;
}

// ---- swap / fswap ----------------------------------------------------------------------------------

struct t_swap {
  t_object ob;
  // These two flags are set at construction and pick the live field on each side: leftf or lefti,
  // rightf or righti. The left one depends on the name, swap or fswap, the right one on the type
  // of the argument.
  char leftfloat;
  char rightfloat;
  t_atom_long lefti;
  float leftf;
  t_atom_long righti;
  float rightf;
  t_outlet *outl;
  t_outlet *outr;
};

t_messlist *s_swap_class = nullptr;

// Crosses the values and sends the right outlet first. With 5 stored on the right, an int 3 in the
// left inlet of swap sends 3 from the right outlet, then 5 from the left.
void *swap_bang(t_swap *x) {
  if (x->leftfloat)
    outlet_float(x->outr, x->leftf);
  else
    outlet_int(x->outr, x->lefti);
  if (x->rightfloat) return outlet_float(x->outl, x->rightf);
  return outlet_int(x->outl, x->righti);
}
// Stores, then sends both values through swap_bang. A float side holds single precision, so
// 16777217 is kept there as 16777216.
void *swap_int(t_swap *x, t_atom_long n) {
  if (x->leftfloat)
    x->leftf = static_cast<float>(n);
  else
    x->lefti = n;
  return swap_bang(x);
}
void *swap_float(t_swap *x, double f) {
  if (x->leftfloat)
    x->leftf = static_cast<float>(f);
  else
    x->lefti = atom_float_to_long(f);
  return swap_bang(x);
}
// Right inlet: the value is only stored and waits for the next input on the left. An int does not
// change the side's type; it is converted when rightfloat is set.
void *swap_in1(t_swap *x, t_atom_long n) {
  if (x->rightfloat)
    x->rightf = static_cast<float>(n);
  else
    x->righti = n;
  return nullptr;
}
void *swap_ft1(t_swap *x, double f) {
  if (x->rightfloat)
    x->rightf = static_cast<float>(f);
  else
    x->righti = atom_float_to_long(f);
  return nullptr;
}

void swap_assist(t_swap *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1)
    set_assist(dst, arg == 0 ? " Sets Value for Right Outlet, Causes Output" : " Sets Value for Left Outlet");
  else
    set_assist(dst, arg == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
}

void swap_setup(t_atom_long) {
  c_new(gensym("swap"), nullptr, sizeof(t_swap), 0, 0);
  c_addmess(yol_method(swap_bang), ps_bang, 0);
  c_addmess(yol_method(swap_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(swap_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(swap_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(swap_ft1), ps_ft1, A_FLOAT, 0);
  c_addmess(yol_method(swap_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

// swap and fswap build the same class and differ only in leftfloat. The argument sets the right
// side's type and starting value.
void *swap_make(char leftfloat, t_atom_long argc, t_atom *argv) {
  t_swap *x = static_cast<t_swap *>(box_obj_new(&s_swap_class, swap_setup));
  if (!x) return nullptr;
  if (!argv) argc = 0;
  // Extra arguments are reported but do not stop construction; only the first one is used.
  if (argc > 1) post("swap: too many arguments");
  x->leftfloat = leftfloat;
  // rightfloat is written only for a float argument. The int case relies on box_obj_new handing
  // over cleared memory, as do the values that are not set here.
  if (argc >= 1 && argv[0].a_type == A_FLOAT) {
    x->rightfloat = 1;
    x->rightf = argv[0].a_w.w_float;
  } else if (argc >= 1 && argv[0].a_type == A_LONG) {
    x->righti = argv[0].a_w.w_long;
  }
  const char *kind = x->rightfloat ? "float" : "int";
  // The right inlet's type has to agree with rightfloat, since floatin brings its input to
  // swap_ft1 and intin to swap_in1.
  if (x->rightfloat)
    floatin(x, 1);
  else
    intin(x, 1);
  x->outr = static_cast<t_outlet *>(outlet_new(x, kind));
  x->outl = static_cast<t_outlet *>(outlet_new(x, kind));
  return x;
}
void *swap_new(t_symbol *, t_atom_long argc, t_atom *argv) { return swap_make(0, argc, argv); }
void *fswap_new(t_symbol *, t_atom_long argc, t_atom *argv) { return swap_make(1, argc, argv); }

// ---- bag -------------------------------------------------------------------------------------------

struct t_bagitem {
  t_bagitem *next;
  t_atom_long value;
};

struct t_bag {
  t_object ob;
  t_bagitem *items;  // newest first
  // Kept equal to the number of items in the chain; every insertion, removal and clear has to
  // update it, as "length" reports it without counting.
  t_atom_long length;
  // Nonzero makes an int on the left add itself, zero makes it remove an equal item.
  t_atom_long add;
  // Nonzero allows equal values to be stored more than once.
  char dups;
  t_outlet *out;
};

t_messlist *s_bag_class = nullptr;

void *bag_int(t_bag *x, t_atom_long n) {
  if (x->add) {
    // Without duplicates, a value already present is ignored and keeps its place in the order.
    if (!x->dups)
      for (t_bagitem *i = x->items; i; i = i->next)
        if (i->value == n) return nullptr;
    t_bagitem *item = new (std::nothrow) t_bagitem{x->items, n};
    if (!item) return nullptr;
    x->items = item;
    ++x->length;
    return nullptr;
  }
  // p points at the link that leads to the item, so the first item needs no special case. Only the
  // newest match goes: with 5 stored twice, one 5 remains.
  for (t_bagitem **p = &x->items; *p; p = &(*p)->next)
    if ((*p)->value == n) {
      t_bagitem *dead = *p;
      *p = dead->next;
      delete dead;
      --x->length;
      break;
    }
  return nullptr;
}
void *bag_in1(t_bag *x, t_atom_long n) {
  x->add = n;
  return nullptr;
}
// "list" v f: spread as the kernel spreads a list over inlets: f to the right inlet, then v.
void *bag_list(t_bag *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!argv || argc < 1) return nullptr;
  auto number = [](const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; };
  // The second number has to be set first, because it decides what the first one does: 5 1 adds 5
  // and 5 0 removes it. A lone number follows the setting already in force.
  if (argc >= 2 && number(argv[1])) bag_in1(x, atom_as_long(argv[1]));
  if (number(argv[0])) bag_int(x, atom_as_long(argv[0]));
  return nullptr;
}

// The items are copied before they go out: a receiver may change or clear the bag meanwhile.
std::vector<t_atom_long> bag_snapshot(t_bag *x) {
  std::vector<t_atom_long> v;
  v.reserve(static_cast<size_t>(x->length));
  for (t_bagitem *i = x->items; i; i = i->next) v.push_back(i->value);
  return v;
}
void *bag_bang(t_bag *x) {
  // Newest first: after 1, 2 and 3 were added, the bang sends 3 2 1. An outlet call that answers 0
  // ends the run early.
  for (t_atom_long v : bag_snapshot(x))
    if (!outlet_int(x->out, v)) break;
  return nullptr;
}
void *bag_cut(t_bag *x) {
  if (!x->items) return nullptr;
  // New items go in at the head, so the last link leads to the oldest item, the one cut takes.
  t_bagitem **p = &x->items;
  while ((*p)->next) p = &(*p)->next;
  // The value is copied and the item unlinked and uncounted before the output, so a receiver that
  // calls back finds the bag already without it.
  t_atom_long v = (*p)->value;
  delete *p;
  *p = nullptr;
  --x->length;
  return outlet_int(x->out, v);
}
void *bag_length(t_bag *x) { return outlet_int(x->out, x->length); }
void bag_clearitems(t_bag *x) {
  while (x->items) {
    // Read before the delete, since the item's memory is gone afterwards.
    t_bagitem *next = x->items->next;
    delete x->items;
    x->items = next;
  }
  x->length = 0;
}
void *bag_clear(t_bag *x) {
  bag_clearitems(x);
  return nullptr;
}
void *bag_send(t_bag *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_object *dest = send_dest(&x->ob, argc, argv);
  if (!dest) return nullptr;
  using IntFn = void *(*)(t_object *, t_atom_long);
  // Looked up once for all items. An object without an int method gets nothing, and no error is
  // posted.
  method m = getfn(dest, ps_int);
  if (!m) return nullptr;
  // A second argument "length" sends the number of items instead of the items themselves.
  if (argc >= 2 && argv[1].a_type == A_SYM && !std::strcmp(argv[1].a_w.w_sym->s_name, "length"))
    return selector_call<IntFn>(m, dest, x->length);
  // Same order as a bang, but the answers are not looked at, so every item in the copy is sent.
  for (t_atom_long v : bag_snapshot(x)) selector_call<IntFn>(m, dest, v);
  return nullptr;
}

void bag_assist(t_bag *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1)
    set_assist(dst, arg == 0 ? " list Adds Items, bang Dumps Items" : " Item Value in List");
  else
    set_assist(dst, " Output for Items When bang is Received");
}

void bag_free(t_bag *x) { bag_clearitems(x); }

void bag_setup(t_atom_long) {
  c_new(gensym("bag"), yol_method(bag_free), sizeof(t_bag), 0, 0);
  c_addmess(yol_method(bag_bang), ps_bang, 0);
  c_addmess(yol_method(bag_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(bag_list), ps_list, A_GIMME, 0);
  c_addmess(yol_method(bag_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(bag_cut), gensym("cut"), 0);
  c_addmess(yol_method(bag_length), gensym("length"), 0);
  c_addmess(yol_method(bag_clear), gensym("clear"), 0);
  c_addmess(yol_method(bag_send), gensym("send"), A_GIMME, 0);
  c_addmess(yol_method(bag_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void *bag_new(t_symbol *s) {
  t_bag *x = static_cast<t_bag *>(box_obj_new(&s_bag_class, bag_setup));
  if (!x) return nullptr;
  // Any symbol with a non-empty name turns duplicates on; its wording does not matter.
  x->dups = s && s->s_name[0] ? 1 : 0;
  intin(x, 1);
  x->out = static_cast<t_outlet *>(outlet_new(x, "int"));
  return x;
}

}  // namespace

YOL_BEGIN_C

void lists_init(void) {
  // Short names share the constructor of the long ones, so t and trigger make the same object.
  // "list" likewise makes a pack.
  objmaker_addmess(yol_method(trigger_new), "trigger", A_GIMME, 0);
  objmaker_addmess(yol_method(trigger_new), "t", A_GIMME, 0);
  // A missing count arrives as 0, which bangbang_new turns into two outlets.
  objmaker_addmess(yol_method(bangbang_new), "bangbang", A_DEFLONG, 0);
  objmaker_addmess(yol_method(bangbang_new), "b", A_DEFLONG, 0);
  objmaker_addmess(yol_method(pack_new), "pack", A_GIMME, 0);
  objmaker_addmess(yol_method(pack_new), "list", A_GIMME, 0);
  objmaker_addmess(yol_method(unpack_new), "unpack", A_GIMME, 0);
  objmaker_addmess(yol_method(swap_new), "swap", A_GIMME, 0);
  objmaker_addmess(yol_method(fswap_new), "fswap", A_GIMME, 0);
  objmaker_addmess(yol_method(bag_new), "bag", A_DEFSYM, 0);
}

YOL_END_C
