// The patcher view's record and what its source files share (the view itself in patcherview*.cpp,
// its commands and service methods in patcherview_commands*.cpp and patcherview_services*.cpp).
// The public calls are in yol/jpatcherview.h.
#ifndef YOL_PATCHERVIEW_INTERNAL_H
#define YOL_PATCHERVIEW_INTERNAL_H

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/jgraphics_types.h"
#include "yol/jpatcherview.h"

class PatcherComponent;
class PatcherFrameComponent;

typedef struct _patcherview {
  t_object ob;
  void *obex;
  t_object *patcher;             // the patcher shown; null once it is gone
  t_object *owner;               // answers for the view first (not owned); null unless set
  t_object *holder;              // the window object (or the given class's); null when none was made
  PatcherComponent *component;   // owned
  PatcherFrameComponent *frame;  // owned; only a window view ("jwind" holder) has one
  struct _jgraphics *jgraphics;  // the context a box or cord paints into; null outside painting
  t_symbol *title;               // the view's own title; null when none
  char visible;
  char locked;  // the patcher's at creation, never changed afterwards
  char unlockedinteraction;
  char presentation;
  char enablehscroll;
  char enablevscroll;
  char skipactivate;  // set by a "window" "exec": the next activation broadcasts nothing
  char listwindow;
  char recreating;  // set while a "window" "exec" runs: hiding sends no "closebang"
  char grid;
  char gridsnap;
  char toolbarvisible;
  char active;
  char closing;  // set by "close": later activation broadcasts are skipped
  t_symbol *toolbarid;
  t_atom_long toolbarheight;
  t_object *findmaster;
  t_qelem *findqelem;
  char findvisible;
  char findvisiblelocked;
  t_atom_long findcount;
  t_atom *findresults;  // box id symbols
  t_atom_long findsubcount;
  t_atom *findsubresults;  // pairs: subpatcher id symbol, match count
  t_atom_long findindex;   // the match last stepped to; -1 at creation
  double minimumviewspan[4];
  t_symbol *paletteview;    // the registered name of the object palette's view over this one, or null
  t_symbol *navigatorview;  // the navigator's view, likewise
  t_object *navigator;      // the navigator's palette object (owned), or null
  t_pt palettepoint;        // where the object palette's choice goes (canvas)
} t_patcherview;

// The words the view sends and compares, interned once.
struct PvNames {
  t_symbol *jwind, *retain, *enablehscroll, *enablevscroll, *gridonopen, *gridsnaponopen, *toolbarvisible,
      *toolbarheight, *toolbarid, *patcherview_instances, *vis, *invis, *getdefaultfocuscomponent,
      *patcherview_vis, *patcherview_invis, *focusonvis, *defaultfocusbox, *closebang, *numviews,
      *numwindowviews, *assoc, *getrect, *setrect, *getwindowrect, *setwindowrect, *defrect,
      *moveifoffdisplay, *recreate_vis, *recreate_invis, *rect, *attr_modified, *title, *presentation,
      *active, *intsym, *redraw, *filepath, *bgcolor, *freesym, *bglocked, *imbed, *unimbed, *snaptogrid,
      *obtrusiveerror, *newobject, *hasgrow, *getname, *dirty, *name, *savefilepath, *filename,
      *selectedboxes, *fonttarget, *editbox, *zoomfactor, *subpatch, *empty;
};
const PvNames &pvnames();

// The class, once registered (null before).
t_class *patcherview_class();

// The view as its record; null for null or an object of another class.
t_patcherview *patcherview_cast(t_object *view);

// A view being closed: freeing the view clears the record, so that "close" knows the view went while
// it was hidden (hiding may free the patcher, and the patcher its views).
struct PvClosing {
  t_patcherview *view;
  PvClosing *outer;
};
void patcherview_forgetclosing(t_patcherview *x);

// Whether a view is still there after something that may free it (a menu, during which messages
// run): the view is known again by the name it is registered under when this is made.
struct ViewSurvives {
  explicit ViewSurvives(t_patcherview *x) : view(x) { object_findregisteredbyptr(&space, &name, x); }
  bool operator()() const { return name && object_findregistered(space, name) == view; }
  t_patcherview *view;
  t_symbol *space = nullptr, *name = nullptr;
};

// The class's attributes and methods, in their order (patcherview_initclass).
void patcherview_addattributes(t_class *c);
void patcherview_addmethods(t_class *c);
// The last step of creation: the component told of the patcher's contents, the view span and the
// background lock, and the scroll bars set.
void patcherview_init(t_patcherview *x);

// Adds the commands and service methods to the class; patcherview_initclass calls it at their place
// in the list of methods.
void patcherview_addcommands(t_class *c);

// The window frame: made for a window view, deleted at free; the calls below do nothing (or answer
// 0) without one.
PatcherFrameComponent *patcherview_makeframe(t_patcherview *x);
void patcherview_deleteframe(t_patcherview *x);
// The toolbar's height while it is shown, else 0.
t_atom_long patcherview_frametoolbarheight(t_patcherview *x);
void patcherview_framesettoolbarvisible(t_patcherview *x, bool visible);
void patcherview_framesetactive(t_patcherview *x, bool active);
void patcherview_framesetresizablecorner(t_patcherview *x, bool visible);
void patcherview_frameupdateobtrusiveerrors(t_patcherview *x);
// The find bar's attribute and methods (patcherview_find.cpp), and the search that the view's queue
// element runs: over the patcher and its subpatchers, in an unlocked view with a frame.
void patcherview_addfindmethods(t_class *c);
void patcherview_findqfn(t_patcherview *x);
// The view's "free" notification from its find master: the attribute is cleared and a bar lent to
// the master is the view's again.
void patcherview_findmastergone(t_patcherview *x, t_object *master);

// What the find bar's search needs: a new search on the main thread, and the results dropped (both
// arrays freed, the four counts and arrays 0; findindex stays).
void patcherview_updatefind(t_patcherview *x);
void patcherview_clearsearchresults(t_patcherview *x);

#endif
