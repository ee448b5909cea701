// Open collectives: the list of them and their volume ids, finding and opening entries, loading
// what they hold, rebuilding plug-in bundles in the temporary folder, the encryptor registry and
// the write side's entry calls.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "obj/selectorcall.h"
#include "files/collective_internal.h"
#include "files/loader_internal.h"
#include "files/locate_internal.h"
#include "files/sysfile_internal.h"
#include "obj/class_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filetype.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Makes files packed into one container usable as if they lay in a folder. An open collective has
// a volume id that callers pass where a path id goes; the hooks installed by xpcoll_init_base
// route such ids to the lookups here, which find an entry by its lower-case key and open a window
// on its bytes. Open entries hold references that keep their collective alive. For writing, the
// order is xpcoll_beginwrite, the add calls, then xpcoll_endwrite, which writes the directory and
// reports errors.
constexpr t_fourcc kYlac = YOL_FOURCC('y', 'l', '@', 'c');
constexpr t_fourcc kYolc = YOL_FOURCC('y', 'o', 'l', 'c');
constexpr t_fourcc kYlfr = YOL_FOURCC('y', 'l', 'f', 'r');
constexpr t_fourcc kText = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kJson = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kRsrc = YOL_FOURCC('r', 's', 'r', 'c');
constexpr t_fourcc kILaF = YOL_FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc kILaX = YOL_FOURCC('i', 'L', 'a', 'X');

// First id given out. Ids run from here up to, but not including, XPCOLL_CALLERHANDLE_PATH; 0
// stands for no volume.
constexpr short kFirstVolume = 10;

// An encryptor record: the object that encrypts entries of one type on the write side, and the
// class of the object that decrypts them.
struct t_encryptorinfo {
  t_messlist *i_messlist;
  t_ptr_uint i_magic;
  t_fourcc i_type;
  t_symbol *i_name;
  t_object *i_object;
  t_symbol *i_decryptor;
};

t_messlist *s_collclass = nullptr;
t_messlist *s_entryclass = nullptr;
t_messlist *s_infoclass = nullptr;
t_linklist *s_colls = nullptr;  // open collectives, in opening order (not owned)
t_linklist *s_encryptors = nullptr;
short s_nextvol = kFirstVolume;
t_atom_long s_debug = 0;
// Path id of the temporary folder, 0 until xpcoll_createtempfolder succeeds. While it is 0,
// machoload refuses to rebuild bundles.
short s_temppath = 0;
t_atom_long (*s_standalone)(void) = nullptr;
// Replaces fileload_type in load_entry when set.
void *(*s_loadfn)(const char *, short, t_fourcc) = nullptr;

const char *cname(t_xpcoll *x) { return x && x->c_name ? x->c_name->s_name : ""; }
const char *ename(t_xpcentry *e) { return e && e->e_name ? e->e_name->s_name : ""; }

// T must be plain data that starts with the two header fields, a t_messlist pointer and a
// t_ptr_uint. The bytes after them are zeroed raw; the header must survive, since newobject has
// just filled it in.
template <class T>
T *make(t_messlist *cls) {
  auto *o = static_cast<T *>(newobject(cls));
  if (!o) return nullptr;
  // newobject sets the header only.
  std::memset(reinterpret_cast<char *>(o) + sizeof(t_messlist *) + sizeof(t_ptr_uint), 0,
              sizeof(T) - sizeof(t_messlist *) - sizeof(t_ptr_uint));
  return o;
}

void coll_release(t_xpcoll *x);

// Free function of the record's class: the record owns its encryptor object, so freeing the record
// frees both.
void info_release(t_encryptorinfo *r) {
  if (r->i_object) freeobject(r->i_object);
  r->i_object = nullptr;
}

// Runs once; s_collclass is the guard. The "fclose" message leads to xpcoll_dereference and so
// gives back the reference that xpcoll_openentry takes for a file handle.
void make_classes() {
  if (s_collclass) return;
  c_setup(nullptr, nullptr, 0, nullptr);
  c_new(gensym("xpcoll"), yol_method(coll_release), static_cast<t_int16>(sizeof(t_xpcoll)), 1, 1);
  c_addmess(yol_method(xpcoll_dereference), gensym("fclose"), A_CANT, 0);
  c_install(&s_collclass);
  c_setup(nullptr, nullptr, 0, nullptr);
  c_new(gensym("xpcentry"), nullptr, static_cast<t_int16>(sizeof(t_xpcentry)), 1, 1);
  c_install(&s_entryclass);
  c_setup(nullptr, nullptr, 0, nullptr);
  c_new(gensym("encryptorinfo"), yol_method(info_release), static_cast<t_int16>(sizeof(t_encryptorinfo)), 1,
        1);
  c_install(&s_infoclass);
}

// The class's free function: leaves the list, frees the entries, closes a file of its own.
void coll_release(t_xpcoll *x) {
  // Taken out of the list first, so that a lookup by id or name can no longer reach a collective
  // that is being taken apart.
  if (s_colls) linklist_chuckobject(s_colls, x);
  if (x->c_entries) object_free(x->c_entries);
  x->c_entries = nullptr;
  // A handle lent by the caller, as in xpcoll_opensysfile, is left open; only one marked
  // c_ownsfile is closed.
  if (x->c_file && x->c_ownsfile) sysfile_close(x->c_file);
  x->c_file = nullptr;
  if (x->c_loadatoms) sysmem_freeptr(x->c_loadatoms);
  x->c_loadatoms = nullptr;
}

// A null or empty type list accepts any type.
bool in_types(t_fourcc t, const t_fourcc *types, short count) {
  if (!types || count < 1) return true;
  for (short i = 0; i < count; ++i)
    if (types[i] == t) return true;
  return false;
}

// The entry whose key matches, not a resource entry, of that type when type is nonzero.
t_xpcentry *find_entry(t_xpcoll *x, t_symbol *key, t_fourcc type) {
  if (!x || !x->c_entries || !key) return nullptr;
  const t_atom_long n = linklist_getsize(x->c_entries);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
    if (e && e->e_key == key && !(e->e_flags & XPCOLL_FLAG_RESOURCE) && (!type || e->e_type == type))
      return e;
  }
  return nullptr;
}

t_encryptorinfo *find_encryptor(t_fourcc type) {
  if (!s_encryptors) return nullptr;
  const t_atom_long n = linklist_getsize(s_encryptors);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *r = static_cast<t_encryptorinfo *>(linklist_getindex(s_encryptors, i));
    if (r && r->i_type == type) return r;
  }
  return nullptr;
}

// Makes an encryptor of class name and asks it for its decryptor's class; null after the error.
t_object *new_encryptor(const char *name, t_symbol **decryptor) {
  auto *o = static_cast<t_object *>(newinstance(gensym(name), 0, nullptr));
  if (!o) {
    error("setencrypt: unable to create %s object", name);
    return nullptr;
  }
  method f = zgetfn(o, gensym("decryptor"));
  if (!f) {
    error("setencrypt: encryptor doesn't support decryptor message.");
    freeobject(o);
    return nullptr;
  }
  t_symbol *d = gensym("");
  selector_call<void *(*)(void *, t_symbol **)>(f, o, &d);
  *decryptor = d ? d : gensym("");
  return o;
}

// The handle's bytes as plain memory: the data and its length; false when it is no memory handle.
bool memory_of(t_filehandle fh, char **data, t_atom_long *length) {
  if (!fh || !fh->fh_memory || !*fh->fh_memory) return false;
  t_atom_long eof = 0;
  if (sysfile_geteof(fh, &eof) != 0 || eof < 0) return false;
  *data = *fh->fh_memory + fh->fh_offset;
  *length = eof;
  return true;
}

// Copies an open entry into a new file name in folder; 0 or the error.
t_yol_err spool_to(t_filehandle src, short folder, const char *name) {
  t_filehandle dst = nullptr;
  t_yol_err err = path_createsysfile(name, folder, 0, &dst);
  if (err) return err;
  err = sysfile_seteof(dst, 0);
  if (!err) err = sysfile_setpos(src, SYSFILE_FROMSTART, 0);
  if (!err) err = sysfile_spoolcopy(src, dst, 0);
  t_yol_err cerr = sysfile_close(dst);
  return err ? err : cerr;
}

// A file name taken from a collective for a file of a rebuilt bundle: one component, no ".." .
bool safe_leaf(const char *s) {
  return s && s[0] && !std::strchr(s, '/') && std::strcmp(s, ".") != 0 && std::strcmp(s, "..") != 0;
}

// Rebuilds a bundle from its parts and loads it. For Foo.ylo the keys are foo/executable,
// foo/plist, foo/resource and foo/resfile/ with a file name after it, and the executable goes to
// Foo.ylo/Contents/MacOS/Foo, where default_load looks for it. Only the executable must be there.
// Answers 0 once the bundle is loaded, otherwise -1.
t_atom_long machoload(t_xpcoll *x, const char *name, t_symbol *objectname) {
  // The length test means the copies below are not clipped; a clipped name would give wrong keys
  // and a wrong folder.
  if (!safe_leaf(name) || std::strlen(name) >= YOL_PATH_CHARS) return -1;
  const t_fourcc bundletype = kILaX;
  char base[YOL_PATH_CHARS];
  strncpy_zero(base, name, sizeof base);
  lower_string(base);
  fileformat_stripsuffix(base, &bundletype, 1);
  char exe[YOL_PATH_CHARS];  // the executable's name: the name without its suffix, case kept
  strncpy_zero(exe, name, sizeof exe);
  fileformat_stripsuffix(exe, &bundletype, 1);
  const std::string b(base);

  t_xpcentry *ex = find_entry(x, xpcoll_keyfor((b + "/executable").c_str()), 0);
  if (!ex) return -1;
  t_filehandle fexe = nullptr, fplist = nullptr, fres = nullptr;
  if (xpcoll_openentry(x, ex, &fexe)) return -1;
  // An optional part that does not open is reported, and the rebuild goes on without it, since its
  // handle stays null.
  if (t_xpcentry *e = find_entry(x, xpcoll_keyfor((b + "/plist").c_str()), 0)) {
    if (xpcoll_openentry(x, e, &fplist)) error("%s: error opening Info.plist in collective", name);
  }
  if (t_xpcentry *e = find_entry(x, xpcoll_keyfor((b + "/resource").c_str()), 0)) {
    if (xpcoll_openentry(x, e, &fres)) error("%s: error opening Resource file in collective", name);
  }
  const std::string pattern = b + "/resfile/";
  t_xpcentry **resfiles = nullptr;
  t_atom_long nres = 0;
  xpcoll_getmatchingentries(x, pattern.c_str(), &resfiles, &nres);

  t_atom_long result = -1;
  t_yol_err err = 0;
  short bundle = 0, contents = 0, macos = 0, resources = 0;
  // Names the item being worked on, for the message at the end; it must be set before each step
  // that can fail.
  const char *failed = name;
  if (!s_temppath) {
    // err is still 0 here, so the message at the end is not posted on top of this one.
    error("%s: no temporary folder to rebuild the bundle in", name);
    goto done;
  }
  err = path_createnewfolder(s_temppath, name, &bundle);
  if (!err) err = path_createfolder(bundle, "Contents", &contents);
  if (!err) err = path_createfolder(contents, "MacOS", &macos);
  // The Resources folder is made only when something will go into it.
  if (!err && (fres || nres > 0)) err = path_createfolder(contents, "Resources", &resources);
  if (err) goto done;
  failed = exe;
  err = spool_to(fexe, macos, exe);
  if (!err && fplist) {
    failed = "Info.plist";
    err = spool_to(fplist, contents, "Info.plist");
  }
  if (!err && fres) {
    const std::string rname = std::string(exe) + ".rsrc";
    failed = "resource file";
    err = spool_to(fres, resources, rname.c_str());
  }
  for (t_atom_long i = 0; !err && i < nres; ++i) {
    const char *key = resfiles[i]->e_key->s_name;
    // The file's name is what follows the pattern: foo/resfile/icon.png gives icon.png.
    const char *rest = std::strstr(key, pattern.c_str());
    rest = rest ? rest + pattern.size() : "";
    // An entry that would not land as one file inside Resources is passed over with a message, and
    // the rest of the bundle is still built.
    if (!safe_leaf(rest)) {
      error("%s: bad resource file name %s in collective", name, key);
      continue;
    }
    t_filehandle f = nullptr;
    failed = rest;
    err = xpcoll_openentry(x, resfiles[i], &f);
    if (!err) {
      err = spool_to(f, resources, rest);
      sysfile_close(f);
    }
  }
  // Calls external_bundleload directly and not external_load, so the collective hook is not asked
  // about the name again.
  if (!err) result = external_bundleload(nullptr, name, objectname ? objectname->s_name : "", s_temppath);

done:
  // Reached on success too: the handles and the array are released here in either case. The array
  // goes, but the entries it points to belong to the collective.
  if (err) error("%s: error %d rebuilding %s from collective", name, static_cast<int>(err), failed);
  if (resfiles) sysmem_freeptr(resfiles);
  if (fres) sysfile_close(fres);
  if (fplist) sysfile_close(fplist);
  sysfile_close(fexe);
  return result;
}

// The entry is copied into memory and its handle closed before the load is tried; the copy is
// freed whatever the outcome. external_fragload answers null on this platform, so the result here
// is -1.
t_atom_long fragload_entry(t_xpcoll *x, t_xpcentry *e, const char *name, t_symbol *objectname) {
  t_filehandle fh = nullptr;
  if (xpcoll_openentry(x, e, &fh)) return -1;
  char *mem = nullptr;
  t_yol_err err = sysfile_readtoptr(fh, &mem);
  sysfile_close(fh);
  if (err || !mem) return -1;
  t_symbol *s = external_fragload(mem, name, objectname ? objectname->s_name : "", x->c_volume, 0);
  sysmem_freeptr(mem);
  return s ? 0 : -1;
}

void copy_resources(t_xpcoll *x) {
  // Resource files do not exist here: each resource entry is read to check it, and nothing more.
  char code[8];
  const t_atom_long n = linklist_getsize(x->c_entries);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
    if (!e || e->e_type != kRsrc) continue;
    t_filehandle fh = nullptr;
    if (xpcoll_openentry(x, e, &fh)) {
      error("%s: can't copy resource %s %ld", cname(x), xpcoll_debugtypestring(e->e_restype, code),
            static_cast<long>(e->e_resid));
      continue;
    }
    t_handle h = nullptr;
    if (sysfile_readtohandle(fh, &h)) {
      error("%s: can't read resource %s %ld", cname(x), xpcoll_debugtypestring(e->e_restype, code),
            static_cast<long>(e->e_resid));
    }
    if (h) sysmem_freehandle(h);
    sysfile_close(fh);
  }
}

void load_entry(t_xpcoll *x, t_xpcentry *e) {
  if (!e->e_name) return;
  // The loader gets the name and the volume id, so opening the file comes back through hook_open
  // to this collective.
  void *o = (s_loadfn ? s_loadfn : fileload_type)(e->e_name->s_name, x->c_volume, e->e_type);
  if (x->c_client && x->c_clientfn) {
    // The client is called even when nothing was loaded, with a null object, so it can count or
    // report failures.
    x->c_clientfn(x->c_client, x, o);
  } else if (o && x->c_loading) {
    method f = zgetfn(static_cast<t_object *>(o), gensym("frontcoll"));
    if (f) selector_call<void *(*)(void *, t_xpcoll *, t_atom_long)>(f, o, x, static_cast<t_atom_long>(s_standalone && s_standalone() ? 1 : 0));
  }
}

// Loads in two passes over the entries: first the texts whose key starts with init*, then the
// patchers flagged for loading. What an init text sets up is therefore in place before the
// patchers open.
void load_patchers(t_xpcoll *x, short argc, t_atom *argv) {
  x->c_loading = 1;
  if (x->c_loadatoms) sysmem_freeptr(x->c_loadatoms);
  x->c_loadatoms = nullptr;
  x->c_loadcount = 0;
  if (argc > 0 && argv) {
    // The arguments are copied, so they stay readable in c_loadatoms after argv is gone. If the
    // copy cannot be made the count stays 0 and loading goes on without arguments.
    x->c_loadatoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(argc)));
    if (x->c_loadatoms) {
      std::memcpy(x->c_loadatoms, argv, sizeof(t_atom) * static_cast<size_t>(argc));
      x->c_loadcount = argc;
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    // The size is read again on each turn, because loading an entry runs other code that could
    // change the list.
    for (t_atom_long i = 0; i < linklist_getsize(x->c_entries); ++i) {
      auto *e = static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
      if (!e || !e->e_key) continue;
      // Keys are lower-case, so the prefix matches whatever letter case the entry's name has.
      const bool hit = pass == 0 ? e->e_type == kText && std::strncmp(e->e_key->s_name, "init*", 5) == 0
                                 : (e->e_flags & XPCOLL_FLAG_LOAD) &&
                                       (e->e_type == kText || e->e_type == kYolb || e->e_type == kJson);
      if (hit) load_entry(x, e);
    }
  }
  x->c_loading = 0;
}

// ---- Hooks into the path calls, the locator and the loader ----

t_yol_err hook_open(const char *name, short path, t_filehandle *fh, short perm) {
  return xpcoll_openfile(name, path, fh, perm);
}

short hook_filesearch(const char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                      short numtypes) {
  // Volume 0 searches the open collectives by name instead of a given one.
  return xpcoll_filesearch(name, 0, path_out, type_out, typelist, numtypes);
}

short hook_gettype(const char *name, short path, t_fileinfo *info) {
  t_fourcc t = 0;
  if (xpcoll_gettype(name, path, nullptr, 0, &t)) return -1;
  info->type = static_cast<t_int32>(t);
  return 0;
}

void *hook_xpcoll_open(const char *name, short path, t_fourcc type, short flag, short argc, t_atom *argv) {
  return xpcoll_open(name, path, type, flag, argc, argv);
}

}  // namespace

YOL_BEGIN_C

// ---- Entries ----

t_symbol *xpcoll_keyfor(const char *name) {
  char buf[XPCOLL_NAME_CHARS];
  strncpy_zero(buf, name ? name : "", sizeof buf);
  lower_string(buf);
  return gensym(buf);
}

t_xpcentry *xpcentry_new(void) {
  make_classes();
  auto *e = make<t_xpcentry>(s_entryclass);
  if (e) e->e_decryptor = gensym("");
  return e;
}

// Sets the name and its key together. Writing e_name alone would leave the entry to be found under
// its old key.
void xpcentry_setname(t_xpcentry *e, const char *name) {
  if (!e) return;
  char buf[XPCOLL_NAME_CHARS];
  strncpy_zero(buf, name ? name : "", sizeof buf);
  e->e_name = gensym(buf);
  e->e_key = xpcoll_keyfor(buf);
}

// ---- Start-up ----

void xpcoll_init_base(void) {
  make_classes();
  // The list doubles as the sign that set-up is done, so later calls, such as those from
  // xpcoll_new, change neither the hooks nor the id counter.
  if (s_colls) return;
  s_colls = linklist_new();
  // The list only refers to its collectives; their lives are ruled by the reference count.
  linklist_flags(s_colls, CONTAINER_FLAG_REF);
  s_nextvol = kFirstVolume;
  static const t_uint16 pattern[4] = {'y', 'l', '@', 'c'};
  fileformat_installsniffer(kYlac, fileformat_patterntest, 4, pattern);
  path_setcollectiveopen(hook_open);
  t_locate_collectivehooks lh = {hook_filesearch, hook_gettype, xpcoll_sourcetype};
  locate_setcollectivehooks(&lh);
  t_loader_hooks hooks;
  // The present hooks are fetched first so that setting these two keeps those installed by others.
  loader_gethooks(&hooks);
  hooks.xpcoll_open = hook_xpcoll_open;
  hooks.xpcoll_extload = xpcoll_extload;
  loader_sethooks(&hooks);
}

// The folder name is the part after the last dot with -ylt added: com.example.player gives
// player-ylt. On failure the temporary path stays 0.
void xpcoll_createtempfolder(const char *identifier) {
  std::string text = identifier && identifier[0] ? identifier : "Quinterloo";
  if (text.size() > 255) text.resize(255);
  text += "-ylt";
  std::string folder = text;
  const size_t dot = folder.rfind('.');
  if (dot != std::string::npos) folder = folder.substr(dot + 1);
  if (folder.size() > 20) folder.resize(19);
  s_temppath = 0;
  const short tmp = path_tempfolder();
  short made = 0;
  t_yol_err err = tmp ? 0 : SYSFILE_ERR_DIRNOTFOUND;
  // The folder is deleted first: its name must stay one component of the temporary folder.
  if (!err && !safe_leaf(folder.c_str())) err = SYSFILE_ERR_BADNAME;
  // Instances of the program starting at once clear and make the same folder one after the other,
  // under a lock file beside it, so that none finds the folder gone half-way.
  int lockfd = -1;
  std::string lockname;
  if (!err && yol_files::native_name(tmp, ("." + folder + ".lock").c_str(), lockname, false)) {
    lockfd = open(lockname.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock is held until the folder is complete. If the lock file does not open, the folder is
    // made all the same.
    if (lockfd >= 0) flock(lockfd, LOCK_EX);
  }
  if (!err) err = path_createnewfolder(tmp, folder.c_str(), &made);
  if (!err && made) {
    t_filehandle fh = nullptr;
    if (path_createsysfile("oobo", made, 0, &fh) == 0) {
      const char one = 1;
      t_atom_long n = 1;
      sysfile_write(fh, &n, &one);
      sysfile_close(fh);
    }
  }
  if (lockfd >= 0) close(lockfd);  // also gives the lock back
  if (err || !made) {
    cpost("error %d creating folder %s\n", static_cast<int>(err ? err : -1), text.c_str());
    return;
  }
  // Set last, so other code does not see a folder that is only partly prepared.
  s_temppath = made;
}

void xpcoll_init(void) {
  xpcoll_init_base();
  xpcoll_createtempfolder(nullptr);
}

void xpcoll_close(void) {}

void xpcoll_setstandalonequery(t_atom_long (*fn)(void)) { s_standalone = fn; }
void xpcoll_setloadfunction(void *(*fn)(const char *, short, t_fourcc)) { s_loadfn = fn; }
t_atom_long xpcoll_opencount(void) { return s_colls ? linklist_getsize(s_colls) : 0; }
void xpcoll_setnextvolid(short volume) { s_nextvol = volume; }
short xpcoll_temppath(void) { return s_temppath; }
short xpcoll_istemppath(short path) { return s_temppath && path == s_temppath ? 1 : 0; }
void xpcoll_setdebug(t_atom_long flag) { s_debug = flag; }
t_atom_long xpcoll_getdebug(void) { return s_debug; }

// ---- Records ----

short xpcoll_newvolid(void) {
  if (s_nextvol < kFirstVolume || s_nextvol >= XPCOLL_CALLERHANDLE_PATH) return 0;  // used up
  return s_nextvol++;
}

// The reference count starts at 0 and c_ownsfile at 0. The caller sets c_ownsfile after success,
// so when null comes back fh is still the caller's to close.
t_xpcoll *xpcoll_new(t_symbol *name, short path, t_filehandle fh, short volume) {
  xpcoll_init_base();
  auto *x = make<t_xpcoll>(s_collclass);
  if (!x) return nullptr;
  x->c_entries = linklist_new();
  if (!x->c_entries) {
    // c_file is not set yet, so the free function cannot close the caller's handle.
    freeobject(reinterpret_cast<t_object *>(x));
    return nullptr;
  }
  x->c_name = name ? name : gensym("");
  x->c_path = path;
  x->c_file = fh;
  x->c_volume = volume;
  linklist_append(s_colls, x);
  return x;
}

// Owns what it opens: on a failure the file is closed here, and after success the free function
// closes it.
t_xpcoll *xpcoll_newfile(const char *name, short path, short perm) {
  t_filehandle fh = nullptr;
  if (!name || path_opensysfile(name, path, &fh, perm)) return nullptr;
  const short vol = xpcoll_newvolid();
  if (!vol) {
    error("%s: no more collectives can be opened", name);
    sysfile_close(fh);
    return nullptr;
  }
  t_xpcoll *x = xpcoll_new(gensym(name), path, fh, vol);
  if (!x) {
    sysfile_close(fh);
    return nullptr;
  }
  x->c_ownsfile = 1;
  return x;
}

t_xpcoll *xpcoll_newresfile(const char *name, short path) {
  // Resource forks do not exist here, so this answers null as for a fork that does not open.
  short ref = 0;
  if (!name || path_openresfile(name, path, &ref, SYSFILE_READ_PERM) != 0) return nullptr;
  const short vol = xpcoll_newvolid();
  t_xpcoll *x = vol ? xpcoll_new(gensym(name), path, nullptr, vol) : nullptr;
  if (x) x->c_resfile = ref;
  return x;
}

void xpcoll_free(t_xpcoll *x) {
  if (x) freeobject(reinterpret_cast<t_object *>(x));
}

t_yol_err xpcoll_loaddirectory(t_xpcoll *x) {
  if (!x || !x->c_file) return -1;
  if (x->c_resfile) return -1;  // the older form's resource lists do not exist here
  return xpcoll_containerdirectory(x);
}

// ---- Opening ----

t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, short load, short argc, t_atom *argv) {
  if (!name) return nullptr;
  if (argc < 0) argc = 0;
  t_xpcoll *x = type == kYlac ? xpcoll_newfile(name, path, SYSFILE_READ_PERM) : xpcoll_newresfile(name, path);
  if (!x) {
    error("%s: error opening file", name);
    return nullptr;
  }
  t_yol_err err = xpcoll_loaddirectory(x);
  if (err) {
    error("%s: error %d making directory", name, static_cast<int>(err));
    xpcoll_free(x);
    return nullptr;
  }
  if (load) xpcoll_load(x, argc, argv);
  return x;
}

// The handle stays the caller's. It must be a memory handle for entries to open, since
// xpcoll_openentry goes through memory_of for this path value, and it must stay open as long as
// the collective. A type that is no container makes the whole file a single entry at offset 0.
t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle fh, short load, short argc,
                             t_atom *argv) {
  if (!name) name = "";
  const short vol = fh ? xpcoll_newvolid() : 0;
  t_xpcoll *x = vol ? xpcoll_new(gensym(name), XPCOLL_CALLERHANDLE_PATH, fh, vol) : nullptr;
  if (!x) {
    error("%s: error opening file", name);
    return nullptr;
  }
  if (type == kYlac || type == kYolc || type == kYlfr) {
    t_yol_err err = xpcoll_containerdirectory(x);
    if (err) {
      error("%s: error %d making directory", name, static_cast<int>(err));
      xpcoll_free(x);
      return nullptr;
    }
  } else if (!xpcoll_addentry(x, name, type, fh, 0)) {
    error("%s: error %d making directory", name, -1);
    xpcoll_free(x);
    return nullptr;
  }
  if (load) xpcoll_load(x, argc < 0 ? 0 : argc, argv);
  return x;
}

void xpcoll_reference(t_xpcoll *x) {
  if (x) ++x->c_references;
}

void xpcoll_dereference(t_xpcoll *x) {
  if (!x) return;
  // The count starts at 0, so a call without a matching reference also frees the collective.
  if (--x->c_references <= 0) xpcoll_free(x);
}

void xpcoll_setclientcallback(t_xpcoll *x, t_object *client, t_xpcoll_clientfn fn) {
  if (!x) return;
  x->c_client = client;
  x->c_clientfn = fn;
}

void xpcoll_load(t_xpcoll *x, short argc, t_atom *argv) {
  if (!x) return;
  // Held for the whole load: each entry opened and closed on the way takes and gives back a
  // reference, and without this one the first to close would bring the count to 0 and free x under
  // the loop.
  xpcoll_reference(x);
  copy_resources(x);
  load_patchers(x, argc, argv);
  xpcoll_dereference(x);
}

// ---- Finding ----

t_xpcoll *xpcoll_fromvolid(short volume) {
  // Collectives being written have volume 0, so 0 must not match.
  if (!s_colls || volume == 0) return nullptr;
  const t_atom_long n = linklist_getsize(s_colls);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *x = static_cast<t_xpcoll *>(linklist_getindex(s_colls, i));
    if (x && x->c_volume == volume) return x;
  }
  return nullptr;
}

// Asks the collectives in opening order, so the one opened first hides later ones with the same
// key. Those without a volume id, still being written, are passed over.
t_xpcoll *xpcoll_fromname(t_symbol *key) {
  if (!s_colls || !key) return nullptr;
  const t_atom_long n = linklist_getsize(s_colls);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *x = static_cast<t_xpcoll *>(linklist_getindex(s_colls, i));
    if (x && x->c_volume && find_entry(x, key, 0)) return x;
  }
  return nullptr;
}

t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *key) { return find_entry(x, key, 0); }
t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, t_symbol *key, t_fourcc type) {
  return find_entry(x, key, type);
}
t_atom_long xpcoll_hasname(t_xpcoll *x, t_symbol *key, t_fourcc type) {
  return find_entry(x, key, type) ? 1 : 0;
}

// Goes over the list twice, first to count and then to fill an array of that size. pattern is
// looked for anywhere in the lower-case key, so it must be lower-case itself, and resource entries
// are included here, unlike in find_entry. The caller frees the array but not the entries; with no
// match or no memory it gets null and 0.
void xpcoll_getmatchingentries(t_xpcoll *x, const char *pattern, t_xpcentry ***entries, t_atom_long *count) {
  if (entries) *entries = nullptr;
  if (count) *count = 0;
  if (!x || !x->c_entries || !pattern || !entries || !count) return;
  const t_atom_long n = linklist_getsize(x->c_entries);
  t_atom_long hits = 0;
  for (int pass = 0; pass < 2; ++pass) {
    t_atom_long k = 0;
    for (t_atom_long i = 0; i < n; ++i) {
      auto *e = static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
      if (!e || !e->e_key || !std::strstr(e->e_key->s_name, pattern)) continue;
      if (pass == 1) (*entries)[k] = e;
      ++k;
    }
    if (pass == 0) {
      hits = k;
      if (!hits) return;
      *entries =
          static_cast<t_xpcentry **>(sysmem_newptr(sizeof(t_xpcentry *) * static_cast<t_ptr_size>(hits)));
      if (!*entries) return;
    }
  }
  *count = hits;
}

short xpcoll_filesearch(const char *name, short volume, short *foundvolume, t_fourcc *foundtype,
                        const t_fourcc *types, short count) {
  if (!name) return -1;
  t_symbol *key = xpcoll_keyfor(name);
  t_xpcoll *x = volume ? xpcoll_fromvolid(volume) : xpcoll_fromname(key);
  if (!x || !x->c_volume) return -1;
  t_xpcentry *e = find_entry(x, key, 0);
  if (!e || !in_types(e->e_type, types, count)) return -1;
  if (foundvolume) *foundvolume = x->c_volume;
  if (foundtype) *foundtype = e->e_type;
  return 0;
}

short xpcoll_gettype(const char *name, short volume, const t_fourcc *types, short count, t_fourcc *type) {
  t_xpcoll *x = xpcoll_fromvolid(volume);
  t_xpcentry *e = name && x ? find_entry(x, xpcoll_keyfor(name), 0) : nullptr;
  if (!e || !in_types(e->e_type, types, count)) return -1;
  if (type) *type = e->e_type;
  return 0;
}

// name must have room for YOL_PATH_CHARS bytes.
t_yol_err xpcoll_voltoname(short volume, char *name) {
  t_xpcoll *x = xpcoll_fromvolid(volume);
  if (!x || !name) return -1;
  strncpy_zero(name, cname(x), YOL_PATH_CHARS);
  return 0;
}

short xpcoll_sourcetype(const char *, short volume) {
  t_xpcoll *x = xpcoll_fromvolid(volume);
  return x && x->c_resfile ? 1 : 0;
}

t_xpcoll *xpcoll_resfile(short refnum) {
  if (!s_colls || !refnum) return nullptr;
  const t_atom_long n = linklist_getsize(s_colls);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *x = static_cast<t_xpcoll *>(linklist_getindex(s_colls, i));
    if (x && x->c_resfile == refnum) return x;
  }
  return nullptr;
}

// ---- Opening entries ----

t_yol_err xpcoll_openfile(const char *name, short volume, t_filehandle *fh, short perm) {
  if (fh) *fh = nullptr;
  t_xpcoll *x = xpcoll_fromvolid(volume);
  t_xpcentry *e = name && x ? find_entry(x, xpcoll_keyfor(name), 0) : nullptr;
  if (!e) return -1;
  return xpcoll_openentry(x, e, fh);
}

// Opens the entry's bytes as a file of their own. The handle returned holds a reference to x, and
// a failure leaves fh null and the count unchanged.
t_yol_err xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh) {
  if (!fh) return SYSFILE_ERR_PARAM;
  *fh = nullptr;
  if (!x || !e) return -1;
  if (x->c_resfile) return -1;  // no resources here
  t_filehandle f = nullptr;
  if (x->c_path == XPCOLL_CALLERHANDLE_PATH) {
    char *data = nullptr;
    t_atom_long length = 0;
    if (!memory_of(x->c_file, &data, &length)) return -1;
    // The sum is made in 64 bits, because two values just under 2^31 would overflow 32. A
    // directory entry reaching past the end of the data is refused before a window is made.
    if (e->e_offset < 0 || e->e_size < 0 || int64_t(e->e_offset) + e->e_size > length) return -1;
    t_yol_err err = sysfile_openptrsize(data + e->e_offset, e->e_size, 0, &f);
    if (err) return err;
  } else {
    // The collective's file is opened anew for each entry, so several open entries do not disturb
    // one another's position.
    t_yol_err err = path_opensysfile(cname(x), x->c_path, &f, SYSFILE_READ_PERM);
    if (err) return err;
    t_atom_long length = 0;
    err = sysfile_geteof(f, &length);
    if (!err && (e->e_offset < 0 || e->e_size < 0 || int64_t(e->e_offset) + e->e_size > length)) err = -1;
    // A collective inside another one is itself a window: the entry's window lies within it.
    const t_atom_long base = (f->fh_flags & SYSFILE_SUBFILE) ? f->fh_offset : 0;
    // With base 1000 and entry offset 200 the window starts at 1200 of the outermost file; a start
    // beyond INT32_MAX is refused.
    if (!err && int64_t(base) + e->e_offset > INT32_MAX) err = SYSFILE_ERR_POS;
    if (!err) err = sysfile_subfile(f, base + e->e_offset, e->e_size);
    if (err) {
      sysfile_close(f);
      return err;
    }
  }
  // An entry that names a decryptor class is run through a new object of that class. The encrypted
  // window is closed afterwards and replaced by a handle on the plain bytes.
  if (e->e_decryptor && e->e_decryptor->s_name[0]) {
    auto *o = static_cast<t_object *>(newinstance(e->e_decryptor, 0, nullptr));
    method m = o ? zgetfn(o, gensym("decrypt")) : nullptr;
    t_handle plain = nullptr;
    if (m) selector_call<void *(*)(t_object *, t_filehandle, t_handle *)>(m, o, f, &plain);
    sysfile_close(f);
    f = nullptr;
    if (o) freeobject(o);
    // The memory handle owns the decrypted bytes: closing it frees them.
    if (!plain || sysfile_openhandle(plain, 0, &f) != 0) {
      if (plain) sysmem_freehandle(plain);
      error("Unable to open entry %s", ename(e));
      return -1;
    }
    f->fh_flags &= ~SYSFILE_BORROWED_MEM;
  }
  // Taken only after the last step that can fail, so the error returns above have nothing to give
  // back.
  xpcoll_reference(x);
  sysfile_setobject(f, reinterpret_cast<t_object *>(x));
  *fh = f;
  return 0;
}

// ---- Plug-ins ----

t_atom_long xpcoll_extload(const char *name, t_symbol *objectname, short volume) {
  if (!name || volume < 0) return -1;
  t_xpcoll *x = xpcoll_fromvolid(volume);
  if (!x) return -1;
  t_symbol *key = xpcoll_keyfor(name);
  if (t_xpcentry *e = find_entry(x, key, kILaF)) return fragload_entry(x, e, name, objectname);
  if (find_entry(x, key, kILaX)) {
    // A rebuilt bundle loads from the temporary folder; the collective stays open meanwhile.
    xpcoll_reference(x);
    t_atom_long r = machoload(x, name, objectname);
    --x->c_references;  // back to where it was: the load does not decide the collective's life
    return r;
  }
  return -1;
}

// ---- Encryptors ----

void xpcoll_setencrypt(t_fourcc type, const char *name) {
  make_classes();
  if (!name || !name[0]) {
    t_encryptorinfo *r = find_encryptor(type);
    if (r) {
      // Leaving the list does not free the record; freeobject then does, and its free function
      // frees the encryptor.
      linklist_chuckobject(s_encryptors, r);
      freeobject(reinterpret_cast<t_object *>(r));
    }
    return;
  }
  t_symbol *cls = gensym(name);
  t_encryptorinfo *r = find_encryptor(type);
  // The same class again keeps the existing object and whatever state it holds.
  if (r && r->i_name == cls) return;
  t_symbol *dec = nullptr;
  // The new encryptor is made before the old one is dropped, so a class that cannot be created
  // leaves the former setting at work.
  t_object *o = new_encryptor(name, &dec);
  if (!o) return;
  if (r) {
    if (r->i_object) freeobject(r->i_object);
    r->i_object = o;
    r->i_name = cls;
    r->i_decryptor = dec;
    return;
  }
  if (!s_encryptors) s_encryptors = linklist_new();
  r = s_encryptors ? make<t_encryptorinfo>(s_infoclass) : nullptr;
  if (!r) {
    freeobject(o);
    return;
  }
  r->i_type = type;
  r->i_name = cls;
  r->i_object = o;
  r->i_decryptor = dec;
  linklist_append(s_encryptors, r);
}

// ---- Writing ----

t_yol_err xpcoll_beginwrite(const char *name, short path, t_xpcoll **out) {
  // Creates the file and a collective for writing. out is null unless 0 is returned, and x must
  // then be ended with xpcoll_endwrite.
  if (!out) return -1;
  *out = nullptr;
  if (!name) return -1;
  t_filehandle fh = nullptr;
  t_yol_err err = path_createsysfile(name, path, static_cast<t_int32>(kYlac), &fh);
  if (!err) err = sysfile_seteof(fh, 0);
  if (err) {
    if (fh) sysfile_close(fh);
    error("%s: can't create file error %d", name, static_cast<int>(err));
    return -1;
  }
  // Volume 0 keeps the unfinished collective out of lookups by id and by name.
  t_xpcoll *x = xpcoll_new(gensym(name), path, fh, 0);
  if (!x) {
    sysfile_close(fh);
    return -1;
  }
  x->c_ownsfile = 1;
  xpcoll_writeheader(x, 0);
  *out = x;
  return 0;
}

namespace {

// Writes count bytes as a new entry's data; the entry (appended), or null.
t_xpcentry *append_entry(t_xpcoll *x, const char *name, t_fourcc type, const char *bytes, t_atom_long count) {
  // The position is read before the bytes go out, as it becomes the entry's offset. The record is
  // made before writing too, so running out of memory leaves the file untouched.
  t_atom_long pos = 0;
  if (sysfile_getpos(x->c_file, &pos)) return nullptr;
  t_xpcentry *e = xpcentry_new();
  if (!e) return nullptr;
  xpcoll_writebytes(x, bytes, count);
  e->e_coll = x;
  e->e_offset = pos;
  e->e_size = count;
  e->e_type = type;
  if (name) xpcentry_setname(e, name);
  linklist_append(x->c_entries, e);
  return e;
}

// Passes a handle through the type's encryptor; the new handle (the caller frees it), or null.
t_handle encrypt(t_encryptorinfo *r, t_handle h) {
  method f = zgetfn(r->i_object, gensym("encrypt"));
  if (!f) {
    error("xpcoll_addhandle: encryptor doesn't encrypt!");
    return nullptr;
  }
  t_handle out = nullptr;
  selector_call<void *(*)(t_object *, t_handle, t_handle *)>(f, r->i_object, h, &out);
  if (!out) error("xpcoll_addhandle: encryptor gave no data");
  return out;
}

t_atom_long handle_bytes(t_handle h) {
  if (!h || !*h) return 0;
  const t_ptr_size n = sysmem_handlesize(h);
  // Larger blocks count as 2147483647 bytes, the greatest value a signed 32-bit length holds.
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<t_atom_long>(n);
}

}  // namespace

// Writes the block, encrypted when its type has an encryptor, and describes it. h stays the
// caller's. The entry's size is that of the bytes written, so for an encrypted block it can differ
// from the size of h.
t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc restype,
                             t_atom_long resid, short load) {
  if (!x || !x->c_file || !h) return nullptr;
  t_xpcentry *e = nullptr;
  if (t_encryptorinfo *r = find_encryptor(type)) {
    t_handle enc = encrypt(r, h);
    if (!enc) return nullptr;
    e = append_entry(x, name, type, *enc, handle_bytes(enc));
    sysmem_freehandle(enc);
    if (e) e->e_decryptor = r->i_decryptor;
  } else {
    e = append_entry(x, name, type, *h, handle_bytes(h));
  }
  if (!e) return nullptr;
  e->e_restype = restype;
  e->e_resid = resid;
  e->e_flags = load ? XPCOLL_FLAG_LOAD : 0;
  // A nonzero restype makes this a resource entry, which find_entry passes over.
  if (restype) e->e_flags |= XPCOLL_FLAG_RESOURCE;
  return e;
}

t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle fh, t_fourcc type) {
  if (!x || !x->c_file || !fh) return nullptr;
  // Encrypting needs the whole file in memory; without an encryptor the file is copied straight
  // across.
  if (t_encryptorinfo *r = find_encryptor(type)) {
    t_handle h = nullptr;
    if (sysfile_readtohandle(fh, &h) || !h) return nullptr;
    t_handle enc = encrypt(r, h);
    sysmem_freehandle(h);
    if (!enc) return nullptr;
    t_xpcentry *e = append_entry(x, name, type, *enc, handle_bytes(enc));
    sysmem_freehandle(enc);
    if (e) e->e_decryptor = r->i_decryptor;
    return e;
  }
  t_atom_long start = 0, end = 0;
  if (sysfile_getpos(x->c_file, &start)) return nullptr;
  t_yol_err err = sysfile_setpos(fh, SYSFILE_FROMSTART, 0);  // the whole file, wherever it stood
  if (!err) err = sysfile_spoolcopy(fh, x->c_file, 0);
  if (!err) err = sysfile_getpos(x->c_file, &end);
  if (err) {
    // The first error is kept for xpcoll_endwrite, so a caller that overlooks the null here still
    // learns that the collective is bad.
    if (!x->c_writeerror) x->c_writeerror = err;
    return nullptr;
  }
  t_xpcentry *e = xpcentry_new();
  if (!e) return nullptr;
  e->e_coll = x;
  e->e_offset = start;
  // Measured in the target file: a start of 4096 and an end of 6144 give a size of 2048.
  e->e_size = end - start;
  e->e_type = type;
  if (name) xpcentry_setname(e, name);
  linklist_append(x->c_entries, e);
  return e;
}

t_yol_err xpcoll_addfile(t_xpcoll *x, const char *filename, const char *name, short path, t_fourcc type) {
  if (!x || !filename) return -1;
  t_filehandle fh = nullptr;
  t_yol_err err = path_opensysfile(filename, path, &fh, SYSFILE_READ_PERM);
  if (err) return err;
  t_xpcentry *e = xpcoll_addfilehandle(x, name, fh, type);
  sysfile_close(fh);
  return e ? 0 : -1;
}

// Only describes data already in place and writes nothing. The size is the full length of fh, and
// the entry is flagged for loading.
t_xpcentry *xpcoll_addentry(t_xpcoll *x, const char *name, t_fourcc type, t_filehandle fh,
                            t_atom_long offset) {
  if (!x || !fh) return nullptr;
  t_atom_long length = 0;
  if (sysfile_geteof(fh, &length)) return nullptr;
  t_xpcentry *e = xpcentry_new();
  if (!e) return nullptr;
  e->e_coll = x;
  e->e_offset = offset;
  e->e_size = length;
  e->e_type = type;
  e->e_flags = XPCOLL_FLAG_LOAD;
  xpcentry_setname(e, name);
  linklist_append(x->c_entries, e);
  return e;
}

// Copies entry by entry into target. Encrypted entries are read decrypted and encrypted again only
// if their type has an encryptor now. An entry that fails is passed over, the others are still
// copied, and the first error is the answer.
t_yol_err xpcoll_duplicate(t_xpcoll *x, t_xpcoll *target) {
  if (!x || !target) return -1;
  t_yol_err result = 0;
  const t_atom_long n = linklist_getsize(x->c_entries);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
    t_filehandle fh = nullptr;
    t_yol_err err = xpcoll_openentry(x, e, &fh);
    if (err) {
      if (!result) result = err;
      continue;
    }
    const char *name = e->e_name ? e->e_name->s_name : nullptr;
    t_xpcentry *copy = nullptr;
    if (e->e_restype) {
      t_handle h = nullptr;
      if (sysfile_readtohandle(fh, &h) == 0 && h) {
        copy = xpcoll_addhandle(target, h, name, e->e_type, e->e_restype, e->e_resid, 0);
        sysmem_freehandle(h);
      }
    } else {
      copy = xpcoll_addfilehandle(target, name, fh, e->e_type);
    }
    sysfile_close(fh);
    if (!copy) {
      if (!result) result = -1;
      continue;
    }
    // The add calls set flags of their own, so the source's flags are put over them. e_decryptor
    // is not copied: it must fit how the copy was written, which the add call has recorded.
    copy->e_flags = e->e_flags;
    copy->e_resname = e->e_resname;
    copy->e_version = e->e_version;
    copy->e_creator = e->e_creator;
    copy->e_creatorvers = e->e_creatorvers;
    copy->e_compression = e->e_compression;
    copy->e_checksum = e->e_checksum;
  }
  return result;
}

// Writes the directory, closes the file and frees x, which must not be used afterwards even when
// an error is returned. An error from the writing takes precedence over one from closing.
t_yol_err xpcoll_endwrite(t_xpcoll *x) {
  if (!x) return -1;
  xpcoll_writedirectory(x);
  t_yol_err err = x->c_writeerror;
  if (x->c_file) {
    t_yol_err cerr = sysfile_close(x->c_file);
    if (!err) err = cerr;
    // Already closed, so the free function must not close it again.
    x->c_file = nullptr;
  }
  xpcoll_free(x);
  return err;
}

YOL_END_C
