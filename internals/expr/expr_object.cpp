// The "expr" object: an expression over its inlets, evaluated when the left inlet receives a value
// or a bang; and the expression interface that other code uses (expr_new, expr_eval).
//
// Slot N belongs to inlet N (the left inlet is slot 1); inlet N delivers "int" as "in<N-1>",
// "float" as "ft<N-1>" and "symbol" as "sm<N-1>".
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "expr/expr_internal.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Handed by address to box_obj_new together with expr_setup. expr_class_build takes a non-null
// value to mean that the class exists, and expr_eval compares against it to recognise expr
// objects.
t_messlist *s_expr_class = nullptr;

// The size counts the terminator, so at most 255 characters of joined text reach ex_new.
enum { EXPR_TEXT_MAX = 256 };

// ---- storing into slots ------------------------------------------------------------------------------

// slot: 1-based.
void store_int(t_expr *x, t_atom_long slot, t_atom_long n) {
  // The methods for "in9", "ft9" and "sm9" are registered too and ask for slot 10, so this test is
  // what keeps them from indexing past the ninth entry of exp_var.
  if (slot > EXPR_MAX_VARS) {
    object_error(&x->exp_ob, "expr_integer: inlet out of range %d", static_cast<int>(slot));
    return;
  }
  ex_ex &v = x->exp_var[slot - 1];
  // The kind was fixed by the compiler and the number is converted to fit it. The whole word is
  // cleared first because a float fills less than a 64-bit word and would leave old bytes beside
  // it.
  if (v.ex_type == ET_II) {
    v.ex_cont.v_word = 0;
    v.ex_cont.v_int = n;
  } else if (v.ex_type == ET_FI) {
    v.ex_cont.v_word = 0;
    v.ex_cont.v_flt = static_cast<float>(n);
  } else if (slot != 1 && v.ex_type != ET_END) {
    // Slot 1 is exempt because a number at the left inlet also serves as a plain trigger, and
    // ET_END is exempt because an inlet may exist for a slot that the expression does not name.
    object_error(&x->exp_ob, "expr_integer: bad type for inlet %d", static_cast<int>(slot));
  }
}

void store_float(t_expr *x, t_atom_long slot, double f) {
  if (slot > EXPR_MAX_VARS) {
    object_error(&x->exp_ob, "expr_flt: inlet out of range %d", static_cast<int>(slot));
    return;
  }
  ex_ex &v = x->exp_var[slot - 1];
  if (v.ex_type == ET_FI) {
    v.ex_cont.v_word = 0;
    v.ex_cont.v_flt = static_cast<float>(f);
  } else if (v.ex_type == ET_II) {
    v.ex_cont.v_word = 0;
    // Narrowing to float first gives an integer slot the same value that a float slot would have
    // held: 2.9999999999 becomes 3.0 before it is turned into an integer.
    v.ex_cont.v_int = atom_float_to_long(static_cast<double>(static_cast<float>(f)));
  } else if (slot != 1 && v.ex_type != ET_END) {
    object_error(&x->exp_ob, "expr_flt: bad type for inlet %d", static_cast<int>(slot));
  }
}

void store_symbol(t_expr *x, t_atom_long slot, t_atom_long argc, const t_atom *argv) {
  if (slot > EXPR_MAX_VARS) {
    object_error(&x->exp_ob, "list: inlet out of range %d", static_cast<int>(slot));
    return;
  }
  ex_ex &v = x->exp_var[slot - 1];
  if (v.ex_type == ET_SI) {
    // Just the first atom is used, and a bad one leaves the slot's earlier symbol in place.
    if (argc < 1 || !argv || argv[0].a_type != A_SYM) {
      object_error(&x->exp_ob, "list: inlet %d expects a symbol", static_cast<int>(slot));
      return;
    }
    v.ex_cont.v_word = 0;
    v.ex_cont.v_sym = argv[0].a_w.w_sym;
  } else if (slot != 1 && v.ex_type != ET_END) {
    object_error(&x->exp_ob, "expr: list: bad type for inlet %d", static_cast<int>(slot));
  }
}

// ---- messages ----------------------------------------------------------------------------------------

void *expr_bang(t_expr *x) {
  // Evaluation uses whatever the slots hold now, so a bang repeats the calculation with the last
  // stored values. ex_eval posts its own error on failure, and nothing is sent then.
  if (!x->exp_stack || !ex_eval(x, x->exp_stack, &x->exp_res)) return nullptr;
  if (!x->exp_outlet) return nullptr;
  switch (x->exp_res.ex_type) {
    case ET_INT:
      outlet_int(static_cast<t_outlet *>(x->exp_outlet), x->exp_res.ex_cont.v_int);
      break;
    case ET_FLT:
      outlet_float(static_cast<t_outlet *>(x->exp_outlet), x->exp_res.ex_cont.v_flt);
      break;
    // Only integer and float results have an outlet message; a result of another kind is reported
    // instead of sent.
    default:
      object_error(&x->exp_ob, "bang: unrecognized result %ld", static_cast<long>(x->exp_res.ex_type));
      break;
  }
  return nullptr;
}
// The store comes before the evaluation so that the new value takes part in it. A value that slot
// 1 cannot hold is dropped, and the evaluation still runs with the old one.
void *expr_int(t_expr *x, t_atom_long n) {
  store_int(x, 1, n);
  return expr_bang(x);
}
void *expr_float(t_expr *x, double f) {
  store_float(x, 1, f);
  return expr_bang(x);
}
void *expr_symbol(t_expr *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  store_symbol(x, 1, argc, argv);
  return expr_bang(x);
}
// Stores like expr_symbol but sends nothing, so the symbol waits for the next evaluation.
void *expr_set(t_expr *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  store_symbol(x, 1, argc, argv);
  return nullptr;
}
// N is the number in the selector, one less than the slot: "in2" calls expr_in<2>, which stores
// into slot 3. These methods do not evaluate; the left inlet does that.
template <int N>
void *expr_in(t_expr *x, t_atom_long n) {
  store_int(x, N + 1, n);
  return nullptr;
}
template <int N>
void *expr_ft(t_expr *x, double f) {
  store_float(x, N + 1, f);
  return nullptr;
}
template <int N>
void *expr_sm(t_expr *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  store_symbol(x, N + 1, argc, argv);
  return nullptr;
}

void expr_assist(t_expr *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (!dst) return;
  if (msg == 1 && arg == 0) {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", " Evaluate Expression, int $i1, float $f1, table $s1");
  } else if (msg == 1) {
    // arg counts inlets from 0 while the names in the expression count from 1, so arg 2 gives "int
    // $i3, float $f3, table $s3".
    const long n = static_cast<long>(arg) + 1;
    std::snprintf(dst, ASSIST_STRING_MAX, "int $i%ld, float $f%ld, table $s%ld", n, n, n);
  } else {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", " Expression Result");
  }
}

void expr_free(t_expr *x) {
  if (x->exp_stack) sysmem_freeptr(x->exp_stack);
  x->exp_stack = nullptr;
}

// The fold expression makes one registration call per number in the sequence, instantiating the
// three handlers for that number.
template <int... N>
void add_slot_methods(std::integer_sequence<int, N...>) {
  (ex_add_slot_messages(N, yol_method(expr_in<N>), yol_method(expr_ft<N>), yol_method(expr_sm<N>)), ...);
}

void expr_setup(t_atom_long) {
  // c_new has to come first, because the c_addmess calls name no class and add to the one just
  // begun.
  c_new(gensym("expr"), yol_method(expr_free), sizeof(t_expr), 0, 0);
  c_addmess(yol_method(expr_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(expr_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(expr_symbol), ps_symbol, A_GIMME, 0);
  c_addmess(yol_method(expr_bang), ps_bang, 0);
  c_addmess(yol_method(expr_set), ps_set, A_GIMME, 0);
  add_slot_methods(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9>{});
  c_addmess(yol_method(expr_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

// Joins the atoms into text (at most size bytes with the terminator).
void argstostr(t_expr *x, t_atom_long argc, const t_atom *argv, char *buf, t_atom_long size) {
  if (size <= 0) {
    object_error(&x->exp_ob, "argstostr: bad size");
    return;
  }
  buf[0] = '\0';
  t_atom_long len = 0;
  bool cut = false;
  // A piece can be longer than the whole text, so a symbol too long for the buffer still measures
  // longer than the room left and is reported as truncated.
  char piece[EXPR_TEXT_MAX + 8];
  for (t_atom_long i = 0; i < argc && !cut; ++i) {
    const t_atom &a = argv[i];
    switch (a.a_type) {
      case A_LONG:
        std::snprintf(piece, sizeof piece, "%ld ", static_cast<long>(a.a_w.w_long));
        break;
      case A_FLOAT:
        std::snprintf(piece, sizeof piece, "%f ", static_cast<double>(a.a_w.w_float));
        break;
      case A_SYM:
        std::snprintf(piece, sizeof piece, "%s ", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
        break;
      case A_SEMI:
        std::snprintf(piece, sizeof piece, "; ");
        break;
      case A_COMMA:
        std::snprintf(piece, sizeof piece, ", ");
        break;
      case A_DOLLAR:
        std::snprintf(piece, sizeof piece, "$ ");
        break;
      case A_NOTHING:
      case A_DEFSYM:
        // This continues the for loop, not the switch, so an atom that writes no piece skips the
        // append below and leftover text is not added again.
        continue;
      default:
        object_error(&x->exp_ob, "argstostr: wrong type %ld", static_cast<long>(a.a_type));
        continue;
    }
    const t_atom_long n = static_cast<t_atom_long>(std::strlen(piece));
    // One byte stays reserved for the terminator. With size 256 and 250 characters written, room
    // is 5: an 8-character piece has its first 5 copied, len becomes 255 and the terminator goes
    // into the last byte.
    t_atom_long room = size - 1 - len;
    if (n > room) {
      cut = true;
      if (room < 0) room = 0;
      std::memcpy(buf + len, piece, static_cast<size_t>(room));
      len += room;
    } else {
      std::memcpy(buf + len, piece, static_cast<size_t>(n));
      len += n;
    }
    buf[len] = '\0';
  }
  if (cut) object_error(&x->exp_ob, "expr: args truncated");
}

// An "expr" object compiled from the atoms, without inlets or outlet; null after posting.
// text: EXPR_TEXT_MAX bytes, receives the joined text.
t_expr *expr_make(t_atom_long argc, const t_atom *argv, char *text) {
  // Done before anything can fail, because expr_new prints the text even when no object could be
  // made.
  text[0] = '\0';
  t_expr *x = static_cast<t_expr *>(box_obj_new(&s_expr_class, expr_setup));
  if (!x) return nullptr;
  argstostr(x, argc, argv, text, EXPR_TEXT_MAX);
  // ex_new sets the kinds of just those slots that the text names, so the others must already be
  // ET_END. Callers rely on that mark to tell named slots from unnamed ones.
  for (ex_ex &v : x->exp_var) {
    v.ex_cont.v_word = 0;
    v.ex_type = ET_END;
  }
  if (ex_new(x, text) != 0) {
    freeobject(&x->exp_ob);
    return nullptr;
  }
  return x;
}

// The constructor behind a typed "expr".
void *expr_box_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc <= 0) {
    // Build the class in any case, so that the box can report what it lacks.
    t_expr *x = static_cast<t_expr *>(box_obj_new(&s_expr_class, expr_setup));
    if (x) freeobject(&x->exp_ob);
    object_error(static_cast<t_object *>(gensym("#B")->s_thing), "missing an expression");
    return nullptr;
  }
  char text[EXPR_TEXT_MAX];
  t_expr *x = expr_make(argc, argv, text);
  if (!x) return nullptr;
  // Finds the highest named slot rather than the number of named ones: "$i1 + $f3" gives 3, so
  // inlet 2 is made as well.
  int highest = 0;
  for (int i = 0; i < EXPR_MAX_VARS; ++i)
    if (x->exp_var[i].ex_type != ET_END) highest = i + 1;
  // Inlets right to left: inlet N feeds slot N.
  for (int n = highest; n >= 2; --n) {
    char sel[16];
    switch (x->exp_var[n - 1].ex_type) {
      case ET_II:
      // An unnamed slot below the highest gets an integer inlet, so that the later inlets keep the
      // positions their slot numbers promise. store_int drops what arrives there without an error.
      case ET_END:
        intin(x, static_cast<short>(n - 1));
        break;
      case ET_FI:
        floatin(x, static_cast<short>(n - 1));
        break;
      case ET_SI:
        std::snprintf(sel, sizeof sel, "sm%d", n - 1);
        inlet4(x, x, "symbol", sel);
        break;
      default:
        object_error(&x->exp_ob, "bad type (%lx) inlet = %d",
                     static_cast<unsigned long>(x->exp_var[n - 1].ex_type), n - 1);
        break;
    }
  }
  x->exp_outlet = outlet_new(x, nullptr);
  return x;
}

}  // namespace

// Shared by "expr" and "if", which pass their own handlers. For n = 3 it registers "in3", "ft3"
// and "sm3", the selectors that the inlets made for slot 4 send.
void ex_add_slot_messages(int n, method in, method ft, method sm) {
  char sel[16];
  std::snprintf(sel, sizeof sel, "in%d", n);
  c_addmess(in, gensym(sel), A_LONG, 0);
  std::snprintf(sel, sizeof sel, "ft%d", n);
  c_addmess(ft, gensym(sel), A_FLOAT, 0);
  std::snprintf(sel, sizeof sel, "sm%d", n);
  c_addmess(sm, gensym(sel), A_GIMME, 0);
}

YOL_BEGIN_C

void expr_class_build(void) {
  // The class comes into being as a side effect of making an object, so one is made and freed at
  // once. Further calls find the class and return.
  if (s_expr_class) return;
  void *x = box_obj_new(&s_expr_class, expr_setup);
  if (x) freeobject(static_cast<t_object *>(x));
}

void *expr_new(t_atom_long argc, t_atom *argv, t_atom *types) {
  char text[EXPR_TEXT_MAX];
  // A null argv counts as no atoms, whatever argc says.
  t_expr *x = expr_make(argv ? argc : 0, argv, text);
  if (!x) {
    error("bad expression %s", text);
    return nullptr;
  }
  // Turns the compiler's slot kinds into the small numbers the caller sees. The a_type field
  // carries a kind here, not the type of a stored value; "$i1 + $f3" gives 1, 0, 2 and then six
  // zeros.
  for (int i = 0; i < EXPR_MAX_VARS; ++i) {
    short t;
    switch (x->exp_var[i].ex_type) {
      case ET_END:
        t = 0;
        break;
      case ET_II:
        t = 1;
        break;
      case ET_FI:
        t = 2;
        break;
      case ET_SI:
        t = 3;
        break;
      case ET_VI:
        t = 4;
        break;
      default:
        error("expr: bad type (%lx) inlet = %d", static_cast<unsigned long>(x->exp_var[i].ex_type), i + 1);
        // The object has not been handed out yet, so it is freed here before null is returned.
        freeobject(&x->exp_ob);
        return nullptr;
    }
    if (types) {
      types[i].a_type = t;
      types[i].a_w.w_obj = nullptr;
    }
  }
  return x;
}

t_atom_long expr_eval(void *obj, t_atom_long argc, t_atom *argv, t_atom *result) {
  t_expr *x = static_cast<t_expr *>(obj);
  // The order matters: the null test guards the read of o_magic, and the class pointer must be
  // non-null before one is added to it. An object's o_messlist is expected to point one entry past
  // the start of its class.
  if (!x || x->exp_ob.o_magic != OB_MAGIC || !s_expr_class || x->exp_ob.o_messlist != s_expr_class + 1) {
    error("invalid object for expr_eval");
    return 0;
  }
  // The atoms should have the kinds that expr_new reported, since a checked atoex converts nothing
  // and refuses an atom of another type. Unnamed slots refuse each atom, so passing extra ones has
  // no effect.
  for (t_atom_long i = 0; i < EXPR_MAX_VARS; ++i) {
    // A slot without an atom reads as 0 (0.0, no symbol) and keeps its kind.
    if (argv && i < argc)
      atoex(argv + i, &x->exp_var[i], 1);
    else
      x->exp_var[i].ex_cont.v_word = 0;
  }
  if (!x->exp_stack || !ex_eval(x, x->exp_stack, &x->exp_res)) return 0;
  // The result also stays in exp_res; a caller that needs just success or failure may pass null.
  if (result) extoa(&x->exp_res, result);
  return 1;
}

t_atom_long atoex(const t_atom *a, ex_ex *slot, t_atom_long check) {
  if (!a || !slot) return 0;
  const t_atom_ulong k = slot->ex_type;
  switch (a->a_type) {
    case A_LONG:
      // With check set the slot must already hold this type, either as a constant or as an inlet
      // kind, and keeps its kind. Without check the slot takes on the atom's type. No number is
      // converted, unlike in store_int and store_float.
      if (check && k != ET_INT && k != ET_II) return 0;
      slot->ex_cont.v_word = 0;
      slot->ex_cont.v_int = a->a_w.w_long;
      if (!check) slot->ex_type = ET_INT;
      return 1;
    case A_FLOAT:
      if (check && k != ET_FLT && k != ET_FI) return 0;
      slot->ex_cont.v_word = 0;
      slot->ex_cont.v_flt = a->a_w.w_float;
      if (!check) slot->ex_type = ET_FLT;
      return 1;
    case A_SYM:
      if (check && k != ET_SYM && k != ET_SI) return 0;
      slot->ex_cont.v_word = 0;
      slot->ex_cont.v_sym = a->a_w.w_sym;
      if (!check) slot->ex_type = ET_SI;
      return 1;
    default:
      return 0;
  }
}

t_atom_long extoa(const ex_ex *slot, t_atom *a) {
  if (!slot || !a) return 0;
  switch (slot->ex_type) {
    case ET_END:
      // An empty slot still yields a defined atom, but the 0 returned tells the caller that it
      // carries no value.
      a->a_type = A_NOTHING;
      a->a_w.w_obj = nullptr;
      a->a_w.w_long = 0;
      return 0;
    case ET_INT:
    case ET_II:
      atom_setlong(a, slot->ex_cont.v_int);
      return 1;
    case ET_FLT:
    case ET_FI:
      a->a_type = A_FLOAT;
      // Clears the word before the narrower float is written, as the slot stores do.
      a->a_w.w_obj = nullptr;
      a->a_w.w_float = slot->ex_cont.v_flt;
      return 1;
    case ET_SYM:
    case ET_SI:
      a->a_type = A_SYM;
      a->a_w.w_sym = slot->ex_cont.v_sym;
      return 1;
    default:
      error("extoa: unknown expr type %ld", static_cast<long>(slot->ex_type));
      // The caller's atom becomes integer 0, so it is not left uninitialised when the kind is
      // unknown.
      atom_setlong(a, 0);
      return 0;
  }
}

void expr_init(void) {
  // objmaker_addmess has no guard of its own here, so the flag is what keeps repeated or
  // concurrent calls from adding the names twice.
  static std::once_flag once;
  std::call_once(once, [] {
    expr_class_build();
    objmaker_addmess(yol_method(expr_box_new), "expr", A_GIMME, 0);
    ifthen_init();
  });
}

YOL_END_C
