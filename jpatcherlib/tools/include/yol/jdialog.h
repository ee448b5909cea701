// The modal text dialogs: a one-line question with "Cancel" and "OK" (jdialog_showtext, which
// plug-ins reach through the API framework too) and the text editor window over a box
// (jdialog_boxeditorwindow). Both run a modal loop on the main thread and return when the user
// closes them; without a display they answer cancel at once.
//
//   char *text = nullptr;
//   if (jdialog_showtext("Settings Filename", "untitled", 0, &text) == 1) use(text);  // until the next call
//   char *script = nullptr;
//   if (jdialog_boxeditorwindow(box, nullptr, "Script", current, 1, &script) == 0) sysmem_freeptr(script);
#ifndef YOL_JDIALOG_H
#define YOL_JDIALOG_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// 1 when closed with "OK": *result then points at the entered text (UTF-8), which the dialog keeps
// in one process-wide string until its next call. 0 when closed with "Cancel" (or Escape, whatever
// was typed): *result is null. reserved is not read; callers pass 0.
t_int32 jdialog_showtext(const char *prompt, const char *text, t_atom_long reserved, char **result);

// Edits a text that belongs to the box in a modal editor window below and right of the box's
// component in the view (none: the first view of the box's patcher). Bit 1 of flags: Return
// confirms instead of starting a new line. 0 when closed with "OK": a non-null result then gets a
// new memory block with the edited text (zero-terminated UTF-8) that the caller frees. -1 when
// cancelled, or at once when there is no display, no view, or no component of the box in it.
t_atom_long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *heading, const char *text,
                                    t_atom_long flags, char **result);

YOL_END_C

#endif
