// The "obfile" class: a file as a kernel object. Made with a file name, an access mode ("read",
// "write" or "readwrite") and file types, it opens the file at once, then answers messages that
// read and write bytes, characters, strings, lines and 16-bit, 32-bit and floating-point numbers
// in the byte order of its "byteorder" attribute. Reads answer an atom array (which the caller
// frees) or a symbol; writes answer the count written.
//
//   t_atom args[2]; atom_setsym(args, gensym("notes.txt")); atom_setsym(args + 1, gensym("read"));
//   t_object *f = (t_object *)object_new_typed(CLASS_NOBOX, gensym("obfile"), 2, args);
//   t_atom n, rv; atom_setlong(&n, 512);
//   object_method_typed(f, gensym("readline"), 1, &n, &rv);   // rv: the line as a symbol
//   object_free(f);
#ifndef YOL_EXT_FILEOBJ_H
#define YOL_EXT_FILEOBJ_H

#include "yol/ext_sysfile.h"

YOL_BEGIN_C

enum { OBFILE_MAX_TYPES = 128 };

typedef struct _obfile {
  t_object ob;
  void *obex;
  t_symbol *filename;        // attribute "filename"; the empty symbol when none
  short path;                // folder of the open file; 0 before the first successful open
  t_atom_long typecount;
  t_symbol *typelist[OBFILE_MAX_TYPES];  // attribute "typelist"
  t_symbol *filetype;        // attribute "filetype"
  t_symbol *byteorder;       // attribute "byteorder": "big", "little" or "native"
  t_symbol *linebreak;       // attribute "linebreak": "dos", "mac", "unix" or "native"
  t_symbol *access;          // attribute "access": "read", "write" or "readwrite"
  t_atom_long isopen;        // attribute "isopen" (read only)
  t_filehandle file;
} t_obfile;

// Registers the class in "nobox" (the object-extension start-up calls it).
void obfile_init(void);
void *obfile_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void obfile_free(t_obfile *x);
// (Re)opens the file the attributes name; 0 or the error of the search, open or creation.
t_yol_err obfile_open(t_obfile *x);

// Byte-reversed copies of a 32-bit and a 64-bit float.
float swapf32(float f);
double swapf64(double f);

YOL_END_C

#endif
