// Colours, rectangles and points as atoms and dictionary values, dictionary files as JSON, the
// help, reference and query entry points for a typed class name, and two atom and method
// utilities. Stateless.
//
// In dictionaries: a colour is 3 longs (0 to 255) or 4 floats (0 to 1), a t_jrgba 4 floats, a
// t_rect 4 floats x, y, width, height, a t_pt 2 floats, a Rect 4 longs left, top, right, bottom.
// Float atoms are 32-bit: values pass through single precision.
#ifndef YOL_JVALUES_H
#define YOL_JVALUES_H

#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

// Bit 0 of the flags of the RGBColor conversions: floats (clear: 8-bit integers).
enum { RGBCOLOR_FLAG_FLOAT = 1 };

// ---- Colours -----------------------------------------------------------------------------------------

// Bit 0 clear: 3 long atoms, each channel >> 8. Set: 4 float atoms, each channel / 65535, alpha 1.
// atoms needs room for 4.
void rgbtoatoms(const RGBColor *c, t_atom *atoms, t_atom_long flags);
t_yol_err dictionary_appendrgbcolor(t_dictionary *d, t_symbol *key, const RGBColor *c, t_atom_long flags);
// Bit 0 set: floats * 65535, truncated, low 16 bits kept. Clear: longs * 257, clamped to 0..65535.
// Missing channels are 0.
void atomstorgb(t_atom_long argc, const t_atom *argv, RGBColor *c, t_atom_long flags);
// Missing key: the default copied and the dictionary's non-zero result; else converted and 0.
t_yol_err dictionary_getdefrgbcolor(t_dictionary *d, t_symbol *key, RGBColor *c, const RGBColor *def,
                                    t_atom_long flags);

void jrgbatoatoms(const t_jrgba *c, t_atom *atoms);  // 4 float atoms
t_yol_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *c);
// Red, green, blue from the first three atoms (0 when missing); alpha from the fourth (1 when missing).
void atomstojrgba(t_atom_long argc, const t_atom *argv, t_jrgba *c);
t_yol_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *c, const t_jrgba *def);

// Three or four float atoms into a colour (alpha 1 with three): 0; fewer than three: -1 and the
// colour unchanged.
t_yol_err atoms_to_jrgba(t_atom_long argc, const t_atom *argv, t_jrgba *c);
// The four components as float atoms.
void jrgba_to_atoms(const t_jrgba *c, t_atom *atoms);

// ---- Geometry ----------------------------------------------------------------------------------------

t_yol_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *r);
// The dictionary's result for a missing key; -1 with fewer than 4 atoms stored; else 0.
t_yol_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *r);
t_yol_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *p);
t_yol_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *p);
t_yol_err dictionary_appendqdrect(t_dictionary *d, t_symbol *key, const Rect *r);
t_yol_err dictionary_getqdrect(t_dictionary *d, t_symbol *key, Rect *r);

// ---- Dictionary files ----------------------------------------------------------------------------------

// Reads a JSON file into a new dictionary (*d null on failure): 0, the file or parse error, or -1.
t_yol_err dictionary_read(const char *filename, t_int16 path, t_dictionary **d);
// Writes the dictionary as a JSON file of type "JSON": the create or write result.
t_yol_err dictionary_write(t_dictionary *d, const char *filename, t_int16 path);

// ---- Help, reference and query entry points -----------------------------------------------------------

// Resolve the help-file name / the reference-page object name of a class name; nothing is opened.
void classname_openhelp(const char *name);
void classname_openrefpage(const char *name);
// Opens a file browser whose query finds the name (the application's "newfilebrowser").
void classname_openquery(const char *name);
// The names classname_openhelp / classname_openrefpage resolve (dst of cap bytes; at most 1023 and
// 511 characters).
void classname_helpname(const char *name, char *dst, t_ptr_size cap);
void classname_refpagename(const char *name, char *dst, t_ptr_size cap);
void object_openhelp(t_object *x);
void object_openrefpage(t_object *x);
void object_openquery(t_object *x);

// ---- Atoms and methods ---------------------------------------------------------------------------------

void atom_copy(t_atom_long argc, const t_atom *src, t_atom *dst);
// The object's method for the selector, or null when it has none.
method my_object_getmethod(void *x, t_symbol *s);

YOL_END_C

#endif
