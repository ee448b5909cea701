// The text editor window (class "jed", "nobox"): a plain text in a multi-line toolkit editor inside a
// window object ("jwind"), with a find bar above the text. It shows free-standing text documents
// (new text, files opened as text, a binbuf's message text, the clipboard's text) and serves as the
// editor of another object, its owner, which hears "edclose" (handle, length) with the final text
// when the editor goes and may take over saving ("edsave"), the rectangle, the file types, the
// close question and any command.
//
//   t_jed *ed = jed_new(nullptr, 0);                                 // shown, empty
//   object_method(ed, gensym("settext"), "some text", gensym("utf-8"));
//   object_attr_setsym(ed, gensym("title"), gensym("Notes"));
//
// Other code sends the messages with object_method; the commands ("cut", "paste", "find", ...) are
// typed messages (object_method_typed). Without a display the window object shows nothing; the
// text, the find and the files work all the same. Main thread only.
#ifndef YOL_JED_H
#define YOL_JED_H

#include "yol/ext_binbuf.h"
#include "yol/ext_object.h"

#ifdef __cplusplus
class JedFrameComponent;
class JedTextEditor;
#else
typedef struct JedFrameComponent JedFrameComponent;
typedef struct JedTextEditor JedTextEditor;
#endif

typedef struct _jed {
  t_object ob;
  void *obex;
  t_object *owner;           // the object this editor serves (watched: null once it is freed); null
                             // for a free-standing editor
  t_object *wind;            // the window object (attribute "wind", read-only)
  JedFrameComponent *frame;  // the window's content: the find bar and the editor (owned)
  JedTextEditor *editor;     // inside the frame
  t_symbol *filename;        // "filename"; the empty symbol at first
  t_symbol *title;           // "title"
  t_int32 path;              // path id of the file's folder; 0 at first
  double rect[4];            // the stored window rectangle: x, y, width, height
  char dirty;                // "dirty": the text differs from what was last saved
  char visible;              // "visible", also read and written as "listwindow"
  char scratch;              // "scratch": closing never asks to save
  t_symbol *fontname;
  double fontsize;
  char fontface;  // 0 plain, 1 bold, 2 italic, 3 bold italic
} t_jed;

YOL_BEGIN_C

// Registers the class once (later calls do nothing), its preferences "jed_fontname" and
// "jed_fontsize", and the loader's ways to show text; a start-up step of the tool windows.
void jed_initclass(void);
// A new editor window without text; flag bit 1 makes it hidden. Null before jed_initclass.
t_jed *jed_new(t_object *owner, t_atom_long flags);
// Opens a file as text in a new visible editor window (a binary patcher shows its message text).
void jed_openfile(const char *filename, short path);
// The open dialog for patcher and text files, then the choice with jed_openfile.
void jed_open(void);
// A binbuf's message text in a new visible editor window.
void jed_binbuf(t_binbuf *b);

// The process-wide font of new editor windows: "Lucida Grande" 12 at first; every font change of
// an editor window makes its font the new default.
t_symbol *jed_getdefaultfontname(void);
double jed_getdefaultfontsize(void);

YOL_END_C

#endif
