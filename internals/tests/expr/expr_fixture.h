// What the expression tests share: compiling raw text into an expression object, reading results,
// and the small "tabledata" object of the test support (table_double.h).
#ifndef YOL_TESTS_EXPR_FIXTURE_H
#define YOL_TESTS_EXPR_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "table_double.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_expr.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace exprtest {

inline void start() {
  objmaker_init();
  internals_init();
  expr_init();
}

// An expression object whose text is compiled directly (no box text in between), so that the
// lexer sees exactly the characters given.
class Expr {
 public:
  Expr() {
    t_atom a, types[9];
    atom_setlong(&a, 0);
    x_ = static_cast<t_expr *>(expr_new(1, &a, types));
  }
  ~Expr() {
    if (x_) freeobject(&x_->exp_ob);
  }
  Expr(const Expr &) = delete;
  Expr &operator=(const Expr &) = delete;

  // Clears the slots and compiles; true on success.
  bool compile(const char *text) {
    for (ex_ex &v : x_->exp_var) {
      v.ex_cont.v_word = 0;
      v.ex_type = 0;
    }
    return ex_new(x_, text) == 0;
  }
  // Evaluates the compiled nodes; false when the evaluation failed.
  bool eval(ex_ex *out) { return x_->exp_stack && ex_eval(x_, x_->exp_stack, out) != nullptr; }
  void set_int(int slot, t_atom_long v) { x_->exp_var[slot - 1].ex_cont.v_int = v; }
  void set_float(int slot, float v) { x_->exp_var[slot - 1].ex_cont.v_flt = v; }
  void set_sym(int slot, t_symbol *s) { x_->exp_var[slot - 1].ex_cont.v_sym = s; }
  t_expr *get() const { return x_; }

 private:
  t_expr *x_ = nullptr;
};

// The result as text: "i 3", "f 3.5", "s name", or "fail".
inline std::string show(bool ok, const ex_ex &r) {
  if (!ok) return "fail";
  char b[64];
  switch (r.ex_type) {
    case ET_INT:
      std::snprintf(b, sizeof b, "i %ld", static_cast<long>(r.ex_cont.v_int));
      break;
    case ET_FLT:
      std::snprintf(b, sizeof b, "f %g", static_cast<double>(r.ex_cont.v_flt));
      break;
    case ET_SYM:
      std::snprintf(b, sizeof b, "s %s", r.ex_cont.v_sym ? r.ex_cont.v_sym->s_name : "(none)");
      break;
    default:
      std::snprintf(b, sizeof b, "kind %ld", static_cast<long>(r.ex_type));
      break;
  }
  return b;
}

using yoltest::Table;

}  // namespace exprtest

#endif
