// Atom buffers: the atoms of a box's text in one block (count, then the atoms).
#include "yol/ext_atombuf.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "obj/lexer_internal.h"
#include "obj/mess_internal.h"

#include "obj/binbuf_internal.h"
#include "yol/ext_binbuf.h"

namespace {

// Bytes in front of the first atom. Block sizes are built from this offset, so they do not depend
// on the length a_argv is declared with.
constexpr t_ptr_size kHeader = offsetof(t_atombuf, a_argv);

// A negative n counts as 0. The atoms are uninitialised although a_argc already says n, so the
// caller must fill them all or lower a_argc.
t_atombuf *alloc_buf(t_atom_long n) {
  if (n < 0) n = 0;
  auto *ab = static_cast<t_atombuf *>(sysmem_newptr(kHeader + sizeof(t_atom) * static_cast<t_ptr_size>(n)));
  if (ab) ab->a_argc = n;
  return ab;
}

// Gives 0 for a null buffer or a negative count; a result above 0 therefore also proves that ab
// may be dereferenced.
t_atom_long count_of(const t_atombuf *ab) { return ab && ab->a_argc > 0 ? ab->a_argc : 0; }

// ---- Conversion of typed atoms (semicolons, commas, dollars, escaping) -------------------------

std::string unslash(const char *s) {
  std::string out;
  for (; *s; ++s) {
    // The backslash goes and the character after it stays, whatever it is: a\,b becomes a,b and a
    // doubled backslash becomes one. A lone backslash at the end is dropped.
    if (*s == '\\') {
      if (!s[1]) break;
      ++s;
    }
    out += *s;
  }
  return out;
}

bool is_digit19(char c) { return c >= '1' && c <= '9'; }

// Rewrites a symbol atom into the type its spelling stands for; other types pass untouched. An
// escaped \; starts with a backslash, so it misses the separator tests and ends as the plain
// symbol ";". A second pass would turn that symbol into A_SEMI, so each atom should be converted
// only once.
void convert_atom(t_atom *a) {
  if (a->a_type != A_SYM || !a->a_w.w_sym) return;
  const char *t = a->a_w.w_sym->s_name;
  if (t[0] == ';') {
    a->a_type = A_SEMI;
    a->a_w.w_long = 0;
    return;
  }
  if (t[0] == ',') {
    a->a_type = A_COMMA;
    a->a_w.w_long = 0;
    return;
  }
  // $1 becomes A_DOLLAR with the value 1, and $1foo becomes A_DOLLSYM with the symbol 1foo, the
  // dollar sign left out. $12 fits neither form and stays a symbol.
  if (t[0] == '$' && is_digit19(t[1])) {
    if (t[2] == '\0') {
      a->a_type = A_DOLLAR;
      a->a_w.w_long = t[1] - '0';
      return;
    }
    if (!is_digit19(t[2])) {
      a->a_type = A_DOLLSYM;
      a->a_w.w_sym = gensym(unslash(t + 1).c_str());
      return;
    }
  }
  // Symbols without a backslash keep their pointer and skip the symbol table lookup.
  if (std::strchr(t, '\\')) a->a_w.w_sym = gensym(unslash(t).c_str());
}

// ---- Text form (the binbuf text writer, so box text and binbufs format atoms alike) -----------

// Appends the text of atom i, with the separator in front of it, to out.
void atom_text_at(t_atom_long i, const t_atom *argv, std::string &out) {
  const t_atom *a = argv + i;
  // The first atom has no predecessor, so 0 is passed as the type before it.
  if (binbuf_blankbefore(i > 0 ? argv[i - 1].a_type : 0, a->a_type)) out += ' ';
  const size_t at = out.size();
  // Writes straight into the string with room for 64 characters. The answer is the full length: a
  // text of 10 trims the string to at + 10, while one of 100 grows it to at + 100 and is written a
  // second time.
  out.resize(at + 64);
  t_ptr_size n = binbuf_atomtext(a, out.data() + at, 64);
  out.resize(at + n);
  if (n > 64) binbuf_atomtext(a, out.data() + at, n);
}

// Reads text into at most cap atoms (all of them counted in *total). No token is longer than the
// text, so a short text is read with a token buffer on the stack.
t_atom_long parse_text(const char *text, t_ptr_size length, t_atom *atoms, t_atom_long cap, t_atom_long *total) {
  *total = 0;
  constexpr t_ptr_size kShort = 256;
  char small[kShort];
  // A text of at most 255 characters leaves room for a terminator in the 256 bytes on the stack;
  // longer texts take a token buffer from the heap.
  char *token = length < kShort ? small : static_cast<char *>(sysmem_newptr(t_ptr_size{ATOM_TOKEN_SIZE}));
  if (!token) return 0;
  const t_ptr_size size = token == small ? kShort : t_ptr_size{ATOM_TOKEN_SIZE};
  t_ptr_size pos = 0;
  t_atom a;
  t_atom_long kept = 0;
  while (text && readatom_bounded(token, size, text, &pos, length, &a)) {
    // Counting goes on after the array is full, so a caller learns from *total how much room the
    // whole text needs.
    if (kept < cap) atoms[kept++] = a;
    ++*total;
  }
  if (token != small) sysmem_freeptr(token);
  return kept;
}

// Joins two runs in a new block and leaves both sources alone. A null run must come with a count
// of 0, as the callers here ensure, since its slots would otherwise stay uninitialised.
t_atombuf *concat(t_atom_long n1, const t_atom *a1, t_atom_long n2, const t_atom *a2) {
  if (n1 < 0) n1 = 0;
  if (n2 < 0) n2 = 0;
  t_atombuf *nb = alloc_buf(n1 + n2);
  if (!nb) return nullptr;
  if (n1 && a1) std::memcpy(nb->a_argv, a1, sizeof(t_atom) * static_cast<size_t>(n1));
  if (n2 && a2) std::memcpy(nb->a_argv + n1, a2, sizeof(t_atom) * static_cast<size_t>(n2));
  return nb;
}

}  // namespace

YOL_BEGIN_C

void *atombuf_new(t_atom_long n, const t_atom *atoms) {
  // With null atoms the buffer still has n slots, left uninitialised for the caller to fill.
  t_atombuf *ab = alloc_buf(n);
  if (ab && atoms && ab->a_argc) std::memcpy(ab->a_argv, atoms, sizeof(t_atom) * static_cast<size_t>(ab->a_argc));
  return ab;
}

void atombuf_free(t_atombuf *ab) {
  if (ab) sysmem_freeptr(ab);
}

short atombuf_count(const t_atombuf *ab) { return static_cast<short>(count_of(ab)); }

t_atombuf *atombuf_frombinbuf(void *b, t_atom_long index, t_atom_long offset, t_atom_long skip) {
  if (!b) return nullptr;
  t_atom a;
  t_atom_long i = 0, o = 0, total = 0;
  while (binbuf_getatom(static_cast<t_binbuf *>(b), &i, &o, &a) == 0) ++total;
  // The first pass counted the whole binbuf from its start, while the copy begins at the caller's
  // index and offset; skip takes the atoms before that point off the size. With 10 atoms and a
  // skip of 3 there is room for 7, and a skip beyond the total gives an empty buffer.
  t_atombuf *ab = alloc_buf(total - skip);
  if (!ab) return nullptr;
  t_atom_long n = 0;
  while (n < ab->a_argc && binbuf_getatom(static_cast<t_binbuf *>(b), &index, &offset, &a) == 0) ab->a_argv[n++] = a;
  // The binbuf may end before the room is used up, so the count drops to the atoms really copied.
  ab->a_argc = n;
  return ab;
}

void atombuf_text(t_atombuf **ab, char **text, t_atom_long length) {
  if (!ab) return;
  // The old buffer is given up before the text is read, so *ab stays null if no new one can be
  // allocated.
  atombuf_free(*ab);
  *ab = nullptr;
  t_atom_long total = 0;
  const char *t = text ? *text : nullptr;
  const t_ptr_size len = length > 0 && t ? static_cast<t_ptr_size>(length) : 0;
  // A text of a few atoms (a box's, mostly) is read on the stack and gets a buffer of its size.
  constexpr t_atom_long kFew = 64;
  t_atom few[kFew];
  const t_atom_long n = parse_text(t, len, few, kFew, &total);
  // The test uses total because n stops at 64: a text of 64 atoms is complete in few, one of 65
  // has to be read again.
  if (total <= kFew) {
    *ab = static_cast<t_atombuf *>(atombuf_new(n, few));
    return;
  }
  // The count is known now: a buffer of that many atoms (at most the limit), read again.
  const t_atom_long keep = total < ATOMBUF_TEXT_MAXATOMS ? total : t_atom_long{ATOMBUF_TEXT_MAXATOMS};
  t_atombuf *nb = alloc_buf(keep);
  if (!nb) return;
  // This second reading resets total and counts anew, so the check below still sees atoms beyond
  // the limit.
  nb->a_argc = parse_text(t, len, nb->a_argv, keep, &total);
  if (total > ATOMBUF_TEXT_MAXATOMS)
    bug("atombuf_text: text cut to its first %ld of %ld atoms", static_cast<long>(nb->a_argc),
        static_cast<long>(total));
  *ab = nb;
}

// Answers 0 on success and 1 on failure. The text in the handle has no terminating NUL, so *length
// is the only measure of it. The handle is unlocked for the resizing and locked again at the end
// if it was locked before.
t_atom_long atombuf_totext(const t_atombuf *ab, t_handle h, t_atom_long *length) {
  if (length) *length = 0;
  if (!h) return 1;
  const t_atom_long count = count_of(ab);
  const t_atom_long wasLocked = sysmem_lockhandle(h, 0);
  t_atom_long result = 0;
  // Four bytes per atom is only a first guess; the loop enlarges the handle when a text does not
  // fit, and the end trims it to the bytes used.
  t_ptr_size size = static_cast<t_ptr_size>(count) * 4;
  t_ptr_size used = 0;
  std::string chunk;
  if (sysmem_resizehandle(h, size) != YOL_ERR_NONE) {
    result = 1;
  } else {
    for (t_atom_long i = 0; i < count; ++i) {
      chunk.clear();
      atom_text_at(i, ab->a_argv, chunk);
      if (used + chunk.size() > size) {
        size = used + chunk.size();
        if (sysmem_resizehandle(h, size) != YOL_ERR_NONE) {
          result = 1;
          break;
        }
      }
      // *h is read afresh for each atom, because a resize may have moved the block.
      std::memcpy(*h + used, chunk.data(), chunk.size());
      used += chunk.size();
    }
  }
  if (result) {
    // A failure leaves no partial text: the handle shrinks to one byte and the reported length is
    // 0.
    sysmem_resizehandle(h, 1);
    used = 0;
  } else {
    sysmem_resizehandle(h, used);
  }
  if (wasLocked) sysmem_lockhandle(h, 1);
  if (length) *length = static_cast<t_atom_long>(used);
  return result;
}

void atoms_converttotext(char *text, t_atom_long argc, const t_atom *argv, t_atom_long size) {
  if (!text || size <= 0) return;
  std::string out;
  for (t_atom_long i = 0; argv && i < argc; ++i) atom_text_at(i, argv, out);
  // One byte is kept for the terminator: a size of 8 stores at most 7 characters. A null argv or
  // an argc of 0 gives an empty string.
  const size_t n = out.size() < static_cast<size_t>(size - 1) ? out.size() : static_cast<size_t>(size - 1);
  std::memcpy(text, out.data(), n);
  text[n] = '\0';
}

void text_converttoatoms(const char *text, short *count, t_atom *atoms, t_atom_long limit) {
  if (!count) return;
  *count = 0;
  if (!text || !atoms || limit <= 0) return;
  // The count goes back through a short, whose largest value is 32767; atoms past the limit are
  // dropped without notice.
  if (limit > 32767) limit = 32767;
  t_atom_long total = 0;
  *count = static_cast<short>(parse_text(text, std::strlen(text), atoms, limit, &total));
}

void atombuf_print(t_atombuf *ab) { (void)ab; }

// ---- Editing ------------------------------------------------------------------------------------

void atombuf_set(t_atombuf *ab, t_atom_long start, t_atom_long n) {
  const t_atom_long count = count_of(ab);
  // Start 0 with n 0 means the whole buffer; with any other start an n of 0 converts nothing.
  if (n == 0 && start == 0) n = count;
  if (start < 0 || n <= 0 || start >= count) return;
  // Cut by subtraction, so that start + n cannot overflow: with 5 atoms, start 3 and n 10, n
  // becomes 2.
  if (n > count - start) n = count - start;
  for (t_atom_long i = start; i < start + n; ++i) convert_atom(ab->a_argv + i);
}

// Builds the joined buffer first and frees the old one last, so *ab is unchanged when memory runs
// out. Only the added atoms are converted, because the old ones have had their pass and an
// unescaped ";" symbol among them would become a separator.
void atombuf_append(t_atombuf **ab, t_symbol *s, t_atom_long n, const t_atom *atoms) {
  (void)s;
  if (!ab) return;
  const t_atom_long old = count_of(*ab);
  t_atombuf *nb = concat(old, *ab ? (*ab)->a_argv : nullptr, atoms ? n : 0, atoms);
  if (!nb) return;
  if (nb->a_argc > old) atombuf_set(nb, old, nb->a_argc - old);
  atombuf_free(*ab);
  *ab = nb;
}

void atombuf_prepend(t_atombuf **ab, t_symbol *s, t_atom_long n, const t_atom *atoms) {
  (void)s;
  if (!ab) return;
  if (!atoms || n < 0) n = 0;
  t_atombuf *nb = concat(n, atoms, count_of(*ab), *ab ? (*ab)->a_argv : nullptr);
  if (!nb) return;
  // The test on n matters: a call with start 0 and n 0 would convert the whole buffer, the old
  // atoms included.
  if (n > 0) atombuf_set(nb, 0, n);
  atombuf_free(*ab);
  *ab = nb;
}

// Unlike atombuf_text, this keeps the old buffer when the new one cannot be allocated.
void atombuf_replace(t_atombuf **ab, t_symbol *s, t_atom_long n, const t_atom *atoms) {
  (void)s;
  if (!ab) return;
  t_atombuf *nb = static_cast<t_atombuf *>(atombuf_new(atoms ? n : 0, atoms));
  if (!nb) return;
  if (nb->a_argc > 0) atombuf_set(nb, 0, nb->a_argc);
  atombuf_free(*ab);
  *ab = nb;
}

// Stores the atom as it is, without the conversion that append, prepend and replace apply; an
// index out of range is ignored.
void atombuf_subst(t_atombuf *ab, const t_atom *atom, t_atom_long index) {
  if (atom && index >= 0 && index < count_of(ab)) ab->a_argv[index] = *atom;
}

// ---- Iteration and tests ------------------------------------------------------------------------

t_atom_long atombuf_next(const t_atombuf *ab, t_atom_long *index, t_atom *atom) {
  // Answers 1 at the end and 0 for an atom, and *index moves only in the second case. A null atom
  // pointer just steps over one.
  if (!index || *index < 0 || *index >= count_of(ab)) return 1;
  if (atom) *atom = ab->a_argv[*index];
  ++*index;
  return 0;
}

t_atom_long atombuf_firstatom(const t_atombuf *ab, t_atom *atom) {
  t_atom_long i = 0;
  return atombuf_next(ab, &i, atom);
}

// The index moves past the atom even if it is no symbol, so an answer of 1 means either the end or
// a wrong type; only a moved index tells them apart.
t_atom_long atombuf_nextsymbol(const t_atombuf *ab, t_atom_long *index, t_symbol **s) {
  if (!index || *index < 0 || *index >= count_of(ab)) return 1;
  const t_atom &a = ab->a_argv[(*index)++];
  if (a.a_type != A_SYM) return 1;
  if (s) *s = a.a_w.w_sym;
  return 0;
}

// Steps like atombuf_nextsymbol, past atoms of other types too; a float is not converted but
// answers 1.
t_atom_long atombuf_nextint(const t_atombuf *ab, t_atom_long *index, t_atom_long *value) {
  if (!index || *index < 0 || *index >= count_of(ab)) return 1;
  const t_atom &a = ab->a_argv[(*index)++];
  if (a.a_type != A_LONG) return 1;
  if (value) *value = a.a_w.w_long;
  return 0;
}

short atombuf_nextargc(const t_atombuf *ab, t_atom_long index) {
  const t_atom_long n = count_of(ab) - index;
  return static_cast<short>(n > 0 ? n : 0);
}

// Counts the atoms up to the next semicolon and puts *index behind it. For "a b ; c" from 0 it
// answers 2 and sets the index to 3; the next call answers 1 and leaves the index at 3, as no
// semicolon follows. A loop must therefore not wait for the index to reach the end.
short atombuf_moveargc(const t_atombuf *ab, t_atom_long *index) {
  const t_atom_long count = count_of(ab);
  if (!index || *index < 0 || *index >= count) return 0;
  for (t_atom_long p = *index; p < count; ++p) {
    if (ab->a_argv[p].a_type == A_SEMI) {
      const t_atom_long before = p - *index;
      *index = p + 1;
      return static_cast<short>(before);
    }
  }
  return static_cast<short>(count - *index);
}

// Points into the buffer itself, so it is invalid once append, prepend, replace or text has put a
// new block in place.
t_atom *atombuf_nextargv(t_atombuf *ab, t_atom_long index) {
  return index >= 0 && index < count_of(ab) ? ab->a_argv + index : nullptr;
}

t_atom_long atombuf_issym(const t_atombuf *ab, t_symbol *s) {
  return count_of(ab) > 0 && ab->a_argv[0].a_type == A_SYM && ab->a_argv[0].a_w.w_sym == s ? 1 : 0;
}

// Bit 1 marks a first symbol of patcher or p, bit 2 a semicolon or comma that is not the last
// atom.
t_atom_long atombuf_misc(const t_atombuf *ab) {
  const t_atom_long count = count_of(ab);
  if (!count) return 0;
  t_atom_long bits = 0;
  const t_atom &first = ab->a_argv[0];
  if (first.a_type == A_SYM && (first.a_w.w_sym == gensym("patcher") || first.a_w.w_sym == gensym("p"))) bits |= 1;
  // The last atom is left out, so "a ;" sets no bit while "a ; b" sets bit 2.
  for (t_atom_long i = 0; i + 1 < count; ++i) {
    if (ab->a_argv[i].a_type == A_SEMI || ab->a_argv[i].a_type == A_COMMA) {
      bits |= 2;
      break;
    }
  }
  return bits;
}

t_atom_long atombuf_match(const t_atombuf *ab, t_atom_long n, const t_atom *atoms) {
  if (n != count_of(ab) || (n && !atoms)) return 0;
  for (t_atom_long i = 0; i < n; ++i) {
    const t_atom &x = ab->a_argv[i];
    const t_atom &y = atoms[i];
    if (x.a_type != y.a_type) return 0;
    // Symbols match by pointer. Everything else is compared through w_long, so floats match by
    // their stored bits and not by value as in atombuf_subset.
    if (x.a_type == A_SYM || x.a_type == A_OBJ || x.a_type == A_DOLLSYM) {
      if (x.a_w.w_sym != y.a_w.w_sym) return 0;
    } else if (x.a_w.w_long != y.a_w.w_long) {
      return 0;
    }
  }
  return 1;
}

// Looks for the atoms of b, in order, within a; j is the number matched so far and so the index of
// the one awaited. An empty buffer on either side answers 0.
t_atom_long atombuf_subset(const t_atombuf *a, const t_atombuf *b) {
  const t_atom_long na = count_of(a), nb = count_of(b);
  if (!na || !nb) return 0;
  t_atom_long j = 0;
  for (t_atom_long i = 0; i < na; ++i) {
    const t_atom &x = a->a_argv[i];
    const t_atom &y = b->a_argv[j];
    // An atom of another type than the awaited one is passed over and keeps the match: 1 foo 2
    // contains 1 2.
    if (x.a_type != y.a_type) continue;
    bool equal;
    switch (x.a_type) {
      case A_LONG: equal = x.a_w.w_long == y.a_w.w_long; break;
      case A_FLOAT: equal = x.a_w.w_float == y.a_w.w_float; break;
      case A_SYM: equal = x.a_w.w_sym == y.a_w.w_sym; break;
      default: continue;
    }
    j = equal ? j + 1 : 0;
    if (j >= nb) return 1;
  }
  return 0;
}

// ---- Arguments and evaluation -------------------------------------------------------------------

t_atom_long atombuf_replaceargs(t_atombuf *ab, t_atom_long argc, const t_atom *argv, char prefix, t_atom_long keep) {
  // A flag rather than a tally. Each atom is replaced in its own slot, so the count stays fixed
  // during the loop.
  t_atom_long changed = 0;
  const t_atom_long count = count_of(ab);
  for (t_atom_long i = 0; i < count; ++i)
    if (atom_replacearg(ab->a_argv + i, argc, argv, prefix, keep, 0)) changed = 1;
  return changed;
}

t_atom_long atombuf_replacepoundargs(t_atombuf *ab, t_atom_long argc, const t_atom *argv) {
  return atombuf_replaceargs(ab, argc, argv, '#', 0);
}

void *atombuf_eval(t_atombuf *ab, t_atom_long argc, t_atom *argv, t_object *receiver) {
  const t_atom_long count = count_of(ab);
  if (!count) return nullptr;
  // Without arguments aeval gets a count of 0 and no leading slot.
  if (argc <= 0 || !argv) return aeval(count, ab->a_argv, 0, argv, receiver);
  t_atom local[17];
  // The local array holds 16 arguments and the leading slot; from 17 on the list comes from the
  // heap.
  t_atom *av = argc < 17 ? local : static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(argc + 1)));
  if (!av) return nullptr;
  // Slot 0 is filled with a long 0, which puts the caller's first argument at index 1.
  av[0].a_type = A_LONG;
  av[0].a_w.w_long = 0;
  std::memcpy(av + 1, argv, sizeof(t_atom) * static_cast<size_t>(argc));
  void *r = aeval(count, ab->a_argv, argc + 1, av, receiver);
  if (av != local) sysmem_freeptr(av);
  return r;
}

// ---- Saving -------------------------------------------------------------------------------------

void atombuf_save(const t_atombuf *ab, t_atom *atoms, t_atom_long limit) {
  if (!atoms) return;
  t_atom_long n = count_of(ab);
  // The caller is not told how many atoms were written; it has to work that out from the buffer's
  // count and its own limit.
  if (n > limit) n = limit;
  for (t_atom_long i = 0; i < n; ++i)
    if (!binbuf_saveatom(ab->a_argv + i, atoms + i)) atoms[i] = ab->a_argv[i];
}

void atombuf_savebox(const t_atombuf *ab, void *dst, t_symbol *cls, t_atom_long a, t_atom_long b,
                     t_atom_long c, t_atom_long d, t_atom_long hidden, t_atom_long user) {
  if (!dst) return;
  t_atom_long n = count_of(ab);
  if (n > ATOMBUF_TEXT_MAXATOMS) {
    object_warn(nullptr, "atombuf_savebox: buffer truncated");
    n = ATOMBUF_TEXT_MAXATOMS;
  }
  t_atom_long k = 0;
  // The line comes with its leading atoms in place and k set to their number, so the buffer's
  // atoms go in from index k and k + n are inserted. The line belongs to this function, which
  // frees it after the insert.
  t_atom *line = binbuf_newboxline(n, cls, a, b, c, d, hidden, user, &k);
  if (!line) return;
  atombuf_save(ab, line + k, n);
  binbuf_insert(static_cast<t_binbuf *>(dst), nullptr, k + n, line);
  sysmem_freeptr(line);
}

// Expects the keyword followed by longs. Answers 1 if the list does not start with the keyword, -1
// if there is no memory and 0 on success; atoms from the first non-long on are left out with a
// warning.
t_atom_long atombuf_gethandle(t_atom_long count, const t_atom *atoms, t_handle *h, t_atom_long *n, t_symbol *keyword) {
  if (count <= 0 || !atoms || atoms[0].a_type != A_SYM || atoms[0].a_w.w_sym != keyword) return 1;
  t_atom_long longs = 0;
  while (1 + longs < count && atoms[1 + longs].a_type == A_LONG) ++longs;
  if (1 + longs < count) object_warn(nullptr, "extra baggage after %s", keyword ? keyword->s_name : "");
  t_handle hh = sysmem_newhandle(static_cast<t_ptr_size>(longs) * sizeof(int32_t));
  if (!hh) return -1;
  for (t_atom_long i = 0; i < longs; ++i) {
    // Values are narrowed to 32 bits and packed without gaps: a keyword with 10 and 20 gives 8
    // bytes and *n = 2.
    const int32_t v = static_cast<int32_t>(atoms[1 + i].a_w.w_long);
    std::memcpy(*hh + i * static_cast<t_atom_long>(sizeof v), &v, sizeof v);
  }
  // The handle passes to the caller; with a null h it is freed at once and only the count is
  // reported.
  if (h) *h = hh;
  else sysmem_freehandle(hh);
  if (n) *n = longs;
  return 0;
}

YOL_END_C
