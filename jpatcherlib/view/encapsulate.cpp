// Encapsulate and de-encapsulate: the selected boxes moved into a new subpatcher box, and the
// contents of subpatcher boxes put back in their place, each one transaction of the patcher's
// editing controller.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatchline.h"
#include "yol/jsubpatch.h"

namespace {

constexpr double kInsideLeft = 50, kInsideTop = 100;  // the selection's top-left inside
constexpr double kIoDistance = 60;                    // new inlets above, outlets below the boxes
constexpr t_atom_long kPlaceLimit = 5000;             // a place beyond this is a fault

t_symbol *sym(const char *s) { return gensym(s); }
t_jpatchline *L(t_object *cord) { return reinterpret_cast<t_jpatchline *>(cord); }
t_atom obj_atom(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

bool is_class(t_object *box, const char *name) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  return o && object_classname(o) == sym(name);
}
bool is_inlet_box(t_object *box) { return is_class(box, "inlet"); }
bool is_outlet_box(t_object *box) { return is_class(box, "outlet"); }

std::vector<t_object *> boxes_of(t_object *patcher) {
  std::vector<t_object *> v;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) v.push_back(b);
  return v;
}
std::vector<t_object *> cords_of(t_object *patcher) {
  std::vector<t_object *> v;
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) v.push_back(l);
  return v;
}
std::vector<t_atom> atoms_of(const std::vector<t_object *> &objects) {
  std::vector<t_atom> v;
  v.reserve(objects.size());
  for (t_object *o : objects) v.push_back(obj_atom(o));
  return v;
}

// The number under which the box shows a kernel inlet (outlet), or -1.
t_atom_long io_number(t_object *box, void *io, bool outlet) {
  auto *b = reinterpret_cast<t_jbox *>(box);
  const t_atom_long n = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
  for (t_atom_long i = 0; i < n; ++i)
    if ((outlet ? jbox_getoutlet(b, i) : jbox_getinlet(b, i)) == io) return i;
  return -1;
}

// The left edge of the box's inlet (outlet) mark, from the box's left edge, truncated.
t_atom_long io_offset(t_object *box, t_object *view, t_atom_long number, bool outlet) {
  t_rect mark{};
  if (jbox_ioplacement(reinterpret_cast<t_jbox *>(box), reinterpret_cast<struct _patcherview *>(view), number,
                       &mark, nullptr, outlet ? 1 : 0) != 0)
    return 0;
  return static_cast<t_atom_long>(std::trunc(mark.x));
}

// Joins the outlet to the inlet as an edit of the controller ("newlines"), so that undo takes the
// cord back even when neither box goes with it; nothing when they are joined already.
void connect_recorded(t_object *patcher, t_object *controller, t_object *from, t_atom_long outlet,
                      t_object *to, t_atom_long inlet) {
  if (jpatcher_getpatchline(reinterpret_cast<t_jpatcher *>(patcher), from, outlet, to, inlet)) return;
  t_dictionary *line = dictionary_new(), *entry = dictionary_new();
  t_atom ends[4];
  atom_setsym(ends, jbox_get_id(from));
  atom_setlong(ends + 1, outlet);
  atom_setsym(ends + 2, jbox_get_id(to));
  atom_setlong(ends + 3, inlet);
  dictionary_appendatoms(line, sym("source"), 2, ends);
  dictionary_appendatoms(line, sym("destination"), 2, ends + 2);
  dictionary_appenddictionary(entry, sym("patchline"), reinterpret_cast<t_object *>(line));
  t_atom a = obj_atom(entry);
  object_method_typed(controller, sym("newlines"), 1, &a, nullptr);
  object_free(entry);
}

t_rect patching_rect(t_object *box) {
  t_rect r{};
  jbox_get_patching_rect(box, &r);
  return r;
}

}  // namespace

// One end outside the selection: a box and its outlet (for a new inlet) or inlet (for a new outlet).
struct EncapEnd {
  t_object *box;
  t_atom_long number;
  bool operator==(const EncapEnd &o) const { return box == o.box && number == o.number; }
};

// The box inside, its inlet (outlet) object, number and offset.
struct EncapInside {
  t_object *box = nullptr;
  void *iolet = nullptr;
  t_atom_long number = 0;
  t_atom_long offset = 0;
};

struct PatcherComponent::Encap {
  std::vector<EncapEnd> ends;
  EncapInside inside;
  t_symbol *name = nullptr;
  // For a merged crossing, what each crossing merged into it reached (its own inside is cleared).
  std::vector<EncapInside> members;
  bool merged() const { return !members.empty(); }
  // What the new box's cords reach inside.
  std::vector<EncapInside> targets() const { return merged() ? members : std::vector<EncapInside>{inside}; }
  bool hasEnd(const EncapEnd &end) const { return std::find(ends.begin(), ends.end(), end) != ends.end(); }
  bool sameEnds(const Encap &o) const {
    return ends.size() == o.ends.size() &&
           std::all_of(ends.begin(), ends.end(), [&](const EncapEnd &end) { return o.hasEnd(end); });
  }
  bool sharesBoxWith(const Encap &o) const {
    for (const EncapInside &a : targets())
      for (const EncapInside &b : o.targets())
        if (a.box == b.box) return true;
    return false;
  }
};

void PatcherComponent::menu_encapsulate_get_encap_xy(t_object *patcher, const Encap &e, t_atom_long &x,
                                                     t_atom_long &y) {
  if (e.merged()) {
    t_atom_long sx = 0, sy = 0;
    for (const EncapInside &m : e.members) {
      const t_rect r = patching_rect(m.box);
      sx += static_cast<t_atom_long>(std::trunc(r.x));
      sy += static_cast<t_atom_long>(std::trunc(r.y));
    }
    const auto n = static_cast<t_atom_long>(e.members.size());
    x = sx / n;
    y = sy / n;
  } else {
    const t_rect r = patching_rect(e.inside.box);
    x = static_cast<t_atom_long>(std::trunc(r.x)) + e.inside.offset;
    y = static_cast<t_atom_long>(std::trunc(r.y));
  }
  if (x < 0 || x > kPlaceLimit || y < 0 || y > kPlaceLimit) object_post(patcher, "something is wrong");
}

void PatcherComponent::menu_encapsulate_neatify(EncapList &list) {
  // Left to right by where the inlet (outlet) is, top to bottom where that ties. The list keeps this
  // order from now on, so every part of it taken in list order is sorted too.
  std::stable_sort(list.begin(), list.end(),
                   [](const std::unique_ptr<Encap> &a, const std::unique_ptr<Encap> &b) {
                     const t_rect ra = patching_rect(a->inside.box), rb = patching_rect(b->inside.box);
                     const double xa = ra.x + static_cast<double>(a->inside.offset),
                                  xb = rb.x + static_cast<double>(b->inside.offset);
                     return xa != xb ? xa < xb : ra.y < rb.y;
                   });
  for (size_t at = 0; at < list.size(); ++at) {
    Encap *e = list[at].get();
    // Crossings of other boxes reached from exactly the same ends. The inlets (outlets) of one box
    // keep a new box each.
    std::vector<Encap *> matches;
    for (const auto &m : list)
      if (m.get() == e || (m->sameEnds(*e) && !m->sharesBoxWith(*e))) matches.push_back(m.get());
    if (matches.size() < 2) continue;
    // Where an end also reaches crossings that are no match, only the run of matches that no such
    // crossing interrupts (from e on) is merged, so that the new boxes keep the order of the boxes.
    std::vector<Encap *> group;
    bool interrupted = false;
    for (const EncapEnd &end : e->ends) {
      std::vector<Encap *> having;
      for (const auto &r : list)
        if (r->hasEnd(end)) having.push_back(r.get());
      if (having.size() == matches.size()) continue;
      auto i = std::find(matches.begin(), matches.end(), e);
      auto j = std::find(having.begin(), having.end(), e);
      for (; i != matches.end() && j != having.end(); ++i, ++j) {
        if (*i != *j) {
          interrupted = true;
          break;
        }
        if (std::find(group.begin(), group.end(), *i) == group.end()) group.push_back(*i);
      }
      if (interrupted) break;
    }
    if (group.empty()) group = matches;
    std::vector<EncapInside> members;
    for (Encap *g : group)
      for (const EncapInside &t : g->targets()) members.push_back(t);
    e->members = std::move(members);
    e->inside = EncapInside{};
    for (Encap *g : group) {
      if (g == e) continue;
      auto it = std::find_if(list.begin(), list.end(),
                             [&](const std::unique_ptr<Encap> &r) { return r.get() == g; });
      if (it - list.begin() < static_cast<std::ptrdiff_t>(at)) --at;
      list.erase(it);
    }
  }
}

t_object *PatcherComponent::menu_encapsulate_new_object(t_dictionary *box, t_dictionary *subpatcher,
                                                        t_object *patcher, t_object *controller) {
  if (!box) {
    if (subpatcher) object_free(subpatcher);
    return nullptr;
  }
  if (subpatcher) dictionary_appenddictionary(box, sym("patcher"), reinterpret_cast<t_object *>(subpatcher));
  t_object *before = reinterpret_cast<t_jpatchercontroller *>(controller)->c_view;
  jpatchercontroller_setpatcherview(controller, jpatcher_get_firstview(patcher));
  t_object *made = jpatchercontroller_createobject(controller, box, JPATCHERCONTROLLER_SELECT);
  jpatchercontroller_setpatcherview(controller, before);
  return made;
}

void PatcherComponent::menu_encapsulate() {
  if (!patcher_ || !controller_) return;
  // Inlet boxes with cords from them and outlet boxes with cords into them stay outside, and so
  // does every cord that has neither end in the selection.
  SelectedComponentSet &selectedBoxes = getSelectedBoxes();
  std::vector<BoxComponent *> keptOut;
  for (t_object *cord : cords_of(patcher_)) {
    t_object *from = jpatchline_get_box1(cord), *to = jpatchline_get_box2(cord);
    if (is_inlet_box(from))
      keptOut.push_back(boxComponentFromBox(from));
    else if (is_outlet_box(to))
      keptOut.push_back(boxComponentFromBox(to));
  }
  for (BoxComponent *c : keptOut)
    if (c) selectedBoxes.deselect(c);
  auto selected = [&](t_object *box) {
    BoxComponent *c = box ? boxComponentFromBox(box) : nullptr;
    return c && selectedBoxes.isSelected(c);
  };
  SelectedComponentSet &selectedCords = getSelectedLines();
  for (int i = selectedCords.getNumSelected(); --i >= 0;) {
    SelectableComponent *c = selectedCords.getSelectedItem(i);
    t_object *cord = c ? c->getObject() : nullptr;
    if (cord && !selected(jpatchline_get_box1(cord)) && !selected(jpatchline_get_box2(cord)))
      selectedCords.deselect(c);
  }

  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  if (getSelectedBoxes(&count, &atoms) != YOL_ERR_NONE || count == 0) return;
  std::vector<t_object *> moving;
  std::unordered_set<t_object *> inside;
  for (t_atom_long i = 0; i < count; ++i) {
    auto *b = static_cast<t_object *>(atom_getobj(atoms + i));
    moving.push_back(b);
    inside.insert(b);
  }
  sysmem_freeptr(atoms);
  // Measured in patching rectangles, as the boxes are placed and moved below.
  t_rect span{};
  {
    std::vector<t_atom> av = atoms_of(moving);
    jpatcher_boxspan(patcher_, nullptr, static_cast<t_atom_long>(av.size()), av.data(), &span);
  }

  // The crossings, one for each inlet (outlet) inside that cords from (to) outside reach.
  EncapList inlets, outlets;
  std::unordered_map<void *, Encap *> byIolet;
  auto crossing = [&](EncapList &list, t_object *box, void *iolet, t_atom_long number, bool outlet) {
    Encap *&e = byIolet[iolet];
    if (!e) {
      auto made = std::make_unique<Encap>();
      made->inside = {box, iolet, number, io_offset(box, view_, number, outlet)};
      e = made.get();
      list.push_back(std::move(made));
    }
    return e;
  };
  for (t_object *cord : cords_of(patcher_)) {
    t_jpatchline *l = L(cord);
    if (!l->l_box1 || !l->l_box2) continue;
    const bool fromInside = inside.count(l->l_box1) > 0, toInside = inside.count(l->l_box2) > 0;
    if (!fromInside && toInside)
      crossing(inlets, l->l_box2, l->l_inlet, l->l_inletnum, false)
          ->ends.push_back({l->l_box1, l->l_outletnum});
    else if (fromInside && !toInside)
      crossing(outlets, l->l_box1, l->l_outlet, l->l_outletnum, true)
          ->ends.push_back({l->l_box2, l->l_inletnum});
  }
  menu_encapsulate_neatify(inlets);
  menu_encapsulate_neatify(outlets);

  jpatchercontroller_begintransaction(controller_, "Encapsulate");
  std::unordered_map<t_symbol *, Encap *> byName;
  auto make_io = [&](Encap &e, bool outlet) {
    t_atom_long x = 0, y = 0;
    menu_encapsulate_get_encap_xy(patcher_, e, x, y);
    const double top = outlet ? span.y + span.height + kIoDistance : span.y - kIoDistance;
    t_object *io = menu_encapsulate_new_object(
        dictionary_sprintf("@yolclass %s @patching_position %.6f %.6f", outlet ? "outlet" : "inlet",
                           static_cast<double>(static_cast<float>(x)),
                           static_cast<double>(static_cast<float>(top))),
        nullptr, patcher_, controller_);
    if (!io) return;
    e.name = symbol_unique();
    jbox_set_varname(io, e.name);
    byName[e.name] = &e;
    for (const EncapInside &t : e.targets()) {
      if (outlet)
        jpatcher_connectobj(patcher_, t.box, t.number, io, 0, 0, 0, 0);
      else
        jpatcher_connectobj(patcher_, io, 0, t.box, t.number, 0, 0, 0);
    }
    moving.push_back(io);
  };
  for (auto &e : inlets) make_io(*e, false);
  for (auto &e : outlets) make_io(*e, true);

  t_object *holder =
      menu_encapsulate_new_object(dictionary_sprintf("@yolclass newobj @text p @patching_position %.6f %.6f",
                                                     static_cast<double>(static_cast<float>(span.x)),
                                                     static_cast<double>(static_cast<float>(span.y))),
                                  dictionary_fromtext("@visible 0 @locked 0"), patcher_, controller_);
  t_object *sub = holder ? jbox_get_object(holder) : nullptr;
  if (!sub || !jpatcher_is_patcher(sub)) {
    // Without the subpatcher nothing can move: what was made goes again.
    jpatchercontroller_canceltransaction(controller_);
    return;
  }

  // The boxes and the cords between them copied in, the selection's top-left at (50, 100).
  {
    std::vector<t_atom> av = atoms_of(moving);
    t_dictionary *d = nullptr;
    if (jpatchercontroller_copytodictionary(controller_, static_cast<t_atom_long>(av.size()), av.data(),
                                            &d) == 0 &&
        d) {
      jpatcher_pastefromdictionary(sub, d);
      object_free(d);
    }
    std::vector<t_atom> move = {};
    move.resize(3);
    atom_setsym(&move[0], sym("patching_rect"));
    atom_setfloat(&move[1], kInsideLeft - span.x);
    atom_setfloat(&move[2], kInsideTop - span.y);
    for (t_object *b : boxes_of(sub)) move.push_back(obj_atom(b));
    if (move.size() > 3)
      jpatcher_moveboxes(sub, sym("moveboxes"), static_cast<t_atom_long>(move.size()), move.data());
  }

  // The outside ends joined to the subpatcher box's inlets and outlets that the named boxes made.
  t_symbol *empty = sym("");
  for (t_object *b : boxes_of(sub)) {
    t_symbol *name = jbox_get_varname(b);
    if (!name || name == empty) continue;
    auto found = byName.find(name);
    if (found == byName.end()) continue;
    const bool outlet = is_outlet_box(b);
    if (outlet || is_inlet_box(b)) {
      void *end = object_attr_getobj(b, sym(outlet ? "outlet" : "inlet"));
      const t_atom_long n = io_number(holder, end, outlet);
      if (n >= 0)
        for (const EncapEnd &o : found->second->ends) {
          if (outlet)
            jpatcher_connectobj(patcher_, holder, n, o.box, o.number, 0, 0, 0);
          else
            jpatcher_connectobj(patcher_, o.box, o.number, holder, n, 0, 0, 0);
        }
    }
    jbox_set_varname(b, empty);
  }

  {
    std::vector<t_atom> av = atoms_of(moving);
    jpatchercontroller_removeobjects(controller_, static_cast<t_atom_long>(av.size()), av.data());
  }
  t_atom h = obj_atom(holder);
  jpatchercontroller_bringtofront(controller_, 1, &h);
  jpatchercontroller_endtransaction(controller_);
  // The new box is the selection, whether or not the view took the controller's selection.
  setSelectedBoxes(1, &h);
}

int PatcherComponent::menu_dodeencapsulate(t_object *patcher, t_object *box) {
  t_object *sub = box ? jbox_get_object(box) : nullptr;
  t_object *outer = jpatcher_get_controller(patcher), *inner = sub ? jpatcher_get_controller(sub) : nullptr;
  if (!sub || !outer || !inner) return 0;

  // The crossings, keyed by the inlet (outlet) box inside that the subpatcher box's cords use.
  struct Crossing {
    std::vector<EncapEnd> ends;
    t_symbol *oldname;
  };
  std::unordered_map<void *, t_object *> ioBoxByEnd;  // the kernel inlet (outlet) → its box inside
  for (t_object *cord : cords_of(sub)) {
    t_jpatchline *l = L(cord);
    if (is_inlet_box(l->l_box1)) ioBoxByEnd[object_attr_getobj(l->l_box1, sym("inlet"))] = l->l_box1;
    if (is_outlet_box(l->l_box2)) ioBoxByEnd[object_attr_getobj(l->l_box2, sym("outlet"))] = l->l_box2;
  }
  std::unordered_map<t_object *, Crossing> crossings;  // by the box inside
  std::unordered_map<t_symbol *, Crossing *> byName;
  auto crossing = [&](void *end) -> Crossing * {
    auto io = ioBoxByEnd.find(end);
    if (io == ioBoxByEnd.end() || !end) return nullptr;
    auto [at, made] = crossings.try_emplace(io->second);
    if (made) {
      at->second.oldname = jbox_get_varname(io->second);
      t_symbol *name = symbol_unique();
      jbox_set_varname(io->second, name);
      byName[name] = &at->second;
    }
    return &at->second;
  };
  for (t_object *cord : cords_of(patcher)) {
    t_jpatchline *l = L(cord);
    if (l->l_box2 == box && l->l_box1) {
      if (Crossing *c = crossing(l->l_inlet)) c->ends.push_back({l->l_box1, l->l_outletnum});
    } else if (l->l_box1 == box && l->l_box2) {
      if (Crossing *c = crossing(l->l_outlet)) c->ends.push_back({l->l_box2, l->l_inletnum});
    }
  }
  // The names go back on the boxes inside before the subpatcher box is saved for undo.
  auto restore_names = [&] {
    for (auto &[io, c] : crossings) jbox_set_varname(io, c.oldname ? c.oldname : sym(""));
  };

  // The contents copied out next to the box (an empty subpatcher box just goes).
  std::vector<t_atom> contents = atoms_of(boxes_of(sub));
  const std::vector<t_object *> before = boxes_of(patcher);
  const std::unordered_set<t_object *> old(before.begin(), before.end());
  if (!contents.empty()) {
    t_dictionary *d = nullptr;
    if (jpatchercontroller_copytodictionary(inner, static_cast<t_atom_long>(contents.size()), contents.data(),
                                            &d) != 0 ||
        !d) {
      restore_names();
      return 0;
    }
    t_object *current = reinterpret_cast<t_jpatchercontroller *>(outer)->c_view;
    jpatchercontroller_setpatcherview(outer, jpatcher_get_firstview(patcher));
    jpatchercontroller_pastefromdictionary(outer, d, JPATCHERCONTROLLER_SELECT);
    jpatchercontroller_setpatcherview(outer, current);
    object_free(d);
  }
  std::vector<t_object *> pasted, removed;
  std::unordered_map<t_object *, Crossing *> pastedIo;
  t_symbol *empty = sym("");
  for (t_object *b : boxes_of(patcher)) {
    if (old.count(b)) continue;
    if (!is_inlet_box(b) && !is_outlet_box(b)) {
      pasted.push_back(b);
      continue;
    }
    removed.push_back(b);
    t_symbol *name = jbox_get_varname(b);
    auto c = name && name != empty ? byName.find(name) : byName.end();
    if (c != byName.end()) pastedIo[b] = c->second;
  }
  if (BoxComponent *c = boxComponentFromBox(box)) getSelectedBoxes().deselect(c);
  for (t_object *b : removed)
    if (BoxComponent *c = boxComponentFromBox(b)) getSelectedBoxes().deselect(c);

  // Every outside end joined to what the pasted inlet (outlet) boxes were joined to; a cord from an
  // inlet box straight to an outlet box joins the ends on both sides (a cord between boxes that stay,
  // so it is made as an edit of its own). The other cords go with the pasted boxes on undo.
  auto ends_of = [&](t_object *b, bool outlet) -> const std::vector<EncapEnd> * {
    auto at = pastedIo.find(b);
    return at != pastedIo.end() && (outlet ? is_outlet_box(b) : is_inlet_box(b)) ? &at->second->ends
                                                                                 : nullptr;
  };
  for (t_object *cord : cords_of(patcher)) {
    t_jpatchline *l = L(cord);
    if (!l->l_box1 || !l->l_box2) continue;
    const std::vector<EncapEnd> *from = ends_of(l->l_box1, false), *to = ends_of(l->l_box2, true);
    if (from && to) {
      for (const EncapEnd &i : *from)
        for (const EncapEnd &o : *to) connect_recorded(patcher, outer, i.box, i.number, o.box, o.number);
    } else if (from) {
      for (const EncapEnd &i : *from)
        jpatcher_connectobj(patcher, i.box, i.number, l->l_box2, l->l_inletnum, 0, 0, 0);
    } else if (to) {
      for (const EncapEnd &o : *to)
        jpatcher_connectobj(patcher, l->l_box1, l->l_outletnum, o.box, o.number, 0, 0, 0);
    }
  }

  // The contents' top-left at the box's.
  if (!pasted.empty()) {
    std::vector<t_atom> av = atoms_of(pasted);
    t_rect span{};
    jpatcher_boxspan(patcher, nullptr, static_cast<t_atom_long>(av.size()), av.data(), &span);
    const t_rect at = patching_rect(box);
    jpatchercontroller_moveboxes(outer, static_cast<t_atom_long>(av.size()), av.data(), sym("patching_rect"),
                                 at.x - span.x, at.y - span.y);
  }

  restore_names();
  removed.push_back(box);
  std::vector<t_atom> av = atoms_of(removed);
  jpatchercontroller_removeobjects(outer, static_cast<t_atom_long>(av.size()), av.data());
  return 1;
}

void PatcherComponent::menu_deencapsulate() {
  if (!patcher_ || !controller_) return;
  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  if (getSelectedBoxes(&count, &atoms) != YOL_ERR_NONE || count == 0) return;
  std::vector<t_object *> holders;
  for (t_atom_long i = 0; i < count; ++i) {
    auto *b = static_cast<t_object *>(atom_getobj(atoms + i));
    t_object *o = b ? jbox_get_object(b) : nullptr;
    if (o && jpatcher_is_patcher(o)) holders.push_back(b);
  }
  sysmem_freeptr(atoms);
  if (holders.empty()) return;
  const std::vector<t_object *> before = boxes_of(patcher_);
  const std::unordered_set<t_object *> old(before.begin(), before.end());
  jpatchercontroller_begintransaction(controller_, "De-encapsulate");
  for (t_object *b : holders) menu_dodeencapsulate(patcher_, b);
  jpatchercontroller_endtransaction(controller_);
  // Everything that came out is selected.
  std::vector<t_atom> out;
  for (t_object *b : boxes_of(patcher_))
    if (!old.count(b)) out.push_back(obj_atom(b));
  setSelectedBoxes(static_cast<t_atom_long>(out.size()), out.data());
}
