// Locating files: the facts of one file, resolving links, searching one folder, a path list or a
// path name, suffix substitution, and the full searches that boxes, messages and plug-ins use.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/locate_internal.h"
#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

// Turns a name into a folder id plus a plain file name. Ids of 1 and above belong to open
// collectives and are answered through the hooks in s_coll; 0 and negative ids lead to the disk.
// path_extendedfileinfo gathers the facts of one item, path_findfile filters them and follows
// links, the list searches repeat that folder by folder, and the locate functions chain these with
// the collectives in a fixed order. Searches report a hit as 0. The name buffer is both input and
// output, so it must hold YOL_PATH_CHARS bytes.
constexpr t_fourcc kTypeYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kTypeText = YOL_FOURCC('T', 'E', 'X', 'T');
const t_fourcc kPatcherTypes[2] = {kTypeYolb, kTypeText};

const char *const kTypeAttr = "user.yol.type";
const char *const kCreatorAttr = "user.yol.creator";

// Starts with null hooks, and each use tests the hook it needs first, so searches and type queries
// work before the collective layer is installed.
t_locate_collectivehooks s_coll = {};

// The four-character code kept in an extended attribute of the item (links not followed), or 0.
t_fourcc get_code(const char *native, const char *attr) {
  unsigned char b[4];
  // The size must be exactly four: a longer attribute makes the call fail and a shorter one
  // returns less, and both count as no code. The first byte becomes the highest, so the bytes T,
  // E, X, T give 0x54455854, the value of kTypeText.
  if (lgetxattr(native, attr, b, 4) != 4) return 0;
  return (t_fourcc(b[0]) << 24) | (t_fourcc(b[1]) << 16) | (t_fourcc(b[2]) << 8) | t_fourcc(b[3]);
}

bool in_types(t_fourcc type, const t_fourcc *typelist, short numtypes) {
  for (short i = 0; i < numtypes; ++i)
    if (typelist[i] == type) return true;
  return false;
}

// A type count below 1, or no list, is no list.
short types_count(const t_fourcc *typelist, short numtypes) {
  // After this a nonzero count alone proves that the list can be read, which is why the callers
  // test only numtypes from then on.
  return typelist && numtypes > 0 ? numtypes : 0;
}

// Cuts the text to YOL_PATH_CHARS - 1 bytes and terminates it. memmove lets source and destination
// overlap or be the same buffer.
void copy_name(char *dst, const char *src) {
  size_t n = strnlen(src, YOL_PATH_CHARS - 1);
  memmove(dst, src, n);
  dst[n] = 0;
}

// Splits a full name given with path 0 into its folder's id and its last component, so that the
// file-type service always sees a plain name in a folder. False when the folder does not exist.
bool split_full_name(const char *name, short &path, std::string &leaf) {
  if (path != 0 || !path_namehasseparators(name, nullptr)) {
    leaf = name;
    return true;
  }
  char file[YOL_PATH_CHARS];
  file[0] = 0;
  short folder = 0;
  // Both an error and a folder id of 0 count as failure, and `path` is changed only after this
  // test, so a caller that gets false still holds the id it passed in.
  if (path_frompotentialpathname(name, &folder, file) != 0 || !folder) return false;
  path = folder;
  leaf = file;
  return true;
}

// Tries each substitutable suffix of each listed type on `name`, in table order, with `search`
// (which answers 0 on a hit and may rewrite the candidate). Answers 0 and rewrites `name` on the
// first hit; 1 when nothing is tried or nothing is found.
template <typename Search>
short substitute(char *name, const t_fourcc *typelist, short numtypes, Search search) {
  if (numtypes < 1) return 1;
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_typesuffix(name, suffix, typelist, numtypes);
  if (suffix[0]) return 1;  // the name already carries a suffix of one of the types
  size_t n = strlen(name);
  for (short i = 0; i < numtypes; ++i) {
    t_symbol *suffixes[FILEFORMAT_MAXSUFFIXES];
    short count = fileformat_typetosuffix(typelist[i], suffixes, nullptr);
    // The count is cut to the size of the local array, so the loop below stays inside it.
    if (count > FILEFORMAT_MAXSUFFIXES) count = FILEFORMAT_MAXSUFFIXES;
    for (short j = 0; j < count; ++j) {
      if (!fileformat_subok(suffixes[j])) continue;
      size_t s = strlen(suffixes[j]->s_name);
      // The terminator needs a byte too: with n = YOL_PATH_CHARS - 4, a four-character suffix is
      // skipped and a three-character one still fits. The loop goes on because a later suffix may
      // be shorter.
      if (n + s >= YOL_PATH_CHARS) continue;
      // Full size although the text may be short, because the search may replace it with the
      // longer name of a link's target.
      char candidate[YOL_PATH_CHARS];
      memcpy(candidate, name, n);
      memcpy(candidate + n, suffixes[j]->s_name, s + 1);
      if (search(candidate) == 0) {
        // Copies what the search left in the candidate. That is the name of the file found, which
        // differs from name plus suffix when a link was followed.
        copy_name(name, candidate);
        return 0;
      }
    }
  }
  return 1;
}

short collective_search(const char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                        short numtypes) {
  if (!s_coll.filesearch) return 1;
  // Found values go through locals, so a miss leaves the caller's outputs untouched whatever the
  // hook wrote.
  short p = 0;
  t_fourcc t = 0;
  if (s_coll.filesearch(name, &p, &t, typelist, numtypes) != 0) return 1;
  if (path_out) *path_out = p;
  if (type_out) *type_out = t;
  return 0;
}

// One list, then that list with suffix substitution (any type, links followed).
short search_list_substituted(t_pathlink *list, char *name, short *path_out, t_fourcc *type_out,
                              const t_fourcc *typelist, short numtypes) {
  // The first pass filters by type; the second passes no list, since the added suffix already
  // stands for a wanted type. The type reported after a substitution is therefore whatever the
  // file's facts say and may lie outside typelist.
  if (path_searchfilelist(list, name, path_out, type_out, typelist, 0, numtypes, 1) == 0) return 0;
  return substitute(name, typelist, numtypes, [&](char *candidate) {
    return path_searchfilelist(list, candidate, path_out, type_out, nullptr, 0, 0, 1);
  });
}

}  // namespace

YOL_BEGIN_C

t_uint8 g_collective_exclusive = 0;

// The record is copied, so the caller's may go away afterwards; the functions it points to must
// stay callable.
void locate_setcollectivehooks(const t_locate_collectivehooks *hooks) {
  s_coll = hooks ? *hooks : t_locate_collectivehooks{};
}

// ---- File facts ----------------------------------------------------------------------------------

short path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const t_fourcc *typelist,
                            short numtypes, short flags) {
  if (!info) return -1;
  if (!name) name = "";
  numtypes = types_count(typelist, numtypes);
  // For a collective entry the hook's type is passed on unfiltered. Callers that need a match,
  // such as path_findfile, compare it with their list themselves.
  if (path >= 1) {
    info->creator = 0;
    info->flags = 0;
    return s_coll.gettype && s_coll.gettype(name, path, info) == 0 ? 0 : -1;
  }
  std::string leaf;
  if (!split_full_name(name, path, leaf)) return -1;
  std::string native;
  if (!yol_files::native_name(path, leaf.c_str(), native, false)) return -1;
  struct stat lst;
  // lstat describes the link itself, so a link whose target is gone still succeeds here and gets
  // the alias flag. For the same reason a link to a folder is reported as an alias, not as a
  // folder.
  if (lstat(native.c_str(), &lst) != 0) return -1;
  bool link = S_ISLNK(lst.st_mode);
  bool folder = !link && S_ISDIR(lst.st_mode);
  t_fourcc type = 0, creator = 0;
  // Most files carry no attributes at all: one listing spares the two reads.
  if (!folder && llistxattr(native.c_str(), nullptr, 0) > 0) {
    type = get_code(native.c_str(), kTypeAttr);
    creator = get_code(native.c_str(), kCreatorAttr);
  }
  // A stored type wins when there is no list or the list contains it. Otherwise the file-type
  // service is asked, and the stored type stays if it declines. With 'TEXT' stored and only 'yolb'
  // wanted, a declined request leaves 'TEXT', and the call still succeeds; path_findfile is what
  // then rejects the file.
  if (!type || (numtypes && !in_types(type, typelist, numtypes))) {
    // A plain file needs no package or folder test.
    short foldertest = S_ISREG(lst.st_mode) ? 0 : 1;
    t_fourcc settled = 0;
    if (fileformat_filetype_foldertest(leaf.c_str(), path, &settled, typelist, numtypes, flags ? 1 : 0,
                                       foldertest))
      type = settled;
  }
  t_int32 f = 0;
  if (link) f |= PATH_FILEINFO_ALIAS;
  if (folder) {
    f |= PATH_FILEINFO_FOLDER;
    t_fsref ref;
    // A package carries both flags, so a test for the folder flag alone also matches packages.
    if (fsref_fromnative(&ref, native.c_str()) == 0 && fileformat_ispackage(&ref, nullptr, nullptr))
      f |= PATH_FILEINFO_PACKAGE;
  }
  info->type = static_cast<t_int32>(type);
  info->creator = static_cast<t_int32>(creator);
  info->flags = f;
  return 0;
}

short path_fileinfo(const char *name, short path, t_fileinfo *info) {
  return path_extendedfileinfo(name, path, info, nullptr, 0, 1);
}

// Negative ids answer 0 without asking the hook; a null name reaches it as an empty string.
short path_fileisresource(const char *name, short path) {
  if (path < 0 || !s_coll.sourcetype) return 0;
  return s_coll.sourcetype(name ? name : "", path);
}

// Works for plain items as well as links. A file or package at /a/b/c.txt gives the name "c.txt"
// and the id of /a/b; an ordinary folder gives an empty name and its own id. The name is rewritten
// only once the id exists, so a failure leaves it as it was. The folder is entered in the path
// table if it was not there yet.
short path_resolvefile(char *name, short path, short *path_out) {
  if (!name || path > 0) return -1;
  std::string native;
  if (!yol_files::native_name(path, name, native, true)) return -1;
  char *real = realpath(native.c_str(), nullptr);  // follows the whole chain of links
  if (!real) return -1;
  t_fsref ref;
  short ok = fsref_fromnative(&ref, real);
  // realpath allocated this string, so it is released before the result is tested and no return
  // below can leak it.
  free(real);
  if (ok != 0) return -1;
  short id = 0;
  if (fsref_isfolder(&ref) && !fileformat_ispackage(&ref, nullptr, nullptr)) {
    id = path_fromfsref(&ref);
    if (!id) return -1;
    name[0] = 0;
  } else {
    t_pathobject self, parent;
    self.po_path = 0;
    self.po_ref = ref;
    if (pathobject_getparent(&self, &parent) != 0) return -1;
    id = pathobject_genpath(&parent);
    if (!id) return -1;
    const char *slash = strrchr(ref.fs_path, '/');
    copy_name(name, slash ? slash + 1 : ref.fs_path);
  }
  if (path_out) *path_out = id;
  return 0;
}

// ---- Searching -----------------------------------------------------------------------------------

short path_findfile(char *name, short path, short *resolved_out, t_fourcc *type_out, const t_fourcc *typelist,
                    t_fourcc creator, short numtypes, short resolve) {
  // Answers -1 for a miss, unlike the list searches, which answer 1. The outputs are written only
  // on a hit.
  if (!name) return -1;
  numtypes = types_count(typelist, numtypes);
  t_fileinfo info;
  if (path_extendedfileinfo(name, path, &info, typelist, numtypes, 1) != 0) return -1;
  short where = path;
  char saved[YOL_PATH_CHARS];
  bool rewritten = false;
  // With `resolve` zero a link is a miss. Otherwise the facts are read again for the target, and
  // `where` becomes the target's folder, so the caller may get an id that is not the one it
  // searched.
  if (info.flags & PATH_FILEINFO_ALIAS) {
    if (!resolve) return -1;
    copy_name(saved, name);
    rewritten = true;
    if (path_resolvefile(name, path, &where) != 0 ||
        path_extendedfileinfo(name, where, &info, typelist, numtypes, 1) != 0) {
      copy_name(name, saved);
      return -1;
    }
  }
  // A creator of 0 and a count of 0 each mean no restriction.
  if ((creator && static_cast<t_fourcc>(info.creator) != creator) ||
      (numtypes && !in_types(static_cast<t_fourcc>(info.type), typelist, numtypes))) {
    if (rewritten) copy_name(name, saved);  // a miss leaves the caller's name as it was
    return -1;
  }
  if (type_out) *type_out = static_cast<t_fourcc>(info.type);
  if (resolved_out) *resolved_out = where;
  return 0;
}

// The order of the list is the priority: the first folder with a match wins. This relies on
// path_findfile restoring the name after a miss, or the next folder would be searched for a link
// target's name.
short path_searchfilelist(t_pathlink *list, char *name, short *path_out, t_fourcc *type_out,
                          const t_fourcc *typelist, t_fourcc creator, short numtypes, short resolve) {
  if (!name || !*name) return 1;
  for (t_pathlink *l = list; l; l = l->pl_next) {
    short where = 0;
    if (path_findfile(name, l->pl_path, &where, type_out, typelist, creator, numtypes, resolve) == 0) {
      if (path_out) *path_out = where;
      return 0;
    }
  }
  return 1;
}

short path_searchanyfile(t_pathlink *list, char *name, short *path_out) {
  return path_searchfilelist(list, name, path_out, nullptr, nullptr, 0, 0, 1);
}

// Accepts both patcher types but does not follow links, so a link to a patcher is a miss here.
short path_searchyolfile(t_pathlink *list, char *name, short *path_out, short *is_binary_out) {
  t_fourcc type = 0;
  if (path_searchfilelist(list, name, path_out, &type, kPatcherTypes, 0, 2, 0) != 0) return 1;
  if (is_binary_out) *is_binary_out = type == kTypeYolb ? 1 : 0;
  return 0;
}

short path_searchpathname(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                          t_fourcc creator, short numtypes) {
  if (!name || !path_namehasseparators(name, nullptr)) return -1;
  numtypes = types_count(typelist, numtypes);
  // path_resolvefile may succeed and rewrite the name before a later test rejects the file, so the
  // original is kept for that case.
  char saved[YOL_PATH_CHARS];
  copy_name(saved, name);
  short where = 0;
  t_fileinfo info;
  if (path_resolvefile(name, 0, &where) != 0 ||
      path_extendedfileinfo(name, where, &info, typelist, numtypes, 1) != 0 ||
      (creator && static_cast<t_fourcc>(info.creator) != creator) ||
      (numtypes && !in_types(static_cast<t_fourcc>(info.type), typelist, numtypes))) {
    copy_name(name, saved);
    return -1;
  }
  if (path_out) *path_out = where;
  if (type_out) *type_out = static_cast<t_fourcc>(info.type);
  return 0;
}

// ---- The searches --------------------------------------------------------------------------------

short locatefile_extended(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                          short numtypes) {
  if (!name || !*name) return 1;
  numtypes = types_count(typelist, numtypes);
  // Kept for the whole search, because the name may be cut to its last component on the way. A
  // miss puts it back.
  char caller[YOL_PATH_CHARS];
  copy_name(caller, name);
  short p = 0;
  t_fourcc t = 0;
  auto found = [&]() -> short {
    if (path_out) *path_out = p;
    if (type_out) *type_out = t;
    return 0;
  };
  auto not_found = [&]() -> short {
    copy_name(name, caller);
    return 1;
  };
  // 1. The name as a path name.
  if (path_searchpathname(name, &p, &t, typelist, 0, numtypes) == 0) return found();
  // 2. A full path name is cut to its last component for the collectives.
  bool cut = false;
  // "/a/b/x.txt" becomes "x.txt" for the collectives only. A relative name with separators is not
  // cut and goes through all the remaining steps as it stands.
  if (path_namehasseparators(name, nullptr) && !path_nameisrelative(name, nullptr)) {
    char last[YOL_PATH_CHARS];
    path_lastname(name, last);
    copy_name(name, last);
    cut = true;
  }
  // 3. Open collectives by name.
  if (collective_search(name, &p, &t, typelist, numtypes) == 0) return found();
  // 4. A full path name that was not found as one is searched no further.
  if (cut) return not_found();
  // 5. Collectives with suffix substitution.
  if (numtypes && substitute(name, typelist, numtypes, [&](char *candidate) {
                    return collective_search(candidate, &p, &t, typelist, numtypes);
                  }) == 0)
    return found();
  if (!g_collective_exclusive) {
    // 6a. The default list.
    if (search_list_substituted(g_path_pathlist_default, name, &p, &t, typelist, numtypes) == 0)
      return found();
    // 6b. The cache alone when it exists, else the search list.
    if (s_pathcache_fast) {
      if (pathcache_fast_locatefile(s_pathcache_fast, name, &p, &t, typelist, numtypes) == 0) return found();
    } else if (search_list_substituted(g_path_pathlist_search, name, &p, &t, typelist, numtypes) == 0) {
      return found();
    }
    return not_found();
  }
  // 7. Exclusive: the support list only.
  if (search_list_substituted(g_path_pathlist_support, name, &p, &t, typelist, numtypes) == 0) return found();
  error("%s: no such file in collective", caller);
  return not_found();
}

// For patchers by plain name: it takes no step for path names or suffixes, and its list searches
// do not follow links. Open collectives come before the folders.
short locatefile(char *name, short *path_out, short *is_binary_out) {
  if (!name || !*name) return 1;
  short p = 0;
  t_fourcc t = 0;
  if (collective_search(name, &p, &t, kPatcherTypes, 2) == 0) {
    if (path_out) *path_out = p;
    if (is_binary_out) *is_binary_out = t == kTypeYolb ? 1 : 0;
    return 0;
  }
  if (g_collective_exclusive) {
    error("%s: can't find in collective", name);
    return 1;
  }
  if (path_searchyolfile(g_path_pathlist_default, name, path_out, is_binary_out) == 0) return 0;
  return path_searchyolfile(g_path_pathlist_search, name, path_out, is_binary_out) == 0 ? 0 : 1;
}

short locatefiletype(char *name, short *path_out, t_fourcc type, t_fourcc creator) {
  if (!name || !*name) return 1;
  // A type of 0 gives a count of 0, which every search below reads as any type, so the address of
  // the zero type does no harm. The creator restricts only the two folder lists, not the
  // collectives.
  short n = type ? 1 : 0;
  if (collective_search(name, path_out, nullptr, &type, n) == 0) return 0;
  if (g_collective_exclusive) return 1;
  if (path_searchfilelist(g_path_pathlist_default, name, path_out, nullptr, &type, creator, n, 0) == 0)
    return 0;
  return path_searchfilelist(g_path_pathlist_search, name, path_out, nullptr, &type, creator, n, 0) == 0 ? 0
                                                                                                         : 1;
}

// Walks the default list and then the search list. Neither the collectives nor the exclusive
// switch is consulted, and links are misses.
short locatefilelist(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                     short numtypes) {
  if (!name || !*name) return 1;
  if (path_searchfilelist(g_path_pathlist_default, name, path_out, type_out, typelist, 0, numtypes, 0) == 0)
    return 0;
  return path_searchfilelist(g_path_pathlist_search, name, path_out, type_out, typelist, 0, numtypes, 0) == 0
             ? 0
             : 1;
}

short locatefile_pathlist(t_pathlink *list, char *name, short *path_out, t_fourcc *type_out,
                          const t_fourcc *typelist, short numtypes) {
  if (!name || !*name) return 1;
  // A path name is tried first, even in exclusive mode; that mode only keeps the given list from
  // being searched after the collectives have missed.
  numtypes = types_count(typelist, numtypes);
  if (path_searchpathname(name, path_out, type_out, typelist, 0, numtypes) == 0) return 0;
  if (collective_search(name, path_out, type_out, typelist, numtypes) == 0) return 0;
  if (g_collective_exclusive) {
    error("%s: no such file in collective", name);
    return 1;
  }
  return path_searchfilelist(list, name, path_out, type_out, typelist, 0, numtypes, 1) == 0 ? 0 : 1;
}

// ---- Kernel helpers ------------------------------------------------------------------------------

short path_getyolfiletype(const char *name, short path, t_fourcc *type_out) {
  t_fileinfo info;
  // The list only steers how the type is settled. Success does not promise a patcher type, which
  // is why isyolfile tests the type again.
  short err = path_extendedfileinfo(name, path, &info, kPatcherTypes, 2, 1);
  if (err) return err;
  if (type_out) *type_out = static_cast<t_fourcc>(info.type);
  return 0;
}

short isyolfile(const char *name, short path, short *is_binary_out) {
  t_fourcc type = 0;
  short err = path_getyolfiletype(name, path, &type);
  if (err) return err;
  if (type != kTypeYolb && type != kTypeText) return -1;
  if (is_binary_out) *is_binary_out = type == kTypeYolb ? 1 : 0;
  return 0;
}

short getfiletype(const char *name, short path, t_fourcc *type_out) {
  if (!name) return -1;
  if (path >= 1) {
    t_fileinfo info = {0, 0, 0, 0};
    if (!s_coll.gettype || s_coll.gettype(name, path, &info) != 0) return -1;
    if (type_out) *type_out = static_cast<t_fourcc>(info.type);
    return 0;
  }
  std::string leaf;
  if (!split_full_name(name, path, leaf)) return -1;
  // Asks the file-type service with no list, and a file it cannot settle is an error here, whereas
  // path_extendedfileinfo succeeds with type 0.
  return fileformat_filetype(leaf.c_str(), path, type_out, nullptr, 0, 1) ? 0 : -1;
}

short path_exists(short path, const char *name) {
  if (!name) name = "";
  if (path >= 1) {
    t_fileinfo info = {0, 0, 0, 0};
    return s_coll.gettype && s_coll.gettype(name, path, &info) == 0 ? 1 : 0;
  }
  // Id 0 with no name identifies nothing, so it is answered before a native name is built.
  if (path == 0 && !*name) return 0;
  std::string native;
  return yol_files::native_name(path, name, native, true) ? 1 : 0;
}

YOL_END_C
