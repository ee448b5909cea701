// Two pop-up menus over a box. The quick reference lists what the box understands at one inlet (its
// attributes, frozen ones with their values, and messages; those the inlet does not take disabled)
// and a few actions; choosing an entry makes a ready control above the inlet and connects it. The
// object list lists every object class by category; choosing one puts the class name into the box's
// text. While the mouse is over an item the hint window describes it.
//
//   jbox_quickref_show(box, view, 0, 1);  // the object's entries for inlet 1
//   jbox_objectlist_show(box, view);      // "insertboxtext" (box, class name) to the view
//
// Main thread; both menus are modal.
#ifndef YOL_JBOXQUICKREF_H
#define YOL_JBOXQUICKREF_H

#include <string>
#include <utility>
#include <vector>

#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/jpopupmenu.h"

// The header index of a section a menu does not have.
constexpr t_atom_long JBOX_QUICKREF_NOSECTION = 99999;

// What the quick reference's item callback knows of the menu shown: entries are numbered from 0 in
// menu order (the box's, then the object's), and each section is found by the index of its header.
struct t_qr_itemtrack {
  t_object *box = nullptr;
  t_atom_long boxentries = 0;  // how many of the entries are the box's own
  t_atom_long total = 0;       // entries in all
  t_atom_long boxmessages = JBOX_QUICKREF_NOSECTION, objmessages = JBOX_QUICKREF_NOSECTION;
  t_atom_long boxattributes = JBOX_QUICKREF_NOSECTION, objattributes = JBOX_QUICKREF_NOSECTION;
  t_dictionary *boxinfo = nullptr, *objinfo = nullptr;  // reference-page information, or null
};

// Where an entry lies.
enum t_qr_section { QR_NONE, QR_BOXATTRIBUTES, QR_BOXMESSAGES, QR_OBJATTRIBUTES, QR_OBJMESSAGES };
t_qr_section jbox_quickref_section(const t_qr_itemtrack *track, t_atom_long index);

// Flags: bit 0 lists the box's own entries even for an object box, bit 1 also lists attributes
// users may not set. Shows the menu above the box and carries out the choice.
void jbox_quickref_show(t_object *box, t_object *view, t_atom_long flags, t_atom_long inlet);
// The control for an entry, 30 units above the inlet and connected to it: a button for "bang", a
// number box for "int", a float number box for "float", else a message box (the attribute with its
// value, or the message with " $1" when it takes arguments) opened for typing with "$1" selected.
// The new box, or null when none could be made.
t_object *jbox_quickref_makeobject(t_object *box, t_object *view, t_atom_long inlet, t_symbol *name);
// 1 when the entry at index is an attribute with a frozen value in the box or its object; text is
// then the name and at most four of the values in braces.
t_atom_long jbox_quickref_testfrozen(t_object *box, t_object *object, t_atom_long index, t_symbol *entry,
                                     const t_qr_itemtrack *track, std::string &text);
// 1 when the entry cannot be sent to the inlet: an object's message the inlet refuses ("checkin") or
// its method's "inlet" mask leaves out; any other entry at an inlet other than 0.
t_atom_long jbox_quickref_testdisabled(t_object *box, t_object *object, t_atom_long index, t_symbol *entry,
                                       const t_qr_itemtrack *track, t_object *inletobject, t_atom_long inlet,
                                       t_hashtab *methods);
// 1 when the method table marks the message for some inlets but not this one (inlets 0 to 31).
t_atom_long jbox_quickref_inletcheck(t_hashtab *methods, t_symbol *message, t_atom_long inlet);
// The item callbacks (argument: the t_qr_itemtrack, or the object list's table).
void jbox_quickref_itemtrack(void *track, const char *text, t_atom_long itemid, t_atom_long, t_atom_long,
                             t_atom_long);

// The object list's items: each id names the category and class it shows.
class ObjectListTable {
 public:
  struct Entry {
    t_atom_long category, index;  // in the catalogue's order
    t_symbol *name;
  };
  // The id of a new item (ids count from 1).
  t_atom_long add(t_atom_long category, t_atom_long index, t_symbol *name);
  // The item of an id, or null.
  const Entry *find(t_atom_long id) const;
  size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

// One sub-menu a category, shown 60 units left of the box; the class chosen goes to the view as
// "insertboxtext" with the box.
void jbox_objectlist_show(t_object *box, t_object *view);
void jbox_objectlist_itemtrack(void *table, const char *text, t_atom_long itemid, t_atom_long, t_atom_long,
                               t_atom_long);

// The look both menus share: the system font at 11.5, dark text on light yellow.
void jbox_popup_setlook(t_jpopupmenu *menu);

#endif
