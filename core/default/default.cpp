// Per-patcher defaults, and blocks of bytes in dictionaries as 6-bit text.
#include <cstring>
#include <mutex>

#include "yol/ext_atombuf.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_default.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Default name -> (patcher -> atom buffer). Both tables hold plain data; values are freed here.
t_hashtab *s_defaults = nullptr;

t_hashtab *patchers_of(t_symbol *name, bool make) {
  if (!s_defaults) {
    if (!make) return nullptr;
    s_defaults = hashtab_new(0);
    hashtab_flags(s_defaults, CONTAINER_FLAG_DATA);
  }
  t_object *table = nullptr;
  if (hashtab_lookup(s_defaults, name, &table) == 0) return reinterpret_cast<t_hashtab *>(table);
  if (!make) return nullptr;
  t_hashtab *made = hashtab_new(0);
  hashtab_flags(made, CONTAINER_FLAG_DATA);
  hashtab_store(s_defaults, name, reinterpret_cast<t_object *>(made));
  return made;
}

t_symbol *key_of(t_object *patcher) { return reinterpret_cast<t_symbol *>(patcher); }

t_atombuf *value_of(t_hashtab *table, t_object *patcher) {
  t_object *v = nullptr;
  if (!table || hashtab_lookup(table, key_of(patcher), &v) != 0) return nullptr;
  return reinterpret_cast<t_atombuf *>(v);
}

constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

const unsigned char *decode_table() {
  static unsigned char table[256];
  static std::once_flag once;
  std::call_once(once, [] {
    std::memset(table, 255, sizeof table);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  });
  return table;
}

// Six bits at bit position p, least significant bit first; bits past the end read as 0.
unsigned read6(const unsigned char *data, t_atom_long count, t_atom_long p) {
  unsigned v = 0;
  for (int i = 0; i < 6; ++i, ++p) {
    const t_atom_long byte = p / 8;
    if (byte >= count) break;
    v |= ((data[byte] >> (p % 8)) & 1u) << i;
  }
  return v;
}

// Writes six bits at bit position p; nothing at or past the byte count.
void write6(unsigned char *data, t_atom_long count, t_atom_long p, unsigned v) {
  for (int i = 0; i < 6; ++i, ++p) {
    const t_atom_long byte = p / 8;
    if (byte >= count) return;
    if ((v >> i) & 1u) data[byte] = static_cast<unsigned char>(data[byte] | (1u << (p % 8)));
  }
}

}  // namespace

YOL_BEGIN_C

t_yol_err patcher_setdefault(t_object *patcher, t_symbol *name, t_atom_long count, const t_atom *atoms) {
  t_hashtab *table = patchers_of(name, true);
  if (!table) return -1;
  t_atombuf *old = value_of(table, patcher);
  auto *copy = static_cast<t_atombuf *>(atombuf_new(count, atoms));
  if (!copy) return -1;
  hashtab_store(table, key_of(patcher), reinterpret_cast<t_object *>(copy));
  if (old) atombuf_free(old);
  return 0;
}

t_yol_err patcher_getdefault(t_object *patcher, t_symbol *name, t_atom_long *count, t_atom *atoms) {
  t_hashtab *table = patchers_of(name, false);
  if (!table) return -1;
  t_atombuf *found = nullptr;
  for (t_object *p = patcher; p && !found; p = object_attr_getobj(p, gensym("parentpatcher"))) {
    found = value_of(table, p);
    if (p == PATCHER_DEFAULT_GLOBAL) break;
  }
  if (!found) found = value_of(table, PATCHER_DEFAULT_GLOBAL);
  if (!found) return -1;
  if (count) *count = found->a_argc;
  if (atoms && found->a_argc > 0) std::memcpy(atoms, found->a_argv, sizeof(t_atom) * found->a_argc);
  return 0;
}

t_yol_err patcher_removedefault(t_object *patcher, t_symbol *name) {
  t_hashtab *table = patchers_of(name, false);
  t_atombuf *value = value_of(table, patcher);
  if (!value) return -1;
  hashtab_chuckkey(table, key_of(patcher));
  atombuf_free(value);
  return 0;
}

void binarydata_encode(const unsigned char *data, t_atom_long count, char *text) {
  const t_atom_long chars = (count * 8 + 5) / 6;
  for (t_atom_long i = 0; i < chars; ++i) text[i] = kAlphabet[read6(data, count, i * 6)];
}

t_yol_err binarydata_decode(const char *text, t_atom_long len, unsigned char *data, t_atom_long count) {
  const unsigned char *table = decode_table();
  for (t_atom_long i = 0; i < len; ++i) {
    const unsigned v = table[static_cast<unsigned char>(text[i])];
    if (v == 255) return -1;
    write6(data, count, i * 6, v);
  }
  return 0;
}

t_yol_err binarydata_appendtodictionary(const void *data, t_atom_long count, t_symbol *key, t_symbol *type,
                                        t_dictionary *d) {
  if (!d || !key || count < 1 || !data) return -1;
  const t_atom_long chars = (count * 8 + 5) / 6;
  auto *text = static_cast<char *>(sysmem_newptr(chars + 1));
  if (!text) return -1;
  binarydata_encode(static_cast<const unsigned char *>(data), count, text);
  text[chars] = 0;
  t_string *s = string_new(text);
  sysmem_freeptr(text);
  if (!s) return -1;
  t_atom av[3];
  atom_setlong(&av[0], count);
  atom_setsym(&av[1], type ? type : gensym(""));
  atom_setobj(&av[2], s);
  t_atomarray *array = atomarray_new(3, av);
  if (!array) {
    object_free(s);
    return -1;
  }
  return dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(array));
}

t_yol_err atomarray_decodebinarydata(t_atomarray *array, char **data, t_atom_long *count, t_symbol **type) {
  if (!array || !data || !count || !type) return -1;
  *data = nullptr;
  *count = 0;
  *type = nullptr;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (atomarray_getatoms(array, &ac, &av) != 0 || ac < 3) return -1;
  if (atom_gettype(&av[0]) != A_LONG || atom_getlong(&av[0]) < 1 || atom_gettype(&av[2]) != A_OBJ) return -1;
  auto *o = static_cast<t_object *>(atom_getobj(&av[2]));
  if (!o || object_classname(o) != gensym("string")) return -1;
  const char *text = string_getptr(reinterpret_cast<t_string *>(o));
  if (!text) return -1;
  const t_atom_long n = atom_getlong(&av[0]);
  auto *block = static_cast<char *>(sysmem_newptrclear(n));
  if (!block) return -1;
  if (binarydata_decode(text, static_cast<t_atom_long>(std::strlen(text)), reinterpret_cast<unsigned char *>(block), n) != 0) {
    sysmem_freeptr(block);
    return -1;
  }
  *data = block;
  *count = n;
  *type = atom_getsym(&av[1]);
  return 0;
}

YOL_END_C
