// The storage file: writing (with backups, into a new file that takes the old one's place only once
// it is complete), reading (into a fresh set of slots that replaces the storage's only when the
// whole file was read), watching the file, the automatic writes, the lines the storage saves in its
// patcher, and the assistance texts.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pattrstorage.h"
#include "pvfile.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

// The character code puts the first letter in the highest byte: T is 0x54, E 0x45 and X 0x58, so
// the value is 0x54455854. Created files get it as their type, and locating a file or running a
// dialog takes it as the one accepted type.
static const t_fourcc k_text_type =
    ((t_fourcc)'T' << 24) | ((t_fourcc)'E' << 16) | ((t_fourcc)'X' << 8) | 'T';

// Set while one write of any storage runs: a second write is dropped.
static char s_writelock;
// Goes into the name of the temporary file together with the process id, so two writes of one
// process, even to the same target, get different names.
static unsigned s_tmpcounter;

static t_symbol *sym_none(void) { return gensym("<none>"); }

static void report(t_pattrstorage *x, t_symbol *what, t_symbol *file, t_atom_long ok) {
  t_atom av[2];
  atom_setsym(av, file ? file : sym_none());
  atom_setlong(av + 1, ok);
  object_obex_dumpout(x, what, 2, av);
}

// The first entry of the item list is the root whose children are the clients. The result is NULL
// while there is no list, so callers test it before going on.
static t_pattritem *root_item(t_pattrstorage *x) {
  return x->itemlist ? (t_pattritem *)linklist_getindex(x->itemlist, 0) : NULL;
}

static int has_children(const t_pattritem *item) {
  return item->children && linklist_getsize(item->children) > 0;
}

// ---- Watching -----------------------------------------------------------------------------------

void pattrstorage_autowatch_update(t_pattrstorage *x, t_symbol *name, short path) {
  // Symbols are interned, so comparing pointers compares names. The comparison needs the old
  // watchfile and watchpath, which is why both are replaced further down: set first, they would
  // match the new values and a watcher on the old file would be kept.
  if (x->autowatch && name && name->s_name[0]) {
    if (!(x->filewatcher && name == x->watchfile && path == x->watchpath)) {
      if (x->filewatcher) freeobject((t_object *)x->filewatcher);
      x->filewatcher = filewatcher_new((t_object *)x, path, name->s_name);
      if (x->filewatcher) filewatcher_start(x->filewatcher);
    }
  } else if (!x->autowatch && x->filewatcher) {
    freeobject((t_object *)x->filewatcher);
    x->filewatcher = NULL;
  }
  if (name && name != x->watchfile) {
    x->watchfile = name;
    // The watched name goes into the patcher's saved lines when autorestore is on, so a new name
    // makes the patcher dirty. While the storage restores its own file the name came from the
    // patcher, and nothing there has changed.
    if (!x->autorestoring) pattrstorage_setdirty(x);
  }
  x->watchpath = path;
}

t_yol_err pattrstorage_autowatch_set(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return 0;
  const char value = (char)atom_getlong(argv);
  if (value == x->autowatch) return 0;
  x->autowatch = value;
  // The new flag has to be stored before this call, since the update reads it to decide whether to
  // make or free the watcher. Passing the present name and folder back leaves both as they are and
  // so does not dirty the patcher.
  pattrstorage_autowatch_update(x, x->watchfile, x->watchpath);
  return 0;
}

// ---- Writing ------------------------------------------------------------------------------------

// The value text of the atoms (message text) into the file, escaped.
static void put_value(t_pattrstorage *x, t_pvfile_text *t, t_atom_long ac, t_atom *av) {
  char *text = NULL;
  t_ptr_size size = 0;
  // atom_gettext allocates the text into the null pointer and this function frees it. On an error
  // nothing is appended, and the caller still closes the attribute, so the element stays well
  // formed.
  if (atom_gettext(ac, av, &size, &text, 0) != 0) {
    object_error((t_object *)x, "error resolving binbuf to text");
    return;
  }
  if (text) {
    pvfile_put_escaped(t, text);
    sysmem_freeptr(text);
  }
}

// Only the name is escaped. The start and end strings go in as they are and must already be valid
// markup, with their own quotes, brackets and line end.
static void put_named(t_pvfile_text *t, long tabs, const char *start, t_symbol *name, const char *end) {
  pvfile_tabs(t, tabs);
  pvfile_puts(t, start);
  pvfile_put_escaped(t, name->s_name);
  pvfile_puts(t, end);
}

// The client tree of one slot, for a list at depth d (d + 2 tabs), in priority order.
static void write_items(t_pattrstorage *x, t_pvfile_text *t, t_linklist *list, t_atom_long slot, long d) {
  // Sorts the storage's own list in place, so the order stays changed after the write.
  pattrstorage_sort_items(list);
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item || !item->obj) continue;
    if (has_children(item)) {
      // An autopattr group gets no element of its own: its children are written at the same depth
      // as if they stood in the parent. The reader matches this by looking inside such groups when
      // a name is not found directly. Changing one side alone would lose those values on reading.
      if (item->isautopattr) {
        write_items(x, t, item->children, slot, d);
        continue;
      }
      // The depth d counts nested patchers. At d = 0 the element gets two tabs, one more than its
      // slot; its children are written with d = 1 and get three.
      put_named(t, d + 2, "<patcher name = \"", item->name, "\">\n");
      write_items(x, t, item->children, slot, d + 1);
      pvfile_tabs(t, d + 2);
      pvfile_puts(t, "</patcher>\n");
      continue;
    }
    t_pattrslot *record = pattrstorage_findslot(item, slot);
    put_named(t, d + 2, "<pattr name = \"", item->name, "\" value = \"");
    // A client that stored nothing in this slot still gets its line, with nothing between the
    // value's quotes, so the slot lists the same clients as the other slots.
    if (record && record->ac > 0 && record->av) put_value(x, t, record->ac, record->av);
    pvfile_puts(t, "\" />\n");
  }
}

// The switched-off clients, depth first in priority order.
static void write_clientstate(t_pvfile_text *t, t_linklist *list) {
  pattrstorage_sort_items(list);
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item || !item->obj) continue;
    // Clients that are on get no line here. The long name is written because this list is flat,
    // unlike the slots, where the nesting of patcher elements tells where a client belongs.
    if (!item->active) put_named(t, 2, "<path name = \"", item->longname, "\" active = \"0\" />\n");
    if (item->children) write_clientstate(t, item->children);
  }
}

static void build_text(t_pattrstorage *x, t_pattritem *root, t_pvfile_text *t) {
  char line[64];
  pvfile_puts(t, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n");
  put_named(t, 0, "<pattrstorage name = \"", x->name, "\">\n");
  const t_atom_long len = pattrstorage_usedslots_size(x);
  // Counting starts at 1, so slot 0 stays out of the file; the reader refuses the number 0 as
  // well. The length is one more than the highest index of the table, hence the "less than".
  for (t_atom_long slot = 1; slot < len; ++slot) {
    if (!x->usedslots[slot]) continue;
    snprintf(line, sizeof line, "\t<slot number = \"%ld\"", (long)slot);
    pvfile_puts(t, line);
    if (x->usedslots[slot] & PATTR_SLOT_LOCKED) pvfile_puts(t, " lock = \"1\"");
    t_symbol *name = pattrstorage_slotname_get(x, slot);
    if (name && name->s_name[0]) put_named(t, 0, " name = \"", name, "\"");
    pvfile_puts(t, ">\n");
    write_items(x, t, root->children, slot, 0);
    pvfile_puts(t, "\t</slot>\n");
  }
  // The write modes overlap: 1 writes and reads the client state, 3 only writes it, and 2 only
  // reads it (see read_start).
  if (x->activewritemode == 1 || x->activewritemode == 3) {
    pvfile_puts(t, "\t<clientstate>\n");
    write_clientstate(t, root->children);
    pvfile_puts(t, "\t</clientstate>\n");
  }
  pvfile_puts(t, "</pattrstorage>\n\n");
}

// Copies the file to the other (created or replaced); quiet when either cannot be opened.
static void copy_file(const char *from, const char *to, short path) {
  t_filehandle src = NULL, dst = NULL;
  if (path_opensysfile(from, path, &src, SYSFILE_READ_PERM) != 0) return;
  if (path_createsysfile(to, path, k_text_type, &dst) == 0) {
    // The target may be an older, longer backup, so it is cut to zero length before the copy;
    // otherwise its old tail could remain after the new contents.
    if (sysfile_seteof(dst, 0) == 0) sysfile_spoolcopy(src, dst, 0);
    sysfile_close(dst);
  }
  sysfile_close(src);
}

// The name of backup k (0 the newest) of the file into out (the file system's 256 bytes); 0 when
// it does not fit.
static int backup_name(const char *file, t_atom_long k, char *out, size_t size) {
  const char *dot = strrchr(file, '.');
  const size_t base = dot && dot != file ? (size_t)(dot - file) : strlen(file);
  char suffix[40];
  if (k == 0)
    snprintf(suffix, sizeof suffix, ".bak.xml");
  else
    snprintf(suffix, sizeof suffix, "_%ld.bak.xml", (long)k);
  const int n = snprintf(out, size, "%.*s%s", (int)base, file, suffix);
  return n > 0 && (size_t)n < size;
}

// Keeps at most "backupmode" older copies of the file beside it, the newest as NAME.bak.xml.
static void write_backups(t_pattrstorage *x, const char *file, short path) {
  char from[256], to[256];
  // Goes from the oldest copy to the newest so that a copy is passed on before it is overwritten.
  // With backupmode 3, _1 goes to _2, then .bak to _1, and last the file itself to .bak, which
  // makes three copies. With backupmode 1 the loop does not run and just the last step is left.
  for (t_atom_long k = x->backupmode - 2; k >= 0; --k) {
    if (backup_name(file, k, from, sizeof from) && backup_name(file, k + 1, to, sizeof to))
      copy_file(from, to, path);
  }
  if (x->backupmode > 0 && backup_name(file, 0, to, sizeof to)) copy_file(file, to, path);
}

// The folder of an open file, from the system's name of its descriptor ("" when unknown).
static int fd_folder(int fd, char *out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, out, size - 1);
  // readlink neither ends the text with a zero nor reports truncation. A result that fills the
  // buffer is therefore taken as cut off and refused, and the zero is added below.
  if (n <= 0 || (size_t)n >= size - 1) return 0;
  out[n] = 0;
  char *slash = strrchr(out, '/');
  if (!slash) return 0;
  // Cuts behind the slash, not at it, so the caller can append a file name directly.
  slash[1] = 0;
  return 1;
}

// Writes the text into a new file beside the file and renames it over the file, so that the old
// file stays whole until the new one is complete. 0, or -1 with the error posted.
static int write_safely(t_pattrstorage *x, const char *file, short path, const t_pvfile_text *t) {
  // A short hidden name beside the file (a name given with its folder keeps the folder).
  const char *slash = strrchr(file, '/');
  const char *base = slash ? slash + 1 : file;
  char tmpname[YOL_PATH_CHARS];
  // For "/a/presets.xml" in process 123 the first name is "/a/.pvwrite-123-0". The folder part
  // must be kept: rename can replace a file in one step only within one file system, which the
  // same folder gives.
  snprintf(tmpname, sizeof tmpname, "%.*s.pvwrite-%ld-%u", (int)(base - file), file, (long)getpid(),
           s_tmpcounter++);
  t_filehandle fh = NULL;
  t_yol_err err = path_createsysfile(tmpname, path, k_text_type, &fh);
  if (err) {
    object_error((t_object *)x, "could not create file (%d)", (int)err);
    return -1;
  }
  char folder[YOL_PATH_CHARS], tmp[YOL_PATH_CHARS], dst[YOL_PATH_CHARS];
  // A path number and a name are enough to create the file, but rename, stat and unlink need real
  // paths. They are built from the folder in which the new file actually landed. If the folder is
  // unknown or a path does not fit, ok is 0 and the old file is not replaced.
  int ok = fd_folder(fh->fh_fd, folder, sizeof folder) &&
           snprintf(tmp, sizeof tmp, "%s%s", folder, tmpname + (base - file)) < (int)sizeof tmp &&
           snprintf(dst, sizeof dst, "%s%s", folder, base) < (int)sizeof dst;
  struct stat old;
  // The rename puts a new file in place of the old one, so the old permission bits are carried
  // over first; without this a rewrite would reset them to those of a newly created file.
  if (ok && stat(dst, &old) == 0 && S_ISREG(old.st_mode)) fchmod(fh->fh_fd, old.st_mode & 07777);
  t_atom_long count = (t_atom_long)t->len;
  err = sysfile_seteof(fh, 0);
  if (!err) err = sysfile_write(fh, &count, t->data);
  if (err) {
    // The contents must reach the disk before the rename. In the other order a crash could leave
    // the final name pointing at an incomplete file.
    post("error %d in sysfile write: tried to write %ld, wrote %ld", (int)err, (long)t->len, (long)count);
  } else if (fsync(fh->fh_fd) != 0) {
    err = -1;
    post("error %d in sysfile write: tried to write %ld, wrote %ld", errno, (long)t->len, (long)count);
  }
  sysfile_close(fh);
  if (!err && ok && rename(tmp, dst) != 0) {
    object_error((t_object *)x, "could not create file (%d)", errno);
    err = -1;
  } else if (!ok) {
    object_error((t_object *)x, "could not create file (%d)", SYSFILE_ERR_BADNAME);
    err = -1;
  }
  if (err) {
    // The half-written file is removed after a failed write, sync or rename, and the target keeps
    // its earlier contents.
    if (ok) unlink(tmp);
    return -1;
  }
  // Syncing the folder makes the rename itself last through a crash. The file is already in place
  // by now, so a failure here does not turn the write into an error.
  int dirfd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    fsync(dirfd);
    close(dirfd);
  }
  return 0;
}

// Opens the existing file (backups made from it) or sees that it can be made; 0 when the write may
// go on. A located file that cannot be opened posts "could not open file (%d)".
static int prepare_target(t_pattrstorage *x, const char *file, short path, int located) {
  t_filehandle fh = NULL;
  const t_yol_err err = path_opensysfile(file, path, &fh, SYSFILE_RW_PERM);
  if (err == 0) {
    sysfile_close(fh);
    if (x->backupmode > 0) write_backups(x, file, path);
    return 0;
  }
  if (located && err != SYSFILE_ERR_NOTFOUND) {
    object_error((t_object *)x, "could not open file (%d)", (int)err);
    return -1;
  }
  return 0;
}

// The target comes from one of three places: the watched file for "writeagain", the name given as
// argument, or the save dialog. A "writeagain" without a watched file falls through to the other
// two. Whichever it is, prepare_target runs before the text is built, and past the lock each way
// out must clear s_writelock, or later writes of all storages would be dropped.
static void do_write(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // A storage that never had a client has nothing to write.
  if (!root_item(x)) {
    report(x, g_pv.write, sym_none(), 0);
    return;
  }
  // The dropped write leaves silently, without a dumpout, and filedirty keeps its value.
  if (s_writelock) return;
  s_writelock = 1;
  char name[YOL_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  t_symbol *file = NULL;
  int chosen = 0;
  if (s == g_pv.writeagain && x->watchfile && x->watchfile->s_name[0]) {
    file = x->watchfile;
    path = x->watchpath;
    if (prepare_target(x, file->s_name, path, 0) != 0) goto fail;
  } else if (argc > 0 && argv && argv->a_type == A_SYM && atom_getsym(argv)->s_name[0]) {
    snprintf(name, sizeof name, "%s", atom_getsym(argv)->s_name);
    const int located = locatefile_extended(name, &path, &type, &k_text_type, 1) == 0;
    if (!located) {
      path = path_getdefault();
      // The locate call works on the name buffer itself, so the argument is copied in again for a
      // new file. Such a file keeps the name as typed, folder included, while a located one goes
      // by the name the search gave back.
      snprintf(name, sizeof name, "%s", atom_getsym(argv)->s_name);
    }
    file = gensym(name);
    if (prepare_target(x, name, path, located) != 0) goto fail;
    chosen = 1;
  } else {
    // The last used file name is offered as the dialog's default, and the buffer receives the
    // chosen name.
    snprintf(name, YOL_FILENAME_CHARS, "%s", x->filename ? x->filename->s_name : "");
    if (saveasdialog_extended(name, &path, &type, &k_text_type, 1) != 0) {
      report(x, g_pv.write, sym_none(), 0);
      s_writelock = 0;
      return;
    }
    file = gensym(name);
    if (prepare_target(x, name, path, 0) != 0) goto fail;
    chosen = 1;
  }
  // For "writeagain" the target already is the watched file, so name and watcher need no change.
  if (chosen) {
    x->filename = file;
    pattrstorage_autowatch_update(x, file, path);
  }
  t_pattritem *root = root_item(x);
  if (!root || !has_children(root)) {
    // Without clients there is nothing to save. Clearing the flag keeps the automatic writes from
    // trying again; the file is not rewritten and the report says 0.
    x->filedirty = 0;
    goto fail;
  }
  t_pvfile_text t;
  pvfile_text_init(&t);
  build_text(x, root, &t);
  // Appending does not report errors one by one, so the buffer's flag is checked once here, before
  // an incomplete text could replace the file.
  if (t.failed) {
    post("error resizing write buffer");
    pvfile_text_free(&t);
    goto fail;
  }
  const int written = write_safely(x, file->s_name, path, &t) == 0;
  pvfile_text_free(&t);
  if (!written) goto fail;
  // Cleared only after the new file is in place. After a failed write the flag stays set, and the
  // next automatic write tries again.
  x->filedirty = 0;
  report(x, g_pv.write, file, 1);
  s_writelock = 0;
  return;
fail:
  report(x, g_pv.write, file, 0);
  s_writelock = 0;
}

// ---- Reading ------------------------------------------------------------------------------------

// What a read found, applied to the storage only once the whole file was read.
enum { OP_VALUE, OP_SLOT, OP_ALLON, OP_ACTIVE };
// One step to apply later. A value uses item, slot, ac and av; a slot's end uses slot, name and
// flag; switching a client uses item and flag; switching all on uses the kind alone. The order of
// the steps matters, because apply_ops replays them as they were recorded.
typedef struct {
  int kind;
  t_pattritem *item;
  t_atom_long slot;
  t_atom_long ac;
  t_atom *av;      // owned
  t_symbol *name;  // slot name
  char flag;       // lock, or the active flag
} t_readop;

typedef struct {
  t_pattrstorage *x;
  t_readop *ops;
  t_atom_long nops, capops;
  char *token;  // readatom's buffer
  int failed;   // out of memory
} t_readstate;

// Appends a zeroed step; room grows from 64 to 128, 256 and so on. The array may move when it
// grows, so a returned pointer holds only until the next push. The zeroing matters: read_value
// starts from ac = 0 and a null av, and free_ops frees whatever av is not null. When memory runs
// out the old array stays in place for free_ops.
static t_readop *push_op(t_readstate *r, int kind) {
  if (r->nops == r->capops) {
    const t_atom_long cap = r->capops ? r->capops * 2 : 64;
    t_readop *grown = (t_readop *)(r->ops ? sysmem_resizeptr(r->ops, (t_ptr_size)cap * sizeof(t_readop))
                                          : sysmem_newptr((t_ptr_size)cap * sizeof(t_readop)));
    if (!grown) {
      r->failed = 1;
      return NULL;
    }
    r->ops = grown;
    r->capops = cap;
  }
  t_readop *op = r->ops + r->nops++;
  memset(op, 0, sizeof *op);
  op->kind = kind;
  return op;
}

// Runs after a failed read and after apply_ops alike; the steps still own their atoms in both
// cases.
static void free_ops(t_readstate *r) {
  for (t_atom_long i = 0; i < r->nops; ++i)
    if (r->ops[i].av) sysmem_freeptr(r->ops[i].av);
  if (r->ops) sysmem_freeptr(r->ops);
  r->ops = NULL;
  r->nops = r->capops = 0;
}

// The positive slot number of the text, or 0 (also above the largest slot a file may hold).
static t_atom_long slot_number(const char *text) {
  char *end = NULL;
  // strtoll reports overflow through errno and leaves it alone on success, so an old value must be
  // cleared first. "12" gives 12, while "0", "-3" and "x" give 0.
  errno = 0;
  const long long n = strtoll(text, &end, 10);
  if (end == text || errno || n < 1 || n > PATTR_FILE_MAXSLOT) return 0;
  return (t_atom_long)n;
}

// Looks at direct children only and returns the first match. A null parent is allowed and gives
// NULL, so whatever lies inside an unknown patcher or a refused slot is passed over quietly.
static t_pattritem *child_named(t_pattritem *parent, const char *name) {
  if (!parent || !parent->children) return NULL;
  t_symbol *s = gensym(name);
  const t_atom_long n = linklist_getsize(parent->children);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(parent->children, i);
    if (item && item->name == s) return item;
  }
  return NULL;
}

// The value text as atoms into the op; 0, or -1 out of memory.
static int read_value(t_readstate *r, t_readop *op, const char *text) {
  char *pos = (char *)text;
  const t_atom_long len = (t_atom_long)strlen(text);
  t_atom_long at = 0, cap = 0;
  t_atom a;
  while (readatom(r->token, &pos, &at, len, &a)) {
    // Room grows 8, 16, 32 as the atoms come in. The grown block goes into the op right away, so
    // the op owns it even if a later step fails and free_ops can release it.
    if (op->ac == cap) {
      cap = cap ? cap * 2 : 8;
      t_atom *grown = (t_atom *)(op->av ? sysmem_resizeptr(op->av, (t_ptr_size)cap * sizeof(t_atom))
                                        : sysmem_newptr((t_ptr_size)cap * sizeof(t_atom)));
      if (!grown) return -1;
      op->av = grown;
    }
    op->av[op->ac++] = a;
  }
  return 0;
}

// Attributes come as name and value pairs ended by a null name. The item returned for an element
// serves as the parent for the elements inside it: a slot gives the root, a patcher its own item.
// Nothing in the slots or clients is changed here; the findings become steps, and the parse fields
// of the storage carry the state of the current slot.
static void *read_start(void *arg, int element, void *context, const char **attrs) {
  t_readstate *r = (t_readstate *)arg;
  t_pattrstorage *x = r->x;
  t_pattritem *parent = (t_pattritem *)context;
  t_pattritem *entry = NULL;
  switch (element) {
    case PVFILE_SLOT:
      for (const char **a = attrs; a[0]; a += 2) {
        if (!strcmp(a[0], "number")) {
          const t_atom_long n = slot_number(a[1]);
          t_pattritem *root = root_item(x);
          // A bad number does not end the read. parseslot stays at -1 and no parent is returned,
          // so this slot's contents are skipped and read_end records nothing for it.
          if (!n) {
            object_error((t_object *)x, "bad preset slot number");
          } else if (root && has_children(root)) {
            x->parseslot = n;
            entry = root;
          }
        } else if (!strcmp(a[0], "name")) {
          // The name counts only after a valid number, so "number" has to come before "name", as
          // build_text writes them.
          if (x->parseslot > 0) x->parseslotname = gensym(a[1]);
        } else if (!strcmp(a[0], "lock")) {
          if (atoi(a[1])) x->parselock = 1;
        }
      }
      break;
    case PVFILE_PATCHER:
      for (const char **a = attrs; a[0]; a += 2)
        if (!strcmp(a[0], "name")) entry = child_named(parent, a[1]);
      break;
    case PVFILE_PATTR: {
      t_pattritem *item = NULL;
      for (const char **a = attrs; a[0]; a += 2) {
        if (!strcmp(a[0], "name")) {
          item = child_named(parent, a[1]);
          // Only when no direct child has the name are the autopattr groups searched, one level
          // deep, since the writer leaves such groups out of the file. The count is 0 when the
          // client was already found, which skips the loop.
          const t_atom_long n = !item && parent && parent->children ? linklist_getsize(parent->children) : 0;
          for (t_atom_long i = 0; i < n && !item; ++i) {
            t_pattritem *group = (t_pattritem *)linklist_getindex(parent->children, i);
            if (group && group->isautopattr) item = child_named(group, a[1]);
          }
        } else if (!strcmp(a[0], "value") && item && x->parseslot >= 0) {
          t_readop *op = push_op(r, OP_VALUE);
          if (!op || read_value(r, op, a[1]) != 0) {
            // The step is already in the array but has no item yet. The failed flag keeps
            // apply_ops from running, so the incomplete step is freed and not applied.
            r->failed = 1;
            break;
          }
          op->item = item;
          op->slot = x->parseslot;
          entry = item;
        }
      }
      break;
    }
    case PVFILE_PATH: {
      t_pattritem *item = NULL;
      for (const char **a = attrs; a[0]; a += 2) {
        if (!strcmp(a[0], "name")) {
          item = pattrstorage_item_named(x, gensym(a[1]));
        } else if (!strcmp(a[0], "active") && (x->activewritemode == 1 || x->activewritemode == 2)) {
          // The file names just the switched-off clients, so the first path element records one
          // step that switches the rest on. It must stand before the steps for single clients, or
          // it would undo them. The flag is cleared at the end of the clientstate element.
          if (!x->parseclientstate) {
            push_op(r, OP_ALLON);
            x->parseclientstate = 1;
          }
          t_readop *op = item ? push_op(r, OP_ACTIVE) : NULL;
          if (op) {
            op->item = item;
            op->flag = atoi(a[1]) != 0;
          }
        }
      }
      break;
    }
    default:
      break;
  }
  return entry;
}

static void read_end(void *arg, int element, void *entry) {
  t_readstate *r = (t_readstate *)arg;
  t_pattrstorage *x = r->x;
  if (element == PVFILE_SLOT) {
    if (x->parseslot >= 0) {
      // Recorded after the slot's values with the same number, which keeps the steps in ascending
      // order. It also marks a slot as used when none of its values matched a client.
      t_readop *op = push_op(r, OP_SLOT);
      if (op) {
        op->slot = x->parseslot;
        op->name = x->parseslotname;
        op->flag = (char)(x->parselock != 0);
      }
    }
    // Without this reset the next slot would inherit the lock or name of this one if it has none
    // of its own.
    x->parseslot = -1;
    x->parselock = 0;
    x->parseslotname = g_pattr.empty;
  } else if (element == PVFILE_CLIENTSTATE) {
    x->parseclientstate = 0;
  }
}

// The storage's slots give way to what the file held.
static void apply_ops(t_readstate *r) {
  t_pattrstorage *x = r->x;
  t_pattritem *root = root_item(x);
  pattrstorage_slots_purge(x->itemlist);
  pattrstorage_slotname_clear(x);
  const t_atom_long len = pattrstorage_usedslots_size(x);
  if (len > 0) memset(x->usedslots, 0, (size_t)len);
  pattrstorage_usedslots_remove(x, 0);
  // The table takes its length once. While the slots come in ascending order (as the storage writes
  // them) a slot's record and name can only be the last ones made: nothing is walked per slot.
  t_atom_long top = -1;
  for (t_atom_long i = 0; i < r->nops; ++i)
    if ((r->ops[i].kind == OP_VALUE || r->ops[i].kind == OP_SLOT) && r->ops[i].slot > top)
      top = r->ops[i].slot;
  // The slot number is the index into the table: if the highest slot is 5, six entries are needed.
  // A file without slots leaves top at -1 and asks for 0.
  pattrstorage_usedslots_reserve(x, top + 1);
  int ascending = 1;
  t_atom_long previous = -1;
  for (t_atom_long i = 0; i < r->nops; ++i) {
    t_readop *op = r->ops + i;
    if (op->kind == OP_VALUE || op->kind == OP_SLOT) {
      // Equal numbers count as ascending, because the values and the end of one slot share its
      // number. Slots 1, 3, 2 turn this off at 2, and it stays off for the rest, so later records
      // go through the calls that do not rely on being last.
      ascending = ascending && op->slot >= previous;
      previous = op->slot;
    }
    switch (op->kind) {
      case OP_VALUE:
        if (ascending)
          pattrstorage_slot_write_last(op->item, op->slot, op->ac, op->av);
        else
          pattrstorage_slot_write(op->item, op->slot, op->ac, op->av);
        pattrstorage_usedslots_add(x, op->slot);
        pattrwin_swin_addslot(x, op->slot);
        break;
      case OP_SLOT:
        pattrstorage_usedslots_add(x, op->slot);
        if (ascending)
          pattrstorage_slotname_set_last(x, op->slot, op->name);
        else
          pattrstorage_slotname_set(x, op->slot, op->name);
        // The slot was added just above, and the size test keeps the index inside the table. The
        // lock is added as a bit, so the mark of a used slot is kept.
        if (op->flag && op->slot < pattrstorage_usedslots_size(x))
          x->usedslots[op->slot] |= PATTR_SLOT_LOCKED;
        break;
      case OP_ALLON:
        if (root && root->children) pattrstorage_active_iter(root->children, 1);
        break;
      case OP_ACTIVE:
        op->item->active = op->flag;
        // A group passes its flag on to its children.
        if (op->item->children) pattrstorage_active_iter(op->item->children, op->flag);
        pattrstorage_setdirty(x);
        pattrstorage_pattrwin_q(x);
        break;
      default:
        break;
    }
  }
}

// Parses the text into the storage. 1 when it was read.
t_atom_long pattrstorage_read_text(t_pattrstorage *x, const char *text, size_t len) {
  t_readstate r;
  memset(&r, 0, sizeof r);
  r.x = x;
  // Working space for readatom, shared by the values of the whole parse and freed at the end.
  r.token = (char *)sysmem_newptr(ATOM_TOKEN_SIZE);
  if (!r.token) {
    object_error((t_object *)x, "could not allocate memory for parser");
    return 0;
  }
  x->parseslot = -1;
  x->parselock = 0;
  x->parseslotname = g_pattr.empty;
  x->parseclientstate = 0;
  t_pvfile_reader reader = {&r, read_start, read_end};
  long offset = 0;
  const char *error = "";
  // Collects the steps without touching slots or clients. A result of -2 means the parser ran out
  // of memory, another nonzero one an error at the given offset. Only after both are ruled out,
  // and no step was lost, does apply_ops run.
  const int parsed = pvfile_parse(text, len, &reader, &offset, &error);
  x->parseslot = -1;
  x->parselock = 0;
  x->parseslotname = g_pattr.empty;
  x->parseclientstate = 0;
  t_atom_long ok = 0;
  if (parsed == -2) {
    object_error((t_object *)x, "could not allocate memory for parser");
  } else if (parsed != 0) {
    object_error((t_object *)x, "error reading file at byte offset %ld / %s", offset, error);
  } else if (r.failed) {
    object_error((t_object *)x, "could not allocate buffer for reading file");
  } else {
    apply_ops(&r);
    // The slots now equal the file, so there is nothing to write. The preset that was current
    // belonged to the replaced slots, so the current slot goes to -1, meaning none, and the window
    // and listeners are told.
    x->filedirty = 0;
    x->curslot = x->curslot2 = -1;
    x->curcount = 1;
    atom_setlong(x->curatoms, -1);
    pattrwin_swin_setslot(x, -1, -1, 0.);
    pattrwin_swin_update(x, NULL);
    object_notify(x, g_pv.slot_modified, NULL);
    ok = 1;
  }
  free_ops(&r);
  sysmem_freeptr(r.token);
  return ok;
}

static void do_read(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  char name[YOL_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  t_filehandle fh = NULL;
  t_symbol *file = NULL;
  if (s == g_pv.readagain && x->watchfile && x->watchfile->s_name[0]) {
    const t_yol_err err = path_opensysfile(x->watchfile->s_name, x->watchpath, &fh, SYSFILE_READ_PERM);
    if (err) {
      object_error((t_object *)x, "could not read file %s (%d)", x->watchfile->s_name, (int)err);
      report(x, g_pv.read, sym_none(), 0);
      // Must be cleared on each way out: left set, it would keep later changes of the watched name
      // from making the patcher dirty.
      x->autorestoring = 0;
      return;
    }
    file = x->watchfile;
  } else {
    int found;
    if (argc > 0 && argv && argv->a_type == A_SYM && atom_getsym(argv)->s_name[0]) {
      snprintf(name, sizeof name, "%s", atom_getsym(argv)->s_name);
      file = atom_getsym(argv);
      found = locatefile_extended(name, &path, &type, &k_text_type, 1) == 0;
    } else {
      name[0] = 0;
      found = open_dialog(name, &path, &type, &k_text_type, 1) == 0;
    }
    if (found) file = gensym(name);
    if (!found || path_opensysfile(name, path, &fh, SYSFILE_READ_PERM) != 0) {
      report(x, g_pv.read, file, 0);
      x->autorestoring = 0;
      return;
    }
    // Name and watcher are set before the text is parsed. A file with an error in it is therefore
    // watched too, and with autowatch on it is read again once it changes.
    x->filename = file;
    pattrstorage_autowatch_update(x, file, path);
  }
  t_atom_long ok = 0;
  t_atom_long len = 0;
  char *text = NULL;
  // One byte more than the file for the closing zero. An empty file skips the read call and goes
  // to the parser with length 0; a read that brings fewer bytes than the file's length counts as
  // failed.
  if (sysfile_geteof(fh, &len) == 0 && len >= 0) text = (char *)sysmem_newptr((t_ptr_size)len + 1);
  t_atom_long count = len;
  if (!text || (len > 0 && sysfile_read(fh, &count, text) != 0) || count != len) {
    object_error((t_object *)x, "could not allocate buffer for reading file");
  } else {
    text[len] = 0;
    ok = pattrstorage_read_text(x, text, (size_t)len);
  }
  if (text) sysmem_freeptr(text);
  sysfile_close(fh);
  report(x, g_pv.read, file, ok);
  x->autorestoring = 0;
}

// ---- The messages -------------------------------------------------------------------------------

static void file_message(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv, method fn,
                         method work) {
  // While the storage is loading, the message itself is put off, with the public function to call
  // again later. Otherwise the file work goes through defer and is not run inside the message.
  if (pattrstorage_defer_while_loading(x, fn, s, argc, argv)) return;
  defer(x, work, s, (short)argc, argv);
}

void pattrstorage_write(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  file_message(x, s, argc, argv, (method)pattrstorage_write, (method)do_write);
}

void pattrstorage_read(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  file_message(x, s, argc, argv, (method)pattrstorage_read, (method)do_read);
}

// Both name and folder must match the watched file, so a change reported for a file watched
// earlier has no effect.
void pattrstorage_filechanged(t_pattrstorage *x, const char *name, short path) {
  if (x->autowatch && name && gensym(name) == x->watchfile && path == x->watchpath)
    do_read(x, g_pv.readagain, 0, NULL);
}

// The write of the "savemode": with the dialog, or the file last read or written.
static void automatic_write(t_pattrstorage *x) {
  const int again = x->watchfile && x->watchfile->s_name[0];
  do_write(x, again ? g_pv.writeagain : g_pv.write, 0, NULL);
}

// Covers savemodes 1 and 3; mode 2 belongs to saving the patcher (see pattrstorage_save2). It
// calls do_write directly, without file_message, because the storage is closing along with its
// patcher.
void pattrstorage_freebang(t_pattrstorage *x) {
  if (!x->filedirty) return;
  if (x->savemode == 1)
    do_write(x, g_pv.write, 0, NULL);
  else if (x->savemode == 3)
    automatic_write(x);
}

// ---- The saved lines ----------------------------------------------------------------------------

static void insert_line(t_binbuf *b, t_symbol *selector, t_atom_long argc, const t_atom *argv) {
  t_atom av[8];
  atom_setsym(av, g_pattr.X);
  atom_setsym(av + 1, selector);
  for (t_atom_long i = 0; i < argc && i < 6; ++i) av[2 + i] = argv[i];
  binbuf_insert(b, NULL, 2 + (argc < 6 ? argc : 6), av);
}

// Writes only what differs from the defaults: priority 0, interpolation 1, active. The long name
// stays in the first atom while the others are filled anew for each line. An interpolation of 4
// with argument 2 gives "#X interp volume 4 2.;"; mode 6 has a table's name in place of the
// number.
static void save_item(t_pattritem *item, void *arg) {
  t_binbuf *b = (t_binbuf *)arg;
  t_atom av[3];
  atom_setsym(av, item->longname);
  if (item->priority != 0) {
    atom_setlong(av + 1, item->priority);
    insert_line(b, g_pv.priority, 2, av);
  }
  if (item->interp != 1) {
    atom_setlong(av + 1, item->interp);
    if (item->interp == 6)
      atom_setsym(av + 2, item->interp_table ? item->interp_table : g_pattr.empty);
    else
      atom_setfloat(av + 2, item->interp_arg);
    insert_line(b, g_pv.interp, 3, av);
  }
  if (!item->active) {
    atom_setlong(av + 1, 0);
    insert_line(b, g_pv.active, 2, av);
  }
}

void pattrstorage_save2(t_pattrstorage *x, void *bb) {
  t_binbuf *b = (t_binbuf *)bb;
  // Comes before the rest, so that a save in the middle of loading does not write down a
  // half-loaded state.
  if (x->loading) pattrstorage_loadbang(x);
  if (!b) return;
  t_atom a;
  if (x->autorestore && x->watchfile && x->watchfile->s_name[0]) {
    atom_setsym(&a, x->watchfile);
    insert_line(b, g_pv.autorestore, 1, &a);
  }
  t_atom_long nkeys = 0;
  t_symbol **keys = NULL;
  if (x->aliastab && hashtab_getkeys(x->aliastab, &nkeys, &keys) == 0 && keys) {
    for (t_atom_long i = 0; i < nkeys; ++i) {
      t_object *value = NULL;
      if (hashtab_lookup(x->aliastab, keys[i], &value) != 0 || !value) continue;
      t_atom av[2];
      // The table is keyed by the alias and holds the client's name, while the line has them the
      // other way round: key "vol" with value "volume" gives "#X alias volume vol;". The key array
      // was made for this call and is freed after the loop.
      atom_setsym(av, (t_symbol *)value);
      atom_setsym(av + 1, keys[i]);
      insert_line(b, g_pv.alias, 2, av);
    }
    sysmem_freeptr(keys);
  }
  t_pattritem *root = root_item(x);
  if (root && root->children) pattrstorage_items_each(root->children, save_item, b);
  const t_atom_long nsub = x->subscriptions ? linklist_getsize(x->subscriptions) : 0;
  if (nsub > 0) {
    // The subscriptions go on one line and may be more than the six atoms insert_line takes, so
    // the line is built in a block of its own: two leading atoms plus one per subscription.
    t_atom *av = (t_atom *)sysmem_newptr((t_ptr_size)(nsub + 2) * sizeof(t_atom));
    if (av) {
      atom_setsym(av, g_pattr.X);
      atom_setsym(av + 1, gensym("subscribe"));
      for (t_atom_long i = 0; i < nsub; ++i)
        atom_setsym(av + 2 + i, (t_symbol *)linklist_getindex(x->subscriptions, i));
      binbuf_insert(b, NULL, nsub + 2, av);
      sysmem_freeptr(av);
    }
  }
  // In savemode 2 saving the patcher also writes the presets. Because a successful write clears
  // filedirty, saving again without changes writes nothing.
  if (x->filedirty && x->savemode == 2) automatic_write(x);
}

void pattrstorage_assist(t_pattrstorage *x, void *box, t_atom_long m, t_atom_long a, char *s) {
  if (!s) return;
  snprintf(s, ASSIST_STRING_MAX, "%s", m == 1 ? "int, float, messages" : "dumpout");
}
