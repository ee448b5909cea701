// The object list: every object class of the class catalogue, one sub-menu a category, shown above a
// box; the class chosen goes into the box's text. Each item's id is looked up in a table of the items
// shown, so that a category of any size names the class the user saw.
#include "view/docs_hooks.h"
#include "yol/ext_classcatalog.h"
#include "yol/ext_nametab.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jboxquickref.h"

namespace {

constexpr t_atom_long kOffset = -60;  // the menu's left edge against the box's

}  // namespace

t_atom_long ObjectListTable::add(t_atom_long category, t_atom_long index, t_symbol *name) {
  entries_.push_back({category, index, name});
  return static_cast<t_atom_long>(entries_.size());
}

const ObjectListTable::Entry *ObjectListTable::find(t_atom_long id) const {
  if (id < 1 || id > static_cast<t_atom_long>(entries_.size())) return nullptr;
  return &entries_[static_cast<size_t>(id - 1)];
}

void jbox_objectlist_itemtrack(void *arg, const char *, t_atom_long itemid, t_atom_long, t_atom_long,
                               t_atom_long) {
  const auto *table = static_cast<const ObjectListTable *>(arg);
  const ObjectListTable::Entry *e = table ? table->find(itemid) : nullptr;
  t_dictionary *info = nullptr;
  if (e && object_refpage_get_class_info_fromclassname) {
    char help[YOL_PATH_CHARS] = "";
    t_symbol *page = nametab_helpname(help, e->name) && help[0] ? gensym(help) : e->name;
    info = object_refpage_get_class_info_fromclassname(page);
  }
  const char *digest = nullptr;
  if (info) dictionary_getstring(info, gensym("digest"), &digest);
  if (digest) {
    if (jclue_writetext) jclue_writetext(0, e->name->s_name, digest);
  } else if (jclue_clear) {
    jclue_clear();
  }
  if (info) object_free(info);
}

void jbox_objectlist_show(t_object *box, t_object *view) {
  if (!box || !view) return;
  t_atom_long ncategories = 0;
  t_symbol **categories = nullptr;
  finder_getcategories(&ncategories, &categories);
  if (ncategories <= 0 || !categories) {
    if (categories) sysmem_freeptr(categories);
    return;
  }
  t_jpopupmenu *menu = jpopupmenu_create();
  jbox_popup_setlook(menu);
  ObjectListTable table;
  for (t_atom_long c = 0; c < ncategories; ++c) {
    t_atom_long nclasses = 0;
    t_symbol **classes = nullptr;
    finder_getclasses(categories[c], &nclasses, &classes);
    t_jpopupmenu *sub = jpopupmenu_create();  // shown in the look of the menu it opens from
    for (t_atom_long k = 0; k < nclasses && classes; ++k)
      jpopupmenu_additem(sub, table.add(c, k, classes[k]), classes[k]->s_name, nullptr, 0, 0, nullptr);
    jpopupmenu_addsubmenu(menu, categories[c]->s_name, sub, 0);
    jpopupmenu_destroy(sub);
    if (classes) sysmem_freeptr(classes);
  }
  sysmem_freeptr(categories);

  jpopupmenu_setitemcallback(jbox_objectlist_itemtrack, &table);
  const t_atom_long chosen = jpopupmenu_popup_abovebox(menu, box, view, kOffset, 0);
  jpopupmenu_setitemcallback(nullptr, nullptr);
  if (jclue_clear) jclue_clear();
  jpopupmenu_destroy(menu);
  if (const ObjectListTable::Entry *e = table.find(chosen)) {
    t_atom av[2];
    atom_setobj(av, box);
    atom_setsym(av + 1, e->name);
    object_method_typed(view, gensym("insertboxtext"), 2, av, nullptr);
  }
}
