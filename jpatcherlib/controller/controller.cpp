// The editing controller: its record and class, transactions, the undo forwarders, the small state
// calls, and the recorders that write the inverse of an edit as commands.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "controller/controller_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatchline.h"
#include "yol/jtextfield.h"
#include "patcher/jpatcher_index.h"

namespace ctl {

namespace {

t_class *s_class = nullptr;

}  // namespace

// The innermost open transaction sits at index 0, because jpatchercontroller_begintransaction
// inserts at the front. Null means that none is open.
t_jundo_commandgroup *top(Ctl *x) {
  return x && x->c_transactions ? static_cast<t_jundo_commandgroup *>(linklist_getindex(x->c_transactions, 0))
                                : nullptr;
}

// For atom lists that own their objects. Atoms made by atoms_of point at the objects themselves
// and must not come here, or live boxes would be freed.
void free_objects(Atoms &atoms) {
  for (t_atom &a : atoms)
    if (atom_gettype(&a) == A_OBJ && atom_getobj(&a)) object_free(atom_getobj(&a));
  atoms.clear();
}

// Takes over the objects in atoms: the new command owns them, and when no command can be made, or
// the group is null, they are freed here. A caller must not free them after this call.
t_yol_err record(t_jundo_commandgroup *group, const char *name, t_symbol *message, Atoms atoms) {
  t_jundo_command *c =
      group ? jundo_command_new(name, message, static_cast<t_atom_long>(atoms.size()), atoms.data())
            : nullptr;
  // A command whose count differs from the atoms given has not taken them in full. Its count is
  // set to 0 before it is freed, so that the objects are freed once, by free_objects, and not a
  // second time by the command.
  if (!c || (!atoms.empty() && c->c_count != static_cast<t_int32>(atoms.size()))) {
    if (c) {
      c->c_count = 0;  // its array (if any) holds no objects it owns
      object_free(c);
    }
    free_objects(atoms);
    return -1;
  }
  return jundo_commandgroup_push(group, &c->c_ob);
}

bool replaying(Ctl *x) { return jundo_insideundo(x->c_undo) || jundo_insideredo(x->c_undo); }

t_object *object_of(Ctl *x, const t_atom *a) {
  return a && is_boxref(a) ? jpatcher_resolveboxref(x->c_patcher, a) : nullptr;
}

// Narrows object_of to boxes that are in this patcher, so a cord, or a box of another patcher,
// gives null.
t_object *box_of(Ctl *x, const t_atom *a) {
  t_object *o = object_of(x, a);
  return o && jpatcher_hasbox(P(x), o) ? o : nullptr;
}

t_object *cord_of(Ctl *x, const t_atom *a) {
  if (!a || atom_gettype(a) != A_OBJ) return nullptr;
  t_object *o = jpatcher_resolveboxref(x->c_patcher, a);
  return o && jpatcher_hasline(P(x), o) ? o : nullptr;
}

// The moniker dictionary passes to whoever holds the atom; once it is given to record, the command
// owns it. Without a moniker, out is left unset, so test the answer before using it.
bool moniker(Ctl *x, t_object *o, t_atom *out) {
  t_dictionary *m = o ? jpatcher_monikerforobject(x->c_patcher, o) : nullptr;
  if (!m) return false;
  atom_setobj(out, m);
  return true;
}

// ---- References ----

namespace {}  // namespace

// Keeps the order given and drops repeats and anything that is no box here: the atoms A, B, A and
// a cord give A, B. A null argv gives an empty list.
std::vector<t_object *> boxes_of(Ctl *x, t_atom_long argc, const t_atom *argv) {
  std::vector<t_object *> v;
  std::unordered_set<t_object *> seen;
  for (t_atom_long i = 0; argv && i < argc; ++i)
    if (t_object *b = box_of(x, argv + i); b && seen.insert(b).second) v.push_back(b);
  return v;
}

// Positions count from 0 at the front of the cord list. They are a snapshot, so a cord added or
// removed afterwards makes them stale.
std::unordered_map<t_object *, t_atom_long> cord_positions(Ctl *x) {
  std::unordered_map<t_object *, t_atom_long> at;
  t_atom_long i = 0;
  for (t_jpatchline *l : elements<t_jpatchline>(P(x)->p_lines)) at.emplace(&l->l_ob, i++);
  return at;
}

bool box_moniker(t_object *box, t_atom *out) {
  t_dictionary *m = jpatcher_boxmoniker(box, 0);
  if (m) atom_setobj(out, m);
  return m != nullptr;
}

bool cord_moniker(t_object *cord, t_atom *out) {
  t_dictionary *m = jpatcher_cordmoniker(cord);
  if (m) atom_setobj(out, m);
  return m != nullptr;
}

Atoms atoms_of(const std::vector<t_object *> &objects) {
  Atoms v;
  for (t_object *o : objects) v.push_back(obj_atom(o));
  return v;
}

t_symbol *rectname_of(const t_atom *a) {
  if (!a || atom_gettype(a) != A_SYM) return nullptr;
  t_symbol *s = atom_getsym(a);
  return s == sym("patching_rect") || s == sym("presentation_rect") ? s : nullptr;
}

t_symbol *rectname_for_view(t_object *view) {
  return view && patcherview_get_presentation(view) ? sym("presentation_rect") : sym("patching_rect");
}

namespace {

// ---- The class ----

void *controller_new(t_object *patcher) {
  auto *x = static_cast<Ctl *>(object_alloc(s_class));
  if (!x) return nullptr;
  // The patcher is referred to, not owned; controller_free leaves it alone.
  x->c_patcher = patcher;
  x->c_undo = jundo_new(O(x));
  x->c_transactions = linklist_new();
  // With this flag the list holds bare references and does not free its items, which is why
  // controller_free has to empty it by hand.
  if (x->c_transactions) linklist_flags(x->c_transactions, CONTAINER_FLAG_REF);
  return x;
}

void controller_free(Ctl *x) {
  if (x->c_transactions) {
    // Transactions still open are thrown away without running their commands. Each group leaves
    // the list before it is freed, so the list never holds a freed pointer.
    while (auto *g = static_cast<t_object *>(linklist_getindex(x->c_transactions, 0))) {
      linklist_chuckindex(x->c_transactions, 0);
      object_free(g);
    }
    object_free(x->c_transactions);
  }
  if (x->c_undo) object_free(x->c_undo);
  if (x->c_savebox) object_free(x->c_savebox);
  if (x->c_savetext) object_free(x->c_savetext);
}

void *controller_getpatcher(Ctl *x) { return x->c_patcher; }

t_atom_long disableoffset_msg(Ctl *x, t_atom_long flag) {
  return jpatchercontroller_disableoffset(O(x), flag);
}

// The direct calls of the controller's messages, as pointer-sized answers.
void *begintransaction_msg(Ctl *x, const char *name) {
  // Widened to pointer size as an integer first, so an error code of -1 reads as -1 again when the
  // caller casts it back.
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(jpatchercontroller_begintransaction(O(x), name)));
}
#define YOL_CTL_DIRECT(name)                                                                  \
  void *name##_msg(Ctl *x) {                                                                  \
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(jpatchercontroller_##name(O(x)))); \
  }
YOL_CTL_DIRECT(endtransaction)
YOL_CTL_DIRECT(canceltransaction)
YOL_CTL_DIRECT(canundo)
YOL_CTL_DIRECT(canredo)
YOL_CTL_DIRECT(undo)
YOL_CTL_DIRECT(redo)
YOL_CTL_DIRECT(copyjundo)
#undef YOL_CTL_DIRECT
const char *topundoname_msg(Ctl *x) { return jpatchercontroller_topundoname(O(x)); }
const char *topredoname_msg(Ctl *x) { return jpatchercontroller_topredoname(O(x)); }

template <class F>
method as_method(F *f) {
  // Casting through void (*)(void) keeps compilers that check function casts quiet; the call is
  // right only if the type flags given to class_addmethod fit the real signature.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

}  // namespace

YOL_CTL_METHOD(setdirty_imp) {
  (void)s;
  // A number above 0 sets the flag, and 0 or less clears it. jpatchercontroller_endtransaction
  // records this message with 0, so that an undo can end on a clean patcher.
  if (argc != 1 || !argv || !is_number(argv)) return -1;
  jpatcher_set_dirty(x->c_patcher, atom_getfloat(argv) > 0 ? 1 : 0);
  return 0;
}

t_atom_long set_rect_recorded(Ctl *x, t_object *box, t_symbol *rectname, const t_rect &r) {
  // The arguments are name, number of boxes (1), box and four rectangle values, the same layout
  // that jpatchercontroller_dosaveboxrects records for undo, so the two must change together.
  return run(x, setboxrect_imp, "setboxrect",
             {sym_atom(rectname), long_atom(1), obj_atom(box), float_atom(r.x), float_atom(r.y),
              float_atom(r.width), float_atom(r.height)});
}

t_atom_long move_recorded(Ctl *x, const Atoms &boxes, t_symbol *rectname, double dx, double dy) {
  Atoms av = {sym_atom(rectname), float_atom(dx), float_atom(dy)};
  av.insert(av.end(), boxes.begin(), boxes.end());
  return run(x, moveboxes_imp, "moveboxes", av);
}

}  // namespace ctl

using namespace ctl;

YOL_BEGIN_C

void jpatchercontroller_initclass(void) {
  if (s_class) return;
  jundo_initclass();
  t_class *c = class_new("jpatchercontroller", yol_method(controller_new), yol_method(controller_free),
                         sizeof(t_jpatchercontroller), nullptr, A_CANT, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_jpatchercontroller, c_obex)));
  struct Direct {
    const char *name;
    method fn;
  } const direct[] = {
      {"begintransaction", as_method(begintransaction_msg)},
      {"endtransaction", as_method(endtransaction_msg)},
      {"canceltransaction", as_method(canceltransaction_msg)},
      {"canundo", as_method(canundo_msg)},
      {"canredo", as_method(canredo_msg)},
      {"topundoname", as_method(topundoname_msg)},
      {"topredoname", as_method(topredoname_msg)},
      {"undo", as_method(undo_msg)},
      {"redo", as_method(redo_msg)},
      {"copyjundo", as_method(copyjundo_msg)},
      {"getpatcher", as_method(controller_getpatcher)},
  };
  for (const Direct &d : direct) class_addmethod(c, d.fn, d.name, A_CANT, 0);
  struct Edit {
    const char *name;
    decltype(&moveboxes_imp) fn;
  } const edits[] = {
      {"moveboxes", moveboxes_imp},
      {"movesegment", movesegment_imp},
      {"movelines", movelines_imp},
      {"sizeboxes", sizeboxes_imp},
      {"setboxrect", setboxrect_imp},
      {"newobjects", newobjects_imp},
      {"removeobjects", removeobjects_imp},
      {"newlines", newlines_imp},
      {"removelines", removelines_imp},
      {"completeconnection", completeconnection_imp},
      {"copy", copy_imp},
      {"copycompressed", copy_imp},
      {"cut", cut_imp},
      {"paste", paste_imp},
      {"pastereplace", pastereplace_imp},
      {"replace", replace_imp},
      {"duplicate", duplicate_imp},
      {"setzorder", setzorder_imp},
      {"bringtofront", zorder_imp},
      {"sendtoback", zorder_imp},
      {"bringforward", zorder_imp},
      {"sendbackward", zorder_imp},
      {"includebg", background_imp},
      {"excludebg", background_imp},
      {"alignboxes", alignboxes_imp},
      {"alignlines", alignlines_imp},
      {"fixwidth", fixwidth_imp},
      {"entertext", entertext_imp},
      {"hide", boxflag_imp},
      {"show", boxflag_imp},
      {"ignoreclick", boxflag_imp},
      {"respondtoclick", boxflag_imp},
      {"addtopresentation", boxflag_imp},
      {"removefrompresentation", boxflag_imp},
      {"setattr", setattr_imp},
      {"setpatcherattr", setpatcherattr_imp},
      {"setdirty", setdirty_imp},
  };
  // Recorded commands carry these names, so renaming one here means renaming it in the recorders
  // below: newlines, newobjects, setzorder, setattr, setpatcherattr, setboxrect, entertext and
  // setdirty. Where several names share one function, the message name is what tells them apart.
  for (const Edit &e : edits) class_addmethod(c, as_method(e.fn), e.name, A_GIMME, 0);
  class_addmethod(c, as_method(disableoffset_msg), "disableoffset", A_LONG, 0);
  class_register(CLASS_NOBOX, c);
  // Set after registration, so a failed class_new leaves it null and a later call tries again.
  s_class = c;
}

// ---- Transactions ----------------------------------------------------------------------------------

t_yol_err jpatchercontroller_begintransaction(t_object *c, const char *name) {
  Ctl *x = C(c);
  if (!x || !x->c_transactions) return -1;
  t_jundo_commandgroup *g = jundo_commandgroup_new(name);
  if (!g) return -1;
  // Inserted at the front so that transactions nest: the newest becomes the one top answers and
  // the first to end.
  linklist_insertindex(x->c_transactions, g, 0);
  return 0;
}

t_yol_err jpatchercontroller_endtransaction(t_object *c) {
  Ctl *x = C(c);
  t_jundo_commandgroup *g = top(x);
  if (!g) return -1;
  linklist_chuckindex(x->c_transactions, 0);
  if (jundo_commandgroup_numcommands(g) == 0) {
    object_free(g);  // an edit that changed nothing leaves no step
    return 0;
  }
  // An inner transaction becomes one command of the outer one. Begin A, begin B, end B, end A
  // leaves a single undo step, A, with B's group inside.
  if (t_jundo_commandgroup *outer = top(x)) return jundo_commandgroup_push(outer, &g->g_ob);
  // Tested before the flag is raised below. A patcher that was clean gets "setdirty 0" appended as
  // a last command, so undoing this step makes it clean again; one already dirty gets no such
  // command.
  if (!jpatcher_get_dirty(x->c_patcher)) {
    t_atom zero = long_atom(0);
    if (t_jundo_command *d = jundo_command_new(nullptr, sym("setdirty"), 1, &zero))
      jundo_commandgroup_append(g, &d->c_ob);
  }
  const t_yol_err r = jundo_pushcommand(x->c_undo, jundo_getcurrentcontext(x->c_undo), g);
  // The group is freed here when the push fails, as nothing else refers to it. The patcher is
  // marked dirty all the same, because the edit itself has been made.
  if (r != 0) object_free(g);
  jpatcher_set_dirty(x->c_patcher, 1);
  return r;
}

t_yol_err jpatchercontroller_canceltransaction(t_object *c) {
  Ctl *x = C(c);
  t_jundo_commandgroup *g = top(x);
  if (!g) return -1;
  // Removed before it runs, so the group being executed is no longer the one that top answers.
  // Running its recorded inverses puts the patcher back.
  linklist_chuckindex(x->c_transactions, 0);
  jundo_commandgroup_execute(g, c);
  object_free(g);
  return 0;
}

t_jundo_commandgroup *jpatchercontroller_toptransaction(t_object *c) { return top(C(c)); }

// ---- The undo stack --------------------------------------------------------------------------------

t_yol_err jpatchercontroller_undo(t_object *c) { return c ? jundo_undo(C(c)->c_undo) : -1; }
t_yol_err jpatchercontroller_redo(t_object *c) { return c ? jundo_redo(C(c)->c_undo) : -1; }
t_atom_long jpatchercontroller_canundo(t_object *c) { return c ? jundo_canundo(C(c)->c_undo) : 0; }
t_atom_long jpatchercontroller_canredo(t_object *c) { return c ? jundo_canredo(C(c)->c_undo) : 0; }
const char *jpatchercontroller_topundoname(t_object *c) {
  // The second argument picks the side: 0 for undo, 1 for redo.
  return c ? jundo_topname(C(c)->c_undo, 0) : nullptr;
}
const char *jpatchercontroller_topredoname(t_object *c) {
  return c ? jundo_topname(C(c)->c_undo, 1) : nullptr;
}

t_yol_err jpatchercontroller_copyjundo(t_object *c) {
  if (!c) return -1;
  t_dictionary *d = dictionary_new();
  if (!d) return -1;
  jundo_appendtodictionary(C(c)->c_undo, d);
  t_object *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, sym("clipboard")));
  t_yol_err r = -1;
  if (cb) {
    // The clipboard object turns d into JSON text and does not keep it, so both are freed here.
    // Its answer comes back as a pointer and is narrowed to the error code.
    r = static_cast<t_yol_err>(reinterpret_cast<t_ptr_int>(object_method(cb, sym("fromdictionary"), d)));
    object_free(cb);
  }
  object_free(d);
  return r;
}

// ---- State -----------------------------------------------------------------------------------------

void jpatchercontroller_setpatcherview(t_object *c, t_object *view) {
  if (c) C(c)->c_view = view;
}
void jpatchercontroller_setautoeditnextbox(t_object *c) {
  if (c) C(c)->c_autoeditnextbox = 1;
}
void jpatchercontroller_setkeepnewobjects(t_object *c, t_atom_long flag) {
  if (c) C(c)->c_keepnewobjects = flag ? 1 : 0;
}
void jpatchercontroller_setprotoname(t_object *c, t_symbol *name) {
  if (c) C(c)->c_protoname = name;
}
void jpatchercontroller_setposition(t_object *c, t_pt point) {
  if (!c) return;
  C(c)->c_positionx = point.x;
  C(c)->c_positiony = point.y;
}
t_atom_long jpatchercontroller_disableoffset(t_object *c, t_atom_long flag) {
  if (!c) return 0;
  // The old value is returned so that a caller can restore it afterwards, which lets nested uses
  // work.
  const t_atom_long old = C(c)->c_disableoffset;
  C(c)->c_disableoffset = flag;
  return old;
}

t_object *jpatchercontroller_boxfromatom(t_object *c, t_atom *a) { return c ? object_of(C(c), a) : nullptr; }
t_object *jpatchercontroller_objectformoniker(t_object *c, t_object *m) {
  if (!c || !m) return nullptr;
  t_atom a = obj_atom(m);
  return jpatcher_resolveboxref(C(c)->c_patcher, &a);
}
t_dictionary *jpatchercontroller_monikerforobject(t_object *c, t_object *o) {
  return c ? jpatcher_monikerforobject(C(c)->c_patcher, o) : nullptr;
}

// ---- Recorders -------------------------------------------------------------------------------------

t_yol_err jpatchercontroller_savelines(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                       t_atom *cords) {
  Ctl *x = C(c);
  if (!x || !group || count < 0 || (count && !cords)) return -1;
  const std::unordered_map<t_object *, t_atom_long> at = cord_positions(x);
  // Oldest first: made again in this order, each at the front of the cord list, they come back in
  // their old order.
  std::vector<std::pair<t_atom_long, t_object *>> lines;
  std::unordered_set<t_object *> seen;
  // cord_of admits only cords of this patcher, so each has its entry in the position map and the
  // lookup does not throw.
  for (t_atom_long i = 0; i < count; ++i)
    if (t_object *l = cord_of(x, cords + i); l && seen.insert(l).second) lines.emplace_back(at.at(l), l);
  // Cords at positions 4, 0 and 2 are written as 4, 2, 0. Each one remade goes to the front, so
  // the list ends as 0, 2, 4.
  std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  Atoms entries;
  for (const auto &pl : lines) {
    t_dictionary *inner = dictionary_new(), *outer = dictionary_new();
    if (!inner || !outer) {
      if (inner) object_free(inner);
      if (outer) object_free(outer);
      continue;
    }
    jpatchline_appendtodictionary(reinterpret_cast<t_jpatchline *>(pl.second), inner);
    // An entry has the form {"patchline": {...}}. The inner dictionary then belongs to the outer,
    // and the outer to the command.
    dictionary_appenddictionary(outer, sym("patchline"), reinterpret_cast<t_object *>(inner));
    entries.push_back(obj_atom(outer));
  }
  return entries.empty() ? 0 : record(group, nullptr, sym("newlines"), entries);
}

t_yol_err jpatchercontroller_saveboxes(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                       t_atom *boxes) {
  Ctl *x = C(c);
  if (!x || !group || count <= 0 || !boxes) return -1;
  const std::vector<t_object *> given = boxes_of(x, count, boxes);
  const std::unordered_set<t_object *> marked(given.begin(), given.end());
  // The cords touching the boxes (those of the patcher's cord query).
  Atoms touching;
  // A cord between two marked boxes is found once, since the loop runs over cords and not over
  // boxes.
  for (t_jpatchline *l : elements<t_jpatchline>(P(x)->p_lines))
    if (marked.count(l->l_box1) || marked.count(l->l_box2)) touching.push_back(obj_atom(l));
  // The cords are recorded before the boxes because an undo takes back the latest recording first:
  // the boxes must exist again before cords can be joined to them.
  if (!touching.empty())
    jpatchercontroller_savelines(c, group, static_cast<t_atom_long>(touching.size()), touching.data());

  // Front to back, each with the box it stood behind, so that they go back to their old depth.
  Atoms entries = {long_atom(1)};
  const std::vector<t_jbox *> order = elements<t_jbox>(P(x)->p_boxes);
  // With A, B, C from back to front and A and B marked, B is written first with orderbefore C,
  // then A with orderbefore B. When A is remade, B is already there to be placed behind.
  for (size_t i = order.size(); i-- > 0;) {
    t_jbox *b = order[i];
    if (!marked.count(&b->b_ob)) continue;
    t_dictionary *d = dictionary_new();
    t_dictionary *outer = dictionary_new();
    if (!d || !outer) {
      if (d) object_free(d);
      if (outer) object_free(outer);
      continue;
    }
    object_method(b, sym("appendtodictionary"), d);
    t_jbox *next = i + 1 < order.size() ? order[i + 1] : nullptr;
    // The box may have written order entries of its own; they are dropped so that exactly one of
    // the two stands.
    dictionary_deleteentry(d, sym("orderbefore"));
    dictionary_deleteentry(d, sym("orderfront"));
    // The frontmost box, or one whose neighbour has no id, gets orderfront instead.
    if (next && next->b_id)
      dictionary_appendsym(d, sym("orderbefore"), next->b_id);
    else
      dictionary_appendlong(d, sym("orderfront"), 1);
    dictionary_appenddictionary(outer, sym("box"), reinterpret_cast<t_object *>(d));
    entries.push_back(obj_atom(outer));
  }
  if (entries.size() > 1) record(group, nullptr, sym("newobjects"), entries);
  return 0;
}

t_yol_err jpatchercontroller_savezorders(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                         t_atom *boxes) {
  Ctl *x = C(c);
  if (!x || !group || count < 0 || (count && !boxes)) return -1;
  Atoms pairs;
  // Written as pairs of ids, the box and the one next in order. An empty symbol as the second
  // marks a box with none after it.
  for (t_object *b : boxes_of(x, count, boxes)) {
    t_object *next = jbox_get_nextobject(b);
    pairs.push_back(sym_atom(jbox_get_id(b)));
    pairs.push_back(sym_atom(next ? jbox_get_id(next) : gensym("")));
  }
  return pairs.empty() ? 0 : record(group, nullptr, sym("setzorder"), pairs);
}

t_yol_err jpatchercontroller_saveattr(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                      t_atom *boxes, t_symbol *attrname) {
  Ctl *x = C(c);
  if (!x || !group || !attrname || count < 0 || (count && !boxes)) return -1;
  // Objects are taken as object_of finds them, so cords and other objects work as well as boxes,
  // and repeats are not dropped. Those without the attribute are skipped.
  for (t_atom_long i = 0; i < count; ++i) {
    t_object *o = object_of(x, boxes + i);
    if (!o || !object_attr_get(o, attrname)) continue;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(o, attrname, &ac, &av) != 0) continue;
    // Values that are objects cannot be recorded (a command owns the objects in its atoms).
    bool plain = true;
    for (t_atom_long k = 0; k < ac; ++k) plain = plain && atom_gettype(av + k) != A_OBJ;
    t_atom m;
    const bool named = jpatcher_hasbox(P(x), o)    ? box_moniker(o, &m)
                       : jpatcher_hasline(P(x), o) ? cord_moniker(o, &m)
                                                   : moniker(x, o, &m);
    if (plain && named) {
      // The count tells the replay where the values end and the object begins: an attribute with 4
      // values makes name, 4, the four values and the moniker, 7 atoms.
      Atoms v = {sym_atom(attrname), long_atom(ac)};
      v.insert(v.end(), av, av + ac);
      v.push_back(m);
      record(group, nullptr, sym("setattr"), v);
    }
    if (av) sysmem_freeptr(av);
  }
  return 0;
}

t_yol_err jpatchercontroller_savepatcherattr(t_object *c, t_jundo_commandgroup *group, t_symbol *attrname) {
  Ctl *x = C(c);
  if (!x || !group || !attrname || !object_attr_get(x->c_patcher, attrname)) return -1;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x->c_patcher, attrname, &ac, &av) != 0) return -1;
  // No moniker is added, unlike in jpatchercontroller_saveattr, as the target is the patcher
  // itself.
  Atoms v = {sym_atom(attrname), long_atom(ac)};
  bool plain = true;
  for (t_atom_long k = 0; k < ac; ++k) plain = plain && atom_gettype(av + k) != A_OBJ;
  v.insert(v.end(), av, av + ac);
  if (av) sysmem_freeptr(av);
  return plain ? record(group, nullptr, sym("setpatcherattr"), v) : -1;
}

t_yol_err jpatchercontroller_dosaveboxrects(t_object *c, t_jundo_commandgroup *group, t_symbol *rectname,
                                            t_atom_long count, t_atom *boxes) {
  Ctl *x = C(c);
  if (!x || !group || !rectname || count < 0 || (count && !boxes)) return -1;
  for (t_object *b : boxes_of(x, count, boxes)) {
    t_rect r;
    t_atom m;
    if (jbox_get_rect_for_sym(b, rectname, &r) != 0 || !box_moniker(b, &m)) continue;
    record(group, nullptr, sym("setboxrect"),
           {sym_atom(rectname), long_atom(1), m, float_atom(r.x), float_atom(r.y), float_atom(r.width),
            float_atom(r.height)});
  }
  return 0;
}

t_yol_err jpatchercontroller_saveboxrect(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                         t_atom *atoms) {
  if (!c || !group || count < 1 || !atoms) return -1;
  // The first atom is either a rectangle name or a patcher view, whose presentation state picks
  // the name; the boxes start at the second, hence count - 1.
  t_symbol *rectname = rectname_of(atoms);
  if (!rectname && atom_gettype(atoms) == A_OBJ)
    rectname = rectname_for_view(static_cast<t_object *>(atom_getobj(atoms)));
  if (!rectname) return -1;
  return jpatchercontroller_dosaveboxrects(c, group, rectname, count - 1, atoms + 1);
}

t_yol_err jpatchercontroller_savebothboxrects(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                              t_atom *boxes) {
  const t_yol_err r = jpatchercontroller_dosaveboxrects(c, group, sym("patching_rect"), count, boxes);
  return r ? r : jpatchercontroller_dosaveboxrects(c, group, sym("presentation_rect"), count, boxes);
}

t_yol_err jpatchercontroller_savetext(t_object *c, t_jundo_commandgroup *group, t_atom *boxatom) {
  Ctl *x = C(c);
  t_object *box = x && group ? box_of(x, boxatom) : nullptr;
  t_object *tf = box ? jbox_get_textfield(box) : nullptr;
  if (!tf) return -1;
  const char *text = textfield_getptr(reinterpret_cast<t_textfield *>(tf));
  // The text is copied because the field can change after this; the copy goes to the command. A
  // field with no text records an empty string, so undo can empty it again.
  t_string *copy = string_new(text ? text : "");
  t_atom m;
  if (!copy || !box_moniker(box, &m)) {
    if (copy) object_free(copy);
    return -1;
  }
  return record(group, nullptr, sym("entertext"), {m, long_atom(0), obj_atom(copy)});
}

t_yol_err jpatchercontroller_saveboxrects(t_object *c, t_symbol *rectname, t_atom_long count, t_atom *boxes) {
  if (!c) return -1;
  // The recording goes into this transaction's group, which top now finds as the innermost. When
  // no box is recorded the group stays empty, and an empty group leaves no undo step.
  Transaction t(C(c), "Save Box Rects");
  return jpatchercontroller_dosaveboxrects(c, top(C(c)), rectname, count, boxes);
}

YOL_END_C
