// Binbufs: growable stores of compiled atoms (one or more messages separated by semicolons and
// commas), their text form, and evaluation of the messages they hold.
//
// A binbuf is an object of the class "binbuf": make it with binbuf_new and free it with freeobject.
// It holds no lock; use it from one thread at a time.
#ifndef YOL_EXT_BINBUF_H
#define YOL_EXT_BINBUF_H

#include <stdarg.h>

#include "yol/ext_mess.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

typedef struct binbuf t_binbuf;

enum { BINBUF_MAXATOMS = 4096 };  // atoms of one message appended by binbuf_insert

// 1 after a store could not grow (the text reader clears it before it starts).
extern t_atom_long g_binbuf_error;
// Float display correction when writing text (on by default).
extern t_uint8 g_yol_floatcorrect;

void *binbuf_new(void);
void binbuf_free(t_binbuf *b);
void binbuf_clear(t_binbuf *b);
void binbuf_zero(t_binbuf *b);
t_atom_long binbuf_countatoms(t_binbuf *b);

// Appends n atoms in compiled form (extra: reserve room for later appends; keep: keep a larger
// store). 0, or -1 after "couldn't grow binbuf to <size>".
t_atom_long binbuf_insq(t_binbuf *b, t_atom_long n, const t_atom *atoms, t_atom_long extra, t_atom_long keep);
// set clears b first; both convert ";" "," "$n" texts of the caller's atoms (in place) first.
void binbuf_set(t_binbuf *b, t_symbol *s, t_atom_long argc, t_atom *argv);
void binbuf_append(t_binbuf *b, t_symbol *s, t_atom_long argc, t_atom *argv);
// Appends one message ended by a semicolon (at most 4,096 atoms: "message too long"); "#n" symbols
// of the caller's atoms become dollar atoms.
void binbuf_insert(t_binbuf *b, t_symbol *s, t_atom_long argc, t_atom *argv);
// Appends a message built from type letters "l" long, "f" double, "o" object, "s" symbol.
void binbuf_vinsert(t_binbuf *b, const char *fmt, ...);
void binbuf_valistinsert(t_binbuf *b, const char *fmt, va_list args);
void binbuf_addsym(t_binbuf *b, t_symbol *s);
void binbuf_version(t_binbuf *b);

// Text: binbuf_text replaces the contents with the atoms of the text (0, or 1 when the store cannot
// grow); binbuf_addtext appends, semicolons and commas becoming the symbols ";" and ",".
t_atom_long binbuf_text(t_binbuf *b, char **text, t_atom_long length);
t_atom_long binbuf_addtext(t_binbuf *b, char **text, t_atom_long length);
// Writes the text form into h (not NUL-terminated); 0, or 1 when h cannot grow.
t_atom_long binbuf_totext(t_binbuf *b, t_handle h, t_atom_long *length);

// Iteration from index 0 and offset 0: 0 and the next atom, or 1 (type 0) at the end.
t_atom_long binbuf_getatom(t_binbuf *b, t_atom_long *index, t_atom_long *offset, t_atom *a);
t_atom_long binbuf_getlong(t_binbuf *b, t_atom_long *index, t_atom_long *offset, t_atom_long *value);
t_atom_long binbuf_getsemi(t_binbuf *b, t_atom_long *index, t_atom_long *offset);
t_atom_long binbuf_firstatom(t_binbuf *b, t_atom *a);
t_atom_long binbuf_issym(t_binbuf *b, t_symbol *s);
// Removes atoms from ... to - 1, whose value entries are the value-area bytes vfrom ... vto - 1.
void binbuf_delete(t_binbuf *b, t_atom_long from, t_atom_long to, t_atom_long vfrom, t_atom_long vto);

// Evaluation of the messages: $1 ... $9 are the first nine atoms given (missing ones the long 0).
void *binbuf_eval(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver);
void *binbuf_make(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver);
// The same with a message buffer of room atoms (0: the store's size + 20).
void *binbuf_eval_dynamic(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver, t_atom_long room);
// 1 when the first atom is the symbol "yol", "#N", "new" or "table".
t_atom_long binbuf_chkload(t_binbuf *b);
// Bit 1: the first atom is "patcher" or "p"; bit 2: some atom is a semicolon or comma.
t_atom_long binbuf_misc(t_binbuf *b);
void *binbuf_bang(t_binbuf *b);
void *binbuf_int(t_binbuf *b, t_atom_long n);
void *binbuf_float(t_binbuf *b, double f);

// Saved box line: "#P" ["hidden"] ["user"] cls a b c d, then src's atoms converted for saving, ended
// by a semicolon (through binbuf_insert).
void binbuf_savebox(t_binbuf *src, t_binbuf *dst, t_symbol *cls, t_atom_long a, t_atom_long b,
                    t_atom_long c, t_atom_long d, t_atom_long hidden, t_atom_long user);
// For a binbuf starting with the symbol keyword followed by longs: a new handle of the longs as
// 32-bit words and their number; 0, or 1 when b does not start with keyword or without memory.
t_atom_long binbuf_gethandle(t_binbuf *b, t_handle *h, t_atom_long *n, t_symbol *keyword);
// Appends n longs read from the 32-bit words of h.
void binbuf_inshandle(t_binbuf *b, t_handle h, t_atom_long n);
// "table" followed by longs makes a table; anything else is evaluated with the caller's arguments.
// The result is the object the text made (a patcher its last "pop" closed), or null: a patcher the
// text leaves open is freed with an error, and the result of a message that makes nothing is none.
void *binbuf_loadeval(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver);
void *binbuf_fixfix(t_binbuf *b, t_atom_long x, t_atom_long y);
// 1 when b's atoms occur as a contiguous run in a.
t_atom_long binbuf_subset(t_binbuf *a, t_binbuf *b);
// Posts "prbuf:" and the atoms, eight to a console line.
void binbuf_print(t_binbuf *b);
// A new binbuf of b's atoms from atom index / value offset on, at most count - dropped atoms.
t_binbuf *binbuf_copyfrom(t_binbuf *b, t_atom_long index, t_atom_long offset, t_atom_long dropped);

// Binary atom form in a handle: newread replaces b's contents with the atoms of an image of size
// bytes (0, or 1 after "<name>: error reading file", b then empty); writetohandle makes the image
// of b's atoms in h (0, or 1 when h cannot grow).
t_atom_long binbuf_newread(t_binbuf *b, const char *name, t_handle h, t_atom_long size);
t_atom_long binbuf_writetohandle(t_binbuf *b, t_handle h);

// Files, text form or (binary non-zero) binary atom form; path ids as the path calls give them. binbuf_read answers 0 on success or the
// error; binbuf_write and binbuf_writefiletype answer 0, or 1 after posting the error.
t_atom_long binbuf_read(t_binbuf *b, const char *name, short path, t_atom_long binary);
t_atom_long binbuf_write(t_binbuf *b, const char *name, short path, t_atom_long binary);
t_atom_long binbuf_writefiletype(t_binbuf *b, const char *name, short path, t_atom_long binary,
                                 t_int32 type);
// Reads a text file whole into a new handle (*h, *size bytes); 0, or 1 after the error is shown.
t_atom_long readtohandle(const char *name, short path, char ***h, t_atom_long *size);
void read_dispose(t_handle h);

YOL_END_C

#endif
