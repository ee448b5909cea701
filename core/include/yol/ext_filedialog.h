// File dialogs: choosing a file to open, a name and folder to save under, or a folder; and the
// remembered dialog folders.
//
//   char name[YOL_FILENAME_CHARS] = "untitled.json";
//   short path;
//   t_fourcc type;
//   t_fourcc types[6];
//   short count;
//   typelist_make(types, TYPELIST_PATCHERS, &count);
//   if (saveasdialog_extended(name, &path, &type, types, count) == 0) ...  // confirmed
//
// The dialogs are modal and run on the main thread. Without a display (no dialog runner installed
// by the user interface) every dialog answers cancel and leaves its out arguments as they were.
//
// The dialog key is a four-character code handed to every open and save dialog: the dialog
// remembers the last folder of each key separately. The remembered dialog folders (one folder per
// key) are read from "yoldialogpaths.txt" in the application's preferences folder at start-up and
// written back at shutdown.
#ifndef YOL_EXT_FILEDIALOG_H
#define YOL_EXT_FILEDIALOG_H

#include "yol/ext_filetype.h"

YOL_BEGIN_C

// Bits of typelist_make.
enum {
  TYPELIST_PATCHERS = 1,     // 'JSON', 'yolb', 'TEXT'
  TYPELIST_PLUGINS = 2,      // 'iLaX', 'iLaF'
  TYPELIST_COLLECTIVES = 4,  // 'yl@c'
  TYPELIST_MAXTYPES = 6      // room a type list for typelist_make needs
};

// The most suffixes an open or save dialog collects from its type list.
enum { FILEDIALOG_MAXSUFFIXES = 128 };

// ---- Dialogs (exported) --------------------------------------------------------------------------

// The open-file dialog filtered by the type list (count 0: every file). 0 and the chosen file's name
// (YOL_FILENAME_CHARS bytes), folder id and type; -1 when cancelled.
short open_dialog(char *name_out, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                  short numtypes);
// The save dialog: name_inout holds the default name (YOL_FILENAME_CHARS bytes) and receives the
// chosen one. With several types the user picks a kind; *type_out is the chosen type. 0 when
// confirmed, 1 when cancelled. *type_out is set to the preselected type (0: none) before the dialog
// runs.
short saveasdialog_extended(char *name_inout, short *path_out, t_fourcc *type_out,
                            const t_fourcc *typelist, short numtypes);
// The older save dialog: with binary_inout null the single type 'TEXT'; otherwise 'yolb' and 'TEXT',
// the flag becoming 2 when 'yolb' was chosen and 0 otherwise. 0, or 1 when cancelled.
short saveas_dialog(char *name_inout, short *path_out, short *binary_inout);
// The choose-folder dialog (a package may be chosen as a folder). 0 and the folder's id; -1 when
// cancelled.
short getfolder(short *path_out);

// ---- Dialog settings (exported) ------------------------------------------------------------------

// The dialog key of later open and save dialogs (also the value of the symbol "dialog_setkey").
void dialog_setkey(t_fourcc key);
// The start folder of the next save dialog (one-shot). Without force only while the setting
// "setdlgtofilepath" (g_yol_setdlgtofilepath) is on.
void saveasdialog_pathset(short path, short force);
// Window title and message of later save and open dialogs (copied; null or "" clears).
void saveas_promptset(const char *text);
void saveas_messageset(const char *text);
void open_promptset(const char *text);
void open_messageset(const char *text);
// One-shot: the next save dialog replaces the name's suffix when the user picks another kind.
void saveas_autoextension(char on);
// Fills list_out (TYPELIST_MAXTYPES entries) in this order: plug-ins, patchers, collectives.
void typelist_make(t_fourcc *list_out, t_atom_long bits, short *count_out);

// ---- Kernel ------------------------------------------------------------------------------------

// The dialog key (0 at start) and the setting "setdlgtofilepath" (0 at start).
extern t_fourcc g_file_dialogkey;
extern t_uint8 g_yol_setdlgtofilepath;

// 1 when count < 1 or the type is in the list, else 0.
short typelist_included(t_fourcc type, const t_fourcc *list, short count);
// The save dialog itself (saveasdialog_extended calls it).
short pathdialog_savefile(char *name_inout, short *path_out, t_fourcc *type_out,
                          const t_fourcc *typelist, short numtypes);
// The kind name of a document type (out holds 256 bytes): the name the kind-name provider gives,
// else the four characters.
void pathdialog_getkindstring(t_fourcc type, char *out);
// One-shot values that no caller uses: the open dialog's start folder, the save dialog's
// preselected type.
void opendialog_pathset(short path);
void saveas_setselectedtype(t_fourcc type);

// Start-up: binds "dialog_setkey", makes the remembered-folder list and reads "yoldialogpaths.txt".
void fileutils_init(void);
// Reads "yoldialogpaths.txt" again (0, or the reader's answer: -1 when there is no file).
t_yol_err fileutils_readprefs(void);
// Shutdown: writes "yoldialogpaths.txt" (0, or the error of finding the folder or writing the file).
t_yol_err fileutils_saveprefs(void);
// The application message "setdialogpath" key path: remembers the folder (a full name) for the
// first four characters of the key (padded with spaces); nothing when the name names no folder.
void fileutils_setdialogpath(t_symbol *key, t_symbol *pathname);
// 0 and the folder remembered for the key; -1 when none.
short fileutils_getdialogpath(t_fourcc key, short *path_out);
// The number of remembered folders (tests, diagnostics).
t_atom_long fileutils_dialogpathcount(void);
// Forgets every remembered folder and every dialog setting (tests).
void fileutils_reset(void);

// The empty string.
const char *file_errorstring(void);
// Older calls: fileouch does nothing; hate writes the text to the debug output (standard error).
void fileouch(void);
void hate(const char *text);

YOL_END_C

#endif
