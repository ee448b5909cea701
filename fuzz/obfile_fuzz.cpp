// Reads arbitrary bytes as a file read and written through the file object ("obfile"), as a patcher's
// messages do: the first byte gives the length of a script of (message, argument) byte pairs, the
// rest of the input is the file. The script's messages read bytes, characters, strings, lines and
// numbers of every width in either byte order, move the position (also before the start and past
// the end), cut or grow the file, write, and close and open it again. Every read must stay inside
// the file and answer no more than the file holds from the position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_fileobj.h"
#include "yol/ext_path.h"

namespace {

const char *const kReads[] = {"readbytes", "readchars", "readstring", "readline", "readint16",
                              "readint32", "readfloat32", "readfloat64"};
const char *const kWrites[] = {"writebytes", "writechars", "writestring", "writeline",
                               "writeint16", "writeint32", "writefloat32", "writefloat64"};
const int kWidths[] = {1, 1, 1, 1, 2, 4, 4, 8};

t_atom_long long_attr(t_object *x, const char *name) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  t_atom_long v = -1;
  if (object_attr_getvalueof(x, gensym(name), &n, &av) == 0 && n > 0) v = atom_getlong(av);
  if (av) sysmem_freeptr(av);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  static const fuzzsupport::ScratchFolder folder("obfile");
  static const std::string file = folder.at("f.bin");
  if (size == 0) return 0;
  const size_t steps = data[0] % 32;
  const size_t script = 1 + 2 * steps < size ? 1 + 2 * steps : size;
  folder.write("f.bin", data + script, size - script);

  t_atom args[2];
  atom_setsym(args, gensym(file.c_str()));
  atom_setsym(args + 1, gensym(steps & 1 ? "readwrite" : "read"));
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("obfile"), 2, args));
  if (!x) return 0;
  for (size_t i = 1; i + 1 < script; i += 2) {
    const uint8_t op = data[i], arg = data[i + 1];
    const int kind = op % 8;
    t_atom a, rv;
    atom_setlong(&rv, -1);
    switch (op / 8 % 6) {
      case 0: {  // a read of arg items
        const t_atom_long before = long_attr(x, "position"), eof = long_attr(x, "eof");
        atom_setlong(&a, arg == 255 ? t_atom_long{0x7fffffff} : t_atom_long{arg} - 8);
        object_method_typed(x, gensym(kReads[kind]), 1, &a, &rv);
        if (atom_gettype(&rv) == A_OBJ) {
          auto *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
          const t_atom_long n = atomarray_getsize(arr);
          if (before >= 0 && eof >= 0 && n * kWidths[kind] > (eof > before ? eof - before : 0)) std::abort();
          object_free(arr);
        }
        break;
      }
      case 1:  // a position before the start, inside or past the end
        atom_setlong(&a, t_atom_long{arg} * 7 - 100);
        object_attr_setvalueof(x, gensym("position"), 1, &a);
        break;
      case 2: {  // a write of arg items
        t_atom items[4];
        for (int k = 0; k < 4; ++k) atom_setlong(items + k, arg + k);
        object_method_typed(x, gensym(kWrites[kind]), 1 + arg % 4, items, &rv);
        break;
      }
      case 3:
        atom_setsym(&a, gensym(kind & 1 ? "big" : kind & 2 ? "little" : "native"));
        object_attr_setvalueof(x, gensym("byteorder"), 1, &a);
        atom_setsym(&a, gensym(kind & 4 ? "dos" : "mac"));
        object_attr_setvalueof(x, gensym("linebreak"), 1, &a);
        break;
      case 4:  // the file cut or grown
        atom_setlong(&a, t_atom_long{arg} - 16);
        object_attr_setvalueof(x, gensym("eof"), 1, &a);
        break;
      default:
        object_method_typed(x, gensym(kind & 1 ? "open" : "close"), 0, nullptr, &rv);
        break;
    }
  }
  object_free(x);
  return 0;
}
