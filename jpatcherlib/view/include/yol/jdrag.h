// Drag and drop inside the program: a drag object (class "jdrag", "nobox") lists the dragged items
// (objects, each with an optional function that gives its toolkit component) and the drop actions
// the receiver under the mouse offers. The toolkit carries a drag as a text, a token that names a
// live drag in a table of the drags made: text naming no live drag is no drag.
//
//   t_jdrag *d = jdrag_new();
//   jdrag_addsource(d, row, NULL);                            // what is dragged
//   const char *text = jdrag_tostring(d);                     // the toolkit's description
//   t_jdrag *same = jdrag_fromstring(text);                   // d again, or null
//
// A receiver offers its actions when asked ("acceptsdrag"), each a message it is sent with
// (drag, item index, view, argument) when the action is applied:
//
//   jdrag_add(d, receiver, gensym("drag_read"), "Read it", gensym("read"));
//   jdrag_process_drop(d, receiver, view, gensym("dropaction"), x, y);  // in its "dragdrop"
//
// One action is applied: the first; with Option held the second of two, or the one chosen from a
// menu of three or more (dismissing it applies none). The item string and the description are
// kept in single buffers: copy them before the next call. Main thread only.
#ifndef YOL_JDRAG_H
#define YOL_JDRAG_H

#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

// Gives the toolkit component that shows the object (a juce::Component pointer), or null.
typedef void *(*t_jdrag_componentfn)(t_object *object);

typedef struct _jdrag {
  t_object d_ob;
  t_linklist *d_items;               // t_dragitem, in order
  t_linklist *d_actions;             // t_dropaction, offered by the current receiver
  void *d_source;                    // the toolkit component the drag starts from (found on start)
  t_atom_long d_globalx, d_globaly;  // the drop point on the screen
  t_atom_long d_dropx, d_dropy;      // the drop point in the receiver's canvas, truncated
  t_atom_long d_selectdropped;       // 1 when a drop is applied; the source may clear it
  t_object *d_boxlocation;           // the next box made is placed relative to it
  unsigned long long d_token;        // what jdrag_tostring writes
} t_jdrag;

typedef struct _dragitem {
  t_object i_ob;
  t_object *i_object;  // not owned
  t_jdrag_componentfn i_componentfn;
} t_dragitem;

typedef struct _dropaction {
  t_object a_ob;
  t_jdrag *a_drag;
  char *a_description;  // own copy
  t_symbol *a_message;  // sent to the receiver when the action is applied
  t_object *a_object;   // the object the action concerns
  void *a_arg;          // usually a symbol
} t_dropaction;

// Registers "jdrag", "dragitem" and "dropaction" in "nobox" (once).
void jdrag_initclass(void);

t_jdrag *jdrag_new(void);
void jdrag_free(t_jdrag *x);
void jdrag_addsource(t_jdrag *x, t_object *object, t_jdrag_componentfn fn);
t_atom_long jdrag_itemcount(t_jdrag *x);
t_object *jdrag_getobject(t_jdrag *x, t_atom_long index);
// The item's "getname", quoted (quotestring_copy) up to the maximum when quote is set; "" for a
// missing item or one without a name. A single buffer.
const char *jdrag_getitemstring(t_jdrag *x, t_atom_long index, t_atom_long quote, t_atom_long max);
// The item's name without path and without a patcher file suffix.
t_symbol *jdrag_getitemsymbol(t_jdrag *x, t_atom_long index);
// One symbol atom per item with its "getname" (the caller frees the array); *count 0 and a null
// array for a drag without items.
void jdrag_attribute_getnames(t_jdrag *x, t_atom_long *count, t_atom **atoms);
// Whether the items' attribute has the value as its first atom: every item (flags bit 0 clear,
// 0 for no items) or any item (bit 0 set).
t_atom_long jdrag_matchproperty(t_jdrag *x, t_symbol *attribute, t_atom *value, t_atom_long flags);
t_atom_long jdrag_matchdragrole(t_jdrag *x, t_symbol *role, t_atom_long flags);

// ---- Drop actions
void jdrag_clearactions(t_jdrag *x);
t_atom_long jdrag_actioncount(t_jdrag *x);
t_dropaction *jdrag_getaction(t_jdrag *x, t_atom_long index);
void jdrag_add(t_jdrag *x, t_object *object, t_symbol *message, const char *description, void *arg);
// "Read %s into this object (using message %s)", and in an unlocked patcher "Connect a message box
// containing '%s %s' to this object".
void jdrag_box_add(t_jdrag *x, t_object *box, t_symbol *message);
// "Read %s into this object" for an object of an object box, and the connect action when the
// object's box is in an unlocked patcher.
void jdrag_object_add(t_jdrag *x, t_object *object, t_symbol *message);
// Stores the drop point and applies the chosen action once for every item, with the item's index.
void jdrag_process_drop(t_jdrag *x, t_object *receiver, t_object *view, t_symbol *selector, double x0,
                        double y0);

// ---- Where the drop goes
void jdrag_setglobalcoords(t_jdrag *x, t_atom_long gx, t_atom_long gy);
// The drop point in canvas units.
void jdrag_getlocation(t_jdrag *x, t_atom_long index, double *px, double *py);
// The next box made is placed 40 units above this one, moved off the boxes it would overlap.
void jdrag_setboxlocation(t_jdrag *x, t_object *box);
// Makes a box from the dictionary (taken over) at the drop point through the patcher's editing
// controller; the new box, or null.
t_object *jdrag_createobject(t_jdrag *x, t_object *view, t_dictionary *box);
t_object *jdrag_createnewobj(t_jdrag *x, t_object *view, const char *classname, const char *args);
t_object *jdrag_createmessage(t_jdrag *x, t_object *view, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- The toolkit's side
// Starts a toolkit drag from the first item's component (in the view when the item has no
// component function); nothing without a drag container around it.
void jdrag_start(t_jdrag *x, t_object *view);
// The drag's description for the toolkit (a single buffer), and the live drag a description names,
// or null.
const char *jdrag_tostring(t_jdrag *x);
t_jdrag *jdrag_fromstring(const char *text);

YOL_END_C

#endif
