// Shared inside the application receiver object's sources: the handlers, grouped by the file that
// defines them, and the reply of the get-messages.
#ifndef YOL_SHELL_YOLAPP_INTERNAL_H
#define YOL_SHELL_YOLAPP_INTERNAL_H

#include "yol/ext_yolapp.h"

YOL_BEGIN_C

struct _jmenu;
struct _jcommand;

typedef t_yolobject Y;
typedef t_symbol S;
typedef t_atom_long L;

// Answers a get-message: sends "int" or "float" with one atom to the object bound to the symbol;
// nothing when none is bound.
void yolapp_reply_long(S *receiver, L value);
void yolapp_reply_float(S *receiver, double value);

// The user interface and files are the main thread's: off it (the timer thread in overdrive), this
// queues fn with the message's atoms copied for the main thread's next tick and answers 1; on the
// main thread it answers 0 and the caller goes on at once.
t_atom_long yolapp_defer_to_main(Y *x, method fn, const char *selector, L argc, t_atom *argv);

// The pointer hooks of the program's windows (retired.cpp); nothing while none are installed.
void yolapp_pointer_hide(void);
void yolapp_pointer_show(void);
// The caution alert's retired "nocursor" call is installed.
void retired_init(void);

// ---- Lifecycle and diagnostics (yolapp_misc.cpp) ----
// Each answers 0, as every handler does.
void *yol_quit(Y *x, S *s, L argc, t_atom *argv);
void *yol_quitnow(Y *x, S *s, L argc, t_atom *argv);
void *yol_clean(Y *x);
void *yol_debug(Y *x, L n);
void *yol_size(Y *x);
void *yol_counter(Y *x);
void *yol_reset(Y *x);
void *yol_set(Y *x, double ms);
void *yol_goto(Y *x, L month, L day, L year);
void *yol_printsymvalue(Y *x, S *s);
void *yol_takedump(Y *x);
void *yol_printqueue(Y *x);
L yol_within_freeobject(Y *x);
void *yol_setcontext(Y *x, L n);
void *yol_usecontext(Y *x, L n);
void *yol_test2floats(Y *x, double f1, double f2);
void *yol_test3floats(Y *x, double f1, double f2, double f3);
void *yol_test4floats(Y *x, double f1, double f2, double f3, double f4);
void *yol_test5floats(Y *x, double f1, double f2, double f3, double f4, double f5);
void *yol_testdialog(Y *x, S *prompt, S *text);
void *yol_portenforce(Y *x, L unused);
void *yol_hidecursor(Y *x);
void *yol_showcursor(Y *x);
void *yol_movecursor(Y *x, L h, L v);
void *yol_pupdate(Y *x, L h, L v);
void *yol_dspstatus(Y *x, S *s, L argc, t_atom *argv);
void *yol_definejargon(Y *x, S *s, L argc, t_atom *argv);
void *yol_jargon(Y *x, S *s, L argc, t_atom *argv);
void *yol_killjargon(Y *x);
void *yol_makeamp(Y *x, S *s, L argc, t_atom *argv);
void *yol_hidemenubar(Y *x);
void *yol_showmenubar(Y *x);
void *yol_favoritefont(Y *x, S *family);
// 1 and the definition when the jargon dictionary holds the term, else 0 and null.
t_atom_long yolapp_jargon_defined(t_symbol *term, const char **definition);

// ---- Runtime settings (yolapp_settings.cpp) ----
// Each answers 0: a handler's answer is what a loaded text file's last line comes to.
void *yol_preempt(Y *x, L on);
void *yol_checkpreempt(Y *x, S *r);
void *yol_interval(Y *x, double ms);
void *yol_sendinterval(Y *x, S *r);
void *yol_setsleep(Y *x, L v);
void *yol_getsleep(Y *x, S *r);
void *yol_seteventinterval(Y *x, L v);
void *yol_geteventinterval(Y *x, S *r);
void *yol_setslop(Y *x, double v);
void *yol_getslop(Y *x, S *r);
void *yol_setpollthrottle(Y *x, L v);
void *yol_getpollthrottle(Y *x, S *r);
void *yol_setqueuethrottle(Y *x, L v);
void *yol_getqueuethrottle(Y *x, S *r);
void *yol_refreshrate(Y *x, double hz);
void *yol_getrefreshrate(Y *x, S *r);
void *yol_enablerefresh(Y *x, L v);
void *yol_getenablerefresh(Y *x, S *r);
void *yol_refresh(Y *x);
void *yol_system(Y *x, S *s, L argc, t_atom *argv);
void *yol_getsystem(Y *x, S *r);
void *yol_runtime(Y *x, S *s, L argc, t_atom *argv);
void *yol_getruntime(Y *x, S *r);
void *yol_midi(Y *x, S *s, L argc, t_atom *argv);
void *yol_midilist(Y *x);
void *yol_midisetup(Y *x, S *s, L argc, t_atom *argv);
void *yol_autoboxedit_patching(Y *x, L v);
void *yol_autoboxedit_presentation(Y *x, L v);
void *yol_selecttextonclick_patching(Y *x, L v);
void *yol_selecttextonclick_presentation(Y *x, L v);
void *yol_getautoboxedit_patching(Y *x, S *r);
void *yol_getautoboxedit_presentation(Y *x, S *r);
void *yol_getselecttextonclick_patching(Y *x, S *r);
void *yol_getselecttextonclick_presentation(Y *x, S *r);
void *yol_fixwidthratio(Y *x, double v);
void *yol_getfixwidthratio(Y *x, S *r);
void *yol_getimportfontscale(Y *x, S *r);
void *yol_setdefaultpatcherwidth(Y *x, L v);
void *yol_getdefaultpatcherwidth(Y *x, S *r);
void *yol_setdefaultpatcherheight(Y *x, L v);
void *yol_getdefaultpatcherheight(Y *x, S *r);
void *yol_setmirrortoconsole(Y *x, L v);
void *yol_getmirrortoconsole(Y *x, S *r);
void *yol_setdlgtofilepath(Y *x, L v);
void *yol_getsetdlgtofilepath(Y *x, S *r);
void *yol_getenablepathcache(Y *x, S *r);
void *yol_notypeinfo(Y *x, L v);
void *yol_macsmartquotes(Y *x, L v);
void *yol_modifiers(Y *x, L v);
void *yol_bpatcher(Y *x, L v);
void *yol_yolinwmenu(Y *x, L v);
void *yol_optionsdirty(Y *x);
void *yol_resume(Y *x, S *s, L argc, t_atom *argv);
void *yol_open(Y *x, S *s, L argc, t_atom *argv);
void *yol_yolwindow(Y *x, S *s, L argc, t_atom *argv);

// ---- Files, paths and plug-ins (yolapp_files.cpp) ----
void yol_openfile(Y *x, S *name, S *file);
void yol_openfilefront(Y *x, S *name, S *file);
void yol_closefile(Y *x, S *name);
void yol_savefile(Y *x, S *name);
void yol_savefileas(Y *x, S *name, S *file);
void yol_tinge(Y *x, S *s, L argc, t_atom *argv);
void yol_showtinge(Y *x, S *s, L argc, t_atom *argv);
void yol_notify(Y *x, S *sendername, S *msg, void *sender, void *data);
void yol_paths(Y *x);
void yol_externs(Y *x);
void yol_pathtest(Y *x, S *name, L flags);
void yol_fileformat(Y *x, S *s, L argc, t_atom *argv);
void yol_formats(Y *x);
void yol_setdialogpath(Y *x, S *key, S *path);
void yol_dumpxpcolls(Y *x, L v);
void yol_userprefcfminstall(Y *x, L v);
void yol_disablecfmobjects(Y *x, L v);
void yol_definesniffer(Y *x, S *s, L argc, t_atom *argv);
void yol_definekind(Y *x, S *s, L argc, t_atom *argv);
void yol_dumpkinds(Y *x);
void yol_oblist(Y *x, S *category, S *classname, S *unused);
void yol_findertest(Y *x);
void yol_setsearchpath(Y *x, S *s, L argc, t_atom *argv);
void yol_sethelppath(Y *x, S *name);
void yol_sendapppath(Y *x, S *r);

// The old-format plug-in switches kept here when the plug-in support is not linked in.
t_uint8 yolapp_cfm_dontaskuseragain(void);
t_uint8 yolapp_nocfmload(void);

// yol_refreshall handed to the main thread with defer or defer_low (switches.cpp).
void *yol_refreshall_deferred(void *x, S *s, short argc, t_atom *argv);

// ---- Box colours (boxcolor.cpp) and recent files (recent.cpp) ----
// "boxcolor" index red green blue save: 8-bit channels into box colour index (1 to 15).
void *yol_boxcolor(Y *x, L index, L red, L green, L blue, L save);
// "getboxcolor" index receiver: "list" red green blue (8-bit) to the receiver (index 0 to 15).
void *yol_getboxcolor(Y *x, L index, S *receiver);
// "recentfile" type pathname [seconds]: a line of the recent-files file.
void *yol_recentfile(Y *x, S *filetype, S *pathname, L time);
// "openrecent" text id: the entry behind a generated item's id.
void *yol_openrecent(Y *x, S *s, L argc, t_atom *argv);
// "listrecent" (direct): the recent files as generated items of the menu.
void *yol_listrecent(Y *x, struct _jmenu *menu, struct _jcommand *command);

// ---- Registration of the messages whose work belongs elsewhere (yolapp_pending.cpp) ----
void yolapp_addpending(t_class *c);
void yolapp_addnoeffect(t_class *c);

YOL_END_C

#endif
