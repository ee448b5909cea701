// Kernel-private side of the JSON reader: the elements of a document's arrays handed to a caller
// as they are read.
#ifndef YOL_JSON_READER_INTERNAL_H
#define YOL_JSON_READER_INTERNAL_H

#include "yol/ext_json.h"

YOL_BEGIN_C

// Called for the arrays two keys deep in a document, {"outer": {"inner": [...]}} (the top-level
// dictionary's entry outer, a dictionary, and its entry inner): fn(ctx, outer, inner, -1, null)
// when such an array opens, then fn(ctx, outer, inner, i, element) for each element i that is a
// dictionary, just made. fn may take the element: it frees the dictionary and leaves another
// value in *element, which goes into the array in its place.
typedef void (*t_jsonreader_elementfn)(void *ctx, t_symbol *outer, t_symbol *inner, t_atom_long index,
                                       t_atom *element);
// fn null: none (the default). Set before a parse.
void jsonreader_setelementfn(t_jsonreader *x, t_jsonreader_elementfn fn, void *ctx);

YOL_END_C

#endif
