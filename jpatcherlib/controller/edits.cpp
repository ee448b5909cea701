// The undoable edits: each checks its atoms, opens its transaction, records the inverse, makes the
// change (mostly through the patcher's editing message of the same name) and closes.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "controller/controller_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_msgstack.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_file.h"
#include "yol/jtextfield.h"

namespace ctl {

namespace {

// A count of 0 or 1 gives the singular and 2 or more the plural, so callers whose first atom is
// not an object must subtract it first.
const char *plural(t_atom_long n, const char *one, const char *many) { return n < 2 ? one : many; }

// Sends the patcher one of its editing messages with the atoms; its answer.
t_atom_long patcher_message(Ctl *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // The patcher's answer comes back as a pointer and is read as an integer of the same meaning;
  // most edits here hand it on as their own result.
  return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(typedmess(x->c_patcher, s, argc, argv)));
}

// No transaction open, or the innermost one still empty.
bool first_in_transaction(Ctl *x) {
  // Having no transaction counts as first too, so a single move outside a drag still records its
  // rectangles.
  t_jundo_commandgroup *g = top(x);
  return !g || jundo_commandgroup_numcommands(g) == 0;
}

// "moveboxes" and "sizeboxes": rectname dx dy boxes...
t_atom_long move_or_size(Ctl *x, t_symbol *s, t_atom_long argc, t_atom *argv, const char *name) {
  // Needs the rectangle name, both distances and at least one reference; the distances may be
  // integer or float atoms.
  if (argc < 4 || !argv || atom_gettype(argv) != A_SYM || !is_number(argv + 1) || !is_number(argv + 2))
    return -1;
  // Asked before this edit's own transaction opens, so the answer is about the enclosing one. If a
  // drag moves by 5 and then by 3 inside one open transaction, the second step finds commands
  // there and saves nothing, and undo goes back to before the 5.
  const bool save = first_in_transaction(x);  // a drag records the rectangles it started from
  Transaction t(x, name);
  if (save) {
    jpatchercontroller_dosaveboxrects(O(x), top(x), atom_getsym(argv), argc - 3, argv + 3);
    // Moving boxes also moves the midpoints of the cords between them: those come back too.
    if (s == sym("moveboxes") && atom_getsym(argv) == sym("patching_rect")) {
      // Only the patching rectangle matters here: a move in presentation, or a resize, leaves the
      // saved midpoints out.
      t_atom_long n = 0;
      t_atom *cords = nullptr;
      Atoms moved = atoms_of(boxes_of(x, argc - 3, argv + 3));
      jpatcher_getfullyconnectedlines(x->c_patcher, static_cast<t_atom_long>(moved.size()), moved.data(), &n,
                                      &cords);
      // Straight cords have no midpoints to restore, so only the bent ones are named in the
      // inverse.
      Atoms bent;
      for (t_atom_long i = 0; i < n; ++i)
        if (jpatchline_get_nummidpoints(static_cast<t_object *>(atom_getobj(cords + i))) > 0)
          bent.push_back(cords[i]);
      if (!bent.empty())
        jpatchercontroller_saveattr(O(x), top(x), static_cast<t_atom_long>(bent.size()), bent.data(),
                                    sym("midpoints"));
      // Only the array is freed; the cords its atoms point to still belong to the patcher.
      if (cords) sysmem_freeptr(cords);
    }
  }
  // The inverse has to be recorded by now, because this call changes the rectangles.
  return patcher_message(x, s, argc, argv);
}

// The source outlet of a cord, for telling it of connection changes.
t_outlet *source_outlet(t_object *cord) {
  // Reads the cord itself, so it must be called while the cord still exists. A cord without a
  // source box gives null.
  auto *l = reinterpret_cast<t_jpatchline *>(cord);
  return l && l->l_box1
             ? static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(l->l_box1), l->l_outletnum))
             : nullptr;
}

// Accepts null so that the answer of source_outlet can be passed straight in.
void notify_outlet(t_outlet *o) {
  if (o) outlet_notify(o);
}

}  // namespace

YOL_CTL_METHOD(moveboxes_imp) { return move_or_size(x, s, argc, argv, "Move"); }
YOL_CTL_METHOD(sizeboxes_imp) { return move_or_size(x, s, argc, argv, "Size"); }

// Atoms: rectname, save, box, x, y, width, height. All seven are checked before the transaction
// opens, except whether the box reference resolves.
YOL_CTL_METHOD(setboxrect_imp) {
  (void)s;
  t_symbol *rectname = argc >= 7 && argv ? rectname_of(argv) : nullptr;
  if (!rectname || atom_gettype(argv + 1) != A_LONG || !is_boxref(argv + 2)) return -1;
  for (int i = 3; i < 7; ++i)
    if (!is_number(argv + i)) return -1;
  Transaction t(x, "Set Box Rect");
  t_object *box = box_of(x, argv + 2);
  if (!box) return -1;
  // A save value of 0 makes the change without an inverse. Otherwise the old rectangle is recorded
  // first, since the setter below overwrites it.
  if (atom_getlong(argv + 1)) jpatchercontroller_dosaveboxrects(O(x), top(x), rectname, 1, argv + 2);
  const t_rect r = {atom_getfloat(argv + 3), atom_getfloat(argv + 4), atom_getfloat(argv + 5),
                    atom_getfloat(argv + 6)};
  return jbox_set_rect_for_sym(box, rectname, &r);
}

// The first atom is either a view object or a rectangle name, and the box references follow.
// Without any box there is nothing to do, which counts as success.
YOL_CTL_METHOD(fixwidth_imp) {
  (void)s;
  if (argc < 2 || !argv) return 0;
  t_object *view = atom_gettype(argv) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  // An object atom holding null leaves the view null and is no rectangle name either, so it is
  // refused here.
  if (!view && !rectname_of(argv)) return -1;
  Transaction t(x, "Fix Width");
  // The whole argument list goes in, lead atom included, because the lead tells which rectangle to
  // save.
  jpatchercontroller_saveboxrect(O(x), top(x), argc, argv);
  // With a name as the lead the view is null, and jpatchercontroller_dofixwidth then picks the
  // rectangles from the box's own state.
  for (t_object *b : boxes_of(x, argc - 1, argv + 1)) jpatchercontroller_dofixwidth(b, view);
  return 0;
}

// Lines boxes up in a row or a column, whichever their positions already resemble, using the
// leftmost or topmost box as the reference. Atoms: rectname, then at least two references.
YOL_CTL_METHOD(alignboxes_imp) {
  (void)s;
  if (argc < 3 || !argv) return 0;
  t_symbol *rectname = rectname_of(argv);
  if (!rectname) return -1;
  // References that do not resolve, and repeats, are dropped here, so the list can be shorter than
  // the arguments or even empty.
  std::vector<t_object *> boxes = boxes_of(x, argc - 1, argv + 1);
  std::vector<t_rect> rects;
  double minx = 1e10, maxx = -1e10, miny = 1e10, maxy = -1e10;
  // All rectangles are read before any box moves, so rects[i] stays the original rectangle of
  // boxes[i] and the choice of direction is not affected by the moves.
  for (t_object *b : boxes) {
    t_rect r{};
    jbox_get_rect_for_sym(b, rectname, &r);
    rects.push_back(r);
    minx = std::min(minx, r.x), maxx = std::max(maxx, r.x);
    miny = std::min(miny, r.y), maxy = std::max(maxy, r.y);
  }
  if (boxes.empty()) return 0;
  Transaction t(x, "Align");
  // The wider spread decides, and equal spreads make a column. For corners (10, 20), (100, 25) and
  // (200, 18) the spreads are 190 and 7, so this is a row: the leftmost box is the reference and
  // every y becomes 20.
  const bool row = maxx - minx > maxy - miny;
  // The minimum was copied from one of these rectangles, so the exact comparison finds a match;
  // with several at the minimum the first one wins.
  size_t ref = 0;
  while (ref < rects.size() && (row ? rects[ref].x != minx : rects[ref].y != miny)) ++ref;
  for (size_t i = 0; i < boxes.size(); ++i) {
    t_rect r = rects[i];
    if (row)
      r.y = rects[ref].y;
    else
      r.x = rects[ref].x;
    // Each box goes through "setboxrect", which records its old rectangle, all inside this one
    // transaction.
    set_rect_recorded(x, boxes[i], rectname, r);
  }
  return 0;
}

// Atoms come in pairs: a box, then the box that should follow it directly in the order. The pairs
// are applied repeatedly until all of them hold or the pass limit is reached.
YOL_CTL_METHOD(setzorder_imp) {
  (void)s;
  // An odd count cannot form pairs and is refused; no atoms at all is accepted and changes
  // nothing.
  if (argc % 2 != 0 || (argc && !argv)) return -1;
  Transaction t(x, "Change Z-Order");
  Atoms firsts;
  // Only the first box of a pair is moved, so only those need their old places saved.
  for (t_atom_long i = 0; i < argc; i += 2) firsts.push_back(argv[i]);
  // The old places are gathered in a group of their own, which joins the transaction as one
  // command. An empty group is freed instead of being pushed.
  t_jundo_commandgroup *inner = jundo_commandgroup_new("Set z-order");
  jpatchercontroller_savezorders(O(x), inner, static_cast<t_atom_long>(firsts.size()), firsts.data());
  if (inner && jundo_commandgroup_numcommands(inner) > 0)
    jundo_commandgroup_push(top(x), &inner->g_ob);
  else if (inner)
    object_free(inner);
  // Pairs that cannot all hold at once never settle: stop after a pass per pair and one more.
  for (t_atom_long pass = 0; pass <= argc / 2; ++pass) {
    // One pass may not be enough, since a later pair can undo an earlier one. With the order C, A,
    // B and the pairs (A, B) and (B, C), the first pass skips A and moves B, giving B, C, A; the
    // second moves A, giving A, B, C; the third changes nothing and ends the loop.
    bool changed = false;
    for (t_atom_long i = 0; i < argc; i += 2) {
      t_object *box = box_of(x, argv + i);
      const t_atom *second = argv + i + 1;
      const bool front = atom_gettype(second) == A_SYM && atom_getsym(second) == gensym("");
      // For a box that should have nothing after it, next is null on purpose; the front flag tells
      // this apart from a reference that did not resolve, which is skipped.
      t_object *next = front ? nullptr : box_of(x, second);
      // A pair that already holds is skipped without setting changed, and this is what lets the
      // loop end early.
      if (!box || (!front && !next) || jbox_get_nextobject(box) == next) continue;
      object_method(box, sym("orderbefore"), next);
      changed = true;
    }
    if (!changed) break;
  }
  return 0;
}

// One function serves four selectors. The selector picks the transaction's name here and the
// operation in the patcher, which receives it unchanged.
YOL_CTL_METHOD(zorder_imp) {
  const char *name = s == sym("bringtofront")   ? "Bring to Front"
                     : s == sym("sendtoback")   ? "Send to Back"
                     : s == sym("bringforward") ? "Bring Forward"
                                                : "Send Backward";
  Transaction t(x, name);
  jpatchercontroller_savezorders(O(x), top(x), argc, argv);
  return patcher_message(x, s, argc, argv);
}

// Both the order and the "background" attribute are saved before the patcher's message runs, so
// undo can restore the two together.
YOL_CTL_METHOD(background_imp) {
  Transaction t(x, s == sym("includebg") ? "Include in Background" : "Remove from Background");
  jpatchercontroller_savezorders(O(x), top(x), argc, argv);
  jpatchercontroller_saveattr(O(x), top(x), argc, argv, sym("background"));
  return patcher_message(x, s, argc, argv);
}

// Atoms: attribute name, value count n, n values, then the boxes or cords.
YOL_CTL_METHOD(setattr_imp) {
  (void)s;
  if (argc < 3 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_LONG) return -1;
  const t_atom_long n = atom_getlong(argv + 1);
  // At least one target must follow the values. For "hidden" 1 1 box, argc is 4 and n is 1: the
  // value is atom 2, the targets start at atom 3 and there is one of them.
  if (n < 0 || argc < 2 + n + 1) return -1;
  t_symbol *attr = atom_getsym(argv);
  t_atom *values = argv + 2, *boxes = argv + 2 + n;
  const t_atom_long nboxes = argc - 2 - n;
  Transaction t(x, "setattr");
  jpatchercontroller_saveattr(O(x), top(x), nboxes, boxes, attr);
  // The answer is that of the last target that resolved, or -1 when none did.
  t_atom_long result = -1;
  for (t_atom_long i = 0; i < nboxes; ++i)
    if (t_object *o = object_of(x, boxes + i)) result = object_attr_setvalueof(o, attr, n, values);
  return result;
}

// Turns each of six selectors into a "setattr" call that sets a box attribute to 0 or 1.
YOL_CTL_METHOD(boxflag_imp) {
  struct Flag {
    const char *selector, *name, *attr;
    t_atom_long value;
  } static const flags[] = {
      {"hide", "Hide", "hidden", 1},
      {"show", "Show", "hidden", 0},
      {"ignoreclick", "Ignore Click", "ignoreclick", 1},
      {"respondtoclick", "Respond to Click", "ignoreclick", 0},
      {"addtopresentation", "Add to Presentation", "presentation", 1},
      {"removefrompresentation", "Remove from Presentation", "presentation", 0},
  };
  // Selectors are interned symbols, so comparing pointers is enough. A selector that is not in the
  // table ends the search at the end of the array and is refused below.
  const Flag *f =
      std::find_if(std::begin(flags), std::end(flags), [s](const Flag &k) { return s == sym(k.selector); });
  if (f == std::end(flags) || argc < 1 || !argv) return -1;
  // This outer transaction carries the name of the flag command; setattr_imp opens its own inside
  // it.
  Transaction t(x, f->name);
  // "hide" with boxes b1 and b2 becomes "hidden" 1 1 b1 b2, the layout setattr_imp checks.
  Atoms av = {sym_atom(sym(f->attr)), long_atom(1), long_atom(f->value)};
  av.insert(av.end(), argv, argv + argc);
  return run(x, setattr_imp, "setattr", av);
}

YOL_CTL_METHOD(setpatcherattr_imp) {
  (void)s;
  if (argc < 2 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_LONG) return -1;
  const t_atom_long n = atom_getlong(argv + 1);
  // No targets follow the values, as the patcher is the only one, so 2 + n atoms are enough.
  if (n < 0 || argc < 2 + n) return -1;
  Transaction t(x, "Patcher Attribute Change");
  jpatchercontroller_savepatcherattr(O(x), top(x), atom_getsym(argv));
  return object_attr_setvalueof(x->c_patcher, atom_getsym(argv), n, argv + 2);
}

// Atoms: box, fixwidth, and optionally a string object with the new text. Finishes typing begun by
// jpatchercontroller_beginentertext, using whichever of the two saved groups fits what happened to
// the box.
YOL_CTL_METHOD(entertext_imp) {
  (void)s;
  if (argc < 2 || !argv || !is_boxref(argv) || !is_number(argv + 1)) return -1;
  t_object *box = box_of(x, argv);
  if (!box) return -1;
  const t_atom_long fixwidth = atom_getlong(argv + 1);
  const char *text = nullptr;
  // The text is taken only from an object of class "string". With anything else the box keeps its
  // current text and is just told to enter it.
  if (argc >= 3 && atom_gettype(argv + 2) == A_OBJ && atom_getobj(argv + 2) &&
      object_classname(atom_getobj(argv + 2)) == gensym("string"))
    text = string_getptr(static_cast<t_string *>(atom_getobj(argv + 2)));
  // With neither saved state at hand, it is taken now, before "settext" changes the box.
  if (!x->c_savebox && !x->c_savetext) jpatchercontroller_beginentertext(O(x), argv);
  Transaction t(x, "Typing");
  t_jpatcher *p = P(x);
  // A log that was already open belongs to an outer edit, so only the call that opened it closes
  // it.
  const bool openedlog = !p->p_newobjlog;
  jpatcher_beginlognewobjects(x->c_patcher);
  if (text) object_method(box, sym("settext"), text);
  object_method(box, sym("enter"));
  t_jundo_commandgroup *used = nullptr;
  // Entering text can replace the box by a new object. The log of new objects shows this, and from
  // here on in this branch the old box pointer is not used.
  if (jpatcher_getnewobjectssize(x->c_patcher) > 0) {
    // The box was made again: its old self and cords come back on undo.
    std::swap(used, x->c_savebox);
    if (used) jundo_commandgroup_push(top(x), &used->g_ob);
    jpatchercontroller_processnewobjects(O(x), top(x), x->c_view,
                                         fixwidth > 0 ? JPATCHERCONTROLLER_FIXWIDTH : 0);
  } else {
    // The same box is still there, so its old text and rectangles suffice. The swap empties the
    // field, which keeps the cleanup below from freeing the group now pushed.
    std::swap(used, x->c_savetext);
    if (used) jundo_commandgroup_push(top(x), &used->g_ob);
    if (fixwidth) jpatchercontroller_dofixwidth(box, x->c_view);
  }
  if (openedlog) jpatcher_endlognewobjects(x->c_patcher);
  // Frees the group that was not used and leaves both fields null, so the next typing starts by
  // saving afresh.
  for (t_jundo_commandgroup **g : {&x->c_savebox, &x->c_savetext})
    if (*g) {
      object_free(*g);
      *g = nullptr;
    }
  return 0;
}

// Atoms: integer flags for jpatchercontroller_processnewobjects, then one dictionary for each
// object to make.
YOL_CTL_METHOD(newobjects_imp) {
  (void)s;
  if (argc < 1 || !argv || atom_gettype(argv) != A_LONG) return -1;
  Transaction t(x, plural(argc - 1, "Insert Object", "Insert Objects"));
  const bool openedlog = !P(x)->p_newobjlog;
  jpatcher_beginlognewobjects(x->c_patcher);
  // The answer is that of the last object made, and 0 when only the flags were given.
  t_atom_long result = 0;
  for (t_atom_long i = 1; i < argc; ++i)
    result = jpatcher_newobject(x->c_patcher, sym("newobject"), 1, argv + i, nullptr);
  // The log holds what was really created, so the inverse is built from it and not from the
  // arguments.
  if (jpatcher_getnewobjectssize(x->c_patcher) > 0)
    jpatchercontroller_processnewobjects(O(x), top(x), x->c_view, atom_getlong(argv));
  // While c_keepnewobjects is set, the log stays open after this call so that its contents can
  // still be read.
  if (openedlog && !x->c_keepnewobjects) jpatcher_endlognewobjects(x->c_patcher);
  return result;
}

YOL_CTL_METHOD(removeobjects_imp) {
  (void)s;
  const char *name = plural(argc, "Remove Object", "Remove Objects");
  // Resolved once, so the check, the saving and the removal all work on the same boxes without
  // repeats.
  const std::vector<t_object *> boxes = boxes_of(x, argc, argv);
  // A box taking part in a message being sent now stays.
  if (msg_stack_objectcount() > 0)
    for (t_object *b : boxes) {
      // Both the box and the object inside it may be on the message stack. One such box refuses
      // the whole edit, before any transaction opens.
      t_object *o = jbox_get_object(b);
      if ((o && msg_stack_contains_object(o)) || msg_stack_contains_object(b)) {
        object_error(o ? o : b, "%s: object in use by debugger", name);
        return -1;
      }
    }
  Transaction t(x, name);
  Atoms av = atoms_of(boxes);
  // The boxes are saved while their cords are still in place, and if that fails nothing is
  // removed.
  if (jpatchercontroller_saveboxes(O(x), top(x), static_cast<t_atom_long>(av.size()), av.data()) != 0)
    return -1;
  // The cords at the boxes go with them; freed first, each box's removal has fewer cords to look at.
  const std::unordered_set<t_object *> going(boxes.begin(), boxes.end());
  // elements() copies the cord list into a vector first, so freeing a cord does not disturb the
  // walk.
  for (t_jpatchline *l : elements<t_jpatchline>(P(x)->p_lines))
    if (going.count(l->l_box1) || going.count(l->l_box2)) object_free(l);
  return patcher_message(x, sym("remove"), static_cast<t_atom_long>(av.size()), av.data());
}

YOL_CTL_METHOD(cut_imp) {
  (void)s;
  Transaction t(x, "Cut");
  // The copy has to come first, while the boxes still exist.
  jpatchercontroller_copyboxes(O(x), argc, argv, 0);
  // The removal nests inside this transaction, which gives the whole edit the name "Cut".
  return removeobjects_imp(x, sym("removeobjects"), argc, argv);
}

YOL_CTL_METHOD(replace_imp) {
  (void)s;
  t_atom_long flags = 0;
  // The flags are optional. They are stepped over here, because the patcher's "replace" expects
  // the replacement first and then the boxes.
  if (argc >= 1 && argv && atom_gettype(argv) == A_LONG) {
    flags = atom_getlong(argv);
    ++argv;
    --argc;
  }
  if (argc < 2 || atom_gettype(argv) != A_OBJ || !atom_getobj(argv)) return -1;
  Transaction t(x, "Replace");
  // Atom 0 is the replacement, so the boxes to save start one further on.
  jpatchercontroller_saveboxes(O(x), top(x), argc - 1, argv + 1);
  const bool openedlog = !P(x)->p_newobjlog;
  jpatcher_beginlognewobjects(x->c_patcher);
  const t_atom_long result = patcher_message(x, sym("replace"), argc, argv);
  if (jpatcher_getnewobjectssize(x->c_patcher) > 0)
    jpatchercontroller_processnewobjects(O(x), top(x), x->c_view, flags);
  if (openedlog) jpatcher_endlognewobjects(x->c_patcher);
  return result;
}

// Makes one cord for each atom and records a single "removelines" naming all that were made.
YOL_CTL_METHOD(newlines_imp) {
  (void)s;
  if (argc < 1 || !argv) return -1;
  Transaction t(x, plural(argc, "Insert Line", "Insert Lines"));
  Atoms made;
  for (t_atom_long i = 0; i < argc; ++i) {
    // Starts out as a null object, so an atom from which no cord was made can be recognised below.
    t_atom rv = obj_atom(nullptr);
    jpatcher_newpatchline(x->c_patcher, sym("newpatchline"), 1, argv + i, &rv);
    auto *cord = static_cast<t_object *>(atom_getobj(&rv));
    t_atom m;
    if (!cord || !cord_moniker(cord, &m)) continue;
    made.push_back(m);
    notify_outlet(source_outlet(cord));
  }
  if (!made.empty()) record(top(x), nullptr, sym("removelines"), made);
  return 0;
}

// Resolves the cords, saves them all in one go and then frees them one by one, telling each source
// outlet.
YOL_CTL_METHOD(removelines_imp) {
  (void)s;
  if (argc < 1 || !argv) return -1;
  Transaction t(x, plural(argc, "Remove Line", "Remove Lines"));
  std::vector<t_object *> cords;
  {
    const std::unordered_map<t_object *, t_atom_long> at = cord_positions(x);
    std::vector<std::pair<t_atom_long, t_object *>> found;
    std::unordered_set<t_object *> seen;
    // A cord named twice is taken once; otherwise it would be freed twice. cord_of answers only
    // with cords of this patcher, so at() finds each one.
    for (t_atom_long i = 0; i < argc; ++i)
      if (t_object *c = cord_of(x, argv + i); c && seen.insert(c).second) found.emplace_back(at.at(c), c);
    // In list order: each cord leaves from the front of what is left of the list.
    std::sort(found.begin(), found.end());
    // Pairs sort by position first: cords at places 4, 0 and 2 are freed in the order 0, 2, 4.
    for (const auto &f : found) cords.push_back(f.second);
  }
  Atoms av = atoms_of(cords);
  jpatchercontroller_savelines(O(x), top(x), static_cast<t_atom_long>(av.size()), av.data());
  for (t_object *c : cords) {
    // The outlet has to be looked up before the cord is freed, and is notified afterwards so that
    // it finds the connection already gone.
    t_outlet *o = source_outlet(c);
    object_free(c);
    notify_outlet(o);
  }
  return 0;
}

// Atoms: an unfinished cord of the patcher, the destination box and the inlet number.
YOL_CTL_METHOD(completeconnection_imp) {
  (void)s;
  if (argc < 3 || !argv || atom_gettype(argv) != A_OBJ || atom_gettype(argv + 1) != A_OBJ ||
      atom_gettype(argv + 2) != A_LONG)
    return -1;
  t_object *cord = cord_of(x, argv);
  auto *destination = static_cast<t_object *>(atom_getobj(argv + 1));
  if (!cord || !destination) return -1;
  Transaction t(x, "Connect");
  const auto r = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(
      cord, sym("completeconnection"), destination, static_cast<t_ptr_int>(atom_getlong(argv + 2)))));
  t_atom m;
  // An answer of 0 means the connection was made. Only then is there something to undo, and the
  // inverse simply removes the cord.
  if (r == 0 && cord_moniker(cord, &m)) {
    record(top(x), "Connect", sym("removelines"), {m});
    notify_outlet(source_outlet(cord));
  }
  return r;
}

// Atoms: cord, segment index, dx, dy. The inverse is the same message with both distances negated.
YOL_CTL_METHOD(movesegment_imp) {
  if (argc < 4 || !argv || atom_gettype(argv) != A_OBJ || atom_gettype(argv + 1) != A_LONG ||
      !is_number(argv + 2) || !is_number(argv + 3))
    return -1;
  t_object *cord = cord_of(x, argv);
  if (!cord) return -1;
  const double dx = atom_getfloat(argv + 2), dy = atom_getfloat(argv + 3);
  // The cord is the receiver, so its own atom is left out and it gets just the index and the
  // distances.
  auto move = [&] {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(typedmess(cord, s, argc - 1, argv + 1)));
  };
  t_atom_long n = 0;
  t_atom *recorded = nullptr;
  if (t_jundo_commandgroup *g = top(x)) {
    // Repeated moves of one cord inside a transaction keep one inverse.
    if (jundo_commandgroup_getargsiftopmatches(g, sym("movesegment"), &n, &recorded) == 0 && recorded &&
        n == 4 && cord_of(x, recorded) == cord) {
      // The recorded distances are adjusted in place. After moves of 4 and 3 the inverse goes from
      // -4 to -7, so one step back covers the whole drag.
      atom_setfloat(recorded + 2, atom_getfloat(recorded + 2) - dx);
      atom_setfloat(recorded + 3, atom_getfloat(recorded + 3) - dy);
      return move();
    }
    t_atom m;
    if (cord_moniker(cord, &m)) record(g, nullptr, s, {m, argv[1], float_atom(-dx), float_atom(-dy)});
    return move();
  }
  // Reached only when no transaction is open; the single move then gets one of its own.
  Transaction t(x, "Move Segment");
  t_atom m;
  if (cord_moniker(cord, &m)) record(top(x), nullptr, s, {m, argv[1], float_atom(-dx), float_atom(-dy)});
  return move();
}

YOL_CTL_METHOD(movelines_imp) {
  if (argc < 2 || !argv || !is_number(argv) || !is_number(argv + 1)) return -1;
  // Distances without any cords are valid and leave nothing to do.
  if (argc == 2) return 0;
  const double dx = atom_getfloat(argv), dy = atom_getfloat(argv + 1);
  Transaction t(x, "Move Lines");
  // Built in the layout this function itself reads, so undo runs the same message with opposite
  // distances. A cord named twice is moved twice, and its moniker also stands twice in the
  // inverse.
  Atoms inverse = {float_atom(-dx), float_atom(-dy)};
  std::vector<t_object *> cords;
  for (t_atom_long i = 2; i < argc; ++i)
    if (t_object *c = cord_of(x, argv + i)) {
      t_atom m;
      if (cord_moniker(c, &m)) inverse.push_back(m);
      cords.push_back(c);
    }
  // The first two atoms are the distances, so a larger size means at least one cord was added.
  if (inverse.size() > 2) record(top(x), nullptr, s, inverse);
  for (t_object *c : cords) object_method(c, sym("offsetmidpoints"), dx, dy);
  return 0;
}

YOL_CTL_METHOD(alignlines_imp) {
  (void)s;
  if (argc < 1 || !argv) return -1;
  Transaction t(x, "Align");
  // "lineup" works on the midpoints, so the old ones are saved before the loop.
  jpatchercontroller_saveattr(O(x), top(x), argc, argv, sym("midpoints"));
  for (t_atom_long i = 0; i < argc; ++i)
    if (t_object *c = cord_of(x, argv + i)) object_method(c, sym("lineup"));
  return 0;
}

}  // namespace ctl

using namespace ctl;

YOL_BEGIN_C

void jpatchercontroller_dofixwidth(t_object *box, t_object *view) {
  if (!box) return;
  t_class *c = object_class(box);
  // Boxes whose class has no "bfixwidth" method are left as they are.
  if (!c || !class_mess(c, sym("bfixwidth"))) return;
  if (view) {
    t_atom a = obj_atom(view);
    object_method_typed(box, sym("bfixwidth"), 1, &a, nullptr);
    return;
  }
  // Without a view the patching rectangle is fitted, and for a box that is in the presentation the
  // presentation rectangle as well.
  t_atom a = sym_atom(sym("patching_rect"));
  object_method_typed(box, sym("bfixwidth"), 1, &a, nullptr);
  if (jbox_get_presentation(box)) {
    a = sym_atom(sym("presentation_rect"));
    object_method_typed(box, sym("bfixwidth"), 1, &a, nullptr);
  }
}

// The public calls: typed arguments packed as the message form expects.

t_atom_long jpatchercontroller_moveboxes(t_object *c, t_atom_long count, t_atom *boxes, t_symbol *rectname,
                                         double dx, double dy) {
  // A null array is accepted only together with a count of 0.
  if (!c || count < 0 || (count && !boxes)) return -1;
  return move_recorded(C(c), Atoms(boxes, boxes + count), rectname ? rectname : sym("patching_rect"), dx, dy);
}

t_atom_long jpatchercontroller_setboxrect(t_object *c, t_atom_long save, t_atom *box, t_symbol *rectname,
                                          const t_rect *r) {
  if (!c || !box || !rectname || !r) return -1;
  // Same order as setboxrect_imp reads: name, save, box, then the four numbers.
  return run(C(c), setboxrect_imp, "setboxrect",
             {sym_atom(rectname), long_atom(save), *box, float_atom(r->x), float_atom(r->y),
              float_atom(r->width), float_atom(r->height)});
}

// (lead, boxes...) forms.
static t_atom_long with_lead(t_object *c, decltype(&moveboxes_imp) fn, const char *selector, t_atom lead,
                             t_atom_long count, t_atom *boxes) {
  if (!c || count < 0 || (count && !boxes)) return -1;
  Atoms av = {lead};
  av.insert(av.end(), boxes, boxes + count);
  return run(C(c), fn, selector, av);
}

t_atom_long jpatchercontroller_fixwidth(t_object *c, t_object *view, t_atom_long count, t_atom *boxes) {
  return with_lead(c, fixwidth_imp, "fixwidth", view ? obj_atom(view) : sym_atom(sym("patching_rect")), count,
                   boxes);
}

t_atom_long jpatchercontroller_alignboxes(t_object *c, t_symbol *rectname, t_atom_long, t_atom_long count,
                                          t_atom *boxes) {
  return with_lead(c, alignboxes_imp, "alignboxes", sym_atom(rectname ? rectname : sym("patching_rect")),
                   count, boxes);
}

// Straightens cords that run fully between the given boxes by moving one end box sideways until
// outlet and inlet are on one vertical line.
t_atom_long jpatchercontroller_alignconnections(t_object *c, t_atom_long count, t_atom *boxes) {
  Ctl *x = C(c);
  if (!x) return -1;
  t_atom_long n = 0;
  t_atom *cords = nullptr;
  const t_yol_err r = jpatcher_getfullyconnectedlines(x->c_patcher, count, boxes, &n, &cords);
  // The transaction opens at the first box that really has to move, so boxes already in line open
  // none. The scope class does not fit such a conditional start.
  bool open = false;
  for (t_atom_long i = 0; i < n; ++i) {
    auto *l = static_cast<t_jpatchline *>(atom_getobj(cords + i));
    // Only cords that use the first outlet or the first inlet count, and cords missing an end are
    // skipped.
    if (!l || !l->l_box1 || !l->l_box2 || (l->l_outletnum != 0 && l->l_inletnum != 0)) continue;
    auto *src = reinterpret_cast<t_jbox *>(l->l_box1), *dst = reinterpret_cast<t_jbox *>(l->l_box2);
    t_rect out{}, in{};
    double corner = 0;
    if (jbox_ioplacement(src, nullptr, l->l_outletnum, &out, &corner, 1) != 0 ||
        jbox_ioplacement(dst, nullptr, l->l_inletnum, &in, &corner, 0) != 0)
      continue;
    // Read again for each cord, so a box moved for an earlier cord is measured where it is now.
    t_rect sr = src->b_patching_rect, dr = dst->b_patching_rect;
    // The distance between the centres. An outlet centred at 105 and an inlet centred at 85 give
    // 20, and the destination moves 20 to the right.
    const double d = (sr.x + out.x + out.width / 2) - (dr.x + in.x + in.width / 2);
    if (d == 0) continue;
    if (!open) {
      jpatchercontroller_begintransaction(c, "Align Connections");
      open = true;
    }
    // An inlet other than the first means the cord leaves the first outlet, by the test above, so
    // the source box moves; otherwise the destination does.
    if (l->l_inletnum != 0) {
      sr.x -= d;
      set_rect_recorded(x, l->l_box1, sym("patching_rect"), sr);
    } else {
      dr.x += d;
      set_rect_recorded(x, l->l_box2, sym("patching_rect"), dr);
    }
  }
  if (open) jpatchercontroller_endtransaction(c);
  if (cords) sysmem_freeptr(cords);
  // The answer is that of the cord lookup, not of the moves.
  return r;
}

static t_atom_long boxes_form(t_object *c, decltype(&moveboxes_imp) fn, const char *selector,
                              t_atom_long count, t_atom *boxes) {
  if (!c || count < 0 || (count && !boxes)) return -1;
  // The atoms are copied into a vector, so the method function works on its own array and not on
  // the caller's.
  return run(C(c), fn, selector, Atoms(boxes, boxes + count));
}

t_atom_long jpatchercontroller_setzorder(t_object *c, t_atom_long count, t_atom *pairs) {
  return boxes_form(c, setzorder_imp, "setzorder", count, pairs);
}
// The name also becomes the selector string. zorder_imp, background_imp and boxflag_imp choose
// what to do by it, so it must match the strings they compare with.
#define YOL_CTL_BOXES(name, fn)                                                          \
  t_atom_long jpatchercontroller_##name(t_object *c, t_atom_long count, t_atom *boxes) { \
    return boxes_form(c, fn, #name, count, boxes);                                       \
  }
YOL_CTL_BOXES(bringtofront, zorder_imp)
YOL_CTL_BOXES(sendtoback, zorder_imp)
YOL_CTL_BOXES(bringforward, zorder_imp)
YOL_CTL_BOXES(sendbackward, zorder_imp)
YOL_CTL_BOXES(includebg, background_imp)
YOL_CTL_BOXES(excludebg, background_imp)
YOL_CTL_BOXES(hide, boxflag_imp)
YOL_CTL_BOXES(show, boxflag_imp)
YOL_CTL_BOXES(ignoreclick, boxflag_imp)
YOL_CTL_BOXES(respondtoclick, boxflag_imp)
YOL_CTL_BOXES(addtopresentation, boxflag_imp)
YOL_CTL_BOXES(removefrompresentation, boxflag_imp)
YOL_CTL_BOXES(removeobjects, removeobjects_imp)
YOL_CTL_BOXES(cut, cut_imp)
YOL_CTL_BOXES(removelines, removelines_imp)
YOL_CTL_BOXES(alignlines, alignlines_imp)
#undef YOL_CTL_BOXES

t_atom_long jpatchercontroller_setattr(t_object *c, t_atom_long count, t_atom *boxes, t_symbol *attrname,
                                       t_atom_long n, t_atom *values) {
  if (!c || !attrname || n < 0 || (n && !values) || count < 0 || (count && !boxes)) return -1;
  // The values go before the boxes here, the reverse of the parameter order, because setattr_imp
  // finds the boxes by skipping n values.
  Atoms av = {sym_atom(attrname), long_atom(n)};
  av.insert(av.end(), values, values + n);
  av.insert(av.end(), boxes, boxes + count);
  return run(C(c), setattr_imp, "setattr", av);
}

t_atom_long jpatchercontroller_setdefaults(t_object *c, t_atom_long count, t_atom *boxes) {
  Ctl *x = C(c);
  if (!x || count < 0 || (count && !boxes)) return -1;
  Transaction t(x, "Set to Default Values");
  t_atom_long result = -1;
  for (t_object *b : boxes_of(x, count, boxes)) {
    t_atom_long nattrs = 0;
    t_symbol **names = jbox_classattrorder(object_class(b), &nattrs);
    // A copy of the order, taken before any attribute is set; without names the vector is empty.
    std::vector<t_symbol *> attrs(names, names + (names ? nattrs : 0));
    for (t_symbol *attr : attrs) {
      // Attributes without a "defaultname" have no default to return to and are passed over.
      if (!class_attr_attr_get(object_class(b), attr, sym("defaultname"))) continue;
      t_atom_long ac = 0;
      t_atom *av = nullptr;
      char alloc = 0;
      result = defaults_attr_getvalueof(b, attr, &ac, &av, &alloc);
      // Values already equal to the default are not set, so the undo step holds only real changes.
      if (result == 0 && ac > 0 && !defaults_comparevalue(b, attr)) {
        t_atom box = obj_atom(b);
        jpatchercontroller_setattr(c, 1, &box, attr, ac, av);
      }
      // The flag tells whether the lookup allocated the values; only then are they freed here.
      if (alloc && av) sysmem_freeptr(av);
    }
  }
  return result;
}

t_atom_long jpatchercontroller_setpatcherattr(t_object *c, t_symbol *attrname, t_atom_long n,
                                              t_atom *values) {
  if (!c || !attrname || n < 0 || (n && !values)) return -1;
  Atoms av = {sym_atom(attrname), long_atom(n)};
  av.insert(av.end(), values, values + n);
  return run(C(c), setpatcherattr_imp, "setpatcherattr", av);
}

t_atom_long jpatchercontroller_beginentertext(t_object *c, t_atom *boxatom) {
  Ctl *x = C(c);
  if (!x) return -1;
  // Groups left from typing that was never finished are dropped before new ones are made.
  for (t_jundo_commandgroup **g : {&x->c_savebox, &x->c_savetext})
    if (*g) {
      object_free(*g);
      *g = nullptr;
    }
  t_object *box = box_of(x, boxatom);
  if (!box) return -1;
  t_atom a = obj_atom(box);
  // At this point it is not known whether typing will replace the box, so both ways back are
  // prepared: the whole box here, and just its text and rectangles below. entertext_imp uses one
  // and frees the other.
  x->c_savebox = jundo_commandgroup_new("savebox");
  jpatchercontroller_saveboxes(c, x->c_savebox, 1, &a);
  x->c_savetext = jundo_commandgroup_new("savetext");
  jpatchercontroller_savebothboxrects(c, x->c_savetext, 1, &a);
  jpatchercontroller_savetext(c, x->c_savetext, &a);
  return 0;
}

t_atom_long jpatchercontroller_entertext(t_object *c, t_atom *box, t_atom_long fixwidth, const char *text) {
  if (!c || !box) return -1;
  // A null text sends no third atom, and entertext_imp then leaves the text alone.
  t_string *s = text ? string_new(text) : nullptr;
  Atoms av = {*box, long_atom(fixwidth)};
  if (s) av.push_back(obj_atom(s));
  const t_atom_long r = run(C(c), entertext_imp, "entertext", av);
  // The string only carries the text through the call and stays owned here, so it must outlive
  // run().
  if (s) object_free(s);
  return r;
}

t_atom_long jpatchercontroller_newobjects(t_object *c, t_atom_long flags, t_atom_long count,
                                          t_atom *dictionaries) {
  if (!c || count < 0 || (count && !dictionaries)) return -1;
  Atoms av = {long_atom(flags)};
  av.insert(av.end(), dictionaries, dictionaries + count);
  return run(C(c), newobjects_imp, "newobjects", av);
}

t_atom_long jpatchercontroller_replaceboxes(t_object *c, t_dictionary *replacement, t_atom_long count,
                                            t_atom *boxes, t_atom_long flags) {
  if (!c || !replacement || count < 0 || (count && !boxes)) return -1;
  // The flags are always sent, so replace_imp takes its branch with a leading integer.
  Atoms av = {long_atom(flags), obj_atom(replacement)};
  av.insert(av.end(), boxes, boxes + count);
  return run(C(c), replace_imp, "replace", av);
}

t_atom_long jpatchercontroller_completeconnection(t_object *c, t_object *cord, t_object *destination,
                                                  t_atom_long inlet) {
  if (!c) return -1;
  return run(C(c), completeconnection_imp, "completeconnection",
             {obj_atom(cord), obj_atom(destination), long_atom(inlet)});
}

t_atom_long jpatchercontroller_movesegment(t_object *c, t_atom *cord, t_atom_long index, double dx,
                                           double dy) {
  if (!c || !cord) return -1;
  return run(C(c), movesegment_imp, "movesegment", {*cord, long_atom(index), float_atom(dx), float_atom(dy)});
}

t_atom_long jpatchercontroller_movelines(t_object *c, t_atom_long count, t_atom *cords, double dx,
                                         double dy) {
  if (!c || count < 0 || (count && !cords)) return -1;
  Atoms av = {float_atom(dx), float_atom(dy)};
  av.insert(av.end(), cords, cords + count);
  return run(C(c), movelines_imp, "movelines", av);
}

t_atom_long jpatchercontroller_removesegment(t_object *c, t_object *cord, t_atom_long segment) {
  Ctl *x = C(c);
  // Wrapped in an atom so that cord_of can check that the cord belongs to this patcher before
  // anything is opened.
  t_atom a = obj_atom(cord);
  if (!x || !cord_of(x, &a)) return -1;
  Transaction t(x, "Remove Segment");
  // Taking out a segment changes the midpoints, so saving them beforehand is the whole inverse.
  jpatchercontroller_saveattr(c, top(x), 1, &a, sym("midpoints"));
  return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
      object_method(cord, sym("removesegment"), reinterpret_cast<void *>(static_cast<t_ptr_int>(segment)))));
}

YOL_END_C
