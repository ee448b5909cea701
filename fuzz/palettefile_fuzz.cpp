// Reads arbitrary bytes as an object palette file and as the palette's layout model: every read
// ends and frees what it built; every entry kept has a class name and a picture; sorting the
// entries into a category, laying them out and searching their names ends too.
#include <cctype>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "windows/objectpalette_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  const char *text = reinterpret_cast<const char *>(data);
  std::vector<t_dictionary *> entries;
  const bool ok = objectpalette::read_entries_text(text, size, "fuzz.json", entries);
  if (ok == entries.empty()) __builtin_trap();
  std::vector<t_dictionary *> category;
  std::vector<std::string> captions;
  for (t_dictionary *d : entries) {
    t_symbol *action = nullptr;
    if (dictionary_getsym(d, gensym("palette_action"), &action) != 0 || !action || !action->s_name[0] ||
        !dictionary_hasentry(d, gensym("pic")))
      __builtin_trap();
    objectpalette::insert_sorted(category, d);
    captions.push_back(action->s_name);
  }
  if (category.size() != entries.size()) __builtin_trap();
  const objectpalette::Layout l =
      objectpalette::calc_spacing(static_cast<long>(entries.size()), 554, 256, 12, 40);
  if (l.columns < 1 || !(l.icon_size >= 1)) __builtin_trap();
  if (!captions.empty()) {
    // Typed text is lower case; a prefix of a name always finds a name.
    std::string typed = captions.back().substr(0, 3);
    for (char &c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const long best = objectpalette::best_match(captions, typed);
    if (best < 0 || best >= static_cast<long>(captions.size())) __builtin_trap();
  }
  objectpalette::free_entries(entries);

  // The same bytes as the model: whatever is read, the rectangle stays made of numbers.
  t_jsonreader *r = jsonreader_new();
  t_atom result;
  if (jsonreader_parse_len(r, text, static_cast<t_atom_long>(size), &result) == 0) {
    auto *o = static_cast<t_object *>(atom_getobj(&result));
    objectpalette::Model m;
    if (o && object_classname(o) == gensym("dictionary"))
      objectpalette::read_model(reinterpret_cast<t_dictionary *>(o), m, false);
    if (m.palette_rect.width != m.palette_rect.width) __builtin_trap();
    // And the palette lays out with whatever model it read.
    objectpalette::calc_spacing(40, m.palette_rect.width, m.palette_rect.height, m.icon_spacing.x,
                                m.icon_spacing.y);
    if (o) fuzzsupport::release(o);
  }
  object_free(r);
  return 0;
}
