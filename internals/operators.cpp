// Arithmetic, comparison and logic operators: + - * / % > >= < <= == != & | && || << >>.
//
// Each operator has an integer class, and the arithmetic, modulo and comparison operators also
// have a float class, made when the typed argument is a float. Both classes of an operator carry
// the operator text as class name. The left inlet sets the left operand and computes, the right
// inlet only stores the right operand. All classes are built at start-up by operators_init.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <utility>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

enum Op : int { ADD, SUB, MUL, DIV, GT, GE, LT, LE, EQ, NE, BAND, BOR, LAND, LOR, MOD, SHL, SHR, OP_COUNT };

// In the order of the object maker's table.
constexpr const char *kOpNames[OP_COUNT] = {"+",  "-",  "*", "/",  ">",  ">=", "<",  "<=", "==",
                                            "!=", "&",  "|", "&&", "||", "%",  "<<", ">>"};

constexpr bool has_float_form(int op) { return op <= NE || op == MOD; }
constexpr bool float_outputs_int(int op) { return op >= GT && op <= NE; }

struct t_iop {
  t_object ob;
  int32_t left;
  int32_t right;
  t_outlet *out;
};

struct t_fop {
  t_object ob;
  double left;
  double right;  // "/": the reciprocal of the right operand
  t_outlet *out;
};

t_messlist *s_int_class[OP_COUNT] = {};
t_messlist *s_float_class[OP_COUNT] = {};

// ---- results -----------------------------------------------------------------------------------------

// Arithmetic wraps around at 32 bits; the divisor is never 0 (it is stored as 1).
template <int OP>
inline int32_t icompute(int32_t l, int32_t r) {
  const uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
  if constexpr (OP == ADD) return static_cast<int32_t>(ul + ur);
  else if constexpr (OP == SUB) return static_cast<int32_t>(ul - ur);
  else if constexpr (OP == MUL) return static_cast<int32_t>(ul * ur);
  else if constexpr (OP == DIV) return (r == -1) ? static_cast<int32_t>(0u - ul) : l / r;  // INT32_MIN / -1 wraps
  else if constexpr (OP == MOD) return (r == -1) ? 0 : l % r;
  else if constexpr (OP == GT) return l > r;
  else if constexpr (OP == GE) return l >= r;
  else if constexpr (OP == LT) return l < r;
  else if constexpr (OP == LE) return l <= r;
  else if constexpr (OP == EQ) return l == r;
  else if constexpr (OP == NE) return l != r;
  else if constexpr (OP == BAND) return l & r;
  else if constexpr (OP == BOR) return l | r;
  else if constexpr (OP == LAND) return (l != 0) && (r != 0);
  else if constexpr (OP == LOR) return (l != 0) || (r != 0);
  else if constexpr (OP == SHL) {
    const uint32_t n = ur & 63u;
    return n >= 32 ? 0 : static_cast<int32_t>(ul << n);
  } else {
    const uint32_t n = ur & 63u;
    return n >= 32 ? (l < 0 ? -1 : 0) : (l >> n);
  }
}

template <int OP>
inline double fcompute(double l, double r) {
  if constexpr (OP == ADD) return l + r;
  else if constexpr (OP == SUB) return l - r;
  else if constexpr (OP == MUL) return l * r;
  else if constexpr (OP == DIV) return l * r;  // r holds the reciprocal
  else if constexpr (OP == MOD) return std::fmod(l, r);
  else if constexpr (OP == GT) return l > r;
  else if constexpr (OP == GE) return l >= r;
  else if constexpr (OP == LT) return l < r;
  else if constexpr (OP == LE) return l <= r;
  else if constexpr (OP == EQ) return l == r;
  else return l != r;
}

// ---- integer classes ---------------------------------------------------------------------------------

template <int OP>
void *iop_bang(t_iop *x) {
  return outlet_int(x->out, icompute<OP>(x->left, x->right));
}
template <int OP>
void *iop_int(t_iop *x, t_atom_long n) {
  x->left = n;
  return outlet_int(x->out, icompute<OP>(x->left, x->right));
}
// Floats truncate toward zero (the ends saturate, NaN gives the most negative long).
template <int OP>
void *iop_float(t_iop *x, double f) {
  return iop_int<OP>(x, atom_float_to_long(f));
}
void *iop_set(t_iop *x, t_atom_long n) {
  x->left = n;
  return nullptr;
}
void *iop_in1(t_iop *x, t_atom_long n) {
  x->right = n;
  return nullptr;
}
// "/" and "%": a divisor of 0 is stored as 1.
void *iop_in1_nonzero(t_iop *x, t_atom_long n) {
  x->right = n ? n : 1;
  return nullptr;
}

// ---- float classes -----------------------------------------------------------------------------------

template <int OP>
void *fop_out(t_fop *x) {
  const double r = fcompute<OP>(x->left, x->right);
  if constexpr (float_outputs_int(OP)) return outlet_int(x->out, static_cast<t_atom_long>(r));
  else return outlet_float(x->out, r);
}
template <int OP>
void *fop_float(t_fop *x, double f) {
  x->left = f;
  return fop_out<OP>(x);
}
template <int OP>
void *fop_int(t_fop *x, t_atom_long n) {
  return fop_float<OP>(x, static_cast<double>(n));
}
void *fop_set(t_fop *x, double f) {
  x->left = f;
  return nullptr;
}
void *fop_ft1(t_fop *x, double f) {
  x->right = f;
  return nullptr;
}
void *fop_ft1_recip(t_fop *x, double f) {
  x->right = 1.0 / f;
  return nullptr;
}

// ---- shared methods ----------------------------------------------------------------------------------

// Writes the operator's name: the first word of the text of the box holding the object. The class
// name is the operator text, and every box that makes an operator is typed with that word.
// Answers 0, or -1 when there is no box or no text.
void *op_opname(t_object *x, char *buf) {
  void *const failed = reinterpret_cast<void *>(static_cast<t_ptr_int>(-1));
  if (!buf) return failed;
  buf[0] = '\0';
  t_object *box = nullptr;
  if (object_obex_lookup(x, gensym("#B"), &box) != YOL_ERR_NONE || !box) return failed;
  t_symbol *name = object_classname(x);
  if (!name || !name->s_name[0]) return failed;
  std::strncpy(buf, name->s_name, ASSIST_STRING_MAX - 1);
  buf[ASSIST_STRING_MAX - 1] = '\0';
  return nullptr;
}

void op_assist(t_object *x, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (!dst) return;
  const char *text = nullptr;
  char buf[ASSIST_STRING_MAX];
  if (msg == 1) {
    text = arg == 0 ? "Set Left Operand, Trigger the Calculation" : "Set Right Operand";
  } else {
    t_symbol *name = object_classname(x);
    if (name && name->s_name[0]) {
      std::snprintf(buf, sizeof buf, "Result = Left %s Right", name->s_name);
      text = buf;
    } else {
      text = "Result";
    }
  }
  std::strncpy(dst, text, ASSIST_STRING_MAX - 1);
  dst[ASSIST_STRING_MAX - 1] = '\0';
}

// ---- class set-up ------------------------------------------------------------------------------------

template <int OP>
void iop_setup(t_atom_long) {
  c_new(gensym(kOpNames[OP]), nullptr, sizeof(t_iop), 0, 0);
  c_addmess(yol_method(iop_int<OP>), ps_int, A_LONG, 0);
  c_addmess(yol_method(iop_bang<OP>), ps_bang, 0);
  c_addmess(yol_method(iop_set), ps_set, A_LONG, 0);
  c_addmess(yol_method(iop_float<OP>), ps_float, A_FLOAT, 0);
  c_addmess((OP == DIV || OP == MOD) ? yol_method(iop_in1_nonzero) : yol_method(iop_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(op_assist), ps_assist, A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
  c_addmess(yol_method(op_opname), gensym("opname"), A_CANT, 0);
}

template <int OP>
void fop_setup(t_atom_long) {
  if constexpr (has_float_form(OP)) {
    c_new(gensym(kOpNames[OP]), nullptr, sizeof(t_fop), 0, 0);
    c_addmess(yol_method(fop_int<OP>), ps_int, A_LONG, 0);
    c_addmess(yol_method(fop_out<OP>), ps_bang, 0);
    c_addmess(yol_method(fop_set), ps_set, A_FLOAT, 0);
    c_addmess(yol_method(fop_float<OP>), ps_float, A_FLOAT, 0);
    c_addmess(OP == DIV ? yol_method(fop_ft1_recip) : yol_method(fop_ft1), ps_ft1, A_FLOAT, 0);
    c_addmess(yol_method(op_assist), ps_assist, A_CANT, 0);
    c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
    c_addmess(yol_method(op_opname), gensym("opname"), A_CANT, 0);
  }
}

using SetupFn = void (*)(t_atom_long);

template <std::size_t... I>
constexpr auto make_setups(std::index_sequence<I...>, bool flt) {
  struct Table {
    SetupFn fn[OP_COUNT];
  };
  return flt ? Table{{fop_setup<static_cast<int>(I)>...}} : Table{{iop_setup<static_cast<int>(I)>...}};
}
constexpr auto kIntSetups = make_setups(std::make_index_sequence<OP_COUNT>{}, false);
constexpr auto kFloatSetups = make_setups(std::make_index_sequence<OP_COUNT>{}, true);

int op_index(t_symbol *s) {
  if (!s) return -1;
  for (int i = 0; i < OP_COUNT; ++i)
    if (std::strcmp(s->s_name, kOpNames[i]) == 0) return i;
  return -1;
}

// The one constructor of every operator name: the typed name picks the operator, the first
// argument the form (integer unless it is a float) and the right operand.
void *op_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  const int op = op_index(s);
  if (op < 0) return nullptr;
  const bool isfloat = argc > 0 && argv[0].a_type == A_FLOAT;
  if (isfloat) {
    if (!has_float_form(op)) {
      object_error(static_cast<t_object *>(gensym("#B")->s_thing), "int only");
      return nullptr;
    }
    t_fop *x = static_cast<t_fop *>(box_obj_new(&s_float_class[op], kFloatSetups.fn[op]));
    if (!x) return nullptr;
    const double r = argv[0].a_w.w_float;
    x->left = 0.0;
    x->right = op == DIV ? 1.0 / r : r;
    floatin(x, 1);
    x->out = static_cast<t_outlet *>(outlet_new(x, float_outputs_int(op) ? "int" : "float"));
    return x;
  }
  t_iop *x = static_cast<t_iop *>(box_obj_new(&s_int_class[op], kIntSetups.fn[op]));
  if (!x) return nullptr;
  t_atom_long r = (argc > 0 && argv[0].a_type == A_LONG) ? argv[0].a_w.w_long : 0;
  if ((op == DIV || op == MOD) && r == 0) r = 1;
  x->left = 0;
  x->right = r;
  intin(x, 1);
  x->out = static_cast<t_outlet *>(outlet_new(x, "int"));
  return x;
}

// Builds a class now (through a first instance, freed at once).
void build_class(t_messlist **ident, SetupFn fn) {
  if (*ident) return;
  void *x = box_obj_new(ident, fn);
  if (x) freeobject(static_cast<t_object *>(x));
}

}  // namespace

YOL_BEGIN_C

void operators_init(void) {
  for (int op = 0; op < OP_COUNT; ++op) build_class(&s_int_class[op], kIntSetups.fn[op]);
  for (int op = 0; op < OP_COUNT; ++op)
    if (has_float_form(op)) build_class(&s_float_class[op], kFloatSetups.fn[op]);
  for (int op = 0; op < OP_COUNT; ++op) objmaker_addmess(yol_method(op_new), kOpNames[op], A_GIMME, 0);
}

YOL_END_C
