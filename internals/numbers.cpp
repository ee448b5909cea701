// Number storage, accumulation and chance: int, float, accum, abs, random and change.
//
// Every class is built the old way on its first construction (box_obj_new with its set-up
// function); numbers_init hands the constructors to the object maker under their typed names.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include "obj/selectorcall.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

// The buffer must hold ASSIST_STRING_MAX bytes. strncpy leaves a text that fills its limit without
// an end mark, so the last byte is written by hand.
void set_assist(char *dst, const char *text) {
  std::strncpy(dst, text, ASSIST_STRING_MAX - 1);
  dst[ASSIST_STRING_MAX - 1] = '\0';
}

// ---- int -------------------------------------------------------------------------------------------

struct t_intobj {
  t_object ob;
  t_atom_long value;
  t_outlet *out;
};

t_messlist *s_int_class = nullptr;

void *int_bang(t_intobj *x) { return outlet_int(x->out, x->value); }
void *int_int(t_intobj *x, t_atom_long n) {
  // Stored before it is sent, so a bang that comes back from the outlet repeats the new number and
  // not the previous one.
  x->value = n;
  return outlet_int(x->out, n);
}
// A float is truncated toward zero (NaN gives the most negative long, the ends saturate).
void *int_float(t_intobj *x, double f) { return int_int(x, atom_float_to_long(f)); }
// Serves both the right inlet and the "set" message: the number is kept for the next bang and
// nothing is sent.
void *int_set(t_intobj *x, t_atom_long n) {
  x->value = n;
  return nullptr;
}

// "send" name [value]: hands the stored value to the name's object through its "int" method.
void *int_send(t_intobj *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != A_SYM) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return nullptr;
  }
  // The receiver is whatever object is bound to the symbol at this moment; a name with nothing
  // bound to it is passed over silently.
  t_object *dest = static_cast<t_object *>(argv[0].a_w.w_sym->s_thing);
  if (!dest) return nullptr;
  // Only a long replaces the stored value. With a float or symbol in second place the argument is
  // ignored and the value already stored is sent.
  if (argc >= 2 && argv[1].a_type == A_LONG) x->value = argv[1].a_w.w_long;
  using IntFn = void *(*)(t_object *, t_atom_long);
  method fn = getfn(dest, ps_int);
  return selector_call<IntFn>(fn, dest, x->value);
}

// Shared by int and float, whose inlets have the same roles; the object itself is not used, so
// either type can be passed. A msg of 1 asks about an inlet, other values about the outlet.
void intfloat_assist(t_object *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1)
    set_assist(dst, arg == 0 ? " bang Outputs Value, int Sets and Outputs Value" : " Set Value Without Output");
  else
    set_assist(dst, " Value");
}

void int_setup(t_atom_long) {
  c_new(gensym("int"), nullptr, sizeof(t_intobj), 0, 0);
  c_addmess(yol_method(int_bang), ps_bang, 0);
  c_addmess(yol_method(int_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(int_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(int_set), ps_in1, A_LONG, 0);
  // The argument is optional here, so a bare "set" stores 0, whereas the right inlet above takes a
  // number.
  c_addmess(yol_method(int_set), ps_set, A_DEFLONG, 0);
  c_addmess(yol_method(int_send), gensym("send"), A_GIMME, 0);
  c_addmess(yol_method(intfloat_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void *int_new(t_atom_long value) {
  t_intobj *x = static_cast<t_intobj *>(box_obj_new(&s_int_class, int_setup));
  if (!x) return nullptr;
  x->value = value;
  intin(x, 1);
  x->out = static_cast<t_outlet *>(outlet_new(x, "int"));
  return x;
}

// ---- float -----------------------------------------------------------------------------------------

struct t_floatobj {
  t_object ob;
  double value;
  t_outlet *out;
};

t_messlist *s_float_class = nullptr;

void *float_bang(t_floatobj *x) { return outlet_float(x->out, x->value); }
void *float_float(t_floatobj *x, double f) {
  x->value = f;
  return outlet_float(x->out, f);
}
// Integers are widened and take the float path, so they are stored and sent as floats.
void *float_int(t_floatobj *x, t_atom_long n) { return float_float(x, static_cast<double>(n)); }
void *float_set(t_floatobj *x, double f) {
  x->value = f;
  return nullptr;
}

// "send" name [value]: dispatches "float" with the stored value to the name's object.
void *float_send(t_floatobj *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != A_SYM) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return nullptr;
  }
  t_object *dest = static_cast<t_object *>(argv[0].a_w.w_sym->s_thing);
  if (!dest) return nullptr;
  // The new value is stored before sending and stays after it. A long passes through single
  // precision, so 16777217 is stored as 16777216; a symbol leaves the value alone.
  if (argc >= 2) {
    if (argv[1].a_type == A_FLOAT)
      x->value = argv[1].a_w.w_float;
    else if (argv[1].a_type == A_LONG)
      x->value = static_cast<float>(argv[1].a_w.w_long);
  }
  t_atom a;
  atom_setfloat(&a, x->value);
  return typedmess(dest, ps_float, 1, &a);
}

void float_setup(t_atom_long) {
  c_new(gensym("float"), nullptr, sizeof(t_floatobj), 0, 0);
  c_addmess(yol_method(float_bang), ps_bang, 0);
  c_addmess(yol_method(float_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(float_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(float_set), ps_in1, A_FLOAT, 0);
  c_addmess(yol_method(float_set), ps_set, A_DEFFLOAT, 0);
  c_addmess(yol_method(float_send), gensym("send"), A_GIMME, 0);
  c_addmess(yol_method(intfloat_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void *float_new(double value) {
  t_floatobj *x = static_cast<t_floatobj *>(box_obj_new(&s_float_class, float_setup));
  if (!x) return nullptr;
  x->value = value;
  inlet4(x, x, "float", "in1");
  x->out = static_cast<t_outlet *>(outlet_new(x, "float"));
  return x;
}

// ---- accum -----------------------------------------------------------------------------------------

struct t_accum {
  t_object ob;
  // Kept as a double in both forms. In the integer form it can hold a fraction, which is rounded
  // only on output.
  double value;
  char isfloat;
  t_outlet *out;
};

t_messlist *s_accum_class = nullptr;

void *accum_bang(t_accum *x) {
  if (x->isfloat) return outlet_float(x->out, x->value);
  double v = x->value;
  // Rounds halves away from zero by adding 0.5 on the value's own side and then truncating: 2.5
  // gives 3 and -2.5 gives -3. The stored value is not rounded.
  return outlet_int(x->out, atom_float_to_long(v >= 0 ? v + 0.5 : v - 0.5));
}
void *accum_int(t_accum *x, t_atom_long n) {
  // The float form takes the integer through single precision, which is exact up to 16777216 in
  // size; the integer form keeps it as a double.
  x->value = x->isfloat ? static_cast<double>(static_cast<float>(n)) : static_cast<double>(n);
  return accum_bang(x);
}
void *accum_float(t_accum *x, double f) {
  // Stored with its fraction even in the integer form, unlike "set": a float 2.7 is kept as 2.7
  // and sent as 3, while "set 2.7" keeps 2 and sends nothing.
  x->value = f;
  return accum_bang(x);
}
void *accum_set(t_accum *x, double f) {
  x->value = x->isfloat ? f : static_cast<double>(atom_float_to_long(f));
  return nullptr;
}
void *accum_add(t_accum *x, double f) {
  // In the integer form the addend is truncated before it is added, so adding 2.7 to 10 gives 12.
  // Nothing is sent until a bang or a left inlet number.
  x->value += x->isfloat ? f : static_cast<double>(atom_float_to_long(f));
  return nullptr;
}
void *accum_mul(t_accum *x, double f) {
  // The factor is not truncated in either form. In the integer form 5 times 0.5 is kept as 2.5 and
  // a bang sends 3; a further factor of 2 gives 5, not 6.
  x->value *= f;
  return nullptr;
}

void accum_assist(t_object *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg != 1) {
    set_assist(dst, " Accumulator Output");
    return;
  }
  switch (arg) {
    case 0: set_assist(dst, " int Sets and Outputs Value, bang Outputs Value"); break;
    case 1: set_assist(dst, " Add Input to Current Value"); break;
    default: set_assist(dst, " Multiplies Current Value by Input"); break;
  }
}

void accum_setup(t_atom_long) {
  c_new(gensym("accum"), nullptr, sizeof(t_accum), 0, 0);
  c_addmess(yol_method(accum_bang), ps_bang, 0);
  c_addmess(yol_method(accum_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(accum_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(accum_set), ps_set, A_DEFFLOAT, 0);
  c_addmess(yol_method(accum_add), ps_in1, A_FLOAT, 0);
  c_addmess(yol_method(accum_mul), ps_in2, A_FLOAT, 0);
  c_addmess(yol_method(accum_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

// The type of the first argument fixes the form for the object's lifetime: a float makes the float
// form, a long or no argument the integer form. Another type is refused before an object is made,
// so there is nothing to free on that path.
void *accum_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  double start = 0;
  char isfloat = 0;
  if (argc >= 1) {
    if (argv[0].a_type == A_LONG) {
      start = static_cast<float>(argv[0].a_w.w_long);
    } else if (argv[0].a_type == A_FLOAT) {
      start = argv[0].a_w.w_float;
      isfloat = 1;
    } else {
      error("accum: bad input arg");
      return nullptr;
    }
  }
  t_accum *x = static_cast<t_accum *>(box_obj_new(&s_accum_class, accum_setup));
  if (!x) return nullptr;
  x->value = start;
  x->isfloat = isfloat;
  // Made from right to left: the multiplying inlet 2 first, then the adding inlet 1.
  inlet4(x, x, "float", "in2");
  inlet4(x, x, "float", "in1");
  x->out = static_cast<t_outlet *>(outlet_new(x, isfloat ? "float" : "int"));
  return x;
}

// ---- abs -------------------------------------------------------------------------------------------

struct t_absobj {
  t_object ob;
  char mode;  // 1 integer, 2 float
  t_outlet *out;
};

t_messlist *s_abs_class = nullptr;

// The most negative 32-bit number has no positive counterpart, so it is returned unchanged instead
// of being negated.
t_atom_long abs_long(t_atom_long n) { return n == INT32_MIN ? n : (n < 0 ? -n : n); }

void *abs_int(t_absobj *x, t_atom_long n) {
  if (x->mode == 2) return outlet_float(x->out, std::fabs(static_cast<double>(n)));
  return outlet_int(x->out, abs_long(n));
}
void *abs_float(t_absobj *x, double f) {
  if (x->mode == 2) return outlet_float(x->out, std::fabs(f));
  // Truncated first and made positive afterwards: -2.7 becomes -2 and then 2.
  return outlet_int(x->out, abs_long(atom_float_to_long(f)));
}

void abs_assist(t_object *, void *, t_atom_long msg, t_atom_long, char *dst) {
  set_assist(dst, msg == 1 ? " Input for Absolute Value" : " Absolute Value of Input");
}

void abs_setup(t_atom_long) {
  c_new(gensym("abs"), nullptr, sizeof(t_absobj), 0, 0);
  c_addmess(yol_method(abs_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(abs_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(abs_assist), ps_assist, A_CANT, 0);
}

void *abs_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_absobj *x = static_cast<t_absobj *>(box_obj_new(&s_abs_class, abs_setup));
  if (!x) return nullptr;
  // Only the type of the argument counts, not its value: a typed float gives float output, and
  // anything else, or nothing, gives integer output.
  x->mode = (argc >= 1 && argv[0].a_type == A_FLOAT) ? 2 : 1;
  x->out = static_cast<t_outlet *>(outlet_new(x, x->mode == 2 ? "float" : "int"));
  return x;
}

// ---- random ----------------------------------------------------------------------------------------

struct t_random {
  t_object ob;
  // Kept at 1 or more by random_range, which the constructor also uses, so a draw has at least the
  // result 0 to give.
  t_atom_long range;
  // The generator's running state, together with table and last. ran1s gets all three by address
  // at each draw, so they must be reset as one set by random_seed.
  t_atom_long seed;
  t_atom_long table[RAND_TABLE_SIZE];
  t_atom_long last;
  t_outlet *out;
};

t_messlist *s_random_class = nullptr;

// A seed other than 0 is stored with its sign turned, 5 as -5, and restarts the generator, so the
// same seed gives the same sequence again. A seed of 0 takes its start from the clock.
void random_seed(t_random *x, t_atom_long n) {
  if (n != 0) {
    // Negated without overflow: the most negative long has no positive counterpart.
    x->seed = n == INT32_MIN ? INT32_MAX : -n;
  } else {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // The mask keeps the low 31 bits, so ticks is not negative and the negation below cannot
    // overflow.
    t_atom_long ticks = static_cast<t_atom_long>(ms & 0x7FFFFFFF);
    t_atom_long s = -ticks;
    // A scratch table and a scratch last serve this one draw, whose negated result becomes the
    // seed; the object's own table is left for its first real draw.
    t_atom_long table[RAND_TABLE_SIZE];
    t_atom_long last = 0;
    x->seed = -ran1s(&s, table, &last);
  }
  x->last = 0;  // the next draw rebuilds the shuffle table
}

void *random_bang(t_random *x) {
  t_atom_long r = ran1s(&x->seed, x->table, &x->last);
  // Up to 32766 the draw is scaled: with range 10, a remainder of 32766 gives 327660 >> 15 = 9, so
  // the result stays below the range, and the largest product, 32766 * 32766, still fits 32 bits.
  // Larger ranges take the remainder instead: range 100000 with a draw of 250000 gives 50000.
  t_atom_long out = x->range <= 32766 ? (x->range * (r % 32767)) >> 15 : r % x->range;
  return outlet_int(x->out, out);
}
void *random_range(t_random *x, t_atom_long n) {
  // A range of 0 or less becomes 1, with which the draw yields 0. This also covers an object typed
  // without arguments, whose range arrives as 0.
  x->range = n < 1 ? 1 : n;
  return nullptr;
}
void *random_seedmess(t_random *x, t_atom_long n) {
  random_seed(x, n);
  return nullptr;
}

void random_assist(t_object *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1)
    set_assist(dst, arg == 0 ? " Causes Random Number Output" : " Set the Random Number Range");
  else
    set_assist(dst, " Random Number Output");
}

void random_setup(t_atom_long) {
  c_new(gensym("random"), nullptr, sizeof(t_random), 0, 0);
  c_addmess(yol_method(random_bang), ps_bang, 0);
  c_addmess(yol_method(random_range), ps_in1, A_LONG, 0);
  // The seed is optional: a bare "seed" arrives as 0 and reseeds from the clock.
  c_addmess(yol_method(random_seedmess), gensym("seed"), A_DEFLONG, 0);
  c_addmess(yol_method(random_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void *random_new(t_atom_long range, t_atom_long seed) {
  t_random *x = static_cast<t_random *>(box_obj_new(&s_random_class, random_setup));
  if (!x) return nullptr;
  random_range(x, range);
  random_seed(x, seed);
  intin(x, 1);
  x->out = static_cast<t_outlet *>(outlet_new(x, "int"));
  return x;
}

// ---- change ----------------------------------------------------------------------------------------

struct t_change {
  t_object ob;
  char mode;     // 0 any change, 1 decreases only, 2 increases only
  char nonzero;  // the last value was not zero
  char isfloat;
  // The last accepted value with its own type, long or float, against which the next input is
  // compared.
  t_atom last;
  t_outlet *out;
  t_outlet *up;    // 1 when the value became non-zero
  t_outlet *down;  // 1 when the value became zero
};

t_messlist *s_change_class = nullptr;

// Both sides are compared in single precision, so a long and a float can be matched with each
// other. Integers above 16777216 may fall together: 16777216 and 16777217 count as equal.
float change_value(const t_atom &a) {
  return a.a_type == A_FLOAT ? static_cast<float>(a.a_w.w_float) : static_cast<float>(a.a_w.w_long);
}
bool change_iszero(const t_atom &a) { return a.a_type == A_FLOAT ? a.a_w.w_float == 0 : a.a_w.w_long == 0; }

void *change_atom(t_change *x, const t_atom &next) {
  float was = change_value(x->last);
  float now = change_value(next);
  int dir = now > was ? 1 : (now < was ? -1 : 0);
  // Equal input ends here with nothing stored or sent. A NaN is neither greater nor smaller than
  // the last value, so it ends here as well.
  if (!dir) return nullptr;
  // Stored before anything is sent: if the output is fed back to the inlet, the repeat counts as
  // no change and the loop stops. It is also stored when the mode below sends nothing.
  x->last = next;
  bool wasnz = x->nonzero != 0;
  bool nownz = !change_iszero(next);
  x->nonzero = nownz ? 1 : 0;
  // The transition outlets fire before the main one and in every mode. Going from 5 to 0 sends 1
  // from down, going from 0 to 5 sends 1 from up, and going from 5 to 7 sends neither.
  if (wasnz && !nownz)
    outlet_int(x->down, 1);
  else if (!wasnz && nownz)
    outlet_int(x->up, 1);
  // Mode 0 repeats the value itself, the others send only a sign. In mode 2, starting from 0, the
  // inputs 5, 3, 4 send 1, nothing, 1, because the 3 was stored and the 4 is an increase over it.
  switch (x->mode) {
    case 0:
      if (next.a_type == A_FLOAT) return outlet_float(x->out, next.a_w.w_float);
      return outlet_int(x->out, next.a_w.w_long);
    case 2:
      if (dir > 0) return outlet_int(x->out, 1);
      return nullptr;
    default:
      if (dir < 0) return outlet_int(x->out, -1);
      return nullptr;
  }
}

// Without the float form a float is truncated before the comparison: 2.2 followed by 2.9 is 2 both
// times, and the second is not reported.
void change_store(t_change *x, t_atom *a, double f) {
  if (x->isfloat)
    atom_setfloat(a, f);
  else
    atom_setlong(a, atom_float_to_long(f));
}

void *change_int(t_change *x, t_atom_long n) {
  t_atom a;
  // Stays a long even in the float form, so an integer input that counts as a change leaves mode 0
  // as an integer.
  atom_setlong(&a, n);
  return change_atom(x, a);
}
void *change_float(t_change *x, double f) {
  t_atom a;
  change_store(x, &a, f);
  return change_atom(x, a);
}
// Replaces the value to compare with and sends nothing. A symbol or an empty message leaves it as
// it was.
void *change_set(t_change *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return nullptr;
  if (argv[0].a_type == A_LONG)
    atom_setlong(&x->last, argv[0].a_w.w_long);
  else if (argv[0].a_type == A_FLOAT)
    change_store(x, &x->last, argv[0].a_w.w_float);
  return nullptr;
}

// Only the symbols "+" and "-" choose a direction. A number, another symbol or no argument means
// any change, so a bare "mode" message goes back to that.
char change_modeof(t_atom_long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != A_SYM) return 0;
  const char *m = argv[0].a_w.w_sym->s_name;
  if (!std::strcmp(m, "+")) return 2;
  if (!std::strcmp(m, "-")) return 1;
  return 0;
}
void *change_mode(t_change *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  x->mode = change_modeof(argc, argv);
  return nullptr;
}

void change_assist(t_object *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1) {
    set_assist(dst, " Repeated to Output if Number Changes");
    return;
  }
  switch (arg) {
    case 0: set_assist(dst, " Number if it Changes"); break;
    case 1: set_assist(dst, " 1 for Logical Transition from 0 to Non-Zero"); break;
    default: set_assist(dst, " 1 for Logical Transition from Non-Zero to 0"); break;
  }
}

void change_setup(t_atom_long) {
  c_new(gensym("change"), nullptr, sizeof(t_change), 0, 0);
  c_addmess(yol_method(change_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(change_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(change_set), ps_set, A_GIMME, 0);
  c_addmess(yol_method(change_mode), gensym("mode"), A_GIMME, 0);
  c_addmess(yol_method(change_assist), ps_assist, A_CANT, 0);
}

void *change_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_change *x = static_cast<t_change *>(box_obj_new(&s_change_class, change_setup));
  if (!x) return nullptr;
  // Without a typed number the comparison starts from 0, so a first input of 0 is not reported.
  atom_setlong(&x->last, 0);
  if (argc >= 1 && (argv[0].a_type == A_LONG || argv[0].a_type == A_FLOAT)) {
    if (argv[0].a_type == A_FLOAT) {
      x->isfloat = 1;
      atom_setfloat(&x->last, argv[0].a_w.w_float);
    } else {
      atom_setlong(&x->last, argv[0].a_w.w_long);
    }
    // The leading number is taken off, so that change_modeof finds the sign in first place:
    // "change 5 +" starts from 5 in mode 2, and "change +" works as well.
    ++argv;
    --argc;
  }
  // Taken from the starting value so that the first transition is judged rightly: an object
  // started with 5 sends 1 from down when 0 comes in.
  x->nonzero = change_iszero(x->last) ? 0 : 1;
  x->mode = change_modeof(argc, argv);
  // Made from right to left, so out, made last, is outlet 0 in change_assist. It is given no type
  // because it sends both integers and floats.
  x->down = static_cast<t_outlet *>(outlet_new(x, "int"));
  x->up = static_cast<t_outlet *>(outlet_new(x, "int"));
  x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}

}  // namespace

YOL_BEGIN_C

void numbers_init(void) {
  // The short names "i" and "f" share the constructors of "int" and "float", so both spellings
  // make objects of the same class.
  objmaker_addmess(yol_method(int_new), "int", A_DEFLONG, 0);
  objmaker_addmess(yol_method(int_new), "i", A_DEFLONG, 0);
  objmaker_addmess(yol_method(float_new), "float", A_DEFFLOAT, 0);
  objmaker_addmess(yol_method(float_new), "f", A_DEFFLOAT, 0);
  objmaker_addmess(yol_method(change_new), "change", A_GIMME, 0);
  objmaker_addmess(yol_method(random_new), "random", A_DEFLONG, A_DEFLONG, 0);
  objmaker_addmess(yol_method(abs_new), "abs", A_GIMME, 0);
  objmaker_addmess(yol_method(accum_new), "accum", A_GIMME, 0);
}

YOL_END_C
