// URLs and documents handed to the desktop: the URL-encoding rules of the program and the launcher
// that the application messages "launch_browser" and "html_ref" use.
//
//   char url[3 * 64 + 1];
//   yol_urlencode("a b#c", url);                       // "a%20b%23c"
//   yol_localpath2url("Disk:Folder:file name", url);   // "file:///Disk/Folder/file%20name"
#ifndef YOL_EXT_YOLWEB_H
#define YOL_EXT_YOLWEB_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Character classes of URL encoding, 1 or 0: delimiters # < >; unsafe % ( ) [ \ ] ^ { | } ~;
// encodable: a byte below 32 or above 126, the space, and every delimiter or unsafe character.
t_atom_long URLUtils_IsDelimiterChar(unsigned char c);
t_atom_long URLUtils_IsUnsafeChar(unsigned char c);
t_atom_long URLUtils_IsEncodableChar(unsigned char c);
// The source with each encodable byte written as % and two upper-case hex digits, terminated; the
// destination holds three bytes per source byte plus one. 0, or -1 for a null pointer.
short yol_urlencode(const char *source, char *destination);
// A "file:///" URL for a colon-separated path: ":" becomes "/", "/" becomes %2F, encodable bytes
// their escapes. Room as above plus 8 bytes. 0, or -1 for a null pointer.
short yol_localpath2url(const char *path, char *url);

// Hands a URL, or a file by its native path, to the desktop's handler for it (xdg-open, given the
// text as its one argument, through no shell, not waited for): 0 once it started, -1 when it
// cannot start (no xdg-open).
t_atom_long yolweb_desktopopen(const char *target);
// What "launch_browser" and "html_ref" open with: 0, or an error code. Tests install their own;
// null puts yolweb_desktopopen back.
typedef t_atom_long (*t_yolweb_launcher)(const char *target);
void yolweb_setlauncher(t_yolweb_launcher fn);

// The workers of "launch_browser" and "html_ref" (main thread).
void yol_dolaunch_browser(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void yol_dohtml_ref(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);

YOL_END_C

#endif
