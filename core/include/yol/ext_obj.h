// Classes built the old way, object lifetime, quit tasks and the short calls of the older plug-in
// interface.
//
// A class is built by a sequence of calls made while it is pending (between the loader's start of
// an install and its end, or inside the initialising function that the kernel's own classes pass):
//
//   static t_messlist *s_counter_class;
//   setup(&s_counter_class, (method)counter_new, (method)counter_free, sizeof(t_counter), 0,
//         A_DEFLONG, 0);
//   addbang((method)counter_bang);
//   addint((method)counter_int);
//   addmess((method)counter_set, "set", A_LONG, A_DEFSYM, 0);
//
// When the install ends, the class variable holds the class's method list: entry 0 holds the class
// record, entries 1 ... n the methods in the order they were added, and a null selector ends it.
// Objects point at entry 1.
//
// Method signatures follow the declared type codes: an A_LONG (or A_DEFLONG) argument arrives as a
// t_atom_long, A_FLOAT (A_DEFFLOAT) as a double, A_SYM (A_DEFSYM) as a t_symbol *, A_OBJ as a
// t_object *; an A_GIMME method is called as f(object, selector, t_atom_long count, t_atom *atoms).
// Free functions are called as f(object).
#ifndef YOL_EXT_OBJ_H
#define YOL_EXT_OBJ_H

#include "yol/ext_mess.h"
#include "yol/ext_sched.h"

YOL_BEGIN_C

// ---- Building a class -----------------------------------------------------------------------------

// Starts the pending class: constructor (its creation type codes follow the menu function, at most
// six, ending with 0), free function (may be null) and instance size, header included. The menu
// function must be null: old user-interface objects are refused and the class is not installed.
void setup(t_messlist **ident, method makefun, method freefun, t_int16 size, method menufun, int type, ...);

// Appends a method: function, selector and up to eight type codes ending with 0. Returns the
// selector's symbol (null when nothing is being built or memory ran out).
t_symbol *addmess(method f, const char *selector, int type, ...);
void addbang(method f);      // "bang", no arguments
void addint(method f);       // "int", one long
void addfloat(method f);     // "float", one float
void addlist(method f);      // "list", the whole argument list
void addanything(method f);  // "anything", the whole argument list
// "in1" ... "in9" (one long) and "ft1" ... "ft9" (one float); a number outside 1 ... 9 is reported
// and inlet 1 is used.
void addinx(method f, short n);
void addftx(method f, short n);

// A further name under which the pending class is registered; returns its symbol.
t_symbol *alias(const char *name);
// Renames the pending class and the file it came from.
void class_setname(const char *classname, const char *filename);
// Marks an installed class (given by its method list) as having no leftmost inlet.
void class_noinlet(t_messlist *ident);

// ---- Objects --------------------------------------------------------------------------------------

// An instance of the installed class whose method list is given; null for a null list.
void *newobject(t_messlist *ident);
// Makes a built-in object by class name: the name and the atoms go to the object maker, whose
// constructor for that name runs. Null when none answers.
void *newinstance(t_symbol *classname, t_atom_long argc, t_atom *argv);
// Tears an object down: unregisters it, calls its class's free function, frees its outlets, then
// its inlets, clears its magic word and frees its memory. Anything that is not a live object is
// reported ("freeobject: <address>: bad object") and left alone.
void freeobject(t_object *x);

// ---- Quit tasks -----------------------------------------------------------------------------------

// Functions called as f(arg) when the application quits, newest first. Install returns the task's
// record; remove takes out the newest task with that function.
void *quittask_install(method f, void *arg);
void quittask_remove(method f);

// ---- Short calls of the older interface ------------------------------------------------------------

// The global lockout flag: stores the flag and returns the previous value.
short lockout_set(short val);

// Older names of the clock calls (ext_sched.h) and of the scheduler's time, truncated toward zero.
void clock_xdelay(t_clock *x, t_atom_long ms);
void clock_xset(t_clock *x, t_atom_long ms);
void clock_xunset(t_clock *x);
t_atom_long getschedtime(void);
t_atom_long gettime(void);         // the same as getschedtime
short defvolume(void);             // the default path id (path_getdefault)
t_atom_long getexttime(void);      // time of an external sync source: none is kept, 0
t_atom_long clock_getextfmt(void); // external time format: 0
void wind_noworrymove(short flag); // no effect
// Marks the patcher of x (the object a window shows, its attribute "patcher") as saved; 0 for a
// null x or one without a patcher, else the result of setting the patcher's "dirty" to 0.
t_yol_err wind_clean(t_object *x);
short yolversion(void);            // the application's version number

// Event serial numbers: one counter for the main thread, one for every other thread.
// evnum_incr advances the calling thread's counter and unbinds the empty symbol.
void evnum_incr(void);
t_atom_ulong evnum_get(void);

// A ready-made "inletinfo" method: every inlet but the leftmost is cold (writes 1 to *cold).
void stdinletinfo(t_object *x, void *box, t_atom_long index, char *cold);

// The size of the assistance text buffer the kernel hands to "assist" methods.
enum { ASSIST_STRING_MAX = 512 };
// Fills dst (ASSIST_STRING_MAX bytes) with string (index + firstin) for an inlet (msg 1) or
// (index + firstout) for an outlet (msg 2) of the string list id, formatted with the further
// arguments. dst is empty when the string is missing.
void assist_string(short id, t_atom_long msg, t_atom_long index, short firstin, short firstout, char *dst, ...);

// A symbol held in a small object, for lists of symbols. The two words are the user's.
typedef struct _symobject {
  t_object obj;
  t_symbol *sym;
  t_ptr_int flags;
  void *thing;
} t_symobject;

// A symbol object holding sym (the empty symbol for null), both words 0; null without memory.
t_symobject *symobject_new(t_symbol *sym);
// 1 when the symbol object a holds the symbol b, else 0 (a match function for list searches).
t_atom_long symobject_linklist_match(void *a, void *b);

YOL_END_C

#endif
