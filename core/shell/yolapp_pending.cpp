// Messages of the application receiver object whose work belongs to parts of the program that are
// not built yet (windows and views, menus and commands, fonts, documentation). Each is
// registered, so that sending it draws no "doesn't understand", and does nothing until its part
// replaces the empty method here. Below them, the messages that are accepted on purpose with no
// effect at all.
#include <initializer_list>

#include "shell/yolapp_internal.h"
#include "shell/yolapp_modules.h"
#include "yol/ext_qelem.h"
#include "yol/ext_class.h"
#include "yol/ext_fontinfo.h"

namespace {

#define GIMME(name) \
  void name(Y *, S *, L, t_atom *) {}
#define GIMMEBACK(name) \
  t_yol_err name(Y *, S *, L, t_atom *, t_atom *) { return 0; }
#define DIRECT(name) \
  void *name(Y *) { return nullptr; }

// ---- The windows and views ----
void windows_hidemenubar_pending(Y *) {}  // ToggleMenuBar 0
void windows_showmenubar_pending(Y *) {}  // ToggleMenuBar 1
GIMME(windows_newtext_pending)            // a text editor window with the next untitled name
GIMME(windows_about_pending)              // the About box
GIMME(windows_openastext_pending)         // the open dialog, then the file as text
GIMME(windows_preferences_pending)        // the inspector on this object
GIMME(windows_hidesubs_pending)           // hides subpatcher windows: changes nothing
GIMMEBACK(windows_window_pending)         // the window behind a menu item id, to the front
GIMME(windows_closeall_pending)           // closes every window, close-box ones first
GIMME(windows_minimizeall_pending)        // minimises every window
GIMME(windows_bringalltofront_pending)    // the application to the front
DIRECT(windows_listwindows_pending)       // fills the window menu

// ---- Menus, commands and toolbars ----
GIMME(menus_editor_pending)               // the preference editor behind a menu item id
GIMMEBACK(menus_extra_pending)            // the extras patcher behind a menu item id
GIMME(menus_shortcut_pending)             // an entry of the keyboard shortcut list
GIMME(menus_definecommand_pending)        // a patcher key command
GIMMEBACK(menus_lookupcommand_pending)    // looks a patcher key command up
DIRECT(menus_updatecommand_pending)       // the menu-state protocol of the commands
DIRECT(menus_updatemenu_pending)          // menu update before a native menu opens
DIRECT(menus_listtemplates_pending)       // generated menu items
DIRECT(menus_listcolors_pending)
DIRECT(menus_listeditors_pending)
DIRECT(menus_listextras_pending)
DIRECT(menus_listclippings_pending)
GIMME(menus_setoption_pending)  // one named global option

// ---- Fonts ----
void fonts_favoritefont_pending(Y *, S *) {}         // a favourite of the font panel

// ---- Documentation ----
GIMME(doc_showdoc_pending)                // the documentation window on a page
GIMME(doc_openweb_pending)                // a web-view window
GIMME(doc_page_pending)                   // "%s.%s.xml" pages of the vignettes and tutorials
GIMME(doc_doctesting_pending)             // the version page of the maker's web server

// ---- Accepted with no effect ----
void noeffect(Y *) {}
void noeffect_long(Y *, L) {}
void noeffect_long4(Y *, L, L, L, L) {}
void noeffect_float(Y *, double) {}
void noeffect_sym(Y *, S *) {}
void noeffect_symsym(Y *, S *, S *) {}
void *noeffect_direct(Y *) { return nullptr; }
GIMME(noeffect_list)

#undef GIMME
#undef GIMMEBACK
#undef DIRECT

}  // namespace


#define M(fn, sel, ...) class_addmethod(c, yol_method(fn), sel __VA_OPT__(, ) __VA_ARGS__, 0)

YOL_BEGIN_C

void yolapp_addpending(t_class *c) {
  M(windows_hidemenubar_pending, "hidemenubar");
  M(windows_showmenubar_pending, "showmenubar");
  M(windows_newtext_pending, "newtext", A_GIMME);
  M(windows_newtext_pending, "runtime_newtext", A_GIMME);
  M(windows_about_pending, "about", A_GIMME);
  M(windows_openastext_pending, "openastext", A_GIMME);
  M(windows_preferences_pending, "preferences", A_GIMME);
  M(windows_hidesubs_pending, "hidesubs", A_GIMME);
  M(windows_window_pending, "window", A_GIMMEBACK);
  M(windows_closeall_pending, "closeall", A_GIMME);
  M(windows_minimizeall_pending, "minimizeall", A_GIMME);
  M(windows_bringalltofront_pending, "bringalltofront", A_GIMME);
  M(windows_listwindows_pending, "listwindows", A_CANT);

  M(menus_editor_pending, "editor", A_GIMME);
  M(menus_extra_pending, "extra", A_GIMMEBACK);
  M(menus_shortcut_pending, "shortcut", A_GIMME);
  M(menus_definecommand_pending, "definecommand", A_GIMME);
  M(menus_lookupcommand_pending, "lookupcommand", A_GIMMEBACK);
  M(menus_updatecommand_pending, "updatecommand", A_CANT);
  M(menus_updatemenu_pending, "updatemenu", A_CANT);
  M(menus_listtemplates_pending, "listtemplates", A_CANT);
  M(menus_listcolors_pending, "listcolors", A_CANT);
  M(menus_listeditors_pending, "listeditors", A_CANT);
  M(menus_listextras_pending, "listextras", A_CANT);
  M(menus_listclippings_pending, "listclippings", A_CANT);
  M(menus_setoption_pending, "setoption", A_GIMME);

  M(fonts_favoritefont_pending, "favoritefont", A_SYM);
  M(yol_fontmap, "fontmap", A_SYM, A_SYM);
  M(yol_genericfontmap, "genericfontmap", A_SYM, A_SYM);
  M(yol_savefontmap, "savefontmap", A_SYM, A_SYM);
  M(yol_genericsavefontmap, "genericsavefontmap", A_SYM, A_SYM);
  M(fontinfo_add, "fontinfo", A_LONG, A_SYM);

  M(yol_objectfile, "objectfile", A_SYM, A_SYM, A_DEFSYM);

  M(yol_launch_browser, "launch_browser", A_GIMME);
  M(yol_launch_browser, "launchbrowser", A_GIMME);
  M(yol_html_ref, "html_ref", A_GIMME);
  M(yol_html_ref, "htmlref", A_GIMME);
  M(doc_showdoc_pending, "showdoc", A_GIMME);
  M(doc_showdoc_pending, "opendoc", A_GIMME);
  M(doc_openweb_pending, "openweb", A_GIMME);
  for (const char *sel : {"docintro", "docnew", "shortcuts", "keycommands", "yolindex", "vrnindex", "pelindex"})
    M(doc_page_pending, sel, A_GIMME);
  M(doc_doctesting_pending, "doctesting", A_GIMME);
}

void yolapp_addnoeffect(t_class *c) {
  for (const char *sel : {"v2", "start", "enabledspstatus", "flange", "printthreads", "db.flushorphans", "db.reset",
                          "db.update"})
    M(noeffect, sel);
  for (const char *sel : {"int", "write", "granularity", "setfloatyolwindow", "enablepathcache", "traceautostep",
                          "db.disable"})
    M(noeffect_long, sel, A_LONG);
  M(noeffect_long, "stop", A_DEFLONG);
  for (const char *sel : {"setyolwindowsize", "setfinderwindowsize", "setcollwindowsize"})
    M(noeffect_long4, sel, A_LONG, A_LONG, A_LONG, A_LONG);
  M(noeffect_float, "importfontscale", A_FLOAT);
  for (const char *sel : {"getfloatyolwindow", "fontinfomake", "fontinfomakecode", "db.object_typed"})
    M(noeffect_sym, sel, A_SYM);
  M(noeffect_sym, "setactionpath", A_DEFSYM);
  M(noeffect_symsym, "buildcollective", A_SYM, A_DEFSYM);
  M(noeffect_direct, "listskinfiles", A_CANT);
  M(noeffect_direct, "listfonts", A_CANT);
  for (const char *sel :
       {"removeallwiretaps", "newfilebrowser", "showdebugger", "showwiretaps", "showmatrixprobe", "showclue", "refgen",
        "ref_generate", "install", "newpatcher", "newjpatcher", "newtable", "newtimeline", "template",
        "newfromclipboard", "traceenable", "tracedisable", "tracestep", "tracecontinue", "traceabort", "tracepause",
        "showfloatinspector", "hidefloatinspector", "cascade", "tilehorizontally", "tilevertically", "restoreall",
        "debugpanel", "filepreferences", "defaults", "db.filter", "db.object_addinternal", "db.addobjectmetadata",
        "db.addmetadata", "db.exportmetadata", "db.importmetadata", "db.addezquerytolist", "db.addqueryfiletolist",
        "db.log"})
    M(noeffect_list, sel, A_GIMME);
}

YOL_END_C
