// Handlers of the application receiver object whose modules live in files of their own: the
// object-name table, the font-name map and the web and reference-page messages. Each answers a
// value, as every handler of the receiver does.
#ifndef YOL_SHELL_YOLAPP_MODULES_H
#define YOL_SHELL_YOLAPP_MODULES_H

#include "yol/ext_yolapp.h"

YOL_BEGIN_C

// "objectfile" object-name file-name [help-name] (nametab.cpp).
void *yol_objectfile(t_yolobject *x, t_symbol *objectname, t_symbol *filename, t_symbol *helpname);

// "fontmap", "genericfontmap", "savefontmap", "genericsavefontmap" name-to-replace name-to-use
// (fontmap.cpp).
void *yol_fontmap(t_yolobject *x, t_symbol *from, t_symbol *to);
void *yol_genericfontmap(t_yolobject *x, t_symbol *from, t_symbol *to);
void *yol_savefontmap(t_yolobject *x, t_symbol *from, t_symbol *to);
void *yol_genericsavefontmap(t_yolobject *x, t_symbol *from, t_symbol *to);

// "launch_browser" / "launchbrowser" URL and "html_ref" / "htmlref" name: handed to the main
// thread (yolapp_web.cpp).
void *yol_launch_browser(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *yol_html_ref(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv);

YOL_END_C

#endif
