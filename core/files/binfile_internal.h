// The binary atom file: message lists stored as code bytes, each symbol's text written once and
// referred to by number afterwards. One file is written and one read at a time (main thread).
//
//   file:  header (32 bits, least significant byte first: 2, or 3 for patchers not to be unlocked)
//          then atoms to the end of the file, each a code byte c:n (high and low four bits)
//   1:n    long of n bytes (1 unsigned, 2 or 4 signed)   5:n  long n (0 ... 15)
//   2:4    float (IEEE bits)                             3:n / 7:n  symbol by number
//   13:n / 9:n  dollar symbol by number                  10:0 ";"  11:0 ","  12:n  dollar argument n
//   a symbol number equal to the count of texts met so far is followed by the NUL-terminated text.
#ifndef YOL_BINFILE_INTERNAL_H
#define YOL_BINFILE_INTERNAL_H

#include "yol/ext_toolfile.h"

YOL_BEGIN_C

enum { BINFILE_HEADER = 2, BINFILE_HEADER_NOUNLOCK = 3 };
// bf_getatom's answers: an atom, the end of the data (or a bad byte), or a file cut inside an atom.
enum { BF_ATOM = 0, BF_END = -1, BF_CUT = -2 };

// Set while a file is loaded whose patchers must not be unlocked for editing.
extern t_int16 g_yol_no_unlock;

// Writing.
t_atom_long bf_opentowrite(const char *name, short path, t_atom_long binary);
// Binary, with the file type given (bf_opentowrite gives 'yolb').
t_atom_long bf_opentowrite_type(const char *name, short path, t_int32 type);
t_atom_long bf_writetohandle(t_handle h);
void bf_putatom(const t_atom *a);
void bf_putlong(t_atom_long code, t_atom_long smallcode, t_atom_long value);
t_atom_long bf_closewrite(void);
t_atom_long bs_start(void);
t_atom_long bs_index(t_symbol *s, t_atom_long *isnew);
t_atom_long bs_quit(t_atom_long error);

// Reading.
t_toolfile *bf_chktype(const char *name, short path, t_atom_long *isnew);
t_atom_long bf_newformat(const char *name, short path, t_atom_long *isnew);
t_atom_long bin_chktype(t_handle h, t_atom_long *isnew);
t_atom_long bf_openfromtoolfile(t_toolfile *tf, t_atom_long binary);
t_atom_long bf_opentoread(const char *name, short path, t_atom_long binary);
// BF_ATOM with the atom; BF_END (type 0) at the end or on a bad byte (posted); BF_CUT when the
// data ends inside an atom (posted: the file is not whole).
t_atom_long bf_getatom(t_atom *a);
t_atom_long bf_getlong(t_atom_long n);
t_symbol *bf_getsym(void);
void bf_closeread(void);
void *bf_fastload(const char *name, short path, t_atom_long binary, t_atom_long argc, t_atom *argv);
void *bf_singlefast(t_handle h, t_atom_long size, t_atom_long argc, t_atom *argv);
t_atom_long bf_makehandle(t_handle *h, t_atom_long *n, const char *name);

YOL_END_C

#endif
