// The object palette's order of entries, grid layout, recent list and caption search.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "objectpalette_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_symbol.h"

namespace objectpalette {

namespace {

long rank(t_dictionary *d) {
  t_symbol *order = nullptr;
  if (dictionary_getsym(d, gensym("palette_order"), &order) != 0 || !order) return 1;
  if (order == gensym("first")) return 0;
  if (order == gensym("last")) return 2;
  return 1;
}

t_atom_long number(t_dictionary *d) {
  t_atom a;
  if (dictionary_getatom(d, gensym("palette_numerical_order"), &a) != 0) return 0;
  return atom_gettype(&a) == A_LONG || atom_gettype(&a) == A_FLOAT ? atom_getlong(&a) : 0;
}

t_symbol *action(t_dictionary *d) {
  t_symbol *s = nullptr;
  return dictionary_getsym(d, gensym("palette_action"), &s) == 0 && s ? s : gensym("");
}

int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

}  // namespace

bool goes_before(t_dictionary *entry, t_dictionary *existing) {
  const long rn = rank(entry), re = rank(existing);
  if (rn != re) return rn < re;
  const t_atom_long nn = number(entry), ne = number(existing);
  if (nn) return !(ne && ne < nn);
  if (ne) return false;
  return std::strcmp(action(entry)->s_name, action(existing)->s_name) < 0;
}

void insert_sorted(std::vector<t_dictionary *> &category, t_dictionary *entry) {
  // The entries are in order (each was placed here), so the entries the new one does not go
  // before all come first: its place, before the first it goes before, is found by halving, not by
  // a look at each entry (a palette file of thousands of entries took minutes).
  auto at = std::partition_point(category.begin(), category.end(),
                                 [&](t_dictionary *e) { return !goes_before(entry, e); });
  category.insert(at, entry);
}

Layout calc_spacing(long n, double width, double height, double spacing_x, double spacing_y) {
  const double ah = std::max(height - spacing_y - 20, 10.0);
  const double aw = std::max(width - spacing_x, 10.0);
  Layout l;
  long rows = 1;
  double c = std::min(ah / rows, 64.0);
  long columns = static_cast<long>(aw / c);
  // Each pass either adds a row or shrinks the cell; cells stay at least one pixel wide, so the
  // loop ends for any count.
  while (rows * columns < n && c > 1) {
    c -= 1;
    if (ah / (rows + 1) >= c) {
      ++rows;
      c = std::min(ah / rows, 64.0);
    }
    columns = static_cast<long>(aw / c);
  }
  l.rows = rows;
  l.row_pitch = c;
  if (rows == 2 && n > 0 && n < columns) {
    l.rows = 1;
    l.columns = n;
    l.column_pitch = std::min(aw / n, ah);
  } else {
    l.columns = std::max(columns, 1L);
    l.column_pitch = c;
  }
  l.icon_size = std::max(l.column_pitch - spacing_x, 1.0);
  return l;
}

t_rect cell_rect(const Layout &layout, long i, double spacing_x, double spacing_y) {
  const long row = i / layout.columns, column = i % layout.columns;
  return {column * layout.column_pitch + spacing_x, row * layout.row_pitch + spacing_y, layout.icon_size,
          layout.icon_size};
}

void add_recent(std::vector<t_dictionary *> &recent, const std::vector<t_dictionary *> &all, t_symbol *a) {
  if (!recent.empty() && action(recent.front()) == a) return;
  auto in_all = std::find_if(all.begin(), all.end(), [&](t_dictionary *e) { return action(e) == a; });
  if (in_all == all.end()) return;
  recent.erase(std::remove(recent.begin(), recent.end(), *in_all), recent.end());
  recent.insert(recent.begin(), *in_all);
}

bool note_key(Search &search, long key, uint32_t now) {
  const bool printable = key >= 32 && key < 256 && key != 127;
  if (!printable) {
    search.fresh = true;
    return false;
  }
  if (now - search.last_key > kSearchPause) search.fresh = true;
  search.last_key = now;
  return true;
}

void append_key(Search &search, long key) {
  if (search.fresh || search.text.size() >= kSearchMax) search.text.clear();
  search.fresh = false;
  search.text.push_back(static_cast<char>(lower(static_cast<char>(key))));
}

long best_match(const std::vector<std::string> &captions, const std::string &text) {
  if (captions.empty() || text.empty()) return -1;
  // Whether b2 matches the text better than b1: decided at the first position where they differ.
  auto better = [&](const std::string &b1, const std::string &b2) {
    for (size_t j = 0;; ++j) {
      if (j >= text.size()) return false;
      const int c1 = j < b1.size() ? lower(b1[j]) : 0, c2 = j < b2.size() ? lower(b2[j]) : 0;
      if (c1 == c2) {
        if (!c1) return false;
        continue;
      }
      const int s = static_cast<unsigned char>(text[j]);
      if (!c1) return true;
      if (!c2) return false;
      if (c2 == s) return true;
      if (c1 == s) return false;
      if ((c1 < s) == (c2 < s)) return std::abs(c2 - s) < std::abs(c1 - s);
      return false;
    }
  };
  size_t best = 0;
  for (size_t i = 1; i < captions.size(); ++i)
    if (better(captions[best], captions[i])) best = i;
  const std::string &b = captions[best];
  return !b.empty() && lower(b[0]) == static_cast<unsigned char>(text[0]) ? static_cast<long>(best) : -1;
}

}  // namespace objectpalette
