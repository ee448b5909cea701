// The data view object: its classes, creation and freeing, its components and notifications, and
// its settings.
#include <cstring>
#include <initializer_list>

#include "dataview/dataview_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sysmem.h"

using namespace dataview;

namespace {

t_class *s_jdataview_class = nullptr;
t_jdataview_componentmaker s_maker = nullptr;

t_symbol *sym(const char *name) { return gensym(name); }

void notify(t_jdataview *x, const char *name, void *data = nullptr) {
  jdataview_notifycomponents(reinterpret_cast<t_object *>(x), sym(name), data);
}

void redraw_now(t_jdataview *x) { notify(x, "cellschanged"); }

// The component's start, on the first low-priority pass after it was shown: only while the data
// view still lists it (its patcher view may have gone meanwhile).
void deferred_init(t_object *dv, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return;
  auto *c = reinterpret_cast<yol::DataViewComponentBase *>(atom_getobj(argv));
  if (linklist_objptr2index(dv_of(dv)->d_components, c) >= 0) c->deferredInitHack();
}

template <typename T>
void set_and_notify(t_object *dv, T t_jdataview::*field, T value, const char *name) {
  if (!dv) return;
  dv_of(dv)->*field = value;
  if (name) notify(dv_of(dv), name);
}

char flag(t_atom_long way) { return static_cast<char>(way); }
char onoff(t_atom_long way) { return way ? 1 : 0; }

}  // namespace

namespace dataview {

yol::DataViewComponentBase *first_component(t_jdataview *x) {
  return x ? static_cast<yol::DataViewComponentBase *>(linklist_getindex(x->d_components, 0)) : nullptr;
}

yol::DataViewComponentBase *component_of_view(t_jdataview *x, t_object *patcherview) {
  yol::DataViewComponentBase *found = nullptr;
  for_each_component(x, [&](yol::DataViewComponentBase *c) {
    if (c->getPatcherView() != patcherview) return false;
    found = c;
    return true;
  });
  return found;
}

bool client_has(t_jdataview *x, t_symbol *msg) {
  if (!x || !x->d_client || !msg) return false;
  method m = object_getmethod(x->d_client, msg);
  return m && m != reinterpret_cast<method>(method_false);
}

}  // namespace dataview

YOL_BEGIN_C

void jcolumn_initclass(void);

void jdataview_initclass(void) {
  if (s_jdataview_class) return;
  indexmap_initclass();
  jcolumn_initclass();
  t_class *c = class_new("jdataview", yol_method(jdataview_new), yol_method(jdataview_free), sizeof(t_jdataview),
                         nullptr, 0);
  class_addmethod(c, yol_method(jdataview_show_hidden_columns), "showhidden", A_CANT, 0);
  class_addmethod(c, yol_method(jdataview_notifycomponents), "notifycomponents", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_jdataview_class = c;
}

t_object *jdataview_new(void) {
  if (!s_jdataview_class) jdataview_initclass();
  auto *x = static_cast<t_jdataview *>(object_alloc(s_jdataview_class));
  if (!x) return nullptr;
  x->d_components = linklist_new();
  linklist_flags(x->d_components, CONTAINER_FLAG_DATA);
  x->d_colname = hashtab_new(0);
  hashtab_flags(x->d_colname, CONTAINER_FLAG_REF | CONTAINER_FLAG_SILENT);
  x->d_colid = hashtab_new(0);
  hashtab_flags(x->d_colid, CONTAINER_FLAG_REF | CONTAINER_FLAG_SILENT);
  x->d_columns = linklist_new();  // owns the columns
  x->d_deletedcolumns = linklist_new();
  x->d_rowmap = indexmap_new();
  x->d_redrawqelem = qelem_new(x, yol_method(redraw_now));
  if (!x->d_components || !x->d_colname || !x->d_colid || !x->d_columns || !x->d_deletedcolumns || !x->d_rowmap ||
      !x->d_redrawqelem) {
    error("jdataview: out of memory");
    object_free(x);
    return nullptr;
  }
  x->d_rowheight = 18;
  x->d_autoheight = 1;
  x->d_rowcolor1 = {1, 1, 1, 1};
  x->d_rowcolor2 = {0.95, 0.95, 0.95, 1};
  x->d_inset = 1;
  x->d_fontname = preferences_getsym("system_fontname");
  x->d_fontsize = 14;
  x->d_columnheaderheight = 22;
  x->d_drawgrid = 1;
  x->d_keyfocusable = 1;
  x->d_horizscrollvisible = 1;
  x->d_vertscrollvisible = 1;
  x->d_usesystemfont = 1;
  return reinterpret_cast<t_object *>(x);
}

void jdataview_free(t_jdataview *x) {
  if (!x) return;
  if (x->d_colname) object_free(x->d_colname);
  x->d_colname = nullptr;
  if (linklist_getsize(x->d_components) > 0) {
    if (x->d_inchange) notify(x, "wantfree");
    // The components belong to their patcher views and outlive this: each forgets the data view.
    for_each_component(x, [](yol::DataViewComponentBase *c) { c->dataviewFreed(); });
  }
  if (x->d_components) object_free(x->d_components);
  x->d_components = nullptr;
  if (x->d_colid) object_free(x->d_colid);
  x->d_colid = nullptr;
  if (x->d_columns) object_free(x->d_columns);
  if (x->d_deletedcolumns) object_free(x->d_deletedcolumns);
  x->d_columns = x->d_deletedcolumns = nullptr;
  x->d_searchcolumn = x->d_returnkeycolumn = nullptr;
  if (x->d_rowmap) object_free(x->d_rowmap);
  x->d_rowmap = nullptr;
  drop_cache(x);
  qelem_free(x->d_redrawqelem);
  x->d_redrawqelem = nullptr;
}

void jdataview_setclient(t_object *dv, t_object *client) {
  if (dv) dv_of(dv)->d_client = client;
}

t_object *jdataview_getclient(t_object *dv) { return dv ? dv_of(dv)->d_client : nullptr; }

void jdataview_setcomponentmaker(t_jdataview_componentmaker maker) { s_maker = maker; }

t_atom_long jdataview_getnumcomponents(t_object *dv) { return dv ? linklist_getsize(dv_of(dv)->d_components) : 0; }

t_jdataview_component *jdataview_getcomponent(t_object *dv, t_atom_long index) {
  return dv ? static_cast<yol::DataViewComponentBase *>(linklist_getindex(dv_of(dv)->d_components, index)) : nullptr;
}

void jdataview_patchervis(t_object *dv, t_object *patcherview) {
  if (!dv || !s_maker) return;
  t_jdataview *x = dv_of(dv);
  yol::DataViewComponentBase *c = s_maker(dv);
  if (!c) return;
  if (x->d_usecharheightfont) c->handleNotification(dv, sym("usecharheight"), nullptr);
  c->patchervis(patcherview);
  if (patcherview) object_method(patcherview, sym("setcontainedcomponent"), x->d_client, c->getToolkitComponent());
  for (const char *name : {"rowheightchanged", "fontnamechanged", "fontsizechanged", "canselectchanged", "update",
                           "keyfocuschanged", "borderchanged"})
    c->handleNotification(dv, sym(name), nullptr);
  linklist_append(x->d_components, c);
  if (x->d_scrollvisibilityset) c->setScrollVisible(x->d_vertscrollvisible, x->d_horizscrollvisible);
  t_atom a;
  atom_setobj(&a, reinterpret_cast<t_object *>(c));
  defer_low(dv, yol_method(deferred_init), nullptr, 1, &a);
}

void jdataview_patcherinvis(t_object *dv, t_object *patcherview) {
  if (!dv) return;
  t_jdataview *x = dv_of(dv);
  if (yol::DataViewComponentBase *c = component_of_view(x, patcherview)) {
    c->patcherinvis(patcherview);
    linklist_chuckobject(x->d_components, c);
  }
}

void jdataview_notifycomponents(t_object *dv, t_symbol *name, void *data) {
  if (!dv) return;
  for_each_component(dv_of(dv), [&](yol::DataViewComponentBase *c) { c->handleNotification(dv, name, data); });
}

void jdataview_show_hidden_columns(t_object *dv) {
  if (dv) notify(dv_of(dv), "showallcolumns");
}

// ---- Settings ----

void jdataview_setheight(t_object *dv, t_atom_long height) {
  set_and_notify(dv, &t_jdataview::d_rowheight, static_cast<double>(height), "rowheightchanged");
}
t_atom_long jdataview_getheight(t_object *dv) { return dv ? static_cast<t_atom_long>(dv_of(dv)->d_rowheight) : 0; }

void jdataview_setautoheight(t_object *dv, t_atom_long way) {
  set_and_notify(dv, &t_jdataview::d_autoheight, flag(way), "autoheightchanged");
}
t_atom_long jdataview_getautoheight(t_object *dv) { return dv ? dv_of(dv)->d_autoheight : 0; }

void jdataview_setcolumnheaderheight(t_object *dv, double height) {
  set_and_notify(dv, &t_jdataview::d_columnheaderheight, height, nullptr);
}
double jdataview_getcolumnheaderheight(t_object *dv) { return dv ? dv_of(dv)->d_columnheaderheight : 0; }

void jdataview_setrowcolor1(t_object *dv, t_jrgba *c) {
  if (c) set_and_notify(dv, &t_jdataview::d_rowcolor1, *c, "rowcolorchanged");
}
void jdataview_getrowcolor1(t_object *dv, t_jrgba *c) {
  if (dv && c) *c = dv_of(dv)->d_rowcolor1;
}
void jdataview_setrowcolor2(t_object *dv, t_jrgba *c) {
  if (c) set_and_notify(dv, &t_jdataview::d_rowcolor2, *c, "rowcolorchanged");
}
void jdataview_getrowcolor2(t_object *dv, t_jrgba *c) {
  if (dv && c) *c = dv_of(dv)->d_rowcolor2;
}
void jdataview_setselectcolor(t_object *dv, t_jrgba *c) {
  if (c) set_and_notify(dv, &t_jdataview::d_selectcolor, *c, "rowcolorchanged");
}
void jdataview_getselectcolor(t_object *dv, t_jrgba *c) {
  if (dv && c) *c = dv_of(dv)->d_selectcolor;
}

void jdataview_setbordercolor(t_object *dv, t_jrgba *c) {
  if (!dv || !c) return;
  dv_of(dv)->d_bordercolor = *c;
  dv_of(dv)->d_hasbordercolor = 1;
  notify(dv_of(dv), "borderchanged");
}
t_atom_long jdataview_getbordercolor(t_object *dv, t_jrgba *c) {
  if (!dv || !dv_of(dv)->d_hasbordercolor) return 0;
  if (c) *c = dv_of(dv)->d_bordercolor;
  return 1;
}
void jdataview_setborderthickness(t_object *dv, t_atom_long thickness) {
  set_and_notify(dv, &t_jdataview::d_borderthickness, thickness, "borderchanged");
}
t_atom_long jdataview_getborderthickness(t_object *dv) { return dv ? dv_of(dv)->d_borderthickness : 0; }

// The flags: stored as given, or as 0 / 1 where any nonzero value means on.
#define YOL_DV_FLAG(NAME, FIELD, CONV, NOTE)                                                  \
  void jdataview_set##NAME(t_object *dv, t_atom_long way) {                                   \
    set_and_notify(dv, &t_jdataview::FIELD, CONV(way), NOTE);                                 \
  }                                                                                           \
  t_atom_long jdataview_get##NAME(t_object *dv) { return dv ? dv_of(dv)->FIELD : 0; }

YOL_DV_FLAG(usegradient, d_usegradient, flag, nullptr)
YOL_DV_FLAG(canselectmultiple, d_canselectmultiple, flag, "canselectchanged")
YOL_DV_FLAG(cancopy, d_cancopy, flag, "cancopychanged")
YOL_DV_FLAG(canpaste, d_canpaste, flag, "canpastechanged")
YOL_DV_FLAG(autosizeright, d_autosizeright, flag, nullptr)
YOL_DV_FLAG(autosizebottom, d_autosizebottom, flag, nullptr)
YOL_DV_FLAG(autosizerightcolumn, d_autosizerightcolumn, onoff, nullptr)
YOL_DV_FLAG(keyfocusable, d_keyfocusable, flag, "keyfocuschanged")
YOL_DV_FLAG(enabledeletekey, d_enabledeletekey, onoff, nullptr)
YOL_DV_FLAG(dragenabled, d_dragenabled, flag, nullptr)
YOL_DV_FLAG(drawgrid, d_drawgrid, flag, nullptr)
YOL_DV_FLAG(customselectcolor, d_customselectcolor, flag, nullptr)
YOL_DV_FLAG(overridefocus, d_overridefocus, flag, nullptr)
YOL_DV_FLAG(usesystemfont, d_usesystemfont, flag, nullptr)
#undef YOL_DV_FLAG

void jdataview_setinset(t_object *dv, t_atom_long inset) { set_and_notify(dv, &t_jdataview::d_inset, inset, nullptr); }
t_atom_long jdataview_getinset(t_object *dv) { return dv ? dv_of(dv)->d_inset : 0; }

void jdataview_setusecharheightfont(t_object *dv, t_atom_long way) {
  set_and_notify(dv, &t_jdataview::d_usecharheightfont, flag(way), nullptr);
}

void jdataview_setrowinset(t_object *dv, t_atom_long top, t_atom_long bottom) {
  if (!dv) return;
  dv_of(dv)->d_rowinset_top = top;
  dv_of(dv)->d_rowinset_bottom = bottom;
}
void jdataview_getrowinset(t_object *dv, t_atom_long *top, t_atom_long *bottom) {
  if (!dv) return;
  if (top) *top = dv_of(dv)->d_rowinset_top;
  if (bottom) *bottom = dv_of(dv)->d_rowinset_bottom;
}

void jdataview_setfontname(t_object *dv, t_symbol *fontname) {
  set_and_notify(dv, &t_jdataview::d_fontname, fontname, "fontnamechanged");
}
t_symbol *jdataview_getfontname(t_object *dv) { return dv ? dv_of(dv)->d_fontname : nullptr; }
void jdataview_setfontsize(t_object *dv, double fsize) {
  set_and_notify(dv, &t_jdataview::d_fontsize, fsize, "fontsizechanged");
}
double jdataview_getfontsize(t_object *dv) { return dv ? dv_of(dv)->d_fontsize : 0; }

void jdataview_setcolumnheadercluemsg(t_object *dv, t_symbol *msg) {
  set_and_notify(dv, &t_jdataview::d_columnheadercluemsg, msg, nullptr);
}
t_symbol *jdataview_getcolumnheadercluemsg(t_object *dv) { return dv ? dv_of(dv)->d_columnheadercluemsg : nullptr; }

void jdataview_setsearchcolumn(t_object *dv, t_object *col) {
  if (!dv) return;
  t_jdataview *x = dv_of(dv);
  x->d_searchcolumn = col_of(col);
  drop_cache(x);  // built from the column before
}
t_object *jdataview_getsearchcolumn(t_object *dv) {
  return dv ? reinterpret_cast<t_object *>(dv_of(dv)->d_searchcolumn) : nullptr;
}
void jdataview_setreturnkeycolumn(t_object *dv, t_object *col) {
  set_and_notify(dv, &t_jdataview::d_returnkeycolumn, col_of(col), nullptr);
}
t_object *jdataview_getreturnkeycolumn(t_object *dv) {
  return dv ? reinterpret_cast<t_object *>(dv_of(dv)->d_returnkeycolumn) : nullptr;
}

void jdataview_setinchange(t_object *dv, char inchange) {
  set_and_notify(dv, &t_jdataview::d_inchange, inchange, nullptr);
}

YOL_END_C
