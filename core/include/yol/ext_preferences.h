// Preferences: the application's preferences folder, text preference files of messages, the
// options (attributes of the application receiver object "yol") and the JSON preferences file.
//
// Every file the application keeps for the user lives in its preferences folder, "yolapp Folder"
// inside the user's preferences folder ($XDG_CONFIG_HOME, else ~/.config).
//
//   t_binbuf *b = textpreferences_open();
//   textpreferences_add(b, "slllll", gensym("boxcolor"), 1, 204, 156, 97, 0);
//   textpreferences_close(b, "yolboxcolors.txt", folder);   // "yol boxcolor 1 204 156 97 0;\r"
//   textpreferences_read("yolboxcolors.txt", 0, 0);          // evaluates the file's messages
//
// An option is an attribute of "yol" whose own attributes give its "category", "label", "style"
// (and "enumvals"), "invisible" and the "save" mark; the saved options go to
// "yolpreferences.yolpref" at shutdown and come back at the next start.
//
//   preferences_getlong("export_dpi");        // 72
//   preferences_setsym("default_fontname", gensym("Courier"));
#ifndef YOL_EXT_PREFERENCES_H
#define YOL_EXT_PREFERENCES_H

#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"

YOL_BEGIN_C

// ---- Preference folders ----------------------------------------------------------------------------

// The folder "<name> Folder" (an empty or null name: the application's, "yolapp") inside the
// user's preferences folder, which must exist. With create set a missing folder is made. 0 with
// *pathout set; the lookup's or the creation's error otherwise.
t_yol_err preferences_path(const char *name, short create, short *pathout);
// The folder name inside path: 0 with *pathout set when it exists; -1 when it does not and create
// is 0; otherwise the result of making it (0 with *pathout set).
t_yol_err preferences_subpath(const char *name, short path, short create, short *pathout);

// ---- Text preference files -------------------------------------------------------------------------
//
// A buffer collects messages, each ended by a semicolon. The calls that add one take a format of
// one letter per value, the values following: "l" a long, "f" a float (passed as a double), "s" a
// symbol, "o" an object; other letters add nothing and take no value. At most 32 values a message.

t_binbuf *textpreferences_open(void);
// "yol" and the values.
void textpreferences_add(t_binbuf *buffer, const char *format, ...);
// "yol", "setoption" and the values.
void textpreferences_addoption(t_binbuf *buffer, const char *format, ...);
// The values alone; the first names the receiver.
void textpreferences_addraw(t_binbuf *buffer, const char *format, ...);
// "yol", the symbol name, then a, b, c and d.
void textpreferences_addrect(t_binbuf *buffer, const char *name, t_atom_long a, t_atom_long b, t_atom_long c,
                             t_atom_long d);
// The buffer's text (one line a message: atoms separated by single spaces, the semicolon right after
// the last, a carriage return) in a new handle the caller owns, its length in *sizeout; the buffer
// is freed. 0.
t_yol_err textpreferences_closetohandle(t_binbuf *buffer, t_handle *handleout, t_atom_long *sizeout);
// Writes the buffer's text as the file (type "TEXT") in path and frees the buffer. The new file
// takes the old one's place only once it is complete: 0, or the first error of creating, writing,
// flushing or replacing, the old file then left as it was.
t_yol_err textpreferences_close(t_binbuf *buffer, const char *filename, short path);
// Evaluates the messages of the file in the preferences folder, each sent to the object bound to
// its first word, with that folder as the default folder. path other than 0: nothing read, 0. A
// missing folder that cannot be made or a missing file: with flags 0 the error (-1 for the file),
// else textpreferences_default(flags). 0 when the file was evaluated.
t_yol_err textpreferences_read(const char *filename, short path, t_atom_long flags);
// Kept for older callers: posts that it is no longer supported. -1.
t_yol_err textpreferences_default(t_atom_long flags);

// ---- Options -----------------------------------------------------------------------------------------

// Bits of the definition calls' flags: 1 hides the option from the inspector ("invisible" 1);
// 2 leaves it out of the preferences file (no "save" mark).
enum { PREFERENCES_INVISIBLE = 1, PREFERENCES_NOSAVE = 2 };

// Called after each set of a flag option: its attribute and the stored byte, read as signed.
typedef void (*t_preferences_notifier)(t_object *attr, t_atom_long value);

// An option of the class: the attribute name of the type named by type ("char", "long", "float32",
// "float64", "symbol", "atom") with attrflags, getter and setter (null: it keeps its value in its
// own storage), then its "category", "label" (quoted by mayquote), "style" (null: none of that own
// attribute), "invisible" and "save" by flags. The attribute.
t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                   const char *style, const char *category, t_atom_long attrflags,
                                   method getter, method setter, t_atom_long flags);
// A flag option of the class: type "char", style "onoff"; with a flag address its value is that
// byte ("optionpointer"), and the notifier (when given) hears each set. The attribute.
t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                         const char *category, void *flagaddress,
                                         t_preferences_notifier notifier, t_atom_long flags);
// The same as instance attributes of "yol". An existing attribute of that name (a placeholder the
// preferences file made, or an earlier definition) keeps its type and flags and gets the own
// attributes; a setter given is first called with its current value (when it has one) and then
// replaces its setter; a getter given replaces its getter. Null before "yol" exists.
t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                             const char *category, t_atom_long attrflags, method getter, method setter,
                             t_atom_long flags);
t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                   void *flagaddress, t_preferences_notifier notifier, t_atom_long flags);
// The built-in options and the inspector's methods of the class "yol" (its registration).
void preferences_yolclass(t_class *c);
// The defaults of the options that have no bound value: "default_fontname" Arial,
// "default_fontsize" 12, "system_fontname" Arial, "fallback_fontname" empty, "export_dpi" 72,
// "twobytesourcemode" Autodetect.
void preferences_defaults(void);

// The option's value, read or set through its getter or setter; what the attribute calls answer for
// a name "yol" does not have (0, null, an error).
t_symbol *preferences_getsym(const char *name);
t_yol_err preferences_setsym(const char *name, t_symbol *value);
t_atom_long preferences_getlong(const char *name);
t_yol_err preferences_setlong(const char *name, t_atom_long value);
double preferences_getfloat(const char *name);
t_yol_err preferences_setfloat(const char *name, double value);
char preferences_getchar(const char *name);
t_yol_err preferences_setchar(const char *name, char value);
// The getter's convention: atoms the call allocates belong to the caller (sysmem_freeptr).
t_yol_err preferences_getatoms(const char *name, t_atom_long *argc, t_atom **argv);
t_yol_err preferences_setatoms(const char *name, t_atom_long argc, t_atom *argv);

// Adds to the attribute attrname of the object (or the class) an own attribute ownname of type
// "pointer" holding pointer. 0; -1 when the attribute is missing.
t_yol_err object_attr_addattr_pointer(t_object *x, const char *attrname, const char *ownname, void *pointer);
t_yol_err class_attr_addattr_pointer(t_class *c, const char *attrname, const char *ownname, void *pointer);
// The text itself when it has no space or is already in double quotes; otherwise the text in double
// quotes, kept until the next call on this thread.
const char *mayquote(const char *text);

// The flags behind the built-in flag options (one byte each), read by the parts the options name.
extern t_uint8 g_yol_activelock;              // "allwindowsactive": 0
extern t_uint8 g_yol_autowidth;               // "autofixwidth": 1
extern t_uint8 g_yol_straight;                // "segpatchcords": 0
extern t_uint8 g_yol_assist;                  // "assistance": 1
extern t_uint8 g_yol_layoutbubbles;           // "layoutbubbles": 1
extern t_uint8 g_filebrowser_startupwind;     // "filebrowseratstartup": 0
extern t_uint8 g_yol_helpinlocked;            // "helpinlockedpatchers": 0
extern t_uint8 g_yol_autocompletion;          // "autocompletion": 1
extern t_uint8 g_yol_probe_enable;            // "probeenable": 0
extern t_uint8 g_yol_gridsnap_default;        // "gridsnapdefault": 0
extern t_uint8 g_yol_gridshow_default;        // "gridshowdefault": 0
extern t_uint8 g_yol_polite_autocompletion;   // "politeautocompletion": 0
extern t_uint8 g_yol_savewatchpoints;         // "savewatchpoints": 0
extern t_uint8 g_yol_disable_schedstop;       // "disableschedstop": 0
extern t_uint8 g_yol_fontinfo_checkencoding;  // "checkencoding": 1
extern t_uint8 g_yol_fixwidth_onfontchange;   // "fixwidthonfontchange": 1

// ---- The preferences file ----------------------------------------------------------------------------

enum {
  PREFERENCES_SAVE_ALL = 1,     // every attribute, "save" mark or not
  PREFERENCES_SAVE_CHANGED = 2  // not the attributes equal to the class prototype's value
};

// Start-up: reads "yolpreferences.yolpref" into the options of "yol" (an entry no option has
// becomes a placeholder); when it cannot be read, the defaults again. 0, or the folder's error.
t_yol_err preferences_startup(void);
// Shutdown: writes every saved option to the file and forgets what was read. 0, or the folder's
// error.
t_yol_err preferences_shutdown(void);
// Reads the JSON file and sets the object's attributes from the dictionary under key: 0 with the
// whole dictionary in *rootout (the caller's) and the entry in *subout (the whole one's); -1.
t_yol_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                              t_dictionary **rootout, t_dictionary **subout);
// Writes the object's attributes under key as the JSON file (type "JSON", line feeds) in path,
// replacing an older file only once complete. A file that could not be restored from is first kept
// beside itself as "<name>.unreadable". 0, or the error (posted "error %d writing %s").
t_yol_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path,
                               t_atom_long options);
// The same text in a new handle the caller owns. 0.
t_yol_err preferences_savetohandle(t_object *x, t_symbol *key, t_handle *handleout, t_atom_long options);
// The value the file read at start-up holds under key (not the option's value now): one value as
// its atom, several as an atom array object. 0; -1 when missing, when no file was read, after
// shutdown.
t_yol_err preferences_getatomforkey(t_symbol *key, t_atom *atomout);
// A dictionary as a JSON file in the preferences folder (made when missing): the folder's error or
// the write's result.
t_yol_err preferences_writedictionary(t_dictionary *d, const char *filename);
// A JSON file of the preferences folder as a new dictionary the caller owns.
t_yol_err preferences_readdictionary(const char *filename, t_dictionary **dout);

YOL_END_C

#endif
