// The application receiver object: the single instance of the class "yol", bound to the symbol
// "yol" from start-up on. Every message addressed to that name reaches it: the semicolon lines of
// message boxes ("; yol quit"), the lines of executed text files that begin with yol, menu commands
// aimed at the application and direct calls (object_method on gensym("yol")->s_thing).
//
//   yolapp_receiver_init();                 // once, after the kernel base (idempotent)
//   t_object *app = gensym("yol")->s_thing;  // the instance
//   typedmess(app, gensym("setsleep"), 1, &a);
//
// Its class carries the application's messages (each registered, so none draws "doesn't
// understand"), a few state attributes that tool windows observe ("activewindow", the font
// panel's selection, "quitting", "eventinterval"), and later the preference options. Messages
// whose work belongs to a part of the program that is not built yet are accepted and do nothing.
#ifndef YOL_EXT_YOLAPP_H
#define YOL_EXT_YOLAPP_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _yolobject {
  t_object ob;
  t_object *activewindow;         // the active top-level window object, null when none
  t_int32 eventinterval;          // the event-loop timer's period in ms; 2 at creation
  t_symbol *fontpanelfontname;    // the font family last chosen in the font panel
  float fontpanelfontsize;        // the size last chosen there
  t_uint8 fontpanelfontface;      // the face bits last chosen there
  double fontpanelfontcolor[4];   // red, green, blue, alpha (the layout of a t_jrgba)
  t_int32 quitting;               // 1 while a quit request is closing the windows
  void *obex;                     // the extension record (registration, clients, attributes)
} t_yolobject;

// ---- Start-up --------------------------------------------------------------------------------------

// Builds the class, makes the instance, binds it to "yol", registers it in "nobox" under a unique
// name (so that clients can attach to it) and binds "g_yol_newest" to the address of the object
// maker's newest-object variable. A second call does nothing. Main thread, after the kernel base.
void yolapp_receiver_init(void);
// The same step under its historical name; answers 0.
t_atom_long m_obj_init(void);
// The class (built once; later calls answer the same record).
t_class *yol_initclass(void);
// A new instance: eventinterval 2, no active window, everything else 0.
t_yolobject *yol_new(void);
// The instance, or null before yolapp_receiver_init.
t_yolobject *yolapp_receiver(void);

// The main-tick counter: the same value for every call within one main tick, one more in the next.
t_int32 serialno(void);

// ---- Quit ------------------------------------------------------------------------------------------

// The program's quit sequence. "quit" hands it to the main thread (defer) and calls it there;
// "quitnow" calls it at once on the calling thread. Null (the default): quitting does nothing.
typedef void (*t_yolapp_quithook)(void);
void yolapp_setquithook(t_yolapp_quithook fn);
t_yolapp_quithook yolapp_getquithook(void);
// What the deferred "quit" runs: the hook, when one is installed.
void yol_doquit(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- The version word ----------------------------------------------------------------------------

// The application's version word from a version text: four numbers read as "%d . %d . %d b %d"
// (major, minor, revision, build; numbers not present count 0, the build is not used), a revision
// above 9 counting as 0; (major << 8) | (minor << 4) | revision cut to 16 bits, plus 0x4000 in a
// standalone. A null text gives 0x460 (plus 0x4000 in a standalone).
//   "4.6.3b1" -> 0x463, "5.0.12b4" -> 0x500, "4.6" -> 0x460, "4.6.3" standalone -> 0x4463.
short yolapp_versionword(const char *text, t_atom_long standalone);

// ---- Settings the messages keep --------------------------------------------------------------------

extern t_int32 g_yol_sleep;                 // "setsleep" / "getsleep"
extern t_uint8 g_yol_flush;                 // "enablerefresh": 1
extern t_uint8 g_yol_wantpreempt;           // the overdrive option
extern t_uint8 g_yol_optionsdirty;          // options changed since they were saved
extern short g_yol_defaultpatcherwidth;     // 600
extern short g_yol_defaultpatcherheight;    // 400
extern t_uint8 g_yol_autoboxedit_patching;
extern t_uint8 g_yol_autoboxedit_presentation;
extern t_uint8 g_yol_selecttextonclick_patching;
extern t_uint8 g_yol_selecttextonclick_presentation;
extern double g_yol_fixwidthratio;          // 1.0
extern double g_yol_importfontscale;        // 1.0; nothing sets it
extern t_uint8 g_yol_notypeinfo;            // files the kernel creates get no type
extern t_uint8 g_yol_macsmartquotes;
extern t_uint8 g_yol_modpass;
extern t_uint8 g_yol_nostatusitem;
extern t_uint8 g_yol_bpatcher_popup;
extern t_uint8 g_yol_paranoid;              // the binary patcher writer's format byte 3
extern t_int16 g_yol_cursorvisible;         // 1 while the pointer is shown
extern const char *g_pattr_separator;       // "::" ("/" for "osc")

// ---- Global switches --------------------------------------------------------------------------------
//
// Each switch sets the check mark of the menu command of its name (once the menus exist).

// Overdrive: refused (0 answered, nothing changed) when on is nonzero while message tracing is
// on; otherwise tells the scheduler, then stores the state and the option, and checks "overdrive".
t_atom_long yol_overdrive(t_object *x, t_atom_long on);

// Snap to grid ("snaptogrid"): a new value is stored (all 32 bits) and every patcher of the open
// windows, subpatchers included, hears "snaptogrid_notify" once; the same value does nothing. 0.
extern t_int32 g_yol_snaptogrid;
t_atom_long yol_snaptogrid(t_yolobject *x, t_atom_long on);

// The one-byte switches: the low byte of the value stored in the flag (the flag of the option of
// the same name where there is one), the command of the same name checked. They do not call an
// option's notifier. 0.
extern t_uint8 g_yol_usefinder;        // "newobjectlist": 1
extern t_uint8 g_yol_extendedpreview;  // "extendedfilepreview": 0
t_atom_long yol_allwindowsactive(t_yolobject *x, t_atom_long value);
t_atom_long yol_newobjectlist(t_yolobject *x, t_atom_long value);
t_atom_long yol_autofixwidth(t_yolobject *x, t_atom_long value);
t_atom_long yol_segpatchcords(t_yolobject *x, t_atom_long value);
t_atom_long yol_assistance(t_yolobject *x, t_atom_long value);
t_atom_long yol_floatdisplaycorrection(t_yolobject *x, t_atom_long value);
t_atom_long yol_yolatstartup(t_yolobject *x, t_atom_long value);
t_atom_long yol_helpinlockedpatchers(t_yolobject *x, t_atom_long value);
t_atom_long yol_extendedfilepreview(t_yolobject *x, t_atom_long value);
t_atom_long yol_savedialogshowsfilelocation(t_yolobject *x, t_atom_long value);

// Overdrive enable and resume enable: a menubar object that is on clears them as its own flags
// say; 1 otherwise.
extern t_uint8 g_yol_enableoverdrive;
extern t_uint8 g_yol_enableresume;

// Probing: the command "probeenable" shown inverted while on, the low byte stored in the flag of
// the option "probeenable". The two others switch it on and off and answer 0.
void probe_enable(t_atom_long on);
t_atom_long yol_probeenable(void);
t_atom_long yol_probedisable(void);

// Sends "refresh" to every top-level window object, from the last to the first (main thread).
void yol_refreshall(void);

// The separator of hierarchical parameter names ("getpattr_separator").
const char *yol_getpattr_separator(t_yolobject *x);
// Sets it: "/" for the symbol "osc", "::" for any other symbol or none.
void yol_pattr_separator(t_yolobject *x, t_symbol *s);
void yol_setparanoid(t_yolobject *x, t_atom_long v);
void yol_getparanoid(t_yolobject *x, t_symbol *receiver);

// The setter of "activewindow": stores the object of the first atom. 0.
t_yol_err yol_attr_setactivewindow(t_yolobject *x, t_object *attr, t_atom_long argc, t_atom *argv);

YOL_END_C

#endif
