// Connection order and connectability: an outlet's connections sorted right to left (and, at one
// horizontal place, bottom to top) by where their receivers sit in the patcher; which outlet may
// be connected to which inlet; the order of a subpatcher's inlets and outlets by the places of its
// inlet and outlet boxes.
#include <cmath>
#include <utility>
#include <vector>

#include "api/connectorder_internal.h"
#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"
#include "patcher/jpatcher_index.h"
#include "sched/timer_region.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

namespace {

t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }
t_object *O(void *p) { return static_cast<t_object *>(p); }

struct Place {
  t_dll *node;
  double x, y;
};

// The left edge of the inlet's mark within its box, truncated as the inlet records keep it.
double inlet_offset(t_jbox *box, t_inlet *in) {
  t_atom_long chain = jbox_getinletindex(box, in);  // position in the chain plus 1
  if (!chain) return 0;
  t_atom_long visible = box->b_drawfirstin ? chain : chain - 1;
  t_rect mark;
  if (jbox_ioplacement(box, nullptr, visible, &mark, nullptr, 0) != 0) return 0;
  return std::trunc(mark.x);
}

// The place of a connection's receiver. known, when given, is the destination box of the cord of
// that connection: it answers when it holds the receiving object, without the object's look-up.
Place place_of(t_object *patcher, t_dll *d, t_object *known) {
  Place pl{d, 0, 0};
  t_object *obj = O(d->d_x);
  t_inlet *in = nullptr;
  if (inlet_isinlet(d->d_x)) {
    in = static_cast<t_inlet *>(d->d_x);
    obj = inlet_owner(in);
  }
  t_object *box = known && obj && B(known)->b_firstin == obj ? known : jpatcher_getjboxfromobj(patcher, obj);
  if (!box) return pl;
  if (in) pl.x = inlet_offset(B(box), in);
  pl.x += B(box)->b_patching_rect.x;
  pl.y = B(box)->b_patching_rect.y;
  return pl;
}

// Positive when b belongs before a: further right, or at the same x further down.
t_atom_long compare(const Place &a, const Place &b) {
  return static_cast<t_atom_long>(a.x != b.x ? std::trunc(b.x - a.x) : std::trunc(b.y - a.y));
}

// The patching x of the box standing for an object inside a subpatcher, or 0.
double box_x(t_object *patcher, t_object *obj) {
  t_object *box = obj ? jpatcher_getjboxfromobj(patcher, obj) : nullptr;
  return box ? B(box)->b_patching_rect.x : 0;
}

t_object *subpatcher_of(t_jbox *box) {
  t_object *o = jbox_get_object(reinterpret_cast<t_object *>(box));
  return o && jpatcher_is_patcher(o) ? o : nullptr;
}

// Place of a subpatcher's proxy inlet: the x of the inlet box whose outlet it feeds.
double inlet_place(t_object *sub, t_inlet *in) {
  void *dest = inlet_target(in);
  return outlet_isoutlet(dest) ? box_x(sub, static_cast<t_outlet *>(dest)->o_owner) : 0;
}

// Place of a subpatcher's outlet: the x of the outlet box whose inlet feeds it.
double outlet_place(t_object *sub, t_outlet *o) {
  return o->o_srcinlet ? box_x(sub, inlet_owner(o->o_srcinlet)) : 0;
}

void renumber(t_jbox *box, bool inlets) {
  t_object *p = reinterpret_cast<t_object *>(box->b_patcher);
  jpatcher_applytolines(p, inlets ? jpatchline_renumberinletifbox : jpatchline_renumberoutletifbox, box, nullptr,
                        nullptr);
  jbox_redraw(box);
}

// Takes the inlet or outlet out of its object's chain, then puts it back before the first whose
// place is not smaller; the box's chains and the numbers of its cords follow.
template <class T>
void move_point(t_object *box, T *point, T *t_object::*head, T *T::*next, double (*place_of)(t_object *, T *),
                bool inlets) {
  if (!box || !point) return;
  t_jbox *b = B(box);
  t_object *obj = jbox_get_object(box);
  t_object *sub = subpatcher_of(b);
  if (!obj || obj == box) return;
  auto place = [&](T *p) { return sub ? place_of(sub, p) : 0; };
  T **link = &(obj->*head);
  while (*link && *link != point) link = &((*link)->*next);
  if (!*link) return;
  *link = point->*next;
  double at = place(point);
  link = &(obj->*head);
  while (*link && place(*link) < at) link = &((*link)->*next);
  point->*next = *link;
  *link = point;
  jbox_io(b);
  renumber(b, inlets);
}

// A sort put off while a send walked the outlet, run at the main tick (a box that goes meanwhile
// takes its sorts along: jbox_free).
void sort_later(void *box, t_outlet *outlet) { jbox_sort_outlet(static_cast<t_object *>(box), outlet); }

}  // namespace

void jbox_sort_outlet_plugging(t_object *box, t_outlet *outlet, const void *inlet, t_object *inletbox) {
  // A single connection is in order (a cord plugged into an outlet without one, the most common
  // case while a patcher is read).
  if (!box || !outlet || !outlet->o_dll || !outlet->o_dll->d_next) return;
  // A send of this thread walking the outlet's connections goes on from the node it holds: the
  // sort waits until it is over, so that each receiver gets that send once, in the order it began
  // with, and one connected meanwhile does not get it.
  if (outlet_walking(outlet)) {
    outlet_relinklater(outlet, sort_later, box);
    return;
  }
  t_object *patcher = reinterpret_cast<t_object *>(B(box)->b_patcher);
  TimerRegion region;  // sends on the timer thread must not see the chain half relinked
  // The receivers' boxes from the patcher's cords (a load sorts each outlet as its cords come).
  std::vector<std::pair<const void *, t_object *>> ends;
  jpatcher_index_outletends(B(box)->b_patcher, box, outlet, ends);
  if (inlet && inletbox) ends.emplace_back(inlet, inletbox);
  auto known = [&](const void *receiver) -> t_object * {
    for (const auto &[in, b] : ends)
      if (in == receiver) return b;
    return nullptr;
  };
  std::vector<Place> sorted;
  for (t_dll *d = outlet->o_dll; d; d = d->d_next) {
    Place b = place_of(patcher, d, known(d->d_x));
    auto at = sorted.begin();
    while (at != sorted.end() && compare(*at, b) <= 0) ++at;
    sorted.insert(at, b);
  }
  t_dll *prev = nullptr;
  for (Place &pl : sorted) {
    pl.node->d_prev = prev;
    pl.node->d_next = nullptr;
    if (prev) prev->d_next = pl.node;
    prev = pl.node;
  }
  outlet->o_dll = sorted.front().node;
}

YOL_BEGIN_C

void jbox_sort_outlet(t_object *box, t_outlet *outlet) { jbox_sort_outlet_plugging(box, outlet, nullptr, nullptr); }

t_atom_long jbox_outletcanconnecttoinlet(t_object *destination, t_object *source, t_atom_long outlet,
                                         t_atom_long inlet) {
  if (!destination || !source || destination == source) return 0;
  t_jbox *dst = B(destination);
  t_atom_long n = jbox_numinlets(dst);
  if (n <= 0) return 0;
  t_outlet *o = static_cast<t_outlet *>(jbox_getoutlet(B(source), static_cast<t_atom_long>(outlet)));
  if (!o) return 0;
  t_atom_long first = inlet < 0 ? 0 : static_cast<t_atom_long>(inlet), last = inlet < 0 ? n - 1 : static_cast<t_atom_long>(inlet);
  for (t_atom_long i = first; i <= last; i++) {
    t_object *in = O(jbox_getinlet(dst, i));
    if (in && outlet_canadd(o, in)) return -1;
  }
  return 0;
}

t_atom_long jbox_outletcanconnect(t_object *destination, t_object *source, t_atom_long outlet) {
  return jbox_outletcanconnecttoinlet(destination, source, outlet, -1);
}

void jbox_moveinlet(t_object *box, t_inlet *inlet) {
  move_point(box, inlet, &t_object::o_inlet, &t_inlet::i_next, inlet_place, true);
}

void jbox_moveoutlet(t_object *box, t_outlet *outlet) {
  move_point(box, outlet, &t_object::o_outlet, &t_outlet::o_next, outlet_place, false);
}

void jbox_inlet(t_object *box, t_inlet *inlet) {
  if (!box) return;
  jbox_io(B(box));  // the box's chains from its object's
  jbox_moveinlet(box, inlet);
}

void jbox_outlet(t_object *box, t_outlet *outlet) {
  if (!box) return;
  jbox_io(B(box));
  jbox_moveoutlet(box, outlet);
}

void jpatchline_freeifinlet(t_object *line, void *inlet, void *, void *) {
  if (line && reinterpret_cast<t_jpatchline *>(line)->l_inlet == inlet) object_free(line);
}

void jpatchline_freeifoutlet(t_object *line, void *outlet, void *, void *) {
  if (line && static_cast<void *>(reinterpret_cast<t_jpatchline *>(line)->l_outlet) == outlet) object_free(line);
}

void jpatchline_renumberinletifbox(t_object *line, void *box, void *, void *) {
  if (line && static_cast<void *>(reinterpret_cast<t_jpatchline *>(line)->l_box2) == box)
    jpatchline_updateinletnum(reinterpret_cast<t_jpatchline *>(line));
}

void jpatchline_renumberoutletifbox(t_object *line, void *box, void *, void *) {
  if (line && static_cast<void *>(reinterpret_cast<t_jpatchline *>(line)->l_box1) == box)
    jpatchline_updateoutletnum(reinterpret_cast<t_jpatchline *>(line));
}

YOL_END_C
