// The About window ("sysabout", one object for the program): its patcher, built from attribute text
// when the About command first shows it (at the centre of the first display's work area, 570 x 486,
// locked, with no zoom, minimise or grow control), shows the version at its top left and the picture
// "yol5about.png" over the whole window when the search path has it. Closing the window frees the
// patcher; the next show builds it again. Main thread.
#ifndef YOL_APP_SYSABOUT_H
#define YOL_APP_SYSABOUT_H

#include <cstddef>

#include "yol/ext_obj.h"
#include "yol/jpatcher_api.h"

YOL_BEGIN_C

typedef struct _sysabout {
  t_object ob;
  t_jpatcher *patcher;  // null while there is none
} t_sysabout;

enum { SYSABOUT_VERSION_SIZE = 264 };

t_yol_err sysabout_initclass(void);
t_sysabout *sysabout_new(void);
void sysabout_free(t_sysabout *x);
// Opens the About window (the argument is not read), making the object and its patcher as needed.
void sysabout_show(t_atom_long show);
// The one About object, null before the first show.
t_sysabout *sysabout_get(void);
// "Version " and the program's version, or the empty text when it has none (SYSABOUT_VERSION_SIZE bytes).
void sysabout_getversion(char *out);
// The patcher's attribute text for a display's work area.
void sysabout_attrtext(const t_rect *work, char *out, size_t size);
void sysabout_makepatcher(t_sysabout *x);
// Where the start-up folders' lines go; nothing shows them.
void sysabout_post(const char *fmt, ...);

YOL_END_C

#endif
