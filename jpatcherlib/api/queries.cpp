// Patcher queries: listing and filtering boxes, depth order, hit testing and the span of boxes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatchline.h"

#include "patcher/jpatcher_index.h"

namespace {

// Both nearest searches start from this value and demand a strictly smaller one, so a box or inlet
// 100000 units away (squared, 1e10) or farther is not found.
constexpr double kFar = 1e10;  // squared distances from here on never count

t_symbol *sym(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }
// An atom that holds no object gives null, so callers can skip it with the same test they use for
// a null object.
t_object *obj_at(const t_atom *a) {
  return atom_gettype(a) == A_OBJ ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
}

// A null view counts as patching, so every search without a view measures in patching coordinates.
t_symbol *rect_kind(t_object *view) {
  return view && patcherview_get_presentation(view) ? sym("presentation_rect") : sym("patching_rect");
}

// Keeps the atoms whose box passes the test, in order, and lowers the count.
template <class Test>
t_yol_err keep_if(t_object *patcher, t_atom_long *count, t_atom *atoms, Test test) {
  if (!patcher || !count || !atoms) return -1;
  t_atom_long kept = 0;
  // The array is compacted in place: kept never passes i, so no atom is overwritten before it has
  // been read. With A, 5, B, C and a test that passes A and C, the array becomes A, C, B, C and
  // the count 2. Atoms past the new count are leftovers, and the caller must not read them.
  for (t_atom_long i = 0; i < *count; ++i) {
    t_object *b = obj_at(atoms + i);
    if (b && test(b)) atoms[kept++] = atoms[i];
  }
  *count = kept;
  return 0;
}

t_yol_err new_array(const std::vector<t_object *> &objects, t_atom_long *count, t_atom **atoms) {
  *count = 0;
  *atoms = nullptr;
  // An empty list is a success with a null array, so callers must go by the count and not by the
  // pointer.
  if (objects.empty()) return 0;
  *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(objects.size() * sizeof(t_atom))));
  // The count is still 0 here, so a failed allocation leaves a consistent empty result.
  if (!*atoms) return YOL_ERR_OUT_OF_MEM;
  for (size_t i = 0; i < objects.size(); ++i) atom_setobj(*atoms + i, objects[i]);
  *count = static_cast<t_atom_long>(objects.size());
  return 0;
}

// The same type and the same value.
bool same_atom(const t_atom *a, const t_atom *b) {
  // The types must agree first, so the integer 1 and the float 1.0 do not match even though their
  // values do.
  if (atom_gettype(a) != atom_gettype(b)) return false;
  // Objects match by identity, not by content.
  return atom_gettype(a) == A_OBJ ? atom_getobj(a) == atom_getobj(b) : atom_equal(a, b) != 0;
}

// The attribute test of jpatcher_queryattr before the invert flag: match or not.
bool attr_matches(t_object *box, t_symbol *attr, t_atom_long op, t_atom_long n, const t_atom *values,
                  bool &known) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // known goes back separately from the match, because a box without the attribute must be dropped
  // even when the test is inverted.
  known = object_attr_get(box, attr) && object_attr_getvalueof(box, attr, &ac, &av) == 0;
  bool match = false;
  // A different number of values is a plain "no match", which an inverted query turns into a kept
  // box.
  if (known && ac == n) {
    if (op == 0) {
      // Starting from true means that an empty attribute value matches a query with n = 0.
      match = true;
      for (t_atom_long i = 0; match && i < n; ++i) match = same_atom(av + i, values + i);
    } else if (op == -1) {
      // Less-than works on single numbers only. The attribute's own type decides how the query
      // value is read: an integer attribute compares as integers, a float one as floats. Other
      // types post a message and count as no match.
      if (n != 1)
        post("jpatcher_queryattr: can't test array attr in this way");
      else if (atom_gettype(av) == A_LONG)
        match = atom_getlong(av) < atom_getlong(values);
      else if (atom_gettype(av) == A_FLOAT)
        match = atom_getfloat(av) < atom_getfloat(values);
      else
        post("jpatcher_queryattr: not meaningful on this data type");
    } else {
      post("jpatcher_queryattr: unknown attr_op");
    }
  }
  // The value was allocated for this call, and all the branches above come through here to free
  // it.
  if (av) sysmem_freeptr(av);
  return match;
}

// The point's squared distance from the rectangle (0 inside it).
double distance2(const t_rect &r, double x, double y) {
  // Only the overshoot beyond the nearer edge counts. For a rectangle with x 10 and width 20, a
  // point at x 35 gives dx = 35 - 30 = 5, and with y inside the rectangle the result is 25.
  // Squares are enough for ranking, so no root is taken.
  const double dx = x < r.x ? r.x - x : x > r.x + r.width ? x - (r.x + r.width) : 0;
  const double dy = y < r.y ? r.y - y : y > r.y + r.height ? y - (r.y + r.height) : 0;
  return dx * dx + dy * dy;
}

void widen(t_rect &span, bool &any, double l, double t, double r, double b) {
  // The first rectangle replaces the span instead of being merged. Merging into the zeroed span
  // would always pull the origin into the result.
  if (!any) {
    span = {l, t, r, b};  // left, top, right, bottom while collecting
    any = true;
    return;
  }
  span.x = std::min(span.x, l);
  span.y = std::min(span.y, t);
  span.width = std::max(span.width, r);
  span.height = std::max(span.height, b);
}

// Stands in for the cord's drawing bounds (the bounds of its rounded path, which the cord views
// build) until cords have paths: the rectangle around the start, the midpoints and the end, widened
// by the drawing margin (3 for the specially drawn cords, else 2).
t_rect cord_bounds_standin(t_jpatchline *l) {
  double x = 0, y = 0;
  jpatchline_getstartpoint(l, &x, &y);
  // l0, t0, r0 and b0 begin as the start point alone, so a cord with no midpoints and no end still
  // yields a rectangle.
  double l0 = x, t0 = y, r0 = x, b0 = y;
  auto add = [&](double px, double py) {
    l0 = std::min(l0, px), t0 = std::min(t0, py), r0 = std::max(r0, px), b0 = std::max(b0, py);
  };
  for (t_atom_long i = 0; l->l_midpoints && i < l->l_midpoints->count; ++i)
    add(l->l_midpoints->points[i].x, l->l_midpoints->points[i].y);
  // The end point joins in only when the call reports success; otherwise x and y may not describe
  // an end.
  if (jpatchline_getendpoint(l, &x, &y) == 0) add(x, y);
  t_symbol *type = jpatchline_gettype(l);
  // The margin is added on all four sides, hence twice in the size. A plain cord from (10, 10) to
  // (50, 30) gives x 8, y 8, width 44 and height 24.
  const double m =
      type == sym("signal") || type == sym("pel_matrix") || type == sym("pel_gl_texture") ? 3. : 2.;
  return t_rect{l0 - m, t0 - m, r0 - l0 + 2 * m, b0 - t0 + 2 * m};
}

t_yol_err msg_getboxnames(t_object *patcher, t_atom_long *count, t_symbol ***names) {
  return jpatcher_getboxnames(patcher, count, names);
}

}  // namespace

YOL_BEGIN_C

t_yol_err jpatcher_getboxes(t_object *patcher, t_atom_long *count, t_atom **atoms) {
  if (!patcher || !count || !atoms) return -1;
  // The array is new and belongs to the caller, who frees it with sysmem_freeptr. It holds
  // pointers to the live boxes, not copies.
  return new_array(jpatcher_boxes(P(patcher)), count, atoms);
}

t_yol_err jpatcher_getboxnames(t_object *patcher, t_atom_long *count, t_symbol ***names) {
  if (!patcher || !count || !names) return -1;
  return hashtab_getkeys(P(patcher)->p_boxnames, count, names);
}

t_yol_err jpatcher_dictionary_query(t_dictionary *d, void *, t_symbol **keys, t_symbol **extrakeys,
                                    t_atom_long *count, t_atom **atoms) {
  // The results are cleared before the arguments are checked, so a failed call leaves zero and
  // null in them.
  if (count) *count = 0;
  if (atoms) *atoms = nullptr;
  t_object *pd = nullptr;
  t_atom_long nb = 0;
  t_atom *bv = nullptr;
  // The dictionary must have the shape of a saved patcher: "patcher" holding a "boxes" array,
  // whose entries each hold a "box" dictionary. Without the outer two levels the call fails; a
  // malformed entry is just skipped in the loop.
  if (!d || !keys || !count || !atoms || dictionary_getdictionary(d, sym("patcher"), &pd) != 0 || !pd ||
      dictionary_getatoms(reinterpret_cast<t_dictionary *>(pd), sym("boxes"), &nb, &bv) != 0)
    return -1;
  std::vector<t_object *> found;
  for (t_atom_long i = 0; i < nb; ++i) {
    auto *entry = obj_at(bv + i);
    t_object *bo = nullptr, *io = nullptr;
    if (!entry || object_classname(entry) != sym("dictionary") ||
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), sym("box"), &bo) != 0 || !bo)
      continue;
    auto *box = reinterpret_cast<t_dictionary *>(bo);
    t_dictionary *ia = dictionary_getdictionary(box, sym("instance_attributes"), &io) == 0 && io
                           ? reinterpret_cast<t_dictionary *>(io)
                           : nullptr;
    // All the keys must be present, in the box or in its instance attributes. A list that starts
    // with its null terminator therefore matches every well-formed box.
    bool match = true;
    for (t_symbol **k = keys; match && *k; ++k)
      match = dictionary_hasentry(box, *k) || (ia && dictionary_hasentry(ia, *k));
    if (!match) continue;
    // Each match is answered with a new dictionary holding just the requested entries, handed to
    // the caller through the array. The source dictionary is not changed.
    t_dictionary *out = dictionary_new();
    if (!out) continue;
    auto copy = [out](t_dictionary *from, t_symbol **list) {
      // The test on from and list lets the calls below pass a missing instance attribute
      // dictionary or a null extrakeys without checks of their own.
      for (t_symbol **k = list; from && list && *k; ++k) {
        if (!dictionary_hasentry(from, *k)) continue;
        // dictionary_copyentries takes a null-terminated list of names, so each present key is
        // wrapped in a list of its own.
        t_symbol *one[2] = {*k, nullptr};
        dictionary_copyentries(from, out, one);
      }
    };
    copy(box, keys);
    copy(ia, keys);
    // Unlike keys, the extra keys take no part in the matching: an absent one is simply missing
    // from the result.
    copy(box, extrakeys);
    copy(ia, extrakeys);
    found.push_back(reinterpret_cast<t_object *>(out));
  }
  return new_array(found, count, atoms);
}

t_yol_err jpatcher_outletcanconnect(t_object *patcher, t_object *source, t_atom_long outlet,
                                    t_atom_long *count, t_atom *atoms) {
  if (!source) return -1;
  // Like the other filters built on keep_if, this rewrites the caller's array and count in place.
  // On entry the count must be the number of valid atoms.
  return keep_if(patcher, count, atoms,
                 [&](t_object *b) { return jbox_outletcanconnect(b, source, outlet) != 0; });
}

t_yol_err jpatcher_rectintersectsboxrect(t_object *patcher, const t_rect *rect, t_symbol *rectname,
                                         t_atom_long *count, t_atom *atoms) {
  if (!rect || !rectname) return -1;
  return keep_if(patcher, count, atoms,
                 [&](t_object *b) { return jbox_intersectsrect(B(b), rectname, rect) != 0; });
}

t_yol_err jpatcher_ptintersectsboxrect(t_object *patcher, const t_pt *pt, t_symbol *rectname,
                                       t_atom_long *count, t_atom *atoms) {
  if (!pt || !rectname) return -1;
  return keep_if(patcher, count, atoms,
                 [&](t_object *b) { return jbox_intersectspt(B(b), rectname, pt) != 0; });
}

t_yol_err jpatcher_queryattr(t_object *patcher, t_symbol *attrname, t_atom_long operation, t_atom_long invert,
                             t_atom_long n, t_atom *values, t_atom_long *count, t_atom *atoms) {
  // A null values pointer is accepted only together with n = 0.
  if (!attrname || n < 0 || (n && !values)) return -1;
  // Because "not less" is the plain negation, it also keeps boxes whose attribute could not be
  // compared, such as one with several values. For an attribute of 5 and a query value of 3, 5 < 3
  // is false and the flipped invert keeps the box. An invert passed along with operation 1 cancels
  // out and leaves less-than.
  if (operation == 1) {  // not less than: less than, inverted
    operation = -1;
    invert = !invert;
  }
  return keep_if(patcher, count, atoms, [&](t_object *b) {
    bool known = false;
    const bool match = attr_matches(b, attrname, operation, n, values, known);
    // invert is reduced to true or false first, so any nonzero value inverts in the same way.
    return known && match != (invert != 0);
  });
}

t_yol_err jpatcher_excludeboxes(t_object *patcher, t_atom_long excount, t_atom *excluded, t_atom_long *count,
                                t_atom *atoms) {
  if (!patcher || !count || !atoms) return -1;
  if (*count == 0) return 0;
  // The excluded boxes are marked once and the filter then reads only b_mark, so there is no
  // search of the excluded list for each box. The marking has to come first.
  jpatcher_box_marktemp(patcher, excluded ? excount : 0, excluded);
  return keep_if(patcher, count, atoms, [](t_object *b) { return B(b)->b_mark == 0; });
}

t_yol_err jpatcher_sortboxes_byzorder(t_object *patcher, t_atom_long reverse, t_atom_long count,
                                      t_atom *atoms) {
  if (!patcher || !atoms) return -1;
  if (count < 2) return 0;
  // Nothing is compared here: the given boxes are marked, then the patcher's own list is walked
  // and the marked ones are written back in that order. With A, B, C in the patcher and C, A
  // given, the result is A, C, or C, A when reversed.
  jpatcher_box_marktemp(patcher, count, atoms);
  std::vector<t_object *> order = jpatcher_boxes(P(patcher));
  if (reverse) std::reverse(order.begin(), order.end());
  t_atom_long k = 0;
  // The test on k keeps the writes inside the caller's array should more boxes carry a mark than
  // were given.
  for (t_object *b : order)
    if (B(b)->b_mark && k < count) atom_setobj(atoms + k++, b);
  return 0;
}

t_yol_err jpatcher_nearestbox(t_object *patcher, t_object *view, double x, double y, t_atom_long count,
                              t_atom *atoms, t_object **box) {
  if (!patcher || !atoms || !box) return -1;
  *box = nullptr;
  t_symbol *kind = rect_kind(view);
  // The filter and the sort both rewrite their array, so they get a copy; the caller's atoms are
  // needed intact for the distance search below.
  std::vector<t_atom> inside(atoms, atoms + std::max<t_atom_long>(count, 0));
  t_atom_long n = count;
  const t_pt pt = {x, y};
  jpatcher_ptintersectsboxrect(patcher, &pt, kind, &n, inside.data());
  if (n > 0) {
    // Where boxes overlap under the point, the reversed order puts the frontmost one first, and
    // that one is the answer.
    jpatcher_sortboxes_byzorder(patcher, 1, n, inside.data());
    // The sort leaves its marks on the boxes, so they are cleared here.
    jpatcher_box_cleartemp(patcher);
    *box = obj_at(inside.data());
    return 0;
  }
  // No box contains the point, so the one with the nearest edge wins. Among equal distances the
  // earliest in the array stays, because the comparison is strict. When none qualifies, the result
  // is null and the call still succeeds.
  double best = kFar;
  for (t_atom_long i = 0; i < count; ++i) {
    t_object *b = obj_at(atoms + i);
    t_rect r;
    if (!b || jbox_get_rect_for_sym(b, kind, &r) != 0) continue;
    const double d = distance2(r, x, y);
    if (d < best) {
      best = d;
      *box = b;
    }
  }
  return 0;
}

t_yol_err jpatcher_hittest(t_object *patcher, t_object *view, double x, double y, t_atom_long *result,
                           t_object **box, t_atom_long *index) {
  if (result) *result = 0;
  if (box) *box = nullptr;
  if (index) *index = 0;
  if (!patcher || !view) return -1;
  const bool bglocked = jpatcher_get_bglocked(patcher) != 0;
  std::vector<t_atom> candidates;
  for (t_object *b : jpatcher_boxes(P(patcher))) {
    // Hidden boxes cannot be hit, nor can background boxes while the patcher's background is
    // locked.
    if (B(b)->b_hidden || (bglocked && B(b)->b_background)) continue;
    t_atom a;
    atom_setobj(&a, b);
    candidates.push_back(a);
  }
  // With no candidates the data pointer may be null and the search then returns an error. That
  // error is not needed, because nearest simply stays null.
  t_object *nearest = nullptr;
  jpatcher_nearestbox(patcher, view, x, y, static_cast<t_atom_long>(candidates.size()), candidates.data(),
                      &nearest);
  if (box) *box = nearest;
  if (!nearest) return 0;
  t_atom_long r = 0, i = 0;
  // The box found may lie some way from the point, as the search falls back on distance. The box's
  // own hit test therefore decides what was hit, and its result is passed on.
  jbox_hittest(B(nearest), reinterpret_cast<struct _patcherview *>(view), t_pt{x, y}, &r, &i);
  if (result) *result = r;
  if (index) *index = i;
  return 0;
}

t_yol_err jpatcher_nearestconnectableinlet(t_object *patcher, t_object *view, double x, double y,
                                           t_object *source, t_atom_long outlet, t_atom_long count,
                                           t_atom *atoms, t_object **box, t_atom_long *inlet) {
  if (box) *box = nullptr;
  // -1 means that no inlet was found, since 0 is a valid inlet index.
  if (inlet) *inlet = -1;
  if (!patcher || !atoms) return -1;
  double best = kFar;
  t_symbol *kind = rect_kind(view);
  for (t_atom_long k = 0; k < count; ++k) {
    t_object *b = obj_at(atoms + k);
    t_rect br;
    if (!b || b == source || jbox_get_rect_for_sym(b, kind, &br) != 0) continue;
    for (t_atom_long i = 0, n = jbox_numinlets(B(b)); i < n; ++i) {
      // Without a source each inlet qualifies; jpatcher_nearestinlet relies on this.
      if (source && !jbox_outletcanconnecttoinlet(b, source, outlet, i)) continue;
      t_rect mark{};
      double corner = 0;
      if (jbox_ioplacement(B(b), reinterpret_cast<struct _patcherview *>(view), i, &mark, &corner, 0) != 0)
        continue;
      // The mark's position is relative to the box, so the box corner is added before taking the
      // centre. A box at x 100 with a mark at 5 and width 10 has its inlet centre at 110.
      const double cx = br.x + mark.x + mark.width / 2, cy = br.y + mark.y + mark.height / 2;
      const double d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
      if (d < best) {
        best = d;
        if (box) *box = b;
        if (inlet) *inlet = i;
      }
    }
  }
  return 0;
}

t_yol_err jpatcher_nearestinlet(t_object *patcher, t_object *view, double x, double y, t_atom_long count,
                                t_atom *atoms, t_object **box, t_atom_long *inlet) {
  return jpatcher_nearestconnectableinlet(patcher, view, x, y, nullptr, 0, count, atoms, box, inlet);
}

t_yol_err jpatcher_boxspan(t_object *patcher, t_object *view, t_atom_long count, t_atom *atoms,
                           t_rect *rect) {
  if (!patcher || !rect) return -1;
  *rect = t_rect{0, 0, 0, 0};
  std::vector<t_atom> given;
  // Boxes taken from the patcher's own list are its boxes: only a given list is checked.
  const bool all = count <= 0 || !atoms;
  if (all) {
    for (t_object *b : jpatcher_boxes(P(patcher))) {
      t_atom a;
      atom_setobj(&a, b);
      given.push_back(a);
    }
  } else {
    given.assign(atoms, atoms + count);
  }
  t_symbol *kind = rect_kind(view);
  // width and height carry the right and bottom edges until the last assignment turns them back
  // into sizes.
  t_rect span{};
  bool any = false;
  std::vector<t_atom> counted;
  for (const t_atom &a : given) {
    t_object *b = jpatcher_resolveboxref(patcher, &a);
    // A given atom may fail to resolve or name a box of some other patcher; either way it is left
    // out without an error.
    if (!b || (!all && linklist_objptr2index(P(patcher)->p_boxes, b) < 0)) continue;
    if (view && jbox_hiddenforview(B(b), reinterpret_cast<struct _patcherview *>(view))) continue;
    t_rect r;
    if (jbox_get_rect_for_sym(b, kind, &r) != 0) continue;
    widen(span, any, r.x, r.y, r.x + r.width, r.y + r.height);
    t_atom c;
    atom_setobj(&c, b);
    counted.push_back(c);
  }
  // With nothing counted, the rectangle stays all zero and the call succeeds.
  if (!any) return 0;
  // Cords widen the span only outside presentation. They are looked up for the boxes that were
  // counted, so a box skipped above brings no cords along.
  if (!(view && patcherview_get_presentation(view))) {
    // Hidden cords count when there is no view or the view is unlocked.
    const bool showhidden = !view || !patcherview_get_locked(view);
    t_atom_long n = 0;
    t_atom *cords = nullptr;
    jpatcher_getfullyconnectedlines(patcher, static_cast<t_atom_long>(counted.size()), counted.data(), &n,
                                    &cords);
    for (t_atom_long i = 0; i < n; ++i) {
      auto *l = static_cast<t_jpatchline *>(atom_getobj(cords + i));
      if (!l || (l->l_hidden && !showhidden)) continue;
      const t_rect b = cord_bounds_standin(l);
      widen(span, any, b.x, b.y, b.x + b.width, b.y + b.height);
    }
    if (cords) sysmem_freeptr(cords);
  }
  *rect = t_rect{span.x, span.y, span.width - span.x, span.height - span.y};
  return 0;
}

void jpatcherquery_classinit(void) { jpatcher_setmessage("getboxnames", yol_method(msg_getboxnames)); }

YOL_END_C
