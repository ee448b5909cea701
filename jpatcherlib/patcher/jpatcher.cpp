// The patcher document: construction in its two forms, the defaults step, the lists of boxes,
// cords and views, the queries, notifications and grid settings.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/symtab_internal.h"
#include "patcher/jpatcher_index.h"
#include "patcher/jpatcher_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatchline.h"
#include "yol/jvalues.h"

namespace {

// The font of new patchers, from the options of the same names; what the options do not give (no
// application receiver, an empty name, no size) is Arial 12.
t_symbol *default_fontname() {
  // An option that exists but holds an empty name is treated like a missing one: *s->s_name is its
  // first character, zero for an empty name.
  t_symbol *s = preferences_getsym("default_fontname");
  return s && *s->s_name ? s : literal_symbol<"Arial">();
}
double default_fontsize() {
  // The comparison fails for zero, negative and NaN sizes alike, so each of them ends as 12.
  const double size = preferences_getfloat("default_fontsize");
  return size > 0. ? size : 12.;
}

// jpatcher_initdefaults copies these two values into the patcher, so a change reaches only
// patchers whose defaults are set afterwards.
double s_default_grid[2] = {15., 15.};
t_atom_long s_patcherid_counter = 1;
// While this is nonzero, neither jpatcher_new nor jpatcher_pop_least sends "vis", whatever
// visibility was asked for.
t_atom_long s_suppress_subpatchers = 0;

// Name fields with nothing in them hold this symbol, and the code below tests for "no name" by
// comparing pointers with it.
t_symbol *empty() { return literal_symbol<"">(); }

t_jpatcher *box_patcher(t_object *box) {
  return box ? reinterpret_cast<t_jpatcher *>(reinterpret_cast<t_jbox *>(box)->b_patcher) : nullptr;
}

// Callback of the sysqelem made in jpatcher_new, which hands it the patcher as its first argument.
void redraw_views(t_jpatcher *x, t_object *) {
  if (!x) return;
  jbox_redrawpass(x);  // boxes marked for redrawing tell their views first
  if (x->p_views) linklist_methodall(x->p_views, literal_symbol<"redraw">());
}

void set_color(t_jrgba *c, double r, double g, double b, double a) {
  c->red = r;
  c->green = g;
  c->blue = b;
  c->alpha = a;
}

// Frees every element of a list, newest state first, after taking it out of the list (and out of
// the patcher's index, when `forget` is given).
void free_elements(t_linklist *l, t_jpatcher *x = nullptr,
                   void (*forget)(t_jpatcher *, t_object *) = nullptr) {
  if (!l) return;
  // The size is read again and index 0 taken on each round, so the loop stays right if freeing one
  // element removes others. Null entries are chucked too, so it still ends.
  while (linklist_getsize(l) > 0) {
    void *o = linklist_getindex(l, 0);
    linklist_chuckindex(l, 0);
    // The index is told while the object still exists, because after object_free its fields can no
    // longer be read.
    if (forget && o) forget(x, static_cast<t_object *>(o));
    if (o) object_free(o);
  }
}

// A patcher freed before its "pop" must not stay the current patcher ("#P"), nor the one that a
// patcher made after it gives back at its "pop" (also after a "pop" out of turn, which takes the
// later patchers out of the chain from "#P"): every patcher that saved the freed one saves what the
// freed one saved instead. The patchers are found by what they saved, not by a walk of the chain.
// Nor is a freed box given back as the box being made ("#B"): the patchers that saved it save none.
// A patcher may be made or freed on any thread: the tables and the saved pairs change under one
// lock, with the bindings that a patcher's making, freeing and pop set. The lock keeps the tables
// whole; it does not order those bindings against the builders' own writes of them (a box made, a
// patcher being built), which are the building thread's. Never destroyed: a patcher may be freed
// during the program's exit, after static destructors ran.
using SavedSets = std::unordered_map<const t_object *, std::unordered_set<t_jpatcher *>>;
// Reverse view of the p_savedpatcher and p_savedbox fields: whoever changes one of those fields
// must move the patcher between the sets under the same lock. A saved null has no entry.
struct SavedBy {
  std::mutex lock;
  SavedSets patchers;  // saved patcher -> the patchers that saved it
  SavedSets boxes;     // saved box -> the patchers that saved it
};
SavedBy &saved_by() {
  static SavedBy *t = new SavedBy;
  return *t;
}

void note(SavedSets &sets, const t_object *saved, t_jpatcher *x) {
  if (saved) sets[saved].insert(x);
}

// Must run while the patcher's field still holds the old pointer, which is the key. A set that
// becomes empty is erased, so the tables keep only pointers that some patcher still saves.
void unnote(SavedSets &sets, const t_object *saved, t_jpatcher *x) {
  if (!saved) return;
  auto it = sets.find(saved);
  if (it == sets.end()) return;
  it->second.erase(x);
  if (it->second.empty()) sets.erase(it);
}

// Saves the current patcher and box and makes the patcher current.
void enter_current(t_jpatcher *x) {
  SavedBy &t = saved_by();
  std::lock_guard<std::mutex> hold(t.lock);
  t_symbol *hashP = literal_symbol<"#P">();
  // The old bindings are read before "#P" is overwritten, or the patcher would save itself. With A
  // current, making B leaves B saving A and "#P" bound to B.
  x->p_savedpatcher = hashP->s_thing;
  x->p_savedbox = literal_symbol<"#B">()->s_thing;
  note(t.patchers, x->p_savedpatcher, x);
  note(t.boxes, x->p_savedbox, x);
  hashP->s_thing = &x->p_ob;
}

// Example: A, B and C were made in that order, so C saved B and B saved A. Freeing B makes C save
// A and enters C in A's set; "#P" stays on C. Had B been current, "#P" would go back to A.
void leave_current(t_jpatcher *x) {
  SavedBy &t = saved_by();
  std::lock_guard<std::mutex> hold(t.lock);
  // The patcher takes itself out of both tables first, so that no set keeps a pointer to it after
  // it is freed.
  unnote(t.patchers, x->p_savedpatcher, x);
  unnote(t.boxes, x->p_savedbox, x);
  // extract removes the whole entry keyed by this patcher and hands over its set; without an entry
  // the handle is empty and the step is skipped.
  if (auto later = t.patchers.extract(&x->p_ob)) {
    for (t_jpatcher *p : later.mapped()) {
      // Each later patcher leaves the set of its old box before p_savedbox changes, and joins the
      // new one after, since both calls find the set by the field's value.
      unnote(t.boxes, p->p_savedbox, p);
      p->p_savedpatcher = x->p_savedpatcher;
      p->p_savedbox = x->p_savedbox;
      note(t.boxes, p->p_savedbox, p);
    }
    // The later patchers now save this one's predecessor and are entered there. If it saved none,
    // their field is null and needs no entry.
    if (x->p_savedpatcher) t.patchers[x->p_savedpatcher].merge(later.mapped());
  }
  t_symbol *hashP = literal_symbol<"#P">();
  // "#P" and "#B" are given back only if this patcher is still the current one; otherwise the
  // bindings belong to another patcher and stay.
  if (hashP->s_thing == &x->p_ob) {
    hashP->s_thing = x->p_savedpatcher;
    literal_symbol<"#B">()->s_thing = x->p_savedbox;
  }
}

}  // namespace

YOL_BEGIN_C

// ---- Construction ---------------------------------------------------------------------------------------

void jpatcher_oldfont_reset(t_jpatcher *x) {
  // The block is allocated in jpatcher_new before the defaults are set; if that allocation gave
  // null, there is nothing to reset.
  if (!x || !x->p_oldfont) return;
  x->p_oldfont->name = empty();
  x->p_oldfont->number = -1;
  x->p_oldfont->size = 0.;
  x->p_oldfont->extra = 0;
}

t_symbol *jpatcher_newpatcherid(void) {
  char buf[32];
  // A counter of 7 gives "pat-7" and moves on to 8. The buffer has room for the prefix and the
  // longest 64-bit number with its sign.
  snprintf(buf, sizeof buf, "pat-%ld", static_cast<long>(s_patcherid_counter));
  ++s_patcherid_counter;
  return gensym(buf);
}

// Writes the colour only when the defaults give at least four atoms (red, green, blue, alpha); in
// every other case *color keeps what it held, so a caller wanting a fallback sets it beforehand.
void jpatcher_getdefaultcolor(t_jpatcher *x, t_symbol *attr, t_jrgba *color) {
  if (!x || !attr || !color) return;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  char alloc = 0;
  if (defaults_attr_getvalueof(&x->p_ob, attr, &ac, &av, &alloc) != YOL_ERR_NONE) return;
  if (ac >= 4 && av)
    set_color(color, atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3));
  // alloc reports whether the atoms were allocated for this call; they are then freed here, also
  // when there were too few to use.
  if (alloc && av) sysmem_freeptr(av);
}

// Runs before a dictionary or arguments are applied, since it would overwrite their values. The
// lists of boxes, cords, views and pvars are not touched.
void jpatcher_initdefaults(t_jpatcher *x) {
  if (!x) return;
  x->p_box = nullptr;
  x->p_loadbangserial = 0;
  x->p_nextloadbang = nullptr;
  // Starting window rectangle: jpatcher_new replaces its fields one by one from numeric arguments,
  // and those not given keep these values.
  x->p_defrect = t_rect{0., 0., 640., 480.};
  x->p_title = x->p_name = x->p_filename = empty();
  x->p_path = 0;
  x->p_nextobjectid = 1;
  x->p_namechangelog = nullptr;
  x->p_newobjlog = nullptr;
  x->p_lastbox = nullptr;
  x->p_lastline = nullptr;
  x->p_hidenewboxes = 0;
  x->p_linecount = 0;
  x->p_pasteoffset = t_pt{0., 0.};
  x->p_vismessages = nullptr;
  x->p_unlinksuppressed = 0;
  // Only a starting value: jpatcher_new sets the "locked" attribute at its end from the dictionary
  // or the arguments.
  x->p_locked = 1;
  x->p_dirty = 0;
  x->p_noedit = 0;
  x->p_cansave = 1;
  x->p_bglocked = 0;
  x->p_compiled = 0;
  x->p_freed = 0;
  x->p_assoc = nullptr;
  x->p_gridsize[0] = s_default_grid[0];
  x->p_gridsize[1] = s_default_grid[1];
  x->p_scale = 1.;
  x->p_fontscale = 1.;
  x->p_inlettargetwidth = 9.;
  x->p_inletscaleratio = 0.85;
  x->p_iocornersize = 3.;
  t_jpatcher_boxdefaults &bd = x->p_boxdefaults;
  bd.inletheight = 3.;
  bd.inletoffset = 0.;
  bd.outletheight = 3.;
  bd.outletoffset = 0.;
  bd.cornersize = 0.;
  bd.borderthickness = 1.;
  bd.unused = 0.;
  // An opaque mid grey (146/255 is about 0.57) for the border; the fill is white with alpha 0, so
  // it does not show.
  set_color(&bd.bordercolor, 146. / 255., 146. / 255., 146. / 255., 1.);
  set_color(&bd.fillcolor, 1., 1., 1., 0.);
  x->p_boxanimatetime = 200;
  x->p_presentation = 0;
  x->p_freebangsent = 0;
  x->p_windowmsgflags[0] = x->p_windowmsgflags[1] = 0;
  x->p_enablehscroll = x->p_enablevscroll = 1;
  x->p_openinpresentation = 0;
  x->p_toolbarvisible = 1;
  // jpatcher_new adds this to the window height when a full rectangle is given as arguments.
  x->p_toolbarheight = 26;
  x->p_toolbarid = empty();
  x->p_default_fontname = default_fontname();
  x->p_default_fontsize = default_fontsize();
  x->p_default_fontface = 0;
  x->p_globalpatchername = empty();
  x->p_collective = nullptr;
  x->p_defaultfocusbox = empty();
  x->p_modsallowed = 0;
  x->p_gridonopen = x->p_gridsnaponopen = 0;
  x->p_imprint = 0;
  x->p_importing = 0;
  x->p_converted = 0;
  x->p_savingdefault = 0;
  x->p_visited = 0;
  x->p_inletinset = 5.;
  x->p_sourcefilename = empty();
  x->p_obtrusiveerrors = nullptr;
  x->p_savingview = nullptr;
  x->p_openrect = t_rect{0., 0., 0., 0.};
  x->p_boxlisteners = nullptr;
  x->p_fileversion = 1;

  // Runs parallel to fields below: entry i names the default read into fields[i], so a colour must
  // be added to or removed from both arrays at the same place.
  static const char *const colours[] = {"bgcolor",        "editing_bgcolor",    "edit_framecolor",
                                        "locked_iocolor", "unlocked_iocolor",   "default_plcolor",
                                        "default_sigplcolor", "default_matrixplcolor"};
  t_jrgba *fields[] = {&x->p_bgcolor,        &x->p_editing_bgcolor,    &x->p_edit_framecolor,
                       &x->p_locked_iocolor, &x->p_unlocked_iocolor,   &x->p_default_plcolor,
                       &x->p_default_sigplcolor, &x->p_default_matrixplcolor};
  for (size_t i = 0; i < sizeof colours / sizeof *colours; ++i) jpatcher_getdefaultcolor(x, gensym(colours[i]), fields[i]);

  jpatcher_oldfont_reset(x);

  // One id per patcher in the table: a second run gives up the id of the first.
  if (x->p_patcherid && g_jpatcher_idtable) hashtab_chuckkey(g_jpatcher_idtable, x->p_patcherid);
  // The old id is the key of the table entry, so it had to be removed before this line overwrites
  // it.
  x->p_patcherid = jpatcher_newpatcherid();
  if (g_jpatcher_idtable) hashtab_store(g_jpatcher_idtable, x->p_patcherid, &x->p_ob);
}

// Takes either one dictionary atom or up to six atoms: x, y, width, height, locked, visible. The
// dictionary form is popped before it returns; the other form returns still current and importing,
// and its pop is left to the caller.
void *jpatcher_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!g_jpatcher_class) return nullptr;
  if (!argv || argc < 0) argc = 0;
  t_atom_long locked = 1, visible = 0;
  auto *x = static_cast<t_jpatcher *>(object_alloc(g_jpatcher_class));
  if (!x) return nullptr;
  if (!object_register(CLASS_NOBOX, symbol_unique(), x)) {
    // jpatcher_free takes a flag that is already set to mean nothing was made, so it leaves the
    // debug count, the load-time queue and "#P" alone.
    x->p_freed = 1;  // nothing else was made
    object_free(x);
    return nullptr;
  }
  x->p_oldfont = static_cast<t_jpatcher_oldfont *>(sysmem_newptrclear(sizeof(t_jpatcher_oldfont)));
  // From here on this patcher is "#P", so whatever is built from the dictionary below finds it as
  // the current patcher.
  enter_current(x);

  x->p_boxes = linklist_new();
  x->p_lines = linklist_new();
  x->p_views = linklist_new();
  x->p_pvars = linklist_new();
  // The lists only refer to their elements: freeing a list does not free what it holds, which is
  // why jpatcher_free empties boxes, cords and views itself.
  for (t_linklist *l : {x->p_boxes, x->p_lines, x->p_views, x->p_pvars})
    if (l) linklist_flags(l, CONTAINER_FLAG_REF);
  // Made before the dictionary is read, because linking a box or cord also enters it in the index.
  jpatcher_index_new(x);
  x->p_boxnames = hashtab_new(0);
  if (x->p_boxnames) hashtab_flags(x->p_boxnames, CONTAINER_FLAG_REF);
  x->p_redrawqelem = static_cast<t_object *>(
      object_new(CLASS_NOBOX, literal_symbol<"sysqelem">(), x, yol_method(redraw_views), nullptr, nullptr));
  x->p_controller =
      static_cast<t_object *>(object_new(CLASS_NOBOX, literal_symbol<"jpatchercontroller">(), x));

  // Comes after p_oldfont is allocated, which it resets, and before any given values are applied.
  jpatcher_initdefaults(x);

  t_dictionary *d = nullptr;
  // An object that is not a dictionary falls through to the argument form, where its atom is not a
  // number and so leaves x at its default.
  if (argc >= 1 && argv && atom_gettype(argv) == A_OBJ && atom_getobj(argv) &&
      object_classname(atom_getobj(argv)) == literal_symbol<"dictionary">())
    d = static_cast<t_dictionary *>(atom_getobj(argv));

  if (d) {
    jpatcher_fromdictionary(&x->p_ob, d);
    t_atom_long v;
    // v is copied only when the key was found, so without the keys the patcher is unlocked by
    // nobody and stays hidden: locked 1, visible 0.
    if (dictionary_getlong(d, literal_symbol<"visible">(), &v) == YOL_ERR_NONE) visible = v;
    if (dictionary_getlong(d, literal_symbol<"locked">(), &v) == YOL_ERR_NONE) locked = v;
    x->p_presentation = x->p_openinpresentation ? -1 : 0;
    x->p_converted = 0;
  } else {
    // Arguments 100 50 400 300 0 1 give the rectangle 100, 50, 400, 326 (with 26 for the toolbar),
    // unlocked and visible. Arguments 10 20 move only the corner and keep 640 by 480. An atom that
    // is not a number leaves its field alone.
    double *rect[4] = {&x->p_defrect.x, &x->p_defrect.y, &x->p_defrect.width, &x->p_defrect.height};
    for (t_atom_long i = 0; i < 4 && i < argc; ++i) {
      t_atom_long type = atom_gettype(argv + i);
      if (type == A_LONG || type == A_FLOAT) *rect[i] = atom_getfloat(argv + i);
    }
    if (argc > 4) locked = atom_getlong(argv + 4);
    if (argc > 5) visible = atom_getlong(argv + 5);
    // The window message gives the content height; the toolbar comes on top of it. A patcher
    // made without a rectangle keeps the default window size.
    if (argc >= 4) x->p_defrect.height += static_cast<double>(x->p_toolbarheight);
    x->p_converted = 1;
    x->p_importing = 1;
    x->p_presentation = 0;
  }

  // Sent before the locked and presentation states are set, so that any view that exists by then
  // receives the presentation state too.
  if (visible && !s_suppress_subpatchers) object_method(x, literal_symbol<"vis">());

  t_atom a;
  atom_setlong(&a, locked);
  object_attr_setvalueof(&x->p_ob, literal_symbol<"locked">(), 1, &a);
  // The stored state may be -1, so it is reduced to 1 or 0 before it is passed on as a switch.
  jpatcher_setpresentation(x, x->p_presentation ? 1 : 0);

  if (d) {
    // A patcher read from a dictionary is complete, so it gives up being the current patcher at
    // once.
    jpatcher_pop(&x->p_ob, 0);
  }

  if (t_object *defs = defaults_getinstance()) object_attach_byptr(x, defs);
  // Balanced by the -1 in jpatcher_free, which a patcher whose registration failed never reaches.
  jpatcher_debug_count(1);
  return x;
}

// Gives back the saved pair without asking whether this patcher is current: with A, B and C open,
// popping B binds "#P" to A. The pair stays in the fields and tables, so it is still corrected if
// a saved patcher or box is freed later.
void jpatcher_restorecurrent(t_jpatcher *x) {
  SavedBy &t = saved_by();
  std::lock_guard<std::mutex> hold(t.lock);
  literal_symbol<"#P">()->s_thing = x->p_savedpatcher;
  literal_symbol<"#B">()->s_thing = x->p_savedbox;
}

// To be called while the box is going away, before its address can be used again. Extracting the
// entry drops the whole set at once, so the patchers need no unnote; their null needs no entry.
void jpatcher_forgetsavedbox(t_object *box) {
  if (!box) return;
  SavedBy &t = saved_by();
  std::lock_guard<std::mutex> hold(t.lock);
  if (auto saved = t.boxes.extract(box))
    for (t_jpatcher *p : saved.mapped()) p->p_savedbox = nullptr;
  t_symbol *hashB = literal_symbol<"#B">();
  if (hashB->s_thing == box) hashB->s_thing = nullptr;
}

void *jpatcher_pop_least(t_jpatcher *x, t_atom_long show) {
  if (!x) return nullptr;
  // Done before "vis", so the patcher that was current earlier is "#P" again while the window
  // opens. p_importing is cleared only after that.
  jpatcher_restorecurrent(x);
  if (show && !s_suppress_subpatchers) object_method(x, literal_symbol<"vis">());
  x->p_importing = 0;
  jpatcher_oldfont_reset(x);
  loadbang_queueobject(&x->p_ob);
  g_yol_newest = &x->p_ob;
  return &x->p_ob;
}

void jpatcher_free(t_jpatcher *x) {
  if (!x) return;
  // Read before the flag is set, so a second call on the same patcher also returns without doing
  // anything.
  bool made = !x->p_freed;  // a patcher whose registration failed has nothing to free
  x->p_freed = 1;
  if (!made) return;
  loadbang_deleteobject(&x->p_ob);  // a queued patcher leaves the load-time queue
  jpatcher_debug_count(-1);
  if (t_object *defs = defaults_getinstance()) object_detach_byptr(x, defs);
  leave_current(x);
  if (g_yol_newest == &x->p_ob) g_yol_newest = nullptr;
  // From here the unlink functions do nothing, so an element that unlinks itself while being freed
  // does not change the list that free_elements is working through.
  x->p_unlinksuppressed = 1;
  // Cords go before boxes because they point to the boxes at both ends, which must still exist
  // when a cord leaves the index and is freed.
  free_elements(x->p_lines, x, jpatcher_index_unlinkline);
  free_elements(x->p_boxes, x, jpatcher_index_unlinkbox);
  // The index is needed until the last box has been forgotten. Views are freed after it, so they
  // still exist while the boxes go.
  jpatcher_index_free(x);
  free_elements(x->p_views);
  for (t_linklist **l : {&x->p_boxes, &x->p_lines, &x->p_views, &x->p_pvars, &x->p_newobjlog, &x->p_boxlisteners,
                         &x->p_obtrusiveerrors})
    release(*l, object_free);
  release(x->p_namechangelog, object_free);
  release(x->p_vismessages, object_free);
  release(x->p_boxnames, object_free);
  release(x->p_controller, object_free);
  release(x->p_redrawqelem, object_free);
  release(x->p_oldfont, sysmem_freeptr);
  if (x->p_patcherid && g_jpatcher_idtable) {
    t_object *o = nullptr;
    // The entry is removed only if it still leads to this patcher; an id now stored for another
    // patcher is left in place.
    if (hashtab_lookup(g_jpatcher_idtable, x->p_patcherid, &o) == YOL_ERR_NONE && o == &x->p_ob)
      hashtab_chuckkey(g_jpatcher_idtable, x->p_patcherid);
  }
}

t_jpatcher *jpatcher_getfrompatcherid(t_symbol *id) {
  t_object *o = nullptr;
  if (!id || !g_jpatcher_idtable || hashtab_lookup(g_jpatcher_idtable, id, &o) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_jpatcher *>(o);
}

t_hashtab *jpatcher_getglobalnametable(void) { return g_jpatcher_nametable; }

void jpatcher_setsuppresssubpatchers(t_atom_long flag) { s_suppress_subpatchers = flag; }
t_atom_long jpatcher_getsuppresssubpatchers(void) { return s_suppress_subpatchers; }

// ---- Lists ---------------------------------------------------------------------------------------------------

void jpatcher_linkbox(t_jpatcher *x, t_object *box) {
  // New boxes go in at index 0, so the first object is the one linked last: after linking A then
  // B, first is B and last is A. The index is updated only when the insertion worked, which keeps
  // the two in step.
  if (x && x->p_boxes && box && linklist_insertindex(x->p_boxes, box, 0) >= 0) jpatcher_index_linkbox(x, box);
}
void jpatcher_linkline(t_jpatcher *x, t_object *line) {
  if (x && x->p_lines && line && linklist_insertindex(x->p_lines, line, 0) >= 0)
    jpatcher_index_linkline(x, line);
}
void jpatcher_linkview(t_jpatcher *x, t_object *view) {
  // Views are appended, unlike boxes and cords, so the first view, which answers for the patcher's
  // rectangle and presentation state, stays the same when more are added.
  if (x && x->p_views && view) linklist_append(x->p_views, view);
}
static void unlink_from(t_jpatcher *x, t_linklist *l, t_object *item) {
  // Does nothing while the patcher is being freed, when free_elements takes the elements out
  // itself.
  if (!x || !l || !item || x->p_unlinksuppressed) return;
  linklist_chuckobject(l, item);
}
void jpatcher_unlinkbox(t_jpatcher *x, t_object *box) {
  unlink_from(x, x ? x->p_boxes : nullptr, box);
  // The flag is tested again because unlink_from does not report whether it acted; index and list
  // must be left alone together.
  if (x && !x->p_unlinksuppressed) jpatcher_index_unlinkbox(x, box);
}
void jpatcher_unlinkline(t_jpatcher *x, t_object *line) {
  unlink_from(x, x ? x->p_lines : nullptr, line);
  if (x && !x->p_unlinksuppressed) jpatcher_index_unlinkline(x, line);
}
void jpatcher_unlinkview(t_jpatcher *x, t_object *view) { unlink_from(x, x ? x->p_views : nullptr, view); }

// ---- Queries ---------------------------------------------------------------------------------------------------

t_atom_long jpatcher_getcount(t_jpatcher *x) { return x && x->p_boxes ? linklist_getsize(x->p_boxes) : 0; }

static t_atom_long count_background(t_jpatcher *x, bool background) {
  if (!x || !x->p_boxes) return 0;
  t_atom_long n = 0;
  for (t_atom_long i = 0, c = linklist_getsize(x->p_boxes); i < c; ++i) {
    auto *b = static_cast<t_jbox *>(linklist_getindex(x->p_boxes, i));
    // Any nonzero b_background counts as background, so with no null entries the two counts add up
    // to jpatcher_getcount.
    if (b && (b->b_background != 0) == background) ++n;
  }
  return n;
}
t_atom_long jpatcher_getfgcount(t_jpatcher *x) { return count_background(x, false); }
t_atom_long jpatcher_getbgcount(t_jpatcher *x) { return count_background(x, true); }
t_atom_long jpatcher_getnumviews(t_jpatcher *x) { return x && x->p_views ? linklist_getsize(x->p_views) : 0; }

t_atom_long jpatcher_getnumwindowviews(t_jpatcher *x) {
  if (!x || !x->p_views) return 0;
  t_atom_long n = 0;
  t_symbol *jwind = literal_symbol<"jwind">();
  for (t_atom_long i = 0, c = linklist_getsize(x->p_views); i < c; ++i) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i));
    if (!v) continue;
    // The view is asked what holds it, and only a holder of class jwind counts; a view without a
    // holder, or held by anything else, is passed over.
    auto *holder = static_cast<t_object *>(object_method(v, literal_symbol<"getholder">()));
    if (holder && object_classname(holder) == jwind) ++n;
  }
  return n;
}

t_object *jpatcher_getfirstobject(t_jpatcher *x) {
  return x && x->p_boxes ? static_cast<t_object *>(linklist_getindex(x->p_boxes, 0)) : nullptr;
}
t_object *jpatcher_getlastobject(t_jpatcher *x) {
  if (!x || !x->p_boxes) return nullptr;
  // Starts as null so that an empty list gives null.
  void *last = nullptr;
  linklist_last(x->p_boxes, &last);
  return static_cast<t_object *>(last);
}
t_object *jpatcher_getnthobject(t_jpatcher *x, t_atom_long n) {
  return x && x->p_boxes && n >= 0 ? static_cast<t_object *>(linklist_getindex(x->p_boxes, n)) : nullptr;
}
t_object *jpatcher_getfirstline(t_jpatcher *x) {
  return x && x->p_lines ? static_cast<t_object *>(linklist_getindex(x->p_lines, 0)) : nullptr;
}
t_object *jpatcher_getfirstview(t_jpatcher *x) {
  return x && x->p_views ? static_cast<t_object *>(linklist_getindex(x->p_views, 0)) : nullptr;
}
t_object *jpatcher_getnthview(t_jpatcher *x, t_atom_long n) {
  return x && x->p_views && n >= 0 ? static_cast<t_object *>(linklist_getindex(x->p_views, n)) : nullptr;
}

void jpatcher_getname(t_jpatcher *x, t_symbol **name) {
  if (name) *name = x ? x->p_name : empty();
}

t_object *jpatcher_getboxfromid(t_jpatcher *x, t_symbol *id) {
  if (!x || !x->p_boxes || !id) return nullptr;
  return jpatcher_index_boxfromid(x, id);
}

t_object *jpatcher_getnamedbox(t_jpatcher *x, t_symbol *name) {
  t_object *o = nullptr;
  if (!x || !x->p_boxnames || !name || hashtab_lookup(x->p_boxnames, name, &o) != YOL_ERR_NONE) return nullptr;
  return o;
}

t_object *jpatcher_getpatchline(t_jpatcher *x, t_object *srcbox, t_atom_long outlet, t_object *dstbox,
                                t_atom_long inlet) {
  if (!x || !x->p_lines) return nullptr;
  return jpatcher_index_patchline(x, srcbox, outlet, dstbox, inlet);
}

t_object *jpatcher_linefromobjects(t_jpatcher *x, t_object *srcobj, t_object *dstobj, t_atom_long outlet,
                                   t_atom_long inlet) {
  if (!x || !x->p_lines) return nullptr;
  // Matches the objects inside the boxes (b_firstin), not the boxes that jpatcher_getpatchline
  // takes, so it walks the cords instead of asking the index. If several cords match, the one
  // linked last is returned.
  for (t_atom_long i = 0, c = linklist_getsize(x->p_lines); i < c; ++i) {
    auto *l = static_cast<t_jpatchline *>(linklist_getindex(x->p_lines, i));
    if (!l || !l->l_box1 || !l->l_box2) continue;
    auto *b1 = reinterpret_cast<t_jbox *>(l->l_box1);
    auto *b2 = reinterpret_cast<t_jbox *>(l->l_box2);
    if (b1->b_firstin == srcobj && b2->b_firstin == dstobj && l->l_outletnum == outlet && l->l_inletnum == inlet)
      return &l->l_ob;
  }
  return nullptr;
}

t_symbol *jpatcher_getfilename(t_jpatcher *x) {
  if (!x) return empty();
  // Without a file name the title stands in, and the empty symbol when there is no title either,
  // so the result is not null.
  if (x->p_filename && x->p_filename != empty()) return x->p_filename;
  return x->p_title ? x->p_title : empty();
}

t_symbol *jpatcher_getfilepath(t_jpatcher *x) {
  if (!x) return empty();
  bool hasfile = x->p_filename && x->p_filename != empty();
  // Only a negative p_path is taken as a folder; the default 0 means none. If the path cannot be
  // built, the bare file name is returned.
  if (x->p_path < 0) {
    char buf[MAX_PATH_CHARS];
    buf[0] = 0;
    if (path_topathname(static_cast<short>(x->p_path), hasfile ? x->p_filename->s_name : nullptr, buf) == 0)
      return gensym(buf);
  }
  return hasfile ? x->p_filename : empty();
}

t_symbol *jpatcher_getsavefilepath(t_jpatcher *x) {
  t_symbol *path = jpatcher_getfilepath(x);
  // Climbs through the enclosing boxes until some patcher has a path: an unsaved subpatcher gets
  // the path of the nearest saved patcher around it. It stops at a patcher without a box, even one
  // that has a p_assoc.
  for (t_jpatcher *p = x; p && path == empty() && p->p_box;) {
    p = jpatcher_getparentpatcher(p);
    if (p) path = jpatcher_getfilepath(p);
  }
  return path;
}

t_symbol *jpatcher_getpathname(t_jpatcher *x) {
  if (!x || x->p_path >= 0) return empty();
  char buf[MAX_PATH_CHARS];
  buf[0] = 0;
  if (path_topathname(static_cast<short>(x->p_path), nullptr, buf) != 0) return empty();
  return gensym(buf);
}

t_jpatcher *jpatcher_getparentpatcher(t_jpatcher *x) {
  if (!x) return nullptr;
  // The box decides whenever there is one. Only a patcher without a box asks its associated
  // object, and only if that has a "parentpatcher" method.
  if (x->p_box) return box_patcher(x->p_box);
  if (x->p_assoc && my_object_getmethod(x->p_assoc, literal_symbol<"parentpatcher">()))
    return static_cast<t_jpatcher *>(object_method(x->p_assoc, literal_symbol<"parentpatcher">()));
  return nullptr;
}

t_jpatcher *jpatcher_gettoppatcher(t_jpatcher *x) {
  if (!x) return nullptr;
  t_jpatcher *p = x;
  // a depth bound guards against a parent chain that loops
  for (int depth = 0; depth < 100000; ++depth) {
    t_jpatcher *parent = jpatcher_getparentpatcher(p);
    if (!parent || parent == p) break;
    p = parent;
  }
  return p;
}

t_atom_long jpatcher_containedwithin(t_jpatcher *x, t_symbol *classname, t_atom_long onlyfirst) {
  if (!classname) return 0;
  // With a patcher in a box of class a, itself in a patcher in a box of class b, asking for b
  // gives 1, but 0 with onlyfirst, which looks no further than the nearest box. Parents known only
  // through p_assoc are not followed.
  for (t_jpatcher *p = x; p && p->p_box; p = box_patcher(p->p_box)) {
    if (object_classname(p->p_box) == classname) return 1;
    if (onlyfirst) break;
  }
  return 0;
}

t_symbol *jpatcher_getyolclass(t_jpatcher *x) { return x ? object_classname(x) : nullptr; }
t_symbol *jpatcher_getparentclass(t_jpatcher *x) {
  t_jpatcher *p = jpatcher_getparentpatcher(x);
  return p ? object_classname(p) : nullptr;
}

t_yol_err jpatcher_getrect(t_jpatcher *x, t_rect *r) {
  if (!x || !r) return YOL_ERR_GENERIC;
  // While a view exists its rectangle is the valid one; p_defrect answers only for a patcher
  // without views.
  if (t_object *v = jpatcher_getfirstview(x)) {
    double vals[4] = {0., 0., 0., 0.};
    object_attr_getdouble_array(v, literal_symbol<"rect">(), 4, vals);
    *r = t_rect{vals[0], vals[1], vals[2], vals[3]};
  } else {
    *r = x->p_defrect;
  }
  return YOL_ERR_NONE;
}

t_yol_err jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height) {
  if (!x) return YOL_ERR_GENERIC;
  // With a view open only the view is changed, so p_defrect keeps its earlier value.
  if (t_object *v = jpatcher_getfirstview(x)) {
    double vals[4] = {left, top, width, height};
    object_attr_setdouble_array(v, literal_symbol<"rect">(), 4, vals);
  } else {
    x->p_defrect = t_rect{left, top, width, height};
  }
  return YOL_ERR_NONE;
}

char jpatcher_getpresentation(t_jpatcher *x) {
  if (!x) return 0;
  if (t_object *v = jpatcher_getfirstview(x)) return object_attr_getchar(v, literal_symbol<"presentation">());
  // Without a view the stored value may be -1 rather than 1, so callers should test for nonzero.
  return static_cast<char>(x->p_presentation);
}

void jpatcher_setpresentation(t_jpatcher *x, char on) {
  if (!x) return;
  // The field is written only when there are no views; otherwise each view holds its own state and
  // the field stays as it was.
  if (jpatcher_getnumviews(x) == 0) {
    x->p_presentation = on ? -1 : 0;
    return;
  }
  for (t_atom_long i = 0, c = linklist_getsize(x->p_views); i < c; ++i)
    if (auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
      object_attr_setchar(v, literal_symbol<"presentation">(), on ? 1 : 0);
}

void jpatcher_get_boguscolor(t_jrgba *color) {
  if (color) *color = g_jpatcher_boguscolor;
}

// ---- Notification and settings -------------------------------------------------------------------------

void jpatcher_patchernotify(t_jpatcher *x, t_symbol *what) {
  if (!x || !x->p_views || !what) return;
  // Each view receives the name of what changed and the patcher. Callers set the field first, so
  // that a view reading it back sees the new value.
  t_atom av[2];
  atom_setsym(av, what);
  atom_setobj(av + 1, x);
  t_symbol *pn = literal_symbol<"patchernotify">();
  for (t_atom_long i = 0, c = linklist_getsize(x->p_views); i < c; ++i)
    if (auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
      object_method_typed(v, pn, 2, av, nullptr);
}

void jpatcher_settitle(t_jpatcher *x, t_symbol *title) {
  if (!x) return;
  x->p_title = title ? title : empty();
  jpatcher_patchernotify(x, literal_symbol<"title">());
}

void jpatcher_setbglocked(t_jpatcher *x, t_atom_long value) {
  if (!x) return;
  x->p_bglocked = value ? 1 : 0;
  jpatcher_patchernotify(x, literal_symbol<"bglocked">());
}

void jpatcher_setbgcolor(t_jpatcher *x, t_jrgba *color) {
  if (!x || !color) return;
  x->p_bgcolor = *color;
  jpatcher_patchernotify(x, literal_symbol<"bgcolor">());
}

void jpatcher_setgridsize(t_jpatcher *x, double gx, double gy) {
  if (!x) return;
  // An unchanged size returns early, so the views are not told for nothing.
  if (gx == x->p_gridsize[0] && gy == x->p_gridsize[1]) return;
  // Each axis is judged alone: from 15 by 15, asking for 20 by 0.5 gives 20 by 15.
  if (gx > 1.) x->p_gridsize[0] = gx;
  if (gy > 1.) x->p_gridsize[1] = gy;
  // Views hear of a new grid size under the name "snaptogrid".
  jpatcher_patchernotify(x, literal_symbol<"snaptogrid">());
}

static double snap(double v, double g) {
  // Moves half a step away from zero, then cuts back towards zero, since fmod keeps the sign of w.
  // With g = 15, 22 becomes 29.5 and then 15, 23 becomes 30.5 and then 30, and -22 gives -15. A
  // value halfway, such as 7.5, goes outwards to 15. g must not be zero.
  double w = v > 0. ? v + g / 2. : v - g / 2.;
  return w - std::fmod(w, g);
}

void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py) {
  if (!x) return;
  // Either pointer may be null to snap one axis only; the test for a positive step keeps a zero
  // divisor out of fmod.
  if (px && x->p_gridsize[0] > 0.) *px = snap(*px, x->p_gridsize[0]);
  if (py && x->p_gridsize[1] > 0.) *py = snap(*py, x->p_gridsize[1]);
}

void jpatcher_setdefaultgridsize(double gx, double gy) {
  // A step of 1 or less is ignored for its axis, the same limit as in jpatcher_setgridsize.
  if (gx > 1.) s_default_grid[0] = gx;
  if (gy > 1.) s_default_grid[1] = gy;
}

void jpatcher_getdefaultgridsize(double *gx, double *gy) {
  if (gx) *gx = s_default_grid[0];
  if (gy) *gy = s_default_grid[1];
}

void jpatcher_dirty(t_jpatcher *x) {
  // Set as an attribute rather than by writing p_dirty, so the change takes the attribute's own
  // path.
  if (x) object_attr_setchar(x, literal_symbol<"dirty">(), 1);
}

void jpatcher_notifylines(t_jpatcher *x) {
  if (!x || !x->p_lines) return;
  t_symbol *changed = literal_symbol<"linechanged">();
  for (t_atom_long i = 0, c = linklist_getsize(x->p_lines); i < c; ++i) {
    auto *l = static_cast<t_object *>(linklist_getindex(x->p_lines, i));
    if (!l || !x->p_views) continue;
    // Here the second atom is the cord, not the patcher as in jpatcher_patchernotify. Each view
    // gets one message per cord: 3 cords and 2 views make 6 messages.
    t_atom av[2];
    atom_setsym(av, changed);
    atom_setobj(av + 1, l);
    for (t_atom_long v = 0, n = linklist_getsize(x->p_views); v < n; ++v)
      if (auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, v)))
        object_method_typed(view, literal_symbol<"patchernotify">(), 2, av, nullptr);
  }
}

YOL_END_C
