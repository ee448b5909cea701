// "jdatatest": a box with a five-column data view that tries the custom paint, check box, per-row
// component, value and custom sort of the data view from messages. Rows are the numbers 1, 2, 3 ...
// used as pointers. Its start-up also registers "fcb".
#include <cstdio>

#include "dataview/demo/demo_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/jbox.h"
#include "yol/jdataview.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"

namespace {

// Builds a box around a data view and acts as that view's client: the view calls back by message
// name for cell text, values, colours, painting, sorting and edits. jdatatest_initclass enters
// those callbacks under the names that jdatatest_new gives to the columns, so the two sets of
// strings have to agree. Edits in columns "four" and "five" are stored in s_shared and read back
// through m_getcellvalue, so boxes share that state. Messages from the patch add, change or delete
// columns and add rows. jdatatest_new and jdatatest_free bracket the life of the view and of the
// box's registration as a patcher listener.
constexpr t_atom_long kCreationFlags = 327;

struct t_jdatatest {
  // Has to stay the first member: obj() treats a t_jdatatest pointer as a pointer to the object at
  // its start.
  t_jbox b;
  t_outlet *outlet;
  // Owned by the box: made in jdatatest_new, freed and set to null in jdatatest_free.
  t_object *dv;
  // The highest row number handed out so far. jdatatest_new sets 4 and m_addrow counts on from
  // there, so the next row is 5.
  t_atom_long rows;
};

t_class *s_jdatatest_class = nullptr;

// Shared by every "jdatatest": the check states of rows 1 to 4, the values of column "five" in rows
// one and three, the last sort record and the editability toggle of row 2.
struct Shared {
  t_atom_long checked[4] = {1, 0, 1, 0};
  t_atom_long value1 = 1, value3 = 0;
  // Borrowed from the last m_sortdata call, neither copied nor freed here. Null means that no sort
  // has been announced yet.
  t_privatesortrec *sortrec = nullptr;
  bool row2toggle = false;
};
Shared s_shared;

t_object *obj(t_jdatatest *x) { return reinterpret_cast<t_object *>(x); }
t_atom_long num(void *r) { return dataview_demo_num(r); }
void *row(t_atom_long n) { return dataview_demo_row(n); }
// gensym answers the same pointer for the same characters, so comparing pointers compares names.
bool is(t_symbol *s, const char *name) { return s == gensym(name); }
// Row numbers start at 1 and the array at 0, so row 3 reads checked[2]. Rows such as 5, added
// later by m_addrow, have no slot and give null, which the callers test.
t_atom_long *checked(void *r) { return num(r) >= 1 && num(r) <= 4 ? &s_shared.checked[num(r) - 1] : nullptr; }

// ---- The client protocol ----

void m_getcelltext(t_jdatatest *, t_symbol *colname, void *r, char *text, t_atom_long maxlen) {
  // Column "two" shows the same doubled number that m_getcellvalue reports, so text and value
  // agree: row 3 is "6" here and 6 there.
  if (is(colname, "two")) {
    std::snprintf(text, static_cast<size_t>(maxlen), "%d", static_cast<int>(num(r) * 2));
    return;
  }
  // Rows outside 1 to 4 print as 0, and so do columns other than these two: row 3 gives "1--3" in
  // column "one", row 7 gives "3--0" in column "three".
  const int column = is(colname, "one") ? 1 : is(colname, "three") ? 3 : 0;
  const int n = num(r) >= 1 && num(r) <= 4 ? static_cast<int>(num(r)) : 0;
  std::snprintf(text, static_cast<size_t>(maxlen), "%d--%d", column, n);
}

void m_getcellvalue(t_jdatatest *, t_symbol *colname, void *r, t_atom_long *argc, t_atom *argv) {
  // *argc comes in as the room in argv and goes out as the number of atoms, so without room
  // nothing may be written.
  if (!argc || *argc < 1 || !argv) return;
  if (is(colname, "two")) {
    atom_setlong(argv, num(r) * 2);
    *argc = 1;
  } else if (is(colname, "four")) {
    t_atom_long *c = checked(r);
    // Rows past the four stored states count as unchecked.
    atom_setlong(argv, c ? *c : 0);
    *argc = 1;
  } else if (is(colname, "five")) {
    if (num(r) == 1) atom_setlong(argv, s_shared.value1);
    if (num(r) == 3) atom_setlong(argv, s_shared.value3);
    *argc = 1;
  }
}

t_atom_long m_getcelleditable(t_jdatatest *, t_symbol *, void *r) {
  if (num(r) != 2) return 1;
  // Row 2 changes its answer with each question, whatever the column: from a fresh Shared the
  // first call gives 1, the second 0, the third 1. An extra call from one box therefore shifts the
  // sequence for the others.
  const t_atom_long answer = s_shared.row2toggle ? 0 : 1;
  s_shared.row2toggle = !s_shared.row2toggle;
  return answer;
}

void m_getcellcolor(t_jdatatest *, t_symbol *colname, void *, t_atom_long odd, t_jrgba *c) {
  double r = 239, g = 211, b = 225;
  if (is(colname, "one")) r = g = b = 198;
  else if (is(colname, "two")) r = 215, g = 232, b = 137;
  else if (is(colname, "three")) r = 185, g = 206, b = 226;
  // The channels are given on a 0 to 255 scale and divided down to 0 to 1. Odd rows are darkened
  // by a tenth: column "one" is 198 / 255 = 0.776 on an even row and 0.699 on an odd one.
  const double scale = odd ? 0.9 : 1.;
  *c = {r / 255. * scale, g / 255. * scale, b / 255. * scale, 1.};
}

void m_paint3(t_jdatatest *, t_object *view, t_symbol *, void *, double width, double height, t_atom_long) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  jgraphics_set_source_rgba(g, 0.9, 0.9, 0.9, 1.);
  // The fill is inset by 5 on each side, so a 100 by 30 cell gets a 90 by 20 rectangle. The cross
  // comes afterwards and lies on top of it.
  jgraphics_rectangle(g, 5, 5, width - 10, height - 10);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1.);
  jgraphics_set_line_width(g, 1);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_SQUARE);
  jgraphics_move_to(g, 1, 1);
  jgraphics_line_to(g, width - 1, height - 1);
  jgraphics_move_to(g, width - 1, 1);
  jgraphics_line_to(g, 1, height - 1);
  jgraphics_stroke(g);
}

// Leaves the direction where m_sort3 can find it, since that function receives no object. The
// record has to stay alive for as long as m_sort3 may read it.
void m_sortdata(t_jdatatest *, t_symbol *, t_privatesortrec *rec) { s_shared.sortrec = rec; }

// The custom comparison of column "three", called with the two rows alone.
t_atom_long m_sort3(void *a, void *b) {
  // Without a record the order counts as forward. Forward, rows 1 and 2 give 1 while rows 2 and 1
  // give 0; backward swaps these answers. Equal rows give 0 both ways, which keeps the comparison
  // strict.
  const bool fwd = !s_shared.sortrec || s_shared.sortrec->p_fwd;
  return fwd ? num(a) < num(b) : num(a) > num(b);
}

void m_check4(t_jdatatest *, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  // Stores the new state for m_getcellvalue to report. Rows past 4 have no slot and a message
  // without arguments has no value, so both are ignored.
  if (t_atom_long *c = checked(r); c && argc > 0) *c = atom_getlong(argv);
}

void m_rowcomp5(t_jdatatest *, t_symbol *, void *r, t_atom_long *kind, t_atom_long *options) {
  // Rows 1 to 4 each answer a different kind, equal to the row number, and later rows answer 0.
  // Either out pointer may be null.
  if (kind) *kind = num(r) >= 1 && num(r) <= 4 ? num(r) : 0;
  if (options) *options = 0;
}

void m_value5(t_jdatatest *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  if (num(r) == 1) {
    object_post(obj(x), "row one value5");
    // The post above happens even without arguments; only the stored value depends on them, and
    // m_getcellvalue returns it from now on.
    if (argc > 0) s_shared.value1 = atom_getlong(argv);
  } else if (num(r) == 3) {
    object_post(obj(x), "row three value5");
    if (argc > 0) s_shared.value3 = atom_getlong(argv);
  } else {
    object_post(obj(x), "some other value row %lx", static_cast<unsigned long>(num(r)));
  }
}

// ---- Messages ----


void m_addcolumn(t_jdatatest *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  char fallback[32];
  // Serves for a missing name as well as a missing label: beside the five start columns the next
  // one is "col 6".
  std::snprintf(fallback, sizeof fallback, "col %d", static_cast<int>(jdataview_getnumcolumns(x->dv) + 1));
  auto sym_at = [&](t_atom_long i) { return argc > i && atom_gettype(argv + i) == A_SYM ? atom_getsym(argv + i) : nullptr; };
  auto long_at = [&](t_atom_long i, t_atom_long def) {
    // Floats are accepted too and atom_getlong cuts off the fraction, so 80.7 gives 80. A symbol
    // or a missing argument falls back to the default.
    return argc > i && (atom_gettype(argv + i) == A_LONG || atom_gettype(argv + i) == A_FLOAT) ? atom_getlong(argv + i)
                                                                                              : def;
  };
  t_symbol *name = sym_at(0) ? sym_at(0) : gensym(fallback);
  t_symbol *label = sym_at(1) ? sym_at(1) : gensym(fallback);
  // The arguments are name, label, width, minimum, maximum and the column to insert before. The
  // column is added hidden so that its label and widths are in place before jcolumn_setvisible
  // shows it.
  t_object *col = jdataview_addcolumn_hidden(x->dv, name, sym_at(5), 1);
  if (!col) return;
  jcolumn_setlabel(col, label);
  jcolumn_setwidth(col, long_at(2, 100));
  jcolumn_setminwidth(col, long_at(3, 50));
  jcolumn_setmaxwidth(col, long_at(4, 200));
  jcolumn_setvisible(col, 1);
}

void m_addrow(t_jdatatest *x) { jdataview_addrow(x->dv, row(++x->rows)); }

void m_colname(t_jdatatest *x) {
  if (t_object *col = jdataview_getnamedcolumn(x->dv, gensym("three"))) {
    // A second "colname" finds the label unchanged, so this call tells the views nothing, while
    // the jcolumn_update below still sends its notification, here named after the column.
    jcolumn_setlabel(col, gensym("oof!"));
    jcolumn_update(col, gensym("three"));
  }
}

void m_deletecolumn(t_jdatatest *x, t_symbol *name) {
  // An unknown name is passed over silently, unlike in jdataview_colname_delete, which posts an
  // error.
  if (t_object *col = jdataview_getnamedcolumn(x->dv, name)) jdataview_deletecolumn(x->dv, col);
}

// The setter is a template argument, so each instance is a plain function that class_addmethod can
// take, and the name lookup is written once.
template <void (*Set)(t_object *, t_atom_long)>
void m_setcolumn(t_jdatatest *x, t_symbol *name, t_atom_long v) {
  if (t_object *col = jdataview_getnamedcolumn(x->dv, name)) Set(col, v);
}

void m_setcolumnresizable(t_jdatatest *, t_symbol *, t_atom_long) {}

void m_editcell(t_jdatatest *x, t_symbol *name, t_atom_long r) { jdataview_editcell(x->dv, name, row(r)); }

void m_scrollstuff(t_jdatatest *x) {
  // Used for both directions in turn; the values are posted only when the getter answers 0.
  double v[4];
  if (jdataview_gethorizscrollvalues(x->dv, &v[0], &v[1], &v[2], &v[3]) == 0)
    object_post(obj(x), "horiz %.2f %.2f %.2f %.2f", v[0], v[1], v[2], v[3]);
  if (jdataview_getvertscrollvalues(x->dv, &v[0], &v[1], &v[2], &v[3]) == 0)
    object_post(obj(x), "vert %.2f %.2f %.2f %.2f", v[0], v[1], v[2], v[3]);
}

void m_setscroll(t_jdatatest *x, double h, double v) {
  double min, max, start, size;
  // Setting a position also needs a size, so the present size is read first and handed back
  // unchanged. If the getter fails, that direction is left alone.
  if (jdataview_gethorizscrollvalues(x->dv, &min, &max, &start, &size) == 0)
    jdataview_sethorizscrollvalues(x->dv, h, size);
  if (jdataview_getvertscrollvalues(x->dv, &min, &max, &start, &size) == 0)
    jdataview_setvertscrollvalues(x->dv, v, size);
}

void m_bang(t_jdatatest *x) { object_post(obj(x), "test"); }
// A key in a view: posted, and left to the view (0: not used).
t_atom_long m_key(t_jdatatest *x, t_object *, t_atom_long, t_atom_long, t_atom_long) {
  object_post(obj(x), "key!");
  return 0;
}

void m_boxmouseenter(t_jdatatest *x, t_object *box) {
  object_post(obj(x), "boxmouseenter %lx", static_cast<unsigned long>(reinterpret_cast<t_ptr_uint>(box)));
}
void m_boxmousemove(t_jdatatest *x, t_object *box) {
  object_post(obj(x), "boxmousemove %lx", static_cast<unsigned long>(reinterpret_cast<t_ptr_uint>(box)));
}
void m_boxmouseleave(t_jdatatest *x, t_object *box) {
  object_post(obj(x), "boxmouseleave %lx", static_cast<unsigned long>(reinterpret_cast<t_ptr_uint>(box)));
}

void m_getdrawparams(t_jdatatest *, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_borderthickness = 1;
  params->d_cornersize = 0;
  params->d_bordercolor = {0.3, 0.3, 0.3, 1};
  params->d_boxfillcolor = {1, 1, 1, 1};
}

// ---- Life ----

t_object *patcher_of(t_jdatatest *x) {
  // Stays null if the lookup finds no patcher, and both callers then skip the listener call.
  t_object *p = nullptr;
  object_obex_lookup(x, gensym("#P"), &p);
  return p;
}

void *jdatatest_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_jdatatest *>(object_alloc(s_jdatatest_class));
  if (!x) return nullptr;
  x->dv = jdataview_new();
  if (!x->dv) {
    object_free(x);
    return nullptr;
  }
  jdataview_setclient(x->dv, obj(x));
  jdataview_setcolumnheaderheight(x->dv, 40);
  t_object *col = jdataview_addcolumn(x->dv, gensym("one"), nullptr, 1);
  jcolumn_setlabel(col, gensym("one"));
  col = jdataview_addcolumn(x->dv, gensym("two"), nullptr, 1);
  jcolumn_setlabel(col, gensym("two"));
  jcolumn_setnumeric(col, 1);
  jcolumn_setinitiallysorted(col, 1);
  col = jdataview_addcolumn(x->dv, gensym("three"), nullptr, 1);
  jcolumn_setlabel(col, gensym("three"));
  // Has to match a name in the method table of jdatatest_initclass, as do "check4", "rowcomp5" and
  // "value5" below.
  jcolumn_setcustompaint(col, gensym("paint3"));
  jcolumn_setsortable(col, 0);
  jcolumn_sethideable(col, 1);
  col = jdataview_addcolumn(x->dv, gensym("four"), nullptr, 1);
  jcolumn_setlabel(col, gensym("checked?"));
  // This one call sets the message, the numeric flag and the check box component together.
  jcolumn_setcheckbox(col, gensym("check4"));
  col = jdataview_addcolumn(x->dv, gensym("five"), nullptr, 1);
  jcolumn_setlabel(col, gensym("five"));
  jcolumn_setrowcomponentmsg(col, gensym("rowcomp5"));
  jcolumn_setvaluemsg(col, gensym("value5"), nullptr, nullptr);
  jcolumn_setdraggable(col, 0);
  jdataview_setoverridefocus(x->dv, 1);
  for (t_atom_long r = 1; r <= 4; ++r) jdataview_addrow(x->dv, row(r));
  x->rows = 4;
  if (jbox_new(&x->b, kCreationFlags, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = obj(x);
  x->outlet = static_cast<t_outlet *>(outlet_new(x, nullptr));
  // Pairs with jpatcher_removeboxlistener in jdatatest_free.
  if (t_object *p = patcher_of(x)) jpatcher_addboxlistener(p, obj(x));
  // Comes last, when the view, the outlet and the listener are in place, because the box may be
  // drawn from here on.
  jbox_ready(&x->b);
  return x;
}

void jdatatest_free(t_jdatatest *x) {
  // The listener goes first, while the patcher can still be looked up; otherwise the patcher would
  // keep a pointer to a freed box.
  if (t_object *p = patcher_of(x)) jpatcher_removeboxlistener(p, obj(x));
  if (x->dv) object_free(x->dv);
  x->dv = nullptr;
  jbox_free(&x->b);
}

}  // namespace

// Puts the start values back for all boxes at once: rows 1 and 3 checked, value1 at 1, value3 at
// 0, no sort record. No view is told of the change.
void jdatatest_resetshared() { s_shared = Shared{}; }

YOL_BEGIN_C

void jdatatest_initclass(void) {
  // Only the first call builds the class. fcb_initclass stands outside this test and is called
  // each time.
  if (!s_jdatatest_class) {
    t_class *c = class_new("jdatatest", yol_method(jdatatest_new), yol_method(jdatatest_free), sizeof(t_jdatatest),
                           nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    const t_dataview_demo_method cant[] = {
        {"getcelltext", yol_method(m_getcelltext)},       {"getcellvalue", yol_method(m_getcellvalue)},
        {"getcelleditable", yol_method(m_getcelleditable)}, {"getcellcolor", yol_method(m_getcellcolor)},
        {"paint3", yol_method(m_paint3)},                 {"sortdata", yol_method(m_sortdata)},
        {"sort3", yol_method(m_sort3)},                   {"check4", yol_method(m_check4)},
        {"rowcomp5", yol_method(m_rowcomp5)},             {"value5", yol_method(m_value5)},
        {"newpatcherview", yol_method(dataview_demo_newpatcherview<t_jdatatest>)},
        {"freepatcherview", yol_method(dataview_demo_freepatcherview<t_jdatatest>)},
        {"boxmouseenter", yol_method(m_boxmouseenter)},   {"boxmousemove", yol_method(m_boxmousemove)},
        {"boxmouseleave", yol_method(m_boxmouseleave)},   {"getdrawparams", yol_method(m_getdrawparams)},
        {"key", yol_method(m_key)},
    };
    dataview_demo_addcantmethods(c, cant);
    class_addmethod(c, yol_method(m_addcolumn), "addcolumn", A_GIMME, 0);
    class_addmethod(c, yol_method(m_addrow), "addrow", 0);
    class_addmethod(c, yol_method(m_colname), "colname", 0);
    class_addmethod(c, yol_method(m_deletecolumn), "deletecolumn", A_SYM, 0);
    class_addmethod(c, yol_method(m_setcolumn<jcolumn_setvisible>), "setcolumnvisible", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_setcolumn<jcolumn_setdraggable>), "setcolumndraggable", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_setcolumn<jcolumn_setsortable>), "setcolumnsortable", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_setcolumn<jcolumn_sethideable>), "setcolumnhideable", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_setcolumn<jcolumn_setwidth>), "setcolumnwidth", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_setcolumnresizable), "setcolumnresizable", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_editcell), "editcell", A_SYM, A_LONG, 0);
    class_addmethod(c, yol_method(m_scrollstuff), "scrollstuff", 0);
    class_addmethod(c, yol_method(m_setscroll), "setscroll", A_FLOAT, A_FLOAT, 0);
    class_addmethod(c, yol_method(m_bang), "bang", 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
    class_register(CLASS_BOX, c);
    s_jdatatest_class = c;
  }
  fcb_initclass();
}

YOL_END_C
