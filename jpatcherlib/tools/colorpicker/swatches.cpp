// The swatch palette shared by every colour picker, and its file in the preferences folder.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/colorpicker/colorpicker_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/jvalues.h"

namespace {

// Keeps one in-memory palette of fixed size that starts from built-in colours and is overlaid, on
// first use, with what the preferences folder holds. Reads go from file to dictionary to validated
// colours to palette, and saving builds a dictionary back from the palette. The loaded flag makes
// the first swatches_get or swatches_set trigger the read, and the dirty flag decides whether
// swatches_shutdown writes anything. Reading a file does not set dirty, so a session without edits
// leaves the preferences alone.
constexpr const char *kFileName = "swatches.yolswatches";
constexpr const char *kOldFileName = "swatches.yolpref";

// The position in this table is the swatch index. A list shorter than SWATCHES_COUNT would still
// compile and leave the tail all zero, that is, fully transparent.
constexpr t_jrgba kDefaults[SWATCHES_COUNT] = {
    {0.0, 0.0, 0.0, 1.0},
    {1.0, 1.0, 1.0, 1.0},
    {0.858824, 0.858824, 0.858824, 1.0},
    {0.827451, 0.827451, 0.827451, 1.0},
    {0.694118, 0.694118, 0.694118, 1.0},
    {0.537255, 0.537255, 0.537255, 1.0},
    {0.360784, 0.360784, 0.360784, 1.0},
    {0.258824, 0.258824, 0.258824, 1.0},
    {0.811765, 0.372549, 0.372549, 1.0},
    {0.827451, 0.364706, 0.541176, 1.0},
    {0.592157, 0.278431, 0.486275, 1.0},
    {0.87451, 0.25098, 0.717647, 1.0},
    {0.929412, 0.360784, 0.866667, 1.0},
    {0.756863, 0.329412, 0.843137, 1.0},
    {0.145098, 0.07451, 0.376471, 1.0},
    {0.615686, 0.552941, 0.827451, 1.0},
    {0.403922, 0.109804, 0.701961, 1.0},
    {0.321569, 0.184314, 0.454902, 1.0},
    {0.082353, 0.25098, 0.431373, 1.0},
    {0.082353, 0.431373, 0.411765, 1.0},
    {0.501961, 0.717647, 0.764706, 1.0},
    {0.047059, 0.913725, 0.913725, 1.0},
    {0.239216, 0.643137, 0.709804, 1.0},
    {0.678431, 0.819608, 0.819608, 1.0},
    {0.533333, 0.74902, 0.533333, 1.0},
    {0.545098, 0.85098, 0.592157, 1.0},
    {0.317647, 0.709804, 0.321569, 1.0},
    {0.478431, 0.709804, 0.317647, 1.0},
    {0.67451, 0.819608, 0.572549, 1.0},
    {0.764706, 0.819608, 0.572549, 1.0},
    {0.835294, 0.858824, 0.541176, 1.0},
    {0.917647, 0.937255, 0.670588, 1.0},
    {0.843137, 0.741176, 0.431373, 1.0},
    {0.501961, 0.360784, 0.262745, 1.0},
    {0.415686, 0.239216, 0.109804, 1.0},
    {0.407843, 0.360784, 0.043137, 1.0},
    {0.470588, 0.113725, 0.545098, 1.0},
    {0.392157, 0.278431, 0.376471, 1.0},
    {0.584314, 0.403922, 0.533333, 1.0},
    {0.513726, 0.435294, 0.490196, 1.0},
    {0.419608, 0.435294, 0.521569, 1.0},
    {0.419608, 0.521569, 0.521569, 1.0},
    {0.372549, 0.439216, 0.352941, 1.0},
    {0.141176, 0.25098, 0.109804, 1.0},
    {0.494118, 0.423529, 0.505882, 1.0},
    {0.929412, 0.584314, 1.0, 1.0},
    {0.352941, 0.337255, 0.521569, 1.0},
    {0.945098, 0.913725, 0.407843, 1.0},
    {1.0, 0.337255, 0.619608, 1.0},
    {0.211765, 0.066667, 0.12549, 1.0},
    {0.192157, 0.282353, 0.098039, 1.0},
    {0.211765, 0.133333, 0.066667, 1.0},
    {0.96, 0.44, 0.48, 1.0},
    {0.28, 0.92, 0.64, 1.0},
    {0.827451, 0.737255, 0.835294, 1.0},
    {0.741176, 0.184314, 0.756863, 1.0},
};

struct Palette {
  t_jrgba colours[SWATCHES_COUNT];
  bool loaded = false;
  bool dirty = false;
  Palette() { std::copy(std::begin(kDefaults), std::end(kDefaults), colours); }
};

// A function-local static is built on the first call, so the defaults are in place whichever
// function gets here first.
Palette &palette() {
  static Palette p;
  return p;
}

bool is_number(const t_atom *a) { return atom_gettype(a) == A_FLOAT || atom_gettype(a) == A_LONG; }

// NaN is tested first because std::clamp would pass it through: its comparisons are all false.
// Otherwise 1.7 becomes 1.0 and -0.2 becomes 0.0.
double unit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The colour of one entry of the "swatches" array: a dictionary whose "color" starts with four
// numbers. False for anything else.
bool entry_colour(const t_atom *entry, t_jrgba *out) {
  if (atom_gettype(entry) != A_OBJ) return false;
  auto *o = static_cast<t_object *>(atom_getobj(entry));
  // The class is checked before the cast below, since an A_OBJ atom can hold an object of another
  // class. Symbols are interned, so comparing pointers is enough.
  if (!o || object_classname(o) != gensym("dictionary")) return false;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(o), gensym("color"), &n, &av) != 0 || n < 4 || !av)
    return false;
  // All four components are checked before the output is written, so a false return leaves it
  // untouched. Values after the fourth are ignored.
  for (int i = 0; i < 4; ++i)
    if (!is_number(av + i)) return false;
  *out = {unit(atom_getfloat(av)), unit(atom_getfloat(av + 1)), unit(atom_getfloat(av + 2)),
          unit(atom_getfloat(av + 3))};
  return true;
}

// The file's name as the system knows it, for the error.
std::string native_name(const char *filename, short path) {
  // Falls back to the bare file name when the path cannot be resolved. swatches_read also uses the
  // result for its existence test.
  t_fsref ref;
  return path_tofsref(path, filename, &ref) == 0 ? std::string(ref.fs_path) : std::string(filename);
}

// The palette as a swatch file's dictionary, which the caller frees.
t_dictionary *palette_dictionary() {
  // The array holds one entry per swatch, unchanged defaults included, in index order, so reading
  // it back puts each colour at its old position. Callers free only the outer dictionary.
  t_dictionary *d = dictionary_new();
  t_atom entries[SWATCHES_COUNT];
  for (int i = 0; i < SWATCHES_COUNT; ++i) {
    t_dictionary *e = dictionary_new();
    t_atom av[4];
    jrgba_to_atoms(&palette().colours[i], av);
    dictionary_appendatoms(e, gensym("color"), 4, av);
    atom_setobj(entries + i, e);
  }
  dictionary_appendatoms(d, gensym("swatches"), SWATCHES_COUNT, entries);
  return d;
}

bool file_exists(const std::string &name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

}  // namespace

YOL_BEGIN_C

t_yol_err swatches_fromdictionary(t_dictionary *d, const char *filename) {
  if (!filename) filename = "";
  t_atom_long n = 0;
  t_atom *av = nullptr;
  if (!d || dictionary_getatoms(d, gensym("swatches"), &n, &av) != 0 || n < 1 || !av) {
    error("swatches: %s has no \"swatches\" array; the swatches stay as they were", filename);
    return -1;
  }
  // Read every entry first: a file without one usable dictionary changes nothing.
  const t_atom_long count = std::min<t_atom_long>(n, SWATCHES_COUNT);
  // Tracks dictionaries of any content, not valid colours: an array whose dictionaries all lack a
  // usable "color" still returns 0 and changes nothing.
  bool any_dictionary = false;
  std::vector<std::pair<t_atom_long, t_jrgba>> read;
  for (t_atom_long i = 0; i < count; ++i) {
    const t_atom *e = av + i;
    if (atom_gettype(e) == A_OBJ && atom_getobj(e) &&
        object_classname(atom_getobj(e)) == gensym("dictionary"))
      any_dictionary = true;
    t_jrgba c;
    if (entry_colour(e, &c)) read.emplace_back(i, c);
  }
  if (!any_dictionary) {
    error("swatches: the \"swatches\" array of %s holds no dictionary; the swatches stay as they were",
          filename);
    return -1;
  }
  // Each colour kept its array index, so bad entries do not shift later ones. With three entries
  // of which the second is malformed, swatches 0 and 2 are replaced and swatch 1 keeps its colour.
  for (const auto &[i, c] : read) palette().colours[i] = c;
  return 0;
}

t_yol_err swatches_read(const char *filename, short path) {
  if (!filename) return -1;
  const std::string name = native_name(filename, path);
  // A missing file fails silently, because having no saved swatches is normal; only a file that
  // exists but cannot be used posts an error.
  if (!file_exists(name)) return -1;
  t_dictionary *d = nullptr;
  const t_yol_err err = dictionary_read(filename, path, &d);
  if (err != 0 || !d) {
    // A dictionary may have been handed back along with an error code, so it is freed on this path
    // too.
    if (d) object_free(d);
    error("swatches: %s could not be read as a JSON dictionary (error %d); the swatches stay as they were",
          name.c_str(), static_cast<int>(err));
    return -1;
  }
  const t_yol_err result = swatches_fromdictionary(d, name.c_str());
  object_free(d);
  return result;
}

t_yol_err swatches_init(void) {
  short folder = 0;
  if (const t_yol_err err = preferences_path(nullptr, 1, &folder)) return err;
  const t_yol_err err = swatches_read(kFileName, folder);
  // The old name is tried when the new file is missing and also when it was rejected. Colours
  // taken from the old file reach the new name only once the palette is dirty at shutdown.
  return err == 0 ? err : swatches_read(kOldFileName, folder);
}

// Writes the palette to a place the caller chooses and leaves dirty as it is, so the preferences
// file is still written at shutdown if it was due.
t_yol_err swatches_write(const char *filename, short path) {
  if (!filename) return -1;
  t_dictionary *d = palette_dictionary();
  const t_yol_err err = dictionary_write(d, filename, path);
  object_free(d);
  return err;
}

// The user's file is replaced only once the new one is complete, so a failed write at quit keeps
// the swatches saved before.
void swatches_shutdown(void) {
  if (!palette().dirty) return;
  short folder = 0;
  // The folder is only looked up to make sure there is one; the write below takes just the file
  // name.
  if (preferences_path(nullptr, 0, &folder) != 0) return;
  t_dictionary *d = palette_dictionary();
  preferences_writedictionary(d, kFileName);
  object_free(d);
}

// An index out of range gives opaque black.
t_jrgba swatches_get(t_atom_long index) {
  swatches::ensure_loaded();
  if (index < 0 || index >= SWATCHES_COUNT) return {0.0, 0.0, 0.0, 1.0};
  return palette().colours[index];
}

void swatches_set(t_atom_long index, const t_jrgba *colour) {
  // Loading must come before the change: a load triggered later would overwrite the new colour
  // with the one in the file.
  swatches::ensure_loaded();
  if (index < 0 || index >= SWATCHES_COUNT || !colour) return;
  palette().colours[index] = {unit(colour->red), unit(colour->green), unit(colour->blue),
                              unit(colour->alpha)};
  palette().dirty = true;
}

YOL_END_C

namespace swatches {

void ensure_loaded() {
  if (palette().loaded) return;
  // Set before reading, so a missing or broken file is tried once and its error is not posted
  // again on each access. The defaults then stay in use.
  palette().loaded = true;
  swatches_init();
}
bool loaded() { return palette().loaded; }
bool dirty() { return palette().dirty; }
// swatches_fromdictionary does not mark the palette, so colours it brings in are saved at shutdown
// only after this call or a swatches_set.
void set_dirty() { palette().dirty = true; }
// Restores the defaults and clears dirty. With false, the next access reads the preferences file
// again; with true, the defaults stand.
void reset(bool loaded) {
  palette() = Palette();
  palette().loaded = loaded;
}
// Unlike swatches_get, this does not trigger a load, so before ensure_loaded it can return a
// default.
t_jrgba colour(int index) {
  return index >= 0 && index < SWATCHES_COUNT ? palette().colours[index] : t_jrgba{0.0, 0.0, 0.0, 1.0};
}

}  // namespace swatches

// Returned by reference, so assigning to the result changes the mode for every caller.
int &colourpicker_displaymode() {
  static int mode = COLOUR_MODE_UNIT;
  return mode;
}
