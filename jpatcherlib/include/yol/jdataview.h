// The data view (class "jdataview", "nobox") and its columns (class "jcolumn", "nobox"): the table
// model behind every list window. It holds named columns and rows, but no cell contents: a row is
// an opaque pointer of the owner's (the row reference), and every cell's text, value, colour or
// editor is asked of one client object by message when the cell is painted or used.
//
//   t_object *dv = jdataview_new();
//   jdataview_setclient(dv, (t_object *)x);        // x answers "getcelltext" and the rest
//   t_object *col = jdataview_addcolumn(dv, gensym("name"), nullptr, 1);
//   jcolumn_setlabel(col, gensym("Name"));
//   jdataview_addrow(dv, item);                     // item: any pointer of x's
//   // x's box forwards "newpatcherview" / "freepatcherview":
//   jdataview_patchervis(dv, patcherview);          // a table component in that view
//   ...
//   object_free(dv);                                // columns and rows go with it
//
// The data view is display-free. Each patcher view that shows it gets one table component, which
// the user-interface library makes (jdataview_setcomponentmaker); the data view reaches its
// components only through yol::DataViewComponentBase and tells them of every change by a
// notification name (handleNotification). Without a maker (kernel programs, tests without the
// interface) no component is made and the functions that act through the first view answer 0 or
// null. Everything runs on the main thread; the row map locks itself, so rows may be counted and
// looked up from other threads.
#ifndef YOL_JDATAVIEW_H
#define YOL_JDATAVIEW_H

#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_qelem.h"
#include "yol/indexmap.h"
#include "yol/jgraphics_types.h"

#ifdef __cplusplus
namespace yol {
class DataViewComponentBase;
}
typedef yol::DataViewComponentBase t_jdataview_component;
#else
typedef struct _jdataview_component t_jdataview_component;
#endif

YOL_BEGIN_C

struct _dictionary;
struct _jsurface;
struct _jcolumn;

// A data view. Fields as laid out by the model; read them, set them through the functions below.
typedef struct _jdataview {
  t_object d_ob;
  t_linklist *d_components;        // DataViewComponentBase pointers, in order of showing (not owned)
  t_object *d_client;              // answers the client protocol (not owned)
  t_hashtab *d_colname;            // column name to column
  t_hashtab *d_colid;              // column id to column
  t_linklist *d_columns;           // creation order, insert-before respected; owns the columns
  t_indexmap *d_rowmap;            // row references in display order
  t_atom_long d_numcols;
  double d_rowheight;              // 18; set and read as a whole number
  char d_autoheight;               // 1; stored only
  t_jrgba d_rowcolor1;             // even rows (0, 2, ...): 1 1 1 1
  t_jrgba d_rowcolor2;             // odd rows: 0.95 0.95 0.95 1
  t_jrgba d_selectcolor;           // 0 0 0 0
  t_jrgba d_bordercolor;           // 0 0 0 0
  char d_hasbordercolor;           // 1 once set; until then the toolkit's outline colour stays
  char d_canselectmultiple;
  char d_cancopy;                  // stored only
  char d_canpaste;                 // stored only
  t_atom_long d_inset;             // 1: gap between the component's edge and its table
  char d_autosizeright;            // follow the container's right edge
  char d_autosizebottom;           // follow the container's bottom edge
  char d_dragenabled;              // rows may be dragged out
  t_symbol *d_fontname;            // the preference "system_fontname"
  double d_fontsize;               // 14
  t_symbol *d_columnheadercluemsg; // client message of column-header hints, or null
  char d_autosizerightcolumn;      // the last visible column takes the remaining width
  char d_customselectcolor;        // selected rows are painted like the others
  t_qelem *d_redrawqelem;          // runs "cellschanged"
  double d_columnheaderheight;     // 22
  char d_drawgrid;                 // 1: vertical grid lines between columns
  t_atom_long d_rowinset_top;      // shrink each row's background and draw a white line
  t_atom_long d_rowinset_bottom;
  t_atom_long d_borderthickness;   // 0
  char d_keyfocusable;             // 1
  char d_enabledeletekey;          // the delete key removes the selected rows
  char d_usegradient;              // rows painted with a vertical gradient
  char d_inchange;                 // between the begin and end of a cell change
  char d_horizscrollvisible;       // 1
  char d_vertscrollvisible;        // 1
  char d_scrollvisibilityset;      // new components take the two flags above once set
  char d_overridefocus;            // the component keeps the keyboard focus itself
  char d_usesystemfont;            // 1: components follow the system font
  struct _jcolumn *d_searchcolumn;    // matched by type-ahead search
  struct _jcolumn *d_returnkeycolumn; // whose cell takes the return key
  t_linklist *d_navcache;          // t_ncentry blocks while typing goes on, else null
  char d_usecharheightfont;        // components measure fonts by character height
  t_linklist *d_deletedcolumns;    // columns deleted from the view, kept until the view is freed
} t_jdataview;

// A column of a data view.
typedef struct _jcolumn {
  t_object c_ob;
  t_symbol *c_name;            // key in the client protocol and the name table
  t_jdataview *c_dataview;     // owner
  t_atom_long c_id;            // unique for the process, from 1; the header's column id
  t_atom_long c_width;         // 50
  t_atom_long c_maxwidth;      // 100
  t_atom_long c_minwidth;      // 50
  char c_autosize;             // sized to the widest cell text (no setter)
  t_symbol *c_label;           // header text
  t_symbol *c_customsort;      // the client's comparison method, or null
  char c_overridesort;         // the client's "sortdata" sorts the rows itself
  t_symbol *c_custompaint;     // client message that paints the cells, or null
  t_symbol *c_valuemsg;        // client messages: a cell's new value,
  t_symbol *c_beginchangemsg;  // the begin of a change
  t_symbol *c_endchangemsg;    // and its end
  t_symbol *c_rowcomponentmsg; // chooses the cell component per row
  t_symbol *c_custommenu_setmsg;     // the per-cell popup menu's items
  t_symbol *c_custommenu_resultmsg;  // and its choice
  char c_sortable;             // 1
  t_atom_long c_initiallysorted;  // the header starts sorted by this column
  t_atom_long c_sortdirection;    // 1 ascending, 0 descending; set by every sort
  t_atom_long c_component;     // cell component kind for all rows (JCOLUMN_COMPONENT_...)
  char c_hideable;             // listed in the header's column menu
  char c_hidden;
  char c_numeric;              // sorts by value instead of text
  char c_draggable;            // 1
  char c_casesensitive;        // text sort with case
  void *c_reference;           // the caller's own pointer
  double c_indentspacing;      // pixels per indent level
  t_symbol *c_insertbefore;    // the column this one was inserted before
  t_symbol *c_cellcluemsg;     // client messages of cell hints,
  t_symbol *c_celltextcolormsg;  // text colour
  t_symbol *c_celltextstylemsg;  // and text style
} t_jcolumn;

// Cell component kinds.
enum {
  JCOLUMN_COMPONENT_NONE = 0,  // text
  JCOLUMN_COMPONENT_CHECKBOX = 1,
  JCOLUMN_COMPONENT_LABEL = 2,
  JCOLUMN_COMPONENT_SLIDER = 3,
  JCOLUMN_COMPONENT_COLOR = 4,
  JCOLUMN_COMPONENT_MENU = 5
};
// Option bit of a row-component answer: the cell component is disabled.
enum { JCOLUMN_DISABLED = 0x1000 };

// One cell: the "selectcell" and "editcell" notifications' data.
typedef struct _celldesc {
  t_atom_long row;  // row number
  t_atom_long col;  // column id
} t_celldesc;

// The data of "rowenabled" (col not set) and "cellenabled".
typedef struct _privatecelldesc {
  t_atom_long row;
  t_atom_long col;
  t_atom_long enabled;
} t_privatecelldesc;

// What jdataview_notifycomponents hands on.
typedef struct _jdv_notifier {
  t_object *dataview;
  t_symbol *name;
  void *data;
} t_jdv_notifier;

// The sort in progress (one for the process; the comparisons read it).
typedef struct _privatesortrec {
  t_jcolumn *p_col;
  char p_fwd;  // nonzero ascending
  t_object *p_client;
  t_object *p_dataview;
} t_privatesortrec;

// One entry of the type-ahead cache: the search column's text (31 characters at most, upper case)
// and its row.
typedef struct _ncentry {
  char n_name[32];
  void *n_row;
} t_ncentry;

// The state of one type-ahead search.
typedef struct _navsearch_iter {
  t_atom_long n_bestindex;   // -1: none
  t_atom_long n_curindex;
  t_atom_long n_bestlen;
  t_atom_long n_firstchar;
  t_atom_long n_prevfirstchar;
  void *n_bestrow;
  char n_text[256];          // the typed text, upper case
} t_navsearch_iter;

// ---- The object, its components ------------------------------------------------------------------

// Registers "jcolumn" and "jdataview" (once; the library's start-up).
void jdataview_initclass(void);
t_object *jdataview_new(void);
void jdataview_free(t_jdataview *x);  // the class's free method (reached through object_free)
void jdataview_setclient(t_object *dv, t_object *client);
t_object *jdataview_getclient(t_object *dv);
// Makes the table component of one patcher view, shows it in the client box's place and tells
// it the data view's state ("rowheightchanged", "fontnamechanged", "fontsizechanged",
// "canselectchanged", "update", "keyfocuschanged", "borderchanged"); its initialisation follows
// on the next low-priority pass. Nothing without a component maker.
void jdataview_patchervis(t_object *dv, t_object *patcherview);
// Detaches the component of that patcher view (the view deletes it).
void jdataview_patcherinvis(t_object *dv, t_object *patcherview);
// Sends the notification to every component, in order of showing.
void jdataview_notifycomponents(t_object *dv, t_symbol *name, void *data);
void jdataview_show_hidden_columns(t_object *dv);  // "showallcolumns"

// The maker of components, which the user-interface library installs (null: none).
typedef t_jdataview_component *(*t_jdataview_componentmaker)(t_object *dv);
void jdataview_setcomponentmaker(t_jdataview_componentmaker maker);
// The components, in order of showing (count, then each; null past the end).
t_atom_long jdataview_getnumcomponents(t_object *dv);
t_jdataview_component *jdataview_getcomponent(t_object *dv, t_atom_long index);

// ---- Settings ------------------------------------------------------------------------------------
// Setters that notify do so after storing: named beside them.

void jdataview_setheight(t_object *dv, t_atom_long height);  // "rowheightchanged"
t_atom_long jdataview_getheight(t_object *dv);
void jdataview_setautoheight(t_object *dv, t_atom_long way);  // "autoheightchanged"
t_atom_long jdataview_getautoheight(t_object *dv);
void jdataview_setcolumnheaderheight(t_object *dv, double height);
double jdataview_getcolumnheaderheight(t_object *dv);
void jdataview_setrowcolor1(t_object *dv, t_jrgba *c);  // "rowcolorchanged"
void jdataview_getrowcolor1(t_object *dv, t_jrgba *c);
void jdataview_setrowcolor2(t_object *dv, t_jrgba *c);  // "rowcolorchanged"
void jdataview_getrowcolor2(t_object *dv, t_jrgba *c);
void jdataview_setselectcolor(t_object *dv, t_jrgba *c);  // "rowcolorchanged"
void jdataview_getselectcolor(t_object *dv, t_jrgba *c);
void jdataview_setbordercolor(t_object *dv, t_jrgba *c);  // "borderchanged"
// 0 and *c untouched while no border colour was set, else 1 and the colour.
t_atom_long jdataview_getbordercolor(t_object *dv, t_jrgba *c);
void jdataview_setborderthickness(t_object *dv, t_atom_long thickness);  // "borderchanged"
t_atom_long jdataview_getborderthickness(t_object *dv);
void jdataview_setusegradient(t_object *dv, t_atom_long way);
t_atom_long jdataview_getusegradient(t_object *dv);
void jdataview_setcanselectmultiple(t_object *dv, t_atom_long way);  // "canselectchanged"
t_atom_long jdataview_getcanselectmultiple(t_object *dv);
void jdataview_setcancopy(t_object *dv, t_atom_long way);  // "cancopychanged"
t_atom_long jdataview_getcancopy(t_object *dv);
void jdataview_setcanpaste(t_object *dv, t_atom_long way);  // "canpastechanged"
t_atom_long jdataview_getcanpaste(t_object *dv);
void jdataview_setinset(t_object *dv, t_atom_long inset);
t_atom_long jdataview_getinset(t_object *dv);
void jdataview_setautosizeright(t_object *dv, t_atom_long way);
t_atom_long jdataview_getautosizeright(t_object *dv);
void jdataview_setautosizebottom(t_object *dv, t_atom_long way);
t_atom_long jdataview_getautosizebottom(t_object *dv);
void jdataview_setautosizerightcolumn(t_object *dv, t_atom_long way);  // 1 for any nonzero
t_atom_long jdataview_getautosizerightcolumn(t_object *dv);
void jdataview_setkeyfocusable(t_object *dv, t_atom_long way);  // "keyfocuschanged"
t_atom_long jdataview_getkeyfocusable(t_object *dv);
void jdataview_setenabledeletekey(t_object *dv, t_atom_long way);  // 1 for any nonzero
t_atom_long jdataview_getenabledeletekey(t_object *dv);
void jdataview_setdragenabled(t_object *dv, t_atom_long way);
t_atom_long jdataview_getdragenabled(t_object *dv);
void jdataview_setdrawgrid(t_object *dv, t_atom_long way);
t_atom_long jdataview_getdrawgrid(t_object *dv);
void jdataview_setrowinset(t_object *dv, t_atom_long top, t_atom_long bottom);
void jdataview_getrowinset(t_object *dv, t_atom_long *top, t_atom_long *bottom);
void jdataview_setcustomselectcolor(t_object *dv, t_atom_long way);
t_atom_long jdataview_getcustomselectcolor(t_object *dv);
void jdataview_setoverridefocus(t_object *dv, t_atom_long way);
t_atom_long jdataview_getoverridefocus(t_object *dv);
void jdataview_setusesystemfont(t_object *dv, t_atom_long way);
t_atom_long jdataview_getusesystemfont(t_object *dv);
void jdataview_setusecharheightfont(t_object *dv, t_atom_long way);
void jdataview_setfontname(t_object *dv, t_symbol *fontname);  // "fontnamechanged"
t_symbol *jdataview_getfontname(t_object *dv);
void jdataview_setfontsize(t_object *dv, double fsize);  // "fontsizechanged"
double jdataview_getfontsize(t_object *dv);
void jdataview_setcolumnheadercluemsg(t_object *dv, t_symbol *msg);
t_symbol *jdataview_getcolumnheadercluemsg(t_object *dv);
void jdataview_setsearchcolumn(t_object *dv, t_object *col);
t_object *jdataview_getsearchcolumn(t_object *dv);
void jdataview_setreturnkeycolumn(t_object *dv, t_object *col);
t_object *jdataview_getreturnkeycolumn(t_object *dv);
void jdataview_setinchange(t_object *dv, char inchange);

// ---- Columns -------------------------------------------------------------------------------------

// Adds a column (visible; "columnadded" with it) before the column that insertbefore names, or at
// the end when it names none. The reserved argument is not read.
t_object *jdataview_addcolumn(t_object *dv, t_symbol *colname, t_symbol *insertbefore, t_atom_long reserved);
// The same, hidden ("columnadded_hidden").
t_object *jdataview_addcolumn_hidden(t_object *dv, t_symbol *colname, t_symbol *insertbefore,
                                     t_atom_long reserved);
// "columndeleted" with the column, then detaches it. The column object stays valid until the data
// view is freed, since components and callers may still hold it.
void jdataview_deletecolumn(t_object *dv, t_object *col);
// Deletes the named column; posts "jdataview: no column %s to delete" when there is none.
void jdataview_colname_delete(t_object *dv, t_symbol *colname);
t_object *jdataview_getnamedcolumn(t_object *dv, t_symbol *colname);  // null when absent
t_object *jdataview_id2column(t_object *dv, t_atom_long colid);       // null when absent
// The column at header position n (hidden ones counted) of the first view; without a view or
// such a header column, entry n of the column list.
t_object *jdataview_getnthcolumn(t_object *dv, t_atom_long n);
t_atom_long jdataview_getnumcolumns(t_object *dv);
t_symbol *jdataview_id2colname(t_object *dv, t_atom_long colid);   // null when none
t_atom_long jdataview_colname2id(t_object *dv, t_symbol *colname);  // -1 when none
t_atom_long jdataview_column2id(t_object *dv, t_object *col);
t_object *jdataview_addcolumnfromdictionary(t_object *dv, struct _dictionary *d);  // null, adds nothing
void jdataview_colname_setvisible(t_object *dv, t_symbol *colname, t_atom_long way);  // nothing
t_atom_long jdataview_colname_getvisible(t_object *dv, t_symbol *colname);           // 1

// The constructor of "jcolumn": the defaults and the next id.
t_jcolumn *jcolumn_new(void);
// Notifies the column's data view with name and the column as data.
void jcolumn_update(t_object *col, t_symbol *name);
// Setters that notify do so only when the value changes, named beside them.
void jcolumn_setname(t_object *col, t_symbol *name);
t_symbol *jcolumn_getname(t_object *col);
void jcolumn_setdataview(t_object *col, t_object *dv);
t_atom_long jcolumn_getid(t_object *col);
void jcolumn_setlabel(t_object *col, t_symbol *label);  // "columnnamechanged"
t_symbol *jcolumn_getlabel(t_object *col);
void jcolumn_setwidth(t_object *col, t_atom_long width);  // "columnwidthchanged"
t_atom_long jcolumn_getwidth(t_object *col);
void jcolumn_setmaxwidth(t_object *col, t_atom_long width);  // "columnminmaxchanged"
t_atom_long jcolumn_getmaxwidth(t_object *col);
void jcolumn_setminwidth(t_object *col, t_atom_long width);  // "columnminmaxchanged"
t_atom_long jcolumn_getminwidth(t_object *col);
t_atom_long jcolumn_getautosize(t_object *col);
void jcolumn_setinsertbefore(t_object *col, t_symbol *before);
t_symbol *jcolumn_getinsertbefore(t_object *col);
void jcolumn_setnumeric(t_object *col, t_atom_long way);
t_atom_long jcolumn_getnumeric(t_object *col);
void jcolumn_setcustomsort(t_object *col, t_symbol *msg);
t_symbol *jcolumn_getcustomsort(t_object *col);
void jcolumn_setoverridesort(t_object *col, t_atom_long way);
t_atom_long jcolumn_getoverridesort(t_object *col);
void jcolumn_setcustompaint(t_object *col, t_symbol *msg);
t_symbol *jcolumn_getcustompaint(t_object *col);
void jcolumn_setcustommenu(t_object *col, t_symbol *setmsg, t_symbol *resultmsg);
t_symbol *jcolumn_getcustommenu_setmsg(t_object *col);
t_symbol *jcolumn_getcustommenu_resultmsg(t_object *col);
void jcolumn_setsortable(t_object *col, t_atom_long way);  // "sortablechanged"
t_atom_long jcolumn_getsortable(t_object *col);
void jcolumn_setdraggable(t_object *col, t_atom_long way);  // "draggablechanged"
t_atom_long jcolumn_getdraggable(t_object *col);
void jcolumn_sethideable(t_object *col, t_atom_long way);  // "hideablechanged"
t_atom_long jcolumn_gethideable(t_object *col);
void jcolumn_setinitiallysorted(t_object *col, t_atom_long way);
t_atom_long jcolumn_getinitiallysorted(t_object *col);
// 1 shows a hidden column, 0 hides a shown one ("visibilitychanged"); anything else does nothing.
void jcolumn_setvisible(t_object *col, t_atom_long way);
t_atom_long jcolumn_getvisible(t_object *col);  // 1 when not hidden
void jcolumn_setcasesensitive(t_object *col, t_atom_long way);
t_atom_long jcolumn_getcasesensitive(t_object *col);
void jcolumn_setreference(t_object *col, void *ref);
void *jcolumn_getreference(t_object *col);
// A check box column: the value message, numeric and the check box kind (a null message clears
// all three).
void jcolumn_setcheckbox(t_object *col, t_symbol *msg);
void jcolumn_setvaluemsg(t_object *col, t_symbol *valuemsg, t_symbol *beginmsg, t_symbol *endmsg);
t_symbol *jcolumn_getvaluemsg(t_object *col);
t_symbol *jcolumn_getbeginchangemsg(t_object *col);
t_symbol *jcolumn_getendchangemsg(t_object *col);
t_atom_long jcolumn_getcomponent(t_object *col);
void jcolumn_setrowcomponentmsg(t_object *col, t_symbol *msg);
t_symbol *jcolumn_getrowcomponentmsg(t_object *col);
void jcolumn_setindentspacing(t_object *col, double spacing);
double jcolumn_getindentspacing(t_object *col);
void jcolumn_setcellcluemsg(t_object *col, t_symbol *msg);
t_symbol *jcolumn_getcellcluemsg(t_object *col);
void jcolumn_setcelltextcolormsg(t_object *col, t_symbol *msg);
t_symbol *jcolumn_getcelltextcolormsg(t_object *col);
void jcolumn_setcelltextstylemsg(t_object *col, t_symbol *msg);
t_symbol *jcolumn_getcelltextstylemsg(t_object *col);

// ---- Rows ----------------------------------------------------------------------------------------
// Every change of the row set notifies "numrowschanged" once per call. Arrays of rows handed out
// are new blocks ending in a null entry; free them with sysmem_freeptr.

void jdataview_addrow(t_object *dv, void *row);
void jdataview_addrows(t_object *dv, t_atom_long count, void **rows);
void jdataview_deleterow(t_object *dv, void *row);
void jdataview_deleterows(t_object *dv, t_atom_long count, void **rows);  // one sweep
void jdataview_clear(t_object *dv);
t_atom_long jdataview_getnumrows(t_object *dv);
t_atom_long jdataview_row2id(t_object *dv, void *row);        // -1 when absent
void *jdataview_id2row(t_object *dv, t_atom_long rownum);     // null past the end
// Row number and column id of a cell (-1 each for a row or name that is not there).
void jdataview_celldesc(t_object *dv, t_symbol *colname, void *row, t_celldesc *desc);
// All rows of the first view in display order (null without a view).
void **jdataview_getallrows(t_object *dv);
// The selected rows of the first view, ascending (null without a view or a selection).
void **jdataview_getselectedrows(t_object *dv);
t_atom_long jdataview_selectedrowcount(t_object *dv);
void jdataview_selectall(t_object *dv);
void jdataview_selectnone(t_object *dv);
// Removes the selected rows of the first view and clears its selection; the client is not told.
void jdataview_deleteselectedrows(t_object *dv);
// Sends the client msg(row) for every selected row of the first view, or with bycell
// msg(colname, row) once per column in display order.
void jdataview_applytoselectedrows(t_object *dv, t_symbol *msg, t_atom_long bycell);
void jdataview_showrow(t_object *dv, void *row);  // "showrow"
void jdataview_enablerow(t_object *dv, void *row, t_atom_long enable);  // "rowenabled"
void jdataview_enablecell(t_object *dv, t_symbol *colname, void *row, t_atom_long enable);  // "cellenabled"
// The text of the rows (a null-ended array): the non-empty cells of the shown columns in display
// order, joined by separator, each row that has any ending in "\r"; a new block in *text (free it
// with sysmem_freeptr), *text untouched when there is no text at all.
void jdataview_gettextinrows(t_object *dv, void **rows, char *separator, char **text);

// ---- Cells and the client protocol ---------------------------------------------------------------
// The components call these; plug-ins may too. Each asks the client by message (the protocol's
// messages carry the column name, then the row reference).

t_yol_err jdataview_getcelltext(t_object *dv, t_symbol *colname, void *row, char *text, t_atom_long maxlen);
t_yol_err jdataview_getcelltextlength(t_object *dv, t_symbol *colname, void *row, t_atom_long *length);
t_yol_err jdataview_getcellunits(t_object *dv, t_symbol *colname, void *row, char *text, t_atom_long maxlen);
t_yol_err jdataview_setcellunits(t_object *dv, t_symbol *colname, void *row, t_symbol *units);
t_yol_err jdataview_getcellunitsyms(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom **argv);
t_yol_err jdataview_getcellvalue(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom *argv);
t_yol_err jdataview_getcellmenu(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc, t_atom *argv,
                                char **enabled);
t_yol_err jdataview_getcellfiletypes(t_object *dv, t_symbol *colname, void *row, t_atom_long *count,
                                     t_atom_long **types, char *mustfree);
t_yol_err jdataview_getcelldescription(t_object *dv, t_symbol *colname, void *row, char *text);
void jdataview_getcellicon(t_object *dv, t_symbol *colname, void *row, struct _jsurface **icon);
t_atom_long jdataview_getcelleditable(t_object *dv, t_symbol *colname, void *row);
void jdataview_setcellvalue(t_object *dv, t_symbol *colname, void *row, t_atom_long argc, t_atom *argv);
// The cell component kind of a cell (the column's row-component message), 0 when none.
t_atom_long jdataview_getcellcomponent(t_object *dv, t_atom_long colid, t_atom_long rownum, t_atom_long *options);
void jdataview_begincellchange(t_object *dv, t_symbol *colname, void *row);
void jdataview_endcellchange(t_object *dv, t_symbol *colname, void *row);
void jdataview_getrowcolor(t_object *dv, void *row, t_atom_long odd, t_jrgba *c);
t_atom_long jdataview_colorbycell(t_object *dv);  // 1 when the client has "getcellcolor"
void jdataview_getcellcolor(t_object *dv, t_symbol *colname, void *row, t_atom_long odd, t_jrgba *c);
void jdataview_getcelltextcolor(t_object *dv, t_symbol *colname, void *row, t_jrgba *c);
void jdataview_getcelltextstyle(t_object *dv, t_symbol *colname, void *row, t_atom_long *style,
                                t_atom_long *extra);
double jdataview_getcellindent(t_object *dv, t_symbol *colname, void *row);
void jdataview_clientpaintcell(t_object *dv, t_symbol *msg, t_object *patcherview, t_atom_long colid,
                               t_atom_long rownum, t_atom_long width, t_atom_long height, t_atom_long selected);
void jdataview_getcolumnmenuforcell(t_object *dv, t_symbol *colname, void *row, t_atom_long *argc,
                                    t_atom **argv, char **enabled);
void jdataview_cellcolumnmenuresult(t_object *dv, t_symbol *colname, void *row, t_atom_long item);
void jdataview_cellenter(t_object *dv, t_symbol *colname, void *row);  // cell hints
void jdataview_cellexit(t_object *dv, t_symbol *colname, void *row);
// Column-header hints: what is 0 entering, 1 moving, 2 leaving.
void jdataview_columnheadermouse(t_object *dv, t_object *col, t_atom_long what);
t_object *jdataview_getrowobject(t_object *dv, void *row);
void jdataview_selected(t_object *dv, t_symbol *colname, void *row);
void jdataview_selectedrow(t_object *dv, void *row);
void jdataview_doubleclick(t_object *dv, t_symbol *colname, void *row);
void jdataview_selectcell(t_object *dv, t_symbol *colname, void *row);  // "selectcell", then "selected"
void jdataview_selectcellinview(t_object *dv, t_object *patcherview, t_symbol *colname, void *row);
void jdataview_forcecellvisible(t_object *dv, t_symbol *colname, void *row);
// Opens the cell's editor 300 ms later ("editcell").
void jdataview_editcell(t_object *dv, t_symbol *colname, void *row);
t_atom_long jdataview_iscelltextselected(t_object *dv, char any);
void jdataview_cellclear(t_object *dv);
void jdataview_cellcut(t_object *dv);
void jdataview_cellcopy(t_object *dv);
void jdataview_cellpaste(t_object *dv);
// Any number of these before the next main-thread pass give one "cellschanged".
void jdataview_redrawcell(t_object *dv, t_symbol *colname, void *row);
void jdataview_redrawrow(t_object *dv, void *row);
// How a component follows its container: nonzero with the new size in the outputs.
t_atom_long jdataview_containersize(t_object *dv, double width, double height, double *newwidth,
                                    double *newheight);
// The ready-made answer for a client that is a box: resizes the box; 1.
t_atom_long jdataview_containersizechange(t_object *box, double width, double height, double *newwidth,
                                          double *newheight, t_atom_long autosizeright, t_atom_long autosizebottom);
void jdataview_updatefontpanelforclient(t_object *dv, t_atom_long show);

// ---- Sorting, search, scrolling, column layout ---------------------------------------------------

void jdataview_sortcolumn(t_object *dv, t_symbol *colname, t_atom_long fwd);  // "sortcolumn"
void jdataview_resort(t_object *dv);                                          // "resort"
t_atom_long jdataview_getsortcolumn(t_object *dv);  // the first view's sort column id, 0 without
// Sorts the rows by the column (nothing for a column that is not sortable): by cell value for a
// numeric column, else by cell text, or with the client's method that the column's custom sort
// names. That method is first told of the sort ("sortdata" with the column name and the sort
// record), then called as a comparison with the two rows alone, t_atom_long fn(void *a, void *b),
// nonzero when a goes before b, reading the direction from the record. Without such a method only
// the direction is stored; with overridesort the client sorts on "sortdata" and the rows stay.
void jdataview_sort(t_object *dv, t_symbol *colname, t_atom_long fwd);
// Type-ahead search with the whole typed text; an empty text drops the cache. 0.
t_atom_long jdataview_keynavigate(t_object *dv, char *text);
// The first view's scroll bar: minimum, maximum, start and size; 0, or -1 without view or bar.
t_yol_err jdataview_gethorizscrollvalues(t_object *dv, double *min, double *max, double *start, double *size);
t_yol_err jdataview_getvertscrollvalues(t_object *dv, double *min, double *max, double *start, double *size);
void jdataview_sethorizscrollvalues(t_object *dv, double start, double size);  // every view
void jdataview_setvertscrollvalues(t_object *dv, double start, double size);
// Shows or hides the scroll bars in every view (and in views shown later); -1 when a view was
// skipped (no viewport), else 0.
t_yol_err jdataview_setscrollvisible(t_object *dv, t_atom_long vertical, t_atom_long horizontal);
// The first view's column widths (0 for a hidden column), header order, in a new dictionary.
void jdataview_savecolumnwidths(t_object *dv, struct _dictionary **d);
// Applies such a dictionary: 0 hides a column, any other number shows it at that width; names
// that are no column and values that are not numbers are skipped.
void jdataview_restorecolumnwidths(t_object *dv, struct _dictionary *d);

// ---- The demonstration classes "jdatatest" and "fcb" ("box"; the user-interface library) ----------
void jdatatest_initclass(void);

YOL_END_C

#ifdef __cplusplus
namespace yol {

// What the data view asks of a table component. The user-interface library's component derives
// from it; tests use recording stand-ins. Table-bound answers are 0 or null while the component
// has no table.
class DataViewComponentBase {
 public:
  virtual ~DataViewComponentBase() = default;

  // Builds the table in the patcher view / stops following it.
  virtual void patchervis(t_object *patcherview) = 0;
  virtual void patcherinvis(t_object *patcherview) = 0;
  // The patcher view given to patchervis (null before).
  virtual t_object *getPatcherView() = 0;
  // The toolkit component (a juce::Component) that the patcher view shows in the box's place.
  virtual void *getToolkitComponent() = 0;
  // Starts following the container; on the first low-priority pass after patchervis.
  virtual void deferredInitHack() = 0;
  // A change of the data view, by name (data: see the notifications of the data view).
  virtual void handleNotification(t_object *dataview, t_symbol *name, void *data) = 0;
  // The data view is being freed: forget it and ask nothing of it from now on.
  virtual void dataviewFreed() = 0;

  // The column id at a header position (all columns, or only the visible ones); 0 when none.
  virtual t_atom_long getColumnIdOfIndex(int index, t_atom_long onlyvisible) = 0;
  // The selected rows in ascending number as a new null-ended block (null when none).
  virtual void **getSelection() = 0;
  virtual t_atom_long selectedRowCount() = 0;
  virtual void selectAll() = 0;
  virtual void deselect() = 0;
  // Selects the row alone and scrolls it into sight.
  virtual void selectRowAlone(t_atom_long rownum) = 0;
  // Scrolls the row, then the column, into sight.
  virtual void scrollCellIntoView(t_atom_long rownum, t_atom_long colid) = 0;
  virtual t_atom_long getSortColumn() = 0;
  // Scroll bars: 0 and the values, or -1 without table or bar.
  virtual t_yol_err getScrollValues(bool vertical, double *min, double *max, double *start, double *size) = 0;
  virtual void setScrollValues(bool vertical, double start, double size) = 0;
  // -1 when the table has no viewport, else 0.
  virtual t_yol_err setScrollVisible(t_atom_long vertical, t_atom_long horizontal) = 0;
  // Appends "column name: shown width" (0 hidden) for every header column in header order.
  virtual void appendColumnInfo(struct _dictionary *d) = 0;
  virtual void enableCellTextMenu(bool enable) = 0;
  // The open cell editor: 0 when none; 1 when one is open and any is nonzero; else 1 when it
  // holds selected text.
  virtual t_atom_long cellTextSelected(char any) = 0;
  virtual void cellPaste() = 0;
  virtual void cellCopy() = 0;
  virtual void cellCut() = 0;
  virtual void cellClear() = 0;
};

}  // namespace yol
#endif

#endif
