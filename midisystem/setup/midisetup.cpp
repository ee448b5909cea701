// The "MIDI Setup" window: a locked patcher holding one "deviceviewer" box, a data view with a row
// ("devdisplay") for every input and then every output port of the MIDI system. The user switches
// ports on and off and picks each port's abbreviation letter and channel offset in the table; the
// window's owner ("midisetup") remembers where the window was when it closed. At most one exists.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_sysmidi.h"
#include "yol/jbox.h"
#include "yol/jdataview.h"
#include "yol/jgraphics_types.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"

namespace {

// The box and its table. It owns dv, rows and the row objects in the list; midi and the two port
// lists are borrowed from the MIDI system and are not freed with the viewer.
struct t_deviceviewer {
  t_jbox box;
  t_jrgba instripe1, instripe2, outstripe1, outstripe2, selectcolor;
  t_object *dv;
  t_linklist *rows;
  double rowheight;
  t_sysmidi *midi;
  t_linklist *inports, *outports;
};

// One table row, standing for one port. The port record is borrowed and the cell methods read it
// without a check, so the row has to go before the record does.
struct t_devdisplay {
  t_object ob;
  t_midiportinfo *port;
  t_deviceviewer *viewer;
  t_uint8 input;
  t_uint8 shaded;
};

// Owner of the window. box and patcher become null when the window's parts go away, so code
// outside the notification tests them first.
struct t_midisetup {
  t_object ob;
  t_object *box;
  t_object *patcher;
};

t_class *s_setup_class = nullptr;
t_class *s_viewer_class = nullptr;
t_class *s_row_class = nullptr;
// The one live owner and the one live viewer, null while there is none. Their free methods clear
// these pointers, and the public functions at the end of the file rely on that.
t_midisetup *s_setup = nullptr;
t_deviceviewer *s_viewer = nullptr;
t_rect s_rect{300, 100, 400, 400};  // where the next window opens

constexpr t_atom_long kBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOOUTLINE | JBOX_DRAWINLAST | JBOX_GROWBOTH;  // 71
constexpr t_atom_long kClassFlags = JBOX_COLOR | JBOX_FONTATTR;
constexpr t_atom_long kMenuOptions = 9;  // the value is the item's index; a click selects the cell first
constexpr t_atom_long kShadedStyle = 2;

struct Names {
  t_symbol *kind, *enable, *name, *abbrev, *offset, *front, *getinports, *getoutports;
};
// The symbols are made on the first call rather than during static initialisation. gensym gives
// one pointer per text, so the cell methods can compare a column by pointer; the texts must match
// the column names in make_dataview.
const Names &names() {
  static const Names n{gensym("kind"),       gensym("enable"),      gensym("name"),
                       gensym("abbrev"),     gensym("offset"),      gensym("front"),
                       gensym("getinports"), gensym("getoutports")};
  return n;
}

t_object *obj(void *x) { return static_cast<t_object *>(x); }
t_devdisplay *row_of(void *r) { return static_cast<t_devdisplay *>(r); }

// The size counts the terminating zero; longer text is cut, and a null buffer or a size of 0
// writes nothing.
void copy_text(char *buf, t_atom_long size, const char *text) {
  if (buf && size > 0) strncpy_zero(buf, text, static_cast<t_ptr_size>(size));
}

// The chosen menu item (or value) of a cell edit; 0 without one.
t_atom_long edited_long(t_atom_long argc, t_atom *argv) { return argc > 0 && argv ? atom_getlong(argv) : 0; }

// ---- Rows ----

t_devdisplay *row_new(t_deviceviewer *viewer, t_midiportinfo *port, t_uint8 input) {
  auto *r = static_cast<t_devdisplay *>(object_alloc(s_row_class));
  if (!r) return nullptr;
  r->port = port;
  r->viewer = viewer;
  r->input = input;
  // Read once, when the row is made; a later change of this bit does not restyle an existing row.
  r->shaded = (port->p_refs[1] & 4) ? 1 : 0;
  // Each row is registered under a name of its own; row_free undoes the registration.
  object_register(CLASS_NOBOX, symbol_unique(), r);
  return r;
}

// Makes the rows of a new viewer, all inputs before all outputs. Needs x->rows and x->dv, so
// viewer_new calls it last. Without a MIDI system the table stays empty; a missing port list
// counts as empty, and a port whose row cannot be allocated is left out.
void fill_rows(t_deviceviewer *x) {
  if (!x->midi) return;
  x->inports = static_cast<t_linklist *>(object_method(obj(x->midi), names().getinports));
  x->outports = static_cast<t_linklist *>(object_method(obj(x->midi), names().getoutports));
  for (t_uint8 input : {t_uint8(1), t_uint8(0)}) {
    t_linklist *ports = input ? x->inports : x->outports;
    for (t_atom_long i = 0, n = ports ? linklist_getsize(ports) : 0; i < n; ++i) {
      auto *port = static_cast<t_midiportinfo *>(linklist_getindex(ports, i));
      if (!port) continue;
      if (t_devdisplay *r = row_new(x, port, input)) {
        // The list and the table hold the same row pointers: the list keeps ownership, while the
        // table passes the pointer back as r in the cell methods.
        linklist_append(x->rows, r);
        jdataview_addrow(x->dv, r);
      }
    }
  }
}

// A port is going: its row leaves the table and is freed before the port record is.
void remove_port(t_deviceviewer *x, t_midiportinfo *port) {
  // The size is read once, which holds because the loop ends at the first match: a port has one
  // row.
  for (t_atom_long i = 0, n = linklist_getsize(x->rows); i < n; ++i) {
    auto *r = static_cast<t_devdisplay *>(linklist_getindex(x->rows, i));
    if (!r || r->port != port) continue;
    // The table drops its pointer first, then the list, and only then is the row freed. In another
    // order the table or the list would hold a dead row.
    if (x->dv) jdataview_deleterow(x->dv, r);
    linklist_chuckindex(x->rows, i);
    object_free(r);
    return;
  }
}

// ---- The viewer's client protocol ----

void v_getcelltext(t_deviceviewer *, t_symbol *col, void *r, char *text, t_atom_long maxlen) {
  // The text is taken from the port record at each call, so a redraw is enough to show a change. A
  // column not handled here, such as "enable", leaves the buffer untouched.
  const t_midiportinfo *p = row_of(r)->port;
  char buf[32];
  if (col == names().kind) {
    copy_text(text, maxlen, row_of(r)->input ? "input" : "output");
  } else if (col == names().name) {
    copy_text(text, maxlen, p->p_name ? p->p_name->s_name : "");
  } else if (col == names().abbrev) {
    if (p->p_abbrev == 0) {
      copy_text(text, maxlen, "-");
    } else {
      // Letters are numbered from 1, and 96 is one below 'a' in ASCII: abbreviation 3 gives 99,
      // which is 'c'.
      buf[0] = static_cast<char>(96 + p->p_abbrev);
      buf[1] = 0;
      copy_text(text, maxlen, buf);
    }
  } else if (col == names().offset) {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(p->p_offset));
    copy_text(text, maxlen, buf);
  }
}

// Gives the value behind a cell in the form its editor uses: an item index for the two menus and
// the flag for the check box. An offset of 48 becomes item 3, which v_offset_setvalue turns back
// into 48. For other columns *has is 0 and value is not written.
void v_getcellvalue(t_deviceviewer *, t_symbol *col, void *r, t_atom_long *has, t_atom *value) {
  if (!has) return;
  const t_midiportinfo *p = row_of(r)->port;
  *has = 1;
  if (col == names().offset)
    atom_setlong(value, p->p_offset / 16);
  else if (col == names().abbrev)
    atom_setlong(value, p->p_abbrev);
  else if (col == names().enable)
    atom_setlong(value, p->p_enable);
  else
    *has = 0;
}

// Fills the caller's items, which must have room for 27 atoms. The order is a contract with the
// setvalue methods, which receive an item's index rather than its text.
void v_getcellmenu(t_deviceviewer *, t_symbol *col, void *, t_atom_long *count, t_atom *items, char **enabled) {
  if (!count || !items) return;
  t_atom_long n = 0;
  if (col == names().abbrev) {
    // Item 0 stands for no abbreviation and the letters follow at 1 to 26, so the index is the
    // very number stored in p_abbrev: 'c' lands at 1 + 2 = 3.
    atom_setsym(items, gensym("_"));
    char letter[2] = {0, 0};
    for (char c = 'a'; c <= 'z'; ++c) {
      letter[0] = c;
      atom_setsym(items + 1 + (c - 'a'), gensym(letter));
    }
    n = 27;
  } else if (col == names().offset) {
    // Items 0 to 19 are the offsets 0, 16, 32 and so on up to 304, one step for each port of 16
    // channels.
    for (t_atom_long i = 0; i < 20; ++i) atom_setlong(items + i, 16 * i);
    n = 20;
  }
  *count = n;
  // One flag byte per item, all set to enabled. The block is allocated here and left to the
  // caller; if the allocation fails the caller gets a null pointer.
  if (enabled && n > 0) {
    *enabled = static_cast<char *>(sysmem_newptr(n));
    if (*enabled) std::memset(*enabled, 1, static_cast<size_t>(n));
  }
}

// Shared by the column methods below; either result pointer may be null.
void v_rowcomponent(t_deviceviewer *, t_symbol *, void *, t_atom_long *kind, t_atom_long *options, t_atom_long k,
                    t_atom_long o) {
  if (kind) *kind = k;
  if (options) *options = o;
}
void v_enable_rowcomponent(t_deviceviewer *x, t_symbol *col, void *r, t_atom_long *kind, t_atom_long *options) {
  v_rowcomponent(x, col, r, kind, options, 1, 0);  // a check box
}
void v_menu_rowcomponent(t_deviceviewer *x, t_symbol *col, void *r, t_atom_long *kind, t_atom_long *options) {
  v_rowcomponent(x, col, r, kind, options, 5, kMenuOptions);  // a pop-up menu
}

// Writes straight into the MIDI system's port record, so the switch takes effect without a
// separate confirming step. An edit that carries no value counts as 0 and switches the port off.
void v_enable_setvalue(t_deviceviewer *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  row_of(r)->port->p_enable = static_cast<t_uint8>(edited_long(argc, argv));
  if (x->dv) jdataview_redrawrow(x->dv, r);
}
void v_abbrev_setvalue(t_deviceviewer *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  const t_atom_long item = edited_long(argc, argv);
  // An index outside the menu leaves the abbreviation alone; the redraw below then shows the
  // stored letter again.
  if (item >= 0 && item <= 26) row_of(r)->port->p_abbrev = static_cast<t_int16>(item);
  if (x->dv) jdataview_redrawrow(x->dv, r);
}
void v_offset_setvalue(t_deviceviewer *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  const t_atom_long item = edited_long(argc, argv);
  // The item index becomes a channel offset: item 3 stores 48, and the highest item, 19, stores
  // 304. Other indices change nothing.
  if (item >= 0 && item < 20) row_of(r)->port->p_offset = static_cast<t_int16>(16 * item);
  if (x->dv) jdataview_redrawrow(x->dv, r);
}

// Only shaded rows set a style; for the others the table's own default stays in *style.
void v_textstyle(t_deviceviewer *, t_symbol *, void *r, t_atom_long *style, t_atom_long *) {
  if (style && row_of(r)->shaded) *style = kShadedStyle;
}

// The two directions have their own pair of stripes, so inputs and outputs can be told apart;
// alternate picks one of the pair.
void v_getrowcolor(t_deviceviewer *x, void *r, t_atom_long alternate, t_jrgba *c) {
  if (!c) return;
  if (row_of(r)->input)
    *c = alternate ? x->instripe1 : x->instripe2;
  else
    *c = alternate ? x->outstripe1 : x->outstripe2;
}

// Serves both deletion messages, since the row is found by its port record whatever the direction.
// It must run while the record still exists.
void v_portdeleted(t_deviceviewer *x, t_midiportinfo *port) {
  if (port) remove_port(x, port);
}

// ---- The viewer's life ----

t_object *add_column(t_object *dv, const char *name, const char *label, t_atom_long width, t_atom_long min,
                     t_atom_long max, t_atom_long hideable) {
  t_object *col = toolviewer_addcolumn(dv, name, label, width, min, max);
  if (col) jcolumn_sethideable(col, hideable);
  return col;
}

// Builds the table and its columns. The message names given here must be the ones that initclasses
// adds to the viewer class, and font, row height and selection colour are read now, so the box's
// attributes have to be settled before the call. A column that could not be added is passed over.
t_object *make_dataview(t_deviceviewer *x) {
  t_object *dv =
      toolviewer_newdataview(obj(x), x->box.b_fontname, x->box.b_fontsize, x->rowheight, &x->selectcolor);
  if (!dv) return nullptr;
  jdataview_setrowcolor1(dv, &x->instripe1);
  jdataview_setrowcolor2(dv, &x->instripe2);
  t_symbol *const textstyle = gensym("textstyle");
  if (t_object *col = add_column(dv, "kind", "Type", 50, 40, 80, 0)) jcolumn_setcelltextstylemsg(col, textstyle);
  if (t_object *col = add_column(dv, "enable", "On", 29, 21, 50, 0)) {
    jcolumn_setrowcomponentmsg(col, gensym("enable_rowcomponent"));
    jcolumn_setvaluemsg(col, gensym("enable_setvalue"), nullptr, nullptr);
  }
  if (t_object *col = add_column(dv, "name", "Name", 180, 50, 280, 1)) jcolumn_setcelltextstylemsg(col, textstyle);
  if (t_object *col = add_column(dv, "abbrev", "Abbrev", 60, 30, 140, 1)) {
    jcolumn_setrowcomponentmsg(col, gensym("abbrev_rowcomponent"));
    jcolumn_setvaluemsg(col, gensym("abbrev_setvalue"), nullptr, nullptr);
    jcolumn_setcelltextstylemsg(col, textstyle);
  }
  if (t_object *col = add_column(dv, "offset", "Offset", 60, 30, 100, 0)) {
    jcolumn_setrowcomponentmsg(col, gensym("offset_rowcomponent"));
    jcolumn_setvaluemsg(col, gensym("offset_setvalue"), nullptr, nullptr);
    jcolumn_setcelltextstylemsg(col, textstyle);
  }
  return dv;
}

// Constructor of the box. It can fail after the allocation, and then frees the half-built viewer
// through viewer_free, which copes with a missing table or list.
void *viewer_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = nullptr;
  t_deviceviewer *x = toolviewer_alloc<t_deviceviewer>(s_viewer_class, kBoxFlags, argc, argv, &d);
  if (!x) return nullptr;
  // These defaults come before attr_dictionary_process, so that values in the box's own text win:
  // the set-up window asks for a row height of 21, which replaces the 18 below. The colours repeat
  // the default texts in initclasses and should be changed together with them.
  x->instripe1 = {.96, .97, .835, 1.};
  x->instripe2 = {0.99, 0.99, 0.878, 1.};
  x->outstripe1 = {.90, .95, .937, 1.};
  x->outstripe2 = {.933, 1., 1., 1.};
  x->selectcolor = {0.65, 0.67, 0.75, 1.};
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  x->midi = sysmidi_getinstance();
  x->rows = linklist_new();
  x->dv = make_dataview(x);
  if (!x->dv || !x->rows) {
    object_free(x);
    return nullptr;
  }
  fill_rows(x);
  jbox_ready(&x->box);
  // Set only once the viewer is complete, so midisetup_invalidate and midisetup_getdataview never
  // see a partly built one.
  s_viewer = x;
  return x;
}

// Also runs for a viewer whose construction failed. The shared pointer is cleared first, so
// nothing reaches the viewer through it during the teardown.
void viewer_free(t_deviceviewer *x) {
  if (s_viewer == x) s_viewer = nullptr;
  jbox_free(&x->box);
  // The table goes before the rows, because it still points to them.
  if (x->dv) object_free(x->dv);
  x->dv = nullptr;
  if (x->rows) {
    while (linklist_getsize(x->rows) > 0) {
      auto *r = static_cast<t_devdisplay *>(linklist_getindex(x->rows, 0));
      // Taking a row out of the list does not free it, so it is freed separately. Index 0 is used
      // each time because the remaining rows move down.
      linklist_chuckindex(x->rows, 0);
      if (r) object_free(r);
    }
    object_free(x->rows);
  }
  x->rows = nullptr;
}

void row_free(t_devdisplay *r) { object_unregister(r); }
t_atom_long row_notify(t_devdisplay *, t_symbol *, t_symbol *, void *, void *) { return 0; }

// The table's colours take the attribute's own setter: the window draws nothing without a display.
void add_colour(t_class *c, const char *name, const char *def, size_t offset) {
  toolwindow_addrgba(c, name, def, offset, nullptr);
}

// ---- The window's owner ----

void make_window(t_midisetup *x) {
  x->patcher = toolwindow_newpatcher(obj(x), s_rect, {"MIDI Setup", {1., 1., 1., 1.}, "\"\"", nullptr});
  if (!x->patcher) return;
  const t_rect r = toolwindow_defrect(x->patcher, s_rect);
  t_symbol *font = preferences_getsym("system_fontname");
  // The box starts at the window's corner and takes the patcher's width and height. When the
  // preferences hold no font name, Arial is used.
  x->box =
      toolwindow_newbox(obj(x), x->patcher, "deviceviewer",
                        "@patching_rect 0. 0. %.6f %.6f @fontname \"%s\" \t\t@fontsize 14. @rowheight 21. "
                        "@frgba .87 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
                        r.width, r.height, font && font->s_name[0] ? font->s_name : "Arial");
}

// The window's place: its first view's rectangle, or the patcher's own while it has no view.
void remember_place(t_midisetup *x) {
  if (t_object *view = jpatcher_get_firstview(x->patcher))
    toolwindow_viewplace(view, &s_rect);
  else
    s_rect = toolwindow_defrect(x->patcher, s_rect);
}

void *setup_new() {
  auto *x = static_cast<t_midisetup *>(object_alloc(s_setup_class));
  if (!x) return nullptr;
  x->box = x->patcher = nullptr;
  // Set before the window is built, so that the owner can already be found through s_setup while
  // the patcher and box are being made.
  s_setup = x;
  make_window(x);
  return x;
}

void setup_free(t_midisetup *x) {
  if (s_setup == x) s_setup = nullptr;
  toolwindow_free(obj(x), &x->patcher, {&x->box});
}

// Reacts to the window's parts being freed. Losing the box only drops the pointer to it; losing
// the patcher, as when the user closes the window, ends the owner too.
void setup_notify(t_midisetup *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  switch (toolwindow_freeing(msg, sender, x->patcher, x->box)) {
    case t_toolwindow_part::box:
      toolwindow_letgo(obj(x), {&x->box});
      break;
    case t_toolwindow_part::patcher:
      // The place has to be read while x->patcher is still set, because the next call clears it.
      // object_free then runs setup_free, which clears s_setup, so the next midisetup_show builds
      // a new window at that place. x must not be used after that.
      remember_place(x);
      toolwindow_patchergone(obj(x), &x->patcher, {&x->box});
      object_free(x);
      break;
    case t_toolwindow_part::other:
      break;
  }
}

void initclasses() {
  // s_setup_class is assigned at the very end, so when it is set the row and viewer classes are
  // registered too, and repeated calls do nothing.
  if (s_setup_class) return;
  t_class *c = class_new("devdisplay", nullptr, yol_method(row_free), sizeof(t_devdisplay), nullptr, 0);
  class_addmethod(c, yol_method(row_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_row_class = c;

  c = class_new("deviceviewer", yol_method(viewer_new), yol_method(viewer_free), sizeof(t_deviceviewer), nullptr,
                A_GIMME, 0);
  // Makes the constructor receive its attributes as a dictionary, which viewer_new passes to
  // attr_dictionary_process.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, kClassFlags);
  // The table calls the viewer by these names: the column messages repeat the texts in
  // make_dataview, and a name changed in one place only would leave that cell without its editor
  // or style. The two menu columns share one component method, while each has its own setter.
  toolwindow_addmethods(c, {
                               {"getcelltext", yol_method(v_getcelltext)},
                               {"getcellvalue", yol_method(v_getcellvalue)},
                               {"getcellmenu", yol_method(v_getcellmenu)},
                               {"enable_rowcomponent", yol_method(v_enable_rowcomponent)},
                               {"abbrev_rowcomponent", yol_method(v_menu_rowcomponent)},
                               {"offset_rowcomponent", yol_method(v_menu_rowcomponent)},
                               {"enable_setvalue", yol_method(v_enable_setvalue)},
                               {"abbrev_setvalue", yol_method(v_abbrev_setvalue)},
                               {"offset_setvalue", yol_method(v_offset_setvalue)},
                               {"textstyle", yol_method(v_textstyle)},
                               {"getrowcolor", yol_method(v_getrowcolor)},
                               {"inportdeleted", yol_method(v_portdeleted)},
                               {"outportdeleted", yol_method(v_portdeleted)},
                           });
  toolviewer_addmethods<t_deviceviewer>(c);
  add_colour(c, "instripe1", ".96 .97 .835 1.", offsetof(t_deviceviewer, instripe1));
  add_colour(c, "instripe2", "0.99 0.99 0.878 1.", offsetof(t_deviceviewer, instripe2));
  add_colour(c, "outstripe1", ".90 .95 .937 1.", offsetof(t_deviceviewer, outstripe1));
  add_colour(c, "outstripe2", ".933 1. 1. 1.", offsetof(t_deviceviewer, outstripe2));
  // The selection colour is stored in selectcolor but known to users of the box as "frgba2".
  add_colour(c, "frgba2", "0.65 0.67 0.75 1.", offsetof(t_deviceviewer, selectcolor));
  toolviewer_addattrs<t_deviceviewer>(c, ATTR_SET_OPAQUE_USER, nullptr, "18");
  class_register(CLASS_BOX, c);
  s_viewer_class = c;

  c = class_new("midisetup", yol_method(setup_new), yol_method(setup_free), sizeof(t_midisetup), nullptr, 0);
  toolwindow_addmethods(c, {{"notify", yol_method(setup_notify)}});
  class_register(CLASS_NOBOX, c);
  s_setup_class = c;
}

}  // namespace

YOL_BEGIN_C

void midisetup_show(void) {
  initclasses();
  // The result is not needed, because setup_new stores the new owner in s_setup. If the window
  // already exists it is only brought to the front, and without a patcher nothing is shown.
  if (!s_setup) object_new(CLASS_NOBOX, gensym("midisetup"));
  if (s_setup && s_setup->patcher) object_method(s_setup->patcher, names().front);
}

void midisetup_invalidate(void) {
  // Does nothing while the window is closed. It redraws existing rows and does not add any for new
  // ports.
  if (s_setup && s_viewer) jbox_redraw(&s_viewer->box);
}

t_object *midisetup_getpatcher(void) { return s_setup ? s_setup->patcher : nullptr; }

// The table belongs to the viewer, so the pointer is good only until the window closes; null when
// there is no viewer.
t_object *midisetup_getdataview(void) { return s_viewer ? s_viewer->dv : nullptr; }

YOL_END_C
