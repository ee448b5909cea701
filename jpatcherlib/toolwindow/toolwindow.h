// What the tool windows share, display-free: each is a window object owning a locked patcher without
// scroll bars that holds its list box (a box over a data view, its member dv). The window makes and
// frees the patcher, follows its parts by their "free" notifications, and registers its commands; the
// list box answers alike for its colours, its data view's attributes, the patcher views it is shown
// in, its container's size and its header's hints. The MIDI Setup window uses it without a display;
// the user-interface folder's tools/tool_window.h adds the colour setter that repaints.
//
//   x->patcher = toolwindow_newpatcher(&x->ob, rect, {"Watchpoints", {1, 1, 1, 1}, "\"\"", nullptr});
//   x->viewer = toolwindow_newbox(&x->ob, x->patcher, "tapviewer", "@patching_rect 0. 0. %.6f %.6f", w, h);
//   ...
//   toolwindow_patchergone(&x->ob, &x->patcher, {&x->viewer});  // on the patcher's "free"
//   toolwindow_free(&x->ob, &x->patcher, {&x->viewer});  // in the window's free method
#ifndef YOL_JPATCHERLIB_TOOLWINDOW_TOOLWINDOW_H
#define YOL_JPATCHERLIB_TOOLWINDOW_TOOLWINDOW_H

#include <cstddef>
#include <initializer_list>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jdataview.h"
#include "yol/jgraphics_types.h"
#include "yol/jpatcher_api.h"

// ---- The window ----------------------------------------------------------------------------------

// How the window's patcher looks. Title, toolbar and further attributes are box text as it stands
// ("MIDI Setup"; "\"\"" for no toolbar; "@defaultfocusbox theyolviewer").
struct t_toolwindow_look {
  const char *title;
  t_jrgba background;
  const char *toolbarid;
  const char *more;  // or null
};

// The window's patcher at the rectangle ("defrect"), locked and without scroll bars, the owner (when
// there is one) attached to it (the patcher is registered for it). Null when it cannot be made.
t_object *toolwindow_newpatcher(t_object *owner, const t_rect &rect, const t_toolwindow_look &look);
// A window's place: four finite numbers within what a screen could show, with a width and height
// above 0.
bool toolwindow_isplace(const t_rect &r);
// The patcher's "defrect": the place the patcher took (cut to what a window can take); the fallback
// whole when it answers fewer than four numbers or no place (no patcher, a width of 0, nan).
t_rect toolwindow_defrect(t_object *patcher, const t_rect &fallback);
// The view's "rect" into the place when it holds one (as above); false, the place unchanged, when not.
bool toolwindow_viewplace(t_object *view, t_rect *place);
// A box of the class made in the patcher from the rest of its box text (printf style), the owner
// attached to it. Null, with "could not make <class>" posted, when it cannot be made.
t_object *toolwindow_newbox(t_object *owner, t_object *patcher, const char *yolclass, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// What a "free" notification that the window hears is about.
enum class t_toolwindow_part { other, box, patcher };
t_toolwindow_part toolwindow_freeing(t_symbol *msg, void *sender, t_object *patcher, t_object *box);

// The owner leaves each part that is there (detached) and forgets it (cleared).
void toolwindow_letgo(t_object *owner, std::initializer_list<t_object **> parts);
// The window's patcher goes (its "free" notification: the window was closed, or the program quits),
// its views after it: those still shown tell the owner now that they hide ("patcherview_invis", when
// it has one, while the parts are there), then none of them asks the owner again, and the owner
// leaves the parts and the patcher (cleared). The window may free itself after it.
void toolwindow_patchergone(t_object *owner, t_object **patcher, std::initializer_list<t_object **> parts);
// The window goes before its patcher: the patcher's views stop asking the owner, the owner leaves
// the parts and the patcher, and the patcher is freed with its boxes. All are cleared.
void toolwindow_free(t_object *owner, t_object **patcher, std::initializer_list<t_object **> parts);

// ---- Plain text files ----------------------------------------------------------------------------

// The file type of plain text, which the console and the text editor save.
constexpr t_fourcc kToolwindowText = YOL_FOURCC('T', 'E', 'X', 'T');
// The answers of a window that saves plain text: "gettypelist" (the one type, in a new block the caller
// frees), "getdefext" (".txt") and "getdeftype"; 0, or -1 for a null pointer or no memory.
t_atom_long toolwindow_texttypelist(short *count, t_fourcc **list);
t_atom_long toolwindow_textext(char *ext);
t_atom_long toolwindow_texttype(t_fourcc *type);

// ---- Tables of methods and commands --------------------------------------------------------------

struct t_toolwindow_method {
  const char *name;
  method fn;
};
// Methods called by other code (A_CANT).
void toolwindow_addmethods(t_class *c, std::initializer_list<t_toolwindow_method> methods);

// A long as the pointer-sized answer of a direct-call query (command enabling, "okclose").
inline void *toolwindow_answer(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

struct t_toolwindow_command {
  const char *name;
  method fn, enabler;
};
// Commands of the class's command table, each run through the handler.
void toolwindow_addcommands(t_class *c, method handler, std::initializer_list<t_toolwindow_command> commands);
// The handler of a window whose commands are all its own: the command runs and says it was handled.
t_yol_err toolwindow_command(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
// An enabler for a command that is always enabled.
void *toolwindow_always(t_object *x, t_symbol *s);
// "updatecommand" of a window that handles every command asked of it: its enabler answers.
void *toolwindow_updatecommand(t_object *x, t_symbol *name, t_atom_long *handled);

// ---- The list box --------------------------------------------------------------------------------

// A colour attribute of four floats at the offset, with its setter (null: the attribute's own) and
// its default; it repaints the box.
void toolwindow_addrgba(t_class *c, const char *name, const char *def, size_t offset, method setter);

// The attributes of a list box: "dv", its data view (flags and setter as the box wants), "rowheight"
// with its default, and the default "patching_rect" 0 0 200 200.
template <class Box>
void toolviewer_addattrs(t_class *c, t_atom_long dvflags, method dvsetter, const char *rowheight) {
  class_addattr(c, attr_offset_new("dv", gensym("object"), dvflags, nullptr, dvsetter,
                                   static_cast<t_ptr_int>(offsetof(Box, dv))));
  class_addattr(c, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                   static_cast<t_ptr_int>(offsetof(Box, rowheight))));
  class_attr_addattr_parse(c, "rowheight", "default", gensym("float64"), 0, rowheight);
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
}

// A list box from its creation dictionary: allocated, a box with the flags, its own first inlet.
// Null when there is no dictionary or no box; the dictionary for the caller's attributes.
template <class Box>
Box *toolviewer_alloc(t_class *c, t_atom_long boxflags, t_atom_long argc, t_atom *argv, t_dictionary **d) {
  *d = object_dictionaryarg(argc, argv);
  if (!*d) return nullptr;
  auto *x = static_cast<Box *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->box, boxflags, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->box.b_firstin = reinterpret_cast<t_object *>(x);
  return x;
}

// The list box's data view: the box its client, growing with the box to the right and the bottom,
// in the font and row height given, with the selection colour, rows not dragged.
t_object *toolviewer_newdataview(t_object *client, t_symbol *fontname, double fontsize, double rowheight,
                                 t_jrgba *selectcolor);
// A column of the data view with its label and widths; null when it cannot be added.
t_object *toolviewer_addcolumn(t_object *dv, const char *name, const char *label, t_atom_long width,
                               t_atom_long min, t_atom_long max);

// "newpatcherview", "freepatcherview": the data view follows the views the box is shown in.
template <class Box>
void toolviewer_newpatcherview(Box *x, t_object *view) {
  if (x->dv) jdataview_patchervis(x->dv, view);
}
template <class Box>
void toolviewer_freepatcherview(Box *x, t_object *view) {
  if (x->dv) jdataview_patcherinvis(x->dv, view);
}

// "containersizechange": the box keeps its left and top and takes the rest of the container.
template <class Box>
t_atom_long toolviewer_containersizechange(Box *x, double width, double height, double *newwidth,
                                           double *newheight) {
  return jdataview_containersizechange(reinterpret_cast<t_object *>(x), width, height, newwidth, newheight, 1,
                                       1);
}

// What list boxes answer alike: their rows are the data view's row objects ("getrowobject"),
// "selected" and "getcellmenu" may do nothing, and they hear notifications without acting.
void *toolviewer_rowobject(t_object *x, void *row);
void toolviewer_nothing(t_object *x);
t_atom_long toolviewer_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data);

// The methods every list box has: "containersizechange", "newpatcherview", "freepatcherview" and
// "notify" as above.
template <class Box>
void toolviewer_addmethods(t_class *c) {
  toolwindow_addmethods(c, {
                               {"containersizechange", yol_method(toolviewer_containersizechange<Box>)},
                               {"newpatcherview", yol_method(toolviewer_newpatcherview<Box>)},
                               {"freepatcherview", yol_method(toolviewer_freepatcherview<Box>)},
                               {"notify", yol_method(toolviewer_notify)},
                           });
}

// A header's hint: the clue of the window's category named by the column.
void toolviewer_columnclue(const char *category, t_object *col, char **head, char **text, char *ismessage);

#endif
