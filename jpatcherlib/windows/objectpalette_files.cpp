// Reading palette files and the palette's layout model. Both are saved patchers from outside; what
// is not usable is reported and left out, never trusted.
#include <cmath>
#include <cstring>

#include "obj/dictionary_internal.h"
#include "objectpalette_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_query.h"

namespace objectpalette {

namespace {

t_dictionary *as_dictionary(const t_atom *a) {
  auto *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The boxes of a saved patcher that hold every key, with the extra keys copied too (the caller
// frees them); false when the dictionary is no saved patcher.
bool query(t_dictionary *file, t_symbol **keys, t_symbol **extra, std::vector<t_dictionary *> &found) {
  t_atom_long n = 0;
  t_atom *boxes = nullptr;
  if (!file || jpatcher_dictionary_query(file, nullptr, keys, extra, &n, &boxes) != 0) return false;
  for (t_atom_long i = 0; i < n; ++i)
    if (t_dictionary *d = as_dictionary(boxes + i)) found.push_back(d);
  sysmem_freeptr(boxes);
  return true;
}

// No setting of the model (sizes, spacings, colours) goes anywhere near this; a file that says
// otherwise is malformed, and the layout's arithmetic never sees the value.
constexpr double kLargestSetting = 1e6;

// count numbers of the entry (longs or floats, each finite and within the largest setting), else
// false and the output unchanged.
bool get_numbers(t_dictionary *d, t_symbol *key, long count, double *out) {
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  if (dictionary_getatoms(d, key, &argc, &argv) != 0 || argc < count) return false;
  for (long i = 0; i < count; ++i) {
    if (atom_gettype(argv + i) != A_LONG && atom_gettype(argv + i) != A_FLOAT) return false;
    const double v = atom_getfloat(argv + i);
    if (!std::isfinite(v) || std::fabs(v) > kLargestSetting) return false;
  }
  for (long i = 0; i < count; ++i) out[i] = atom_getfloat(argv + i);
  return true;
}

}  // namespace

bool read_entries(t_dictionary *file, const char *filename, std::vector<t_dictionary *> &out) {
  t_symbol *keys[] = {gensym("palette_action"), gensym("pic"), nullptr};
  t_symbol *extra[] = {gensym("palette_category"), gensym("palette_caption"), gensym("palette_order"),
                       gensym("palette_numerical_order"), nullptr};
  std::vector<t_dictionary *> found;
  if (!query(file, keys, extra, found)) {
    error("object palette: %s is not a patcher, skipped", filename);
    return false;
  }
  size_t before = out.size();
  long unusable = 0;
  t_symbol *action = gensym("palette_action");
  for (t_dictionary *d : found) {
    t_atom a;
    // The action names a class or a prototype: anything but a symbol cannot be created.
    if (dictionary_getatom(d, action, &a) != 0 || atom_gettype(&a) != A_SYM || !atom_getsym(&a)->s_name[0]) {
      ++unusable;
      object_free(d);
      continue;
    }
    out.push_back(d);
  }
  if (unusable) error("object palette: %s: %ld entries without a class name left out", filename, unusable);
  if (out.size() == before) {
    error("object palette: %s has no palette entries, skipped", filename);
    return false;
  }
  return true;
}

bool read_entries_text(const char *text, size_t length, const char *filename,
                       std::vector<t_dictionary *> &out) {
  t_jsonreader *r = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  t_yol_err err = jsonreader_parse_len(r, text, static_cast<t_atom_long>(length), &result);
  object_free(r);
  auto *o = static_cast<t_object *>(atom_getobj(&result));
  t_dictionary *d = err == 0 ? as_dictionary(&result) : nullptr;
  bool ok = false;
  if (!d)
    error("object palette: %s is not a JSON patcher, skipped", filename);
  else
    ok = read_entries(d, filename, out);
  if (o) dictionary_freeowned(&result);
  return ok;
}

void free_entries(std::vector<t_dictionary *> &entries) {
  for (t_dictionary *d : entries) object_free(d);
  entries.clear();
}

void read_model(t_dictionary *file, Model &model, bool keep_rect) {
  struct Setting {
    const char *name, *key;
  };
  static const Setting settings[] = {
      {"palette_size", "patching_rect"},
      {"palette_label_font", "fontname"},
      {"palette_label_fontsize", "fontsize"},
      {"palette_icon_dimensions", "patching_rect"},
      {"palette_icon_spacing", "patching_rect"},
      {"palette_icon_labelmargin", "patching_rect"},
      {"palette_label_color", "color"},
      {"palette_label_textcolor", "textcolor"},
      {"palette_color", "color"},
  };
  t_symbol *keys[] = {gensym("yolclass"), nullptr};
  std::vector<t_symbol *> extra;
  for (const Setting &s : settings) {
    extra.push_back(gensym(s.name));
    extra.push_back(gensym(s.key));
  }
  extra.push_back(nullptr);
  std::vector<t_dictionary *> boxes;
  query(file, keys, extra.data(), boxes);
  // The first box naming a setting gives its value; a malformed value leaves the default.
  auto box_for = [&](const char *name) -> t_dictionary * {
    for (t_dictionary *b : boxes)
      if (dictionary_hasentry(b, gensym(name))) return b;
    return nullptr;
  };
  auto rect = [&](const Setting &s, t_rect &r) {
    double v[4];
    t_dictionary *b = box_for(s.name);
    if (b && get_numbers(b, gensym(s.key), 4, v)) r = {v[0], v[1], v[2], v[3]};
  };
  auto colour = [&](const Setting &s, t_jrgba &c) {
    double v[4];
    t_dictionary *b = box_for(s.name);
    if (b && get_numbers(b, gensym(s.key), 4, v)) c = {v[0], v[1], v[2], v[3]};
  };
  if (!keep_rect) rect(settings[0], model.palette_rect);
  if (t_dictionary *b = box_for(settings[1].name)) {
    t_atom a;
    if (dictionary_getatom(b, gensym(settings[1].key), &a) == 0 && atom_gettype(&a) == A_SYM &&
        atom_getsym(&a)->s_name[0])
      model.label_font = atom_getsym(&a)->s_name;
  }
  if (t_dictionary *b = box_for(settings[2].name)) {
    double v;
    if (get_numbers(b, gensym(settings[2].key), 1, &v) && v > 0) model.label_fontsize = v;
  }
  rect(settings[3], model.icon_dimensions);
  rect(settings[4], model.icon_spacing);
  rect(settings[5], model.label_margin);
  colour(settings[6], model.label_color);
  colour(settings[7], model.label_textcolor);
  colour(settings[8], model.palette_color);
  free_entries(boxes);
}

}  // namespace objectpalette
