// The program's file dialogs: the open, save and choose-folder dialogs that the kernel asks of its
// dialog runner (files/dialog_internal.h), shown as the toolkit's file browser in a window of
// ours and run modally through jmodal_run. The request's own calls decide which items an open
// dialog shows and rewrite the save dialog's name when the user picks another kind.
//
//   jfiledialog_install();  // at start-up: the runner, only with a display
#ifndef YOL_JFILEDIALOG_H
#define YOL_JFILEDIALOG_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

struct _filedialog_request;
struct _filedialog_reply;

// Installs jfiledialog_run as the kernel's dialog runner when the program has a display (without
// one no runner is installed and every dialog answers cancel). Main thread.
void jfiledialog_install(void);

// Runs one dialog modally: 0 when the user confirmed (reply filled), 1 when cancelled (Cancel,
// Escape, the window's close button), and 1 at once without a display.
t_atom_long jfiledialog_run(const struct _filedialog_request *request, struct _filedialog_reply *reply);

YOL_END_C

#endif
