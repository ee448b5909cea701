// The preset box in a view: the grid of bubbles and their states, the frame's drawing parameters,
// the mouse (a click recalls, shift-click stores on release, shift-option-click clears) and the
// painter that the user-interface library installs.
#include <algorithm>
#include <cmath>

#include "yol/ext_class.h"
#include "yol/ext_outlet.h"
#include "yol/jpatcher_api.h"
#include "yol/jpreset.h"

namespace {

// Lays numbered bubbles out in a grid fitted to the box's size in a view, and turns mouse events
// into recalling, storing and clearing slots. The move and press handlers rebuild the grid, map
// the pointer to a slot number counted from 1, and act on it; 0 stands for no slot. A press leaves
// p_clicked and p_storepending behind for the release to finish, and jpreset_bubblestate reads the
// same two fields. Drawing goes to one painter shared by the boxes, and until jpreset_setpainter
// installs it painting does nothing.
t_jpreset_painter s_painter = nullptr;

enum { MOD_SHIFT = 2, MOD_OPTION = 8 };

// Only the size is used, so mouse points count from the box's own corner. Nothing is cached, so a
// resize needs no update here.
t_jpreset_grid grid_in_view(t_jpreset *x, t_object *view) {
  t_rect r{};
  jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &r);
  return jpreset_grid(x, r.width, r.height);
}

void preset_paint(t_jpreset *x, t_object *view) {
  if (!s_painter || !view) return;
  t_rect r{};
  jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &r);
  s_painter(view, x, r.width, r.height);
}

void preset_getdrawparams(t_jpreset *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = 8;
  params->d_borderthickness = 2;
  params->d_bordercolor = x->p_bordercolor;
  params->d_boxfillcolor = x->p_bgcolor;
}

void preset_mousemove(t_jpreset *x, t_object *view, t_pt pt, t_atom_long) {
  const t_jpreset_grid g = grid_in_view(x, view);
  const t_atom_long i = jpreset_pt2index(x, &g, pt);
  // Redraws only when the pointer enters another slot, not on each small movement.
  if (i == x->p_hover) return;
  x->p_hover = i;
  jbox_redraw(&x->p_box);
}

void preset_mouseleave(t_jpreset *x, t_object *, t_pt, t_atom_long) {
  if (!x->p_hover) return;
  x->p_hover = 0;
  jbox_redraw(&x->p_box);
}

void preset_mousedown(t_jpreset *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  const t_jpreset_grid g = grid_in_view(x, view);
  const t_atom_long i = jpreset_pt2index(x, &g, pt);
  if (i < 1) return;
  x->p_clicked = 0;
  // Must be cleared before jpreset_bubblestate is asked below: a pending store left set would make
  // an empty slot that was last clicked report 0 and pass as stored.
  x->p_storepending = 0;
  if (!(modifiers & MOD_SHIFT)) {
    // States 0 to 2 mean the slot holds something; 3 is empty, so a plain click on it does
    // nothing.
    if (jpreset_bubblestate(x, i) < 3) {
      outlet_int(static_cast<t_outlet *>(x->p_recalloutlet), i);
      jpreset_execute(x, i);
      x->p_clicked = i;
    }
  } else if (!(modifiers & MOD_OPTION)) {
    x->p_clicked = i;
    x->p_storepending = 1;
    jbox_redraw(&x->p_box);  // the bubble shows the clicked colours while the button is held
  } else {
    // Clears on the press itself; p_clicked stays 0, so the release has nothing to do.
    jpreset_clear(x, i);
  }
}

void preset_mouseup(t_jpreset *x, t_object *, t_pt, t_atom_long) {
  if (x->p_storepending && x->p_clicked) {
    // The slot pressed is the one stored, wherever the pointer is on release. The copy keeps the
    // outlet and the store on the same number.
    const t_atom_long n = x->p_clicked;
    outlet_int(static_cast<t_outlet *>(x->p_storeoutlet), n);
    jpreset_store(x, n);
    x->p_storepending = 0;
    x->p_clicked = 0;
    jbox_redraw(&x->p_box);
  } else if (x->p_clicked) {
    x->p_clicked = 0;
    jbox_redraw(&x->p_box);
  }
}

void preset_mousedrag(t_jpreset *, t_object *, t_pt, t_atom_long) {}

}  // namespace

YOL_BEGIN_C

constexpr double kMostASide = 2048.;

t_jpreset_grid jpreset_grid(t_jpreset *x, double w, double h) {
  t_jpreset_grid g{0, 0, x->p_bubblesize + x->p_spacing};
  if (g.step <= 0) return g;
  // Whole steps that fit, at most as many a side as there are slots (a saved box of any size gives a
  // count a long holds, and a grid whose cells a long counts).
  const auto fitting = [&](double extent) -> t_atom_long {
    // With margin 4 and step 14, a width of 100 gives floor(96 / 14) = 6 columns. An extent too
    // small for one step gives 0.
    const double n = std::floor((extent - x->p_margin) / g.step);
    return n >= 1. ? static_cast<t_atom_long>(std::min(n, kMostASide)) : 0;
  };
  g.columns = fitting(w);
  g.rows = fitting(h);
  return g;
}

t_rect jpreset_bubblerect(t_jpreset *x, const t_jpreset_grid *grid, t_atom_long i) {
  if (!grid || grid->columns < 1 || i < 1) return {};
  // Slots run left to right, then down: with 6 columns slot 8 is column 1, row 1, which at margin
  // 4 and step 14 puts its corner at (18, 18).
  const t_atom_long column = (i - 1) % grid->columns, row = (i - 1) / grid->columns;
  return {static_cast<double>(column * grid->step + x->p_margin), static_cast<double>(row * grid->step + x->p_margin),
          static_cast<double>(x->p_bubblesize), static_cast<double>(x->p_bubblesize)};
}

t_atom_long jpreset_pt2index(t_jpreset *x, const t_jpreset_grid *grid, t_pt pt) {
  if (!grid || grid->columns < 1 || grid->rows < 1 || grid->step <= 0) return 0;
  auto cell = [&](double v, t_atom_long count) -> t_atom_long {
    const double c = (v - x->p_margin) / grid->step;
    // Written as a negation so that a coordinate that is not a number also lands in cell 0.
    if (!(c > 0)) return 0;
    return static_cast<t_atom_long>(std::min(c, static_cast<double>(count - 1)));
  };
  // Points outside are pulled to the nearest edge cell, and the gap after a bubble belongs to it.
  // With 6 columns, margin 4 and step 14, (35, 20) is column 2, row 1, so slot 9.
  return cell(pt.x, grid->columns) + cell(pt.y, grid->rows) * grid->columns + 1;
}

t_atom_long jpreset_bubblestate(t_jpreset *x, t_atom_long i) {
  t_atom_long stored = 0, argc = 0;
  t_atom *argv = nullptr;
  const bool isstored = jpreset_getslot(x, i, &stored, &argc, &argv) == 0 && stored;
  // Tested before the current slot, so a held bubble shows as clicked even if it is current; a
  // pending store lets an empty one show so too.
  if ((isstored || x->p_storepending) && i == x->p_clicked) return 0;
  if (isstored) return i == x->p_current ? 1 : 2;
  return 3;
}

void jpreset_setpainter(t_jpreset_painter painter) { s_painter = painter; }

void jpreset_addviewmethods(t_class *c) {
  class_addmethod(c, yol_method(preset_paint), "paint", A_CANT, 0);
  class_addmethod(c, yol_method(preset_getdrawparams), "getdrawparams", A_CANT, 0);
  class_addmethod(c, yol_method(preset_mousemove), "mousemove", A_CANT, 0);
  class_addmethod(c, yol_method(preset_mouseleave), "mouseleave", A_CANT, 0);
  class_addmethod(c, yol_method(preset_mousedown), "mousedown", A_CANT, 0);
  class_addmethod(c, yol_method(preset_mouseup), "mouseup", A_CANT, 0);
  class_addmethod(c, yol_method(preset_mousedrag), "mousedrag", A_CANT, 0);
}

YOL_END_C
