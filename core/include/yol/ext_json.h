// JSON text to and from kernel data: a JSON object is a dictionary, an array an atom array, and
// the leaves are atoms.
//
//   t_jsonreader *r = jsonreader_new();
//   t_atom result;
//   if (jsonreader_parse(r, text, &result) == 0) { ... object_free(atom_getobj(&result)); }
//   else { char msg[JSONREADER_ERRORSTRING_SIZE]; jsonreader_errorstring(r, text, msg); }
//   object_free(r);
//
//   t_jsonwriter *w = jsonwriter_new();
//   jsonwriter_writedictionary(w, d);
//   t_handle h; jsonwriter_getoutput(w, &h);   // zero-terminated text, still owned by the writer
#ifndef YOL_EXT_JSON_H
#define YOL_EXT_JSON_H

#include "yol/ext_dictionary.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

typedef struct _jsonreader t_jsonreader;
typedef struct _jsonwriter t_jsonwriter;

// The room jsonreader_errorstring needs in the caller's buffer; it never writes more.
enum { JSONREADER_ERRORSTRING_SIZE = 1024 };
// The deepest nesting of dictionaries and arrays a text may have; a deeper one fails to parse.
enum { JSONREADER_MAXDEPTH = 4096 };

void jsonreader_initclass(void);
t_jsonreader *jsonreader_new(void);
void jsonreader_free(t_jsonreader *x);
// 0 with the top-level dictionary or atom array as an object atom in *result (the caller frees
// it); nonzero on failure, with *result untouched and everything built freed.
t_yol_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result);
t_yol_err jsonreader_parse_len(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result);
// The message of the last parse, at most JSONREADER_ERRORSTRING_SIZE bytes with the terminator.
t_yol_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *buffer);
// The end of a balanced object or array at the start of text, or null.
const char *json_skipobject(const char *text);
const char *json_skiparray(const char *text);

void jsonwriter_initclass(void);
t_jsonwriter *jsonwriter_new(void);
void jsonwriter_free(t_jsonwriter *x);
t_yol_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d);
t_yol_err jsonwriter_writeatomarray(t_jsonwriter *x, t_object *array);
t_yol_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a);
t_yol_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *h);
t_yol_err jsonwriter_detachoutput(t_jsonwriter *x, t_atom_long flag);
t_yol_err jsonwriter_write(t_jsonwriter *x, const char *text);
void jsonwriter_writeindent(t_jsonwriter *x);
void jsonwriter_writeline(t_jsonwriter *x, const char *text);
void jsonwriter_writestring(t_jsonwriter *x, const char *text);
t_ptr_int jsonwriter_writeentry(t_dictionary_entry *entry, t_jsonwriter *x);
t_atom_long illegalfloat(double value);

YOL_END_C

#endif
