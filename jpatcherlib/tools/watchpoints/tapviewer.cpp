// The Watchpoints list's box (class "tapviewer"): a data view of seven columns over its rows, one
// row ("tapdisplay") for each watchpoint, whose cells it answers: the number cell it paints, the
// menus of the number and action cells, the sender, patcher, last message, count and history.
#include <cstdio>
#include <cstring>

#include "obj/outlet_internal.h"
#include "tools/tool_window.h"
#include "tools/watchpoints/watchpoints_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"

namespace {

t_class *s_class = nullptr;
t_class *s_rowclass = nullptr;
// The viewer finished last, or null. It receives new watchpoints when tapviewer_addwiretap is
// given no viewer.
t_tapviewer *s_viewer = nullptr;
// When set, it shows the history in place of a "jed" window.
t_tapviewer_textwindowfn s_textwindow = nullptr;

constexpr t_atom_long kBoxFlags = JBOX_GROWBOTH | JBOX_DRAWINLAST | JBOX_NOOUTLINE | JBOX_DRAWFIRSTIN;  // 71
constexpr t_atom_long kClassFlags = JBOX_COLOR | JBOX_FONTATTR;

// The cell components' kind and options (a menu; the number menu runs commands by index and shows
// no value, the action menu shows the flags; a click selects the row first).
constexpr t_atom_long kMenu = JCOLUMN_COMPONENT_MENU;
constexpr t_atom_long kNumberOptions = 13;
constexpr t_atom_long kActionOptions = 9;

struct Names {
  t_symbol *number, *action, *classname, *patchername, *value, *count, *history, *free, *attr_modified,
      *lastmessage, *flags, *removewiretap, *vis, *title;
};
const Names &names() {
  // The symbols are matched to the members by position only, so a name added to the struct needs
  // its gensym at the same place here.
  static const Names n{gensym("number"),      gensym("action"), gensym("classname"),
                       gensym("patchername"), gensym("value"),  gensym("count"),
                       gensym("history"),     gensym("free"),   gensym("attr_modified"),
                       gensym("lastmessage"), gensym("flags"),  gensym("removewiretap"),
                       gensym("vis"),         gensym("title")};
  return n;
}

t_tapdisplay *row_of(void *r) { return static_cast<t_tapdisplay *>(r); }
// Null for a missing row and for one whose watchpoint has gone. The cell methods test the answer
// before they use the watchpoint.
t_wiretap *tap_of(void *r) { return r ? row_of(r)->wiretap : nullptr; }

void copy_cut(char *buf, t_atom_long size, const char *text) {
  if (buf && size > 0) strncpy_zero(buf, text, static_cast<t_ptr_size>(size));
}

// ---- The rows ----

void *tapdisplay_alloc() { return object_alloc(s_rowclass); }

// When the watchpoint went first, tapdisplay_notify has already detached the row and cleared the
// pointer, so it is not detached twice.
void tapdisplay_free(t_tapdisplay *x) {
  if (x->wiretap) object_detach_byptr(x, x->wiretap);
  x->wiretap = nullptr;
}

// The row's watchpoint went away (its row goes with it) or recorded a message or changed its flags.
t_yol_err tapdisplay_notify(t_tapdisplay *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->wiretap || sender != x->wiretap) return YOL_ERR_NONE;
  const Names &k = names();
  t_tapviewer *v = x->viewer;
  if (msg == k.free) {
    // The row lets go of its watchpoint before anything else, so that a cell asked for during the
    // removal, and tapdisplay_free at the end, find null instead of an object being freed.
    object_detach_byptr(x, x->wiretap);
    x->wiretap = nullptr;
    // The table must drop the row before the row is freed, or it would go on showing a record that
    // no longer exists.
    if (v && v->dv) jdataview_deleterow(v->dv, x);
    if (v && v->rows) {
      // Takes the row out of the list without freeing it, so the call below is the one that frees
      // it.
      linklist_chuckobject(v->rows, x);
      object_free(x);
    }
  } else if (msg == k.attr_modified && v && v->dv) {
    // data is the attribute that changed, compared with the watchpoint's own. A new last message
    // redraws one cell rather than the whole row, which matters when messages come quickly.
    if (data == object_attr_get(&x->wiretap->w_ob, k.lastmessage))
      jdataview_redrawcell(v->dv, k.value, x);
    else if (data == object_attr_get(&x->wiretap->w_ob, k.flags))
      jdataview_redrawrow(v->dv, x);  // the number and action cells show the flags too
  }
  return YOL_ERR_NONE;
}

// Makes a row bound to its watchpoint; null when there is no memory. The patcher's title is read
// once, here, and is never left null, so the cells can use its name without a test.
t_tapdisplay *tapdisplay_new(t_wiretap *w, t_tapviewer *viewer) {
  auto *x = static_cast<t_tapdisplay *>(tapdisplay_alloc());
  if (!x) return nullptr;
  x->viewer = viewer;
  x->patchertitle = w->w_patcher ? jpatcher_get_title(w->w_patcher) : nullptr;
  if (!x->patchertitle) x->patchertitle = gensym("");
  // A unique name keeps the rows' registrations apart.
  object_register(CLASS_NOBOX, symbol_unique(), x);
  // The pointer is kept only if the attachment worked. A row that would not hear of its
  // watchpoint's end must not hold on to it; such a row just shows empty cells.
  if (object_attach_byptr(x, w) == YOL_ERR_NONE) x->wiretap = w;
  return x;
}

// ---- Cells ----

void m_getcelltext(t_tapviewer *, t_symbol *colname, void *r, char *text, t_atom_long maxlen) {
  t_wiretap *w = tap_of(r);
  // A row without a watchpoint leaves the caller's buffer untouched. The number and action columns
  // have no text here either: the one is painted, and the other answers through m_getcellvalue.
  if (!w || !text || maxlen <= 0) return;
  const Names &k = names();
  if (colname == k.classname) {
    copy_cut(text, maxlen, w->w_senderclass ? w->w_senderclass->s_name : "");
  } else if (colname == k.patchername) {
    copy_cut(text, maxlen, row_of(r)->patchertitle->s_name);
  } else if (colname == k.value) {
    wiretap_lastmessagetext(w, text, maxlen);
  } else if (colname == k.count) {
    char n[32];
    std::snprintf(n, sizeof n, "%ld", static_cast<long>(w->w_count));
    copy_cut(text, maxlen, n);
  } else if (colname == k.history) {
    // The history cell shows no more than this buffer holds, however large the caller's own is.
    char recent[256];
    wiretap_historyrecent(w, 0, sizeof recent, recent);
    copy_cut(text, maxlen, recent);
  }
}

// On entry argc holds the room in argv, on return the number of atoms written. Only the action
// column has a value: its flags, which are also the index of the item in its menu, so 3 shows
// "break/watch".
void m_getcellvalue(t_tapviewer *, t_symbol *colname, void *r, t_atom_long *argc, t_atom *argv) {
  if (!argc) return;
  t_wiretap *w = tap_of(r);
  if (colname == names().action && w && argv && *argc >= 1) {
    atom_setlong(argv, w->w_flags);
    *argc = 1;
  } else {
    *argc = 0;
  }
}

// The items of a menu into argv (up to the capacity *argc), one enabled flag each in a new block.
void answer_menu(const char *const *items, const char *flags, t_atom_long n, t_atom_long *argc, t_atom *argv,
                 char **enabled) {
  if (!argc || !argv) return;
  // A caller with room for fewer items gets the first ones: 7 items into room for 4 leave out the
  // last three. Since n is cut before the flags are copied, the items and flags stay in step.
  if (n > *argc) n = *argc;
  for (t_atom_long i = 0; i < n; ++i) atom_setsym(argv + i, gensym(items[i]));
  *argc = n;
  if (!enabled) return;
  *enabled = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n > 0 ? n : 1)));
  // Without memory for the flags the items are still answered, and the caller finds a null block.
  if (*enabled) std::memcpy(*enabled, flags, static_cast<size_t>(n));
}

// Columns without a menu, and rows whose watchpoint went, answer no items.
void m_getcellmenu(t_tapviewer *, t_symbol *colname, void *r, t_atom_long *argc, t_atom *argv,
                   char **enabled) {
  t_wiretap *w = tap_of(r);
  if (!w || (colname != names().action && colname != names().number)) {
    if (argc) *argc = 0;
    return;
  }
  if (colname == names().action) {
    // The order is fixed by the flags: m_action_setvalue hands the chosen index on as the flags'
    // value.
    static const char *const items[] = {"none", "watch", "break", "break/watch"};
    static const char flags[] = {1, 1, 1, 1};
    answer_menu(items, flags, 4, argc, argv, enabled);
  } else if (colname == names().number) {
    // The indices are what m_number_setvalue switches on, so the two must change together. The
    // separator takes index 3, which makes the history switch 4, clearing 5 and opening 6.
    const char *const items[] = {"Remove Watchpoint",
                                 "Show in Patcher",
                                 "Reset Count",
                                 "-",
                                 w->w_historyon ? "Disable History" : "Enable History",
                                 "Clear History",
                                 "Open History in Text Window"};
    // Clearing and opening the history are enabled only when it holds something. The menu is built
    // anew at each request, so this and the history item's wording follow the watchpoint's present
    // state.
    const char held = wiretap_historycount(w) > 0 ? 1 : 0;
    const char flags[] = {1, 1, 1, 0, 1, held, held};
    answer_menu(items, flags, 7, argc, argv, enabled);
  }
}

void m_number_rowcomponent(t_tapviewer *, t_symbol *, void *, t_atom_long *kind, t_atom_long *options) {
  if (kind) *kind = kMenu;
  if (options) *options = kNumberOptions;
}
void m_action_rowcomponent(t_tapviewer *, t_symbol *, void *, t_atom_long *kind, t_atom_long *options) {
  if (kind) *kind = kMenu;
  if (options) *options = kActionOptions;
}

// The deferred "Remove Watchpoint": the watchpoint's cord is told. A watchpoint freed meanwhile
// (with its cord) drops the call: the queue holds its target weakly.
void remove_later(t_wiretap *w, t_symbol *, short, t_atom *) {
  // The cord is looked up when the deferred call runs, not when the item is chosen; without one
  // nothing happens.
  if (w->w_cord) object_method(w->w_cord, names().removewiretap);
}

// Shows the whole history in a text window, or nothing when it is empty. The text belongs to this
// function and is freed at its end, so whoever receives it must copy what it wants to keep before
// returning.
void open_history(t_wiretap *w) {
  t_atom_long length = 0;
  char *text = wiretap_historytext(w, &length);
  if (!text) return;
  if (text[0]) {
    char title[256];
    std::snprintf(title, sizeof title, "Wiretap History (%s)",
                  w->w_senderclass ? w->w_senderclass->s_name : "");
    if (s_textwindow) {
      s_textwindow(text, title);
    } else if (auto *ed = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("jed"), nullptr, 0))) {
      object_method(ed, gensym("settext"), text, gensym("utf-8"));
      object_attr_setsym(ed, names().title, gensym(title));
    }
  }
  sysmem_freeptr(text);
}

// Carries out the menu item whose index is in the first atom. The indices are those of the number
// menu in m_getcellmenu.
void m_number_setvalue(t_tapviewer *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  t_wiretap *w = tap_of(r);
  if (!w || argc < 1 || !argv) return;
  switch (atom_getlong(argv)) {
    case 0:  // after the menu's own handling, which the row's going would cut short
      defer_sys_low(w, yol_method(remove_later), nullptr, 0, nullptr);
      break;
    case 1:
      if (w->w_patcher) object_method(w->w_patcher, names().vis);
      break;
    case 2:
      wiretap_resetcount(w);
      // The whole row is redrawn, which brings the count cell up to date.
      if (x->dv) jdataview_redrawrow(x->dv, r);
      break;
    case 4:
      // Needs no redraw: no cell shows this switch, and the menu reads it when it is next opened.
      w->w_historyon = w->w_historyon ? 0 : 1;
      break;
    case 5:
      wiretap_historyclear(w);
      if (x->dv) jdataview_redrawrow(x->dv, r);
      break;
    case 6:
      open_history(w);
      break;
    default:  // 3 the separator, and anything else
      break;
  }
}

void m_action_setvalue(t_tapviewer *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  t_wiretap *w = tap_of(r);
  if (!w || argc < 1 || !argv) return;
  const t_atom_long flags = atom_getlong(argv);
  // Values outside 0 to 3 are ignored. The row is redrawn in either case, so that the cell shows
  // the flags the watchpoint really has.
  if (flags >= 0 && flags <= 3) wiretap_setflags(w, flags);
  if (x->dv) jdataview_redrawrow(x->dv, r);
}

// The number cell: a disc in the flags' colour (watch orange, break red, none pale green) with the
// id on it; watch and break together put a red disc inside, faint while tracing is off.
void m_number_paint(t_tapviewer *, t_object *view, t_symbol *, void *r, double width, double, t_atom_long) {
  t_wiretap *w = tap_of(r);
  t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
  if (!w || !g) return;
  // Half the width serves as the centre both across and down; the height is not used. In the 22
  // wide column c is 11, so the disc runs from 3 to 19 both ways and the inner one from 6 to 15.
  const double c = width / 2;
  const t_atom_long flags = w->w_flags;
  // Watch is tested first, so a watchpoint with both flags gets the orange disc, and the red one
  // is then drawn on it.
  t_jrgba circle = (flags & WIRETAP_WATCH)   ? t_jrgba{235 / 255., 161 / 255., 88 / 255., 1.}
                   : (flags & WIRETAP_BREAK) ? t_jrgba{221 / 255., 70 / 255., 82 / 255., 1.}
                                             : t_jrgba{204 / 255., 219 / 255., 204 / 255., 1.};
  jgraphics_set_source_jrgba(g, &circle);
  jgraphics_ellipse(g, c - 8, c - 8, 16, 16);
  jgraphics_fill(g);
  if (flags == (WIRETAP_WATCH | WIRETAP_BREAK)) {
    jgraphics_set_source_rgba(g, 221 / 255., 70 / 255., 82 / 255., g_outlet_trace.tracing ? 1. : 0.68);
    jgraphics_ellipse(g, c - 5, c - 5, 9, 9);
    jgraphics_fill(g);
  }
  char id[32];
  std::snprintf(id, sizeof id, "%ld", static_cast<long>(w->w_id));
  t_jfont *font = jfont_create("Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_BOLD, 11.5);
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &circle);
  if (font && layout) {
    // White would be hard to read on the pale green disc, so the id is black when no flag is set.
    t_jrgba ink = flags ? t_jrgba{1., 1., 1., 1.} : t_jrgba{0., 0., 0., 1.};
    jtextlayout_set(layout, id, font, c - 4, c - 7, 20, 20, JGRAPHICS_JUSTIFY_LEFT | JGRAPHICS_JUSTIFY_TOP,
                    JGRAPHICS_TEXTLAYOUT_ONELINE);
    jtextlayout_settextcolor(layout, &ink);
    jtextlayout_draw(layout, g);
  }
  // The font and the layout are made for each painting, and either may be missing, so each is
  // released on its own test.
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

void m_columnclue(t_tapviewer *, t_object *col, t_atom_long, char **head, char **text, char *ismessage) {
  toolviewer_columnclue("tapwindow", col, head, text, ismessage);
}

// ---- Life ----

struct Column {
  // One column of the table. paint, component and value are the names of messages to the box,
  // which must match those added in tapviewer_initclass; null leaves the column without that
  // message.
  const char *name, *label;
  t_atom_long width, min, max;
  bool hideable;
  const char *paint, *component, *value;
};
const Column kColumns[] = {
    {"number", "", 22, 22, 22, false, "number_paint", "number_rowcomponent", "number_setvalue"},
    {"action", "Action", 50, 40, 80, true, nullptr, "action_rowcomponent", "action_setvalue"},
    {"classname", "Sender", 75, 50, 150, true, nullptr, nullptr, nullptr},
    {"patchername", "Patcher", 75, 50, 150, true, nullptr, nullptr, nullptr},
    {"value", "Value", 75, 50, 250, false, nullptr, nullptr, nullptr},
    {"count", "Count", 60, 30, 100, true, nullptr, nullptr, nullptr},
    {"history", "History", 100, 30, 350, true, nullptr, nullptr, nullptr},
};

// Builds the table from the box's font, row height and colours, so these must be settled before
// the call. Null when the data view can't be made.
t_object *make_dataview(t_tapviewer *x) {
  t_object *dv = toolviewer_newdataview(reinterpret_cast<t_object *>(x), x->box.b_fontname, x->box.b_fontsize,
                                        x->rowheight, &x->selectcolor);
  if (!dv) return nullptr;
  jdataview_setrowcolor1(dv, &x->rowcolor1);
  jdataview_setrowcolor2(dv, &x->rowcolor2);
  jdataview_setcolumnheadercluemsg(dv, gensym("columnclue"));
  for (const Column &k : kColumns) {
    t_object *col = toolviewer_addcolumn(dv, k.name, k.label, k.width, k.min, k.max);
    // A column that can't be made is left out, and the others still follow.
    if (!col) continue;
    jcolumn_sethideable(col, k.hideable);
    if (k.paint) jcolumn_setcustompaint(col, gensym(k.paint));
    if (k.component) jcolumn_setrowcomponentmsg(col, gensym(k.component));
    if (k.value) jcolumn_setvaluemsg(col, gensym(k.value), nullptr, nullptr);
  }
  return dv;
}

// A row for every watchpoint there is, by ascending id.
void tapviewer_initialize(t_tapviewer *x) {
  x->rows = linklist_new();
  // The viewer is named here because s_viewer is not yet set to this box while it is being made.
  // The data view exists by now, so each row goes into the list and the table together.
  for (t_atom_long i = 0, n = wiretap_count(); i < n; ++i) tapviewer_addwiretap(wiretap_getindex(i), x);
}

void *tapviewer_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = nullptr;
  t_tapviewer *x = toolviewer_alloc<t_tapviewer>(s_class, kBoxFlags, argc, argv, &d);
  if (!x) return nullptr;
  // The defaults come before the dictionary is processed, so that saved or given attributes
  // replace them, and the data view after it, so that it is made with the final values.
  x->rowcolor1 = {1., 1., 1., 1.};
  x->rowcolor2 = {0.95, 0.95, 0.95, 1.};
  x->selectcolor = {0.65, 0.67, 0.75, 1.};
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  x->dv = make_dataview(x);
  if (!x->dv) {
    // tapviewer_free tests dv and rows before using them, so it can also clear up a box that is
    // only partly made.
    object_free(x);
    return nullptr;
  }
  tapviewer_initialize(x);
  jbox_ready(&x->box);
  // Set last, so that a box that failed on the way is never handed out by tapviewer_get.
  s_viewer = x;
  return x;
}

void tapviewer_free(t_tapviewer *x) {
  // A viewer made later may have taken this place, and then it keeps it.
  if (s_viewer == x) s_viewer = nullptr;
  if (x->dv) jdataview_clear(x->dv);  // no table shows a row record about to go
  if (x->rows) object_free(x->rows);  // the rows leave their watchpoints
  x->rows = nullptr;
  jbox_free(&x->box);
  if (x->dv) object_free(x->dv);
  x->dv = nullptr;
}

// The data view is the box's own: the attribute only reads.
t_yol_err refuse(t_tapviewer *, t_object *, t_atom_long, t_atom *) { return YOL_ERR_GENERIC; }

}  // namespace

t_tapviewer *tapviewer_get() { return s_viewer; }

// Adds a row for the watchpoint to the given viewer, or to the current one when viewer is null;
// without either, nothing happens. There is no look for a row already there, so a watchpoint
// handed in twice gets two.
void tapviewer_addwiretap(t_wiretap *w, t_tapviewer *viewer) {
  t_tapviewer *x = viewer ? viewer : s_viewer;
  if (!x || !w || !x->rows) return;
  t_tapdisplay *row = tapdisplay_new(w, x);
  if (!row) return;
  // The list owns the row, and the table only shows it; that is why tapviewer_free clears the
  // table before it frees the list.
  linklist_append(x->rows, row);
  if (x->dv) jdataview_addrow(x->dv, row);
}

void tapviewer_initclass() {
  // s_class is set at the very end, and a second call returns here without registering the classes
  // again.
  if (s_class) return;
  t_class *r = class_new("tapdisplay", yol_method(tapdisplay_alloc), yol_method(tapdisplay_free),
                         sizeof(t_tapdisplay), nullptr, 0);
  class_addmethod(r, yol_method(tapdisplay_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, r);
  // Needed before the first box is made, since tapdisplay_alloc makes the rows from this class.
  s_rowclass = r;

  t_class *c = class_new("tapviewer", yol_method(tapviewer_new), yol_method(tapviewer_free),
                         sizeof(t_tapviewer), nullptr, A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, kClassFlags);
  // The data view calls the box by these names. Those with "number_" and "action_" are also
  // written in kColumns, and a name changed in one place only would leave its cell without an
  // answer.
  toolwindow_addmethods(c, {
                               {"getcelltext", yol_method(m_getcelltext)},
                               {"getcellvalue", yol_method(m_getcellvalue)},
                               {"getcellmenu", yol_method(m_getcellmenu)},
                               {"number_rowcomponent", yol_method(m_number_rowcomponent)},
                               {"action_rowcomponent", yol_method(m_action_rowcomponent)},
                               {"number_setvalue", yol_method(m_number_setvalue)},
                               {"action_setvalue", yol_method(m_action_setvalue)},
                               {"number_paint", yol_method(m_number_paint)},
                               {"columnclue", yol_method(m_columnclue)},
                               {"getrowobject", yol_method(toolviewer_rowobject)},
                               {"selected", yol_method(toolviewer_nothing)},
                           });
  toolviewer_addmethods<t_tapviewer>(c);
  // These defaults repeat the colours set in tapviewer_new and should change with them. Here
  // "frgba" is the colour of the second row of each pair, not of the text, and "frgba2" that of
  // the selection.
  toolwindow_addrgba(c, "brgba", "1. 1. 1. 1.", offsetof(t_tapviewer, rowcolor1));
  toolwindow_addrgba(c, "frgba", "0.95 0.95 0.95 1.", offsetof(t_tapviewer, rowcolor2));
  toolwindow_addrgba(c, "frgba2", "0.65 0.67 0.75 1.", offsetof(t_tapviewer, selectcolor));
  toolviewer_addattrs<t_tapviewer>(c, ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, yol_method(refuse), "18");
  class_register(CLASS_BOX, c);
  s_class = c;
}

YOL_BEGIN_C

void tapviewer_settextwindow(t_tapviewer_textwindowfn fn) { s_textwindow = fn; }

YOL_END_C
