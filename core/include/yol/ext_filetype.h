// File types, the file-format table, content sniffing and file kinds.
//
// Files are told apart by a four-character type (a 32-bit word, first character most significant:
// 'TEXT' is 0x54455854). Where the file system gives no type, the type comes from the file's suffix
// through the file-format table (".pat" -> 'yolb', ...), and where the suffix says nothing or is
// ambiguous, from the file's first bytes through content sniffers. Suffixes are compared ignoring
// letter case everywhere in the table.
//
//   t_fourcc type = 0;
//   const t_fourcc patchers[] = {YOL_FOURCC('J', 'S', 'O', 'N')};
//   if (fileformat_filetype("song.yolpat", path, &type, patchers, 1, 1)) ...   // 'JSON'
//
// A file kind is a named role of a file ("patcher", "helpfile", "textfile" ...): each format row
// names its kind, and "definekind" adds kinds that claim their parent's files inside folders of a
// given name.
//
// On Linux a package is a folder whose name has a suffix (a period that is not its first
// character) and which holds a folder "Contents". Its type is the first four bytes of
// Contents/PkgInfo when that file holds at least four bytes, else the type the format table gives
// its suffix, else '????'.
#ifndef YOL_EXT_FILETYPE_H
#define YOL_EXT_FILETYPE_H

#include "yol/ext_path.h"
#include "yol/ext_sysfile.h"

YOL_BEGIN_C

// A four-character file type.
typedef t_uint32 t_fourcc;

#define YOL_FOURCC(a, b, c, d)                                                              \
  ((t_fourcc)(((t_uint32)(unsigned char)(a) << 24) | ((t_uint32)(unsigned char)(b) << 16) | \
              ((t_uint32)(unsigned char)(c) << 8) | (t_uint32)(unsigned char)(d)))

enum {
  FILEFORMAT_FLAG_NOSUB = 1,        // a help-file suffix: never stripped nor substituted in searches
  FILEFORMAT_SNIFF_MAXBYTES = 256,  // the most leading bytes a sniffer may look at
  FILEFORMAT_MAXSUFFIXES = 64,      // the most suffixes fileformat_typetosuffix hands out
  FILEFORMAT_SUFFIX_CHARS = 512     // size of every suffix buffer (a suffix is cut to 511 characters)
};

// ---- The file-format table ---------------------------------------------------------------------

// Makes the table with its standard rows and the standard sniffers (once; later calls do nothing).
void fileformat_init(void);
// Appends the pair (suffix, type) unless the table has it already (suffix ignoring case); marks
// every row of that suffix ambiguous when there are two or more; then, unless `kind` is null or
// the empty symbol, gives the pair to the file kinds. 0, or -2 for a null suffix or type.
t_yol_err fileformat_add(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description,
                         t_symbol *kind);
// The application message "fileformat" suffix type [flags [description [kind]]].
void fileformat_addmessage(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The application message "formats": one console line per row.
void fileformat_printlist(void);

// ---- Suffixes ------------------------------------------------------------------------------------
// Suffix buffers hold FILEFORMAT_SUFFIX_CHARS bytes; base-name buffers are as large as the name.

// From the last period to the end ("" when the name has no period; ".hidden" gives ".hidden").
void fileformat_suffix(const char *name, char *suffix_out);
// From the second-to-last period to the end ('x.yolref.xml' gives ".yolref.xml"); "" when the name
// has fewer than two periods.
void fileformat_suffix2(const char *name, char *suffix_out);
// Splits at the last period that is not the first character: suffix from it, base before it; else
// the suffix is "" and the base the whole name. Either out may be null.
void fileformat_divide(const char *name, char *suffix_out, char *base_out);
// The type of the first row with that suffix; 0 when none.
t_fourcc fileformat_suffixtotype(t_symbol *suffix);
// 1 when the first row with that suffix has flags 0; else 0 (also when no row has it).
short fileformat_subok(t_symbol *suffix);
// Every suffix registered for the type, in table order; suffixes_out holds FILEFORMAT_MAXSUFFIXES
// symbols. Answers the count (also written to count_out when it is not null).
short fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes_out, short *count_out);
// 1 when the name has no suffix or its suffix, lower-cased, is registered for the type.
short fileformat_suffixcouldmap(const char *name, t_fourcc type);
// Splits the name; when the first row with its suffix has a type in the list, 1 and that type.
short fileformat_match(const char *name, const t_fourcc *typelist, short count, char *base_out,
                       t_fourcc *type_out);
// The name's suffix when it is registered for one of the types (two-part ".xml" suffixes
// included), else "".
void fileformat_typesuffix(const char *name, char *suffix_out, const t_fourcc *typelist, short count);
// Removes, in place, a suffix registered for one of the types; a help suffix only when allowhelp.
void fileformat_stripsuffixnosub(char *name, const t_fourcc *typelist, short count, short allowhelp);
void fileformat_stripsuffix(char *name, const t_fourcc *typelist, short count);

// ---- Type words ----------------------------------------------------------------------------------

// The first four characters of the symbol's name, padded with spaces ('TXT' gives 'TXT ').
void fileformat_symtofiletype(t_symbol *s, t_fourcc *type_out);
// The symbol of the four characters with trailing spaces removed.
void fileformat_filetypetosym(t_fourcc type, t_symbol **sym_out);
// The four characters and a terminating zero (out holds 5 bytes).
void fileformat_typetostring(t_fourcc type, char *out);

// ---- Content sniffing ----------------------------------------------------------------------------

// A sniffer's test: (open file, its first bytes, 0, bytes available, file length, pattern) ->
// nonzero when the file is of the sniffer's type.
typedef t_atom_long (*t_sniffer_test)(t_filehandle fh, const unsigned char *bytes, t_atom_long offset,
                                      t_atom_long available, t_atom_long length, const t_uint16 *pattern);
// The pattern test: every pattern entry is 0xFFFF (any byte) or equals its byte. Installed with it,
// a sniffer recognises only files that hold the whole pattern.
t_atom_long fileformat_patterntest(t_filehandle fh, const unsigned char *bytes, t_atom_long offset,
                                   t_atom_long available, t_atom_long length, const t_uint16 *pattern);
// Appends a sniffer for the type unless the type has one. `bytes` is clipped to 0 ..
// FILEFORMAT_SNIFF_MAXBYTES; the pattern (`bytes` entries, or null) is copied. 0, -2 for a null
// test, -4 without memory, -1 when the type has a sniffer already.
t_yol_err fileformat_installsniffer(t_fourcc type, t_sniffer_test test, t_atom_long bytes,
                                    const t_uint16 *pattern);
// The application message "definesniffer" type byte byte ...: a pattern sniffer of 1 to 256 bytes
// (a longer pattern is cut with a warning; a type without bytes defines nothing).
void fileformat_definesniffer(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Runs the sniffers of the listed types (count 0: all, in registration order) on the file; 1 and
// the type when one recognised it, else 0 (type_out untouched).
short fileformat_sniff(const char *name, short path, t_fourcc *type_out, const t_fourcc *typelist,
                       short count);

// ---- A file's type -------------------------------------------------------------------------------

// fileformat_filetype_foldertest(..., 1).
short fileformat_filetype(const char *name, short path, t_fourcc *type_out, const t_fourcc *typelist,
                          short count, short testcontent);
// The type of `name` in `path` from the package test and folder test (with foldertest), the suffix
// and, with testcontent, the file's content. 1 when a type was settled.
short fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type_out,
                                     const t_fourcc *typelist, short count, short testcontent,
                                     short foldertest);
// 1 when the item is a package; then its extension (without the period, FILEFORMAT_SUFFIX_CHARS
// bytes) and its type when asked for. 0 otherwise.
short fileformat_ispackage(const t_fsref *ref, char *extension_out, t_fourcc *type_out);
// 1 when `name` in `path` is a package; then "." and its extension in suffix_out (at least 256
// bytes; cut to 255 characters) and its type, each when asked for.
short fileformat_ispkg(const char *name, short path, char *suffix_out, t_fourcc *type_out);

// ---- File kinds ----------------------------------------------------------------------------------

// Makes the class "filekind" and the kind tables (once).
void filekind_init(void);
// A new kind of that name (not entered in the kind table); null without memory.
t_object *filekind_new(t_symbol *name);
// Gives the pair (suffix, type) to the kind of that name (made when missing) unless another kind
// holds the pair. 0, -2 for null arguments.
t_yol_err filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type, t_symbol *description);
// The application message "definekind" name [@parent kind] [@showextension n] [@folder name].
void filekind_define(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The application message "dumpkinds".
void filekind_dump(void);
// 0 and the kind of the file; the look-up's error code (kind_out untouched) when unknown.
t_yol_err filekind_getobj(const char *name, short path, t_object **kind_out);
// 0 and the kind's name; -1 and "folder" (a folder that is no package) or "file" when the file has
// no kind.
t_yol_err filekind_getname(const char *name, short path, t_symbol **kindname_out);
// The types of the kind's own pairs, in order, as a new array (free with sysmem_freeptr; the flag
// says whether one was made). -1 for an unknown kind.
t_yol_err filekind_getfiletypes(t_symbol *kindname, t_atom_long *count_out, t_fourcc **types_out,
                                char *allocated_out);

YOL_END_C

#endif
