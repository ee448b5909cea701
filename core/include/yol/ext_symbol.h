// Interned symbols: one record per distinct text, made by gensym and never freed, so that names
// are compared by pointer.
#ifndef YOL_EXT_SYMBOL_H
#define YOL_EXT_SYMBOL_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Returns the symbol of a NUL-terminated text (case-sensitive), making it if needed; the same
// pointer for equal texts for the life of the process. Callable from any thread. Returns null
// only when memory for a new symbol cannot be had. Texts of 32,767 bytes or more are cut to
// their first 32,767 bytes.
t_symbol *gensym(const char *s);

// Posts "<n> static symbols" and returns the number of symbols in the table.
t_atom_long symtab_total(void);

// Local names: while rewriting is on, a text that begins with exactly three '-' is interned with
// the three digits of the context in their place ("---x" becomes "042x" in context 42).
// The object argument is ignored; n keeps its last three decimal digits.
void utils_setcontext(t_object *x, t_atom_long n);
// Turns rewriting on (flag nonzero) or off; returns the previous state (1 or 0).
short utils_usecontext(short flag);

// The most used predefined symbols.
extern t_symbol *ps_bang;      // "bang"
extern t_symbol *ps_int;       // "int"
extern t_symbol *ps_float;     // "float"
extern t_symbol *ps_list;      // "list"
extern t_symbol *ps_anything;  // "anything"
extern t_symbol *ps_symbol;    // "symbol"
extern t_symbol *ps_set;       // "set"
extern t_symbol *ps_in1;       // "in1"
extern t_symbol *ps_in2;       // "in2"
extern t_symbol *ps_ft1;       // "ft1"
extern t_symbol *ps_ft2;       // "ft2"
extern t_symbol *ps_assist;    // "assist"
extern t_symbol *ps_click;     // "click"
extern t_symbol *ps_dblclick;  // "dblclick"
extern t_symbol *ps_update;    // "update"
extern t_symbol *ps_enable;    // "enable"
extern t_symbol *ps_monitor;   // "monitor"
extern t_symbol *ps_;          // the empty symbol

YOL_END_C

#endif
