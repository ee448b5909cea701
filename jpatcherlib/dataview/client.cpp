// The data view's side of the client protocol: the cell queries, values and changes, colours and
// styles, painting by the client, menus, hints, clicks and selection, the deferred edit, the cell
// editor's commands, redraws, the container's size and the font panel hook.
#include "dataview/dataview_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jclue.h"

using namespace dataview;

// The font panel's singleton, when the font panel is linked in.
extern "C" t_object *fontpanel_getinstance(void) __attribute__((weak));

namespace {

// Turns calls on a data view into messages to its client, the object that holds the data, and into
// calls on the components that show it. A cell is named by a column name and a row reference, and
// cell queries are sent once client, row and name are known to be non-null. Messages common to all
// columns come from one shared table of symbols, while those a column can choose for itself are
// read from its record. Answers come back through the caller's pointers, several of which are
// preset so that an unanswered query still leaves a known value. Selecting and editing go the
// other way: the cell is resolved to its present position and the components are notified.
struct Syms {
  t_symbol *getcelltext = gensym("getcelltext");
  t_symbol *getcelltextlength = gensym("getcelltextlength");
  t_symbol *getcellunits = gensym("getcellunits");
  t_symbol *setcellunits = gensym("setcellunits");
  t_symbol *getcellunitsyms = gensym("getcellunitsyms");
  t_symbol *getcellvalue = gensym("getcellvalue");
  t_symbol *getcellmenu = gensym("getcellmenu");
  t_symbol *getcellfiletypes = gensym("getcellfiletypes");
  t_symbol *getcelldescription = gensym("getcelldescription");
  t_symbol *getcellicon = gensym("getcellicon");
  t_symbol *getcelleditable = gensym("getcelleditable");
  t_symbol *getrowcolor = gensym("getrowcolor");
  t_symbol *getcellcolor = gensym("getcellcolor");
  t_symbol *getcellindentlevel = gensym("getcellindentlevel");
  t_symbol *getrowobject = gensym("getrowobject");
  t_symbol *selected = gensym("selected");
  t_symbol *selectedrow = gensym("selectedrow");
  t_symbol *doubleclick = gensym("doubleclick");
  t_symbol *containersizechange = gensym("containersizechange");
  t_symbol *getfonttarget = gensym("getfonttarget");
};
// The table is built on the first call rather than as a global, so gensym is not run by static
// initialisation while the program loads.
const Syms &syms() {
  static const Syms s;
  return s;
}

// Whether a cell query can be asked at all: a client, a row and a column name.
bool askable(t_object *dv, t_symbol *colname, void *row) { return dv && dv_of(dv)->d_client && row && colname; }

// Reads through dv without a test, so callers check dv first, directly or with askable().
t_object *client(t_object *dv) { return dv_of(dv)->d_client; }

// Methods answer with a pointer-sized value. Going through t_ptr_int reads it as a signed integer,
// so a client's -1 stays -1.
t_atom_long as_long(void *answer) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(answer)); }

// A query with the caller's arguments: -1 when it cannot be asked, else 0.
template <typename... A>
t_yol_err ask(t_object *dv, t_symbol *msg, t_symbol *colname, void *row, A... args) {
  // The client's own answer is dropped: 0 means that the message was sent, not that the client
  // understood it or wrote a result.
  if (!askable(dv, colname, row)) return -1;
  object_method(client(dv), msg, colname, row, args...);
  return 0;
}

// The late half of jdataview_editcell. The row reference arrives in argv[0] and is looked up only
// now, so a row that moved during the delay is edited where it stands at this moment.
void deferred_edit(t_object *dv, t_symbol *colname, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return;
  t_celldesc desc;
  jdataview_celldesc(dv, colname, atom_getobj(argv), &desc);
  if (desc.row < 0 || desc.col < 0) return;  // the column or row went meanwhile, or never was
  jdataview_notifycomponents(dv, gensym("editcell"), &desc);
}

// The kind counts only for the jclue_writetext form. Both functions are tested before use, and
// where one is absent the hint is silently left out.
void show_hint(const char *head, const char *text, char ismessage, t_atom_long kind) {
  if (ismessage) {
    if (jclue_writemessage) jclue_writemessage(head, text);
  } else if (jclue_writetext) {
    jclue_writetext(kind, head, text);
  }
}

}  // namespace

YOL_BEGIN_C

t_yol_err jdataview_getcelltext(t_object *dv, t_symbol *colname, void *row, char *text, t_atom_long maxlen) {
  // Emptied before the query, so a caller that ignores the -1 still reads an empty string instead
  // of old buffer contents.
  if (text && maxlen > 0) text[0] = 0;
  if (!text || maxlen <= 0) return -1;
  t_yol_err err = ask(dv, syms().getcelltext, colname, row, text, maxlen);
  text[maxlen - 1] = 0;  // whatever the client wrote
  return err;
}

t_yol_err jdataview_getcelltextlength(t_object *dv, t_symbol *colname, void *row, t_atom_long *length) {
  if (length) *length = 0;
  // Needs the method itself, not just a client: -1 tells a caller that no length is on offer,
  // which the 0 in length alone could not be told from an empty cell.
  if (!askable(dv, colname, row) || !client_has(dv_of(dv), syms().getcelltextlength)) return -1;
  return ask(dv, syms().getcelltextlength, colname, row, length);
}

t_yol_err jdataview_getcellunits(t_object *dv, t_symbol *colname, void *row, char *text, t_atom_long maxlen) {
  // Unlike jdataview_getcelltext, a null or zero-sized buffer does not stop the query here; it
  // only skips the emptying and the closing zero. With maxlen 16 that zero goes to text[15].
  if (text && maxlen > 0) text[0] = 0;
  t_yol_err err = ask(dv, syms().getcellunits, colname, row, text, maxlen);
  if (text && maxlen > 0) text[maxlen - 1] = 0;
  return err;
}

t_yol_err jdataview_setcellunits(t_object *dv, t_symbol *colname, void *row, t_symbol *units) {
  return ask(dv, syms().setcellunits, colname, row, units);
}

t_yol_err jdataview_getcellunitsyms(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom **argv) {
  return ask(dv, syms().getcellunitsyms, colname, row, argc, argv);
}

// The caller supplies the array, and argc works both ways: its size on entry, the number of atoms
// written on return. The "fcb" demo's method reads it so and writes nothing when it is below 1.
t_yol_err jdataview_getcellvalue(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom *argv) {
  return ask(dv, syms().getcellvalue, colname, row, argc, argv);
}

t_yol_err jdataview_getcellmenu(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom *argv,
                                char **enabled) {
  return ask(dv, syms().getcellmenu, colname, row, argc, argv, enabled);
}

t_yol_err jdataview_getcellfiletypes(t_object *dv, t_symbol *colname, void *row, t_atom_long *count,
                                     t_atom_long **types, char *mustfree) {
  // The result of ask() is not passed on, so 0 comes back even when there was no one to ask.
  // Callers have to preset count, types and mustfree to notice that nothing was filled in.
  ask(dv, syms().getcellfiletypes, colname, row, count, types, mustfree);
  return 0;
}

t_yol_err jdataview_getcelldescription(t_object *dv, t_symbol *colname, void *row, char *text) {
  if (text) text[0] = 0;
  ask(dv, syms().getcelldescription, colname, row, text);
  return 0;
}

void jdataview_getcellicon(t_object *dv, t_symbol *colname, void *row, struct _jsurface **icon) {
  ask(dv, syms().getcellicon, colname, row, icon);
}

t_atom_long jdataview_getcelleditable(t_object *dv, t_symbol *colname, void *row) {
  // Cells are editable by default: a client without this method, or a cell that cannot be asked
  // about, answers 1.
  if (!askable(dv, colname, row) || !client_has(dv_of(dv), syms().getcelleditable)) return 1;
  return as_long(object_method(client(dv), syms().getcelleditable, colname, row));
}

void jdataview_setcellvalue(t_object *dv, t_symbol *colname, void *row, t_atom_long argc, t_atom *argv) {
  if (!askable(dv, colname, row)) return;
  // The message is the one given to jcolumn_setvaluemsg, so two columns can send their changes to
  // different methods. A column without one drops the new value.
  t_jcolumn *col = named(dv_of(dv), colname);
  if (col && col->c_valuemsg) object_method(client(dv), col->c_valuemsg, colname, row, argc, argv);
}

t_atom_long jdataview_getcellcomponent(t_object *dv, t_atom_long colid, t_atom_long rownum, t_atom_long *options) {
  if (!dv || !client(dv)) return 0;
  t_object *col = jdataview_id2column(dv, colid);
  void *row = jdataview_id2row(dv, rownum);
  // 0 stands for no component of its own. The kind also starts at 0, so a client that ignores the
  // message gives the same answer, and options is left as the caller set it.
  if (!col || !row || !col_of(col)->c_rowcomponentmsg) return 0;
  t_atom_long kind = 0;
  object_method(client(dv), col_of(col)->c_rowcomponentmsg, col_of(col)->c_name, row, &kind, options);
  return kind;
}

void jdataview_begincellchange(t_object *dv, t_symbol *colname, void *row) {
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  if (!col) return;
  // Sent before the flag goes up, so the client's begin method still runs with d_inchange at 0.
  // The flag is set even when there is no message to send.
  if (client(dv) && row && col->c_beginchangemsg) object_method(client(dv), col->c_beginchangemsg, colname, row);
  dv_of(dv)->d_inchange = 1;
}

void jdataview_endcellchange(t_object *dv, t_symbol *colname, void *row) {
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  if (!col) return;
  // Lowered before the client hears of the end, so whatever its end method calls back into sees
  // the change as over.
  dv_of(dv)->d_inchange = 0;
  if (client(dv) && row && col->c_endchangemsg) object_method(client(dv), col->c_endchangemsg, colname, row);
}

void jdataview_getrowcolor(t_object *dv, void *row, t_atom_long odd, t_jrgba *c) {
  if (!dv || !c) return;
  // A client with the method decides alone: c is not preset for it, so the data view's two
  // alternating colours apply only when the method is missing.
  if (row && client_has(dv_of(dv), syms().getrowcolor))
    object_method(client(dv), syms().getrowcolor, row, odd, c);
  else
    *c = odd ? dv_of(dv)->d_rowcolor2 : dv_of(dv)->d_rowcolor1;
}

// Lets a caller find out once whether cells have colours of their own, before asking for each with
// jdataview_getcellcolor, which leaves c untouched if it cannot ask.
t_atom_long jdataview_colorbycell(t_object *dv) { return client_has(dv_of(dv), syms().getcellcolor) ? 1 : 0; }

void jdataview_getcellcolor(t_object *dv, t_symbol *colname, void *row, t_atom_long odd, t_jrgba *c) {
  ask(dv, syms().getcellcolor, colname, row, odd, c);
}

void jdataview_getcelltextcolor(t_object *dv, t_symbol *colname, void *row, t_jrgba *c) {
  if (!c) return;
  *c = {0, 0, 0, 1};
  // By now c holds opaque black, which stands unless the column names a colour message that the
  // client has.
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  if (col && row && client_has(dv_of(dv), col->c_celltextcolormsg))
    object_method(client(dv), col->c_celltextcolormsg, colname, row, c);
}

void jdataview_getcelltextstyle(t_object *dv, t_symbol *colname, void *row, t_atom_long *style, t_atom_long *extra) {
  if (style) *style = 0;
  if (extra) *extra = 0;
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  if (col && row && client_has(dv_of(dv), col->c_celltextstylemsg))
    object_method(client(dv), col->c_celltextstylemsg, colname, row, style, extra);
}

double jdataview_getcellindent(t_object *dv, t_symbol *colname, void *row) {
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  // A spacing of 0 turns indentation off without troubling the client. Otherwise the level is
  // multiplied by it: spacing 12 at level 2 indents by 24.
  if (!col || col->c_indentspacing == 0 || !askable(dv, colname, row)) return 0;
  return col->c_indentspacing *
         static_cast<double>(as_long(object_method(client(dv), syms().getcellindentlevel, colname, row)));
}

void jdataview_clientpaintcell(t_object *dv, t_symbol *msg, t_object *patcherview, t_atom_long colid,
                               t_atom_long rownum, t_atom_long width, t_atom_long height, t_atom_long selected) {
  if (!dv || !msg) return;
  t_symbol *colname = jdataview_id2colname(dv, colid);
  void *row = jdataview_id2row(dv, rownum);
  // Ids that no longer match a column or row come back as null and end here, so the client is not
  // asked to paint a cell that is gone.
  if (!askable(dv, colname, row)) return;
  // The size is cast because these arguments reach the client's method without conversion; that
  // method has to declare width and height as double.
  object_method(client(dv), msg, patcherview, colname, row, static_cast<double>(width), static_cast<double>(height),
                selected);
}

void jdataview_getcolumnmenuforcell(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom **argv,
                                    char **enabled) {
  if (!askable(dv, colname, row)) return;
  t_jcolumn *col = named(dv_of(dv), colname);
  // First half of a pair: the client fills the menu here, and the item picked from it returns
  // through jdataview_cellcolumnmenuresult. Without a set message the caller's argc, argv and
  // enabled stay as they were.
  if (col && col->c_custommenu_setmsg)
    object_method(client(dv), col->c_custommenu_setmsg, colname, row, argc, argv, enabled);
}

void jdataview_cellcolumnmenuresult(t_object *dv, t_symbol *colname, void *row, t_atom_long item) {
  if (!askable(dv, colname, row)) return;
  t_jcolumn *col = named(dv_of(dv), colname);
  if (col && col->c_custommenu_resultmsg) object_method(client(dv), col->c_custommenu_resultmsg, colname, row, item);
}

void jdataview_cellenter(t_object *dv, t_symbol *colname, void *row) {
  if (!askable(dv, colname, row)) return;
  t_jcolumn *col = named(dv_of(dv), colname);
  if (!col || !col->c_cellcluemsg) return;
  char *head = nullptr, *text = nullptr;
  char ismessage = 0, isusertext = 0;
  object_method(client(dv), col->c_cellcluemsg, colname, row, &head, &text, &ismessage, &isusertext);
  // Both strings must be set for a hint to show; a client that leaves either null shows none. The
  // user text flag selects kind 1 instead of 0.
  if (head && text) show_hint(head, text, ismessage, isusertext ? 1 : 0);
}

void jdataview_cellexit(t_object *, t_symbol *, void *) {
  if (jclue_clear) jclue_clear();
}

void jdataview_columnheadermouse(t_object *dv, t_object *col, t_atom_long what) {
  // A value of 2 takes the hint away, as does a missing column or data view; other values go on to
  // ask for a header hint.
  if (what == 2 || !col || !dv) {
    if (jclue_clear) jclue_clear();
    return;
  }
  t_symbol *msg = dv_of(dv)->d_columnheadercluemsg;
  if (client(dv) && msg) {
    char *head = nullptr, *text = nullptr;
    char ismessage = 0;
    object_method(client(dv), msg, col, what, &head, &text, &ismessage);
    if (head && text) {
      show_hint(head, text, ismessage, 0);
      return;
    }
    // A heading without text is the client's way to ask for no hint at all. A null heading means
    // it had nothing to say, and the stock hint below is shown.
    if (head) return;
  }
  if (jclue_writemessage) jclue_writemessage("jdataview", "columnheader");
}

t_object *jdataview_getrowobject(t_object *dv, void *row) {
  if (!dv || !client(dv)) return nullptr;
  return static_cast<t_object *>(object_method(client(dv), syms().getrowobject, row));
}

void jdataview_selected(t_object *dv, t_symbol *colname, void *row) {
  if (colname && row && client_has(dv_of(dv), syms().selected)) object_method(client(dv), syms().selected, colname, row);
}

void jdataview_selectedrow(t_object *dv, void *row) {
  if (row && client_has(dv_of(dv), syms().selectedrow)) object_method(client(dv), syms().selectedrow, row);
}

void jdataview_doubleclick(t_object *dv, t_symbol *colname, void *row) {
  if (colname && row && client_has(dv_of(dv), syms().doubleclick))
    object_method(client(dv), syms().doubleclick, colname, row);
}

void jdataview_selectcell(t_object *dv, t_symbol *colname, void *row) {
  if (!dv) return;
  t_celldesc desc;
  jdataview_celldesc(dv, colname, row, &desc);
  if (desc.row < 0 || desc.col < 0) return;
  // The components are told first and the client second, so the client's "selected" method runs
  // after the views were notified. A cell with no position reaches neither.
  jdataview_notifycomponents(dv, gensym("selectcell"), &desc);
  jdataview_selected(dv, colname, row);
}

void jdataview_selectcellinview(t_object *dv, t_object *patcherview, t_symbol *colname, void *row) {
  if (!dv) return;
  t_celldesc desc;
  jdataview_celldesc(dv, colname, row, &desc);
  if (desc.row < 0 || desc.col < 0) return;
  // Only the given view has its row selection replaced. The call after it then announces the cell
  // to every component, this one included.
  if (yol::DataViewComponentBase *c = component_of_view(dv_of(dv), patcherview)) c->selectRowAlone(desc.row);
  jdataview_selectcell(dv, colname, row);
}

void jdataview_forcecellvisible(t_object *dv, t_symbol *colname, void *row) {
  if (!dv) return;
  const t_atom_long rownum = jdataview_row2id(dv, row), colid = jdataview_colname2id(dv, colname);
  if (rownum < 0 || colid < 0) return;
  // The lambda returns nothing, so the walk visits every component; one that returned true would
  // stop it at the first.
  for_each_component(dv_of(dv), [&](yol::DataViewComponentBase *c) { c->scrollCellIntoView(rownum, colid); });
}

void jdataview_editcell(t_object *dv, t_symbol *colname, void *row) {
  if (!dv || !colname) return;
  t_atom a;
  // A row reference need not be an object: in "fcb" it is a small number. The cast only lets the
  // atom carry the pointer, which must not be followed.
  atom_setobj(&a, static_cast<t_object *>(row));
  schedule_defer(dv, yol_method(deferred_edit), 300, colname, 1, &a);
}

// Asks the first view's component alone, and answers 0 when there is none. The four editor
// commands below pick their target the same way and do nothing without a view.
t_atom_long jdataview_iscelltextselected(t_object *dv, char any) {
  yol::DataViewComponentBase *c = first_component(dv_of(dv));
  return c ? c->cellTextSelected(any) : 0;
}

void jdataview_cellclear(t_object *dv) {
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv))) c->cellClear();
}
void jdataview_cellcut(t_object *dv) {
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv))) c->cellCut();
}
void jdataview_cellcopy(t_object *dv) {
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv))) c->cellCopy();
}
void jdataview_cellpaste(t_object *dv) {
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv))) c->cellPaste();
}

// Column and row are ignored, since the queue element redraws as a whole. Setting it again before
// it has run adds nothing, so a burst of changed cells costs one redraw.
void jdataview_redrawcell(t_object *dv, t_symbol *, void *) {
  if (dv) qelem_set(dv_of(dv)->d_redrawqelem);
}
void jdataview_redrawrow(t_object *dv, void *) {
  if (dv) qelem_set(dv_of(dv)->d_redrawqelem);
}

t_atom_long jdataview_containersize(t_object *dv, double width, double height, double *newwidth,
                                    double *newheight) {
  if (!dv) return 0;
  t_jdataview *x = dv_of(dv);
  // 0 means that the size of the container does not matter to this data view, and the outputs are
  // left alone.
  if (!x->d_autosizeright && !x->d_autosizebottom) return 0;
  if (client_has(x, syms().containersizechange))
    return as_long(object_method(x->d_client, syms().containersizechange, width, height, newwidth, newheight,
                                 static_cast<t_atom_long>(x->d_autosizeright),
                                 static_cast<t_atom_long>(x->d_autosizebottom)));
  // With no say from the client, the view takes the container's full size, but only in the
  // directions that follow it.
  if (x->d_autosizeright && newwidth) *newwidth = width;
  if (x->d_autosizebottom && newheight) *newheight = height;
  return 1;
}

// After the box, the parameters match what jdataview_containersize sends, so a box that is a
// client can use this as its "containersizechange" method.
t_atom_long jdataview_containersizechange(t_object *box, double width, double height, double *newwidth,
                                          double *newheight, t_atom_long autosizeright, t_atom_long autosizebottom) {
  if (!box) return 1;
  t_rect r;
  t_symbol *which = gensym("patching_rect");
  jbox_getrect(reinterpret_cast<t_jbox *>(box), which, &r);
  double w = r.width, h = r.height;
  if (autosizeright) {
    // The left edge stays and the right edge moves to the container's: width 500 with the box at x
    // 40 gives 460. The bottom works alike from r.y. A direction that is off keeps its size, and
    // its output is not written.
    w = width - r.x;
    if (newwidth) *newwidth = w;
  }
  if (autosizebottom) {
    h = height - r.y;
    if (newheight) *newheight = h;
  }
  jbox_setrect(reinterpret_cast<t_jbox *>(box), which, r.x, r.y, w, h);
  return 1;
}

void jdataview_updatefontpanelforclient(t_object *dv, t_atom_long show) {
  if (!dv || !client(dv)) return;
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  t_object *view = nullptr;
  object_method(client(dv), syms().getfonttarget, &argc, &argv, &view);
  if (argc && argv) {
    // The function is weakly linked, so its address is null in a program without the font panel
    // and has to be tested before the call.
    if (t_object *panel = fontpanel_getinstance ? fontpanel_getinstance() : nullptr) {
      object_method(panel, gensym("set"), argc, argv, view);
      if (show) object_method(panel, gensym("show"));
    }
  }
  // The client hands over the atom array, which therefore has to come from sysmem. It is released
  // here whether or not a panel took it.
  sysmem_freeptr(argv);
}

YOL_END_C
