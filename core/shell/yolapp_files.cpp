// Files, paths, formats and plug-ins: opening patcher files by name, the path and plug-in
// listings, the file-format table and the old-format plug-in switches.
#include <cstdio>
#include <cstring>

#include "obj/class_internal.h"
#include "shell/yolapp_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_classcatalog.h"
#include "yol/ext_collective.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"
#include "yol/ext_qelem.h"

// The plug-in support keeps the old-format switches when it is linked in.
YOL_BEGIN_C
void machoglue_disablecfmobjects(t_atom_long v) __attribute__((weak));
void machoglue_userprefcfminstall(t_atom_long v) __attribute__((weak));
// The views' reveal and tinge, when the program has the views.
void object_show(t_atom_long count, t_object **objects) __attribute__((weak));
void object_show_ifvisible(t_atom_long count, t_object **objects) __attribute__((weak));
YOL_END_C

namespace {

// Filled by yol_openfilefront and emptied entry by entry in yol_notify; a patcher opened with
// plain openfile is not in it, so the tinge messages do not find that one.
t_hashtab *s_openfront = nullptr;  // name -> patcher opened with "openfilefront"; never freed
t_uint8 s_cfm_dontask = 0;
t_uint8 s_nocfmload = 0;

// The box highlighting of the patcher views: shows the patcher's window (always, or only when it
// has a view already) and tinges the boxes. Without the views nothing is shown.
void show_boxes(t_atom_long count, t_object **boxes, bool reveal) {
  if (reveal) {
    if (object_show) object_show(count, boxes);
  } else if (object_show_ifvisible) {
    object_show_ifvisible(count, boxes);
  }
}

// The first atom names a patcher opened with openfilefront, the rest name boxes in it. An unknown
// patcher or a message without box names ends here silently.
void tinge_common(t_atom_long argc, t_atom *argv, bool reveal) {
  if (!s_openfront || argc < 2 || atom_gettype(argv) != A_SYM) return;
  t_object *p = nullptr;
  if (hashtab_lookup(s_openfront, atom_getsym(argv), &p) != 0 || !p) return;
  enum { kMaxBoxes = 260 };
  t_object *boxes[kMaxBoxes];
  t_atom_long n = 0;
  // Atoms that are not symbols and names without a box are skipped, so n counts the boxes found.
  // For "tinge p a 5 b" argc is 4, i runs from 1 to 3, the 5 is passed over and n ends at 2 when a
  // and b both exist. The loop stops at 260 boxes to stay inside the array.
  for (t_atom_long i = 1; i < argc && n < kMaxBoxes; ++i) {
    if (atom_gettype(argv + i) != A_SYM) continue;
    if (auto *b = static_cast<t_object *>(object_method(p, gensym("getnamedbox"), atom_getsym(argv + i))))
      boxes[n++] = b;
  }
  if (n) show_boxes(n, boxes, reveal);
}

// Loading, showing and freeing patchers is the main thread's work.
bool defer_to_main(Y *x, method fn, const char *selector, L argc, t_atom *argv) {
  // True means the message is queued and the caller must return at once; going on would do the
  // work twice, here and on the main thread.
  return yolapp_defer_to_main(x, fn, selector, argc, argv) != 0;
}
// The atoms can live on this stack because the queue copies them. A null b sends one atom, as
// closefile does with its single name.
bool defer_syms_to_main(Y *x, method fn, const char *selector, S *a, S *b) {
  t_atom av[2];
  atom_setsym(av, a);
  if (b) atom_setsym(av + 1, b);
  return defer_to_main(x, fn, selector, b ? 2 : 1, av);
}
// Runs on the main thread and calls the public handler again; there the defer test answers false,
// so this second pass does the work. The two functions below work alike.
void openfile_deferred(Y *x, S *, L, t_atom *argv) {
  yol_openfile(x, atom_getsym(argv), atom_getsym(argv + 1));
}
void openfilefront_deferred(Y *x, S *, L, t_atom *argv) {
  yol_openfilefront(x, atom_getsym(argv), atom_getsym(argv + 1));
}
void closefile_deferred(Y *x, S *, L, t_atom *argv) { yol_closefile(x, atom_getsym(argv)); }

}  // namespace

YOL_BEGIN_C

t_uint8 yolapp_cfm_dontaskuseragain(void) { return s_cfm_dontask; }
t_uint8 yolapp_nocfmload(void) { return s_nocfmload; }

// Binds the opened patcher to name through s_thing, where closefile and savefile look for it. A
// name already bound is refused, since overwriting s_thing would lose what it points to.
void yol_openfile(Y *x, S *name, S *file) {
  if (defer_syms_to_main(x, yol_method(openfile_deferred), "openfile", name, file)) return;
  if (name->s_thing) {
    error("openfile: %s: symbol in use", name->s_name);
    return;
  }
  // The search gets a writable copy, so the text of the shared symbol stays as it is; the load
  // then uses this buffer with the path id from the search.
  char filename[YOL_PATH_CHARS];
  strncpy_zero(filename, file->s_name, sizeof filename);
  const t_fourcc types[] = {YOL_FOURCC('y', 'o', 'l', 'b'), YOL_FOURCC('T', 'E', 'X', 'T'),
                            YOL_FOURCC('J', 'S', 'O', 'N')};
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(filename, &path, &type, types, 3) != 0) {
    error("openfile: %s: file not found", file->s_name);
    return;
  }
  auto *p = static_cast<t_object *>(fileload(filename, path));
  if (!p) return;
  if (method front = zgetfn(p, gensym("front"))) front(p);
  name->s_thing = p;
}

// Opens the file once per name: while the patcher is in the table, a repeat sends it "vis" instead
// of loading again. The symbol is unbound at the end, so from then on the table holds the link
// from name to patcher.
void yol_openfilefront(Y *x, S *name, S *file) {
  if (defer_syms_to_main(x, yol_method(openfilefront_deferred), "openfilefront", name, file)) return;
  if (!s_openfront) {
    s_openfront = hashtab_new(0);
    if (!s_openfront) return;
    hashtab_flags(s_openfront, 2);  // the patchers are not the table's to free
  } else {
    t_object *p = nullptr;
    if (hashtab_lookup(s_openfront, name, &p) == 0 && p) {
      object_method(p, gensym("vis"));
      return;
    }
  }
  // The open returns nothing itself; its result is read from s_thing, which stays null for an
  // unbound name when the file is not found or does not load.
  yol_openfile(x, name, file);
  t_object *p = name->s_thing;
  if (!p || !ispatcher(p)) return;
  hashtab_store(s_openfront, name, p);
  // Keeps the table key on the patcher itself, because yol_notify has to find the entry from the
  // sender.
  if (t_object *attr =
          attribute_new("openfrontname", gensym("symbol"), ATTR_SET_OPAQUE_USER, nullptr, nullptr)) {
    object_addattr(p, attr);
    object_attr_setsym(p, gensym("openfrontname"), name);
  }
  // The attachment is what brings the patcher's "free" notice to yol_notify. An object must be
  // registered before it can be attached to, so a failed first try registers it under a unique
  // name and tries again.
  if (object_attach_byptr(x, p) != 0) {
    object_register(CLASS_NOBOX, symbol_unique(), p);
    object_attach_byptr(x, p);
  }
  name->s_thing = nullptr;
}

// Drops the table entry when an opened patcher is freed. Without this the table would keep a
// pointer to freed memory, and the next openfilefront or tinge with that name would use it.
void yol_notify(Y *x, S *, S *msg, void *sender, void *) {
  if (msg != gensym("free") || !s_openfront || !sender) return;
  t_symbol *name = object_attr_getsym(sender, gensym("openfrontname"));
  t_object *p = nullptr;
  if (name && name != gensym("") && hashtab_lookup(s_openfront, name, &p) == 0) {
    hashtab_chuckkey(s_openfront, name);
    object_detach_byptr(x, sender);
  }
}

void yol_closefile(Y *x, S *name) {
  if (defer_syms_to_main(x, yol_method(closefile_deferred), "closefile", name, nullptr)) return;
  t_object *p = name->s_thing;
  if (!p || !ispatcher(p)) {
    error("closefile: no patcher associated with %s", name->s_name);
    return;
  }
  // Marks the patcher as not modified before it is freed, so unsaved changes are given up.
  object_method(p, gensym("clean"));
  freeobject(p);
  name->s_thing = nullptr;
}

// With a file, saves under that name with path id 0; without one, saves back to the place in the
// patcher's filepath attribute. An empty filepath ends the message without a report.
void yol_savefileas(Y *, S *name, S *file) {
  t_object *p = name ? name->s_thing : nullptr;
  if (!p || !ispatcher(p)) {
    error("savefile: no patcher associated with %s", name ? name->s_name : "");
    return;
  }
  if (file) {
    object_method(p, gensym("saveto"), file->s_name, reinterpret_cast<void *>(static_cast<t_ptr_int>(0)));
    return;
  }
  t_symbol *fp = object_attr_getsym(p, gensym("filepath"));
  if (!fp || !fp->s_name[0]) return;
  short path = 0;
  char filename[YOL_PATH_CHARS];
  if (path_frompathname(fp->s_name, &path, filename) != 0) return;
  object_method(p, gensym("saveto"), filename, reinterpret_cast<void *>(static_cast<t_ptr_int>(path)));
}

void yol_savefile(Y *x, S *name) { yol_savefileas(x, name, nullptr); }

void yol_tinge(Y *x, S *s, L argc, t_atom *argv) {
  if (!defer_to_main(x, yol_method(yol_tinge), "tinge", argc, argv)) tinge_common(argc, argv, false);
}
void yol_showtinge(Y *x, S *s, L argc, t_atom *argv) {
  if (!defer_to_main(x, yol_method(yol_showtinge), "showtinge", argc, argv)) tinge_common(argc, argv, true);
}

void yol_paths(Y *) {
  post("-- startup paths:");
  path_printnamed("yol-startup");
  post("-- search paths:");
  path_printlist(g_path_pathlist_search);
  post("-- help paths:");
  path_printlist(g_path_pathlist_help);
  post("-- action paths:");
  path_printlist(g_path_pathlist_action);
  post("-- current default paths:");
  path_printlist(g_path_pathlist_default);
}

// Lists loaded box classes by where they came from: a negative path id is a folder, a positive one
// a collective, and classes with path 0 are left out.
void yol_externs(Y *) {
  post("Installed external objects:");
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  class_namespace_getclassnames(CLASS_BOX, &count, &names);
  for (t_atom_long i = 0; i < count; ++i) {
    t_class *c = class_getifloaded(CLASS_BOX, names[i]);
    if (!c) continue;
    const t_atom_long path = class_getpath(c);
    if (path == 0) continue;
    char line[YOL_PATH_CHARS + 64];
    if (path < 0) {
      char folder[YOL_PATH_CHARS];
      if (path_topathname(static_cast<short>(path), "", folder) != 0) continue;
      const size_t n = std::strlen(folder);
      // Adds a slash when the folder does not end in one: "/a/b" and "/a/b/" both give
      // "/a/b/name". Testing n first keeps an empty folder from reading the byte before the
      // buffer.
      std::snprintf(line, sizeof line, "%s%s%s", folder, n && folder[n - 1] == '/' ? "" : "/",
                    names[i]->s_name);
    } else {
      std::snprintf(line, sizeof line, "%s (installed from a collective)", names[i]->s_name);
    }
    post(" %s", line);
  }
  if (names) sysmem_freeptr(names);
}

// A path-name conversion: the full name split into its folder's path id and file name.
void yol_pathtest(Y *, S *name, L) {
  if (!name || !name->s_name[0]) return;
  short path = 0;
  char filename[YOL_PATH_CHARS];
  if (path_frompathname(name->s_name, &path, filename) != 0) {
    post("pathtest: %s: no such path", name->s_name);
    return;
  }
  post("pathtest: %s: path %d, file \"%s\"", name->s_name, static_cast<int>(path), filename);
}

void yol_fileformat(Y *x, S *s, L argc, t_atom *argv) { fileformat_addmessage(&x->ob, s, argc, argv); }
void yol_formats(Y *) { fileformat_printlist(); }
void yol_setdialogpath(Y *, S *key, S *path) { fileutils_setdialogpath(key, path); }
void yol_dumpxpcolls(Y *, L v) { xpcoll_setdebug(v); }

// Keeps the low byte for yolapp_cfm_dontaskuseragain and passes the full value on to the plug-in
// support: 257 is kept as 1 and forwarded as 257.
void yol_userprefcfminstall(Y *, L v) {
  s_cfm_dontask = static_cast<t_uint8>(v & 0xff);
  if (machoglue_userprefcfminstall) machoglue_userprefcfminstall(v);
}

void yol_disablecfmobjects(Y *, L v) {
  s_nocfmload = static_cast<t_uint8>(v & 0xff);
  if (machoglue_disablecfmobjects) machoglue_disablecfmobjects(v);
}

void yol_definesniffer(Y *x, S *s, L argc, t_atom *argv) { fileformat_definesniffer(&x->ob, s, argc, argv); }
void yol_definekind(Y *x, S *s, L argc, t_atom *argv) { filekind_define(&x->ob, s, argc, argv); }
void yol_dumpkinds(Y *) { filekind_dump(); }
void yol_oblist(Y *, S *category, S *classname, S *unused) {
  finder_symaddclass(category, classname, unused);
}
void yol_findertest(Y *) { finder_test(); }
void yol_setsearchpath(Y *x, S *s, L argc, t_atom *argv) { path_setsearchpath(&x->ob, s, argc, argv); }
void yol_sethelppath(Y *x, S *name) { path_sethelppath(&x->ob, name); }
void yol_sendapppath(Y *x, S *r) { path_sendapppath(&x->ob, r); }

YOL_END_C
