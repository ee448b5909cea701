// Calls of the older plug-in interface that this system keeps so that such plug-ins load and run:
// the cursor calls, offscreen drawing, hiliting, the inspector and the application builder. Most
// post one line saying they are not supported (every time they are called), some do nothing, and
// movecursor moves the pointer.
//
//   wind_setcursor(7);                        // posts "blankcursor: not supported"
//   movecursor((300 << 16) | (t_uint16)-5);   // the pointer to x = -5, y = 300
//
// The pointer itself belongs to the program's windows: it installs its hooks with
// yolapp_setpointerhooks; until then (and without a display) nothing moves or hides.
#ifndef YOL_EXT_RETIRED_H
#define YOL_EXT_RETIRED_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// What the program's windows do with the pointer. Main thread. Any entry may be null.
typedef struct _yolapp_pointerhooks {
  void (*hide)(void);                          // every window shows no pointer
  void (*show)(void);                          // every window shows its pointer again
  void (*move)(t_atom_long h, t_atom_long v);  // to the global screen point (h, v)
} t_yolapp_pointerhooks;
// Installs a copy of the hooks; null removes them.
void yolapp_setpointerhooks(const t_yolapp_pointerhooks *hooks);

// Cursor number 1 to 10 calls the cursor call of that number (arrow, wait, edit, hand, cross,
// pencil, blank, four-way grow, two-way grow, diagonal grow); any other number does nothing.
void wind_setcursor(short which);
void arrowcursor(void);
void waitcursor(void);
void editcursor(void);
void handcursor(void);
void crosscursor(void);
void pencilcursor(void);
void blankcursor(void);
void fourgrowcursor(void);
void twogrowcursor(void);
void diaggrowcursor(void);
void nocursor(void);  // the caution alert calls it before it shows

// The pointer to a global screen point packed as vertical << 16 | horizontal (each signed 16-bit).
void movecursor(t_int32 point);
// The packed point of (h, v): v * 65536 + (h modulo 65536).
t_int32 movecursor_pack(t_atom_long h, t_atom_long v);

void plug_setloopfun(void *fn);
// There are no offscreen graphics worlds here: copies nothing and answers null.
void *CopyFromGWorld(void *gworld, void *port);
void GWorldFromPict(void *picture);
void drawstr(void *text);
void hilite_clearall(void *unused);
void hilite_settarget(void *unused);
void notify_free(t_object *x);
// Posts "inspector_open() no longer supported" naming the caller; the other arguments are not read.
void inspector_open(t_object *caller, void *unused1, void *unused2);
void appbuilder_register(t_symbol *name, method fn);
void appbuilder_keyword(t_symbol *keyword, t_symbol *value);

YOL_END_C

#endif
