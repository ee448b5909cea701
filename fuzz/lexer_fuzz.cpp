// Reads arbitrary bytes as message text under both rule sets, with token buffers large and small:
// every call must stay inside its buffers, advance through the text, and give atoms of the lexer's
// types. Under the current rules a token read inside a long text must be the atom its bytes make
// alone as a short text, and reading many atoms in one call (or into the array atom_setparse makes)
// must give the atoms read one at a time.
// The atoms are then printed back with the bounded text calls, which must stay within the room
// they are given.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/kernel_init.h"
#include "obj/lexer_internal.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"

namespace {

bool lexer_type(short t) {
  return t == A_LONG || t == A_FLOAT || t == A_SYM || t == A_SEMI || t == A_COMMA || t == A_DOLLAR ||
         t == A_DOLLSYM;
}

bool same_atom(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  if (a.a_type == A_FLOAT) return std::memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof a.a_w.w_float) == 0;
  if (a.a_type == A_LONG || a.a_type == A_DOLLAR) return a.a_w.w_long == b.a_w.w_long;
  if (a.a_type == A_SYM || a.a_type == A_DOLLSYM) return a.a_w.w_sym == b.a_w.w_sym;
  return true;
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
  std::vector<char> alone(tokensize);
  for (t_ptr_size from = pos; readatom_bounded(token.data(), token.size(), text, &pos, length, &a);
       from = pos) {
    if (pos > length) std::abort();
    if (!lexer_type(a.a_type)) std::abort();
    if (strlen(token.data()) >= tokensize) std::abort();
    if (!old && pos - from < 16) {
      t_ptr_size at = 0;
      t_atom b;
      if (!readatom_bounded(alone.data(), alone.size(), text + from, &at, pos - from, &b) || !same_atom(a, b))
        std::abort();
    }
    atoms.push_back(a);
    if (atoms.size() > length + 1) std::abort();  // no progress
  }
  if (pos > length) std::abort();

  // The same atoms, a few at a time.
  const t_atom_long step = 1 + static_cast<t_atom_long>(size % 5);
  std::vector<t_atom> many(atoms.size() + static_cast<size_t>(step));
  t_ptr_size at = 0;
  size_t got = 0;
  for (t_atom_long n;
       (n = readatoms_bounded(token.data(), token.size(), text, &at, length, many.data() + got, step)) > 0;) {
    got += static_cast<size_t>(n);
    if (got > atoms.size()) std::abort();
    if (n < step) break;
  }
  if (got != atoms.size() || at != pos) std::abort();
  for (size_t i = 0; i < got; ++i)
    if (!same_atom(atoms[i], many[i])) std::abort();

  // The same bytes as a NUL-terminated text, into a small array.
  std::string ctext(text, length);
  t_atom few[4];
  t_atom_long n = 0;
  strtoatoms_bounded(ctext.c_str(), &n, few, 4);
  if (n < 0 || n > 4) std::abort();
  // And into the array atom_setparse makes (growing past its first small array): the same atoms.
  if (tokensize == ATOM_TOKEN_SIZE && !std::memchr(text, 0, length)) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, ctext.c_str()) != YOL_ERR_NONE) std::abort();
    if (static_cast<size_t>(ac) != atoms.size()) std::abort();
    for (t_atom_long i = 0; i < ac; ++i)
      if (!same_atom(atoms[static_cast<size_t>(i)], av[i])) std::abort();
    if (av) sysmem_freeptr(av);
  }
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
