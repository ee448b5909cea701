// The font list files of the preferences folder: a JSON dictionary whose keys are font names (the
// values are the empty symbol), in the order the fonts were added.
#include "tools/fontpanel/fontpanel_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/jvalues.h"

namespace fontpanel {

namespace {

// Moves font names between a dictionary in memory and a file in the preferences folder. list_read
// finds and parses the file, then list_fromdictionary walks its entries through copy_entry, with
// Copy carrying both dictionaries and the running count. Reading only adds to the caller's list
// and does not clear it first.
struct Copy {
  t_dictionary *file, *list;
  t_atom_long copied;
};

t_ptr_int copy_entry(t_dictionary_entry *entry, void *arg) {
  auto *c = static_cast<Copy *>(arg);
  t_symbol *key = dictionary_entry_getkey(entry);
  t_atom value;
  dictionary_entry_getvalue(entry, &value);
  const bool text = atom_gettype(&value) == A_SYM || dictionary_entryisstring(c->file, key);
  // A font already in the list keeps its place and is not counted: reading A and B into a list
  // that holds A copies 1.
  if (!key || !key->s_name[0] || !text || dictionary_hasentry(c->list, key)) return 0;
  dictionary_appendsym(c->list, key, gensym(""));
  ++c->copied;
  return 0;
}

}  // namespace

t_atom_long list_fromdictionary(t_dictionary *file, t_dictionary *list) {
  if (!file || !list) return 0;
  Copy c{file, list, 0};
  dictionary_funall(file, copy_entry, &c);
  return c.copied;
}

ListRead list_read(const char *filename, t_dictionary *list) {
  short folder = 0;
  t_fileinfo info;
  // Having no preferences folder counts as Missing too, and neither case posts an error.
  if (preferences_path("", 1, &folder) != 0 || path_fileinfo(filename, folder, &info) != 0)
    return ListRead::Missing;
  t_dictionary *file = nullptr;
  const t_yol_err err = dictionary_read(filename, folder, &file);
  if (err != YOL_ERR_NONE || !file) {
    if (file) object_free(file);
    if (err != YOL_ERR_NONE)
      error("%s: could not be read as JSON (error %d); its fonts are left out until the list changes",
            filename, static_cast<int>(err));
    else
      error("%s: not a dictionary of font names; its fonts are left out until the list changes", filename);
    return ListRead::Unreadable;
  }
  list_fromdictionary(file, list);
  // The parsed dictionary is owned here; the list received its own entries.
  object_free(file);
  return ListRead::Read;
}

t_yol_err list_write(const char *filename, t_dictionary *list) {
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return err;
  return dictionary_write(list, filename, folder);
}

}  // namespace fontpanel
