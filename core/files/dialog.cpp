// File dialogs and the remembered dialog folders.
//
// The kernel prepares each dialog (type list, suffixes, kinds, one-shot settings), hands it to the
// dialog runner of the user interface and turns the reply into a name, a path id and a type. The
// filter of the open dialog and the automatic suffix of the save dialog are the kernel's: the
// runner calls back for them. Without a runner (no display) every dialog answers cancel.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <vector>

#include "files/dialog_internal.h"
#include "files/path_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_linklist.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

constexpr t_fourcc kTEXT = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kILaX = YOL_FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc kILaF = YOL_FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc kCollective = YOL_FOURCC('y', 'l', '@', 'c');
constexpr const char *kPrefsFile = "yoldialogpaths.txt";
constexpr size_t kKindChars = 256;
constexpr size_t kSavedNameBytes = 255;  // the most bytes of a name typed in the save dialog

// One remembered folder.
struct t_dialogpath {
  t_fourcc dp_key;
  short dp_path;
};

t_linklist *s_dialogpath_list = nullptr;
t_filedialog_runner s_runner = nullptr;
t_filedialog_kindnamefn s_kindname = nullptr;

// The saveas settings among these last for one save dialog: pathdialog_savefile copies them and
// zeroes them before it calls the runner.
short s_file_saveas_pathset = 0;
char s_file_saveas_autoextension = 0;
t_fourcc s_file_saveas_selectedtype = 0;
short s_file_opendialog_pathset = 0;
// Owned strings, or null when unset. Unlike the one-shot settings they outlast a dialog, staying
// until the next set call or fileutils_reset.
char *s_file_save_promptset = nullptr;
char *s_file_save_messageset = nullptr;
char *s_file_open_promptset = nullptr;
char *s_file_open_messageset = nullptr;

// What one running dialog knows: its types, their suffixes and the kind chosen last.
struct DialogClient {
  const t_fourcc *types = nullptr;
  short numtypes = 0;
  t_symbol *suffixes[FILEDIALOG_MAXSUFFIXES] = {};
  short numsuffixes = 0;
  t_atom_long chosen = 0;
  char autoextension = 0;
};

// Copies at most size - 1 bytes and terminates; a null src gives an empty string. With size 5,
// "hello" becomes "hell". The cut is by bytes and may split a UTF-8 character, which is why the
// save dialog runs cut_utf8 first.
void copy_text(char *dst, const char *src, size_t size) {
  if (!size) return;
  size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) memcpy(dst, src, n);
  dst[n] = 0;
}

// Cuts a UTF-8 text to at most max bytes without splitting a character.
void cut_utf8(char *text, size_t max) {
  size_t n = strlen(text);
  if (n <= max) return;
  // Steps back while the first byte to be dropped is a continuation byte (10xxxxxx). With max 255
  // and a two-byte character at bytes 254 and 255, n goes from 255 to 254, the lead byte, and the
  // whole character is dropped.
  n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text[n] = 0;
}

// Flattens the suffixes of all types into one array for open_filter; which type a suffix came from
// is not kept. Suffixes beyond FILEDIALOG_MAXSUFFIXES are dropped. A null list counts as no types,
// whatever numtypes says.
void collect_suffixes(DialogClient &c, const t_fourcc *types, short numtypes) {
  c.types = types;
  c.numtypes = types ? numtypes : 0;
  for (short i = 0; i < c.numtypes; ++i) {
    t_symbol *found[FILEFORMAT_MAXSUFFIXES];
    short n = fileformat_typetosuffix(types[i], found, nullptr);
    for (short k = 0; k < n && c.numsuffixes < FILEDIALOG_MAXSUFFIXES; ++k) c.suffixes[c.numsuffixes++] = found[k];
  }
}

// A setting text when it is set and not empty, else null.
const char *shown(const char *text) { return text && *text ? text : nullptr; }

// Holds the scheduler's command-period cancel off while a dialog runs.
struct IgnoreCancel {
  // The value in force before the dialog. Putting it back, instead of a plain 0, lets one dialog
  // run inside another without ending the outer one's hold, and the destructor does so on every
  // return path.
  t_atom_long previous;
  IgnoreCancel() : previous(sched_ignorecancel(1)) {}
  ~IgnoreCancel() { sched_ignorecancel(previous); }
  IgnoreCancel(const IgnoreCancel &) = delete;
  IgnoreCancel &operator=(const IgnoreCancel &) = delete;
};

// The path id of a native folder (entered in the path table when new); 0 when it names no folder.
short folder_id(const char *native) {
  t_fsref ref;
  if (!native || !*native || fsref_fromnative(&ref, native) != 0) return 0;
  return path_fromfsref(&ref);
}

// The empty file name makes the reference stand for the folder itself. On false, out is left
// unwritten, so callers test the result before they use the buffer.
bool native_folder(short path, char *out, size_t size) {
  t_fsref ref;
  if (path_tofsref(path, "", &ref) != 0 || !ref.fs_path[0]) return false;
  copy_text(out, ref.fs_path, size);
  return true;
}

// The open dialog's filter: an item is shown when any of the tests passes.
t_atom_long open_filter(void *client, const char *nativepath) {
  const DialogClient &c = *static_cast<const DialogClient *>(client);
  t_fsref ref;
  struct stat st;
  // What cannot be resolved or examined is shown, not hidden.
  if (!nativepath || fsref_fromnative(&ref, nativepath) != 0 || stat(ref.fs_path, &st) != 0) return 1;
  if (S_ISDIR(st.st_mode)) {
    char extension[FILEFORMAT_SUFFIX_CHARS];
    t_fourcc type = 0;
    // An ordinary folder is shown whatever the type list says, so the user can still walk through
    // it. A package whose type is not listed goes on to the name tests below.
    if (!fileformat_ispackage(&ref, extension, &type)) return 1;
    // A package carries a type of its own; a plain file on Linux has none and passes by its name.
    if (typelist_included(type, c.types, c.numtypes)) return 1;
  }
  const char *slash = strrchr(nativepath, '/');
  const char *name = slash ? slash + 1 : nativepath;
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_suffix(name, suffix);
  const char *dot = strrchr(name, '.');
  // A name whose last dot is its first character, such as ".profile", has no extension here.
  const char *extension = dot && dot != name ? dot + 1 : nullptr;
  for (short i = 0; i < c.numsuffixes; ++i) {
    const char *s = c.suffixes[i]->s_name;
    if (suffix[0] && strcmp(suffix, s) == 0) return 1;
    // The stored suffix carries its dot and the extension does not, hence s + 1. A file "Song.ABC"
    // passes for a suffix ".abc", because this second test ignores case while the one above does
    // not.
    if (extension && *extension && s[0] == '.' && strcasecmp(extension, s + 1) == 0) return 1;
  }
  return 0;
}

// The save dialog's popup: records the kind and, with the automatic suffix, renames the field.
t_atom_long save_kindchanged(void *client, t_atom_long index, char *name, t_atom_long size) {
  DialogClient &c = *static_cast<DialogClient *>(client);
  // The range check matters beyond this call: pathdialog_savefile later uses chosen as an index
  // into types without checking it again. An index out of range leaves the earlier choice in
  // place.
  if (index < 0 || index >= c.numtypes) return 0;
  c.chosen = index;
  if (!c.autoextension || !name || size <= 1) return 0;
  t_symbol *found[FILEFORMAT_MAXSUFFIXES];
  if (fileformat_typetosuffix(c.types[index], found, nullptr) < 1) return 0;
  // The old suffix goes first, or suffixes would pile up: for kinds with ".aa" and ".bb",
  // "song.aa" becomes "song" and then "song.bb". From here on the result is 1, since the field may
  // have changed.
  fileformat_stripsuffix(name, c.types, c.numtypes);
  size_t have = strlen(name), add = strlen(found[0]->s_name);
  // The sum leaves out the terminating zero, so equality is already too long: 10 + 5 characters
  // need 16 bytes, and a size of 15 is refused.
  if (have + add >= static_cast<size_t>(size)) return 1;  // no room: the stripped name stays
  memcpy(name + have, found[0]->s_name, add + 1);
  return 1;
}

// A linear search that returns the first match. fileutils_setdialogpath updates a record it finds
// here instead of appending another, so a key has at most one record.
t_dialogpath *find_record(t_fourcc key) {
  if (!s_dialogpath_list) return nullptr;
  t_atom_long n = linklist_getsize(s_dialogpath_list);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *r = static_cast<t_dialogpath *>(linklist_getindex(s_dialogpath_list, i));
    if (r && r->dp_key == key) return r;
  }
  return nullptr;
}

// Does nothing once the list exists. linklist_new can fail and leave the pointer null, so users of
// the list check it.
void make_list() {
  if (s_dialogpath_list) return;
  s_dialogpath_list = linklist_new();
  if (s_dialogpath_list) linklist_flags(s_dialogpath_list, CONTAINER_FLAG_MEMORY);
}

// Replaces the slot's string with a copy of text, or clears it when text is null. An empty text is
// stored as such, and shown() later treats it like an unset one.
void set_text(char **slot, const char *text) {
  if (*slot) freestring(*slot);
  *slot = text ? newstr(text) : nullptr;
}

}  // namespace

YOL_BEGIN_C

t_fourcc g_file_dialogkey = 0;
t_uint8 g_yol_setdlgtofilepath = 0;

void filedialog_setrunner(t_filedialog_runner runner) { s_runner = runner; }
t_filedialog_runner filedialog_getrunner(void) { return s_runner; }
void filedialog_setkindnameprovider(t_filedialog_kindnamefn fn) { s_kindname = fn; }

// ---- Type lists ----------------------------------------------------------------------------------

void typelist_make(t_fourcc *list_out, t_atom_long bits, short *count_out) {
  short n = 0;
  if (list_out) {
    if (bits & TYPELIST_PLUGINS) {
      list_out[n++] = kILaX;
      list_out[n++] = kILaF;
    }
    if (bits & TYPELIST_PATCHERS) {
      list_out[n++] = kJSON;
      list_out[n++] = kYolb;
      list_out[n++] = kTEXT;
    }
    if (bits & TYPELIST_COLLECTIVES) list_out[n++] = kCollective;
  }
  if (count_out) *count_out = n;
}

short typelist_included(t_fourcc type, const t_fourcc *list, short count) {
  // An empty or missing list means no restriction, so every type counts as included.
  if (count < 1 || !list) return 1;
  for (short i = 0; i < count; ++i)
    if (list[i] == type) return 1;
  return 0;
}

// ---- Settings ------------------------------------------------------------------------------------

void dialog_setkey(t_fourcc key) { g_file_dialogkey = key; }

void saveasdialog_pathset(short path, short force) {
  // Without force the path is taken only while g_yol_setdlgtofilepath is on; otherwise the call
  // changes nothing. A path of 0 clears the setting.
  if (force || g_yol_setdlgtofilepath) s_file_saveas_pathset = path;
}

void saveas_promptset(const char *text) { set_text(&s_file_save_promptset, text); }
void saveas_messageset(const char *text) { set_text(&s_file_save_messageset, text); }
void open_promptset(const char *text) { set_text(&s_file_open_promptset, text); }
void open_messageset(const char *text) { set_text(&s_file_open_messageset, text); }
void saveas_autoextension(char on) { s_file_saveas_autoextension = on; }
void opendialog_pathset(short path) { s_file_opendialog_pathset = path; }
void saveas_setselectedtype(t_fourcc type) { s_file_saveas_selectedtype = type; }

// Asks the installed provider first and falls back to fileformat_typetostring when it declines or
// gives an empty name. out must hold kKindChars bytes, because the last of them is written after
// the provider succeeds.
void pathdialog_getkindstring(t_fourcc type, char *out) {
  if (!out) return;
  out[0] = 0;
  if (s_kindname && s_kindname(type, out)) {
    out[kKindChars - 1] = 0;
    if (out[0]) return;
  }
  fileformat_typetostring(type, out);
}

// ---- Dialogs -------------------------------------------------------------------------------------

short open_dialog(char *name_out, short *path_out, t_fourcc *type_out, const t_fourcc *typelist, short numtypes) {
  if (!name_out || !path_out) {
    error("open_dialog: no room for the answer");
    return -1;
  }
  IgnoreCancel ignore;
  DialogClient client;
  collect_suffixes(client, typelist, numtypes);
  t_filedialog_request rq = {};
  rq.fd_kind = FILEDIALOG_OPEN;
  rq.fd_key = g_file_dialogkey;
  rq.fd_title = shown(s_file_open_promptset);
  rq.fd_message = shown(s_file_open_messageset);
  rq.fd_defaultname = "";
  // With no types there is nothing to test against, so no filter is handed over.
  rq.fd_filter = client.numtypes >= 1 ? open_filter : nullptr;
  rq.fd_client = &client;
  t_filedialog_reply reply = {};
  // A missing runner, a nonzero runner result and an empty name all count as cancel. The outputs
  // are written only after the folder and the file reference have been resolved too, so a failure
  // leaves them untouched.
  if (!s_runner || s_runner(&rq, &reply) != 0 || !reply.fr_name[0]) return -1;
  short folder = folder_id(reply.fr_folder);
  if (!folder) return -1;
  t_fileref fr;
  if (fileref_frompath(&fr, folder, reply.fr_name) != 0) return -1;
  t_fourcc type = fileref_getfiletype(&fr, 1);
  copy_text(name_out, reply.fr_name, YOL_FILENAME_CHARS);
  *path_out = folder;
  if (type_out) *type_out = type;
  return 0;
}

short pathdialog_savefile(char *name_inout, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                          short numtypes) {
  if (!name_inout || !path_out) {
    error("saveasdialog: no room for the answer");
    return 1;
  }
  IgnoreCancel ignore;
  // The settings are taken and cleared before the runner is called, so a cancelled dialog uses
  // them up as well, and a dialog started meanwhile does not inherit them. The early return above
  // leaves them in place.
  const short start = s_file_saveas_pathset;
  const char autoextension = s_file_saveas_autoextension;
  const t_fourcc selected = s_file_saveas_selectedtype;
  s_file_saveas_pathset = 0;
  s_file_saveas_autoextension = 0;
  s_file_saveas_selectedtype = 0;
  // Written before the dialog runs: after a cancel, or with an empty type list, the caller finds
  // the preselected type here, or 0.
  if (type_out) *type_out = selected;

  DialogClient client;
  client.autoextension = autoextension;
  collect_suffixes(client, typelist, numtypes);
  std::vector<std::array<char, kKindChars>> kinds;
  std::vector<const char *> kindnames;
  t_atom_long numkinds = 0;
  // A popup takes at least two types. With a single type there are no kinds and no kind callback,
  // so the automatic suffix has no effect in that case.
  if (client.numtypes > 1) {
    numkinds = client.numtypes;
    // Sized once before the loop because kindnames keeps pointers into these buffers; growing the
    // vector later would leave them dangling.
    kinds.resize(static_cast<size_t>(numkinds));
    for (t_atom_long i = 0; i < numkinds; ++i) {
      pathdialog_getkindstring(client.types[i], kinds[static_cast<size_t>(i)].data());
      kindnames.push_back(kinds[static_cast<size_t>(i)].data());
    }
    // A preselected type that is not in the list leaves chosen at 0, the first kind.
    if (selected)
      for (t_atom_long i = 0; i < numkinds; ++i)
        if (client.types[i] == selected) {
          client.chosen = i;
          break;
        }
  }
  char startfolder[YOL_PATH_CHARS];
  // The start folder counts only together with a proposed name; with an empty name the request
  // carries none, even if one was set.
  const bool usestart = name_inout[0] && start && native_folder(start, startfolder, sizeof startfolder);

  t_filedialog_request rq = {};
  rq.fd_kind = FILEDIALOG_SAVE;
  rq.fd_key = g_file_dialogkey;
  rq.fd_title = shown(s_file_save_promptset);
  rq.fd_message = shown(s_file_save_messageset);
  rq.fd_defaultname = name_inout;
  rq.fd_startfolder = usestart ? startfolder : nullptr;
  rq.fd_numkinds = numkinds;
  rq.fd_kindnames = numkinds ? kindnames.data() : nullptr;
  rq.fd_initialkind = client.chosen;
  rq.fd_kindchanged = numkinds ? save_kindchanged : nullptr;
  rq.fd_client = &client;
  t_filedialog_reply reply = {};
  if (!s_runner || s_runner(&rq, &reply) != 0 || !reply.fr_name[0]) return 1;
  short folder = folder_id(reply.fr_folder);
  if (!folder) return 1;
  reply.fr_name[sizeof reply.fr_name - 1] = 0;
  // Cut on a character boundary before the copy, which looks at bytes alone.
  cut_utf8(reply.fr_name, kSavedNameBytes);
  copy_text(name_inout, reply.fr_name, YOL_FILENAME_CHARS);
  *path_out = folder;
  if (type_out) {
    // The type follows the popup, not the name typed: save_kindchanged keeps chosen up to date
    // while the runner is working.
    if (client.numtypes == 1)
      *type_out = client.types[0];
    else if (client.numtypes > 1)
      *type_out = client.types[client.chosen];
  }
  return 0;
}

short saveasdialog_extended(char *name_inout, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                            short numtypes) {
  return pathdialog_savefile(name_inout, path_out, type_out, typelist, numtypes);
}

// Whether binary_inout is null decides if the binary kind is offered; its incoming value is not
// read. On success it becomes 2 for the binary kind and 0 for text, and after a cancel it is
// unchanged. The binary kind comes first, so it is the initial one unless a selected type was set.
short saveas_dialog(char *name_inout, short *path_out, short *binary_inout) {
  static const t_fourcc text_only[] = {kTEXT};
  static const t_fourcc both[] = {kYolb, kTEXT};
  t_fourcc type = 0;
  short err = binary_inout ? saveasdialog_extended(name_inout, path_out, &type, both, 2)
                           : saveasdialog_extended(name_inout, path_out, &type, text_only, 1);
  if (err == 0 && binary_inout) *binary_inout = type == kYolb ? 2 : 0;
  return err;
}

short getfolder(short *path_out) {
  if (!path_out) {
    error("getfolder: no room for the answer");
    return -1;
  }
  IgnoreCancel ignore;
  t_filedialog_request rq = {};
  rq.fd_kind = FILEDIALOG_FOLDER;
  rq.fd_key = g_file_dialogkey;
  rq.fd_defaultname = "";
  t_filedialog_reply reply = {};
  // Only the folder of the reply matters, so no name is demanded here, unlike in the file dialogs.
  if (!s_runner || s_runner(&rq, &reply) != 0) return -1;
  short folder = folder_id(reply.fr_folder);
  if (!folder) return -1;
  *path_out = folder;
  return 0;
}

// ---- Remembered dialog folders -------------------------------------------------------------------

void fileutils_setdialogpath(t_symbol *key, t_symbol *pathname) {
  if (!key || !pathname || !pathname->s_name[0]) return;
  make_list();
  if (!s_dialogpath_list) return;
  short path = 0;
  char file[YOL_PATH_CHARS];
  file[0] = 0;
  // A file name left over in file means that the path did not name a folder; such a path is
  // ignored, and a record already held for the key stays as it was.
  if (path_frompathname(pathname->s_name, &path, file) != 0 || file[0] || !path) return;
  t_fourcc k = 0;
  fileformat_symtofiletype(key, &k);
  if (t_dialogpath *r = find_record(k)) {
    r->dp_path = path;
    return;
  }
  auto *r = static_cast<t_dialogpath *>(sysmem_newptr(sizeof(t_dialogpath)));
  if (!r) return;
  r->dp_key = k;
  r->dp_path = path;
  linklist_append(s_dialogpath_list, r);
}

short fileutils_getdialogpath(t_fourcc key, short *path_out) {
  // Returns -1 for a key without a record and leaves path_out alone. path_out may be null when the
  // caller just wants to know whether a folder is remembered.
  t_dialogpath *r = find_record(key);
  if (!r) return -1;
  if (path_out) *path_out = r->dp_path;
  return 0;
}

t_atom_long fileutils_dialogpathcount(void) { return s_dialogpath_list ? linklist_getsize(s_dialogpath_list) : 0; }

// Writes one "setdialogpath" line per record, with the key as text and the folder as a path name.
// Folders that cannot be named now are left out of the file but stay in the list.
t_yol_err fileutils_saveprefs(void) {
  short folder = 0;
  t_yol_err err = preferences_path("", 1, &folder);
  if (err) return err;
  t_binbuf *buffer = textpreferences_open();
  if (!buffer) return YOL_ERR_OUT_OF_MEM;
  t_symbol *selector = gensym("setdialogpath");
  t_atom_long n = fileutils_dialogpathcount();
  for (t_atom_long i = 0; i < n; ++i) {
    auto *r = static_cast<t_dialogpath *>(linklist_getindex(s_dialogpath_list, i));
    char full[YOL_PATH_CHARS], native[YOL_PATH_CHARS];
    struct stat st;
    // A folder that is gone (or no longer a folder) has no name now.
    if (!r || !native_folder(r->dp_path, native, sizeof native) || stat(native, &st) != 0 || !S_ISDIR(st.st_mode) ||
        path_topathname(r->dp_path, "", full) != 0)
      continue;
    // Four characters and the terminating zero. The key is cut at its first space, so a code
    // padded with a blank, such as 'abc ', is written as "abc".
    char key[5];
    fileformat_typetostring(r->dp_key, key);
    if (char *space = strchr(key, ' ')) *space = 0;
    textpreferences_add(buffer, "sss", selector, gensym(key), gensym(full));
  }
  return textpreferences_close(buffer, kPrefsFile, folder);
}

t_yol_err fileutils_readprefs(void) { return textpreferences_read(kPrefsFile, 0, 0); }

void fileutils_init(void) {
  // Publishes the function's address through the symbol, so code that knows the name can find it
  // without linking to it. s_thing then holds a function, not an object, and must not be used as
  // one.
  gensym("dialog_setkey")->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(&dialog_setkey));
  make_list();
  // The result is dropped: startup goes on with an empty list when the preferences cannot be read.
  fileutils_readprefs();
}

// Returns the settings and remembered folders to their initial state. The list is emptied but
// kept, and the runner and the kind name provider stay installed.
void fileutils_reset(void) {
  if (s_dialogpath_list) linklist_clear(s_dialogpath_list);
  g_file_dialogkey = 0;
  g_yol_setdlgtofilepath = 0;
  s_file_saveas_pathset = 0;
  s_file_saveas_autoextension = 0;
  s_file_saveas_selectedtype = 0;
  s_file_opendialog_pathset = 0;
  set_text(&s_file_save_promptset, nullptr);
  set_text(&s_file_save_messageset, nullptr);
  set_text(&s_file_open_promptset, nullptr);
  set_text(&s_file_open_messageset, nullptr);
}

// ---- Older calls ---------------------------------------------------------------------------------

const char *file_errorstring(void) { return ""; }
void fileouch(void) {}
void hate(const char *text) {
  if (text) std::fprintf(stderr, "%s\n", text);
}

YOL_END_C
