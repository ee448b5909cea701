// The "if" object: "if <condition> then <message> [else <message>]". The condition is an
// expression over the inlet values; the message of the branch taken is sent with the values as
// its arguments, out of the left outlet, out of the right one when it begins with "out2", or to
// the receiver named after "send".
#include <cstdio>
#include <cstring>
#include <vector>

#include "expr/expr_internal.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

// Where a message goes. prepare reports one of these for each branch, and if_new turns it into an
// outlet pointer.
enum { IF_LEFT = 0, IF_RIGHT = 1, IF_SEND = 2 };

// The object header must stay the first member, because the record is handled both as a t_object
// and as a t_ifthen. Entry k of kinds and values belongs to slot k + 1.
struct t_ifthen {
  t_object ob;
  t_object *cond;     // "expr" object (owned)
  t_binbuf *thenmsg;  // owned, or null
  void *thenout;      // outlet of the then-message, or null
  t_binbuf *elsemsg;
  void *elseout;
  t_atom result;  // of the last evaluation
  // The highest slot named in the condition or in either message, and at least 1 for the left
  // inlet.
  short inletcount;
  char kinds[EXPR_MAX_VARS];  // 0 not named, 1 integer, 2 float, 3 symbol, 4 "$~"
  t_atom values[EXPR_MAX_VARS];
};

t_messlist *s_if_class = nullptr;

// ---- storing -----------------------------------------------------------------------------------------

// Atom after atom into slot from, from + 1 ... (1-based) while there are slots.
void distribute(t_ifthen *x, t_atom_long from, t_atom_long argc, const t_atom *argv) {
  // With from = 2 and three atoms, slots 2, 3 and 4 are filled. Atoms beyond slot 9 are dropped
  // silently, and a from of 10, as "in9" gives, stores nothing.
  for (t_atom_long i = 0; argv && i < argc && from + i <= EXPR_MAX_VARS; ++i) {
    const t_atom_long k = from + i - 1;
    const t_atom &a = argv[i];
    const int kind = x->kinds[k];
    // A slot of kind 0 takes an atom of whatever type. The direct comparison relies on kinds 1, 2
    // and 3 having the same numbers as A_LONG, A_FLOAT and A_SYM. Integers and floats are
    // converted to the slot's kind; another mismatch is posted, the old value stays and the loop
    // goes on.
    if (kind == 0 || kind == a.a_type)
      x->values[k] = a;
    else if (kind == 1 && a.a_type == A_FLOAT)
      atom_setlong(x->values + k, atom_float_to_long(a.a_w.w_float));
    else if (kind == 2 && a.a_type == A_LONG)
      atom_setfloat(x->values + k, static_cast<double>(a.a_w.w_long));
    else
      object_error(&x->ob, "type conflict, %d, if %d, in %d", static_cast<int>(k), kind,
                   static_cast<int>(a.a_type));
  }
}

void *if_bang(t_ifthen *x) {
  t_atom res;
  // The result goes into a local first, so a failed evaluation leaves the stored one untouched and
  // sends neither message.
  if (!x->cond || !expr_eval(x->cond, x->inletcount, x->values, &res)) return nullptr;
  x->result = res;
  bool holds = false;
  if (res.a_type == A_LONG) {
    holds = res.a_w.w_long != 0;
  } else if (res.a_type == A_FLOAT) {
    t_uint32 bits;
    // Truth is decided by the bits, not by a comparison: 0.0 has none set and is false, while -0.0
    // has its sign bit set and counts as true.
    std::memcpy(&bits, &res.a_w.w_float, sizeof bits);
    holds = bits != 0;
  } else if (res.a_type == A_SYM) {
    holds = true;
  }
  t_binbuf *msg = holds ? x->thenmsg : x->elsemsg;
  void *out = holds ? x->thenout : x->elseout;
  // A branch without a message sends nothing, as when the condition is false and there is no
  // "else".
  if (!msg) return nullptr;
  // A symbol slot that has received nothing yet is the empty symbol in the message.
  t_atom args[EXPR_MAX_VARS];
  // The replacement is made in a copy, so the stored value keeps its null symbol for the next
  // evaluation.
  for (int i = 0; i < EXPR_MAX_VARS; ++i) {
    args[i] = x->values[i];
    if (args[i].a_type == A_SYM && !args[i].a_w.w_sym) args[i].a_w.w_sym = ps_;
  }
  // All nine values are passed, whatever inletcount is, so each dollar argument from 1 to 9 finds
  // its slot. For "send", out is null and the semicolon at the start of the message directs it to
  // the receiver.
  binbuf_eval_dynamic(msg, EXPR_MAX_VARS, args, out, 0);
  return nullptr;
}

void *if_int(t_ifthen *x, t_atom_long n) {
  // The number is converted to the kind of slot 1 so that the condition will accept it. A symbol
  // or "$~" slot keeps its value, and the evaluation runs all the same.
  switch (x->kinds[0]) {
    case 0:
    case 1:
      atom_setlong(x->values, n);
      break;
    case 2:
      atom_setfloat(x->values, static_cast<double>(n));
      break;
    default:
      break;
  }
  return if_bang(x);
}
void *if_float(t_ifthen *x, double f) {
  switch (x->kinds[0]) {
    case 0:
    case 2:
      atom_setfloat(x->values, f);
      break;
    case 1:
      atom_setlong(x->values, atom_float_to_long(static_cast<double>(static_cast<float>(f))));
      break;
    default:
      break;
  }
  return if_bang(x);
}
void *if_symbol(t_ifthen *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The atoms spread over the slots from the first on, so one message can set several values
  // before the single evaluation.
  distribute(x, 1, argc, argv);
  return if_bang(x);
}
// Fills the slots in the same way but leaves the evaluation to a later message.
void *if_set(t_ifthen *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  distribute(x, 1, argc, argv);
  return nullptr;
}
template <int N>
void *if_in(t_ifthen *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  // Wrapping the number in an atom lets distribute do the conversion and the range check.
  distribute(x, N + 1, 1, &a);
  return nullptr;
}
template <int N>
void *if_ft(t_ifthen *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  distribute(x, N + 1, 1, &a);
  return nullptr;
}
// A symbol at the inlet of a symbol slot.
template <int N>
void *if_sm(t_ifthen *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Passes on one atom at most, so that further atoms do not spill into the slots of the
  // neighbouring inlets.
  distribute(x, N + 1, argc > 0 ? 1 : 0, argv);
  return nullptr;
}

void if_assist(t_ifthen *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (!dst) return;
  if (msg == 1) {
    const long n = static_cast<long>(arg) + 1;
    // arg is 0 for the left inlet, which is described as $i1 and $f1.
    std::snprintf(dst, ASSIST_STRING_MAX, "int = $i%ld, float = $f%ld", n, n);
  } else if (arg == 0) {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", " Message Following \"then\" or \"else\"");
  } else {
    std::snprintf(dst, ASSIST_STRING_MAX, "%s", " Message if \"out2\" Follows then or else");
  }
}

void if_free(t_ifthen *x) {
  // if_new also frees objects that it has only partly built, so each member is tested first.
  if (x->thenmsg) freeobject(reinterpret_cast<t_object *>(x->thenmsg));
  if (x->elsemsg) freeobject(reinterpret_cast<t_object *>(x->elsemsg));
  if (x->cond) freeobject(x->cond);
  x->thenmsg = x->elsemsg = nullptr;
  x->cond = nullptr;
}

template <int... N>
void add_slot_methods(std::integer_sequence<int, N...>) {
  (ex_add_slot_messages(N, yol_method(if_in<N>), yol_method(if_ft<N>), yol_method(if_sm<N>)), ...);
}

void if_setup(t_atom_long) {
  c_new(gensym("if"), yol_method(if_free), sizeof(t_ifthen), 0, 0);
  c_addmess(yol_method(if_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(if_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(if_bang), ps_bang, 0);
  c_addmess(yol_method(if_symbol), ps_symbol, A_GIMME, 0);
  c_addmess(yol_method(if_set), ps_set, A_GIMME, 0);
  add_slot_methods(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9>{});
  c_addmess(yol_method(if_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

// ---- construction ------------------------------------------------------------------------------------

// The message of the atoms, its first word deciding where it goes; "$i1", "$f2", "$s3" ... become
// dollar arguments and name their slots. Null for no atoms.
t_binbuf *prepare(t_ifthen *x, t_atom_long argc, const t_atom *argv, int *where) {
  *where = IF_LEFT;
  if (argc <= 0) return nullptr;
  // Works on a copy, because words are replaced and removed below and the caller's atoms must stay
  // as they are.
  std::vector<t_atom> m(argv, argv + argc);
  static t_symbol *const s_send = gensym("send");
  static t_symbol *const s_out2 = gensym("out2");
  if (m[0].a_type == A_SYM && m[0].a_w.w_sym == s_send) {
    // The word "send" becomes a semicolon, so "send foo $i1" is stored as "; foo $1", a message
    // addressed to the receiver foo.
    m[0].a_type = A_SEMI;
    m[0].a_w.w_obj = nullptr;
    m[0].a_w.w_long = 0;
    *where = IF_SEND;
  } else if (m[0].a_type == A_SYM && m[0].a_w.w_sym == s_out2) {
    // "out2" just selects the outlet and must not be sent. If it was the only word, the buffer is
    // empty but not null, and the outlet is still made.
    m.erase(m.begin());
    *where = IF_RIGHT;
  }
  for (t_atom &a : m) {
    if (a.a_type != A_SYM || !a.a_w.w_sym) continue;
    const char *t = a.a_w.w_sym->s_name;
    // The tests run from left to right and stop at the first failure, so a short word such as "$"
    // is not read past its terminator.
    if (t[0] != '$' || (t[1] != 'i' && t[1] != 'f' && t[1] != 's') || t[2] < '1' || t[2] > '9') continue;
    const int d = t[2] - '0';
    // A kind already set stays: the condition comes before the messages, and the then-message
    // before the else-message.
    if (x->kinds[d - 1] == 0) x->kinds[d - 1] = static_cast<char>(t[1] == 'i' ? 1 : t[1] == 'f' ? 2 : 3);
    // A slot named just in a message needs an inlet too: with "$f5" here and only "$i1" in the
    // condition, the count rises to 5.
    if (d > x->inletcount) x->inletcount = static_cast<short>(d);
    a.a_type = A_DOLLAR;
    a.a_w.w_obj = nullptr;
    a.a_w.w_long = d;
  }
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  if (b && !m.empty()) binbuf_insq(b, static_cast<t_atom_long>(m.size()), m.data(), 0, 0);
  return b;
}

void *if_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_ifthen *x = static_cast<t_ifthen *>(box_obj_new(&s_if_class, if_setup));
  if (!x) return nullptr;
  static t_symbol *const s_then = gensym("then");
  static t_symbol *const s_else = gensym("else");
  // Symbols are interned, so comparing pointers compares the words.
  auto is = [&](t_atom_long i, t_symbol *s) { return argv[i].a_type == A_SYM && argv[i].a_w.w_sym == s; };
  t_atom_long then = -1;
  for (t_atom_long i = 0; argv && i < argc && then < 0; ++i)
    if (is(i, s_then)) then = i;
  if (then < 0) {
    object_error(static_cast<t_object *>(gensym("#B")->s_thing), "if: missing then");
    freeobject(&x->ob);
    return nullptr;
  }
  t_atom types[EXPR_MAX_VARS];
  // The index of "then" is also the number of atoms before it: in "$i1 > 5 then a else b" it is 3,
  // and the condition gets the first three atoms.
  x->cond = static_cast<t_object *>(expr_new(then, argv, types));
  if (!x->cond) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->inletcount = 1;
  // Must run before prepare, which fills in just the kinds that the condition left at 0.
  for (int i = 0; i < EXPR_MAX_VARS; ++i) {
    x->kinds[i] = static_cast<char>(types[i].a_type);
    if (x->kinds[i] && i + 1 > x->inletcount) x->inletcount = static_cast<short>(i + 1);
  }
  t_atom_long els = -1;
  for (t_atom_long i = then + 1; i < argc && els < 0; ++i)
    if (is(i, s_else)) els = i;
  int thenwhere = IF_LEFT, elsewhere = IF_LEFT;
  // In "$i1 > 5 then a else b" there are 7 atoms, with "then" at 3 and "else" at 5. The then-part
  // is 5 - 3 - 1 = 1 atom from index 4, and the else-part is 7 - 5 - 1 = 1 atom from index 6.
  if (els < 0) {
    x->thenmsg = prepare(x, argc - then - 1, argv + then + 1, &thenwhere);
  } else {
    x->thenmsg = prepare(x, els - then - 1, argv + then + 1, &thenwhere);
    x->elsemsg = prepare(x, argc - els - 1, argv + els + 1, &elsewhere);
  }
  // Waits until both messages are prepared, since they can still add kinds. Each starting value
  // has its slot's type, so a bang before other input finds usable values.
  for (int i = 0; i < EXPR_MAX_VARS; ++i) {
    if (x->kinds[i] == 2)
      atom_setfloat(x->values + i, 0.);
    else if (x->kinds[i] == 3)
      atom_setsym(x->values + i, nullptr);
    else
      atom_setlong(x->values + i, 0);
  }
  // Outlets right to left.
  void *right = nullptr, *left = nullptr;
  const bool has_then = x->thenmsg != nullptr, has_else = x->elsemsg != nullptr;
  if ((has_then && thenwhere == IF_RIGHT) || (has_else && elsewhere == IF_RIGHT))
    right = outlet_new(x, nullptr);
  // A message for the right outlet also calls for a left one, so that the right outlet is the
  // second and matches the text of if_assist. If each message present goes to a receiver, there
  // are no outlets.
  if ((has_then && thenwhere != IF_SEND) || (has_else && elsewhere != IF_SEND)) left = outlet_new(x, nullptr);
  x->thenout = thenwhere == IF_RIGHT ? right : thenwhere == IF_LEFT ? left : nullptr;
  x->elseout = elsewhere == IF_RIGHT ? right : elsewhere == IF_LEFT ? left : nullptr;
  // Inlets right to left: inlet N feeds slot N.
  for (int n = x->inletcount; n >= 2; --n) {
    char sel[16];
    switch (x->kinds[n - 1]) {
      case 2:
        floatin(x, static_cast<short>(n - 1));
        break;
      case 3:
        std::snprintf(sel, sizeof sel, "sm%d", n - 1);
        inlet4(x, x, "symbol", sel);
        break;
      case 4:
        break;
      // Covers integer slots and also unnamed ones below the highest, whose inlets keep the later
      // ones in position.
      default:
        intin(x, static_cast<short>(n - 1));
        break;
    }
  }
  return x;
}

}  // namespace

YOL_BEGIN_C

void ifthen_init(void) {
  // Makes and frees one object so that the class exists before the name is added. The name is
  // added on each call, so expr_init runs this under its once flag.
  if (!s_if_class) {
    void *x = box_obj_new(&s_if_class, if_setup);
    if (x) freeobject(static_cast<t_object *>(x));
  }
  objmaker_addmess(yol_method(if_new), "if", A_GIMME, 0);
}

YOL_END_C
