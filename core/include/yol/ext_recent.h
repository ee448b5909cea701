// Recent files: the list behind the recent-files submenu. The loader and the windows report each
// file opened or saved; the recorder keeps none of them, so the list stays empty, the submenu shows
// no file and "openrecent" finds nothing. "recentitems.txt" of the preferences folder is read at the
// first listing and never written.
#ifndef YOL_EXT_RECENT_H
#define YOL_EXT_RECENT_H

#include "yol/ext_filetype.h"

YOL_BEGIN_C

struct _jmenu;
struct _jcommand;

// An entry of the list.
typedef struct _recententry {
  t_symbol *re_name;      // file name
  short re_path;          // its folder's path id
  t_fourcc re_type;       // its file type
  t_uint32 re_time;       // when it was used, seconds of the system clock
  t_atom_long re_itemid;  // the command id of its menu item, set when listed
} t_recententry;

// A file opened or saved (flags 0). 0.
t_atom_long recent_add(const char *filename, short path, t_fourcc filetype, t_atom_long flags);
// Fills the command's generated items of the menu, one per entry (the first call reads the list
// file first).
void recent_enumerate(struct _jmenu *menu, struct _jcommand *command);
// The entry listed under the command id, or null.
t_recententry *recent_fromcmd(t_atom_long id);
// Shutdown: nothing to save.
void recent_save(void);
// The loader reports the files it opens here (the receiver's set-up).
void recent_init(void);

YOL_END_C

#endif
