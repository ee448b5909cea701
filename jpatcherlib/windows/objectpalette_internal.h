// What the object palette decides without a window: reading palette files and the layout model,
// the order of entries in a category, the grid layout, the recent list and the caption search with
// its typing state. The palette object and the holder window build on these; tests call them
// directly.
#ifndef YOL_OBJECTPALETTE_INTERNAL_H
#define YOL_OBJECTPALETTE_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "yol/ext_dictionary.h"
#include "yol/jgraphics_types.h"

namespace objectpalette {

// ---- Palette files and the layout model ----------------------------------------------------------

// The entries of one palette file's text (a saved patcher): each box with "palette_action" (a
// symbol) and "pic" becomes a new dictionary of those keys and the optional palette keys. A text
// that is not JSON, not a patcher, or holds no usable entry posts an error naming the file and
// gives no entries (false); boxes without the required keys are left out. The caller frees the
// dictionaries.
bool read_entries_text(const char *text, size_t length, const char *filename,
                       std::vector<t_dictionary *> &out);
// The same on a dictionary already read.
bool read_entries(t_dictionary *file, const char *filename, std::vector<t_dictionary *> &out);
// Frees what read_entries gave.
void free_entries(std::vector<t_dictionary *> &entries);

struct Model {
  t_rect palette_rect = {78, 289, 554, 256};
  std::string label_font = "Arial";
  double label_fontsize = 12;
  t_rect icon_dimensions = {0, 0, 48, 48};
  t_rect icon_spacing = {12, 40, 60, 80};
  t_rect label_margin = {0, 0, 0, 4};
  t_jrgba label_color = {1, 1, 1, 1};
  t_jrgba label_textcolor = {1, 1, 1, 1};
  t_jrgba palette_color = {0, 0, 0, 0.6};
};
// Reads the settings of the model file's dictionary; a setting missing or malformed keeps its
// default. The palette rectangle is taken only when keep_rect is false.
void read_model(t_dictionary *file, Model &model, bool keep_rect);

// ---- Order -------------------------------------------------------------------------------------

// Whether a new entry goes before an existing one of its category: "first" before the unmarked
// before "last"; then numbered entries by number ahead of unnumbered ones, these by action name.
bool goes_before(t_dictionary *entry, t_dictionary *existing);
// Inserts the entry before the first one it goes before (at the end otherwise). The category must
// hold only entries placed by this call (they are then in order).
void insert_sorted(std::vector<t_dictionary *> &category, t_dictionary *entry);

// ---- Layout ------------------------------------------------------------------------------------

struct Layout {
  long rows = 1;
  long columns = 1;
  double column_pitch = 0;
  double row_pitch = 0;
  double icon_size = 0;
};
// The grid for n entries in a palette of width by height, icons offset by spacing_x, spacing_y.
Layout calc_spacing(long n, double width, double height, double spacing_x, double spacing_y);
// The cell of entry i.
t_rect cell_rect(const Layout &layout, long i, double spacing_x, double spacing_y);

// ---- Recent entries ----------------------------------------------------------------------------

// Moves the "All" entry with the action to the front of the recent list (nothing when it is first
// already or when "All" has none).
void add_recent(std::vector<t_dictionary *> &recent, const std::vector<t_dictionary *> &all,
                t_symbol *action);

// ---- Search ------------------------------------------------------------------------------------

constexpr size_t kSearchMax = 128;
constexpr uint32_t kSearchPause = 1000;  // ms after which a typed letter starts a new search

struct Search {
  bool fresh = true;
  uint32_t last_key = 0;
  std::string text;
};
// Notes a key at time now: a printable key (32 to 255, not delete) after a pause, or after any other
// key, starts a new search. Answers whether the key is printable.
bool note_key(Search &search, long key, uint32_t now);
// Appends a printable key in lower case (a new search or a full text starts from empty).
void append_key(Search &search, long key);
// The index of the caption that best matches the text (compared in lower case), or -1 when the best
// one does not start with the text's first letter or there is none.
long best_match(const std::vector<std::string> &captions, const std::string &text);

// ---- The palette object ----------------------------------------------------------------------------

// A palette read from the given folders (0: none) with the view's rectangle (width and height 0:
// the model's). The program's one palette comes from objectpalette_startup.
t_object *make(short palettes, short models, const t_rect *rect);
// What it shows: the icon boxes in order, the category, the tab box and the category names.
std::vector<t_object *> current_boxes(t_object *palette);
t_symbol *current_category(t_object *palette);
t_object *tab_box(t_object *palette);
std::vector<std::string> category_names(t_object *palette);
// The Clue text of an icon for the class.
std::string clue_text(t_symbol *cls, bool prototype);

}  // namespace objectpalette

#endif
