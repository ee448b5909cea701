// What the Clue window's files share: the window record and the hint it shows.
#ifndef YOL_JPATCHERLIB_TOOLS_CLUE_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_CLUE_INTERNAL_H

#include "clue/cluetable.h"
#include "yol/ext_mess.h"

// The window object (class "jclue", "nobox"): one at most, from jclue_show until it closes.
struct t_jclue {
  t_object header;
  t_object *patcher;  // the window's locked patcher (owned)
  t_object *textbox;  // the comment box of the text
  t_object *headbox;  // the comment box of the headline
  t_object *view;     // the patcher's first view, once the window listens to it
  char listening;     // attached to the view
  char user;          // the kind of the text shown: 1 a user text
};

// The open window, or null.
t_jclue *jclue_window();

// The hint the window shows, or shows when it opens: the headline, the text (valid until the next
// hint) and the user-text flag.
struct t_cluehint {
  const char *head;
  const char *text;
  char user;
};
t_cluehint cluehint_get();

#endif
