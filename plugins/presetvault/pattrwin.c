// The storage's client and storage windows: the window objects ("pattrwin_cwin", "pattrwin_swin")
// that build a locked patcher holding one data-view box, keep the window rectangles and free
// themselves when the user closes the window; the storage's messages and attributes for them; and
// the calls by which the rest of the storage tells an open window of changes.
#include <stdio.h>
#include <string.h>

#include "pattrwin.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"
#include "yol/jpatcher_api.h"

t_pw_syms g_pw;

static t_class *s_pattrwin_cwin_class;
static t_class *s_pattrwin_swin_class;

// Where the next window of each kind opens (screen x, y, width, height), shared by every storage.
static t_rect s_clientwin_saverect = {100., 100., 400., 500.};
static t_rect s_storagewin_saverect = {200., 200., 600., 300.};

static t_object *obj(t_pattrwin *w) { return (t_object *)w; }
static t_pattrwin_client *client_box(t_pattrwin *w) { return w ? (t_pattrwin_client *)w->viewer : NULL; }
static t_pattrwin_storage *storage_box(t_pattrwin *w) { return w ? (t_pattrwin_storage *)w->viewer : NULL; }

// ---- Building the window patcher ----------------------------------------------------------------

// The patcher's attributes: the rectangle, white, patching mode and no toolbar.
static t_dictionary *patcher_dictionary(const t_rect *r) {
  char text[512];
  snprintf(text, sizeof text,
           "@defrect %.6f %.6f %.6f %.6f @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarid \"\"", r->x,
           r->y, r->width, r->height, 1., 1., 1., 1.);
  t_atom_long ac = 0;
  t_atom *av = NULL;
  if (atom_setparse(&ac, &av, text) != 0 || !av) return NULL;
  t_dictionary *d = dictionary_new();
  if (d) attr_args_dictionary(d, ac, av);
  sysmem_freeptr(av);
  return d;
}

// The title as one symbol, set after the patcher is made: whatever the storage's name holds, it is
// never parsed as attribute text.
static void set_title(t_object *patcher, const char *title) {
  t_atom a;
  atom_setsym(&a, gensym(title));
  object_attr_setvalueof(patcher, g_pw.title, 1, &a);
}

static void psd_window_makepatcher(t_pattrwin *w, const char *boxclass, const char *title, const t_rect *r) {
  t_dictionary *d = patcher_dictionary(r);
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  w->patcher = (t_object *)object_new_typed(g_pw.nobox, g_pw.jpatcher, 1, &a);
  freeobject((t_object *)d);
  if (!w->patcher) return;
  set_title(w->patcher, title);
  object_attr_setlong(w->patcher, g_pw.locked, 1);
  object_attr_setchar(w->patcher, g_pw.enablehscroll, 0);
  object_attr_setchar(w->patcher, g_pw.enablevscroll, 0);
  if (pattr_common_attach_byptr(obj(w), w->patcher) != 0) {
    object_register(g_pw.nobox, symbol_unique(), w->patcher);
    pattr_common_attach_byptr(obj(w), w->patcher);
  }
  t_object *box =
      newobject_sprintf(w->patcher,
                        "@yolclass %s @patching_rect %.6f %.6f %.6f %.6f @fontname Arial @fontsize 12. "
                        "@rowheight 18.",
                        boxclass, 0., 0., r->width, r->height);
  if (box) pattr_common_attach_byptr(obj(w), box);
  w->viewer = box;
  object_method(w->patcher, g_pw.vis);
  w->view = jpatcher_get_firstview(w->patcher);
  if (w->view) object_attr_setobj(w->view, g_pw.owner, obj(w));
}

// The views stop asking the window object, which goes before them.
static void disown_view(t_pattrwin *w) {
  t_object *view = w->patcher ? jpatcher_get_firstview(w->patcher) : NULL;
  if (view) object_attr_setobj(view, g_pw.owner, NULL);
  w->view = NULL;
}

// A window of the kind: the client window (class "pattrwin_cwin", box "pattrwin_client") or the
// storage window ("pattrwin_swin", "pattrwin_storage"), its rows filled.
static t_pattrwin *pattrwin_new(t_pattrstorage *owner, int storage) {
  t_pattrwin *w = (t_pattrwin *)object_alloc(storage ? s_pattrwin_swin_class : s_pattrwin_cwin_class);
  if (!w) return NULL;
  w->owner = owner;
  char title[1024];
  snprintf(title, sizeof title, "%s [%s]", storage ? "Storage Slots" : "Client Objects",
           owner->name ? owner->name->s_name : "");
  psd_window_makepatcher(w, storage ? "pattrwin_storage" : "pattrwin_client", title,
                         storage ? &s_storagewin_saverect : &s_clientwin_saverect);
  object_register(g_pw.nobox, symbol_unique(), w);
  pattr_common_attach_byptr((t_object *)owner, obj(w));
  if (!w->viewer) return w;
  object_method(w->viewer, g_pw.setpsto, owner);
  pattrwin_box_setsortable(w->viewer, owner->flat);
  pattrwin_box_addsomerows(w->viewer);
  return w;
}

static void pattrwin_free(t_pattrwin *w) {
  if (w->owner) object_detach_byptr(w->owner, w);
  object_unregister(w);
  if (w->viewer) object_detach_byptr(w, w->viewer);
  w->viewer = NULL;
  if (w->patcher) {
    t_object *p = w->patcher;
    disown_view(w);
    object_detach_byptr(w, p);
    w->patcher = NULL;
    object_free(p);
  }
}

// ---- The window objects' methods ----------------------------------------------------------------

static void pattrwin_front(t_pattrwin *w) {
  if (w->view) object_method(w->view, g_pw.vis);
}

// The rectangle of the window's view, or the saved one when there is none.
static t_rect *saverect(t_pattrwin *w) {
  return object_class(obj(w)) == s_pattrwin_swin_class ? &s_storagewin_saverect : &s_clientwin_saverect;
}

static t_yol_err pattrwin_notify(t_pattrwin *w, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg != g_pw.free || !sender) return 0;
  if (sender == w->viewer) {
    // The box went before its patcher: nothing of it is asked again.
    object_detach_byptr(w, w->viewer);
    w->viewer = NULL;
    return 0;
  }
  if (sender != w->patcher) return 0;
  // The user closed the window: the patcher goes, and so does this object.
  t_object *view = jpatcher_get_firstview(w->patcher);
  t_rect r;
  if (view && patcherview_get_rect(view, &r) == 0) *saverect(w) = r;
  disown_view(w);
  if (w->viewer) object_detach_byptr(w, w->viewer);
  w->viewer = NULL;
  object_detach_byptr(w, w->patcher);
  w->patcher = NULL;
  object_free(w);
  return 0;
}

static void pattrwin_getviewer(t_pattrwin *w, t_object **viewer) {
  if (viewer) *viewer = w->viewer;
}

static t_atom_long pattrwin_updatecommand(t_pattrwin *w, t_symbol *cmd, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(obj(w), cmd);
}

static void pattrwin_swin_addslot_m(t_pattrwin *w, t_atom_long slot) {
  pattrwin_storage_addslot(storage_box(w), slot, 1);
}

static void pattrwin_swin_removeslot_m(t_pattrwin *w, t_atom_long slot) {
  pattrwin_storage_removeslot(storage_box(w), slot);
}

static void pattrwin_swin_setslot_m(t_pattrwin *w, t_atom_long slot, t_atom_long slot2, double fraction) {
  pattrwin_storage_setslot(storage_box(w), slot, slot2, fraction);
}

// ---- The storage's calls ------------------------------------------------------------------------

void pattrstorage_pattrwin_q(t_pattrstorage *x) {
  pattrwin_cwin_update(x, NULL);
  pattrwin_swin_update(x, NULL);
}

static void pattrwin_q_deferred(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  pattrstorage_pattrwin_q(x);
}

void pattrstorage_pattrwin_defer(t_pattrstorage *x) {
  if (x->clientwindow || x->storagewindow) defer_low(x, (method)pattrwin_q_deferred, NULL, 0, NULL);
}

void pattrwin_cwin_setcellvalue(t_pattrstorage *x, t_pattritem *item, t_symbol *column) {
  t_pattrwin_client *box = client_box(x->clientwindow);
  if (box && box->dv && item && column) jdataview_redrawcell(box->dv, column, item);
}

void pattrwin_cwin_update(t_pattrstorage *x, t_pattritem *item) {
  if (x->clientwindow) pattrwin_box_update(x->clientwindow->viewer, NULL, item);
}

void pattrwin_swin_update(t_pattrstorage *x, t_pattritem *item) {
  if (x->storagewindow) pattrwin_box_update(x->storagewindow->viewer, NULL, item);
}

// The field stays set while the window goes, so that its "free" is known as the window's.
static void close_window(t_pattrwin **field) {
  if (*field) object_free(*field);
  *field = NULL;
}

void pattrstorage_closewindows(t_pattrstorage *x) {
  close_window(&x->clientwindow);
  close_window(&x->storagewindow);
}

// The slot columns change on the main thread only: a call made in scheduler time is handed over.
static void swin_columns(t_pattrwin *w, t_symbol *s, t_atom_long argc, t_atom *argv);

static void swin_defer(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (x->storagewindow && x->storagewindow->viewer)
    defer(x->storagewindow, (method)swin_columns, s, (short)argc, argv);
}

static void swin_defer_slot(t_pattrstorage *x, t_symbol *s, t_atom_long slot) {
  t_atom a;
  atom_setlong(&a, slot);
  swin_defer(x, s, 1, &a);
}

void pattrwin_swin_addslot(t_pattrstorage *x, t_atom_long slot) { swin_defer_slot(x, g_pw.addslot, slot); }

void pattrwin_swin_removeslot(t_pattrstorage *x, t_atom_long slot) {
  swin_defer_slot(x, g_pw.removeslot, slot);
}

void pattrwin_swin_slotname(t_pattrstorage *x, t_atom_long slot, t_symbol *name, t_atom_long locked) {
  t_atom a[3];
  atom_setlong(a, slot);
  atom_setsym(a + 1, name ? name : gensym(""));
  atom_setlong(a + 2, locked);
  swin_defer(x, g_pw.slotname, 3, a);
}

void pattrwin_swin_rebuild(t_pattrstorage *x) { swin_defer(x, g_pw.rebuild, 0, NULL); }

void pattrwin_swin_setslot(t_pattrstorage *x, t_atom_long slot, t_atom_long slot2, double fraction) {
  pattrwin_storage_setslot(storage_box(x->storagewindow), slot, slot2, fraction);
}

// All slot columns made again from the used-slot table: added hidden, labelled, shown together.
static void swin_rebuild_now(t_pattrwin *w) {
  t_pattrwin_storage *box = storage_box(w);
  if (!box || !w->owner) return;
  t_pattrstorage *x = w->owner;
  pattrwin_storage_removeslot(box, -1);
  const t_uint8 *used = pattrstorage_usedslots_get(x);
  const t_atom_long size = pattrstorage_usedslots_size(x);
  if (!used || size <= 0) return;
  for (t_atom_long slot = 0; slot < size; ++slot) {
    if (!used[slot]) continue;
    pattrwin_storage_addslot(box, slot, 0);
    t_symbol *name = pattrstorage_slotname_get(x, slot);
    pattrwin_storage_slotname(box, slot, name ? name : gensym(""), pattrstorage_islockedslot(x, slot));
  }
  if (!box->dv) return;
  object_method(box->dv, g_pw.showhidden);
  // A table not yet laid out (or none) leaves the columns hidden: they are shown one by one.
  for (t_atom_long i = jdataview_getnumcolumns(box->dv) - 1; i >= 0; --i) {
    t_object *col = jdataview_getnthcolumn(box->dv, i);
    if (col && !jcolumn_getvisible(col)) jcolumn_setvisible(col, 1);
  }
}

static void swin_columns(t_pattrwin *w, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_pattrwin_storage *box = storage_box(w);
  if (!box) return;
  const t_atom_long slot = argc > 0 ? atom_getlong(argv) : -1;
  if (s == g_pw.addslot)
    pattrwin_storage_addslot(box, slot, 1);
  else if (s == g_pw.removeslot)
    pattrwin_storage_removeslot(box, slot);
  else if (s == g_pw.slotname && argc > 2)
    pattrwin_storage_slotname(box, slot, atom_getsym(argv + 1), atom_getlong(argv + 2));
  else if (s == g_pw.rebuild)
    swin_rebuild_now(w);
}

// ---- The storage's messages and attributes ------------------------------------------------------

// The rectangle of four atoms left, top, right, bottom, as a window can have it: 0 when it has no
// width or height (a window of none could not be seen, nor found again). The values come from
// patcher files: the place is kept within PW_RECTPLACE of the origin and each side within
// PW_RECTSIDE, which the display's windows can take.
enum { PW_RECTPLACE = 16384, PW_RECTSIDE = 8192 };

static double clip(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

static int rect_of(t_atom *argv, t_rect *r) {
  // In doubles: the difference of two integers from a file could overflow.
  const double l = (double)atom_getlong(argv), t = (double)atom_getlong(argv + 1);
  const double width = (double)atom_getlong(argv + 2) - l, height = (double)atom_getlong(argv + 3) - t;
  if (!(width > 0) || !(height > 0)) return 0;
  *r = (t_rect){clip(l, -PW_RECTPLACE, PW_RECTPLACE), clip(t, -PW_RECTPLACE, PW_RECTPLACE),
                clip(width, 1, PW_RECTSIDE), clip(height, 1, PW_RECTSIDE)};
  return 1;
}

static void move_window(t_pattrwin *w, t_atom *argv) {
  t_object *view = w && w->patcher ? jpatcher_get_firstview(w->patcher) : NULL;
  t_rect r;
  if (view && rect_of(argv, &r)) patcherview_set_rect(view, &r);
}

// What the windows' messages do, on the main thread.
static void windows_now(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (s == g_pw.clientwindow) {
    if (x->clientwindow)
      pattrwin_front(x->clientwindow);
    else
      x->clientwindow = pattrwin_new(x, 0);
  } else if (s == g_pw.storagewindow) {
    if (x->storagewindow) {
      pattrwin_front(x->storagewindow);
    } else {
      x->storagewindow = pattrwin_new(x, 1);
      if (x->storagewindow) swin_rebuild_now(x->storagewindow);
    }
  } else if (s == g_pw.client_close) {
    close_window(&x->clientwindow);
  } else if (s == g_pw.storage_close) {
    close_window(&x->storagewindow);
  } else if (s == g_pw.flat) {
    if (x->clientwindow) pattrwin_box_flat(x->clientwindow->viewer, x->flat);
    if (x->storagewindow) pattrwin_box_flat(x->storagewindow->viewer, x->flat);
  } else if (s == g_pw.client_rect && argc >= 4) {
    move_window(x->clientwindow, argv);
  } else if (s == g_pw.storage_rect && argc >= 4) {
    move_window(x->storagewindow, argv);
  }
}

// Windows, patchers and data views change on the main thread only: a message in scheduler time is
// handed over (on the main thread the work is done at once).
static void windows_defer(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  defer(x, (method)windows_now, s, (short)argc, argv);
}

static void pattrstorage_dblclick(t_pattrstorage *x) { windows_defer(x, g_pw.clientwindow, 0, NULL); }

static void pattrstorage_clientwindow(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  windows_defer(x, g_pw.clientwindow, 0, NULL);
}

static void pattrstorage_wind_storage(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  windows_defer(x, g_pw.storagewindow, 0, NULL);
}

static void pattrstorage_client_close(t_pattrstorage *x) { windows_defer(x, g_pw.client_close, 0, NULL); }

static void pattrstorage_storage_close(t_pattrstorage *x) { windows_defer(x, g_pw.storage_close, 0, NULL); }

static t_pattrwin *pattrstorage_clientwindow_get(t_pattrstorage *x) { return x->clientwindow; }
static t_pattrwin *pattrstorage_storagewindow_get(t_pattrstorage *x) { return x->storagewindow; }

t_yol_err pattrstorage_flat_set(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return 0;
  x->flat = atom_getlong(argv) != 0;
  if (x->clientwindow || x->storagewindow) windows_defer(x, g_pw.flat, 0, NULL);
  return 0;
}

t_yol_err pattrstorage_autopattr_vis_set(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return 0;
  x->autopattr_vis = atom_getlong(argv) != 0;
  pattrstorage_pattrwin_q(x);
  return 0;
}

// The rectangle attributes are left, top, right and bottom; the windows keep x, y, width, height.
// Setting one moves the open window and is where the next window of the kind opens; a rectangle
// without width or height changes nothing.
static void set_rect(t_pattrstorage *x, t_pattrwin *w, t_symbol *which, t_rect *saved, t_atom_long argc,
                     t_atom *argv) {
  if (argc < 4 || !argv || !rect_of(argv, saved)) return;
  if (w) windows_defer(x, which, 4, argv);
}

static t_yol_err get_rect(t_pattrwin *w, const t_rect *saved, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return -2;
  if (!*argc || !*argv) {
    *argv = (t_atom *)sysmem_newptr(4 * sizeof(t_atom));
    if (!*argv) {
      *argc = 0;
      return -4;
    }
  } else if (*argc < 4) {
    return -2;
  }
  *argc = 4;
  t_rect r = *saved;
  t_object *view = w && w->patcher ? jpatcher_get_firstview(w->patcher) : NULL;
  if (view) patcherview_get_rect(view, &r);
  atom_setlong(*argv, (t_atom_long)r.x);
  atom_setlong(*argv + 1, (t_atom_long)r.y);
  atom_setlong(*argv + 2, (t_atom_long)(r.x + r.width));
  atom_setlong(*argv + 3, (t_atom_long)(r.y + r.height));
  return 0;
}

static t_yol_err pattrstorage_client_rect(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  set_rect(x, x->clientwindow, g_pw.client_rect, &s_clientwin_saverect, argc, argv);
  return 0;
}

static t_yol_err pattrstorage_client_getrect(t_pattrstorage *x, t_object *attr, t_atom_long *argc,
                                             t_atom **argv) {
  return get_rect(x->clientwindow, &s_clientwin_saverect, argc, argv);
}

static t_yol_err pattrstorage_storage_rect(t_pattrstorage *x, t_object *attr, t_atom_long argc,
                                           t_atom *argv) {
  set_rect(x, x->storagewindow, g_pw.storage_rect, &s_storagewin_saverect, argc, argv);
  return 0;
}

static t_yol_err pattrstorage_storage_getrect(t_pattrstorage *x, t_object *attr, t_atom_long *argc,
                                              t_atom **argv) {
  return get_rect(x->storagewindow, &s_storagewin_saverect, argc, argv);
}

static void add_rect(t_class *c, const char *name, method get, method set, const char *dflt,
                     const char *label) {
  class_addattr(c, attribute_new(name, gensym("float64"), 0, get, set));
  class_attr_addattr_parse(c, name, "category", gensym("symbol"), 0, "Windows");
  class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rect");
  class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym(label));
  class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, dflt);
}

void pattrwin_addstoragemethods(t_class *c) {
  class_addmethod(c, (method)pattrstorage_clientwindow, "clientwindow", A_GIMME, 0);
  class_addmethod(c, (method)pattrstorage_dblclick, "dblclick", A_CANT, 0);
  class_addmethod(c, (method)pattrstorage_wind_storage, "storagewindow", A_GIMME, 0);
  class_addmethod(c, (method)pattrstorage_client_close, "client_close", 0);
  class_addmethod(c, (method)pattrstorage_storage_close, "storage_close", 0);
  class_addmethod(c, (method)pattrstorage_clientwindow_get, "clientwindow_get", A_CANT, 0);
  class_addmethod(c, (method)pattrstorage_storagewindow_get, "storagewindow_get", A_CANT, 0);
}

void pattrwin_addstorageattributes(t_class *c) {
  add_rect(c, "client_rect", (method)pattrstorage_client_getrect, (method)pattrstorage_client_rect,
           "50. 50. 400. 500.", "Client Window Rectangle");
  add_rect(c, "storage_rect", (method)pattrstorage_storage_getrect, (method)pattrstorage_storage_rect,
           "600. 50. 400. 500.", "Storage Window Rectangle");
}

// ---- The classes --------------------------------------------------------------------------------

static t_class *window_class(const char *name) {
  t_class *c =
      class_new(name, (method)0L, (method)pattrwin_free, (t_atom_long)sizeof(t_pattrwin), (method)0L, 0);
  class_addmethod(c, (method)pattrwin_front, "front", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_notify, "notify", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_getviewer, "getviewer", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_updatecommand, "updatecommand", A_CANT, 0);
  return c;
}

static void pw_symbols(void) {
  g_pw.active = gensym("active");
  g_pw.name = gensym("name");
  g_pw.priority = gensym("priority");
  g_pw.interp = gensym("interp");
  g_pw.interp_arg = gensym("interp_arg");
  g_pw.data = gensym("data");
  g_pw.vis = gensym("vis");
  g_pw.owner = gensym("owner");
  g_pw.locked = gensym("locked");
  g_pw.enablehscroll = gensym("enablehscroll");
  g_pw.enablevscroll = gensym("enablevscroll");
  g_pw.setpsto = gensym("setpsto");
  g_pw.showhidden = gensym("showhidden");
  g_pw.columnnamechanged = gensym("columnnamechanged");
  g_pw.free = gensym("free");
  g_pw.nobox = gensym("nobox");
  g_pw.jpatcher = gensym("jpatcher");
  g_pw.addslot = gensym("addslot");
  g_pw.removeslot = gensym("removeslot");
  g_pw.slotname = gensym("slotname");
  g_pw.rebuild = gensym("rebuild");
  g_pw.title = gensym("title");
  g_pw.clientwindow = gensym("clientwindow");
  g_pw.storagewindow = gensym("storagewindow");
  g_pw.client_close = gensym("client_close");
  g_pw.storage_close = gensym("storage_close");
  g_pw.flat = gensym("flat");
  g_pw.client_rect = gensym("client_rect");
  g_pw.storage_rect = gensym("storage_rect");
}

void pattrwin_init(void) {
  pw_symbols();
  s_pattrwin_cwin_class = window_class("pattrwin_cwin");
  class_register(CLASS_NOBOX, s_pattrwin_cwin_class);
  s_pattrwin_swin_class = window_class("pattrwin_swin");
  class_addmethod(s_pattrwin_swin_class, (method)pattrwin_swin_addslot_m, "addslot", A_CANT, 0);
  class_addmethod(s_pattrwin_swin_class, (method)pattrwin_swin_removeslot_m, "removeslot", A_CANT, 0);
  class_addmethod(s_pattrwin_swin_class, (method)pattrwin_swin_setslot_m, "setslot", A_CANT, 0);
  class_register(CLASS_NOBOX, s_pattrwin_swin_class);
  pattrwin_client_init();
  pattrwin_storage_init();
}
