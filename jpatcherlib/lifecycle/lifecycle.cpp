// The patcher after it is built: showing it, its views, naming it, errors in its window, editing
// rights, its collective and pvars, and freeing it.
#include <cstdio>
#include <cstring>

#include "lifecycle/lifecycle_internal.h"
#include "patcher/jpatcher_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_collective.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jclue.h"
#include "yol/jpatcher_edit.h"
#include "yol/jundo.h"
#include "yol/jvalues.h"
#include "patcher/jpatcher_index.h"

namespace lifecycle {

// Carries a patcher from its first showing to its end: views, names, errors shown in its window,
// editing rights, and its release. The set-up binds the handlers, takes over the class's free
// function and then adds the housekeeping messages, so the class must be registered first. Showing
// a patcher makes a view if it has none and then replays the messages queued meanwhile; once
// p_freed is set, showing is refused. Loops that call out mostly run over a copied list, so a
// handler that changes the list does not shift the loop. Global names live in one shared table.
std::vector<t_object *> items(t_linklist *l) {
  std::vector<t_object *> v;
  if (!l) return v;
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; ++i)
    if (auto *o = static_cast<t_object *>(linklist_getindex(l, i))) v.push_back(o);
  return v;
}

// A null box gives null as well, so callers can chain it, as in subpatchers_of(box_object(box)),
// with a single test.
t_object *box_object(t_object *box) {
  t_object *o = box ? reinterpret_cast<t_jbox *>(box)->b_firstin : nullptr;
  // Only a live object is asked anything (a box whose object is not made yet, or is gone).
  return o && o->o_magic == OB_MAGIC ? o : nullptr;
}

// There is one symbol for each text, so comparing the pointers compares the names.
bool is_patcher(t_object *o) { return o && object_classname(o) == sym("jpatcher"); }

std::vector<t_jpatcher *> subpatchers_of(t_object *o) {
  std::vector<t_jpatcher *> v;
  if (!o) return v;
  if (is_patcher(o)) {
    v.push_back(reinterpret_cast<t_jpatcher *>(o));
    return v;
  }
  t_atom_long index = 0;
  // a bound on what one object may answer keeps a faulty "subpatcher" method from looping
  while (index < 4096) {
    // The call itself moves index on to the next answer. Null, or something that is not a patcher,
    // ends the list.
    void *sub = object_subpatcher(o, &index, nullptr);
    if (!sub || !is_patcher(static_cast<t_object *>(sub))) break;
    v.push_back(static_cast<t_jpatcher *>(sub));
  }
  return v;
}

bool view_visible(t_object *view) { return view && object_attr_getlong(view, sym("visible")) != 0; }

bool view_inwindow(t_object *view) {
  // A view that cannot name its holder counts as not being in a window.
  if (!view || !my_object_getmethod(view, sym("getholder"))) return false;
  auto *holder = static_cast<t_object *>(object_method(view, sym("getholder")));
  return holder && object_classname(holder) == sym("jwind");
}

// The flags add up: 1 wants a visible view, 2 one held by a "jwind", and 4 also tries the parents.
// So 7 finds the nearest visible window here or further out, and owner tells whose view it is.
t_object *getview_owner(t_jpatcher *x, t_atom_long flags, t_jpatcher **owner) {
  if (owner) *owner = nullptr;
  int depth = 0;
  // The depth bound ends the climb even if the chain of parents should loop.
  for (t_jpatcher *p = x; p && depth < 4096; p = jpatcher_getparentpatcher(p), ++depth) {
    for (t_object *v : items(p->p_views)) {
      if ((flags & 1) && !view_visible(v)) continue;
      if ((flags & 2) && !view_inwindow(v)) continue;
      if (owner) *owner = p;
      return v;
    }
    if (!(flags & 4)) break;
  }
  return nullptr;
}

void vismessage_append(t_jpatcher *x, t_symbol *selector, t_atom_long argc, const t_atom *argv) {
  if (!x || !selector) return;
  // The group is made at the first message, so patchers that queue nothing have none.
  if (!x->p_vismessages)
    x->p_vismessages = reinterpret_cast<t_object *>(jundo_commandgroup_new("vismessages"));
  if (!x->p_vismessages) return;
  // The command names no target; jpatcher_vis_imp supplies the patcher when it runs the group.
  t_jundo_command *c = jundo_command_new(nullptr, selector, argc, argv);
  if (!c) return;
  jundo_commandgroup_append(reinterpret_cast<t_jundo_commandgroup *>(x->p_vismessages), &c->c_ob);
}

// o is just compared, not read, so a stale address may be passed in. A box, the object in it, or a
// patcher of the tree counts as found.
bool in_tree(t_jpatcher *x, t_object *o) {
  if (!x || !o) return false;
  bool found = false;
  walk_patchers(x, [&](t_jpatcher *p) {
    if (obj(p) == o) found = true;
  });
  if (found) return true;
  return walk_boxes(x, true, [&](t_object *box, t_jpatcher *) { return box == o || box_object(box) == o; });
}

}  // namespace lifecycle

using namespace lifecycle;

namespace {

const t_fourcc kJson[] = {YOL_FOURCC('J', 'S', 'O', 'N')};
// Calls that use this table pass its length as a plain 3, so a type added here must change them
// too.
const t_fourcc kPatcherTypes[] = {YOL_FOURCC('J', 'S', 'O', 'N'), YOL_FOURCC('y', 'o', 'l', 'b'),
                                  YOL_FOURCC('T', 'E', 'X', 'T')};

// Sends the view a message it has; views of the view layer have them all.
void to_view(t_object *view, t_symbol *s) {
  if (view && my_object_getmethod(view, s)) object_method(view, s);
}

// The moniker of a box: the model's own when it is linked, else the least one naming the box by id.
t_dictionary *box_moniker(t_jpatcher *x, t_object *box) {
  if (jpatcher_monikerforobject) return jpatcher_monikerforobject(obj(x), box);
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, sym("type"), sym("jbox"));
  dictionary_appendsym(d, sym("id"), reinterpret_cast<t_jbox *>(box)->b_id);
  return d;
}

// The patcher's name with the patcher file suffixes taken off.
void stripped_name(t_jpatcher *x, char *buf, size_t size) {
  buf[0] = 0;
  if (blank(x->p_name)) return;
  std::snprintf(buf, size, "%s", x->p_name->s_name);
  fileformat_stripsuffixnosub(buf, kPatcherTypes, 3, 0);
}

bool file_exists(const char *name) {
  char buf[MAX_PATH_CHARS];
  // The search takes a writable name, so it works on a copy and the caller's text stays as it was.
  std::snprintf(buf, sizeof buf, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  // No list of types is given, so a file of whatever type counts; 0 means found.
  return locatefile_extended(buf, &path, &type, nullptr, 0) == 0;
}

bool error_matches(t_dictionary *d, const char *text) {
  const char *m = nullptr;
  return d && dictionary_getstring(d, sym("message"), &m) == YOL_ERR_NONE && m && std::strcmp(m, text) == 0;
}

// The walk behind "freebang": inner objects first, each patcher once.
void freebang_walk(t_jpatcher *x, int depth) {
  if (!x || x->p_freebangsent || depth > 256) return;
  // Marked before going down, so a patcher reached by two ways, or one that contains itself, is
  // walked just once.
  x->p_freebangsent = 1;
  std::vector<t_object *> boxes = items(x->p_boxes);
  for (t_object *box : boxes)
    for (t_jpatcher *sub : subpatchers_of(box_object(box))) freebang_walk(sub, depth + 1);
  t_symbol *fb = sym("freebang");
  for (t_object *box : boxes) {
    // Looked up afresh, because a freebang sent further in may have changed what the box holds.
    t_object *o = box_object(box);
    // Patchers are passed over here: the loop above has already sent the message to the objects
    // inside them.
    if (o && !is_patcher(o) && my_object_getmethod(o, fb)) object_method(o, fb);
  }
}

}  // namespace

YOL_BEGIN_C

// ---- Showing and views ---------------------------------------------------------------------------

t_object *jpatcher_vis(t_jpatcher *x) { return jpatcher_vis_imp(x, 1); }

t_object *jpatcher_vis_imp(t_jpatcher *x, t_atom_long moveonscreen) {
  if (!x || x->p_freed) return nullptr;
  // What makeview returns is not used. The first view is looked up again below, so a new view must
  // have entered itself in p_views to count.
  if (!jpatcher_getfirstview(x)) jpatcher_makeview(x);
  t_object *first = jpatcher_getfirstview(x);
  // The waiting view messages need a view: without one they keep waiting.
  if (first && x->p_vismessages) {
    auto *group = reinterpret_cast<t_jundo_commandgroup *>(x->p_vismessages);
    // Detached before it runs: a queued message that shows the patcher again then finds no group
    // to run a second time, and one queued meanwhile starts a new group.
    x->p_vismessages = nullptr;
    jundo_commandgroup_execute(group, obj(x));
    object_free(group);
  }
  if (moveonscreen)
    for (t_object *v : items(x->p_views)) to_view(v, sym("moveifoffdisplay"));
  jpatcher_patchernotify(x, sym("vis"));
  // Asked for once more, since the listeners just notified may have changed the views.
  return jpatcher_getfirstview(x);
}

// Without the view layer's class no view can be made: the patcher stays without views.
static t_object *jpatcher_makeview_noviewlayer(t_jpatcher *) { return nullptr; }

t_object *jpatcher_makeview(t_jpatcher *x) {
  if (!x || x->p_freed) return nullptr;
  if (!class_findbyname(CLASS_NOBOX, sym("patcherview"))) return jpatcher_makeview_noviewlayer(x);
  t_atom a;
  atom_setobj(&a, x);
  return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, sym("patcherview"), 1, &a));
}

void jpatcher_ownervis(t_jpatcher *x, t_object *owner) {
  if (!x) return;
  t_object *v = jpatcher_getfirstview(x);
  if (!v) v = jpatcher_makeview(x);
  // The owner is set before the patcher is shown, so the view already knows it when its window
  // comes up.
  if (v) object_attr_setobj(v, sym("owner"), owner);
  jpatcher_vis(x);
}

void jpatcher_wclose(t_jpatcher *x) {
  if (!x) return;
  // Runs over a copy of the list, as closing a view may take it out of p_views.
  for (t_object *v : items(x->p_views)) to_view(v, sym("wclose"));
}

t_object *jpatcher_getview(t_jpatcher *x, t_atom_long flags) { return getview_owner(x, flags, nullptr); }

void jpatcher_selectbox(t_jpatcher *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x || argc < 1 || !argv) return;
  t_object *box = jpatcher_resolveboxref(obj(x), argv);
  // The reference may lead to a box elsewhere or to nothing; just a box this patcher itself holds
  // is accepted.
  if (!jpatcher_hasbox(x, box)) return;
  if (t_object *v = jpatcher_getfirstview(x)) {
    t_atom a;
    atom_setobj(&a, box);
    object_method_typed(v, sym("begineditbox"), 1, &a, nullptr);
    t_atom r[2];
    atom_setlong(r, 0);
    atom_setlong(r + 1, -1);
    object_method_typed(v, sym("seteditboxhighlightedregion"), 2, r, nullptr);
    return;
  }
  // Without a view the request has to wait, and the box may be gone by then. So a description that
  // names the box is queued, not its address.
  t_dictionary *m = box_moniker(x, box);
  if (!m) return;
  t_atom a;
  atom_setobj(&a, m);
  vismessage_append(x, sym("selectbox"), 1, &a);  // the command owns the moniker now
}

// ---- Names ---------------------------------------------------------------------------------------

void jpatcher_filename(t_jpatcher *x, const char *filename, t_atom_long path) {
  if (!x) return;
  char name[512];
  std::snprintf(name, sizeof name, "%s", filename ? filename : "");
  char stripped[512];
  std::memcpy(stripped, name, sizeof name);
  // An ordinary file loses just the JSON type's suffix here; a converted one is stripped again
  // below, from the full name, with the wider list.
  fileformat_stripsuffix(stripped, kJson, 1);
  x->p_path = static_cast<short>(path);
  // A converted patcher records the file as its source and leaves p_filename alone. That is why
  // readers such as jpatcher_openoriginal try p_filename first and fall back on p_sourcefilename.
  if (x->p_converted) {
    std::memcpy(stripped, name, sizeof name);
    fileformat_stripsuffixnosub(stripped, kPatcherTypes, 3, 0);
    x->p_name = gensym(stripped);
    x->p_sourcefilename = gensym(name);
  } else {
    x->p_name = gensym(stripped);
    x->p_filename = gensym(name);
  }
  // Both notices wait until path, name and file are set, so a listener does not see a mix of old
  // and new.
  jpatcher_patchernotify(x, sym("filepath"));
  jpatcher_patchernotify(x, sym("title"));
}

// The buffer must hold 513 bytes: that size is assumed below and not passed in.
void jpatcher_helpname(t_jpatcher *x, char *buffer) {
  if (!buffer) return;
  buffer[0] = 0;
  if (!x) return;
  char base[513];
  if (!blank(x->p_name))
    stripped_name(x, base, sizeof base);
  else
    std::snprintf(base, sizeof base, "%s", blank(x->p_title) ? "patcher" : x->p_title->s_name);
  std::snprintf(buffer, 513, "%s", base);
  // A patcher that no box holds ends here with its own name, or failing that its title or
  // "patcher".
  if (!x->p_box) return;
  fileformat_stripsuffixnosub(base, kPatcherTypes, 3, 1);
  char candidate[MAX_PATH_CHARS];
  // The newer-looking name is not enough on its own: either of two help files, tried in this
  // order, lets the patcher's own name already in the buffer stand.
  std::snprintf(candidate, sizeof candidate, "%s.yolhelp", base);
  if (file_exists(candidate)) return;
  std::snprintf(candidate, sizeof candidate, "%s.help", base);
  if (file_exists(candidate)) return;
  t_symbol *cls = object_classname(x->p_box);
  // With no help file the name of the holder's class is used. A patcher "voice" in a "newobj" box
  // gives "patcher", one in a "bpatcher" box gives "bpatcher".
  std::snprintf(buffer, 513, "%s", !cls || cls == sym("newobj") ? "patcher" : cls->s_name);
}

t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, t_atom_long *istitle) {
  if (istitle) *istitle = 0;
  if (!x) return empty();
  // A title that was set wins over the name, and istitle lets the caller tell the two apart.
  if (!blank(x->p_title)) {
    if (istitle) *istitle = 1;
    return x->p_title;
  }
  return x->p_name ? x->p_name : empty();
}

t_symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, t_symbol *name) {
  if (!name) return empty();
  t_hashtab *t = g_jpatcher_nametable;
  if (!t) return name;
  t_symbol *candidate = name;
  // With "synth" and "synth[1]" held by others, the third patcher asking for "synth" gets
  // "synth[2]".
  for (t_atom_long n = 1; n < 1000000; ++n) {
    t_object *holder = nullptr;
    // A name held by x itself counts as free, so asking again for the same name does not add a
    // number.
    if (hashtab_lookup(t, candidate, &holder) != YOL_ERR_NONE || !holder || holder == obj(x)) return candidate;
    char buf[1024];
    // The number is put after the name asked for, not after the last candidate, so the numbers do
    // not pile up as in "synth[1][2]".
    std::snprintf(buf, sizeof buf, "%s[%d]", name->s_name, static_cast<int>(n));
    candidate = gensym(buf);
  }
  return candidate;
}

t_yol_err jpatcher_attrsetglobalpatchername(t_jpatcher *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (!x) return YOL_ERR_GENERIC;
  t_hashtab *t = g_jpatcher_nametable;
  if (!t) return YOL_ERR_GENERIC;
  // Takes out the old entry just when it still points at x, so the entry of another patcher under
  // that name is left alone.
  auto drop_own = [&] {
    t_object *holder = nullptr;
    if (!blank(x->p_globalpatchername) &&
        hashtab_lookup(t, x->p_globalpatchername, &holder) == YOL_ERR_NONE && holder == obj(x))
      hashtab_chuckkey(t, x->p_globalpatchername);
  };
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
  if (!blank(name)) {
    // The old entry goes first; otherwise a renamed patcher would stay in the table under both
    // names.
    drop_own();
    t_symbol *unique = jpatcher_uniqueglobalpatchername(x, name);
    hashtab_store(t, unique, obj(x));
    // This may differ from the name asked for, so read the attribute back to learn the result.
    x->p_globalpatchername = unique;
  } else if (argc < 1 || !argv || name) {
    // No arguments, or an empty symbol, clear the name. A first atom that is not a symbol reaches
    // neither branch: the name stays and the call still reports no error.
    drop_own();
    x->p_globalpatchername = empty();
  }
  return YOL_ERR_NONE;
}

t_atom_long jpatcher_openoriginal(t_jpatcher *x) {
  if (!x) return -1;
  t_symbol *file = !blank(x->p_filename) ? x->p_filename : x->p_sourcefilename;
  if (blank(file)) return -1;
  if (void *loaded = fileload(file->s_name, static_cast<short>(x->p_path))) object_method(loaded, sym("vis"));
  // 0 means that a file was known, not that it could be loaded.
  return 0;
}

// ---- Errors and editing rights -------------------------------------------------------------------

void jpatcher_error_obtrusive(t_jpatcher *x, t_object *object, const char *text) {
  if (!x || !text) return;
  t_jpatcher *target = x;
  for (int depth = 0;; ++depth) {
    t_jpatcher *owner = nullptr;
    // 7 asks for the nearest visible view in a window, here or in an ancestor.
    t_object *view = getview_owner(target, 7, &owner);
    if (!view) {
      // With no visible window up the whole chain there is nowhere to show a bar, so the text is
      // reported as an ordinary object error.
      object_error(object, "%s", text);
      return;
    }
    // Once target is the owner of the view, the next pass finds the same view on target itself and
    // the loop ends.
    if (!owner || owner == target || depth > 4096) break;
    target = owner;  // the window belongs to an ancestor: the error goes to it
  }
  if (!target->p_obtrusiveerrors) {
    target->p_obtrusiveerrors = linklist_new();
    if (!target->p_obtrusiveerrors) return;
  }
  // An error is known by its text alone: the same text for a second object is dropped, and the
  // entry keeps the first object.
  for (t_object *e : items(target->p_obtrusiveerrors))
    if (error_matches(reinterpret_cast<t_dictionary *>(e), text)) return;
  t_dictionary *d = dictionary_new();
  if (!d) return;
  if (object) dictionary_appendobject_flags(d, sym("object"), object, 1);
  dictionary_appendstring(d, sym("message"), text);
  linklist_append(target->p_obtrusiveerrors, d);
  // The notice goes to the patcher that owns the window, which need not be x.
  jpatcher_patchernotify(target, sym("obtrusiveerror"));
}

void jpatcher_allowmod(t_jpatcher *x) {
  // Climbs to the nearest patcher with a file, x included. Embedded patchers are part of that
  // file, so the right to edit is given to the patcher that has it.
  t_jpatcher *p = x;
  int depth = 0;
  while (p && p->p_path == 0 && depth++ < 4096) p = jpatcher_getparentpatcher(p);
  // No patcher of the chain has a file: editing is allowed from the patcher itself.
  if (!p) p = x;
  if (!p) return;
  p->p_noedit = 0;
  // This also lets jpatcher_imbed move the patcher to another box.
  p->p_modsallowed = 1;
  walk_patchers(p, [&](t_jpatcher *sub) {
    // Embedded patchers become editable along with it; those with a file of their own keep their
    // mark.
    if (sub != p && sub->p_path == 0) sub->p_noedit = 0;
  });
  if (p->p_converted && jclue_getmessage) {
    const char *head = nullptr, *warning = nullptr;
    jclue_getmessage("jpatcher", "allowmodwarning", &head, &warning);
    if (warning && *warning) jpatcher_error_obtrusive(p, nullptr, warning);
  }
}

// Unlike jpatcher_allowmod, this makes no exception for patchers with their own file: the whole
// tree is marked.
void jpatcher_lifecycle_noedit(t_jpatcher *x) {
  walk_patchers(x, [](t_jpatcher *p) { p->p_noedit = 1; });
}

// ---- Collective, updates and pvars ---------------------------------------------------------------

void jpatcher_frontcoll(t_jpatcher *x, t_object *collective, t_atom_long show) {
  if (!x) return;
  // Giving the same collective again takes no second reference, which matches the single one that
  // jpatcher_freecoll gives back.
  if (collective && collective != x->p_collective) {
    jpatcher_freecoll(x);
    x->p_collective = collective;
    xpcoll_reference(reinterpret_cast<t_xpcoll *>(collective));
  }
  if (show) {
    t_atom a[2];
    atom_setsym(a, sym("flags"));
    atom_setsym(a + 1, sym("noclose"));
    // The flags must come before "exec". Without a view both messages are queued, and the "vis"
    // below replays them.
    jpatcher_window(x, sym("window"), 2, a);
    atom_setsym(a, sym("exec"));
    jpatcher_window(x, sym("window"), 1, a);
  }
  object_method(x, sym("vis"));
  // Marks just this patcher, not the ones inside it, and does so even when no collective was
  // given.
  x->p_noedit = 1;
}

void jpatcher_freecoll(t_jpatcher *x) {
  if (!x || !x->p_collective) return;
  t_object *c = x->p_collective;
  // Cleared before the reference is given back, so a call that comes back here meanwhile finds
  // nothing to release twice.
  x->p_collective = nullptr;
  xpcoll_dereference(reinterpret_cast<t_xpcoll *>(c));
}

void jpatcher_pupdate(t_jpatcher *x, t_object *object) {
  if (!x || !object) return;
  short saved = path_getdefault();
  // The patcher's folder is the default one during the call, so the object can find files beside
  // the patcher. The old default is put back afterwards.
  path_setdefault(static_cast<short>(x->p_path), 0);
  if (my_object_getmethod(object, sym("pupdate"))) object_method(object, sym("pupdate"), object, x);
  path_setdefault(saved, 0);
}

void jpatcher_addpvar(t_jpatcher *x, t_object *pvar) {
  // A pvar already in the list is not added again, so a single removal is enough to take it out.
  if (x && x->p_pvars && pvar && linklist_objptr2index(x->p_pvars, pvar) < 0) linklist_append(x->p_pvars, pvar);
}

void jpatcher_deletepvar(t_jpatcher *x, t_object *pvar) {
  // Takes the pvar out of the list without freeing it.
  if (x && x->p_pvars && pvar) linklist_chuckobject(x->p_pvars, pvar);
}

void jpatcher_connectpvars(t_jpatcher *x, t_symbol *name) {
  // A null function pointer means that the pvar support is not linked in, and the names then stay
  // unconnected.
  if (!x || !pvar_connectsym) return;
  for (t_object *p : items(x->p_pvars)) pvar_connectsym(p, name);
}

void jpatcher_disconnectpvars(t_jpatcher *x, t_symbol *name) {
  if (!x || !pvar_disconnectsym) return;
  for (t_object *p : items(x->p_pvars)) pvar_disconnectsym(p, name);
}

// ---- End of life ---------------------------------------------------------------------------------

void jpatcher_lifecycle_free(t_jpatcher *x) {
  if (!x) return;
  if (x->p_freed) {  // never finished construction (or already freed): the contents' step decides
    jpatcher_free(x);
    return;
  }
  // Runs first, while the boxes and their objects are still whole, since the objects may use their
  // neighbours when they answer.
  freebang_walk(x, 0);
  if (loadbang_deleteobject) loadbang_deleteobject(obj(x));
  // From here on vis and makeview refuse, so an object that hears "pclose" or "free" cannot bring
  // up a new view.
  x->p_freed = 1;
  if (x->p_assoc && my_object_getmethod(x->p_assoc, sym("pclose"))) object_method(x->p_assoc, sym("pclose"), x);
  jpatcher_patchernotify(x, sym("free"));
  // The views belong to their windows: forget them, do not free them.
  if (x->p_views)
    while (linklist_getsize(x->p_views) > 0) linklist_chuckindex(x->p_views, 0);
  jpatcher_freecoll(x);
  // Kept aside because the table is tidied after jpatcher_free, when the patcher's own fields can
  // no longer be relied on.
  t_symbol *globalname = x->p_globalpatchername;
  // The contents step begins the freeing itself (it refuses a patcher already marked freed).
  x->p_freed = 0;
  jpatcher_free(x);
  // Marked again, so a repeated call takes the short branch at the top and sends no second round
  // of notices.
  x->p_freed = 1;
  // The entry is removed just when it still points at x; the name may belong to another patcher by
  // now.
  t_object *holder = nullptr;
  if (g_jpatcher_nametable && !blank(globalname) &&
      hashtab_lookup(g_jpatcher_nametable, globalname, &holder) == YOL_ERR_NONE && holder == obj(x))
    hashtab_chuckkey(g_jpatcher_nametable, globalname);
  x->p_globalpatchername = empty();
}

void jpatcher_quittask(void) {
  if (g_jpatcher_nametable) object_free(g_jpatcher_nametable);
  // The null makes later name look-ups, and the freeing of patchers still alive, skip the table.
  g_jpatcher_nametable = nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------------------

void jpatcher_lifecycle_init(void) {
  t_class *c = jpatcher_class();
  // Before the class exists nothing is done and done stays false, so a later call can still do the
  // set-up.
  if (!c) return;
  static bool done = false;
  if (done) return;
  done = true;
  struct {
    const char *selector;
    method fn;
  } const messages[] = {
      {"vis", yol_method(jpatcher_vis)},
      {"mousedoubleclick", yol_method(jpatcher_vis)},
      {"dblclick", yol_method(jpatcher_vis)},
      {"makeview", yol_method(jpatcher_makeview)},
      {"ownervis", yol_method(jpatcher_ownervis)},
      {"wclose", yol_method(jpatcher_wclose)},
      {"selectbox", yol_method(jpatcher_selectbox)},
      {"filename", yol_method(jpatcher_filename)},
      {"helpname", yol_method(jpatcher_helpname)},
      {"openoriginal", yol_method(jpatcher_openoriginal)},
      {"allowmod", yol_method(jpatcher_allowmod)},
      {"noedit", yol_method(jpatcher_lifecycle_noedit)},
      {"setclass", yol_method(jpatcher_lifecycle_noedit)},
      {"frontcoll", yol_method(jpatcher_frontcoll)},
      {"pupdate", yol_method(jpatcher_pupdate)},
      {"addpvar", yol_method(jpatcher_addpvar)},
      {"deletepvar", yol_method(jpatcher_deletepvar)},
  };
  for (const auto &m : messages) jpatcher_setmessage(m.selector, m.fn);
  // Setting the attribute now goes through the name table, which makes the stored name unique.
  if (t_object *attr = class_attr_get(c, sym("globalpatchername")))
    object_method(attr, sym("setmethod"), sym("set"), yol_method(jpatcher_attrsetglobalpatchername));
  // Freeing a patcher now starts in jpatcher_lifecycle_free, which calls jpatcher_free itself for
  // the contents.
  c->c_freefun = yol_method(jpatcher_lifecycle_free);
  jpatcher_housekeeping_install();
}

YOL_END_C
