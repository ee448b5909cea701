// Atom buffers: the plain block holding the text of a box as atoms.
//
// A buffer is one kernel memory block: a 32-bit count followed by that many atoms. Calls that change
// the contents take the address of the caller's buffer pointer, free the old block and store a new
// one. Atoms never own their symbols or objects. Buffers are used on the main thread.
#ifndef YOL_EXT_ATOMBUF_H
#define YOL_EXT_ATOMBUF_H

#include "yol/ext_mess.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

typedef struct _atombuf {
  t_atom_long a_argc;
  t_atom a_argv[1];
} t_atombuf;

enum { ATOMBUF_TEXT_MAXATOMS = 4096 };  // atoms read into one buffer, and saved in one box line

// A block for n atoms (negative counts as 0), copied from atoms when given; null without memory.
void *atombuf_new(t_atom_long n, const t_atom *atoms);
void atombuf_free(t_atombuf *ab);
short atombuf_count(const t_atombuf *ab);
// A new buffer of (atoms in b - skip) atoms read from binbuf b from index/offset on.
t_atombuf *atombuf_frombinbuf(void *b, t_atom_long index, t_atom_long offset, t_atom_long skip);

// Frees *ab and parses text (length bytes) into a new buffer stored in *ab. At most
// ATOMBUF_TEXT_MAXATOMS atoms are kept (the first ones); a longer text reports an internal error.
void atombuf_text(t_atombuf **ab, char **text, t_atom_long length);
// Writes the atoms' text form into handle h; 0 and *length, or 1 when h cannot grow (h then 1 byte
// long, *length 0).
t_atom_long atombuf_totext(const t_atombuf *ab, t_handle h, t_atom_long *length);
// The atoms' text form in a NUL-terminated string of size bytes.
void atoms_converttotext(char *text, t_atom_long argc, const t_atom *argv, t_atom_long size);
// Parses a NUL-terminated text, copying at most limit atoms; *count := the number copied.
void text_converttoatoms(const char *text, short *count, t_atom *atoms, t_atom_long limit);
void atombuf_print(t_atombuf *ab);

// Editing (s is ignored, so the calls can serve as message methods).
void atombuf_set(t_atombuf *ab, t_atom_long start, t_atom_long n);
void atombuf_append(t_atombuf **ab, t_symbol *s, t_atom_long n, const t_atom *atoms);
void atombuf_prepend(t_atombuf **ab, t_symbol *s, t_atom_long n, const t_atom *atoms);
void atombuf_replace(t_atombuf **ab, t_symbol *s, t_atom_long n, const t_atom *atoms);
void atombuf_subst(t_atombuf *ab, const t_atom *atom, t_atom_long index);

// Iteration and tests.
t_atom_long atombuf_next(const t_atombuf *ab, t_atom_long *index, t_atom *atom);
t_atom_long atombuf_firstatom(const t_atombuf *ab, t_atom *atom);
t_atom_long atombuf_nextsymbol(const t_atombuf *ab, t_atom_long *index, t_symbol **s);
t_atom_long atombuf_nextint(const t_atombuf *ab, t_atom_long *index, t_atom_long *value);
short atombuf_nextargc(const t_atombuf *ab, t_atom_long index);
short atombuf_moveargc(const t_atombuf *ab, t_atom_long *index);
t_atom *atombuf_nextargv(t_atombuf *ab, t_atom_long index);
t_atom_long atombuf_issym(const t_atombuf *ab, t_symbol *s);
t_atom_long atombuf_misc(const t_atombuf *ab);
t_atom_long atombuf_match(const t_atombuf *ab, t_atom_long n, const t_atom *atoms);
t_atom_long atombuf_subset(const t_atombuf *a, const t_atombuf *b);

// Arguments and evaluation.
t_atom_long atombuf_replaceargs(t_atombuf *ab, t_atom_long argc, const t_atom *argv, char prefix,
                                t_atom_long keep);
t_atom_long atombuf_replacepoundargs(t_atombuf *ab, t_atom_long argc, const t_atom *argv);
void *atombuf_eval(t_atombuf *ab, t_atom_long argc, t_atom *argv, t_object *receiver);

// Saving.
void atombuf_save(const t_atombuf *ab, t_atom *atoms, t_atom_long limit);
void atombuf_savebox(const t_atombuf *ab, void *dst, t_symbol *cls, t_atom_long a, t_atom_long b,
                     t_atom_long c, t_atom_long d, t_atom_long hidden, t_atom_long user);
t_atom_long atombuf_gethandle(t_atom_long count, const t_atom *atoms, t_handle *h, t_atom_long *n,
                              t_symbol *keyword);

YOL_END_C

#endif
