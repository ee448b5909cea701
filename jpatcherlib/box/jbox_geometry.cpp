// Box geometry: the rectangles of the two layouts and their size rules, visibility in a view, the
// drawing parameters, the visible inlets and outlets and their marks, and hit testing.
#include <algorithm>
#include <cmath>

#include "obj/selectorcall.h"
#include "box/jbox_internal.h"
#include "obj/inlet_internal.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"
#include "yol/jsubpatch.h"


using namespace jboxi;

namespace {

t_rect *rect_of(t_jbox *b, t_symbol *which) {
  if (which == syms().patching_rect) return &b->b_patching_rect;
  if (which == syms().presentation_rect) return &b->b_presentation_rect;
  return nullptr;
}

bool same(const t_rect &a, const t_rect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The first inlet of a chain that is a real inlet (the extension table's placeholder is not one).
t_inlet *real_inlets(t_inlet *i) {
  while (i && obex_container_is(i)) i = i->i_next;
  return i;
}

bool has_chains(t_object *o) {
  t_class *c = o ? object_class(o) : nullptr;
  return c && !c->c_tiny;
}

struct ViewState {
  bool locked = false;
  bool presentation = false;
};

ViewState view_state(struct _patcherview *view) {
  ViewState v;
  if (!view) return v;
  auto *o = reinterpret_cast<t_object *>(view);
  v.locked = object_attr_getlong(o, syms().locked) != 0 || object_attr_getlong(o, syms().unlockedinteraction) != 0;
  v.presentation = object_attr_getlong(o, syms().presentation) != 0;
  return v;
}

// A point inside a rounded rectangle (corner: the rounding's diameter); the edges count as inside.
bool in_roundrect(double px, double py, double x, double y, double w, double h, double corner) {
  if (px < x || py < y || px > x + w || py > y + h) return false;
  double r = std::min(corner / 2., std::min(w, h) / 2.);
  if (r <= 0) return true;
  double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
  double dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

void set_size(t_jbox *b, t_symbol *which, double w, double h) {
  t_rect *r = rect_of(b, which);
  if (r) jbox_setrect(b, which, r->x, r->y, w, h);
}

}  // namespace

YOL_BEGIN_C

void jbox_getrect(t_jbox *b, t_symbol *which, t_rect *out) {
  if (!b || !out) return;
  if (t_rect *r = rect_of(b, which)) *out = *r;
}

void jbox_checksize(t_jbox *b, t_symbol *which, t_rect *rect) {
  if (!b || !rect) return;
  if (which == syms().presentation_rect && !b->b_presentation && rect->width == 0 && rect->height == 0) return;
  if (method m = zgetfn(obj(b), syms().oksize)) {
    if (!fn_cast<t_atom_long (*)(t_jbox *, t_rect *, t_symbol *)>(m)(b, rect, which)) return;
  }
  double minw = 10., minh = 10., maxw = -1, maxh = -1;
  // The limits are attributes of the box's "patching_size" attribute, found once for both, and read
  // into a buffer lent to the getter (a getter that makes its own is answered with a free).
  t_object *size = object_attr_get(obj(b), syms().patching_size);
  auto limit = [size](t_symbol *bound, double *w, double *h) {
    t_atom lent[2];
    t_atom_long ac = 2;
    t_atom *av = lent;
    if (object_attr_getvalueof(size, bound, &ac, &av) == 0 && av && ac >= 2) {
      *w = atom_getfloat(av);
      *h = atom_getfloat(av + 1);
    }
    if (av && av != lent) sysmem_freeptr(av);
  };
  if (size) {
    limit(syms().min, &minw, &minh);
    limit(syms().max, &maxw, &maxh);
  }
  rect->width = std::max(rect->width, minw);
  rect->height = std::max(rect->height, minh);
  if (maxw >= 0) rect->width = std::min(rect->width, maxw);
  if (maxh >= 0) rect->height = std::min(rect->height, maxh);
  if (b->b_textfield && !b->b_growboth) {
    double w = 0, h = 0, mw = 0, mh = 0;
    t_atom_long lines = 0;
    if (text_layout(b, rect->width, rect->height, &w, &h, &lines, &mw, &mh)) {
      if (rect->width < mw) {
        rect->width = mw;
        text_layout(b, rect->width, rect->height, &w, &h, &lines, &mw, &mh);
      }
      rect->height = std::max(h, mh);
    }
  }
}

void jbox_setrect(t_jbox *b, t_symbol *which, double x, double y, double width, double height) {
  if (!b) return;
  t_rect *cur = rect_of(b, which);
  if (!cur) return;
  t_rect r{x, y, width, height};
  jbox_checksize(b, which, &r);
  if (same(r, *cur)) return;
  *cur = r;
  if (which == syms().patching_rect) jbox_io(b);
  notify(b, which);
  t_symbol *cn = object_classname(b);
  // A subpatcher's inlet or outlet box reorders its holding box's inlets or outlets.
  if (which == syms().patching_rect && (cn == syms().inlet || cn == syms().outlet) && b->b_patcher &&
      b->b_patcher->p_box)
    jsubpatch_boxmoved(b);
}

void jbox_validaterects(t_jbox *b) {
  if (!b) return;
  t_rect r = b->b_patching_rect;
  jbox_setrect(b, syms().patching_rect, r.x, r.y, r.width, r.height);
  if (b->b_presentation) {
    r = b->b_presentation_rect;
    jbox_setrect(b, syms().presentation_rect, r.x, r.y, r.width, r.height);
  }
}

void jbox_setpresentation(t_jbox *b, t_atom_long on) {
  if (!b) return;
  t_uint8 v = on ? 1 : 0;
  if (v == b->b_presentation) return;
  b->b_presentation = v;
  if (v) {
    t_rect r = b->b_patching_rect;
    jbox_setrect(b, syms().presentation_rect, r.x, r.y, r.width, r.height);
  } else {
    b->b_presentation_rect = t_rect{0, 0, 0, 0};
  }
  notify(b, syms().presentation);
}

t_atom_long jbox_hiddenforview(t_jbox *b, struct _patcherview *view) {
  if (!b) return 0;
  ViewState v = view_state(view);
  if (b->b_hidden && v.locked) return -1;
  if (v.presentation && !b->b_presentation) return -1;
  return 0;
}

t_atom_long jbox_intersectsrect(t_jbox *b, t_symbol *which, const t_rect *r) {
  if (!b || !r) return 0;
  t_rect *a = rect_of(b, which);
  if (!a) return 0;
  return (a->x < r->x + r->width && r->x < a->x + a->width && a->y < r->y + r->height && r->y < a->y + a->height)
             ? 1
             : 0;
}

t_atom_long jbox_intersectspt(t_jbox *b, t_symbol *which, const t_pt *p) {
  if (!b || !p) return 0;
  t_rect *a = rect_of(b, which);
  if (!a) return 0;
  return (p->x >= a->x && p->y >= a->y && p->x < a->x + a->width && p->y < a->y + a->height) ? -1 : 0;
}

t_symbol *jbox_whichviewrect(t_jbox *b, t_atom_long argc, t_atom *argv, struct _patcherview **view) {
  (void)b;
  if (argc < 1 || !argv) return syms().patching_rect;
  if (argv[0].a_type == A_SYM) return argv[0].a_w.w_sym ? argv[0].a_w.w_sym : syms().patching_rect;
  if (argv[0].a_type == A_OBJ) {
    auto *v = reinterpret_cast<struct _patcherview *>(argv[0].a_w.w_obj);
    if (view) *view = v;
    return view_state(v).presentation ? syms().presentation_rect : syms().patching_rect;
  }
  return syms().patching_rect;
}

t_yol_err jbox_getdrawparams(t_jbox *b, struct _patcherview *view, t_jboxdrawparams *params) {
  if (!b || !params) return -1;
  t_jpatcher *p = b->b_patcher;
  if (p) {
    const t_jpatcher_boxdefaults &d = p->p_boxdefaults;
    params->d_inletheight = static_cast<float>(d.inletheight);
    params->d_inletoffset = static_cast<float>(d.inletoffset);
    params->d_outletheight = static_cast<float>(d.outletheight);
    params->d_outletoffset = static_cast<float>(d.outletoffset);
    params->d_cornersize = static_cast<float>(d.cornersize);
    params->d_borderthickness = b->b_outline ? static_cast<float>(d.borderthickness) : 0.f;
    params->d_bordercolor = d.bordercolor;
    params->d_boxfillcolor = d.fillcolor;
  }
  if (method m = zgetfn(obj(b), syms().getdrawparams))
    return selector_call<t_yol_err (*)(t_jbox *, struct _patcherview *, t_jboxdrawparams *)>(m, b, view, params);
  return 0;
}

t_atom_long jbox_numinlets(t_jbox *b) {
  if (!b) return 0;
  t_atom_long n = b->b_drawfirstin ? 1 : 0;
  for (t_inlet *i = real_inlets(b->b_ob.o_inlet); i; i = real_inlets(i->i_next)) n++;
  return n;
}

t_atom_long jbox_numoutlets(t_jbox *b) {
  if (!b) return 0;
  t_atom_long n = 0;
  for (t_outlet *o = b->b_ob.o_outlet; o; o = o->o_next) n++;
  return n;
}

void *jbox_getinlet(t_jbox *b, t_atom_long n) {
  if (!b || n < 0) return nullptr;
  if (b->b_drawfirstin) {
    if (n == 0) return jbox_get_object(obj(b));
    n--;
  }
  t_inlet *i = real_inlets(b->b_ob.o_inlet);
  while (i && n-- > 0) i = real_inlets(i->i_next);
  return i;
}

void *jbox_getoutlet(t_jbox *b, t_atom_long n) {
  if (!b || n < 0) return nullptr;
  t_outlet *o = b->b_ob.o_outlet;
  while (o && n-- > 0) o = o->o_next;
  return o;
}

t_atom_long jbox_getinletindex(t_jbox *b, void *inlet) {
  if (!b || !b->b_firstin || !inlet) return 0;
  t_atom_long k = 1;
  for (t_inlet *i = real_inlets(b->b_ob.o_inlet); i; i = real_inlets(i->i_next), k++)
    if (i == inlet) return k;
  return 0;
}

t_atom_long jbox_getoutletindex(t_jbox *b, void *outlet) {
  if (!b || !b->b_firstin || !outlet) return 0;
  t_atom_long k = 1;
  for (t_outlet *o = b->b_ob.o_outlet; o; o = o->o_next, k++)
    if (o == outlet) return k;
  return 0;
}

void jbox_io(t_jbox *b) {
  if (!b) return;
  t_object *o = b->b_firstin;
  if (o != obj(b)) {
    if (o && has_chains(o)) {
      b->b_ob.o_inlet = real_inlets(o->o_inlet);
      b->b_ob.o_outlet = o->o_outlet;
    } else {
      b->b_ob.o_inlet = nullptr;
      b->b_ob.o_outlet = nullptr;
    }
  }
  notify(b, syms().inletoutlet);
}

t_yol_err jbox_ioplacement(t_jbox *b, struct _patcherview *view, t_atom_long index, t_rect *mark, double *corner,
                           t_atom_long outlet) {
  if (!b || !mark) return -1;
  t_atom_long n = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
  if (index < 0 || index >= n) return -1;
  t_jpatcher *p = b->b_patcher;
  double tw = p ? p->p_inlettargetwidth : 9., inset = p ? p->p_inletinset : 5.,
         ratio = p ? p->p_inletscaleratio : 0.85;
  t_jboxdrawparams dp{3, 0, 3, 0, 0, 0, 1, {0, 0, 0, 1}, {1, 1, 1, 0}};
  jbox_getdrawparams(b, view, &dp);
  double W = b->b_patching_rect.width, H = b->b_patching_rect.height;
  if (corner) *corner = p ? p->p_iocornersize : 3.;
  if (outlet) {
    mark->height = dp.d_outletheight;
    mark->y = H - dp.d_outletheight - dp.d_outletoffset;
  } else {
    mark->height = dp.d_inletheight;
    mark->y = dp.d_inletoffset;
  }
  double first = tw / 2. + inset, width, centre, left;
  if (n >= 2) {
    double avail = W - 2. * first;
    width = avail * ratio / (static_cast<double>(n) - ratio);
    if (width > tw) {
      width = tw;
    } else if (width < 4.) {
      width = 4.;
      if (avail + 4. < 4. * static_cast<double>(n))
        first = std::max((W - 4. * static_cast<double>(n - 1)) / 2., 0.3 * dp.d_cornersize);
    }
    centre = first + static_cast<double>(index) * (W - 2. * first) / static_cast<double>(n - 1);
    left = centre - width / 2.;
  } else if (first + tw / 2. <= W - 3.) {
    width = tw;
    left = first - width / 2.;
  } else {
    double room = (W - 3.) - first;
    if (room >= 3.) {
      width = 2. * room;
      left = first - width / 2.;
    } else if (W - 9. > 1.) {
      left = W - 9.;
      width = 6.;
    } else {
      left = 0.1 * W;
      width = std::min(0.8 * W, 6.);
    }
  }
  mark->x = std::max(left, 0.);
  mark->width = width;
  return 0;
}

t_atom_long jbox_hittest(t_jbox *b, struct _patcherview *view, t_pt pt, t_atom_long *result, t_atom_long *index) {
  t_atom_long res = JBOX_HIT_NONE, idx = 0;
  if (b) {
    ViewState v = view_state(view);
    const t_rect &r = v.presentation ? b->b_presentation_rect : b->b_patching_rect;
    double px = pt.x - r.x, py = pt.y - r.y;
    t_jboxdrawparams dp{3, 0, 3, 0, 0, 0, 1, {0, 0, 0, 1}, {1, 1, 1, 0}};
    jbox_getdrawparams(b, view, &dp);
    double corner = b->b_patcher ? b->b_patcher->p_iocornersize : 3.;
    bool decided = false;
    if (!v.locked && !v.presentation) {
      t_rect m;
      if (py < dp.d_inletheight + dp.d_inletoffset) {
        for (t_atom_long i = 0, n = jbox_numinlets(b); i < n && !decided; i++)
          if (jbox_ioplacement(b, view, i, &m, nullptr, 0) == 0 &&
              in_roundrect(px, py, m.x, m.y, m.width, m.height, corner)) {
            res = JBOX_HIT_INLET;
            idx = i;
            decided = true;
          }
      } else if (py >= r.height - dp.d_outletheight - dp.d_outletoffset) {
        for (t_atom_long i = 0, n = jbox_numoutlets(b); i < n && !decided; i++)
          if (jbox_ioplacement(b, view, i, &m, nullptr, 1) == 0 &&
              in_roundrect(px, py, m.x, m.y - 2., m.width, m.height + 2., corner)) {
            res = JBOX_HIT_OUTLET;
            idx = i;
            decided = true;
          }
      }
    }
    if (!decided) {
      if (px < 0 || py < 0 || px > r.width || py > r.height) {
        res = JBOX_HIT_NONE;
      } else if (v.locked && zgetfn(obj(b), syms().hittest)) {
        t_pt rel{px, py};
        method m = zgetfn(obj(b), syms().hittest);
        res = fn_cast<t_atom_long (*)(t_jbox *, struct _patcherview *, t_pt)>(m)(b, view, rel)
                  ? JBOX_HIT_BODY
                  : JBOX_HIT_NONE;
      } else {
        res = in_roundrect(px, py, 0, 0, r.width, r.height, dp.d_cornersize) ? JBOX_HIT_BODY : JBOX_HIT_NONE;
      }
    }
  }
  if (result) *result = res;
  if (index) *index = idx;
  return res != JBOX_HIT_NONE ? 1 : 0;
}

void jbox_set_to_defaultsize(t_jbox *b, t_symbol *s, t_atom_long argc, t_atom *argv) {
  (void)s;
  if (!b) return;
  struct _patcherview *view = nullptr;
  t_symbol *which = jbox_whichviewrect(b, argc, argv, &view);
  if (!rect_of(b, which)) return;
  t_dictionary *proto = dictionary_prototypefromclass(object_class(b));
  if (!proto) return;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  auto take = [&](t_symbol *key) {
    if (av) sysmem_freeptr(av);
    ac = 0;
    av = nullptr;
    return dictionary_copyatoms(proto, key, &ac, &av) == 0 && ac >= 4;
  };
  bool ok = take(which) && atom_getfloat(av + 2) != 0 && atom_getfloat(av + 3) != 0;
  if (!ok) {
    if (which == syms().presentation_rect)
      ok = take(syms().patching_rect);
    else
      ok = take(syms().patching_rect) || take(syms().rect);
  }
  if (ok) set_size(b, which, atom_getfloat(av + 2), atom_getfloat(av + 3));
  if (av) sysmem_freeptr(av);
}

YOL_END_C
