// The console's box (class "yolviewer"): a data view of three columns (the order number, hidden at
// first, the posting object's name and the message) whose cells it answers from its rows, with the
// rows' colours by kind.
#include <cstring>

#include "tools/console/console_internal.h"
#include "tools/tool_window.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"
#include "yol/jgraphics.h"
#include "yol/jobject_reveal.h"

namespace {

// Answers a data view's questions about rows that live in a linked list in the box: text, value,
// colour, clue and double-click arrive as messages, and the row pointer itself serves as the row's
// identity. New rows wait in a pending array until yolviewer_flush passes them to the data view in
// one call. yolviewer_sweep and yolviewer_deleterows free rows once the view has let go of them,
// so a pointer the view still holds is not left dangling. yolviewer_initclass has to run first,
// because creation allocates from s_class.
t_class *s_class = nullptr;
// The latest viewer built with a working data view. Freeing an older box leaves this alone, since
// yolviewer_free clears it only when it points at the box being freed.
t_yolviewer *s_viewer = nullptr;

constexpr t_atom_long kBoxFlags = JBOX_NOOUTLINE | JBOX_GROWBOTH | JBOX_CANHILITE;  // 0x142
constexpr t_atom_long kClassFlags = JBOX_COLOR | JBOX_FONTATTR;                     // 0x42000

struct Names {
  t_symbol *order, *object, *message;
};
// Looked up once, on the first call. A symbol is unique for its string, so the callbacks can tell
// columns apart by comparing pointers.
const Names &names() {
  static const Names n{gensym("order"), gensym("object"), gensym("message")};
  return n;
}

t_postrow *row_of(void *r) { return static_cast<t_postrow *>(r); }

// The row's object while it is a live one, else null.
t_object *live_object(t_postrow *row) {
  t_object *o = console_weak_rowobject(row);
  return o && o->o_magic == OB_MAGIC ? o : nullptr;
}

// Longer text is cut to fit with its terminating zero: a size of 8 keeps "message" out of
// "messages". A size of zero or less writes nothing, so the cast to an unsigned size never sees a
// negative number.
void copy_cut(char *buf, t_atom_long size, const char *text) {
  if (buf && size > 0) strncpy_zero(buf, text, static_cast<t_ptr_size>(size));
}

// ---- The client protocol ----

void m_getcelltext(t_yolviewer *, t_symbol *colname, void *r, char *text, t_atom_long maxlen) {
  // The order column matches neither test and leaves the buffer as it came; its number is answered
  // by m_getcellvalue.
  t_postrow *row = row_of(r);
  if (colname == names().object)
    copy_cut(text, maxlen, row->name ? row->name->s_name : "");
  else if (colname == names().message)
    copy_cut(text, maxlen, row->text ? row->text : "");
}

void m_getcellvalue(t_yolviewer *, t_symbol *colname, void *r, t_atom_long *argc, t_atom *argv) {
  if (!argc) return;
  // Only the order column has a value. For the others the count of 0 says there is none, and argv
  // is left untouched.
  if (colname == names().order && argv) {
    atom_setlong(argv, row_of(r)->order);
    *argc = 1;
  } else {
    *argc = 0;
  }
}

void m_getrowcolor(t_yolviewer *x, void *r, t_atom_long odd, t_jrgba *c) {
  if (!c) return;
  const t_atom_long kind = row_of(r)->kind;
  // Kinds 1, 2 and 3 are error, warning and bug. Any other kind takes the plain colours, which
  // alternate between odd and even rows.
  if (kind >= 1 && kind <= 3) {
    *c = kind == 1 ? x->errorcolor : kind == 2 ? x->warncolor : x->bugcolor;
    if (odd) {
      // Odd rows of a coloured kind are dimmed so that the striping still shows. With darken at
      // 0.07 the scale is 1 / 1.07, about 0.935, so a green of 0.75 becomes about 0.70. Alpha is
      // not scaled.
      const double scale = 1. / (1. + x->darken);
      c->red *= scale;
      c->green *= scale;
      c->blue *= scale;
    }
  } else {
    *c = odd ? x->rowcolor2 : x->rowcolor1;
  }
}

void m_doubleclick(t_yolviewer *, t_symbol *, void *r) {
  // A row whose object has gone ignores the double-click.
  if (t_object *o = live_object(row_of(r))) object_show(1, &o);
}

void m_columnclue(t_yolviewer *, t_object *col, t_atom_long, char **head, char **text, char *ismessage) {
  toolviewer_columnclue("yolwindow", col, head, text, ismessage);
}

void m_cellclue(t_yolviewer *, t_symbol *colname, void *r, char **head, char **text, char *ismessage,
                char *isusertext) {
  // The four outputs are written below without further tests, so a call that lacks one is turned
  // away whole. For an unknown column, head and text stay as the caller set them.
  if (!head || !text || !ismessage || !isusertext) return;
  *ismessage = *isusertext = 0;
  t_postrow *row = row_of(r);
  // The clue gives the name only while the object is live; the cell itself goes on showing the
  // stored name after that.
  if (colname == names().object) {
    *head = const_cast<char *>("Name of Object Posting Message");
    *text = const_cast<char *>(live_object(row) && row->name ? row->name->s_name : "");
  } else if (colname == names().message) {
    *head = const_cast<char *>("Message");
    *text = row->text;
  } else if (colname == names().order) {
    *head = const_cast<char *>("yolwindow");
    *text = const_cast<char *>("ordercell");
    *ismessage = 1;
  }
}

// ---- Life ----

t_object *add_column(t_object *dv, const char *name, const char *label, t_atom_long width, t_atom_long min,
                     t_atom_long max) {
  t_object *col = toolviewer_addcolumn(dv, name, label, width, min, max);
  // Ties the column to m_cellclue, which yolviewer_initclass registers under this same name. A
  // column that could not be made is handed on as null.
  if (col) jcolumn_setcellcluemsg(col, gensym("cellclue"));
  return col;
}

t_object *make_dataview(t_yolviewer *x) {
  // Reads the font, the row height and the selection colour from the box, so the attributes must
  // have been processed before this call.
  t_object *dv = toolviewer_newdataview(reinterpret_cast<t_object *>(x), x->box.b_fontname, x->box.b_fontsize,
                                        x->rowheight, &x->selectcolor);
  if (!dv) return nullptr;
  jdataview_setusecharheightfont(dv, 1);
  jdataview_setcanselectmultiple(dv, 1);
  jdataview_setcolumnheadercluemsg(dv, gensym("columnclue"));
  jdataview_setenabledeletekey(dv, 1);
  jdataview_setusesystemfont(dv, 0);
  // The order and object columns can be hidden by the user; the message column is not given that
  // option.
  if (t_object *col = add_column(dv, "order", "#", 35, 20, 100)) {
    jcolumn_sethideable(col, 1);
    jcolumn_setvisible(col, 0);
    jcolumn_setnumeric(col, 1);
  }
  if (t_object *col = add_column(dv, "object", "Object", 50, 35, 500)) jcolumn_sethideable(col, 1);
  add_column(dv, "message", "Message", 250, 35, 2000);
  jdataview_setautosizerightcolumn(dv, 1);
  return dv;
}

void *yolviewer_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = nullptr;
  t_yolviewer *x = toolviewer_alloc<t_yolviewer>(s_class, kBoxFlags, argc, argv, &d);
  if (!x) return nullptr;
  // Defaults come before attr_dictionary_process, so that values saved in the dictionary replace
  // them. Setting them afterwards would undo the saved look.
  x->darken = 0.07;
  x->rowcolor1 = {1., 1., 1., 1.};
  x->rowcolor2 = {0.96, 0.96, 0.96, 1.};
  x->errorcolor = {1., 0.75, 0.74, 1.};
  x->warncolor = {1., 0.87, 0.70, 1.};
  x->bugcolor = {0.76, 0.87, 1., 1.};
  x->selectcolor = {0.65, 0.67, 0.75, 1.};
  x->rowheight = 14;
  attr_dictionary_process(x, d);
  x->dv = make_dataview(x);
  if (!x->dv) {
    object_free(x);
    return nullptr;
  }
  x->first = x->last = nullptr;
  x->nrows = 0;
  x->npending = 0;
  // Published only once the data view exists, so yolviewer_get does not hand out a box whose view
  // failed.
  s_viewer = x;
  jbox_ready(&x->box);
  return x;
}

void yolviewer_free(t_yolviewer *x) {
  if (s_viewer == x) s_viewer = nullptr;
  jyolwindow_viewergone(x);
  jbox_free(&x->box);
  // The data view goes before the rows, because it identifies them by their addresses.
  if (x->dv) object_free(x->dv);
  x->dv = nullptr;
  // The pending entries point at rows that are about to be freed. The loop below ends because
  // postrow_free takes each row off the head of the list.
  x->npending = 0;
  while (x->first) postrow_free(x->first);
}

}  // namespace

t_yolviewer *yolviewer_get() { return s_viewer; }

void yolviewer_flush(t_yolviewer *x) {
  if (!x || x->npending <= 0) return;
  // The count is copied and cleared before the view is called, so a flush entered again from
  // inside that call finds nothing to do and adds no row twice.
  const t_atom_long n = x->npending;
  x->npending = 0;
  if (!x->dv) return;
  jdataview_addrows(x->dv, n, reinterpret_cast<void **>(x->pending));
  // Scrolls to the newest row: with three pending, that is pending[2].
  jdataview_showrow(x->dv, x->pending[n - 1]);
}

void yolviewer_sweep(t_yolviewer *x) {
  if (!x || !x->dv) return;
  // Rows still pending are unknown to the view and would look deleted in the loop below, which
  // would free them.
  yolviewer_flush(x);
  // Equal counts mean the view has dropped nothing, which spares a lookup for each row.
  if (x->nrows == jdataview_getnumrows(x->dv)) return;
  for (t_postrow *row = x->first; row;) {
    // Read before the row may be freed, since the link lives inside it.
    t_postrow *next = row->next;
    // A negative id means that the view no longer holds this row.
    if (jdataview_row2id(x->dv, row) < 0) postrow_free(row);
    row = next;
  }
}

void yolviewer_deleterows(t_yolviewer *x, void **rows) {
  if (!x || !rows) return;
  // The array ends with a null pointer, and each row may appear in it only once, because each
  // entry is freed below.
  t_atom_long n = 0;
  while (rows[n]) ++n;
  // The view forgets the rows first; freeing them before that would leave it holding dead
  // pointers.
  if (x->dv && n) jdataview_deleterows(x->dv, n, rows);
  for (t_atom_long i = 0; i < n; ++i) postrow_free(row_of(rows[i]));
}

void yolviewer_initclass() {
  if (s_class) return;
  t_class *c = class_new("yolviewer", yol_method(yolviewer_new), yol_method(yolviewer_free),
                         sizeof(t_yolviewer), nullptr, A_GIMME, 0);
  // Lets the constructor receive its saved attributes as a dictionary, which toolviewer_alloc
  // hands back through d.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, kClassFlags);
  // The names "columnclue" and "cellclue" must stay equal to those that make_dataview and
  // add_column give to the view.
  toolwindow_addmethods(c, {
                               {"getcelltext", yol_method(m_getcelltext)},
                               {"getcellvalue", yol_method(m_getcellvalue)},
                               {"getrowcolor", yol_method(m_getrowcolor)},
                               {"getrowobject", yol_method(toolviewer_rowobject)},
                               {"getcellmenu", yol_method(toolviewer_nothing)},
                               {"selected", yol_method(toolviewer_nothing)},
                               {"doubleclick", yol_method(m_doubleclick)},
                               {"columnclue", yol_method(m_columnclue)},
                               {"cellclue", yol_method(m_cellclue)},
                           });
  toolviewer_addmethods<t_yolviewer>(c);
  // These default strings repeat the colours set in yolviewer_new, and the "14" below repeats its
  // row height, so change both places together. The numbering does not follow the fields: frgba2
  // is the selection colour, while frgba3 to frgba5 are the three message kinds.
  toolwindow_addrgba(c, "brgba", "1. 1. 1. 1.", offsetof(t_yolviewer, rowcolor1));
  toolwindow_addrgba(c, "frgba", "0.96 0.96 0.96 1.", offsetof(t_yolviewer, rowcolor2));
  toolwindow_addrgba(c, "frgba3", "1. 0.75 0.74 1.", offsetof(t_yolviewer, errorcolor));
  toolwindow_addrgba(c, "frgba4", "1. 0.87 0.70 1.", offsetof(t_yolviewer, warncolor));
  toolwindow_addrgba(c, "frgba5", "0.76 0.87 1. 1.", offsetof(t_yolviewer, bugcolor));
  toolwindow_addrgba(c, "frgba2", "0.65 0.67 0.75 1.", offsetof(t_yolviewer, selectcolor));
  toolviewer_addattrs<t_yolviewer>(c, ATTR_SET_OPAQUE_USER, nullptr, "14");
  class_register(CLASS_BOX, c);
  s_class = c;
}
