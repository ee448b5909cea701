// The clipboard: the kernel class "clipboard" ("nobox") through which everything the program puts on
// or takes from the clipboard passes, the store it works on, and compressed patcher text.
//
// An instance holds no state: make one, send it a message or two, free it.
//
//   t_object *cb = (t_object *)object_new(CLASS_NOBOX, gensym("clipboard"));
//   object_method(cb, gensym("fromdictionary"), d);              // copy boxes as JSON text
//   t_dictionary *back = NULL;
//   object_method(cb, gensym("todictionary"), &back);            // and read them back
//   object_free(cb);
//
// Messages (direct calls; results travel as pointer-sized words):
//   "hasdatatype" type → 1/0; "getdatasize" type → bytes (text: the UTF-16 size); "getdata" handle
//   type; "setdata" count type data; "clear"; "todictionary" &dictionary; "fromdictionary"
//   dictionary; "fromdictionary_compress" dictionary flag; "tobinbuf" binbuf &short; "frombinbuf"
//   binbuf; "objectcount" → 0/1/2; "getcopytext" handle; "getimage" &surface; "newfrom" → the new
//   patcher made from the clipboard (shown, loaded, untitled), or null.
//
// Every instance works on one store. The kernel's own store keeps the text in process memory (runs
// without a display and kernel tests); the user interface installs the system clipboard in its place.
// There is no picture flavour here: type 8 is never found and cannot be put.
#ifndef YOL_JCLIPBOARD_H
#define YOL_JCLIPBOARD_H

#include "yol/ext_mess.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

// Data type codes: a bit each, so that sets of them can be formed (jclipboard_datatypes).
enum {
  JCLIPBOARD_TEXT = 1,
  JCLIPBOARD_OLDPATCHER = 2,  // message text of the older patcher format ("yol v2;", "#P", "#N")
  JCLIPBOARD_PATCHER = 4,     // JSON of boxes and cords, or compressed patcher text
  JCLIPBOARD_PICTURE = 8,     // never present here
  JCLIPBOARD_ATTRIBUTES = 16  // JSON of one attribute's values ({"attributes": {...}})
};

// A clipboard store: text in UTF-8. gettext fills the handle with the text (no NUL) and answers 0,
// or -1 when the store holds no text.
typedef struct _jclipboard_store {
  t_atom_long (*hastext)(void);
  t_yol_err (*gettext)(t_handle h);
  t_yol_err (*settext)(const char *text, t_ptr_size length);  // replaces whatever is held
  void (*clear)(void);
} t_jclipboard_store;

// Makes the store the one every clipboard instance works on (the store must outlive its use); null
// puts the kernel's in-memory store back.
void jclipboard_setstore(const t_jclipboard_store *store);
const t_jclipboard_store *jclipboard_getstore(void);
// Frees the in-memory store's copy of the text (at shutdown).
void jclipboard_freememory(void);

// Registers the class "clipboard". Once.
void clipboard_initclass(void);

// ---- Compressed patcher text -------------------------------------------------------------------
// A zlib stream of the JSON text, written in the six-bit form "count.payload" (the binary data
// form of the kernel), cut into lines of 60 characters between two marker lines, CR line ends:
//
//   ----------begin_yol5_patcher----------\r
//   <payload, 60 per line>\r
//   -----------end_yol5_patcher-----------\r

#define JCLIPBOARD_BEGIN_MARKER "----------begin_yol5_patcher----------"
#define JCLIPBOARD_END_MARKER "-----------end_yol5_patcher-----------"
enum { JCLIPBOARD_MARKER_LENGTH = 38, JCLIPBOARD_LINE_LENGTH = 60 };
// The most bytes of patcher text that compressed text holds (256 MiB, far above what a patcher
// reaches). A longer text is not compressed, and a text that would expand to more is not expanded
// (a few hundred kilobytes of pasted text can stand for gigabytes); both are posted as
// "patcher text of more than <limit> bytes is not compressed or expanded".
enum { JCLIPBOARD_MAX_PATCHERTEXT = 256 * 1024 * 1024 };

// 1 when a begin marker starts at a position i < length - 38 (scanning stops at a NUL); else 0.
t_atom_long compression_istextcompressedjson(const char *text, t_atom_long length);
// Writes the compressed text of the first length bytes of text into the handle, followed by a NUL.
// 0, or -1 (null argument, no memory, the compressor failed), or YOL_ERR_OUT_OF_MEM (posted) for a
// text longer than JCLIPBOARD_MAX_PATCHERTEXT bytes.
t_yol_err compression_compressjson(const char *text, t_atom_long length, t_handle h);
// Expands compressed text into the handle (the text followed by a NUL). 0, also for a damaged
// stream (the text then ends where inflating stopped); -1 when no begin marker is found, the byte
// count before the "." is missing or not a number, or memory runs out (the handle is left alone);
// YOL_ERR_OUT_OF_MEM (posted) when the text would be longer than JCLIPBOARD_MAX_PATCHERTEXT bytes
// (the handle then holds an empty text).
t_yol_err compression_decompressjson(const char *text, t_atom_long length, t_handle h);

YOL_END_C

#endif
