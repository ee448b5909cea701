// Kernel-private string, sort, bit and random utilities (the older interface's helpers).
//
// Length-prefixed strings ("p-strings"): byte 0 is the length n (0 ... 255), bytes 1 ... n the
// characters, no terminator. Buffers for them hold 256 bytes.
//
// OSTypeString, quotestring and the sort calls use process-wide buffers or state: main thread only.
#ifndef YOL_STRINGS_INTERNAL_H
#define YOL_STRINGS_INTERNAL_H

#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

// ---- C and length-prefixed strings
void ctopcpy(unsigned char *pdst, const char *src);                // cut to 255 characters
void ptoccpy(char *dst, const unsigned char *psrc);                // dst holds 256 bytes
void pstrcpy(const unsigned char *psrc, unsigned char *pdst);      // note: source first
// 0 when equal; -1 when a sorts after b (unsigned bytes, or b is a proper prefix of a); 1 when a
// sorts before b.
int pstrcmp(const unsigned char *a, const unsigned char *b);
void pstrapp(const unsigned char *psrc, unsigned char *pdst);      // pdst += psrc, cut at 255
void pstrcat(unsigned char *pdst, const unsigned char *psrc);      // pdst += psrc, cut at 255
void pstrinsert(unsigned char *pdst, const unsigned char *psrc);   // pdst = psrc + pdst, cut at 255
// The volume part of a colon path: up to and including the first ":" (no ":": the text and ":").
void pstrvolcpy(const unsigned char *psrc, unsigned char *pdst);
// The path without its volume part: ":" and what follows the first ":" (no ":": just ":").
void pstrnovolcpy(const unsigned char *psrc, unsigned char *pdst);
// In place: keeps what follows the last ":", skipping blanks right after it.
void DePath(unsigned char *pstr);
// Copies the index-th (from 1) string of a string list handle (16-bit count, then length-prefixed
// strings) into dst (256 bytes) as a C string; a missing entry gives an empty string.
void IndStringCopy(t_handle h, t_atom_long index, char *dst);
char *newstr(const char *text);  // a kernel-memory copy, freed with freestring
void freestring(char *p);
const char *OSTypeString(t_uint32 code);  // static 5-byte buffer

// ---- case, blanks and quoting
char *upper_string(char *text);
char *lower_string(char *text);
char *lowstrcpy(char *dst, const char *src);  // only A-Z become a-z
int lowstrcmp(const char *a, const char *b);  // strcmp after A-Z become a-z
int stringcasecmp(const char *a, const char *b);  // -1, 0 or 1
char *debracket(char *text);          // removes leading "["
char *eattrailingspaces(char *text);  // removes trailing blanks; the first character stays
char *despace(char *text);            // removes every blank
char *truncate_zeros(char *text);     // removes trailing "0" (never the first character)
// Text holding white space: the text between double quotes in a static 2,048-byte buffer (texts of
// up to 2,045 characters); otherwise, or when the text is longer, the text itself.
const char *quotestring(const char *text);
// Into dst (size bytes): src between double quotes when it holds white space or nested is set;
// with both, the inner quotes are escaped too: "\"text\"". Otherwise, or when the quoted form does
// not fit, src itself (cut to size - 1). Size 0: nothing.
void quotestring_copy(const char *src, char *dst, t_atom_long nested, t_ptr_size size);
// A kernel-memory copy (freed with sysmem_freeptr) with a backslash before every double quote;
// *length = characters plus terminator. 0; -1 for a null argument; -4 out of memory.
t_yol_err enquote_text(const char *text, char **out, t_ptr_size *length);
// Copies at most n characters (dst holds n + 2 bytes); a longer src gets the ellipsis byte 0xC9.
// Answers strlen(src).
t_ptr_size firstNChars(char *dst, t_ptr_size n, const char *src);
// Reads the line "first<TAB>[blanks or tabs]second" at *position (ending at CR or LF, which is
// rewritten as CR) into first and second (cut to their sizes); advances *position past the line
// end and answers 1; 0 at the end of the buffer or of the text.
t_atom_long gettextline(char *buffer, t_ptr_size size, t_ptr_size *position, char *first,
                        t_ptr_size firstsize, char *second, t_ptr_size secondsize);
t_atom_ulong atoul(const char *text);  // leading decimal digits
t_atom_long atosl(const char *text);   // optional "-", then decimal digits
void setmem(void *p, t_ptr_size n, t_uint8 value);
void LineCount(void);  // does nothing

// ---- numbers as text
void NumToNote(t_atom_long n, unsigned char *pdst);  // length-prefixed: 60 is "C3", 0 "C-2"
void cnote2str(t_atom_long n, char *dst, t_atom_long flag);  // dst 8 bytes; "-" below 0, "+" above 127
void NumToCOctal(t_atom_long n, char *dst);   // dst 24 bytes: 0 is "11", 9 is "22"
void NumToCBinary(t_atom_long n, char *dst);  // dst 33 bytes: "0" for 0

// ---- sorting (process-wide state while a sort runs)
typedef t_atom_long (*t_usort_compare)(t_atom_long i, t_atom_long j);
typedef void (*t_usort_swap)(t_atom_long i, t_atom_long j);
// Quicksort of items 0 ... n - 1 through the callbacks: items with compare(i, pivot) < 0 go first.
void _usort(t_atom_long n, t_usort_compare compare, t_usort_swap swap);
// Sort by pstrcmp (so from the last in byte order to the first), swapping the parallel words of
// other (which may be null) along. A null handle compares equal to anything.
void SortStringHandles(t_handle *handles, t_ptr_int *other, t_atom_long n);
void SortStringPointers(unsigned char (*strings)[256], t_ptr_int *other, t_atom_long n);

// ---- bit arrays of 32-bit words
void BSet1(t_uint32 *bits, t_atom_long i);
void BClear1(t_uint32 *bits, t_atom_long i);
t_atom_long BGet1(const t_uint32 *bits, t_atom_long i);
void BSetAll(t_uint32 *bits, t_atom_long n);    // whole words holding bits 0 ... n - 1
void BClearAll(t_uint32 *bits, t_atom_long n);
// The n bits of x whose highest is bit position, moved down to bit 0.
t_uint32 getbits(t_uint32 x, t_atom_long position, t_atom_long n);
// x with those n bits replaced by the low n bits of y.
t_uint32 setbits(t_uint32 x, t_atom_long position, t_atom_long n, t_uint32 y);

// ---- random numbers (minimal standard generator with a 32-entry shuffle table)
enum { RAND_TABLE_SIZE = 32 };
// Sets both kernel seeds (the system tick count in milliseconds when seed is 0); the generators
// restart from them on their next call.
void rand_setseed(t_atom_long seed);
t_atom_long ran1(t_atom_long *seed);  // on the first kernel generator's table
t_atom_long ran2(t_atom_long *seed);  // on the second's
// On a caller's state: table of RAND_TABLE_SIZE words and last output (0 before first use).
t_atom_long ran1s(t_atom_long *seed, t_atom_long *table, t_atom_long *last);

YOL_END_C

#ifdef __cplusplus
#include <atomic>
// Set while rerand is inside the first generator; a call that finds it set uses the second.
extern std::atomic<bool> g_rerand_busy;
#endif

#endif
