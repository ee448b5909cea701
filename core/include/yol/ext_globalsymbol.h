// Global symbols: one object binds itself under a name, shared process-wide; any number of
// clients reference the name and are told when an object binds or unbinds there
// ("globalsymbol_binding" / "globalsymbol_unbinding", with the object as data). A name belongs to
// one class for as long as its holder lives.
#ifndef YOL_EXT_GLOBALSYMBOL_H
#define YOL_EXT_GLOBALSYMBOL_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

typedef struct _globalsymbol t_globalsymbol;

// The bound object, or null (also when nothing is bound yet). The client is attached to the
// holder either way, except on a class conflict ("%s: already bound to a %s").
void *globalsymbol_reference(t_object *x, const char *name, const char *classname);
void globalsymbol_dereference(t_object *x, const char *name, const char *classname);
// 0 when bound, -1 for the empty name or a holder of another class.
t_yol_err globalsymbol_bind(t_object *x, const char *name);
void globalsymbol_unbind(t_object *x, const char *name);
void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data);
t_symbol *globalsymbol_getname(t_globalsymbol *x);

// Kernel start-up: the class, the holder table and the notification symbols.
void globalsymbol_init(void);

YOL_END_C

#endif
