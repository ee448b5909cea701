// Path lists: the search list, the default folder and the other lists, the subfolder scan that
// builds them, the user search-path slots, the rescan of a changed search folder, and path set-up.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/path_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_documents.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

// Services of later parts of the program; absent until they are linked in.
extern "C" __attribute__((weak)) short g_pref_resnum;

namespace {

// Keeps folders in singly linked lists of path ids and fills them by walking folder trees on disk.
// A build links the top folder, then scan hands the subfolders to build_step, which reaches
// pathlink_append, where duplicates are refused. The search list is recognised by the address of
// its head: links joining or leaving it also pass the cache hooks, and joining ones get a file
// watcher. A watcher's message ends in path_watch_filechanged, which rescans the folder and drops
// links no longer found. Hooks, skip name and slot table are file-level state without locks;
// path_init makes the watcher object before any search list is built.
t_symbol *ps_none = nullptr;
short s_path_hv9path = 0;
// While this is set, scans leave out subfolders of exactly this name at whatever depth they meet
// them. It stays in force until it is set back to null, so a caller that wants it for one build
// must clear it afterwards.
t_symbol *s_path_skipname = nullptr;
t_class *s_path_watch_class = nullptr;
t_object *s_path_watcher = nullptr;

t_path_kindhooks s_kindhooks = {};
t_path_cachehooks s_cachehooks = {};

// User search-path slots, numbered from 1 (index 0 unused).
struct SearchSlot {
  t_symbol *path;
  t_symbol *label;
  // Callers in this file pass 1 when the folder's subfolders belong to the search path too, and 0
  // when the folder stands alone.
  t_atom_long flags;
};
SearchSlot *s_path_searchpath = nullptr;
// Highest usable slot number. The table has one entry more because index 0 is unused, so 16 slots
// take 17 entries.
t_atom_long s_path_searchcount = 0;
t_symbol *s_path_helpname = nullptr;
t_symbol *s_path_pathname_startup = nullptr;

// Made on first use. Callers test for "no path" by comparing pointers, which works because gensym
// returns the same symbol for the same text.
t_symbol *none_sym() {
  if (!ps_none) ps_none = gensym("<none>");
  return ps_none;
}

void cache_add(short path) {
  if (s_cachehooks.addfolder) s_cachehooks.addfolder(path);
}
void cache_remove(short path) {
  if (s_cachehooks.removefolder) s_cachehooks.removefolder(path);
}

// Returns the address of the global head, not its value, so that an append can fill an empty list
// and the search list can still be told apart by address. Two numbers share the startup list; an
// unknown number gives null, which callers must test.
t_pathlink **list_by_number(t_atom_long list) {
  switch (list) {
    case PATH_LIST_STARTUP:
    case PATH_LIST_STARTUP2: return &g_path_pathlist_startup;
    case PATH_LIST_SEARCH: return &g_path_pathlist_search;
    case PATH_LIST_HELP: return &g_path_pathlist_help;
    default: return nullptr;
  }
}

// The folder's absolute name, last component.
bool folder_lastname(short path, char *out) {
  char full[YOL_PATH_CHARS];
  if (path_topathname(path, "", full) != 0) return false;
  path_lastname(full, out);
  return true;
}

// The subfolders of a folder (no names beginning with '.', no packages), in name order, each
// with its record ready (one stat each, relative to the open folder).
void subfolders_of(const t_pathobject *po, std::vector<t_pathobject> &out) {
  int fd = open(po->po_ref.fs_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR *d = fdopendir(fd);
  if (!d) {
    // A successful fdopendir takes over the descriptor and closedir releases it, but on failure it
    // is still ours to close.
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (struct dirent *e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    // Links and entries of unknown type are kept for now. The fstatat call below follows links and
    // has the last word, so a link to a folder counts as a subfolder and a link to a file drops
    // out.
    if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    if (s_path_skipname && strcmp(e->d_name, s_path_skipname->s_name) == 0) continue;
    names.emplace_back(e->d_name);
  }
  // readdir gives no fixed order. Sorting by bytes makes the order of the links repeatable, and
  // that order decides which of two folders with the same name a lookup finds first.
  std::sort(names.begin(), names.end());
  const char *base = po->po_ref.fs_path;
  // The root already ends in its separator, so its length counts as 0: "/" and "usr" give "/usr",
  // not "//usr".
  size_t baselen = strcmp(base, "/") == 0 ? 0 : strlen(base);
  for (const std::string &name : names) {
    struct stat st;
    if (fstatat(dirfd(d), name.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
    // The 1 is for the separator. A sum equal to YOL_PATH_CHARS is refused as well, since the
    // terminating zero needs the last byte.
    if (baselen + 1 + name.size() >= YOL_PATH_CHARS) continue;
    out.emplace_back();
    t_pathobject &sub = out.back();
    sub.po_path = 0;
    memcpy(sub.po_ref.fs_path, base, baselen);
    sub.po_ref.fs_path[baselen] = '/';
    memcpy(sub.po_ref.fs_path + baselen + 1, name.c_str(), name.size() + 1);
    sub.po_ref.fs_dev = (uint64_t)st.st_dev;
    sub.po_ref.fs_ino = (uint64_t)st.st_ino;
    if (s_kindhooks.ispackage) {  // a package is reported as a file
      t_fileref fr;
      memset(&fr, 0, sizeof fr);
      fr.fr_flags = FILEREF_FLAG_FOLDER;
      fr.fr_ref = sub.po_ref;
      fr.fr_name = gensym(name.c_str());
      // The record was added before the test, so a package is taken out again here. The reference
      // sub is dead after that and must not be used further down the loop.
      if (fileref_ispackage(&fr)) out.pop_back();
    }
  }
  closedir(d);
}

// The subfolder scan. `visited` (may be null) stops a descent into a folder already scanned.
void scan(t_pathobject *po, t_path_eachfn fn, void *arg, short root, std::unordered_set<short> *visited) {
  // A folder that gets no id is not read at all, so its whole subtree is left out.
  short self = pathobject_genpath(po);
  if (!self) return;
  if (visited && !visited->insert(self).second) return;
  std::vector<t_pathobject> subs;
  subfolders_of(po, subs);
  // The callback's result steers the walk: 0 skips what lies below this subfolder but its siblings
  // are still visited. Folders come parent first, so a parent's link is in the list before those
  // of its children.
  for (t_pathobject &sub : subs)
    if (fn(arg, &sub, root, self)) scan(&sub, fn, arg, root, visited);
}

struct BuildArg {
  t_pathlink **list;
};

short build_step(void *arg, t_pathobject *po, short root, short parent) {
  // The 0 that pathlink_add returns for a folder already listed also stops the descent. Builds
  // pass no visited set, so this is what ends a walk that meets the same folder id again.
  return pathlink_add(static_cast<BuildArg *>(arg)->list, po, root, parent);
}

// A linear search by id. Lists filled through pathlink_append hold an id at most once, so the
// first hit is the one hit.
t_pathlink *find_link(t_pathlink *list, short path) {
  for (t_pathlink *l = list; l; l = l->pl_next)
    if (l->pl_path == path) return l;
  return nullptr;
}

// Unlinks and frees one link; the search list's links also leave the fast cache.
void unlink_free(t_pathlink **list, t_pathlink *link) {
  // pp points at the pointer that leads to the current link, so the head needs no special case. A
  // link that is not in the list is neither unlinked nor freed.
  for (t_pathlink **pp = list; *pp; pp = &(*pp)->pl_next) {
    if (*pp == link) {
      *pp = link->pl_next;
      if (list == &g_path_pathlist_search) cache_remove(link->pl_path);
      pathlink_free(link);
      return;
    }
  }
}

struct RescanArg {
  short root;
};

// Runs during a rescan, after path_watch_filechanged has marked the links below the changed
// folder. Clearing a mark means "still on disk"; links that keep theirs are dropped afterwards.
short rescan_step(void *arg, t_pathobject *po, short /*root*/, short parent) {
  short id = pathobject_genpath(po);
  if (!id) return 0;
  if (t_pathlink *found = find_link(g_path_pathlist_search, id)) {
    found->pl_mark = 0;
  } else {
    t_pathlink *link = pathlink_new(id, static_cast<RescanArg *>(arg)->root, parent, 1);
    // New folders go to the end of the search list, not beside their parent, so folders that were
    // already listed keep their precedence in lookups by name.
    if (link && !pathlink_append(&g_path_pathlist_search, link, nullptr)) pathlink_free(link);
  }
  return 1;  // every subfolder, old or new, is scanned again
}

void path_watch_filechanged_method(t_object *x, const char *name, short path) {
  path_watch_filechanged(x, name ? name : "", path);
}

// One shared object receives the messages for all watched search folders, and the path argument
// tells which folder changed. If the class or object cannot be made, the pointer stays null and
// links join the search list without a watcher.
void make_watcher() {
  if (s_path_watcher) return;
  if (!s_path_watch_class) {
    t_class *c = class_new("path_watch", nullptr, nullptr, (t_atom_long)sizeof(t_object) + 4, nullptr, 0);
    if (!c) return;
    class_addmethod(c, yol_method(path_watch_filechanged_method), "filechanged", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    s_path_watch_class = c;
  }
  s_path_watcher = static_cast<t_object *>(object_alloc(s_path_watch_class));
}

// These symbols carry the address of a list head, cast to an object pointer. Readers must cast
// back to t_pathlink ** and must not send messages to it. Since the heads themselves do not move,
// the binding stays valid when a list is rebuilt.
void bind_symbols() {
  gensym("__pathlist_search__")->s_thing = reinterpret_cast<t_object *>(&g_path_pathlist_search);
  gensym("__pathlist_startup__")->s_thing = reinterpret_cast<t_object *>(&g_path_pathlist_startup);
  gensym("__pathlist_help__")->s_thing = reinterpret_cast<t_object *>(&g_path_pathlist_help);
  gensym("__pathlist_default__")->s_thing = reinterpret_cast<t_object *>(&g_path_pathlist_default);
  // The test is on the address, not the value: a weak variable that nothing defines has a null
  // address, and reading it would crash.
  if (&g_pref_resnum) gensym("__pref_resfile__")->s_thing = reinterpret_cast<t_object *>(&g_pref_resnum);
}

}  // namespace

YOL_BEGIN_C

t_pathlink *g_path_pathlist_search = nullptr;
// The first link of this list is the default folder that path_getdefault reports.
t_pathlink *g_path_pathlist_default = nullptr;
t_pathlink *g_path_pathlist_startup = nullptr;
t_pathlink *g_path_pathlist_help = nullptr;
t_pathlink *g_path_pathlist_support = nullptr;
t_pathlink *g_path_pathlist_action = nullptr;
// Set by path_setuplists from single_check. When it is 1, the search path comes from the
// application folder without its subfolders plus the bundle's contents, and no support folder is
// set.
short g_yol_singleplay = 0;

// The hooks are copied, so the caller's structure may go away afterwards. Null clears them all,
// after which scans test no folder for being a package.
void path_setkindhooks(const t_path_kindhooks *hooks) { s_kindhooks = hooks ? *hooks : t_path_kindhooks{}; }
void path_getkindhooks(t_path_kindhooks *hooks) {
  if (hooks) *hooks = s_kindhooks;
}
void path_setcachehooks(const t_path_cachehooks *hooks) { s_cachehooks = hooks ? *hooks : t_path_cachehooks{}; }
void path_setskipname(t_symbol *name) { s_path_skipname = name; }
t_object *path_watcher(void) { return s_path_watcher; }
short path_getsupportpath(void) { return s_path_hv9path; }

// ---- Links -------------------------------------------------------------------------------------

t_pathlink *pathlink_new(short path, short root, short parent, short subfolders) {
  // Cleared memory matters here: the next pointer, the mark and the watcher start as zero, and
  // pathlink_free relies on a null watcher meaning there is none.
  auto *l = static_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)));
  if (!l) return nullptr;
  l->pl_path = path;
  l->pl_root = root;
  l->pl_parent = parent;
  l->pl_subfolders = subfolders;
  return l;
}

// Does not unlink. The caller must have taken the link out of its list first, and for the search
// list must also have told the cache.
void pathlink_free(t_pathlink *link) {
  if (!link) return;
  if (link->pl_watcher) freeobject(link->pl_watcher);
  sysmem_freeptr(link);
}

// Returns 1 when the list has taken the link, which it then owns. On 0 the link still belongs to
// the caller, who has to free it; if an equal path was the reason, found_out receives the link
// already there.
short pathlink_append(t_pathlink **list, t_pathlink *link, t_pathlink **found_out) {
  if (!list || !link) return 0;
  t_pathlink **end = list;
  for (; *end; end = &(*end)->pl_next) {
    if ((*end)->pl_path == link->pl_path) {
      if (found_out) *found_out = *end;
      return 0;
    }
  }
  // Comparing the head's address means that a list built in a local variable gets neither watchers
  // nor cache entries, even if it holds the same folders.
  if (list == &g_path_pathlist_search) {
    if (s_path_watcher) {
      t_filewatcher *fw = filewatcher_new(s_path_watcher, link->pl_path, "");
      // A folder that cannot be watched still joins the list; its changes are then not reported
      // through this link.
      if (fw) {
        filewatcher_start(fw);
        link->pl_watcher = reinterpret_cast<t_object *>(fw);
      }
    }
    cache_add(link->pl_path);
  }
  link->pl_next = nullptr;
  *end = link;
  return 1;
}

// Returns 1 for a folder that is new to the list and 0 for a duplicate or a failure. The link is
// freed here unless the list took it.
short pathlink_add(t_pathlink **list, t_pathobject *po, short root, short parent) {
  short id = pathobject_genpath(po);
  if (!id) return 0;
  t_pathlink *link = pathlink_new(id, root, parent, 1);
  if (!link) return 0;
  short added = pathlink_append(list, link, nullptr);
  if (!added) pathlink_free(link);
  return added;
}

// Copies keep path, root, parent and the subfolder setting, but have no watcher and do not touch
// the cache. Links are chained directly in their old order, without the search for duplicates. If
// memory runs out, the result is a shorter list that is still properly ended.
void path_copylist(t_pathlink *list, t_pathlink **list_out) {
  if (!list_out) return;
  *list_out = nullptr;
  t_pathlink **end = list_out;
  for (t_pathlink *l = list; l; l = l->pl_next) {
    t_pathlink *c = pathlink_new(l->pl_path, l->pl_root, l->pl_parent, l->pl_subfolders);
    if (!c) return;
    *end = c;
    end = &c->pl_next;
  }
}

void path_freelist(t_pathlink **list) {
  if (!list) return;
  // The head is emptied before anything is freed, so code that runs while watchers are being freed
  // sees an empty list and not links that are half gone.
  t_pathlink *l = *list;
  *list = nullptr;
  if (list == &g_path_pathlist_search && l) {  // the folders leave the fast cache too
    // One clear is used when that hook is present; otherwise the folders leave the cache one by
    // one, which must happen while the links can still be read.
    if (s_cachehooks.clear)
      s_cachehooks.clear();
    else
      for (t_pathlink *c = l; c; c = c->pl_next) cache_remove(c->pl_path);
  }
  while (l) {
    t_pathlink *next = l->pl_next;
    pathlink_free(l);
    l = next;
  }
}

void path_setdefaultlist(t_pathlink *list) {
  t_pathlink *copy = nullptr;
  // The copy is made before the old list is freed, since the argument may be the default list
  // itself.
  path_copylist(list, &copy);
  path_freelist(&g_path_pathlist_default);
  g_path_pathlist_default = copy;
}

short path_inlist(t_pathlink *list, short path) { return find_link(list, path) ? 1 : 0; }

t_atom_long path_listcount(t_pathlink *list) {
  t_atom_long n = 0;
  for (t_pathlink *l = list; l; l = l->pl_next) ++n;
  return n;
}

// Start with a null link to get the head, then pass the same variable again to step on. At the end
// the result is -1 and the variable keeps the last link.
short path_getnextlink(t_pathlink *list, t_pathlink **link_inout) {
  if (!link_inout || !list) return -1;
  t_pathlink *next = *link_inout ? (*link_inout)->pl_next : list;
  if (*link_inout) {
    bool member = false;
    for (t_pathlink *l = list; l; l = l->pl_next)
      if (l == *link_inout) member = true;
    if (!member) return -1;
  }
  if (!next) return -1;
  *link_inout = next;
  return 0;
}

// Walks by id instead of by link: 0 asks for the first folder, an id for the one after it. With
// ids -3, -5, a caller gets -3, then -5, then -1 as the result with -5 left in place. An id no
// longer in the list also ends the walk.
short path_getnext(t_pathlink *list, short *path_inout) {
  if (!path_inout || !list) return -1;
  if (*path_inout == 0) {
    *path_inout = list->pl_path;
    return 0;
  }
  t_pathlink *l = find_link(list, *path_inout);
  if (!l || !l->pl_next) return -1;
  *path_inout = l->pl_next->pl_path;
  return 0;
}

short path_getdefault(void) { return g_path_pathlist_default ? g_path_pathlist_default->pl_path : 0; }

// ---- Building ----------------------------------------------------------------------------------

void path_eachdo(short path, t_path_eachfn fn, void *arg, short root) {
  if (!fn) return;
  t_pathobject po;
  if (pathobject_frompath(&po, path) != 0) return;
  scan(&po, fn, arg, root, nullptr);
}

void path_build(t_pathlink **list, short path, short subfolders) {
  if (!list || path == 0) return;
  // The root is refused just when subfolders are wanted, since that would walk the whole file
  // system. Without subfolders it can be listed like another folder.
  if (subfolders && path_isroot(path)) {
    error("cannot build search path from root directory");
    return;
  }
  t_pathlink *link = pathlink_new(path, path, 0, subfolders);
  if (!link) return;
  // A top folder that is already listed keeps its old link, including its old root, yet its
  // subfolders are scanned again below. So building a folder that was first listed alone still
  // adds what lies under it.
  if (!pathlink_append(list, link, nullptr)) pathlink_free(link);
  if (subfolders) {
    BuildArg arg{list};
    path_eachdo(path, build_step, &arg, path);
  }
}

void path_setdefault(short path, short subfolders) {
  // Only negative ids are taken as folders here; zero and positive values leave the default list
  // as it is.
  if (path >= 0) return;
  // A default list that is already this folder alone, as it would be built again, stays (each box
  // of a patcher being read sets its patcher's folder once more).
  if (const t_pathlink *l = g_path_pathlist_default; !subfolders && l && !l->pl_next && l->pl_path == path &&
                                                     l->pl_root == path && !l->pl_parent && !l->pl_subfolders &&
                                                     !l->pl_watcher)
    return;
  t_pathlink *list = nullptr;
  // Built in a local list, so the old default stays in place until the new one is complete, and no
  // watchers are made for it.
  path_build(&list, path, subfolders);
  path_freelist(&g_path_pathlist_default);
  g_path_pathlist_default = list;
}

void path_restoredefault(short path) { path_setdefault(path, 0); }

short path_addsearchpath(short path, short flags) {
  short root = g_path_pathlist_search ? g_path_pathlist_search->pl_path : 0;
  t_pathlink *link = pathlink_new(path, root, flags, 0);
  if (!link) return 0;
  if (pathlink_append(&g_path_pathlist_search, link, nullptr)) return 1;
  pathlink_free(link);
  return 0;
}

void path_addpath(short path, short subfolders, t_atom_long slot) {
  path_build(&g_path_pathlist_search, path, subfolders);
  // Slot 0 means the folder is searched but not remembered. A negative slot is passed on and lets
  // path_setprefstring choose.
  if (slot) {
    char name[YOL_PATH_CHARS];
    if (path_topathname(path, "", name) != 0) return;
    path_setprefstring(PATH_PREF_SEARCH, slot, gensym(name), subfolders ? 1 : 0, none_sym(), 0);
  }
}

void path_makefromsymbol(t_atom_long list, t_symbol *name, short subfolders) {
  t_pathlink **l = list_by_number(list);
  if (!l || !name) return;
  t_pathobject po;
  if (pathobject_fromstring(&po, name->s_name) != 0) return;
  short id = pathobject_genpath(&po);
  // A name that leads to no folder, or gets no id, is dropped without a message.
  if (id) path_build(l, id, subfolders);
}

void path_addnamed(t_atom_long list, const char *name, short subfolders, short /*spare*/) {
  // Narrower than list_by_number: the second startup number is not accepted here, although
  // path_makefromsymbol would take it.
  if (list != PATH_LIST_STARTUP && list != PATH_LIST_SEARCH && list != PATH_LIST_HELP) return;
  if (!name) return;
  path_makefromsymbol(list, gensym(name), subfolders);
}

// ---- Removing ----------------------------------------------------------------------------------

void path_remove(t_pathlink **list, short path, short children) {
  if (!list) return;
  if (children) {
    // Every folder whose parent chain leads to `path`, found breadth first.
    std::vector<short> doomed;
    std::unordered_set<short> seen{path};
    // Entry 0 stands for the folder itself and entry i for doomed[i - 1]. If B has parent A and C
    // has parent B, removing A finds B in round 0 and C in round 1; round 2 finds nothing and the
    // loop ends. The seen set keeps a circle of parents from running forever.
    for (size_t i = 0, n = 1; i < n; ++i) {
      // Copied by value, because the push_back below may move the vector's storage.
      short p = i == 0 ? path : doomed[i - 1];
      for (t_pathlink *l = *list; l; l = l->pl_next)
        if (l->pl_parent == p && seen.insert(l->pl_path).second) {
          doomed.push_back(l->pl_path);
          ++n;
        }
    }
    // Links are freed only after the search is over, since the search reads their parent ids.
    for (short p : doomed)
      if (t_pathlink *l = find_link(*list, p)) unlink_free(list, l);
  }
  if (t_pathlink *l = find_link(*list, path)) unlink_free(list, l);
}

// Works by root, not by parent chain: it takes out all search links that one build made for this
// folder, including the folder's own link, whose root is itself. Subfolders first listed under
// another root stay.
void path_removepath(short root) {
  t_pathlink **pp = &g_path_pathlist_search;
  while (*pp) {
    t_pathlink *l = *pp;
    if (l->pl_root == root) {
      *pp = l->pl_next;
      cache_remove(l->pl_path);
      pathlink_free(l);
    } else {
      pp = &l->pl_next;
    }
  }
}

void path_removenamed(t_atom_long /*kind*/, const char *name) {
  t_pathobject po;
  if (!name || pathobject_fromstring(&po, name) != 0) return;
  short id = pathobject_genpath(&po);
  if (id) path_removepath(id);
}

// ---- Names in lists ----------------------------------------------------------------------------

short path_nameinpath(const char *name, short root, short *path_out) {
  if (!name || !*name) return -1;
  char last[YOL_PATH_CHARS];
  for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next) {
    // Accepts the root folder itself and its direct children; deeper folders do not match even
    // when their names do. The first match in list order wins, and case counts.
    if (l->pl_parent != root && l->pl_path != root) continue;
    if (folder_lastname(l->pl_path, last) && strcmp(last, name) == 0) {
      if (path_out) *path_out = l->pl_path;
      return 0;
    }
  }
  return -1;
}

short nameinpath(const char *name, short *path_out) {
  if (!name || !*name) return -1;
  char last[YOL_PATH_CHARS];
  for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next) {
    if (folder_lastname(l->pl_path, last) && strcmp(last, name) == 0) {
      if (path_out) *path_out = l->pl_path;
      return 0;
    }
  }
  return -1;
}

short path_sysnameinpath(const char *name, short *path_out) {
  if (!name || !*name) return -1;
  // The order decides between folders of the same name: the application folder and its children,
  // then the bundle's support folder, then the support path, and last the whole search list.
  if (g_yol_path && path_nameinpath(name, g_yol_path, path_out) == 0) return 0;
  // The bundle's "support" folder and its direct subfolders.
  t_fileref app;
  fileref_fromapp(&app);
  short support = 0;
  if (app.fr_name && g_yol_path) {
    short bundle = 0, contents = 0;
    if (path_getpath(g_yol_path, app.fr_name->s_name, &bundle) == 0 &&
        path_getpath(bundle, "Contents", &contents) == 0)
      path_getpath(contents, "support", &support);
  }
  if (support) {
    if (strcmp(name, "support") == 0) {
      if (path_out) *path_out = support;
      return 0;
    }
    short sub = 0;
    // Asked by path and name, not through the search list, so it also works when no search path
    // was built.
    if (path_getpath(support, name, &sub) == 0) {
      if (path_out) *path_out = sub;
      return 0;
    }
  }
  if (s_path_hv9path && path_nameinpath(name, s_path_hv9path, path_out) == 0) return 0;
  return nameinpath(name, path_out);
}

// ---- Reports -----------------------------------------------------------------------------------

void path_printlist(t_pathlink *list) {
  char name[YOL_PATH_CHARS];
  for (t_pathlink *l = list; l; l = l->pl_next)
    if (path_topathname(l->pl_path, "", name) == 0) post(" %s", name);
}

void path_printnamed(const char *name) {
  short path = 0;
  char full[YOL_PATH_CHARS];
  if (path_sysnameinpath(name, &path) == 0 && path_topathname(path, "", full) == 0)
    post(" %s", full);
  else
    post(" <no named path>");
}

t_handle path_tobuffer(t_pathlink *list) {
  std::string text;
  char name[YOL_PATH_CHARS];
  for (t_pathlink *l = list; l; l = l->pl_next) {
    // A folder whose name cannot be made is left out without failing the whole report.
    if (path_topathname(l->pl_path, "", name) != 0) continue;
    text += name;
    text += '\n';
  }
  // One byte more than the text, for the zero. Two names of 7 characters take 2 * 8 + 1 = 17
  // bytes. The handle is not kept here, so the caller has to dispose of it.
  t_handle h = sysmem_newhandle(text.size() + 1);
  if (!h) return nullptr;
  memcpy(*h, text.c_str(), text.size() + 1);
  return h;
}

// ---- Preference strings ------------------------------------------------------------------------

void path_setprefstring(t_atom_long kind, t_atom_long slot, t_symbol *path, t_atom_long flags, t_symbol *label,
                        t_atom_long /*spare*/) {
  t_symbol *none = none_sym();
  if (!path) path = none;
  if (!label) label = none;
  if (path != none) {
    char conv[YOL_PATH_CHARS];
    // If the conversion fails, the path is stored just as it was given.
    if (path_nameconform(path->s_name, conv, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_SEPARATORS) == 0) path = gensym(conv);
  }
  if (kind == PATH_PREF_SEARCH) {
    if (!s_path_searchpath) {
      if (slot < 1) slot = 1;
      // A first store into slot 3 makes 16 slots; a first store into slot 20 makes 20, so no
      // resize follows directly.
      t_atom_long count = std::max<t_atom_long>(16, slot);
      s_path_searchpath = static_cast<SearchSlot *>(sysmem_newptrclear(sizeof(SearchSlot) * (t_ptr_size)(count + 1)));
      if (!s_path_searchpath) return;
      for (t_atom_long i = 1; i <= count; ++i) s_path_searchpath[i] = {none, none, 0};
      s_path_searchcount = count;
    }
    if (slot == 0) return;
    auto grow = [&](t_atom_long count) -> bool {
      auto *t = static_cast<SearchSlot *>(
          sysmem_resizeptr(s_path_searchpath, sizeof(SearchSlot) * (t_ptr_size)(count + 1)));
      if (!t) return false;
      for (t_atom_long i = s_path_searchcount + 1; i <= count; ++i) t[i] = {none, none, 0};
      s_path_searchpath = t;
      s_path_searchcount = count;
      return true;
    };
    if (slot < 0) {
      slot = 0;
      for (t_atom_long i = 1; i <= s_path_searchcount && !slot; ++i)
        if (s_path_searchpath[i].path == none) slot = i;
      if (!slot) {
        if (!grow(s_path_searchcount + 10)) return;
        slot = s_path_searchcount;
      }
    } else if (slot > s_path_searchcount) {
      if (!grow(slot)) return;
    }
    s_path_searchpath[slot] = {path, label, flags};
  } else if (kind == PATH_PREF_HELP) {
    s_path_helpname = path;
  } else if (kind == PATH_PREF_STARTUP) {
    s_path_pathname_startup = path;
  }
}

short path_getprefstring(t_atom_long kind, t_atom_long slot, t_symbol **sym_out) {
  t_symbol *none = none_sym();
  const char *text = "";
  if (kind == PATH_PREF_SEARCH) {
    if (s_path_searchpath) {
      // Out-of-range numbers are pulled to the nearest slot: with 16 slots, 0 reads slot 1 and 40
      // reads slot 16. A caller counting up must therefore not wait for an error at the end.
      slot = std::clamp<t_atom_long>(slot, 1, s_path_searchcount);
      if (s_path_searchpath[slot].path == none) {
        if (sym_out) *sym_out = none;
        return 1;
      }
      text = s_path_searchpath[slot].path->s_name;
    }
  } else if (kind == PATH_PREF_HELP) {
    if (s_path_helpname) text = s_path_helpname->s_name;
  } else if (kind == PATH_PREF_STARTUP) {
    // The startup folder is always found by this name (a name, not a path: not converted).
    if (sym_out) *sym_out = gensym("yol-startup");
    return 0;
  }
  char conv[YOL_PATH_CHARS];
  if (path_nameconform(text, conv, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_SEPARATORS) != 0) {
    error("path_getprefstring: path_nameconform");
    conv[0] = 0;
  }
  t_symbol *s = gensym(conv);
  if (sym_out) *sym_out = s;
  return s == none ? 1 : 0;
}

// ---- Application messages ----------------------------------------------------------------------

void path_sendapppath(t_object * /*x*/, t_symbol *target) {
  if (!target || !target->s_thing) return;
  char name[YOL_PATH_CHARS];
  if (path_topathname(g_yol_path, "", name) != 0) return;
  path_finalseparator(name, YOL_NAMESTYLE_SLASH);
  typedmess(target->s_thing, gensym(name), 0, nullptr);
}

void path_setsearchpath(t_object * /*x*/, t_symbol *selector, t_atom_long argc, t_atom *argv) {
  t_symbol *none = none_sym();
  t_atom_long slot = -1;
  t_symbol *path = none, *label = none;
  t_atom_long i = 0;
  // The three arguments are optional but must come in this order, as the index moves on only when
  // the type fits. "3 samples" sets slot 3; "samples" alone keeps slot -1, which takes a free one.
  if (i < argc && argv && argv[i].a_type == A_LONG) slot = argv[i++].a_w.w_long;
  if (i < argc && argv && argv[i].a_type == A_SYM) path = argv[i++].a_w.w_sym;
  if (i < argc && argv && argv[i].a_type == A_SYM) label = argv[i++].a_w.w_sym;
  short subfolders = (selector && strcmp(selector->s_name, "setsearchpath_nonrecursive") == 0) ? 0 : 1;
  if (path != none) path_makefromsymbol(PATH_LIST_SEARCH, path, subfolders);
  // The slot is stored even when the folder could not be found, so a path on a disk that is absent
  // now is still remembered.
  path_setprefstring(PATH_PREF_SEARCH, slot, path, subfolders, label, 0);
}

void path_sethelppath(t_object * /*x*/, t_symbol *name) {
  if (!name) return;
  if (name != none_sym()) path_makefromsymbol(PATH_LIST_HELP, name, 1);
  path_setprefstring(PATH_PREF_HELP, 0, name, 0, none_sym(), 0);
}

// ---- Rescan of a changed search folder ---------------------------------------------------------

void path_watch_filechanged(t_object * /*x*/, const char * /*name*/, short path) {
  t_fsref ref;
  if (path_tofsref(path, "", &ref) != 0 || !fsref_isfolder(&ref)) {
    // The folder is gone or is no longer a folder, so its link and those below it in the parent
    // chain go too.
    path_remove(&g_path_pathlist_search, path, 1);
    return;
  }
  t_pathlink *self = find_link(g_path_pathlist_search, path);
  if (self && self->pl_subfolders) {
    for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next) l->pl_mark = 0;
    // Mark the folder and every link whose parent chain leads to it.
    self->pl_mark = 1;
    // A child may stand before its parent in the list, so passes repeat until one marks nothing.
    // With the order C, B, A, where A is the changed folder, pass 1 marks B, pass 2 marks C and
    // pass 3 ends the loop.
    for (bool more = true; more;) {
      more = false;
      for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next) {
        if (l->pl_mark || !l->pl_parent) continue;
        t_pathlink *parent = find_link(g_path_pathlist_search, l->pl_parent);
        if (parent && parent->pl_mark) {
          l->pl_mark = 1;
          more = true;
        }
      }
    }
    // New links inherit the root of the changed folder, so that path_removepath later finds them
    // together with the rest of that build.
    RescanArg arg{self->pl_root};
    t_pathobject po;
    if (pathobject_frompath(&po, path) == 0) {
      std::unordered_set<short> visited;  // a link back up the tree would otherwise loop forever
      scan(&po, rescan_step, &arg, self->pl_root, &visited);
    }
    self = find_link(g_path_pathlist_search, path);
    // scan does not hand the top folder itself to rescan_step, so its mark has to be cleared here
    // or the sweep below would drop it.
    if (self) self->pl_mark = 0;
    t_pathlink **pp = &g_path_pathlist_search;
    while (*pp) {
      t_pathlink *l = *pp;
      if (l->pl_mark) {
        *pp = l->pl_next;
        // This loop unlinks by itself instead of calling unlink_free, so it must tell the cache
        // too.
        cache_remove(l->pl_path);
        pathlink_free(l);
      } else {
        pp = &l->pl_next;
      }
    }
  }
  // Both hooks are required: with the remove hook alone the folder would leave the cache and not
  // come back.
  if (s_cachehooks.removefolder && s_cachehooks.addfolder) {
    cache_remove(path);
    cache_add(path);
  }
}

// ---- Set-up ------------------------------------------------------------------------------------

void path_setuplists(short build_search) {
  path_freelist(&g_path_pathlist_search);
  path_freelist(&g_path_pathlist_default);
  path_freelist(&g_path_pathlist_startup);
  path_freelist(&g_path_pathlist_help);
  path_freelist(&g_path_pathlist_support);
  s_path_hv9path = 0;
  if (!g_yol_path) return;
  path_setdefault(g_yol_path, 0);
  g_yol_singleplay = single_check() ? 1 : 0;
  if (!g_yol_singleplay) {
    short hv9 = 0;
    if (path_getpath(g_yol_path, "Halvane", &hv9) != 0) hv9 = g_yol_path;
    s_path_hv9path = hv9;
    if (build_search) {
      // Set for this one build. The support folder comes before the application folder on purpose
      // of order: when it lies inside that folder, the second build finds it listed and does not
      // descend, so the "images" folders skipped here stay out.
      path_setskipname(gensym("images"));
      path_build(&g_path_pathlist_search, hv9, 1);
      path_setskipname(nullptr);
    }
  }
  if (build_search) {
    // A root folder is not listed at all, which also avoids the error that path_build would post
    // for it.
    if (!path_isroot(g_yol_path)) path_build(&g_path_pathlist_search, g_yol_path, g_yol_singleplay ? 0 : 1);
    if (g_yol_singleplay) {
      short contents = path_contentspath();
      if (contents) {
        path_build(&g_path_pathlist_search, contents, 1);
        path_build(&g_path_pathlist_support, contents, 1);
      }
    }
  }
  bind_symbols();
}

void path_init(void) {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so an early return below is final and a second call does not try
  // again.
  done = true;
  make_watcher();
  none_sym();
  path_getboot();
  s_path_hv9path = 0;
  // The id table has to exist before the first folder gets an id further down.
  path_allocate(PATH_TABLE_INITIAL);
  // The application bundle: the executable sits in name.app/Contents/MacOS/. A program outside
  // a bundle (a tool or a test program) stands for itself and gets no search path built.
  char exe[YOL_PATH_CHARS];
  // readlink adds no zero, so one byte is kept back for it. A result that fills the rest may have
  // been cut and is treated as a failure.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0 || (size_t)n >= sizeof exe - 1) {
    bind_symbols();
    return;
  }
  exe[n] = 0;
  std::string bundle = exe;
  bool in_bundle = false;
  size_t macos = bundle.rfind("/Contents/MacOS/");
  // For "/opt/demo.app/Contents/MacOS/demo" the match is at 13, the four characters before it are
  // ".app", and 13 + 16 is where the program name starts, which must hold no further slash. The
  // bundle becomes "/opt/demo.app". The test for 4 keeps the unsigned subtraction from wrapping.
  if (macos != std::string::npos && macos >= 4 && bundle.compare(macos - 4, 4, ".app") == 0 &&
      bundle.find('/', macos + 16) == std::string::npos) {
    bundle.resize(macos);
    in_bundle = true;
  }
  if (path_setappbundle(bundle.c_str()) != 0) {
    bind_symbols();
    return;
  }
  path_setuplists(in_bundle ? 1 : 0);
}

YOL_END_C
