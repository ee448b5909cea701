// The patcher in a box ("bpatcher"), the document side: its attributes, loading and replacing the
// inner patcher (from a file or from the box's own entry), embedding, saving, the background colour
// given to the inner patcher, the old-format arguments and "#BP" loading, and the context menu.
#include "patcher/jpatcher_index.h"
#include "yol/jbpatcher.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_script.h"
#include "yol/jpatchercontroller.h"
#include "yol/jundo.h"

namespace {

constexpr t_atom_long kCreateFlags = JBOX_NOOUTLINE | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_INSPECTBOX;
constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');

// Set as the last step of jbpatcher_initclass. While it is null the constructor returns null, and
// once it is set a further call of jbpatcher_initclass does nothing.
t_class *s_class = nullptr;

// The boxes alive, so that one being freed can be taken out of the "#BP" chain of the others.
std::unordered_set<t_jbpatcher *> &live_boxes() {
  // Allocated once and never deleted, so the set is still usable by a box freed while static
  // objects are being destroyed at exit.
  static auto *s = new std::unordered_set<t_jbpatcher *>;
  return *s;
}

t_symbol *sym(const char *s) { return gensym(s); }
t_object *O(void *p) { return static_cast<t_object *>(p); }
t_symbol *none() { return sym("<none>"); }
bool blank(t_symbol *s) { return !s || s == sym("") || s == none(); }

// Without a patcher, b_firstin points at the box itself, so the flag has to be checked before the
// pointer is used as a patcher.
t_object *inner(t_jbpatcher *x) { return x->b_haspatcher ? x->b_box.b_firstin : nullptr; }
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }

// The box holds a patcher that may be changed in place: it is embedded, or the loaded patcher
// allows being put into a box again.
bool modifiable(t_jbpatcher *x) {
  if (x->b_embed) return true;
  t_object *p = inner(x);
  return p && P(p)->p_modsallowed;
}

// ---- The background colour -----------------------------------------------------------------------

void update_bgcolor(t_jbpatcher *x) {
  // The box's own colour can be edited only in mode 2, the one mode in which it is given to the
  // inner patcher.
  object_attr_setdisabled(O(x), sym("bgcolor"), x->b_bgmode == 2 ? 0 : 1);
  t_object *p = inner(x);
  if (!p) return;
  // Mode 1 restores the colour the patcher came with, mode 2 uses the box's. Any other mode keeps
  // the box's red, green and blue but zeroes alpha: the default 1 1 1 1 in mode 0 reaches the
  // patcher as 1 1 1 0.
  t_jrgba c = x->b_bgcolor;
  if (x->b_bgmode == 1)
    c = x->b_patchercolor;
  else if (x->b_bgmode != 2)
    c.alpha = 0;
  jpatcher_set_bgcolor(p, &c);
}

// ---- Installing a patcher --------------------------------------------------------------------------

// Frees the inner patcher while the box still holds it (its inlet and outlet boxes take the box's
// cords that used them away), then the box stands for itself again.
void unload(t_jbpatcher *x) {
  // Works on an empty box too: nothing is freed and the fields are just set again to the empty
  // state. b_name is left alone, so a caller that wants the name gone clears it itself.
  if (t_object *p = inner(x)) object_free(p);
  x->b_haspatcher = 0;
  jbox_setinlet(&x->b_box, O(x));
  x->b_box.b_bogus = 1;
}

// Makes p the box's patcher in place of the present one. A null p empties the box without a
// message, since the caller has reported the failed load; an object of another kind empties it
// with an error. b_embed, b_name and b_path must be up to date before the call, because they
// decide below how the patcher is set up.
void setpatcher(t_jbpatcher *x, t_object *p) {
  if (!p || !jpatcher_is_patcher(p)) {
    unload(x);
    if (p) object_error(O(x), "what was loaded is not a patcher!");
    return;
  }
  t_object *parent = O(x->b_box.b_patcher);
  t_atom_long nlines = 0;
  t_atom *lines = nullptr;
  if (inner(x)) {
    // The parent's cords are gathered before the old patcher is freed, as freeing it takes them
    // away with its inlet and outlet boxes. They go back in further down, once the new patcher's
    // inlets and outlets have joined the box.
    jpatcher_baglines(parent, O(x), &nlines, &lines);
    object_free(inner(x));
  }
  x->b_haspatcher = 1;
  x->b_box.b_bogus = 0;
  jbox_setinlet(&x->b_box, p);  // the patcher hears "imbed": its inlet and outlet boxes join the box
  // Read before update_bgcolor at the end writes another colour into the patcher; afterwards the
  // patcher's own colour could not be recovered for mode 1.
  jpatcher_get_bgcolor(p, &x->b_patchercolor);
  // An embedded patcher belongs to this document and may be edited; one loaded from a file is told
  // not to allow editing.
  if (x->b_embed) {
    x->b_fromfile = 0;
    P(p)->p_noedit = 0;
    jpatcher_applyedit(p);
  } else {
    x->b_fromfile = 1;
    object_method(p, sym("noedit"));
  }
  if (!blank(x->b_name))
    object_method(p, sym("filename"), x->b_name->s_name, static_cast<t_ptr_int>(x->b_path));
  // The array and the objects in its atoms belong to this function after jpatcher_baglines, so
  // both are freed once the cords are restored.
  if (lines) {
    jpatcher_restorelines(parent, nlines, lines);
    for (t_atom_long i = 0; i < nlines; ++i) object_free(atom_getobj(lines + i));
    sysmem_freeptr(lines);
  }
  update_bgcolor(x);
}

// The arguments a loaded or embedded patcher gets: a new "#0" value, the first nine of "args",
// then zeros. One argument without a type counts as none.
void padded_args(t_jbpatcher *x, t_atom *out) {
  // The caller's array needs room for LOADER_ARGVECTOR_ATOMS atoms. With args 5 and foo it
  // receives the new "#0" value, 5, foo and then zeros.
  t_atom_long argc = x->b_argc;
  if (argc == 1 && atom_gettype(x->b_args) == A_NOTHING) argc = 0;
  short count = 0;
  argpad(static_cast<short>(argc), x->b_args, &count, out);
}

// A patcher made from a dictionary: its "patcher" entry, or the dictionary itself.
void fromdictionary(t_jbpatcher *x, t_dictionary *d) {
  t_object *sub = nullptr;
  t_dictionary *pd = dictionary_getdictionary(d, sym("patcher"), &sub) == 0 && sub
                         ? reinterpret_cast<t_dictionary *>(sub)
                         : d;
  t_atom args[LOADER_ARGVECTOR_ATOMS];
  padded_args(x, args);
  // The arguments travel to the patcher's constructor inside the dictionary and are taken out
  // again right after it. The dictionary stays the caller's: it is not freed here, so embed_set
  // frees the one it made.
  dictionary_appendatoms(pd, sym("arguments"), LOADER_ARGVECTOR_ATOMS, args);
  t_atom a;
  atom_setobj(&a, pd);
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, sym("jpatcher"), 1, &a));
  dictionary_deleteentry(pd, sym("arguments"));
  setpatcher(x, p);
}

// Loads the file with the padded arguments; subpatchers inside open no windows meanwhile.
t_object *loadfile(t_jbpatcher *x, const char *name, short path, t_fourcc type) {
  t_atom args[LOADER_ARGVECTOR_ATOMS];
  padded_args(x, args);
  // The loader gets a buffer of its own rather than the caller's string; a name longer than 511
  // characters is cut.
  char copy[512];
  strncpy_zero(copy, name, sizeof copy);
  // The former value is put back rather than 0, because loads nest: a bpatcher inside the file
  // being loaded comes through here too, and its return must leave the setting at 1 for the rest
  // of the outer file.
  const t_atom_long suppressed = jpatcher_getsuppresssubpatchers();
  jpatcher_setsuppresssubpatchers(1);
  auto *p = static_cast<t_object *>(lowload_type(copy, path, type, LOADER_ARGVECTOR_ATOMS, args, 0));
  jpatcher_setsuppresssubpatchers(suppressed);
  return p;
}

// Records the box's contents as an undoable attribute setting under the last command of the
// parent's open transaction (so that undo first restores the rest, then the contents).
void record_contents(t_jbpatcher *x) {
  t_object *c = jpatcher_get_controller(O(x->b_box.b_patcher));
  t_jundo_commandgroup *g = c ? jpatchercontroller_toptransaction(c) : nullptr;
  // Without an open transaction there is nothing to add to, and without an id the command could
  // not name the box it applies to.
  if (!g || !x->b_box.b_id) return;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // With a zero count and a null pointer the getter allocates the atom, so it is freed here on
  // both paths; the dictionary in it is a fresh copy of the contents.
  if (object_attr_getvalueof(O(x), sym("patcherdictionary"), &ac, &av) != 0 || ac != 1) {
    if (av) sysmem_freeptr(av);
    return;
  }
  // The command's arguments are the attribute name, the number of values, the value and the box's
  // id.
  t_atom v[4];
  atom_setsym(v, sym("patcherdictionary"));
  atom_setlong(v + 1, 1);
  v[2] = av[0];  // the command owns the dictionary from here on
  atom_setsym(v + 3, x->b_box.b_id);
  sysmem_freeptr(av);
  t_object *last = nullptr;
  // The last command is lifted off and put back on top of the new one: a group holding A, B
  // becomes A, setattr, B. Undoing from the top, B is reversed before the contents return. An
  // empty group simply receives the new command.
  const bool took = jundo_commandgroup_pop(g, &last) == 0;
  jundo_commandgroup_push(g, O(jundo_command_new(nullptr, sym("setattr"), 4, v)));
  if (took) jundo_commandgroup_push(g, last);
}

}  // namespace

YOL_BEGIN_C

void jbpatcher_doreplace(t_jbpatcher *x, t_symbol *name, t_atom_long record) {
  if (!x) return;
  // Recorded before anything below frees the patcher, since the record is made from the live
  // contents.
  if (record && inner(x)) record_contents(x);
  if (!name || name == sym("")) {
    x->b_name = none();
    unload(x);
    return;
  }
  if (name == none()) {
    unload(x);
    return;
  }
  t_fourcc types[TYPELIST_MAXTYPES];
  short ntypes = 0;
  typelist_make(types, TYPELIST_PATCHERS, &ntypes);
  char found[YOL_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  // The search works on a copy because it may rewrite the name it is given. That is also why the
  // name is copied afresh before the second attempt.
  strncpy_zero(found, name->s_name, sizeof found);
  if (locatefile_extended(found, &path, &type, types, ntypes) != 0) {
    strncpy_zero(found, name->s_name, sizeof found);
    // Second attempt, without the suffix. When stripping changes nothing, the same search would
    // fail again, so it is skipped.
    fileformat_stripsuffix(found, types, ntypes);
    if (std::strcmp(found, name->s_name) == 0 ||
        locatefile_extended(found, &path, &type, types, ntypes) != 0) {
      object_error(O(x), "bpatcher: error loading patcher %s", name->s_name);
      // The box is emptied, but b_name, b_path and b_filetype keep their values, so a later
      // "pupdate" tries the name the box had.
      unload(x);
      return;
    }
  }
  // A binary or text patcher with a JSON patcher of the same name beside it: the JSON one.
  if (type != kJSON) {
    char json[YOL_PATH_CHARS];
    strncpy_zero(json, found, sizeof json);
    fileformat_stripsuffix(json, types, ntypes);
    // The suffix has 7 characters and the terminating zero makes 8; a name too long for that keeps
    // the file already found.
    if (std::strlen(json) + 8 < sizeof json) {
      std::strcat(json, ".yolpat");
      t_fileinfo info;
      // Looks just in the folder where the first file was found, so a file of the same name
      // elsewhere on the search path does not take its place.
      if (path_fileinfo(json, path, &info) == 0) {
        strncpy_zero(found, json, sizeof found);
        type = kJSON;
      }
    }
  }
  t_object *p = loadfile(x, found, path, type);
  if (!p) object_error(O(x), "bpatcher: error loading patcher %s", name->s_name);
  // Name, folder and type are stored even when the load failed, and before setpatcher, which
  // passes name and folder on to the patcher. From here b_name is the name of the file found,
  // which can differ from the one asked for.
  x->b_name = gensym(found);
  x->b_path = path;
  x->b_filetype = type;
  setpatcher(x, p);
  // Outside the parent's folder and not found by its name alone: the patcher is used, with a word.
  t_jpatcher *parent = x->b_box.b_patcher;
  if (p && (!parent || path != static_cast<short>(parent->p_path))) {
    // Searches by name alone, again on a copy. Finding a different file of that name in another
    // folder counts as not found, since the next load by name could pick that one.
    char again[YOL_PATH_CHARS];
    strncpy_zero(again, found, sizeof again);
    short apath = 0;
    t_fourcc atype = 0;
    if (locatefile_extended(again, &apath, &atype, types, ntypes) != 0 || apath != path)
      object_warn(O(x), "%s: patcher is not in the search path", found);
  }
}

YOL_END_C

namespace {

// ---- Attributes --------------------------------------------------------------------------------------

t_yol_err embed_set(t_jbpatcher *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return 0;
  const t_atom_long on = atom_getlong(argv) ? 1 : 0;
  // Setting the present value again stops here; otherwise each repeated 0 would reload the file
  // and drop the present patcher.
  if (on == x->b_embed) return 0;
  // Changed before any patcher is installed, because setpatcher reads it to choose between the
  // editable and the file setup.
  x->b_embed = on;
  if (on) {
    // An embedding box without a patcher gets an empty one, made from an empty dictionary, so
    // there is something to edit and save.
    if (!inner(x)) {
      t_dictionary *d = dictionary_new();
      if (d) {
        fromdictionary(x, d);
        object_free(d);
      }
    }
    // A patcher that came from a file stays in place and becomes editable; it is not loaded again.
    x->b_fromfile = 0;
    if (t_object *p = inner(x)) {
      P(p)->p_noedit = 0;
      jpatcher_applyedit(p);
    }
  } else {
    // Going back to the file discards the embedded contents, so they are recorded for undo first.
    // With no file name the box ends up empty.
    jbpatcher_doreplace(x, x->b_name, 1);
  }
  return 0;
}

// The reverse of lockeddragscroll, computed from the same field: b_lockeddragscroll 0 reads as
// noscroll 1. The caller may lend an atom; otherwise one is allocated, which the caller then
// frees.
t_yol_err noscroll_get(t_jbpatcher *x, void *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  *argc = 1;
  atom_setlong(*argv, x->b_lockeddragscroll ? 0 : 1);
  return 0;
}
t_yol_err noscroll_set(t_jbpatcher *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc > 0 && argv) x->b_lockeddragscroll = atom_getlong(argv) ? 0 : 1;
  return 0;
}

// Answers with a new dictionary at each call, owned by the caller, and left empty when the box has
// no patcher.
t_yol_err patcherdictionary_get(t_jbpatcher *x, void *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  t_dictionary *d = dictionary_new();
  if (!d) return YOL_ERR_OUT_OF_MEM;
  if (t_object *p = inner(x)) jpatcher_appendtodictionary(p, d);
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) {
      object_free(d);
      return YOL_ERR_OUT_OF_MEM;
    }
  }
  *argc = 1;
  atom_setobj(*argv, d);
  return 0;
}
// Replaces the contents with a patcher made from the dictionary, which the caller keeps. Undo
// brings contents back this way, through the command built in record_contents.
t_yol_err patcherdictionary_set(t_jbpatcher *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ ||
      object_classname(atom_getobj(argv)) != sym("dictionary"))
    return YOL_ERR_GENERIC;
  fromdictionary(x, static_cast<t_dictionary *>(atom_getobj(argv)));
  return 0;
}

// ---- Messages ----------------------------------------------------------------------------------------

t_yol_err m_notify(t_jbpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // Changes made before b_ready is set are passed over, so reading the attributes in the
  // constructor does not start a load for each one; notifications from other objects than the box
  // itself are skipped too.
  if (x->b_ready && msg == sym("attr_modified") && data && sender == x) {
    auto *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
    if (name == sym("name")) {
      jbpatcher_doreplace(x, x->b_name, modifiable(x) ? 1 : 0);
    } else if (name == sym("args")) {
      // Reloading at once would throw away edits made in place, so a box that may be changed just
      // gets a message, while others reload with the new arguments.
      if (modifiable(x))
        jpatcher_error_obtrusive(x->b_box.b_patcher, O(x), "args will be updated when patcher is reloaded");
      else
        jbpatcher_doreplace(x, x->b_name, 0);
    } else if (name == sym("border")) {
      jbox_redraw(&x->b_box);
    } else if (name == sym("bgcolor") || name == sym("bgmode")) {
      update_bgcolor(x);
    }
  }
  return jbox_notify(&x->b_box, s, msg, sender, data);
}

// "stdargs" of an old-format box: x y width height, the offset, then the file name, a flag word
// (bit 0 border, 1 embed, 2 noscroll) and the arguments, each when the atoms go on that far.
void *m_stdargs(t_dictionary *d, t_symbol *, t_atom_long argc, t_atom *argv) {
  // For example 10 20 128 64 0 0 foo 5 7 gives the rectangle 10 20 128 64, offset 0 0 and name
  // foo. The flag word 5 is binary 101: border 1, embed 0, noscroll 1. The remaining 7 becomes
  // args.
  if (!d || argc < 6 || !argv) return nullptr;
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, atom_getfloat(argv + i));
  dictionary_appendatoms(d, sym("patching_rect"), 4, r);
  atom_setfloat(r, atom_getfloat(argv + 4));
  atom_setfloat(r + 1, atom_getfloat(argv + 5));
  dictionary_appendatoms(d, sym("offset"), 2, r);
  // The index moves on only past an atom of the expected type, so a missing name leaves the next
  // integer to be read as the flag word.
  t_atom_long i = 6;
  if (i < argc && atom_gettype(argv + i) == A_SYM)
    dictionary_appendsym(d, sym("name"), atom_getsym(argv + i++));
  if (i < argc && atom_gettype(argv + i) == A_LONG) {
    const t_atom_long flags = atom_getlong(argv + i++);
    dictionary_appendlong(d, sym("border"), flags & 1);
    dictionary_appendlong(d, sym("embed"), (flags >> 1) & 1);
    dictionary_appendlong(d, sym("noscroll"), (flags >> 2) & 1);
  }
  if (i < argc) dictionary_appendatoms(d, sym("args"), argc - i, argv + i);
  return nullptr;
}

// Takes x out of the chain that starts at the "#BP" symbol and runs through b_pending, newest box
// first. With C, B, A in the chain, freeing B makes C point to A; freeing C makes the symbol point
// to B.
void relink_pending(t_jbpatcher *x) {
  for (t_jbpatcher *y : live_boxes())
    if (y->b_pending == x) y->b_pending = x->b_pending;
  t_symbol *bp = sym("#BP");
  if (bp->s_thing == O(x)) bp->s_thing = O(x->b_pending);
  x->b_pending = nullptr;
}

// "#BP pop": the patcher the old text just finished becomes the box's patcher.
void m_pop(t_jbpatcher *x, t_atom_long) {
  // The newest object is taken only if it is a patcher, is not the parent this box sits in and is
  // not held by another box already.
  t_object *p = g_yol_newest;
  if (p && jpatcher_is_patcher(p) && p != O(x->b_box.b_patcher) && !P(p)->p_box) {
    // Cleared so that the next "pop" cannot pick up the same patcher again.
    g_yol_newest = nullptr;
    setpatcher(x, p);
  }
  // The chain moves back to the box before this one even when no patcher was taken, so later
  // old-format text reaches the right box.
  sym("#BP")->s_thing = O(x->b_pending);
  x->b_pending = nullptr;
}

// Writes the contents only when embedded; a patcher from a file is saved through the name
// attribute alone.
void m_jsave(t_jbpatcher *x, t_dictionary *d) {
  if (d && x->b_embed && inner(x)) object_method(inner(x), sym("appendtodictionary"), d);
}

void m_replace(t_jbpatcher *x, t_symbol *name) { jbpatcher_doreplace(x, name, 0); }

// An embedded patcher is passed over, since reloading the file would overwrite what the document
// holds.
void m_pupdate(t_jbpatcher *x, void *, void *) {
  if (!x->b_embed) jbpatcher_doreplace(x, x->b_name, 0);
}

const char *m_pname(t_jbpatcher *x) { return blank(x->b_name) ? "bpatcher" : x->b_name->s_name; }

void *m_dragtarget(t_jbpatcher *x, t_atom_long flag) { return flag && inner(x) ? inner(x) : O(x); }

void m_paint(t_jbpatcher *, void *) {}  // the views' components show the inner patcher

// Builds the box from its dictionary, in which "#P" must give the parent patcher. The order
// matters: the jbox part first, then the attributes, then the contents, which depend on name, args
// and embed, and jbox_ready once these are in place.
void *jbpatcher_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  t_object *parent = nullptr;
  if (!d || !s_class || dictionary_getobject(d, sym("#P"), &parent) != 0 || !parent) return nullptr;
  auto *x = static_cast<t_jbpatcher *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->b_components = linklist_new();
  // The list only refers to the components and does not own them, so they are not freed along with
  // it.
  if (x->b_components) linklist_flags(x->b_components, CONTAINER_FLAG_REF);
  x->b_path = static_cast<t_int16>(P(parent)->p_path);
  x->b_name = none();
  x->b_bgcolor = {1., 1., 1., 1.};
  if (jbox_new(&x->b_box, kCreateFlags, argc, argv) != 0) {
    // A null b_patcher tells jbpatcher_free that the jbox part was not made, and it returns before
    // touching it.
    x->b_box.b_patcher = nullptr;
    object_free(x);
    return nullptr;
  }
  x->b_box.b_firstin = O(x);
  x->b_box.b_bogus = 1;
  live_boxes().insert(x);
  // If embed is 1 here, embed_set already installs an empty patcher; a "patcher" entry below then
  // replaces it.
  attr_dictionary_process(x, d);
  x->b_patchercolor = x->b_bgcolor;
  x->b_ready = 1;
  t_object *pd = nullptr;
  // Saved contents win over the file name, so an embedded box does not depend on its file being
  // there.
  if (dictionary_getdictionary(d, sym("patcher"), &pd) == 0 && pd)
    fromdictionary(x, d);
  else if (!blank(x->b_name))
    jbpatcher_doreplace(x, x->b_name, 0);
  update_bgcolor(x);
  jbox_ready(&x->b_box);
  t_symbol *bp = sym("#BP");
  // The symbol may be bound to something that is not a bpatcher. The pointer is looked up in the
  // set of live boxes without being followed, and anything else ends the chain with null.
  x->b_pending = bp->s_thing && live_boxes().count(reinterpret_cast<t_jbpatcher *>(bp->s_thing))
                     ? reinterpret_cast<t_jbpatcher *>(bp->s_thing)
                     : nullptr;
  bp->s_thing = O(x);
  if (x->b_embed) x->b_fromfile = 0;
  return x;
}

void jbpatcher_free(t_jbpatcher *x) {
  if (!x->b_box.b_patcher) return;  // never made
  // Off the list and out of the chain first, so that no other box can reach this one while its
  // parts are taken down.
  live_boxes().erase(x);
  relink_pending(x);
  jpatcher_freelinesofbox(x->b_box.b_patcher, O(x));  // they unplug from the inner patcher's ends
  unload(x);
  jbox_free(&x->b_box);
  if (x->b_components) linklist_chuck(x->b_components);
  x->b_components = nullptr;
}

void prop(t_class *c, const char *attr, const char *name, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, name, gensym(type), 0, text);
}

// One row of inspector settings for an attribute; a null style, def or order leaves that setting
// out. The text in def is parsed as the type in deftype.
struct Look {
  const char *attr, *category, *label, *style, *def, *deftype;
  const char *order;
};

void add_attributes(t_class *c) {
  struct Field {
    const char *name, *type;
    std::size_t offset;
    method set;
  } const fields[] = {
      {"name", "symbol", offsetof(t_jbpatcher, b_name), nullptr},
      {"embed", "long", offsetof(t_jbpatcher, b_embed), yol_method(embed_set)},
      {"border", "long", offsetof(t_jbpatcher, b_border), nullptr},
      {"bgmode", "char", offsetof(t_jbpatcher, b_bgmode), nullptr},
      {"lockeddragscroll", "long", offsetof(t_jbpatcher, b_lockeddragscroll), nullptr},
      {"clickthrough", "long", offsetof(t_jbpatcher, b_clickthrough), nullptr},
      {"enablehscroll", "char", offsetof(t_jbpatcher, b_enablehscroll), nullptr},
      {"enablevscroll", "char", offsetof(t_jbpatcher, b_enablevscroll), nullptr},
  };
  // Entries without a setter of their own are written straight to the field, and m_notify reacts
  // afterwards. embed has one because changing it must install or reload a patcher.
  for (const Field &f : fields)
    class_addattr(c,
                  attr_offset_new(f.name, sym(f.type), 0, nullptr, f.set, static_cast<t_ptr_int>(f.offset)));
  // The number of arguments is kept in b_argc and may vary up to JBPATCHER_MAXARGS, unlike offset
  // and bgcolor below, which have a fixed size and no count field.
  class_addattr(c, attr_offset_array_new("args", sym("atom"), JBPATCHER_MAXARGS, 0, nullptr, nullptr,
                                         offsetof(t_jbpatcher, b_argc), offsetof(t_jbpatcher, b_args)));
  class_addattr(c, attr_offset_array_new("offset", sym("float64"), 2, 0, nullptr, nullptr, 0,
                                         offsetof(t_jbpatcher, b_offset)));
  class_addattr(c, attr_offset_array_new("bgcolor", sym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_jbpatcher, b_bgcolor)));
  const Look looks[] = {
      {"name", "Patcher", "Patcher File", "patcher", "<none>", "symbol", "1"},
      {"args", "Patcher", "Argument(s)", nullptr, nullptr, nullptr, "2"},
      {"embed", "Patcher", "Embed Patcher in Parent", "onoff", "0", "long", "3"},
      {"offset", "Appearance", "Offset", nullptr, "0. 0.", "float64", nullptr},
      {"border", "Appearance", "Border", "onoff", "0", "long", nullptr},
      {"bgmode", "Appearance", "Background Mode", "enumindex", "0", "long", nullptr},
      {"bgcolor", "Color", "Background Color", "rgba", "1. 1. 1. 1.", "float64", nullptr},
      {"lockeddragscroll", "Behavior", "Enable Drag-Scrolling when Locked", "onoff", "0", "long", nullptr},
      {"clickthrough", "Behavior", "Click-through", "onoff", "0", "long", nullptr},
      {"enablehscroll", "Behavior", "Enable Horizontal Scrollbar", "onoff", "0", "long", nullptr},
      {"enablevscroll", "Behavior", "Enable Vertical Scrollbar", "onoff", "0", "long", nullptr},
  };
  for (const Look &l : looks) {
    prop(c, l.attr, "category", "symbol", l.category);
    prop(c, l.attr, "label", "symbol", l.label);
    if (l.style) prop(c, l.attr, "style", "symbol", l.style);
    if (l.def) prop(c, l.attr, "default", l.deftype, l.def);
    if (l.order) prop(c, l.attr, "order", "long", l.order);
    prop(c, l.attr, "save", "long", "1");
  }
  // The order of these names must match the values update_bgcolor tests: 0 transparent, 1 the
  // patcher's colour, 2 the box's own.
  prop(c, "bgmode", "enumvals", "symbol",
       "Transparent \"Patcher Background Color\" \"Override Background Color\"");
  for (const char *a : {"border", "bgcolor"}) prop(c, a, "paint", "long", "1");
  class_addattr(
      c, attribute_new("noscroll", sym("long"), 0, yol_method(noscroll_get), yol_method(noscroll_set)));
  class_addattr(c, attribute_new("patcherdictionary", sym("object"), 0, yol_method(patcherdictionary_get),
                                 yol_method(patcherdictionary_set)));
  // Hidden and not marked for saving: lockeddragscroll already saves the one, and "jsave" writes
  // the contents of the other.
  for (const char *a : {"noscroll", "patcherdictionary"}) prop(c, a, "invisible", "long", "1");
  prop(c, "patching_rect", "default", "float64", "0. 0. 128. 128.");
}

}  // namespace

YOL_BEGIN_C

t_object *jbpatcher_getpatcher(t_jbpatcher *x) { return x ? inner(x) : nullptr; }

// Called in two ways. With *count 0 it fills items, which needs room for two symbols, sets *count
// to 2 and returns null. With *count 1 or 2 it carries out that item and returns the patcher or
// view made, or null on failure.
t_object *jbpatcher_contextmenu(t_jbpatcher *x, t_atom_long *count, t_symbol **items) {
  if (!x || !count) return nullptr;
  t_object *p = inner(x);
  if (!p) return nullptr;
  const char *name = blank(x->b_name) ? "" : x->b_name->s_name;
  // The extra 64 characters hold the words around the name; the longest label adds 31 characters
  // and the terminating zero.
  char text[YOL_PATH_CHARS + 64];
  if (*count == 0) {
    if (!items) return nullptr;
    std::snprintf(
        text, sizeof text,
        x->b_fromfile && !x->b_embed ? "Open Original \"%s\"" : "New Patcher With Contents of \"%s\"", name);
    items[0] = gensym(text);
    std::snprintf(text, sizeof text, "New View of \"%s\"", name);
    items[1] = gensym(text);
    *count = 2;
    return nullptr;
  }
  if (*count == 1) {
    if (x->b_fromfile && !x->b_embed) {
      // Loads the file as a separate patcher; the one in the box is not touched.
      auto *opened = static_cast<t_object *>(fileload(x->b_name->s_name, x->b_path));
      if (opened) object_method(opened, sym("vis"));
      return opened;
    }
    t_object *fresh = O(jpatcher_newdefault());
    t_dictionary *d = dictionary_new();
    // Copies the contents by way of a dictionary. The new patcher is returned even when nothing
    // could be pasted, and then it is empty.
    if (fresh && d && jpatcher_appendtodictionary(p, d) == 0)
      jpatchercontroller_pastefromdictionary(jpatcher_get_controller(fresh), d, 0);
    if (d) object_free(d);
    return fresh;
  }
  if (*count == 2) {
    // The view shows the very patcher in the box, so edits made there change the box's contents.
    t_atom a;
    atom_setobj(&a, p);
    auto *view = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, sym("patcherview"), 1, &a));
    if (view) object_method(view, sym("vis"));
    return view;
  }
  return nullptr;
}

void jbpatcher_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("bpatcher", yol_method(jbpatcher_new), yol_method(jbpatcher_free),
                         static_cast<t_atom_long>(sizeof(t_jbpatcher)), nullptr, A_GIMME, 0);
  if (!c) return;
  // The constructor reads its arguments as one dictionary, so the flag has to be set before the
  // class is registered.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, 0);
  c->c_noinlet = 1;  // every inlet comes from the inner patcher
  struct M {
    const char *name;
    method fn;
    int type;
  };
  // These are called by the program with typed arguments and, being A_CANT, cannot be sent as
  // ordinary messages; "pop" and "replace" below can.
  for (const M &m : std::initializer_list<M>{{"stdargs", yol_method(m_stdargs), A_CANT},
                                             {"notify", yol_method(m_notify), A_CANT},
                                             {"paint", yol_method(m_paint), A_CANT},
                                             {"jsave", yol_method(m_jsave), A_CANT},
                                             {"pupdate", yol_method(m_pupdate), A_CANT},
                                             {"pname", yol_method(m_pname), A_CANT},
                                             {"contextmenu", yol_method(jbpatcher_contextmenu), A_CANT},
                                             {"dragtarget", yol_method(m_dragtarget), A_CANT}})
    class_addmethod(c, m.fn, m.name, m.type, 0);
  class_addmethod(c, yol_method(m_pop), "pop", A_DEFLONG, 0);
  class_addmethod(c, yol_method(m_replace), "replace", A_SYM, 0);
  add_attributes(c);
  class_register(CLASS_BOX, c);
  s_class = c;
}

YOL_END_C
