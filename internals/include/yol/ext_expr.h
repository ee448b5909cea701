// The expression language and the objects built on it: "expr" (an expression over its inlets) and
// "if" (a condition that picks one of two stored messages).
//
// An expression is compiled once from text into a flat array of nodes in prefix order and then
// evaluated any number of times against nine input slots:
//
//   t_atom types[9];
//   t_atom in[2], out;
//   t_object *e = expr_new(argc, argv, types);   // e.g. the atoms of "$i1 * 3 + $f2 / 2."
//   atom_setlong(in, 4); atom_setfloat(in + 1, 1.f);
//   if (e && expr_eval(e, 2, in, &out)) ...      // out: the long or float result
//   freeobject(e);
//
// Evaluation allocates nothing and takes no lock; compiling runs on the main thread.
#ifndef YOL_EXT_EXPR_H
#define YOL_EXT_EXPR_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Node kinds (also the kinds of tokens, slots and results). The numbers appear in diagnostics.
enum e_ex_type {
  ET_END = 0,   // end of the expression (or of the part being parsed)
  ET_INT = 1,   // integer constant
  ET_FLT = 2,   // float constant
  ET_OP = 3,    // operator (packed: level << 16 | number)
  ET_STR = 4,   // name, between lexing and matching only
  ET_TBL = 5,   // table (its name as a symbol)
  ET_FUNC = 6,  // function (a row of the function table)
  ET_SYM = 7,   // symbol constant
  ET_VSYM = 8,  // quoted symbol inlet ("$s1")
  ET_LP = 9,    // parenthesis group (refers to its closing token)
  ET_LB = 16,   // bracket group (refers to its closing token)
  ET_II = 17,   // integer inlet $i
  ET_FI = 18,   // float inlet $f
  ET_SI = 19,   // symbol inlet $s
  ET_VI = 20    // inlet written $~
};

struct ex_func;

// A node, token, slot value or result: a value word and its kind.
typedef struct ex_ex {
  union {
    t_atom_long v_int;             // ET_INT; the inlet index (0-8) of inlet kinds
    t_atom_float v_flt;            // ET_FLT
    t_symbol *v_sym;               // ET_SYM, ET_TBL
    const struct ex_func *v_func;  // ET_FUNC
    struct ex_ex *v_ptr;           // ET_LP, ET_LB: the closing token
    char *v_str;                   // ET_STR: the name's text
    t_ptr_int v_word;              // the whole word
  } ex_cont;
  t_atom_ulong ex_type;
} ex_ex;

enum { EXPR_MAX_VARS = 9 };

// The record of class "expr".
typedef struct expr {
  t_object exp_ob;
  void *exp_outlet;              // the result outlet (none when made by expr_new)
  ex_ex *exp_stack;              // the compiled nodes (owned), ending with an end node
  ex_ex exp_var[EXPR_MAX_VARS];  // the nine slots; kind set by the compiler, value by the owner
  ex_ex exp_res;                 // the last result
} t_expr;

// ---- Compiling and evaluating -------------------------------------------------------------------

// Compiles the text into e's node array: 0, or 1 after posting the error (e then has no nodes).
// Sets the kinds of the slots the text names. Main thread.
t_atom_long ex_new(t_expr *e, const char *text);
// Evaluates the subtree that starts at node into *result; answers the node after the subtree, or
// null when the evaluation failed (the error posted).
ex_ex *ex_eval(t_expr *e, ex_ex *node, ex_ex *result);
// Posts the tokens or nodes from node up to the next end node on one console line.
void ex_print(t_expr *e, const ex_ex *node);

// ---- The expression interface ---------------------------------------------------------------------

// Compiles the atoms into an "expr" object without inlets or outlet; sets the type of each of the
// nine atoms of types to its slot's kind (0 not named, 1 integer, 2 float, 3 symbol, 4 "$~").
// Null after posting "bad expression <text>". Free the object with freeobject.
void *expr_new(t_atom_long argc, t_atom *argv, t_atom *types);
// Stores the atoms into slots 1 ... 9 (missing ones 0), evaluates and writes the result: 1, or 0
// when x is no "expr" object or the evaluation failed.
t_atom_long expr_eval(void *x, t_atom_long argc, t_atom *argv, t_atom *result);
// Stores an atom into a slot (with check: only into a slot of its own kind): 1, or 0 (slot kept).
t_atom_long atoex(const t_atom *a, ex_ex *slot, t_atom_long check);
// Writes a slot or result as an atom: 1, or 0 for an empty or unknown kind.
t_atom_long extoa(const ex_ex *slot, t_atom *a);

// Registers the classes "expr" and "if" and adds their names to the object maker (once).
void expr_init(void);

YOL_END_C

#endif
