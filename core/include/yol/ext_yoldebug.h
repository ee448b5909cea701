// The debug value object: a singleton of the class "yoldebug" that keeps named diagnostic values
// (instance and byte counts) as attributes of itself. Kernel code reports a value with one call:
//
//   yoldebug_setformat(gensym("jbox_instances"), "l", count);
//
// Nothing is kept unless the class is registered (yoldebug_initclass, which start-up does not
// call) and the object's "enabledebug" is nonzero; until then every report costs a test of two
// pointers. The object is bound to the symbol "yoldebug", so "yoldebug enabledebug 1" switches
// collecting on. Values stay when collecting is switched off again.
#ifndef YOL_EXT_YOLDEBUG_H
#define YOL_EXT_YOLDEBUG_H

#include <stdarg.h>

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _yoldebug {
  t_object ob;
  t_int32 enabledebug;  // collecting while nonzero; 0 at creation
  void *obex;
} t_yoldebug;

// Registers the class in "nobox" (a second call does nothing). 0.
t_atom_long yoldebug_initclass(void);
// A new object, registered under a unique name, bound to "yoldebug" and kept as the singleton;
// registers the class first when needed. Null when memory runs out.
t_yoldebug *yoldebug_new(void);
void yoldebug_free(t_yoldebug *x);
// Makes the singleton when the class exists and there is none yet.
void yoldebug_makeinstance(void);
// The singleton's "enabledebug", 0 when there is none; never makes anything.
t_atom_long yoldebug_isenabled(void);
// Stores the atoms as the value of that name: 0, -1 while off, or the attribute calls' error.
t_yol_err yoldebug_setatoms(t_symbol *name, t_atom_long argc, t_atom *argv);
// The atoms built from a format of atom_setformat's letters and its values, or parsed from a text,
// stored as above. 0 while off.
t_yol_err yoldebug_setformat(t_symbol *name, const char *format, ...);
t_yol_err yoldebug_setformat_va(t_symbol *name, const char *format, va_list args);
t_yol_err yoldebug_setparse(t_symbol *name, const char *text);

YOL_END_C

#endif
