// What the inspector's files share: the object list that queries and changes go through, the row
// editors, the inspector box with its data view, and the two kinds of window that hold it.
#ifndef YOL_JPATCHERLIB_TOOLS_INSPECTOR_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_INSPECTOR_INTERNAL_H

#include <initializer_list>
#include <string>
#include <vector>

#include "toolwindow/toolwindow.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/jbox.h"
#include "yol/jdataview.h"
#include "yol/jgraphics_types.h"
#include "yol/jinspector.h"

struct _jtextlayout;
struct t_jinspector;

// ---- The object list (class "objectlist", registered nowhere) ------------------------------------
// A counted array of objects: changes go to every member, queries ask the first (or combine all).

struct t_objectlist {
  t_object ob;
  t_int32 count;
  t_object **objects;  // owned
};

t_objectlist *objectlist_new(t_atom_long count, t_object *const *objects);
t_objectlist *objectlist_fromatoms(t_atom_long argc, const t_atom *argv);  // the object atoms
t_object *objectlist_first(const t_objectlist *l);                         // null when empty
bool objectlist_same(const t_objectlist *a, const t_objectlist *b);        // same pointers, same order
bool objectlist_matches(const t_objectlist *l, t_atom_long argc, const t_atom *argv);
bool objectlist_contains(const t_objectlist *l, const t_object *o);
void objectlist_remove(t_objectlist *l, const t_object *o);
// Every member: listening (registering in the namespace when needed), a notification, a value, a
// freeze, an added or deleted attribute.
void objectlist_attach(t_objectlist *l, t_object *client, t_symbol *name_space);
void objectlist_detach(t_objectlist *l, t_object *client);
void objectlist_notify(t_objectlist *l, t_symbol *msg, void *data);
void objectlist_setattr(t_objectlist *l, t_symbol *name, t_atom_long argc, t_atom *argv);
void objectlist_freeze(t_objectlist *l, t_symbol *name, t_atom_long on);
void objectlist_addattr(t_objectlist *l, t_symbol *name, t_atom_long argc, t_atom *argv);
void objectlist_deleteattr(t_objectlist *l, t_symbol *name);
// Combined answers.
bool objectlist_anyfrozen(const t_objectlist *l, t_symbol *name);
bool objectlist_anyfrozendeviates(const t_objectlist *l, t_symbol *name);
bool objectlist_allhavedefault(const t_objectlist *l, t_symbol *name);
bool objectlist_anydeviatesdefault(const t_objectlist *l, t_symbol *name);
bool objectlist_allsave(const t_objectlist *l, t_symbol *name);
// The first object whose value differs from its named default; null when none.
t_object *objectlist_firstdeviatingdefault(const t_objectlist *l, t_symbol *name);

// ---- Small value helpers ------------------------------------------------------------------------

// An attribute's value in atoms the vector owns; empty when there is none.
std::vector<t_atom> attr_value(t_object *x, t_symbol *name);
bool atoms_equal(const std::vector<t_atom> &a, t_atom_long n, const t_atom *b);
// A number of an attribute's metadata; 0 when it is missing or holds no number.
t_atom_long attr_meta_long(t_object *x, t_symbol *name, const char *meta);
// A symbol of an attribute's metadata, or null.
t_symbol *attr_meta_sym(t_object *x, t_symbol *name, const char *meta);
// The class's prototype value for the name: true and the atoms when it holds one.
bool class_default(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv);

// ---- Rows (class "attreditor", "nobox") ----------------------------------------------------------

struct t_attreditor {
  t_object ob;
  t_object *attr;           // the first member's attribute object
  t_jinspector *inspector;  // owner
  t_objectlist *list;       // the objects whose attribute the row shows (owned)
  t_symbol *name;
  t_symbol *dragrole;     // "dragrole": "attribute"
  t_int32 capturedcount;  // 0: none
  t_atom *captured;       // owned
  t_uint8 hasclassdefault;
  t_uint8 shown;        // in the data view now
  t_uint8 objectrow;    // 1: of the objects inside the boxes
  t_symbol *filestyle;  // the style of a file cell
};

void attreditor_initclass();
t_attreditor *attreditor_new(t_jinspector *x, t_objectlist *list, t_symbol *name, bool objectrow);
void attreditor_capture(t_attreditor *row);  // keeps the current value (one object only)
bool attreditor_differsfromcaptured(const t_attreditor *row);
t_object *attreditor_first(const t_attreditor *row);

// ---- The inspector box (class "inspector", "box") ------------------------------------------------

struct t_jinspector {
  t_jbox box;
  t_jrgba rowcolor1;    // "brgba"
  t_jrgba rowcolor2;    // "frgba"
  t_jrgba selectcolor;  // "frgba2"
  t_object *dv;         // "dv"
  t_objectlist *inspectees;
  t_objectlist *inner;  // the objects inside the inspected boxes, with object rows
  t_hashtab *ownrows;   // name -> row (owns them)
  t_hashtab *objrows;
  struct _jtextlayout *tooltext;
  double name_width, name_minwidth, name_maxwidth;
  double attrname_width, attrname_minwidth, attrname_maxwidth;
  double value_width, value_minwidth, value_maxwidth;
  double rowheight;
  char autosize;
  char boxtarget;
  char attrvisible;
  char cluelookupattr;
  char showsaveable;
  t_int32 addcounter;
  t_symbol *clueclass;
  char catcolors;
  t_hashtab *catindex;  // category -> colour index (t_atom_long values, not objects)
  char objtype;
  t_atom_long top_inset, bottom_inset;
  char savelasttab;
  char inchange;
  t_object *controller;
  t_object *changelistener;
  t_object *txncontroller;  // the editing controller whose transaction the change opened
  char sortfwd;             // the data view's sort direction (1 until a sort says otherwise)
  char built;               // the rows exist: attribute setters may reach the data view
  char cluehead[512];
  char cluetext[2048];
};

void inspector_initclass();
t_class *inspector_class();
bool is_inspector(t_object *o);
// The rows in the order the inspector sorts them (object rows first).
std::vector<t_attreditor *> inspector_rows(t_jinspector *x);
t_attreditor *inspector_row(t_jinspector *x, t_symbol *name, bool objectrow);
// Builds the rows of a new inspector (constructor), shows the columns.
void inspector_buildrows(t_jinspector *x);
t_attreditor *inspector_makerow(t_jinspector *x, t_objectlist *list, t_symbol *name, bool objectrow,
                                bool show);
void inspector_droprow(t_jinspector *x, t_attreditor *row);
// Sorting: nonzero when a goes before b (both directions) and the initial order of names.
t_atom_long inspector_rowbefore(t_attreditor *a, t_attreditor *b);
bool inspector_namebefore(t_object *o, t_symbol *a, t_symbol *b);
void inspector_selectcategory(t_jinspector *x, t_symbol *category);
// The colour index of a category (31 without one in the index) and the two tables.
t_atom_long inspector_categoryindex(t_jinspector *x, t_symbol *category);
void inspector_setcategoryindex(t_jinspector *x, t_symbol *category, t_atom_long index);
void inspector_clearcategoryindex(t_jinspector *x);
const t_jrgba &inspector_lightcolor(t_atom_long index);
const t_jrgba &inspector_darkcolor(t_atom_long index);
// The standard categories' fixed index, or -1.
t_atom_long inspector_standardindex(t_symbol *category);
t_symbol *inspector_rowcategory(const t_attreditor *row);  // null without one

// Client protocol (inspector_cells.cpp) and editing (inspector_edit.cpp).
void inspector_addcellmethods(t_class *c);
void inspector_addeditmethods(t_class *c);
void inspector_beginchange(t_jinspector *x, t_attreditor *row);
void inspector_setvalue(t_jinspector *x, t_attreditor *row, t_atom_long argc, t_atom *argv);
void inspector_endchange(t_jinspector *x);
void inspector_runtool(t_jinspector *x, t_attreditor *row, t_atom_long index);
t_symbol *inspector_addattr(t_jinspector *x);
void inspector_removeattr(t_jinspector *x, t_attreditor *row);
// The first selected row, or null.
t_attreditor *inspector_selectedrow(t_jinspector *x);
void inspector_editattr(t_jinspector *x, t_symbol *name, bool own);

// Whether an object is a box (of a box class), and the patcher of a box (a patcher is its own).
bool inspector_isbox(t_object *o);
t_object *inspector_patcherof(t_object *o);
// The tab chosen for a class (module state of the windows; null when none).
void inspector_settabforclass(t_symbol *classname, t_symbol *tab);
t_symbol *inspector_tabforclass(t_symbol *classname);
// Forgets the tabs chosen per class and the shared window's last tab (tests start afresh).
void inspector_forgettabs();
void symobj_initclass();

// Objects handed to a new inspector box through its "inspectees" entry: the box dictionary holds
// numbers that stand for them while the box is made (a dictionary frees the objects it holds).
t_atom_long inspector_handoff(t_object *o);
t_object *inspector_handoff_get(t_atom_long id);
void inspector_handoff_clear();

// ---- The windows (inspector_windows.cpp, inspector_controller.cpp, single_inspector.cpp) --------

// A text to go between double quotes in box text: its quotes and backslashes escaped.
std::string inspector_escaped(const char *s);
// The window patcher of either kind, subscribed to by owner.
t_object *inspector_makepatcher(t_object *owner, const t_rect &rect, t_symbol *toolbarid);
// The inspector box below the tab box; null after posting "could not make inspector".
t_object *inspector_makeinspector(t_object *owner, t_object *patcher, t_atom_long count,
                                  t_object *const *objects, const t_jrgba &stripe, double tabheight,
                                  t_atom_long boxtarget);
// The category tab box (null when the "tab" class cannot be had); *objecttabs tells whether
// object class tabs were listed.
t_object *inspector_maketab(t_object *owner, t_object *patcher, t_jinspector *inspector, double tabheight,
                            bool *objecttabs);
// The tab list of an inspector (at most 32 names, "All" first); objstart: the start of the own
// categories.
std::vector<t_symbol *> inspector_tablist(t_jinspector *x, size_t *objstart);
// The chosen tab's name: the tab box's "activetabname", else read from its "tabs".
t_symbol *inspector_activetabname(t_object *tab);
// Chooses a tab by name ("symbol" when the box answers it, else its index).
void inspector_selecttabname(t_object *tab, t_symbol *name);
void inspector_selecttabindex(t_object *tab, t_atom_long index);
void inspector_resizetab(t_object *tab, t_object *inspector, double tabheight);
void inspector_copyattribute(t_attreditor *row);  // the row's value on the clipboard as a dictionary
void inspector_pasteattribute(t_jinspector *x, t_attreditor *row);
// The commands of a window class: each with its enabler, answered through "updatecommand".
void inspector_addcommands(t_class *c, std::initializer_list<t_toolwindow_command> commands);
// The class name all of the list's objects share, or null.
t_symbol *inspector_sharedclass(const t_objectlist *l);
void inspectorcontroller_initclass();
t_object *inspectorcontroller_patcher();  // the shared window's patcher, or null
void inspectorcontroller_forgetlasttab();
void singleinspector_initclass();

#endif
