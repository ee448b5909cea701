// The clue table: the clue file's texts by class name and element id, read once at start-up.
#include <cstring>
#include <unordered_map>

#include "clue/cluetable.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/jvalues.h"

namespace {

using ClassTable = std::unordered_map<t_symbol *, t_clueelement>;
// Keyed by symbol pointer at both levels. gensym gives equal names the same pointer, so comparing
// pointers compares names.
std::unordered_map<t_symbol *, ClassTable> s_table;

constexpr size_t kMaxNameChars = 511;

struct Keys {
  t_symbol *clues, *cls, *elements, *id, *head, *text, *empty, *dictionary;
};
// The symbols are made on first use, not during static initialisation, when the symbol table may
// not be ready.
const Keys &keys() {
  static const Keys k{gensym("clues"), gensym("class"), gensym("elements"), gensym("id"),
                      gensym("head"),  gensym("text"),  gensym(""),         gensym("dictionary")};
  return k;
}

// The symbol under the key, or null when it is missing or no symbol.
t_symbol *symbol_at(t_dictionary *d, t_symbol *key) {
  t_atom a;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || atom_gettype(&a) != A_SYM) return nullptr;
  return atom_getsym(&a);
}

// Calls fn for each item of the array under the key that is a dictionary; false without an array.
template <typename F>
bool each_dictionary(t_dictionary *d, t_symbol *key, F &&fn) {
  if (!dictionary_entryisatomarray(d, key)) return false;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, key, &ac, &av) != YOL_ERR_NONE || !av) return false;
  for (t_atom_long i = 0; i < ac; ++i) {
    // Items that are no dictionary are passed over in silence, so one bad entry does not cost the
    // rest of the array.
    auto *o = atom_gettype(av + i) == A_OBJ ? static_cast<t_object *>(atom_getobj(av + i)) : nullptr;
    if (o && object_classname(o) == keys().dictionary) fn(reinterpret_cast<t_dictionary *>(o));
  }
  return true;
}

// An element without an id is dropped, and of two with the same id the later wins. A class without
// an "elements" array gives an empty table, which still counts in cluetable_classcount.
ClassTable class_from(t_dictionary *entry) {
  ClassTable elements;
  each_dictionary(entry, keys().elements, [&](t_dictionary *e) {
    t_symbol *id = symbol_at(e, keys().id);
    if (!id) return;
    t_symbol *head = symbol_at(e, keys().head), *text = symbol_at(e, keys().text);
    elements[id] = t_clueelement{head ? head : keys().empty, text ? text : keys().empty};
  });
  return elements;
}

}  // namespace

bool cluetable_fromdictionary(t_dictionary *d, const char *filename) {
  s_table.clear();
  // A class listed twice keeps its last entry alone; the elements of the earlier one are not
  // merged in.
  const bool found = d && each_dictionary(d, keys().clues, [](t_dictionary *entry) {
                       if (t_symbol *cls = symbol_at(entry, keys().cls)) s_table[cls] = class_from(entry);
                     });
  if (!found) error("%s: no \"clues\" array", filename);
  return found;
}

void cluetable_read(const char *filename, short path) {
  s_table.clear();
  if (!filename) return;
  if (std::strlen(filename) > kMaxNameChars) {
    error("%.40s...: clue file name longer than %zu characters", filename, kMaxNameChars);
    return;
  }
  t_fileinfo info;
  if (path_fileinfo(filename, path, &info) != 0) {
    error("%s: no such clue file", filename);
    return;
  }
  t_dictionary *d = nullptr;
  if (dictionary_read(filename, path, &d) != YOL_ERR_NONE || !d) {
    if (d) object_free(d);
    error("%s: not a JSON clue file", filename);
    return;
  }
  // The table keeps symbols and no pointer into d, so the dictionary can be freed straight after.
  cluetable_fromdictionary(d, filename);
  object_free(d);
}

void cluetable_readinterfaces() {
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) {
    s_table.clear();
    return;
  }
  cluetable_read("yolclues.json", folder);
}

// The pointer leads into s_table, so it holds until the table is next read or emptied; copy the
// two symbols to keep them longer.
const t_clueelement *cluetable_lookup(t_symbol *classname, t_symbol *id) {
  auto c = s_table.find(classname);
  if (c == s_table.end()) return nullptr;
  auto e = c->second.find(id);
  return e == c->second.end() ? nullptr : &e->second;
}

t_atom_long cluetable_classcount() { return static_cast<t_atom_long>(s_table.size()); }

YOL_BEGIN_C

void jclue_getmessage(const char *classname, const char *id, const char **head, const char **text) {
  // head and text are written only when a clue is found; otherwise the caller's values stay, so
  // they have to be set beforehand. Either may be null when not wanted.
  if (!classname || !id) return;
  const t_clueelement *e = cluetable_lookup(gensym(classname), gensym(id));
  if (!e) return;
  if (head) *head = e->head->s_name;
  if (text) *text = e->text->s_name;
}

YOL_END_C
