// Large binary patcher files for tests and benchmarks of the binary reader: messages of small
// numbers (one byte each in the file) to a named receiver, and that receiver, which adds up the
// numbers it gets.
#ifndef YOL_TESTSUPPORT_BINARY_NUMBERS_H
#define YOL_TESTSUPPORT_BINARY_NUMBERS_H

#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace yoltest {

// The bytes of a binary file of `messages` messages "receiver add 1 1 ... 1;" of `numbers` ones
// each.
inline std::string binary_numbers(const std::string &receiver, long messages, long numbers) {
  std::string bytes("\x02\x00\x00\x00", 4);
  bytes += '\x70' + receiver + '\0' + "\x71" "add" + '\0';
  const std::string ones(static_cast<size_t>(numbers), '\x51');
  for (long m = 0; m < messages; ++m) bytes += (m ? "\x70\x71" : "") + ones + "\xA0";
  return bytes;
}

// The sum of the numbers the adders got since it was last set.
inline t_atom_long &added() {
  static t_atom_long sum = 0;
  return sum;
}

// A new adder bound to the name (free it with freeobject after unbinding the name).
inline t_object *new_adder(const char *name) {
  static t_class *c = [] {
    t_class *k = class_new("yoltest_adder", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k,
                    yol_method(+[](t_object *, t_symbol *, t_atom_long argc, t_atom *argv) -> void * {
                      for (t_atom_long i = 0; i < argc; ++i) added() += atom_getlong(argv + i);
                      return nullptr;
                    }),
                    "anything", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_object *>(object_alloc(c));
  gensym(name)->s_thing = x;
  return x;
}

}  // namespace yoltest

#endif
