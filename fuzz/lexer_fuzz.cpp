// Reads arbitrary bytes as message text under both rule sets, with token buffers large and small:
// every call must stay inside its buffers, advance through the text, and give atoms of the lexer's
// types. The atoms are then printed back with the bounded text calls, which must stay within the
// room they are given.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/kernel_init.h"
#include "obj/lexer_internal.h"

namespace {

bool lexer_type(short t) {
  return t == A_LONG || t == A_FLOAT || t == A_SYM || t == A_SEMI || t == A_COMMA || t == A_DOLLAR ||
         t == A_DOLLSYM;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), true);
  (void)started;
  if (size == 0) return 0;
  const bool old = data[0] & 1;
  const t_ptr_size tokensize = (data[0] & 2) ? 1 + (data[0] >> 2) : ATOM_TOKEN_SIZE;
  const char *text = reinterpret_cast<const char *>(data + 1);
  const t_ptr_size length = size - 1;

  t_atom_long prev = cmdlex_setoldreadatom(old);
  std::vector<char> token(tokensize);
  std::vector<t_atom> atoms;
  t_ptr_size pos = 0;
  t_atom a;
  while (readatom_bounded(token.data(), token.size(), text, &pos, length, &a)) {
    if (pos > length) std::abort();
    if (!lexer_type(a.a_type)) std::abort();
    if (strlen(token.data()) >= tokensize) std::abort();
    atoms.push_back(a);
    if (atoms.size() > length + 1) std::abort();  // no progress
  }
  if (pos > length) std::abort();

  // The same bytes as a NUL-terminated text, into a small array.
  std::string ctext(text, length);
  t_atom few[4];
  t_atom_long n = 0;
  strtoatoms_bounded(ctext.c_str(), &n, few, 4);
  if (n < 0 || n > 4) std::abort();
  cmdlex_setoldreadatom(prev);

  // Texts of what was read, into a buffer whose size comes from the input.
  const t_ptr_size room = 1 + (size % 64);
  std::vector<char> out(room + 1, 'X');
  t_ptr_size whole = atoms_totext_bounded(out.data(), room, static_cast<t_atom_long>(atoms.size()), atoms.data());
  if (out[room] != 'X' || strlen(out.data()) >= room) std::abort();
  if (whole < room && strlen(out.data()) != whole) std::abort();
  for (const t_atom &x : atoms) {
    char one[8];
    atom_string_bounded(&x, one, sizeof one);
    atomprint_bounded(&x, one, sizeof one);
    t_atom y = x;
    atom_replacearg(&y, static_cast<t_atom_long>(atoms.size()), atoms.data(), '$', 1, 1);
  }
  return 0;
}
