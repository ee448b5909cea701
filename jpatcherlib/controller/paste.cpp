// Copy, paste, duplicate and the placement of new boxes: the step every edit that makes boxes ends
// with (select them, record their removal, scroll to them, keep them in view, move them clear of
// other boxes, open them for typing).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controller/controller_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_linklist.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_path.h"
#include "yol/ext_prototype.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_query.h"
#include "yol/jvalues.h"

namespace ctl {

namespace {

// With the cascade at 0 after a copy, the first paste uses an offset of 15, 15, the second 30, 30
// and so on, until a copy or the in-view check resets it.
constexpr double kCascade = 15;       // every paste steps this far down and right
constexpr double kDuplicate = 15;     // duplicates appear this far down and right
constexpr double kClearMargin = 3;    // moving clear keeps this far from other boxes
constexpr double kClearLimit = 500;   // ... and gives up beyond this shift
// With a visible area from 0 to 800 across, a cascade of 750 is still accepted and 765 goes back
// to 15.
constexpr double kInViewMargin = 50;  // the cascade starts again this close to the visible edge

t_object *new_clipboard() { return static_cast<t_object *>(object_new(CLASS_NOBOX, sym("clipboard"))); }

// object_method hands back a pointer-sized word even where the answer is a number, so it passes
// through an integer of pointer size before it becomes a long.
t_atom_long word_of(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }

// The offset belongs to the patcher and outlives the paste, so the methods here that set it put it
// back to 0, 0 when they finish.
void set_offset(Ctl *x, double ox, double oy) {
  const double pt[2] = {ox, oy};
  jpatcher_setoffset(x->c_patcher, pt);
}

// The patcher's new-box log for the scope of a paste.
class NewBoxLog {
 public:
  // Whether a log is already open has to be read before this scope begins one. Only a scope that
  // found none ends it, so a paste inside a larger step leaves the log to its outer owner.
  explicit NewBoxLog(Ctl *x) : x_(x), opened_(!P(x)->p_newobjlog) {
    jpatcher_beginlognewobjects(x->c_patcher);
  }
  ~NewBoxLog() {
    if (opened_) jpatcher_endlognewobjects(x_->c_patcher);
  }
  // A copy would carry the same opened_ flag and end the log a second time.
  NewBoxLog(const NewBoxLog &) = delete;
  NewBoxLog &operator=(const NewBoxLog &) = delete;

 private:
  Ctl *x_;
  bool opened_;
};

// The comparisons are strict, so rectangles that only touch do not meet: one spanning 0 to 10 and
// one starting at 10 give false.
bool meets(const t_rect &a, const t_rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Moves the new boxes right until they overlap no other box (giving up past 500).
void move_clear(Ctl *x, t_object *view, const Atoms &boxes) {
  t_symbol *kind = rectname_for_view(view);
  t_rect bound{};
  // The span in the view's rectangle kind, without the view's hiding and cords: the boxes alone.
  for (size_t i = 0; i < boxes.size(); ++i) {
    t_rect r{};
    jbox_get_rect_for_sym(static_cast<t_object *>(atom_getobj(&boxes[i])), kind, &r);
    // The first box seeds the span. Joining it to the zeroed rectangle instead would stretch the
    // span to the origin.
    if (i == 0) {
      bound = r;
      continue;
    }
    // Right and bottom are worked out before x and y change, because they need the old left and
    // top edges together with the old size.
    const double right = std::max(bound.x + bound.width, r.x + r.width);
    const double bottom = std::max(bound.y + bound.height, r.y + r.height);
    bound.x = std::min(bound.x, r.x);
    bound.y = std::min(bound.y, r.y);
    bound.width = right - bound.x;
    bound.height = bottom - bound.y;
  }
  // The span grows by the margin on every side: a box at x 100 with width 50 is tested as x 97
  // with width 56.
  bound = {bound.x - kClearMargin, bound.y - kClearMargin, bound.width + 2 * kClearMargin,
           bound.height + 2 * kClearMargin};
  t_atom_long n = 0;
  t_atom *others = nullptr;
  jpatcher_getboxes(x->c_patcher, &n, &others);
  Atoms rest(others, others + n);
  if (others) sysmem_freeptr(others);
  t_atom_long nrest = static_cast<t_atom_long>(rest.size());
  // nrest goes in as the size of rest and comes back as the number of boxes left, which the resize
  // below relies on. Without this step the new boxes would collide with themselves.
  Atoms excluded = boxes;
  jpatcher_excludeboxes(x->c_patcher, static_cast<t_atom_long>(excluded.size()), excluded.data(), &nrest,
                        rest.data());
  jpatcher_box_cleartemp(x->c_patcher);
  rest.resize(static_cast<size_t>(nrest));
  if (rest.empty()) return;
  t_rect test = bound;
  double shift = 0;
  for (;;) {
    // The intersection call cuts its list down to the boxes it hits, so each round starts from a
    // fresh copy. A box missed at one position may be hit at the next.
    Atoms hit = rest;
    t_atom_long nhit = static_cast<t_atom_long>(hit.size());
    jpatcher_rectintersectsboxrect(x->c_patcher, &test, kind, &nhit, hit.data());
    if (nhit == 0) break;
    double right = -1e10;
    for (t_atom_long i = 0; i < nhit; ++i) {
      t_rect r{};
      jbox_get_rect_for_sym(static_cast<t_object *>(atom_getobj(&hit[static_cast<size_t>(i)])), kind, &r);
      right = std::max(right, r.x + r.width);
    }
    // The test rectangle jumps to the furthest right edge among the hits. With bound.x at 97 and a
    // right edge at 180 the shift is 83, so a box at 100 ends at 183, the margin away from its
    // neighbour.
    test.x = right;
    shift = test.x - bound.x;
    // Giving up returns before any move is made, so the boxes stay where they were rather than
    // stopping part of the way.
    if (shift > kClearLimit) return;
  }
  // The search only moves the test rectangle. The boxes themselves move once, by the total shift,
  // so one move is recorded however many rounds it took.
  if (shift != 0) move_recorded(x, boxes, kind, shift, 0);
}

// Pastes the clipboard's boxes with the flags: the clipboard's answer.
t_atom_long paste_clipboard(Ctl *x, t_atom_long flags) {
  Transaction t(x, "Paste");
  t_object *cb = new_clipboard();
  if (!cb) return -1;
  // The step comes before the paste because jpatchercontroller_pastefromdictionary and
  // jpatchercontroller_pastefrombinbuf take their offset from the cascade.
  x->c_cascadex += kCascade;
  x->c_cascadey += kCascade;
  // This answer stands when the clipboard holds neither of the two kinds of data asked for below.
  t_atom_long r = -1;
  if (word_of(object_method(cb, sym("hasdatatype"), reinterpret_cast<void *>(JCLIPBOARD_PATCHER)))) {
    t_dictionary *d = nullptr;
    r = word_of(object_method(cb, sym("todictionary"), &d));
    if (r == 0 && d) jpatchercontroller_pastefromdictionary(O(x), d, flags);
    // The paste does not take the dictionary over, so it is released here, even when the
    // conversion reported an error but still left one.
    if (d) object_free(d);
  } else if (word_of(
                 object_method(cb, sym("hasdatatype"), reinterpret_cast<void *>(JCLIPBOARD_OLDPATCHER)))) {
    auto *b = static_cast<t_binbuf *>(binbuf_new());
    t_int16 preventwindow = 0;
    r = b ? word_of(object_method(cb, sym("tobinbuf"), b, &preventwindow)) : -1;
    if (r == 0) {
      // jpatchercontroller_pastefrombinbuf answers 0 whether or not boxes were made, so the number
      // of boxes before and after is what tells.
      const t_atom_long before = linklist_getsize(P(x)->p_boxes);
      jpatchercontroller_pastefrombinbuf(O(x), b, preventwindow, flags);
      // Old text that builds nothing (its errors are posted) is no paste.
      if (linklist_getsize(P(x)->p_boxes) == before) r = -1;
    }
    if (b) object_free(b);
  }
  object_free(cb);
  return r;
}

}  // namespace

// One method serves two messages: the name it was called by decides whether the clipboard data is
// compressed.
YOL_CTL_METHOD(copy_imp) {
  return jpatchercontroller_copyboxes(O(x), argc, argv, s == sym("copycompressed"));
}

// The flags arrive as the first atom. Without a long there they are 0, and the boxes are pasted
// without being selected, brought to the front or placed.
YOL_CTL_METHOD(paste_imp) {
  (void)s;
  return paste_clipboard(x, argc >= 1 && argv && atom_gettype(argv) == A_LONG ? atom_getlong(argv) : 0);
}

// Works through a dictionary of its own instead of the clipboard, so duplicating leaves both the
// clipboard and the paste cascade as they were.
YOL_CTL_METHOD(duplicate_imp) {
  (void)s;
  t_dictionary *d = nullptr;
  if (jpatchercontroller_copytodictionary(O(x), argc, argv, &d) != 0 || !d) return -1;
  Transaction t(x, "Duplicate");
  // With the cascade offset disabled, jpatchercontroller_pastefromdictionary keeps the offset set
  // here. If it was already disabled, the offset in force is used instead of 15, 15.
  const t_atom_long old = jpatchercontroller_disableoffset(O(x), 1);
  if (!old) set_offset(x, kDuplicate, kDuplicate);
  const t_atom_long r =
      jpatchercontroller_pastefromdictionary(O(x), d, JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SELECT);
  set_offset(x, 0, 0);
  jpatchercontroller_disableoffset(O(x), old);
  object_free(d);
  return r;
}

// Turns the clipboard into a dictionary and leaves the exchange of boxes to replace_imp. If the
// conversion fails nothing is replaced, and its error is the answer.
YOL_CTL_METHOD(pastereplace_imp) {
  (void)s;
  Transaction t(x, "Paste Replace");
  t_object *cb = new_clipboard();
  if (!cb) return -1;
  t_dictionary *d = nullptr;
  t_atom_long r = word_of(object_method(cb, sym("todictionary"), &d));
  object_free(cb);
  if (r == 0 && d) {
    // replace_imp is given the flags first, then the dictionary, then the boxes to replace;
    // jpatchercontroller_applyboxprototype builds the same order.
    Atoms av = {long_atom(JPATCHERCONTROLLER_SCROLL | JPATCHERCONTROLLER_SELECT), obj_atom(d)};
    // A negative count is raised to 0, which makes the range empty instead of running backwards.
    av.insert(av.end(), argv, argv + std::max<t_atom_long>(argc, 0));
    r = run(x, replace_imp, "replace", av);
  }
  // The atom list refers to the dictionary by pointer, so it is released only after the replace
  // has run.
  if (d) object_free(d);
  return r;
}

}  // namespace ctl

using namespace ctl;

YOL_BEGIN_C

t_yol_err jpatchercontroller_copytodictionary(t_object *c, t_atom_long count, t_atom *boxes,
                                              t_dictionary **out) {
  // On success the caller owns the dictionary and must free it. The out pointer is cleared before
  // the other checks, so after a failure it holds null and not a stale value.
  Ctl *x = C(c);
  if (out) *out = nullptr;
  if (!x || !out || count <= 0 || !boxes) return -1;
  Atoms given = atoms_of(boxes_of(x, count, boxes));
  if (given.empty()) return -1;
  t_dictionary *d = dictionary_new();
  if (!d) return -1;
  const auto n = static_cast<t_atom_long>(given.size());
  jpatcher_appendboxestodictionary(x->c_patcher, d, n, given.data());
  t_atom_long nlines = 0;
  t_atom *lines = nullptr;
  // The cords are asked for separately, for the same boxes that were just written. The call
  // allocates the array, which is freed here once the cords are in the dictionary.
  jpatcher_getfullyconnectedlines(x->c_patcher, n, given.data(), &nlines, &lines);
  jpatcher_appendlinestodictionary(x->c_patcher, d, nlines, lines);
  if (lines) sysmem_freeptr(lines);
  *out = d;
  return 0;
}

t_atom_long jpatchercontroller_copyboxes(t_object *c, t_atom_long count, t_atom *boxes,
                                         t_atom_long compressed) {
  Ctl *x = C(c);
  if (!x) return -1;
  // A copy restarts the cascade, so the next ordinary paste begins again at 15, 15. This happens
  // even if the copy then fails.
  x->c_cascadex = x->c_cascadey = 0;
  t_dictionary *d = nullptr;
  if (jpatchercontroller_copytodictionary(c, count, boxes, &d) != 0) return -1;
  t_object *cb = new_clipboard();
  t_atom_long r = -1;
  if (cb) {
    r = compressed
            ? word_of(object_method(cb, sym("fromdictionary_compress"), d, reinterpret_cast<void *>(1)))
            : word_of(object_method(cb, sym("fromdictionary"), d));
    object_free(cb);
  }
  // The clipboard object does not take the dictionary over, so it is released here whatever the
  // clipboard answered.
  object_free(d);
  return r;
}

t_atom_long jpatchercontroller_paste(t_object *c) {
  return c ? run(C(c), paste_imp, "paste",
                 {long_atom(JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SCROLL |
                            JPATCHERCONTROLLER_SELECT | JPATCHERCONTROLLER_INVIEW)})
           : -1;
}

t_atom_long jpatchercontroller_pasteat(t_object *c, double px, double py) {
  Ctl *x = C(c);
  if (!x) return -1;
  // The point has to stay set until the run is over: it offsets the boxes as they are built, and
  // jpatchercontroller_processnewobjects reads it back for the ATOFFSET flag to put the corner of
  // their span exactly there.
  set_offset(x, px, py);
  const t_atom_long old = jpatchercontroller_disableoffset(c, 1);
  const t_atom_long r = run(x, paste_imp, "paste",
                            {long_atom(JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SCROLL |
                                       JPATCHERCONTROLLER_ATOFFSET | JPATCHERCONTROLLER_SELECT)});
  jpatchercontroller_disableoffset(c, old);
  set_offset(x, 0, 0);
  return r;
}

t_atom_long jpatchercontroller_pastefromdictionary(t_object *c, t_dictionary *d, t_atom_long flags) {
  Ctl *x = C(c);
  if (!x || !d) return -1;
  // When a caller has disabled the cascade, its own offset is left alone here and again at the
  // end, where that caller clears it.
  if (!x->c_disableoffset) set_offset(x, x->c_cascadex, x->c_cascadey);
  t_atom_long r = 0;
  {
    Transaction t(x, "pastefromdictionary");
    // Declared after the transaction, so it is destroyed first: the log ends while the transaction
    // is still open. The new boxes must be processed inside both scopes, since they are read from
    // the log and recorded in the current command group.
    NewBoxLog log(x);
    r = jpatcher_pastefromdictionary(x->c_patcher, d);
    if (jpatcher_getnewobjectssize(x->c_patcher) > 0)
      jpatchercontroller_processnewobjects(c, top(x), x->c_view, flags);
  }
  if (!x->c_disableoffset) set_offset(x, 0, 0);
  return r;
}

t_atom_long jpatchercontroller_pastefrombinbuf(t_object *c, t_binbuf *b, t_atom_long preventwindow,
                                               t_atom_long flags) {
  // The answer is -1 only for a missing controller or binbuf. Otherwise it is 0, even if the text
  // built nothing.
  Ctl *x = C(c);
  if (!x || !b) return -1;
  if (!x->c_disableoffset) set_offset(x, x->c_cascadex, x->c_cascadey);
  {
    Transaction t(x, "pastefrombinbuf");
    NewBoxLog log(x);
    jpatcher_pastefrombinbuf(x->c_patcher, b, preventwindow);
    if (jpatcher_getnewobjectssize(x->c_patcher) > 0)
      jpatchercontroller_processnewobjects(c, top(x), x->c_view, flags);
  }
  if (!x->c_disableoffset) set_offset(x, 0, 0);
  return 0;
}

t_atom_long jpatchercontroller_duplicateboxes(t_object *c, t_atom_long count, t_atom *boxes) {
  // A count of 0 is accepted with a null array and gives an empty list; a positive count needs the
  // array.
  if (!c || count < 0 || (count && !boxes)) return -1;
  return run(C(c), duplicate_imp, "duplicate", Atoms(boxes, boxes + count));
}

t_atom_long jpatchercontroller_pastereplaceboxes(t_object *c, t_atom_long count, t_atom *boxes) {
  if (!c || count < 0 || (count && !boxes)) return -1;
  return run(C(c), pastereplace_imp, "pastereplace", Atoms(boxes, boxes + count));
}

t_atom_long jpatchercontroller_pastefileat(t_object *c, const char *filename, double px, double py) {
  Ctl *x = C(c);
  if (!x || !filename) return -1;
  set_offset(x, px, py);
  const t_atom_long old = jpatchercontroller_disableoffset(c, 1);
  const t_atom_long flags = JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SCROLL |
                            JPATCHERCONTROLLER_ATOFFSET | JPATCHERCONTROLLER_SELECT;
  char name[YOL_PATH_CHARS];
  // strncpy writes no terminator when the name fills the buffer, so the last byte is set by hand.
  // A longer name is cut.
  std::strncpy(name, filename, sizeof name - 1);
  name[sizeof name - 1] = 0;
  short path = 0;
  t_fourcc type = 0;
  // The order matters below: the first type selects the dictionary route, and the second sets the
  // flag passed to binbuf_read.
  const t_fourcc types[] = {YOL_FOURCC('J', 'S', 'O', 'N'), YOL_FOURCC('y', 'o', 'l', 'b'),
                            YOL_FOURCC('T', 'E', 'X', 'T')};
  if (locatefile_extended(name, &path, &type, types, 3) == 0) {
    if (type == types[0]) {
      t_dictionary *d = nullptr;
      if (dictionary_read(name, path, &d) == 0 && d) {
        t_object *pd = nullptr;
        // The boxes come from the file's patcher entry. That entry belongs to the dictionary read
        // from the file, so only the outer one is freed, and only after the paste.
        if (dictionary_getdictionary(d, sym("patcher"), &pd) == 0 && pd)
          jpatchercontroller_pastefromdictionary(c, reinterpret_cast<t_dictionary *>(pd), flags);
        object_free(d);
      }
    } else if (auto *b = static_cast<t_binbuf *>(binbuf_new())) {
      if (binbuf_read(b, name, path, type == types[1] ? 1 : 0) == 0)
        jpatchercontroller_pastefrombinbuf(c, b, 1, flags);
      object_free(b);
    }
  }
  // The answer is 0 even when the file is not found or cannot be read; callers learn only of a
  // missing controller or name.
  jpatchercontroller_disableoffset(c, old);
  set_offset(x, 0, 0);
  return 0;
}

t_atom_long jpatchercontroller_pastefileintoobject(t_object *c, t_object *object, const char *filename) {
  if (!c || !object || !filename) return -1;
  t_atom_long index = 0;
  // The index is kept between calls so that each one moves on to the next subpatcher, until null
  // ends the loop. Subpatchers without a controller are passed over, and an object with none still
  // answers 0.
  while (auto *sub = static_cast<t_object *>(object_subpatcher(object, &index, nullptr)))
    if (t_object *sc = jpatcher_get_controller(sub)) jpatchercontroller_pastefileat(sc, filename, 0, 0);
  return 0;
}

t_object *jpatchercontroller_createobject(t_object *c, t_dictionary *box, t_atom_long flags) {
  Ctl *x = C(c);
  if (!x || !box) return nullptr;
  t_dictionary *wrapper = dictionary_new();  // takes the box dictionary over
  if (!wrapper) return nullptr;
  // From here the box dictionary is released together with the wrapper at the end, so the caller
  // must not free it after this point.
  dictionary_appenddictionary(wrapper, sym("box"), reinterpret_cast<t_object *>(box));
  // Keeps the new-box log open past the run, because the created box is looked up in it
  // afterwards.
  x->c_keepnewobjects = 1;
  // Read before the run, which may open the log itself. Only a log that was not open beforehand is
  // ended below, so an outer paste keeps its own.
  const bool openedlog = !P(x)->p_newobjlog;
  run(x, newobjects_imp, "newobjects", {long_atom(flags), obj_atom(wrapper)});
  x->c_keepnewobjects = 0;
  t_atom_long n = 0;
  t_atom *made = nullptr;
  t_object *result = nullptr;
  if (jpatcher_getnewobjects(x->c_patcher, &n, &made) == 0 && n > 0)
    result = static_cast<t_object *>(atom_getobj(made));
  if (made) sysmem_freeptr(made);
  if (openedlog) jpatcher_endlognewobjects(x->c_patcher);
  object_free(wrapper);
  return result;
}

t_atom_long jpatchercontroller_connectobjects(t_object *c, t_object *source, t_atom_long outlet,
                                              t_object *destination, t_atom_long inlet) {
  if (!c) return -1;
  jpatcher_connectobj(C(c)->c_patcher, source, outlet, destination, inlet, 0, 0, 0);
  return 0;
}

t_atom_long jpatchercontroller_applyboxprototype(t_object *c, t_object *box, t_symbol *prototypename,
                                                 t_atom_long flags) {
  Ctl *x = C(c);
  t_atom a = obj_atom(box);
  if (!x || !prototypename || !box_of(x, &a)) return -1;
  t_symbol *cls = jbox_get_yolclass(box);
  // A prototype may be stored as a dictionary or as a binbuf. The dictionary is tried first, and
  // the binbuf is converted only if there is none.
  t_dictionary *d = nullptr;
  prototype_getdictionary(cls, prototypename, &d);
  if (!d) {
    t_binbuf *b = nullptr;
    prototype_getbinbuf(cls, prototypename, &b);
    if (!b) return -1;
    // The old form is converted by building it in a scratch patcher and writing its first box to a
    // dictionary. The scratch patcher can go once that is done, and the user's patcher is not
    // touched.
    auto *scratch = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, sym("jpatcher"), 0, nullptr));
    if (scratch) {
      jpatcher_pastefrombinbuf(scratch, b, 0);
      if (t_object *first = jpatcher_get_firstobject(scratch)) {
        t_atom f = obj_atom(first);
        d = dictionary_new();
        if (d) jpatcher_appendboxestodictionary(scratch, d, 1, &f);
      }
      object_free(scratch);
    }
    object_free(b);
  }
  if (!d) return -1;
  char name[600];
  // snprintf cuts a very long prototype name to fit the buffer and still terminates it.
  std::snprintf(name, sizeof name, "Apply Prototype (%s)", prototypename->s_name);
  t_atom_long r = 0;
  {
    Transaction t(x, name);
    r = run(x, replace_imp, "replace", {long_atom(flags), obj_atom(d), a});
  }
  object_free(d);
  return r;
}

t_atom_long jpatchercontroller_processnewobjects(t_object *c, t_jundo_commandgroup *group, t_object *view,
                                                 t_atom_long flags) {
  Ctl *x = C(c);
  if (!x) return -1;
  // A replay skips the presentation change and the bringing to front, but it does scroll, so the
  // user sees what came back.
  const bool replay = replaying(x);
  if (replay) flags |= JPATCHERCONTROLLER_SCROLL;
  t_atom_long n = 0;
  t_atom *made = nullptr;
  if (jpatcher_getnewobjects(x->c_patcher, &n, &made) != 0 || n <= 0) {
    if (made) sysmem_freeptr(made);
    return -1;
  }
  Atoms boxes(made, made + n);
  sysmem_freeptr(made);
  t_symbol *cls = n == 1 ? object_classname(atom_getobj(&boxes[0])) : nullptr;
  // Typing opens only for a single new box of one of these three classes. With several boxes cls
  // is null and matches none of them.
  const bool autoedit =
      x->c_autoeditnextbox && (cls == sym("newobj") || cls == sym("message") || cls == sym("comment"));

  // Without a view, the presentation change, selection and placement are skipped, but the removal
  // can still be recorded.
  if (view) {
    if (!replay && patcherview_get_presentation(view)) {
      Atoms av = {sym_atom(sym("presentation")), long_atom(1), long_atom(1)};
      av.insert(av.end(), boxes.begin(), boxes.end());
      run(x, setattr_imp, "setattr", av);
    }
    // A box about to be opened for typing is not selected first, and a locked view takes no
    // selection.
    if ((flags & JPATCHERCONTROLLER_SELECT) && !patcherview_get_locked(view) && !autoedit)
      object_attr_setvalueof(view, sym("selectedboxes"), n, boxes.data());
  }
  if (!replay && (flags & JPATCHERCONTROLLER_TOFRONT))
    jpatcher_bringtofront(x->c_patcher, nullptr, n, boxes.data());

  t_atom_long result = -1;
  if (group) {
    // The boxes are recorded by moniker rather than by pointer. A box that yields none is left
    // out, and if none is left nothing is recorded and the answer is -1, as it is without a group.
    Atoms monikers;
    for (const t_atom &b : boxes) {
      t_atom m;
      if (box_moniker(static_cast<t_object *>(atom_getobj(&b)), &m)) monikers.push_back(m);
    }
    result = monikers.empty() ? -1 : record(group, nullptr, sym("removeobjects"), monikers);
  }
  if (flags & JPATCHERCONTROLLER_FIXWIDTH)
    for (const t_atom &b : boxes)
      jpatchercontroller_dofixwidth(static_cast<t_object *>(atom_getobj(&b)), nullptr);
  if ((flags & JPATCHERCONTROLLER_PROTONAME) && x->c_protoname) {
    for (const t_atom &b : boxes)
      jbox_set_prototypename(static_cast<t_object *>(atom_getobj(&b)), x->c_protoname);
    // The pending prototype name applies to one batch of new boxes, so it is dropped once used.
    x->c_protoname = nullptr;
  }

  const t_atom_long placing = JPATCHERCONTROLLER_ATOFFSET | JPATCHERCONTROLLER_SCROLL |
                              JPATCHERCONTROLLER_INVIEW | JPATCHERCONTROLLER_POSITION;
  // The steps run in a fixed order: into view, to the offset, scroll, then the fixed position. The
  // first two update the span by hand, so the scroll goes to where the boxes ended up.
  if (view && (flags & placing)) {
    t_symbol *kind = rectname_for_view(view);
    t_rect bound{};
    jpatcher_boxspan(x->c_patcher, view, n, boxes.data(), &bound);
    if (flags & JPATCHERCONTROLLER_INVIEW) {
      t_rect visible{};
      object_method(view, sym("getvisiblecanvasrect"), &visible);
      // The restart comes before the move below, so that move already uses the fresh cascade.
      if (x->c_cascadex > visible.x + visible.width - kInViewMargin ||
          x->c_cascadey > visible.y + visible.height - kInViewMargin)
        x->c_cascadex = x->c_cascadey = kCascade;
      // Only boxes wholly outside the visible area are moved. With the area starting at 1000, the
      // span at 200 and the cascade at 15, dx is 815 and the span lands at 1015, just inside the
      // edge.
      if (!meets(bound, visible)) {
        const double dx = visible.x - bound.x + x->c_cascadex, dy = visible.y - bound.y + x->c_cascadey;
        move_recorded(x, boxes, kind, dx, dy);
        bound.x += dx;
        bound.y += dy;
      }
    }
    if (flags & JPATCHERCONTROLLER_ATOFFSET) {
      double offset[2] = {0, 0};
      jpatcher_getoffset(x->c_patcher, offset);
      // Moves the whole group by one distance, which keeps its layout: an offset of 300 and a span
      // starting at 120 give 180. A group already in place records no move.
      const double dx = offset[0] - bound.x, dy = offset[1] - bound.y;
      if (dx != 0 || dy != 0) move_recorded(x, boxes, kind, dx, dy);
      bound.x = offset[0];
      bound.y = offset[1];
    }
    if (flags & JPATCHERCONTROLLER_SCROLL)
      object_method(view, sym("scrollviewtoshow"), &bound, reinterpret_cast<void *>(1));
    if (flags & JPATCHERCONTROLLER_POSITION)
      for (const t_atom &b : boxes) {
        auto *box = static_cast<t_object *>(atom_getobj(&b));
        t_rect r{};
        // The rectangle is read first so that the box keeps its width and height; only its corner
        // is replaced.
        jbox_get_rect_for_sym(box, kind, &r);
        r.x = x->c_positionx;
        r.y = x->c_positiony;
        jbox_set_rect_for_sym(box, kind, &r);
      }
  }
  // Runs after the placement, so overlaps are judged at the boxes' final place.
  if (flags & JPATCHERCONTROLLER_CLEAR) move_clear(x, view, boxes);
  // Typing opens last, once the box has stopped moving.
  if (autoedit && view) object_method(view, sym("begineditbox"), atom_getobj(&boxes[0]));
  // The request covers one batch only and is dropped even if this batch did not qualify for it.
  x->c_autoeditnextbox = 0;
  return result;
}

YOL_END_C
