// Reads arbitrary bytes as the text of an "expr" or "if" box: the text into atoms as a box reads
// it, the object made from them, and numbers, a bang and a list sent to it. Whatever the text
// says, compiling must end with an object or a posted error, and evaluating must stay inside the
// object's nodes and slots.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_class.h"
#include "yol/ext_expr.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  if (size == 0 || size > 2048) return 0;
  std::vector<char> bytes(data + 1, data + size);
  char *text = bytes.data();
  t_atombuf *ab = nullptr;
  atombuf_text(&ab, &text, static_cast<t_atom_long>(bytes.size()));
  if (!ab) return 0;
  const bool is_if = data[0] & 1;
  t_object *x = static_cast<t_object *>(
      object_new_typed(CLASS_BOX, gensym(is_if ? "if" : "expr"), ab->a_argc, ab->a_argv));
  if (x) {
    t_atom in[3];
    atom_setlong(in, data[0] >> 1);
    atom_setfloat(in + 1, -2.5);
    atom_setsym(in + 2, gensym("x"));
    object_method_typed(x, gensym("int"), 1, in, nullptr);
    object_method_typed(x, gensym("float"), 1, in + 1, nullptr);
    object_method_typed(x, gensym("bang"), 0, nullptr, nullptr);
    object_method_typed(x, gensym("list"), 3, in, nullptr);
    freeobject(x);
  }
  // The expression interface on the same atoms.
  t_atom types[9];
  if (void *e = expr_new(ab->a_argc, ab->a_argv, types)) {
    t_atom in[2], out;
    atom_setlong(in, 4);
    atom_setfloat(in + 1, 0.f);
    expr_eval(e, 2, in, &out);
    freeobject(static_cast<t_object *>(e));
  }
  atombuf_free(ab);
  return 0;
}
