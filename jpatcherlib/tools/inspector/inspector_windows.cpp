// What both inspector windows are made of: the locked window patcher, the inspector box below the
// category tab box, the tab list and the tab box, what is remembered per class, and the start-up
// of all the inspector's classes.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/inspector/inspector_internal.h"
#include "toolwindow/toolwindow.h"
#include "windows/palette_boxes.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

namespace {

// The count includes "All". The object rows' loop tests it twice per row, since one such row can
// add both a class and a category.
constexpr size_t kMaxTabs = 32;

// Made on the first store and shared by all inspector windows; inspector_forgettabs empties it but
// keeps the table.
t_hashtab *s_classtabs = nullptr;  // class name -> chosen tab (symbols)

bool blank(const t_symbol *s) { return !s || !s->s_name[0]; }

// A name as box text: quoted when it holds a blank or a quote.
std::string quoted(const char *s) {
  // An empty or null text comes out as a pair of quotes, so it still stands as one value in the
  // box text. Arial stays as it is, while Times New Roman gets quotes and so is not read as three
  // values.
  std::string out = s ? s : "";
  if (out.find_first_of(" \t\"\\") == std::string::npos && !out.empty()) return out;
  std::string q = "\"";
  q += inspector_escaped(out.c_str());
  q += "\"";
  return q;
}

t_symbol *system_font() {
  t_symbol *s = preferences_getsym("system_fontname");
  return blank(s) ? gensym("Arial") : s;
}

bool category_first(t_attreditor *row) {
  return attr_meta_long(attreditor_first(row), row->name, "category_first") != 0;
}

// Compares pointers, which is enough because a symbol exists once per text. The start index lets a
// caller leave out the entries before it.
bool listed(const std::vector<t_symbol *> &l, size_t from, t_symbol *s) {
  for (size_t i = from; i < l.size(); ++i)
    if (l[i] == s) return true;
  return false;
}

// Inserts in text order among the entries from the index on.
void insert_sorted(std::vector<t_symbol *> &l, size_t from, t_symbol *s) {
  // The entries from the index on must already be in order, since the search stops at the first
  // greater one. With All, Color, Font and from 1, Behavior lands at 1 and Data at 2. The order is
  // strcmp's, so capitals go before small letters.
  size_t i = from;
  while (i < l.size() && std::strcmp(l[i]->s_name, s->s_name) <= 0) ++i;
  l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), s);
}

}  // namespace

std::string inspector_escaped(const char *s) {
  std::string q;
  for (const char *c = s ? s : ""; *c; ++c) {
    // The backslash goes in before the character it protects: the three characters a"b become the
    // four a\"b.
    if (*c == '"' || *c == '\\') q.push_back('\\');
    q.push_back(*c);
  }
  return q;
}

void inspector_settabforclass(t_symbol *classname, t_symbol *tab) {
  if (!classname || !tab) return;
  if (!s_classtabs) {
    s_classtabs = hashtab_new(0);
    // The values are symbols cast to object pointers, so the table has to treat them as plain data
    // and not free them as objects when it is cleared.
    if (s_classtabs) hashtab_flags(s_classtabs, CONTAINER_FLAG_DATA);
  }
  if (s_classtabs) hashtab_store(s_classtabs, classname, reinterpret_cast<t_object *>(tab));
}

t_symbol *inspector_tabforclass(t_symbol *classname) {
  t_object *v = nullptr;
  // A class for which no tab was chosen yet gives null, as does asking before the table exists.
  if (!s_classtabs || !classname || hashtab_lookup(s_classtabs, classname, &v) != 0) return nullptr;
  return reinterpret_cast<t_symbol *>(v);
}

void inspector_forgettabs() {
  if (s_classtabs) hashtab_clear(s_classtabs);
  inspectorcontroller_forgetlasttab();
}

t_object *inspector_makepatcher(t_object *owner, const t_rect &rect, t_symbol *toolbarid) {
  const std::string toolbar = quoted(blank(toolbarid) ? "" : toolbarid->s_name);
  const double g = 0.91328;
  // The focus box is named "insp", the varname that inspector_makeinspector gives its box; the two
  // must change together.
  return toolwindow_newpatcher(owner, rect, {"inspector", {g, g, g, 1.}, toolbar.c_str(), "@defaultfocusbox insp"});
}

t_object *inspector_makeinspector(t_object *owner, t_object *patcher, t_atom_long count,
                                  t_object *const *objects, const t_jrgba &stripe, double tabheight,
                                  t_atom_long boxtarget) {
  if (!patcher) return nullptr;
  const t_rect r = toolwindow_defrect(patcher, t_rect{0, 0, 200, 200});
  const std::string font = quoted(system_font()->s_name);
  // The box fills what the tab box leaves free: in a window of 200 by 200 with a tab height of 24
  // it starts at y 24 and is 176 high. The cast to long matches %ld, as t_atom_long can have
  // another width.
  t_dictionary *box = dictionary_sprintf(
      "@yolclass inspector @patching_rect %.6f %.6f %.6f %.6f @autosize 1 @fontname %s @fontsize 14. "
      "@rowheight 21. @frgba %.6f %.6f %.6f %.6f @brgba 1.0 1.0 1.0 1.0 @boxtarget %ld @attrvisible 0",
      0.0, tabheight, r.width, r.height - tabheight, font.c_str(), stripe.red, stripe.green, stripe.blue,
      stripe.alpha, static_cast<long>(boxtarget));
  t_object *made = nullptr;
  if (box) {
    // The objects travel as numbers that stand for them: a dictionary frees the objects it holds.
    std::vector<t_atom> ids(static_cast<size_t>(count > 0 ? count : 0));
    for (t_atom_long i = 0; i < count; ++i)
      atom_setlong(&ids[static_cast<size_t>(i)], inspector_handoff(objects[i]));
    // With no objects the entry is still written, as an empty one, and the empty vector's data
    // pointer is not passed on.
    if (ids.empty())
      dictionary_appendatoms(box, gensym("inspectees"), 0, nullptr);
    else
      dictionary_appendatoms(box, gensym("inspectees"), count, ids.data());
    t_dictionary *outer = dictionary_new();
    if (outer) {
      // From here the outer dictionary owns the box dictionary, so freeing the outer one frees
      // both. Only when there is no outer one does the box dictionary need its own free.
      dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(box));
      made = newobject_fromdictionary(patcher, outer);
      object_free(outer);
    } else {
      object_free(box);
    }
    // Must come after the box is made, because its constructor turns the numbers back into
    // objects. It also runs when making the box failed, so no number outlives this call.
    inspector_handoff_clear();
  }
  // Reached both when the box text gave no dictionary and when the box itself could not be made.
  if (!made) {
    error("could not make inspector");
    return nullptr;
  }
  if (owner) object_attach_byptr_register(owner, made, CLASS_BOX);
  object_attr_setobj(made, gensym("controller"), owner);
  object_attr_setsym(made, gensym("varname"), gensym("insp"));
  return made;
}

std::vector<t_symbol *> inspector_tablist(t_jinspector *x, size_t *objstart) {
  // The object class tabs come right after "All" (the object rows' objects share one class), then
  // their categories in text order.
  std::vector<t_symbol *> l{gensym("All")};
  std::vector<t_attreditor *> rows = inspector_rows(x);
  // Where the next class tab goes, and also where the sorted categories begin; it grows with each
  // class inserted, which moves the categories up by one.
  size_t classes = 1;
  for (t_attreditor *row : rows) {
    if (!row->objectrow || l.size() >= kMaxTabs) continue;
    t_symbol *cls = object_classname(attreditor_first(row));
    if (!blank(cls) && !listed(l, 0, cls)) l.insert(l.begin() + static_cast<std::ptrdiff_t>(classes++), cls);
    t_symbol *cat = inspector_rowcategory(row);
    if (cat && l.size() < kMaxTabs && !listed(l, 1, cat)) insert_sorted(l, classes, cat);
  }
  // A start of 1 means that only "All" is listed so far, so there are no object tabs;
  // inspector_maketab relies on this.
  const size_t start = l.size();
  size_t firsts = 0;
  // A category comes first when any of its attributes says so.
  std::vector<t_symbol *> first;
  // Gathered in a pass of its own, because the row that carries the flag may come after other rows
  // of its category, which would already have placed the tab. Null categories can get in here, but
  // the loop below skips them before it looks.
  for (t_attreditor *row : rows)
    if (!row->objectrow && category_first(row)) first.push_back(inspector_rowcategory(row));
  for (t_attreditor *row : rows) {
    // Categories past the limit get no tab; their rows can still be seen under "All".
    if (row->objectrow || l.size() >= kMaxTabs) continue;
    t_symbol *cat = inspector_rowcategory(row);
    // A category that the object rows already listed keeps its one tab, which then shows the rows
    // of both kinds.
    if (!cat || listed(l, 0, cat)) continue;
    if (listed(first, 0, cat)) {
      // Flagged categories keep the order of the rows, the others are sorted behind them. With
      // start 1 and the categories Appearance, Basic, Color and Font, of which Basic and Font are
      // flagged, the list ends as All, Basic, Font, Appearance, Color.
      l.insert(l.begin() + static_cast<std::ptrdiff_t>(start + firsts), cat);
      ++firsts;
    } else {
      insert_sorted(l, start + firsts, cat);
    }
  }
  if (objstart) *objstart = start;
  return l;
}

t_object *inspector_maketab(t_object *owner, t_object *patcher, t_jinspector *inspector, double tabheight,
                            bool *objecttabs) {
  if (objecttabs) *objecttabs = false;
  if (!patcher || !inspector) return nullptr;
  size_t start = 0;
  std::vector<t_symbol *> names = inspector_tablist(inspector, &start);
  if (objecttabs) *objecttabs = start > 1;
  std::string tabs;
  // Each name is quoted by itself, so that a category of two words stays one tab.
  for (t_symbol *s : names) tabs.append(tabs.empty() ? "" : " ").append(quoted(s->s_name));
  const t_rect r = toolwindow_defrect(patcher, t_rect{0, 0, 200, 200});
  const std::string font = quoted(system_font()->s_name);
  paletteboxes_initclasses();  // the "tab" class
  t_object *tab = newobject_sprintf(
      patcher,
      "@yolclass tab @patching_rect 0. 0. %.6f %.6f @fontsize 11.6 @fontname %s @fontface bold @tabs %s "
      "@mode 1 @round 18 @textcolor 0.45 0.45 0.45 1. @tabcolor 0.8 0.8 0.8 1. @htextcolor 0. 0. 0. 1. "
      "@htabcolor 0.6 0.6 0.6 1. @clicktextcolor 1. 1. 1. 1. @clicktabcolor 0.65 0.67 0.75 1. "
      "@hovertextcolor 0.22 0.22 0.22 1. @hovertabcolor 0.65 0.67 0.75 1. @valign 2 @inspectormode 1 "
      "@annotation_name \"Category Selector\" @annotation \"Click the All tab to view all settings or click "
      "another category tab to view only settings in a specific category\"",
      r.width, tabheight, font.c_str(), tabs.c_str());
  if (!tab) return nullptr;
  if (inspector->catcolors) {
    // The tab list may differ from the one the indices were last made for, so old entries must go
    // first.
    inspector_clearcategoryindex(inspector);
    // The standard categories hold 0 to 4 and the others count up from 6. For All, Color, Basic,
    // Hint, Layout the indices are Color 3, Basic 6, Hint 4 and Layout 7. From 17 on, the colour
    // functions give their shared last colour.
    t_atom_long next = 6;
    for (size_t i = 1; i < names.size(); ++i) {
      const t_atom_long standard = inspector_standardindex(names[i]);
      inspector_setcategoryindex(inspector, names[i], standard >= 0 ? standard : next++);
    }
    // The tab box's own count is used when it has one, and the loop below stays within both that
    // count and the names. "All", at index 0, gets no colour.
    const t_atom_long numtabs = zgetfn(tab, gensym("numtabs")) || object_attr_get(tab, gensym("numtabs"))
                                    ? object_attr_getlong(tab, gensym("numtabs"))
                                    : static_cast<t_atom_long>(names.size());
    if (zgetfn(tab, gensym("tab_bgcolor")))
      for (t_atom_long i = 1; i < numtabs && static_cast<size_t>(i) < names.size(); ++i) {
        const t_jrgba &c =
            inspector_darkcolor(inspector_categoryindex(inspector, names[static_cast<size_t>(i)]));
        t_atom av[5];
        atom_setlong(av, i);
        atom_setfloat(av + 1, c.red);
        atom_setfloat(av + 2, c.green);
        atom_setfloat(av + 3, c.blue);
        atom_setfloat(av + 4, c.alpha);
        object_method_typed(tab, gensym("tab_bgcolor"), 5, av, nullptr);
      }
  }
  (void)owner;
  return tab;
}

t_symbol *inspector_activetabname(t_object *tab) {
  if (!tab) return nullptr;
  if (object_attr_get(tab, gensym("activetabname"))) return object_attr_getsym(tab, gensym("activetabname"));
  const t_atom_long active = object_attr_getlong(tab, gensym("activetab"));
  t_symbol *names[256] = {};
  const t_atom_long n = object_attr_getsym_array(tab, gensym("tabs"), 256, names);
  // An active index that is negative or past the tabs read gives null instead of a name.
  return active >= 0 && active < n ? names[active] : nullptr;
}

// The index counts from 0, which is "All" in the lists made by inspector_tablist.
void inspector_selecttabindex(t_object *tab, t_atom_long index) {
  if (!tab) return;
  t_atom a;
  atom_setlong(&a, index);
  object_method_typed(tab, gensym("int"), 1, &a, nullptr);
}

void inspector_selecttabname(t_object *tab, t_symbol *name) {
  if (!tab || !name) return;
  if (zgetfn(tab, gensym("symbol"))) {
    t_atom a;
    atom_setsym(&a, name);
    object_method_typed(tab, gensym("symbol"), 1, &a, nullptr);
    return;
  }
  // Without a "symbol" method the name is looked up among the tabs; a name that is not there
  // leaves the choice as it was.
  t_symbol *names[256] = {};
  const t_atom_long n = object_attr_getsym_array(tab, gensym("tabs"), 256, names);
  for (t_atom_long i = 0; i < n; ++i)
    if (names[i] == name) {
      inspector_selecttabindex(tab, i);
      return;
    }
}

void inspector_resizetab(t_object *tab, t_object *inspector, double tabheight) {
  if (!tab || !inspector) return;
  double r[4] = {0, 0, 0, 0};
  // Only the width is taken over: an inspector at 0, 24 with size 300 by 400 and a tab height of
  // 24 give the tab box 0, 0, 300, 24. If fewer than four numbers come back, the tab box is left
  // alone.
  if (object_attr_getdouble_array(inspector, gensym("patching_rect"), 4, r) != 4) return;
  const double t[4] = {0, 0, r[2], tabheight};
  object_attr_setdouble_array(tab, gensym("patching_rect"), 4, t);
}

// Every command asked of the window is the window's: its enabler answers.
void inspector_addcommands(t_class *c, std::initializer_list<t_toolwindow_command> commands) {
  toolwindow_addcommands(c, yol_method(toolwindow_command), commands);
  toolwindow_addmethods(c, {{"updatecommand", yol_method(toolwindow_updatecommand)}});
}

YOL_BEGIN_C

void jinspector_initclass(void) {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so a call that comes back in while they run returns at once and no
  // class is set up twice.
  done = true;
  symobj_initclass();
  attreditor_initclass();
  inspector_initclass();
  inspectorcontroller_initclass();
  singleinspector_initclass();
}

YOL_END_C
