// Messages of the application receiver object whose work belongs to parts of the program that are
// not built yet, the reference page generator's, and the menu bar, font and documentation messages
// registered beside them. Each is registered, so that sending it draws no "doesn't understand"; one
// whose part is not built does nothing until its part replaces the empty method here. Below them,
// the messages that are accepted on purpose with no effect at all.
#include <cstdio>
#include <initializer_list>

#include "shell/yolapp_internal.h"
#include "shell/yolapp_modules.h"
#include "yol/ext_atom.h"
#include "yol/ext_qelem.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_fontinfo.h"
#include "yol/jclue.h"

// The reference page generator, when the program links it.
YOL_BEGIN_C
void object_refpage_fromlist(t_object *receiver, t_atom_long argc, t_atom *argv) __attribute__((weak));
void object_refpage_fromfolder(t_object *receiver, t_atom_long mode, t_atom_long merged) __attribute__((weak));
YOL_END_C

namespace {

#define GIMME(name) \
  void *name(Y *, S *, L, t_atom *) { return nullptr; }

// ---- Fonts ----
void *fonts_fontinfo(Y *x, L number, S *name) {  // a font number and name into the font table
  fontinfo_add(x, number, name);
  return nullptr;
}

// ---- Documentation ----
// The windows are made on the main thread: a message from another thread is deferred there.
#define ON_MAIN(fn, sel)                                                                          \
  if (yolapp_defer_to_main(x, yol_method(fn), sel, argc, argv)) return nullptr;

// A "docwindow" on the document, with the style (none: the empty symbol) and the new-window flag.
void docwindow_open(t_symbol *document, t_symbol *style, L newwindow) {
  t_atom av[3];
  atom_setsym(av, document);
  atom_setsym(av + 1, style ? style : gensym(""));
  atom_setlong(av + 2, newwindow);
  object_new_typed(CLASS_NOBOX, gensym("docwindow"), 3, av);
}

// "showdoc" and "opendoc": the document, an optional style; "opendoc" (or "showdoc" with the
// Option key held) asks for a new window.
void *doc_showdoc(Y *x, S *s, L argc, t_atom *argv) {
  ON_MAIN(doc_showdoc, s->s_name);
  const L newwindow = s == gensym("opendoc") || OptionKeyDown() ? 1 : 0;
  if (argc < 1 || !argv) {
    error("yol showdoc needs URL/filename and optional style arg");
    return nullptr;
  }
  docwindow_open(atom_getsym(argv), argc >= 2 ? atom_getsym(argv + 1) : nullptr, newwindow);
  return nullptr;
}

// "openweb": a locked "Web Page" window whose web view fills it.
void *doc_openweb(Y *x, S *s, L argc, t_atom *argv) {
  ON_MAIN(doc_openweb, s->s_name);
  if (argc < 1 || !argv) {
    error("yol showweb needs URL/filename");
    return nullptr;
  }
  t_symbol *url = atom_getsym(argv);
  t_atom *av = nullptr;
  L ac = 0;
  atom_setparse(&ac, &av, "@defrect 50.0 50.0 600.0 700.0 @title \"Web Page\" @bgcolor 1.0 1.0 1.0 1.0 @presentation 0");
  t_dictionary *d = dictionary_new();
  if (d) attr_args_dictionary(d, ac, av);
  if (av) sysmem_freeptr(av);
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  if (!patcher) return nullptr;
  object_attr_setlong(patcher, gensym("locked"), 1);
  newobject_sprintf(patcher, "@yolclass jweb @patching_rect 0.0 0.0 600.0 700.0 @scrollbars 1 @autosize 1 @url %s",
                    url->s_name);
  typedmess(patcher, gensym("vis"), 0, nullptr);
  return nullptr;
}

// The vignette and tutorial pages named after the message: "%s.%s.xml".
void *doc_page(Y *x, S *s, L argc, t_atom *argv) {
  ON_MAIN(doc_page, s->s_name);
  const bool tutorial = s == gensym("yolindex") || s == gensym("vrnindex") || s == gensym("pelindex");
  char name[512];
  std::snprintf(name, sizeof name, "%s.%s.xml", s->s_name, tutorial ? "yoltut" : "yolvig");
  docwindow_open(gensym(name), nullptr, OptionKeyDown() ? 1 : 0);
  return nullptr;
}

#undef ON_MAIN

GIMME(doc_doctesting_pending)             // the version page of the maker's web server

// ---- Reference pages ----
// The generator, once its library is linked in: "refgen" name ... [1] writes the pages of the names
// (a last 1: merged with the hand edits); "ref_generate" mode [merged] those of a folder's objects
// (mode 0 a folder the user chooses, 1 the internal objects, 2 to 4 the extension folders).

void refgen_deferred(Y *x, S *, L argc, t_atom *argv) {
  if (object_refpage_fromlist) object_refpage_fromlist(reinterpret_cast<t_object *>(x), argc, argv);
}
void *yol_refgen(Y *x, S *, L argc, t_atom *argv) {
  if (!yolapp_defer_to_main(x, yol_method(refgen_deferred), "refgen", argc, argv))
    refgen_deferred(x, nullptr, argc, argv);
  return nullptr;
}
void ref_generate_deferred(Y *x, S *, L argc, t_atom *argv) {
  if (!object_refpage_fromfolder || argc < 1 || !argv || atom_gettype(argv) != A_LONG) return;
  object_refpage_fromfolder(reinterpret_cast<t_object *>(x), atom_getlong(argv),
                            argc > 1 ? atom_getlong(argv + 1) : 0);
}
void *yol_ref_generate(Y *x, S *, L argc, t_atom *argv) {
  if (!yolapp_defer_to_main(x, yol_method(ref_generate_deferred), "ref_generate", argc, argv))
    ref_generate_deferred(x, nullptr, argc, argv);
  return nullptr;
}

// ---- The Clue window ----
// Opens it (or brings it up) on the main thread, once the tool windows are linked in.
void showclue_deferred(Y *, S *, L, t_atom *) {
  if (jclue_show) jclue_show();
}
void *yol_showclue(Y *x, S *, L, t_atom *) {
  if (!yolapp_defer_to_main(x, yol_method(showclue_deferred), "showclue", 0, nullptr))
    showclue_deferred(x, nullptr, 0, nullptr);
  return nullptr;
}

// ---- Accepted with no effect ----
// Each answers 0: a handler's answer is what a loaded text file's last line comes to.
void *noeffect(Y *) { return nullptr; }
void *noeffect_long(Y *, L) { return nullptr; }
void *noeffect_long4(Y *, L, L, L, L) { return nullptr; }
void *noeffect_float(Y *, double) { return nullptr; }
void *noeffect_sym(Y *, S *) { return nullptr; }
void *noeffect_symsym(Y *, S *, S *) { return nullptr; }
void *noeffect_direct(Y *) { return nullptr; }
GIMME(noeffect_list)

#undef GIMME

}  // namespace


#define M(fn, sel, ...) class_addmethod(c, yol_method(fn), sel __VA_OPT__(, ) __VA_ARGS__, 0)

YOL_BEGIN_C

void yolapp_addpending(t_class *c) {
  M(yol_hidemenubar, "hidemenubar");
  M(yol_showmenubar, "showmenubar");

  M(yol_favoritefont, "favoritefont", A_SYM);
  M(yol_fontmap, "fontmap", A_SYM, A_SYM);
  M(yol_genericfontmap, "genericfontmap", A_SYM, A_SYM);
  M(yol_savefontmap, "savefontmap", A_SYM, A_SYM);
  M(yol_genericsavefontmap, "genericsavefontmap", A_SYM, A_SYM);
  M(fonts_fontinfo, "fontinfo", A_LONG, A_SYM);

  M(yol_objectfile, "objectfile", A_SYM, A_SYM, A_DEFSYM);

  M(yol_launch_browser, "launch_browser", A_GIMME);
  M(yol_launch_browser, "launchbrowser", A_GIMME);
  M(yol_html_ref, "html_ref", A_GIMME);
  M(yol_html_ref, "htmlref", A_GIMME);
  M(doc_showdoc, "showdoc", A_GIMME);
  M(doc_showdoc, "opendoc", A_GIMME);
  M(doc_openweb, "openweb", A_GIMME);
  for (const char *sel : {"docintro", "docnew", "shortcuts", "keycommands", "yolindex", "vrnindex", "pelindex"})
    M(doc_page, sel, A_GIMME);
  M(doc_doctesting_pending, "doctesting", A_GIMME);
  M(yol_showclue, "showclue", A_GIMME);
  M(yol_refgen, "refgen", A_GIMME);
  M(yol_ref_generate, "ref_generate", A_GIMME);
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
       {"removeallwiretaps", "newfilebrowser", "showdebugger", "showwiretaps", "showmatrixprobe", "install", "newpatcher", "newjpatcher", "newtable", "newtimeline", "template",
        "newfromclipboard", "traceenable", "tracedisable", "tracestep", "tracecontinue", "traceabort", "tracepause",
        "showfloatinspector", "hidefloatinspector", "cascade", "tilehorizontally", "tilevertically", "restoreall",
        "debugpanel", "filepreferences", "defaults", "db.filter", "db.object_addinternal", "db.addobjectmetadata",
        "db.addmetadata", "db.exportmetadata", "db.importmetadata", "db.addezquerytolist", "db.addqueryfiletolist",
        "db.log"})
    M(noeffect_list, sel, A_GIMME);
}

YOL_END_C
