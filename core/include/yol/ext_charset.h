// Text encodings. Text inside the system is UTF-8; these calls convert to and from the encodings
// that files and the clipboard bring (named encodings through a converter object over iconv, fixed
// routines for Mac Roman and 16-bit Unicode), test UTF-8 validity, guess a text's encoding, and
// count and step by UTF-8 characters. Every returned block is kernel memory: free it with
// sysmem_freeptr. Bad input (unknown encodings, invalid sequences) is posted and gives an error
// result, never partial output.
#ifndef YOL_EXT_CHARSET_H
#define YOL_EXT_CHARSET_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// A converter between two named encodings (class "charset_converter" in "nobox").
typedef struct _charset_converter {
  t_object header;
  void *handle;      // the iconv conversion handle, null when none
  const char *from;  // iconv name of the source encoding
  const char *to;    // iconv name of the target encoding
} t_charset_converter;

// Start-up: registers the converter class and makes the encoding symbols. Safe to call more than
// once; the calls below call it themselves on first use. 0.
t_yol_err charset_init(void);

// A converter from one encoding symbol to another ("utf-8", "utf-16", "utf-16be", "utf-16le",
// "iso-8859-1", "us-ascii", "macroman", "ms-ansi", "shift_jis"); null (posted) when a name is
// unknown or iconv cannot convert between the two.
t_charset_converter *charset_converter_new(t_symbol *from, t_symbol *to);
void charset_converter_free(t_charset_converter *x);
// Converts length bytes; on success *out is a new block of exactly *outlength bytes (not
// zero-terminated unless the input's terminator was converted) and the result is 0. -1 for bad
// arguments or a failed conversion (posted), -4 for no memory.
t_yol_err charset_converter_convert(t_charset_converter *x, const char *in, t_atom_long length, char **out,
                                    t_atom_long *outlength);

// Converts through a temporary converter; the output is always zero-terminated (the 0 is counted
// in *outlength). *out and *outlength are set to 0 first. 0, or the conversion's error result.
t_yol_err charset_convert(t_symbol *from, const char *in, t_atom_long length, t_symbol *to, char **out,
                          t_atom_long *outlength);

// The iconv name of an encoding symbol, null when it has none.
const char *charset_encoding_sym2enc(t_symbol *enc);
// The symbol itself when it names a known encoding, else null.
t_symbol *charset_encoding_checkvalid(t_symbol *enc);

// Mac Roman <-> UTF-8. A length of 0 or less means the text's length plus its terminator. A new
// block, or null; its size is stored when outlength is not null.
char *charset_macromantoutf8(const char *text, t_atom_long length, t_atom_long *outlength);
char *charset_utf8tomacroman(const char *text, t_atom_long length, t_atom_long *outlength);
// The symbol itself when its name is ASCII only (or, to Mac Roman, not valid UTF-8); otherwise
// the symbol of the converted name.
t_symbol *charset_macromantoutf8_sym(t_symbol *s);
t_symbol *charset_utf8tomacroman_sym(t_symbol *s);

// Zero-terminated UTF-8 to a new zero-terminated block of 16-bit code units (native byte order);
// the count of units (without the terminator) is stored when length is not null. Bytes that are not
// valid UTF-8 make every byte from 0x80 up read as '*' (posted). Null for null text.
unsigned short *charset_utf8tounicode(const char *text, t_atom_long *length);
unsigned short *UTF8ToUnicode(const char *text, t_atom_long *length);
// 16-bit code units (length 0: up to the terminating 0) to a new zero-terminated UTF-8 block, or
// null (also for unpaired surrogates); the count of code units converted is stored when outlength
// is not null.
char *charset_unicodetoutf8(const unsigned short *text, t_atom_long length, t_atom_long *outlength);

// 1 when the bytes are valid UTF-8 (length 0 or less: up to the terminating 0), else 0; *ascii
// (may be null) becomes 1 when no byte of 0x80 or above was met.
t_atom_long charset_isvalidutf8(const char *text, t_atom_long length, t_atom_long *ascii);
// A guess of the bytes' encoding: "utf-8", "utf-16le", "utf-16be" or "macroman".
t_symbol *charset_whichencoding(const char *text, t_atom_long length, t_atom_long *ascii);

// The number of UTF-8 characters of a zero-terminated text (0 for null); its byte count is stored
// when bytes is not null.
t_atom_long charset_utf8_count(const char *text, t_atom_long *bytes);
// The position count characters on (negative: back; the caller must not step back past the start
// of its text); the bytes stepped (negative backwards) are stored when bytes is not null. Stepping
// forward stops at the terminating 0. Null for null.
char *charset_utf8_offset(char *text, t_atom_long count, t_atom_long *bytes);

YOL_END_C

#endif
