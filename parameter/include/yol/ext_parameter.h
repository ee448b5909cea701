// The parameter system: objects that publish their value as a named parameter with a range, a type
// and descriptive settings, gathered per top patcher by a hub.
//
// A class opts in when it is registered; each object makes its parameter record when it is made:
//
//   class_parameter_addmethod(c, (method)mything_int, "int", 0, A_LONG, 0);   // through the wrapper
//   class_parameter_addmethod(c, (method)mything_getvalueof, "getvalueof", 0, A_CANT, 0);
//   class_parameter_addmethod(c, (method)mything_setvalueof, "setvalueof", 0, A_CANT, 0);
//   class_parameter_init(c);  // "parameter_enable", "getnames" and the parameter messages
//   ...
//   object_parameter_init((t_object *)x);  // in the constructor (the class needs an obex)
//
// With "parameter_enable" 1 the object gets the attribute "valueof" (its value, clamped and stepped
// by the record) whose own attributes are the record's settings ("parameter_longname",
// "parameter_mmax" ...); the messages "parameter_mmax 100" and "getparameter_longname" set and
// post them. The record registers under its long name, made unique within the top patcher
// ("gain", "gain[1]", "gain[2]" ...), on the main thread once per burst of changes. A record whose
// object is freed, or whose mode is switched off, stays as a placeholder: a new record of the same
// long name takes its settings over.
//
// The hub of a top patcher keeps the records by order and tells the objects attached to it
// "param_add" (the record), "param_modify" (a t_param_modify) and "param_remove" (the record).
// Main thread only.
#ifndef YOL_EXT_PARAMETER_H
#define YOL_EXT_PARAMETER_H

#include "yol/ext_mess.h"
#include "yol/ext_qelem.h"

YOL_BEGIN_C

enum { PARAM_TYPE_FLOAT = 0, PARAM_TYPE_INT = 1, PARAM_TYPE_ENUM = 2 };
enum { PARAM_MAXENUM = 256 };
// Flags of class_parameter_addmethod: a pre function follows, a post function follows, a wrapper of
// the caller's own follows; the function itself is the message's method.
enum { PARAM_FLAG_PRE = 1, PARAM_FLAG_POST = 2, PARAM_FLAG_WRAPPER = 4, PARAM_FLAG_NOWRAPPER = 0x8000 };
// The largest number of slots a hub keeps: a record ordered past it is not placed.
enum { PARAM_HUB_MAXSLOTS = 65536 };

// The parameter record of one object (class "param_object", "nobox"; registered under a unique
// name so that the hub can listen to it).
typedef struct _param_object {
  t_object p_ob;
  void *p_obex;
  t_object *p_owner;      // null after the owner was freed
  char p_enabled;         // the owner's "parameter_enable"
  t_atom_long p_type;     // "parameter_type": PARAM_TYPE_*
  t_atom_long p_order;    // "parameter_order": place in the top patcher's list, -1 until registered
  char p_linknames;       // "parameter_linknames": the long name follows the box's scripting name
  t_symbol *p_longname;   // "parameter_longname": unique per top patcher
  t_symbol *p_shortname;  // "parameter_shortname"
  double p_mmin, p_mmax;  // "parameter_mmin", "parameter_mmax": the range of the value
  t_atom *p_enum;         // "parameter_enum": the values of an Enum parameter (owned)
  t_atom_long p_enumcount;
  double p_lmin, p_lmax;    // "parameter_lmin", "parameter_lmax": the range of the linear value
  double p_lval;            // "parameter_lval"
  char p_initial_enable;    // "parameter_initial_enable"
  double p_initial;         // "parameter_initial"
  t_atom_long p_scalemode;  // "parameter_scalemode": 0 linear, 1 exponential, 2 logarithmic
  double p_scaleval;        // "parameter_scaleval"
  t_atom_long p_steps;      // "parameter_steps": steps of the linear value, 0 continuous
  t_atom_long p_speedlim;   // "parameter_speedlim"
  t_symbol *p_units;        // "parameter_units"
  t_symbol *p_info;         // "parameter_info"
  t_symbol *p_tablename;    // the top patcher's table the record is in; empty while unregistered
  t_qelem *p_qelem;         // runs the registration on the main thread
  char p_busy;              // the linear value is being set
  char p_bogus;             // "parameter_bogus": a placeholder
  char p_valueof_setting;   // the value is being set
  t_symbol *p_regname;      // the name the record is stored under in its table, or null
} t_param_object;

// The hub of a top patcher (class "param_hub", "nobox").
typedef struct _param_hub {
  t_object h_ob;
  void *h_obex;
  t_object *h_toppatcher;
  t_object *h_window;        // the open window, or null
  t_param_object **h_slots;  // the records by order; empty slots are null (owned array)
  t_atom_long h_count;       // "count": number of slots
  t_atom_long h_capacity;    // slots the array has room for
} t_param_hub;

// What "param_modify" carries.
typedef struct _param_modify {
  t_param_object *m_record;
  t_symbol *m_attrname;
  t_object *m_attr;
} t_param_modify;

// ---- Start-up ------------------------------------------------------------------------------------

// Registers "param_object", the hub classes and the test class "param_tester" (once); called by the
// kernel's start-up of the object extensions. parameter_free does nothing.
void parameter_init(void);
void parameter_free(void);

// ---- Classes and objects -------------------------------------------------------------------------

// Adds "getnames", "parameter_enable" and the parameter "anything" to the class. 0, -2 for null.
t_yol_err class_parameter_init(t_class *c);
// Registers a value message through a wrapper: after flags come a pre function (PARAM_FLAG_PRE), a
// post function (PARAM_FLAG_POST) and a wrapper (PARAM_FLAG_WRAPPER), then the type codes ending
// with 0. The standard wrappers: "bang", "int" (A_LONG), "float" (A_FLOAT), "getvalueof" and
// "setvalueof" (A_CANT); any other name is reached as (object, selector, count, atoms). With the
// mode on, the pre function gets pointers to the arguments first and the post function after; without
// a post function "int" and "float" also set the value. 0, or -2 without a class.
t_yol_err class_parameter_addmethod(t_class *c, method fn, const char *name, t_atom_long flags, ...);
// Makes the object's record (stored under "_parameter"). 0, or -1 after posting why not.
t_yol_err object_parameter_init(t_object *x);
// Gives the object the attribute "valueof" and its attributes (the mode's switch does it). 0 or -1.
t_yol_err object_parameter_enable(t_object *x);
// The object's record, or null.
t_param_object *object_parameter_getrecord(t_object *x);

// ---- Records, tables and hubs --------------------------------------------------------------------

// The parameter table of a top patcher (long name to record), or null before its first record.
struct hashtab *param_gettable(t_object *toppatcher);
// The hub of a top patcher, or null.
t_param_hub *param_hub_get(t_object *toppatcher);
// Shows the parameter window of the object's top patcher; "parameter: missing parameter hub." when
// the hierarchy has no parameters.
void param_hub_summon(t_object *x);

YOL_END_C

#endif
