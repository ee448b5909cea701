// What the parts of the parameter system share: the record class, the value settings, the tables
// and the hub's part in registration.
#ifndef YOL_PARAM_INTERNAL_H
#define YOL_PARAM_INTERNAL_H

#include <vector>

#include "yol/ext_hashtab.h"
#include "yol/ext_parameter.h"

namespace param {

t_symbol *sym(const char *s);
inline t_object *O(void *p) { return static_cast<t_object *>(p); }

// The symbols compared with.
struct Syms {
  t_symbol *parameter, *valueof, *empty, *free, *attr_modified, *hashtab_entry_new, *getname, *hashP, *hashB,
      *hub, *setvalueof, *getvalueof, *order, *longname, *bogus, *lval;
};
const Syms &syms();

// ---- Records (param_object.cpp) ----------------------------------------------------------------

void object_initclass();
t_param_object *record_new(t_object *owner);
// Registration after the next main tick (once however many changes came).
void schedule(t_param_object *x);
// The owner's box ("#B") and patcher ("#P"), or null.
t_object *owner_box(t_object *owner);
t_object *owner_patcher(t_object *owner);
// The linear value setting: clamped into lmin ... lmax and stepped, then given to the owner.
void lval_set(t_param_object *x, double v);
// The range of the value: mmin ... mmax, or 0 ... enum values - 1 for Enum.
void value_range(t_param_object *x, double *lo, double *hi);
// The long name (the scripting name when the names are linked); schedules registration.
void longname_set(t_param_object *x, t_symbol *name);
// Keeps the long name and the box's scripting name the same (the box is named after the long name
// when it has no name).
void link_names(t_param_object *x);
// The records of a table.
std::vector<t_param_object *> table_records(t_hashtab *h);
// The top patcher goes: its table goes with the placeholders in it; the other records forget it.
void tables_release(t_object *top);

// ---- Classes (param_class.cpp) -----------------------------------------------------------------

// 1 when the object has its value attribute.
bool has_valueof(t_object *owner);
// Switches the owner's parameter mode.
t_yol_err mode_set(t_object *owner, t_param_object *x, bool on);

// ---- The hub (param_hub.cpp) -------------------------------------------------------------------

void hub_initclass();
// The top patcher's hub, made when missing (null when it cannot be made).
t_param_hub *hub_ensure(t_object *top);
// A new table of the top patcher: the hub listens to it and gathers.
void hub_tablemade(t_param_hub *h);
// A record left the table without going away: the hub lets go of it and says "param_remove".
void hub_release(t_param_hub *h, t_param_object *r);

// ---- The test class (param_tester.cpp) -----------------------------------------------------------

void tester_initclass();

}  // namespace param

#endif
