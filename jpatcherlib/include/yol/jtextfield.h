// The text field of a box (class "textfield", nobox namespace): the editable text that object,
// message and comment boxes show, its look, its layout and its drawing. Made by the box header with
// the box as its first argument; owned and freed by the box.
//
//   t_atom a; atom_setobj(&a, box);
//   t_textfield *tf = (t_textfield *)object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a);
//   object_method(tf, gensym("settext"), "+ 5");
//   double w = 200., h = 20., mw, mh;  // in: the space to lay out in; out: the size needed
//   t_atom_long lines;
//   object_method(tf, gensym("getlayoutinfo"), 1, &w, &h, &lines, &mw, &mh);
//
// Until the box calls itself ready (the "ready" attribute), the field tells nobody of changes;
// from then on a changed text reaches the patcher ("textchanged" box notification) and the box
// ("textchanged" message), and a change of a drawing attribute reaches the patcher under the
// attribute's name.
//
// Measuring is display-free: the text is measured with the box's font (name, size, face) through the
// font-measuring layer, so sizes are the same on every machine that has the fonts the set-up
// installs. Drawing ("newtextlayout", "createfont", "paint") belongs to the user-interface library,
// which installs it at its start-up step for the text field (textfield_setdrawing); without it the
// field draws nothing.
#ifndef YOL_JTEXTFIELD_H
#define YOL_JTEXTFIELD_H

#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

struct _dictionary;
struct _jfont;
struct _jtextlayout;

typedef struct _textfield {
  t_object tf_ob;             // kernel object header
  t_object *tf_owner;         // "owner": the box the field belongs to (a t_jbox), never null; not owned
  char *tf_text;              // the text, NUL-terminated UTF-8; never null (owned)
  t_atom_ulong tf_capacity;   // the longest text the buffer holds (its size less the terminator)
  t_jrgba tf_textcolor;       // "textcolor": colour of a non-empty text
  double tf_margins[4];       // "textmargins": left, top, right, bottom
  double tf_samplewidth;      // size of one "M" in the field's font, kept by the last "getlayoutinfo"
  double tf_sampleheight;
  t_symbol *tf_emptytext;     // "emptytext": shown (in grey) while the text is empty
  t_object *tf_editview;      // "editview": the view editing the text in place, or null
  char tf_editonclick;        // "editonclick" (1)
  char tf_selectallonedit;    // "selectallonedit" (1): a click that opens the editor selects all
  char tf_noactivate;         // "noactivate"
  char tf_readonly;           // "readonly": the editor takes no changes
  char tf_wordwrap;           // "wordwrap" (1): lines wrap at the box width
  char tf_useellipsis;        // "useellipsis": one line, cut with an ellipsis
  char tf_autoscroll;         // "autoscroll"
  char tf_wantsreturn;        // "wantsreturn" (1)
  char tf_wantstab;           // "wantstab"
  char tf_autofixwidth;       // "autofixwidth": the box's width follows the text
  char tf_isediting;          // "isediting": kept equal to tf_editview != null
  char tf_underline;          // "underline"
  char tf_dontsave;           // "dontsave": the box entry writes no text or line counts
  char tf_visible;            // "visible" (1)
  char tf_ready;              // "ready": the box is finished
} t_textfield;

// The text margins of a new field (left, top, right, bottom).
#define TEXTFIELD_MARGIN_LEFT 4.
#define TEXTFIELD_MARGIN_TOP 3.
#define TEXTFIELD_MARGIN_RIGHT 4.
#define TEXTFIELD_MARGIN_BOTTOM 3.
// The bytes of text a new field holds without growing its buffer.
#define TEXTFIELD_INITIAL_CAPACITY 31

// Registers the class "textfield" (once; called by the library's start-up).
void textfield_initclass(void);

// Messages (also reachable through object_method):
// "settext" (text): replaces the text. A text equal to the current one changes nothing and tells
// nobody; a longer one than the buffer holds gets a new buffer of exactly its size (the old text
// stays when it cannot be had: "textfield_settext: out of memory", -4). 0, or -1 for a null field or
// text.
t_yol_err textfield_settext(t_textfield *x, const char *text);
// "appendtext" / "prependtext" (text): adds the text after / before the current one (the text may
// be the field's own or part of it). 0, or -1 for a null field or text or a buffer that cannot grow.
t_yol_err textfield_appendtext(t_textfield *x, const char *text);
t_yol_err textfield_prependtext(t_textfield *x, const char *text);
// "resizetextbuffer" (capacity): makes the buffer hold capacity bytes of text, keeping the text (cut
// at the new end when longer). 0, or -1 for a null field or when the memory is not there.
t_yol_err textfield_resizetextbuffer(t_textfield *x, t_atom_ulong capacity);
// "gettextptr" (char **text, t_atom_ulong *capacity or null): the buffer (the field keeps it) and its
// capacity, not the text's length. 0, or -1 for a null field or text pointer.
t_yol_err textfield_gettextptr(t_textfield *x, char **text, t_atom_ulong *capacity);
// "getptr": the text (null for a null field).
const char *textfield_getptr(t_textfield *x);
// "getptr_forview" (view or null): the text to show in the view: the box's frozen text in an unlocked
// view when the box has one, else the field's own.
const char *textfield_getptr_forview(t_textfield *x, t_object *view);
// "seteditview" (view or null): the view that now edits the text in place (null: editing ended).
void textfield_seteditview(t_textfield *x, t_object *view);
// "notify": the field's own attribute changes (it listens to itself).
t_yol_err textfield_notify(t_textfield *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
// "getlayoutinfo" (flag, &width, &height, &lines, &minwidth, &minheight), each pointer may be null
// (the width not when "wordwrap" is on): *width in is the space to lay the text out in (no wrapping
// with "wordwrap" off), raised to one "M"; out come the width and height the text needs, margins
// included (rounded up), its number of lines (0 for an empty text), and one "M" plus the margins.
// The longer of the field's text and the box's frozen text is measured; while an edit is open, a
// text ending in a line break counts its empty last line. The flag is not used. 0, or -1 for a null
// field or a missing width.
t_yol_err textfield_getlayoutinfo(t_textfield *x, t_atom_long flag, double *width, double *height,
                                  t_atom_long *lines, double *minwidth, double *minheight);
// "appendtodictionary" (dictionary): writes the text (also an empty one) under "text".
void textfield_appendtodictionary(t_textfield *x, struct _dictionary *d);

// The font the field measures its text with: the owner box's name, size and face, or the defaults
// (Arial 12 regular) without an owner.
void textfield_getfont(t_textfield *x, t_symbol **name, double *size, t_atom_long *face);

// The field's drawing, which the user-interface library supplies. "newtextlayout" (view, &layout):
// the text laid out for the view's current context (0, or -1); "createfont": a new font (the caller
// destroys it); "paint" (view): the text drawn into the view's current context.
typedef struct _textfield_drawing {
  t_yol_err (*newtextlayout)(t_textfield *x, t_object *view, struct _jtextlayout **layout);
  struct _jfont *(*createfont)(t_textfield *x);
  void (*paint)(t_textfield *x, t_object *view);
} t_textfield_drawing;
// Installs the drawing (null: none; the table is copied).
void textfield_setdrawing(const t_textfield_drawing *drawing);

YOL_END_C

#endif
