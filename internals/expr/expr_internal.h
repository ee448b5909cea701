// The expression module's private parts: operators, the function table and the evaluator's
// helpers shared by the language, the functions and the objects.
#ifndef YOL_EXPR_INTERNAL_H
#define YOL_EXPR_INTERNAL_H

#include "yol/ext_expr.h"

YOL_BEGIN_C

// Operator numbers (low 16 bits of a packed operator).
enum e_ex_op {
  OP_SEMI = 1,
  OP_COMMA = 2,
  OP_LOR = 3,
  OP_LAND = 4,
  OP_OR = 5,
  OP_XOR = 6,
  OP_AND = 7,
  OP_NE = 8,
  OP_EQ = 9,
  OP_GE = 10,
  OP_GT = 11,
  OP_LE = 12,
  OP_LT = 13,
  OP_SR = 14,
  OP_SL = 15,
  OP_SUB = 16,
  OP_ADD = 17,
  OP_MOD = 18,
  OP_DIV = 19,
  OP_MUL = 20,
  OP_NEG = 21,
  OP_NOT = 22,   // "~"
  OP_LNOT = 23,  // "!"
  OP_RB = 24,
  OP_LB = 25,
  OP_RP = 26,
  OP_LP = 27
};

// A function of the function table: argument count, evaluated arguments (kinds 1, 2, 7), result.
typedef void (*t_ex_funcfn)(t_expr *e, t_atom_long argc, const ex_ex *argv, ex_ex *result);

typedef struct ex_func {
  const char *f_name;  // null ends the table
  t_ex_funcfn f_func;
  t_atom_long f_argc;
} t_ex_func;

// The function table, in its fixed order, ended by a row without a name.
extern const t_ex_func g_ex_funcs[];
// The row of that exact name, or null.
const t_ex_func *ex_findfunc(const char *name);

// Posts an error of the expression's owner, formatted into 256 characters.
void ex_error(t_expr *e, const char *fmt, ...) YOL_PRINTF(2, 3);

// Reads table name at index into *result: 0, or -1 after posting the error (the result then the
// integer 0).
t_atom_long ex_tableread(t_expr *e, t_symbol *name, const ex_ex *index, ex_ex *result);

// Truncates a float toward zero (NaN gives the most negative long, the ends saturate).
t_atom_long ex_ftoi(float f);
// A value of kind 1 or 7 as an integer (a symbol by its identity).
t_atom_long ex_ival(const ex_ex *v);

// The "expr" class (built on first use); the "if" class and its maker entry.
void expr_class_build(void);
void ifthen_init(void);

YOL_END_C

// Results and arguments of the evaluator and the functions.
namespace exv {
inline void set_int(ex_ex *r, t_atom_long v) {
  r->ex_cont.v_word = 0;
  r->ex_cont.v_int = v;
  r->ex_type = ET_INT;
}
inline void set_flt(ex_ex *r, float v) {
  r->ex_cont.v_word = 0;
  r->ex_cont.v_flt = v;
  r->ex_type = ET_FLT;
}
inline bool isflt(const ex_ex *v) { return v->ex_type == ET_FLT; }
inline float fval(const ex_ex *v) { return isflt(v) ? v->ex_cont.v_flt : static_cast<float>(ex_ival(v)); }
// A truncated argument.
inline t_atom_long tval(const ex_ex *v) { return isflt(v) ? ex_ftoi(v->ex_cont.v_flt) : ex_ival(v); }
}  // namespace exv

// Adds the messages of extra inlet n of an expression object: "in<n>" (long) to in, "ft<n>" (float)
// to ft and "sm<n>" (list of atoms) to sm.
void ex_add_slot_messages(int n, method in, method ft, method sm);

#endif
