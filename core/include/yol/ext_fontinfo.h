// Font information of older files and plug-ins: the 16-bit font numbers of the older font manager
// and the family names they stand for, imported font sizes, and the conversion of 8-bit text in a
// font's encoding to UTF-8.
//
//   fontinfo_getname(3);                    // "Geneva"
//   fontinfo_getnumber(gensym("ARIAL"));    // 139 (names compare without letter case)
//   char *utf8 = nullptr;
//   fontinfo_convert(owner, "\x8E", 1, 0, &utf8);   // 0, "é" (0 is Mac Roman); sysmem_freeptr(utf8)
//
// The tables are built once at start-up (fontinfo_init) and only grow ("yol fontinfo"). Before
// that, and for numbers and names in neither table, the answers are those of a system without a
// font manager: "Arial" for a number, -1 for a name. Main thread.
#ifndef YOL_EXT_FONTINFO_H
#define YOL_EXT_FONTINFO_H

#include "yol/ext_mess.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

// Text encoding values: the low 16 bits name the base encoding (0 Mac Roman, 0x500 Windows Latin 1
// ...), bits 16 to 25 a variant, bits 26 to 31 a format (of the Unicode bases: 0 UTF-16, 2 UTF-8,
// 3 UTF-32).
enum {
  FONTINFO_ENCODING_MACROMAN = 0,
  FONTINFO_STATUS_FALLBACK = -8783,     // converted, with fallback characters for unmapped bytes
  FONTINFO_STATUS_UNSUPPORTED = -8738,  // no converter for the encoding
  FONTINFO_STATUS_NOMEMORY = -108
};

// Builds the number and name tables from the built-in font list (a second call does nothing).
void fontinfo_init(void);
// "yol fontinfo number name": enters the row in both tables, replacing what they held for the
// number and for the name. The receiver is not used.
void fontinfo_add(void *x, t_atom_long number, t_symbol *name);
// The family name of a font number, never null.
t_symbol *fontinfo_getname(short number);
// The number of a family name (letter case ignored), -1 when no table knows it.
short fontinfo_getnumber(t_symbol *name);
// An imported font size: size times the import font scale (1.0).
double fontinfo_getsize(t_atom_long size);
// The text encoding of a font's script: 0 (Mac Roman) for every number, there being no script
// manager to ask.
t_atom_long fontinfo_getencoding(short number);
// Converts numbytes bytes of text in the encoding to UTF-8. *out (when out is not null) gets a new
// zero-terminated block that the caller frees with sysmem_freeptr, or null. Answers 0,
// FONTINFO_STATUS_FALLBACK, or another status: then "error %ld converting text" is posted against
// x and nothing is handed out.
t_atom_long fontinfo_convert(t_object *x, const char *text, t_atom_long numbytes, t_atom_long encoding,
                             char **out);
// Text once decoded as Mac Roman, decoded again in the encoding: the UTF-8 text is turned back into
// Mac Roman bytes and those converted as fontinfo_convert does. -1 (nothing posted) when the text
// has characters Mac Roman lacks.
t_atom_long fontinfo_reconvert(t_object *x, const char *text, t_atom_long numbytes, t_atom_long encoding,
                               char **out);
// The handle's zero-terminated text re-converted in place; on any status but 0 it is unchanged.
void fontinfo_reconverthandle(t_object *x, t_handle h, t_atom_long encoding);
// The preference "checkencoding" ("Attempt Text Encoding Conversion"): 1 by default.
char fontinfo_prefcheckencoding(void);

YOL_END_C

#endif
