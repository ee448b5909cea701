// Kernel-private side of the file dialogs: the dialog runner that the user interface installs, the
// kind-name provider of the application bundle, and the older names of the text preference calls.
#ifndef YOL_DIALOG_INTERNAL_H
#define YOL_DIALOG_INTERNAL_H

#include "yol/ext_filedialog.h"

YOL_BEGIN_C

// ---- The dialog runner -------------------------------------------------------------------------

enum {
  FILEDIALOG_OPEN = 0,    // choose one existing file (or package)
  FILEDIALOG_SAVE = 1,    // choose a folder and type a name
  FILEDIALOG_FOLDER = 2   // choose a folder (packages count as folders)
};

// What the kernel asks of one dialog. Every text is UTF-8 and lives while the dialog runs.
typedef struct _filedialog_request {
  t_atom_long fd_kind;          // FILEDIALOG_OPEN, _SAVE or _FOLDER
  t_fourcc fd_key;              // the dialog key: the runner remembers the last folder per key
  const char *fd_title;         // window title, or null for the toolkit's own
  const char *fd_message;       // message above the list, or null
  const char *fd_defaultname;   // save: the name the field starts with ("" when none)
  const char *fd_startfolder;   // native folder to open in, or null for the key's last folder
  // Save: the kinds of the popup (shown only with two or more), and the one chosen at the start.
  t_atom_long fd_numkinds;
  const char *const *fd_kindnames;
  t_atom_long fd_initialkind;
  // Open: 1 when the item (a native absolute path) is shown, 0 when it is hidden.
  t_atom_long (*fd_filter)(void *client, const char *nativepath);
  // Save: the user picked the kind of that index (the runner calls it at every pick; the kind
  // chosen last is the answer's type); the call may rewrite the name field in place (name_inout
  // holds size bytes) and answers 1 when it did.
  t_atom_long (*fd_kindchanged)(void *client, t_atom_long index, char *name_inout, t_atom_long size);
  void *fd_client;              // handed to the two calls
} t_filedialog_request;

// What the user chose.
typedef struct _filedialog_reply {
  char fr_folder[YOL_PATH_CHARS];  // native absolute folder (open: the folder holding the item)
  char fr_name[YOL_FILENAME_CHARS]; // open: the item's name; save: the typed name; folder: ""
} t_filedialog_reply;

// Runs the dialog modally: 0 when confirmed with a selection (reply filled), nonzero when cancelled.
typedef t_atom_long (*t_filedialog_runner)(const t_filedialog_request *request, t_filedialog_reply *reply);
// Installed by the user interface at its start-up (null: none, every dialog answers cancel).
void filedialog_setrunner(t_filedialog_runner runner);
t_filedialog_runner filedialog_getrunner(void);

// The kind name of a document type from the application bundle's document types: 1 and the name
// in out (256 bytes), or 0 when the bundle gives none. Null: the four characters are the name.
typedef t_atom_long (*t_filedialog_kindnamefn)(t_fourcc type, char *out);
void filedialog_setkindnameprovider(t_filedialog_kindnamefn fn);

// ---- Text preferences ----------------------------------------------------------------------------

// The older names of the preference-folder and text-preference calls (yol/ext_preferences.h):
// preferences_path, textpreferences_open, _add, _close and _read, which they call.
t_yol_err dialogprefs_preferences_path(const char *name, short create, short *path_out);
void *dialogprefs_open(void);
void dialogprefs_add(void *buffer, const char *format, ...);
t_yol_err dialogprefs_close(void *buffer, const char *filename, short path);
t_yol_err dialogprefs_read(const char *filename, short path, t_atom_long flags);

YOL_END_C

#endif
