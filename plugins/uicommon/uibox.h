/* What the user-interface plug-ins share: the start of their entry point and the way each registers
   its box classes. A plug-in compiles this code in (the static library uibox_common), so that
   every call stays within its own list of names from the API framework; each part is a file of its
   own, and a plug-in takes only the files whose calls it makes.

   A class initialiser goes through the steps in this order:

     t_class *c = uibox_class_new("toggle", (method)jtoggle_new, (method)jtoggle_free,
                                  sizeof(t_jtoggle), JBOX_COLOR | JBOX_FIXWIDTH);
     uibox_addattrs(c, s_attrs, UIBOX_COUNT(s_attrs));     // with their categories
     uibox_hidecolor(c);                                   // the legacy "color" attribute
     uibox_addmethods(c, s_methods, UIBOX_COUNT(s_methods));
     uibox_register(c, "0. 0. 20. 20.", &s_jtoggle_class); // "box" namespace

   A plug-in's entry point calls common_symbols_init and jpatcher_syms_init before anything. */
#ifndef UIBOX_H
#define UIBOX_H

#include <math.h>

#include "yol/ext_mess.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_syms.h"
#include "yol/plugin_commonsyms.h"

YOL_BEGIN_C

#define UIBOX_COUNT(table) ((t_atom_long)(sizeof(table) / sizeof((table)[0])))

/* The kinds of an "assist" call. */
enum { UIBOX_ASSIST_INLET = 1, UIBOX_ASSIST_OUTLET = 2 };

/* The type of a colour attribute: four float64 values set with jgraphics_attr_setrgba. */
#define UIBOX_RGBA "rgba"

/* What the attribute-attributes of a declared attribute say. */
enum {
  UIBOX_SAVE = 1,       /* "save" 1: kept in the box dictionary when it differs from its default */
  UIBOX_PAINT = 2,      /* "paint" 1: a change redraws the box */
  UIBOX_INVISIBLE = 4,  /* "invisible" 1: not shown in the inspector */
  UIBOX_DEFAULTNAME = 8 /* the default is declared with "defaultname" (object defaults), not "default" */
};

/* One attribute of a box class. Only name, type and offset are needed; every text left null is
   not declared. */
typedef struct _uibox_attr {
  const char *name;
  const char *type;      /* "long", "char", "float64", "symbol", "atom" ... or UIBOX_RGBA */
  t_ptr_int offset;      /* of the field in the record */
  t_atom_long props;     /* UIBOX_SAVE ... */
  const char *category;  /* the category in force while it is added (a sticky category) */
  const char *label;     /* the inspector's text, kept as one symbol */
  const char *style;     /* "onoff", "enumindex", "text" ...; a colour's is "rgba" */
  const char *dflt;      /* the default value as message text */
  const char *enumvals;  /* message text: one item per atom */
  const char *order;     /* the inspector's order */
  method getter, setter; /* null: the attribute's own */
  t_atom_long flags;     /* the attribute's flags (ATTR_SET_OPAQUE_USER ...) */
  /* Called once the attribute is in the class, before its attribute-attributes are declared (so
     that a copy of it made here, an alias, takes none of them). */
  void (*declared)(t_class *c, const struct _uibox_attr *a);
} t_uibox_attr;

/* One method: the selector, the function and one argument type code (A_LONG, A_FLOAT, A_GIMME,
   A_CANT, or A_NOTHING for none). */
typedef struct _uibox_method {
  const char *selector;
  method fn;
  short type;
} t_uibox_method;

/* A new box class built from the box dictionary (class flag 4), whose constructor takes the whole
   list of creation atoms, with the common box attributes and methods of the jbox_initclass flags. */
t_class *uibox_class_new(const char *name, method newfn, method freefn, t_atom_long size,
                         t_atom_long jboxflags);
/* Declares the attributes in table order. A category stays in force over a run of attributes that
   name the same one, and is cleared after the run. */
void uibox_addattrs(t_class *c, const t_uibox_attr *attrs, t_atom_long count);
void uibox_addmethods(t_class *c, const t_uibox_method *methods, t_atom_long count);
/* The box header of a new box, from its creation atoms (jbox_new). When that fails (no patcher in
   the box dictionary) the half-made object is freed and the answer is null; else the object
   (uibox_boxnew.c). */
void *uibox_boxnew(t_object *x, t_atom_long jboxflags, t_atom_long argc, t_atom *argv);

/* A float as an integer message value: truncated toward zero; NaN and values below the 32-bit range
   give its lowest value, values above it its highest, as the kernel's own conversion does. */
static inline t_atom_long uibox_float_to_long(double f) {
  if (isnan(f) || f <= -2147483648.0) return -2147483647L - 1;
  if (f >= 2147483647.0) return 2147483647L;
  return (t_atom_long)f;
}

/* Makes the legacy "color" attribute of jbox_initclass invisible and not saved. */
void uibox_hidecolor(t_class *c);
/* Gives "patching_rect" the default (message text), stores the class and registers it in "box". */
void uibox_register(t_class *c, const char *patching_rect, t_class **global);

/* In a box's "notify": when the notification tells that the attribute "color" changed, copies its
   value to "bgcolor" and answers 1; else 0. */
t_atom_long uibox_copylegacycolor(t_object *x, t_symbol *msg, void *data);

/* Clips the values set to the class's attribute (uibox_clip.c): below min when usemin is set, above
   max when usemax is. */
void uibox_clip(t_class *c, const char *name, double min, double max, t_atom_long usemin, t_atom_long usemax);

/* Marks a method of the class "undocumented" (uibox_undocumented.c). */
void uibox_undocumented(t_class *c, const char *selector);

/* Adds to the class a copy of its colour attribute under the alias name, which takes three numbers
   0 ... 255 for the colour (jgraphics_attr_setrgb_alias). Made before the colour's
   attribute-attributes (in its "declared" call), the copy has no default and is not saved
   (uibox_alias.c). */
void uibox_addalias(t_class *c, const char *colour, const char *alias, t_atom_long invisible);

/* The atom a box's "getvalueof" writes its value into: the caller's first atom when it gives some,
   else a new one; the count becomes 1. Null (nothing written) without room (uibox_value.c). */
t_atom *uibox_valueatom(t_atom_long *ac, t_atom **av);

/* A new font from the box's font attributes (uibox_font.c); the caller destroys it. */
t_jfont *uibox_createfont(t_object *box);

YOL_END_C

#endif
