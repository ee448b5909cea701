// The box component: structure, place and painting.
#include "yol/jbox_component.h"

#include <cmath>

#include "obj/selectorcall.h"
#include "view/object_calls.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics_juce.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jvalues.h"

namespace {

// Each name is interned once, so later uses cost a pointer and two symbols can be compared by
// address.
struct Symbols {
  t_symbol *framelayer = gensym("#framelayer");
  t_symbol *bglayer = gensym("#bglayer");
  t_symbol *paint = gensym("paint");
  t_symbol *box = gensym("box");
  t_symbol *locked_iocolor = gensym("locked_iocolor");
  t_symbol *unlocked_iocolor = gensym("unlocked_iocolor");
  t_symbol *edit_framecolor = gensym("edit_framecolor");
  t_symbol *notify_presentation = gensym("patcherview_notify_presentation");
  t_symbol *notify_locked = gensym("patcherview_notify_locked");
  t_symbol *freepatcherview = gensym("freepatcherview");
};
const Symbols &syms() {
  // Built at the first call rather than during static initialisation, so gensym does not run
  // before main. The box constructor calls this, and painting then finds the table ready.
  static const Symbols s;
  return s;
}

const juce::Identifier kSelected("selected");
const juce::Identifier kBoxComponent("BoxComponent");

t_jbox *jb(t_object *box) { return reinterpret_cast<t_jbox *>(box); }
struct _patcherview *pv(t_object *view) {
  return reinterpret_cast<struct _patcherview *>(view);
}

// An exact comparison on purpose: it decides whether a cached layer is stale, so the smallest
// change of a channel has to count.
bool same(const t_jrgba &a, const t_jrgba &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The patcher's defaults, for a box whose patcher gives none.
t_jboxdrawparams default_params() {
  const double grey = 146.0 / 255.0;
  // Positional values, so their order must stay that of the struct's fields. The second colour has
  // alpha 0: unless the box or its patcher supplies another fill, paint finds nothing to fill.
  return {3.f, 0.f, 3.f, 0.f, 0.f, 0.f, 1.f, {grey, grey, grey, 1.0}, {1.0, 1.0, 1.0, 0.0}};
}

void set_colour(t_jgraphics *g, juce::Colour c) {
  t_jrgba rgba = jrgba_from_juce_color(c);
  jgraphics_set_source_jrgba(g, &rgba);
}

// The rounded rectangle inset by half the line width, so that a stroke of that width stays inside.
void inset_rounded(t_jgraphics *g, double w, double h, double b, double c) {
  // With w = 100 and b = 2 the rectangle runs from 1 to 99, and a stroke 2 wide covers 0 to 2 and
  // 98 to 100.
  jgraphics_rectangle_rounded(g, b / 2.0, b / 2.0, w - b, h - b, c, c);
}

}  // namespace

// The rounded rectangles of a layer's background and frame as its last drawing made them, in the
// layer's device space: a layer is mostly drawn again with the same ones (after a selection, a
// colour change or a zoom), and the arcs of each take hundreds of points to build.
struct BoxComponent::FrameShapes {
  // The numbers and the transform are the key, the path is the result. The transform belongs to
  // the key because the stored path already has it applied; the same rectangle under another
  // transform is a different path.
  struct Shape {
    double x, y, w, h, c;
    juce::AffineTransform user;
    juce::Path path;
  };
  // An entry found in last moves to now. What is still in last when the drawing ends was not used,
  // and done() drops it.
  std::vector<Shape> last, now;  // of the last drawing; of this one

  // Adds the rounded rectangle (corner size c both ways) to the path of g, as
  // jgraphics_rectangle_rounded does.
  void add(t_jgraphics *g, double x, double y, double w, double h, double c) {
    const juce::AffineTransform &user = g->state->user;
    // A match is taken out of last, so it serves one request per drawing. Two equal shapes in a
    // drawing, such as the edit frame and the presentation frame, which both use 0, 0, w, h, c,
    // are therefore stored as two entries, and the next drawing finds both.
    for (auto it = last.begin(); it != last.end(); ++it)
      if (it->x == x && it->y == y && it->w == w && it->h == h && it->c == c && it->user == user) {
        if (g->path.isEmpty()) {  // as adding it to an empty path, at once
          // Assigning a juce::Path copies its winding rule too, so the context's own rule is kept
          // aside and put back.
          const bool nonZero = g->path.isUsingNonZeroWinding();
          g->path = it->path;
          g->path.setUsingNonZeroWinding(nonZero);
        } else {
          g->path.addPath(it->path);
        }
        // The erase makes the iterator invalid, so the entry is moved out first and the loop is
        // left at once.
        now.push_back(std::move(*it));
        last.erase(it);
        return;
      }
    // The current path is set aside so that g->path holds the new shape alone and can be stored by
    // itself. The two are then joined, old part first, and swapped back, which also returns the
    // old path's winding rule to the context.
    juce::Path before;
    before.swapWithPath(g->path);
    jgraphics_rectangle_rounded(g, x, y, w, h, c, c);
    now.push_back({x, y, w, h, c, user, g->path});
    before.addPath(g->path);
    before.swapWithPath(g->path);
  }
  // The layer's drawing is over: what it used is what the next one looks for.
  void done() {
    // The swap makes this drawing's shapes the ones to look for next. The clear drops the unused
    // ones but keeps the vector's memory for the next drawing.
    last.swap(now);
    now.clear();
  }
};

// What both painting passes share: the view's modes, the drawing parameters, the box's rectangle
// and the context over the toolkit graphics, with the box's top-left corner at the origin (made when
// first asked for: a pass that only copies layers makes none).
struct BoxComponent::Pass {
  Pass(BoxComponent &c, juce::Graphics &gr, const juce::AffineTransform &transform)
      : view(c.pc_->getPatcherView()),
        zoom(c.pc_->getZoomFactor()),
        locked(c.pc_->getLocked()),
        presentation(c.pc_->getPresentation()),
        frameLate(!locked || jb(c.box_)->b_drawinlast),
        params(default_params()),
        rect(c.boxRect(presentation)),
        gr_(gr),
        transform_(transform) {
    // The parameters start as the defaults, so a field that this call leaves untouched still has a
    // value.
    jbox_getdrawparams(jb(c.box_), pv(view), &params);
    w = rect.width;
    h = rect.height;
    // The margin is rounded to whole pixels and then taken back to canvas units, so that mc * zoom
    // is a whole number and the box's corner falls on a pixel. A margin of 5 at zoom 1.25 is 6.25,
    // so m is 6 and mc is 4.8. The zoom must not be 0.
    m = juce::roundToIntAccurate(getMargin() * zoom);
    mc = m / zoom;
  }
  ~Pass() {
    if (g_) jgraphics_destroy(g_);
  }
  // A copy would hold the same context, and both destructors would destroy it.
  Pass(const Pass &) = delete;
  Pass &operator=(const Pass &) = delete;

  t_jgraphics *g() {
    // The margin is translated first and the caller's transform applied after it, so drawing at 0,
    // 0 lands on the box's corner and not on the component's. The context's size includes the
    // margin on both sides.
    if (!g_)
      g_ = jgraphics_create_internal(
          gr_,
          juce::AffineTransform::translation(static_cast<float>(mc), static_cast<float>(mc))
              .followedBy(transform_),
          w + 2.0 * mc, h + 2.0 * mc);
    return g_;
  }

  // Draws the layer, drawn again first when it is invalid (or of another size), as the component's
  // top-left corner: unscaled at the pixel that the transform puts the origin at, fully opaque.
  template <class Draw>
  void layer(t_boxlayer *l, std::unique_ptr<FrameShapes> &shapes, Draw &&draw) {
    // Without a layer nothing is drawn, and the drawing function does not run.
    if (!l) return;
    if (t_jgraphics *lg = boxlayer_start(l, zoom, w + 2.0 * mc, h + 2.0 * mc)) {
      if (!shapes) shapes = std::make_unique<FrameShapes>();
      // The layer covers the margin as well; this shift lets the drawing function use the box's
      // corner as its origin, as it would in g().
      jgraphics_translate(lg, mc, mc);
      draw(lg, *shapes);
      shapes->done();
      boxlayer_end(l);
    }
    float x = 0.f, y = 0.f;
    transform_.transformPoint(x, y);
    // JUCE applies the current colour's opacity to the images it draws, so a translucent colour
    // set earlier would fade the layer.
    gr_.setColour(juce::Colours::black);
    boxlayer_draw(l, gr_, static_cast<int>(x), static_cast<int>(y));
  }

  // Members are initialised in the order of declaration, and frameLate reads locked while rect
  // reads presentation. Moving either above its source would make it read an uninitialised value.
  t_object *view;
  double zoom;
  bool locked, presentation, frameLate;
  t_jboxdrawparams params;
  t_rect rect;
  double w = 0.0, h = 0.0;
  int m = 0;
  double mc = 0.0;

 private:
  juce::Graphics &gr_;
  // References to the arguments of the paint call, so a Pass must not outlive that call.
  const juce::AffineTransform &transform_;
  t_jgraphics *g_ = nullptr;
};

BoxComponent::BoxComponent(PatcherComponent *patcherComponent, t_object *box)
    : SelectableComponent(&patcherComponent->getZoomController()), pc_(patcherComponent), box_(box) {
  syms();
  const t_jbox *b = jb(box);
  if (b->b_opaque) setOpaque(true);
  if (b->b_useimagebuffer) setBufferedToImage(true);
  getProperties().set(kSelected, 0);
  getProperties().set(kBoxComponent, 1);
  // The text field is made before notify_locked, which ends by telling the field about the lock
  // state and would find none to tell.
  makeTextField();
  notify_locked(pc_->getLocked());
}

BoxComponent::~BoxComponent() {
  // The field goes first, while the box and its object can still answer it: dropping a running
  // edit calls back into neither a half-freed layer nor a view already told goodbye.
  destroyTextField();
  freeLayers();
  if (t_object *view = pc_->getPatcherView()) call_with_view(box_, syms().freepatcherview, view);
}

t_rect BoxComponent::boxRect() { return boxRect(pc_->getPresentation()); }

// The box's layout rectangle for the view when the box is in the presentation, its patching
// rectangle otherwise (read from the box: these paths run at every paint).
t_rect BoxComponent::boxRect(bool viewInPresentation) const {
  // Both conditions are needed: a box that belongs to the presentation still uses its patching
  // rectangle in a view that shows the patching layout.
  const t_jbox *b = jb(box_);
  return b->b_presentation && viewInPresentation ? b->b_presentation_rect : b->b_patching_rect;
}

// The component is larger than the box by the margin on each side. A box at 10, 20 of size 100 by
// 22 with a margin of 5 gives 5, 15 and 110 by 32.
void BoxComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  const t_rect r = boxRect();
  const double m = getMargin();
  x = r.x - m;
  y = r.y - m;
  width = r.width + 2.0 * m;
  height = r.height + 2.0 * m;
}

t_symbol *BoxComponent::getType() { return syms().box; }

bool BoxComponent::canSelect() { return !isEditing(); }

// ---- Contained component and place ------------------------------------------------------------------

void BoxComponent::setContainedComponent(juce::Component *component) {
  // The box owns the contained component and deletes the previous one here. Passing the same
  // pointer again must not delete it, and null just removes the old one.
  if (component != contained_) {
    delete contained_;
    contained_ = component;
  }
  if (contained_) {
    // The component's own click settings are read before the call below turns them off.
    // notify_locked and the mouse handlers use the stored pair to turn them on again.
    contained_->getInterceptsMouseClicks(containedClicks_, containedChildClicks_);
    addAndMakeVisible(contained_);
    if (!pc_->getLocked()) contained_->setInterceptsMouseClicks(false, false);
  }
  resized();
}

void BoxComponent::moved() {
  if (!contained_) return;
  // The contained component gets the area inside the margin, in whole pixels. A margin of 5 at
  // zoom 1.25 gives k = 6, so a component 212 wide leaves 200 for it.
  const int k = static_cast<int>(getMargin() * pc_->getZoomFactor());
  contained_->setBounds(k, k, getWidth() - 2 * k, getHeight() - 2 * k);
}

void BoxComponent::resized() {
  invalidateFrame();
  moved();
  notify_textmargins();
}

void BoxComponent::notify_presentation_rect() {
  invalidateFrame();
  updateComponentBounds();
}

void BoxComponent::notify_presentation() {
  t_object *view = pc_->getPatcherView();
  if (view) call_with_view(box_, syms().notify_presentation, view);
  // Worked out again on each change of mode, since the answer depends on the box and the view
  // together.
  setVisible(jbox_hiddenforview(jb(box_), pv(view)) == 0);
  invalidateFrame();
  repaint();
}

void BoxComponent::notify_canhilite(bool locked) {
  // An unlocked view lets the box take the focus whatever its own setting says; a locked view asks
  // the box. beginEdit switches both flags off for the time of an edit, and endEdit and
  // discardEdit call this to set them again.
  const bool focus = !locked || jbox_get_canhilite(box_);
  setWantsKeyboardFocus(focus);
  setMouseClickGrabsKeyboardFocus(focus);
}

void BoxComponent::notify_locked(bool locked) {
  notify_canhilite(locked);
  invalidateFrame();
  if (t_object *view = pc_->getPatcherView()) call_with_view(box_, syms().notify_locked, view);
  if (contained_) {
    if (locked)
      contained_->setInterceptsMouseClicks(containedClicks_, containedChildClicks_);
    else
      contained_->setInterceptsMouseClicks(false, false);
  }
  // This comes last because locking ends a running edit, and the end of an edit can have the box
  // made again from its new text.
  textFieldLockChanged(locked);
}

// ---- Invalidation -----------------------------------------------------------------------------------

void BoxComponent::invalidateFrame() {
  // The frame is painted into one layer or the other, depending on the lock state and
  // b_drawinlast, so both are made invalid.
  invalidateLayer(syms().framelayer);
  invalidateLayer(syms().bglayer);
}

void BoxComponent::invalidateBG() { invalidateLayer(syms().bglayer); }

// The first parameters seen are only stored: the layers are made invalid, and were drawn from them.
void BoxComponent::invalidateBGIfChanged(const t_jboxdrawparams *params) {
  if (hasLastBG_ &&
      (!same(params->d_boxfillcolor, lastBG_.d_boxfillcolor) || params->d_cornersize != lastBG_.d_cornersize))
    invalidateBG();
  lastBG_ = *params;
  hasLastBG_ = true;
}

void BoxComponent::invalidateFrameIfChanged(const t_jboxdrawparams *params) {
  // The drop highlight is painted as part of the frame, so a change of b_draghover has to redraw
  // it just as a new colour or thickness does.
  const bool drop = jb(box_)->b_draghover != 0;
  if (hasLastFrame_ && (!same(params->d_bordercolor, lastFrame_.d_bordercolor) ||
                        params->d_borderthickness != lastFrame_.d_borderthickness ||
                        params->d_cornersize != lastFrame_.d_cornersize || drop != lastDropHighlight_))
    invalidateFrame();
  lastFrame_ = *params;
  lastDropHighlight_ = drop;
  hasLastFrame_ = true;
}

void BoxComponent::repaintCanvasInset(double inset) {
  const double zoom = pc_->getZoomFactor();
  // Margin and inset are cut to whole pixels separately. With a margin of 5, an inset of 3 and
  // zoom 1.25 these are 6 and 3, so r is 9, where cutting the sum would give 10.
  const int r = static_cast<int>(getMargin() * zoom) + static_cast<int>(inset * zoom);
  repaint(r, r, getWidth() - 2 * r, getHeight() - 2 * r);
}

// ---- Painting ---------------------------------------------------------------------------------------

void BoxComponent::paint(juce::Graphics &gr, const juce::AffineTransform &transform) {
  t_object *view = pc_->getPatcherView();
  if (!view) return;
  Pass p(*this, gr, transform);
  const bool fill = jb(box_)->b_drawbackground && p.params.d_boxfillcolor.alpha > 0.0;

  // In an unlocked view without b_drawinlast the frame goes into the background layer, beneath
  // what the object paints. Otherwise paintOverChildren draws it, and with no fill either there is
  // no background layer to make. The checks for changes must come before p.layer, which redraws a
  // layer it finds invalid.
  if (!p.frameLate || fill) {
    invalidateBGIfChanged(&p.params);
    if (!p.frameLate) invalidateFrameIfChanged(&p.params);
    p.layer(getLayer(syms().bglayer, true), bgShapes_, [&](t_jgraphics *l, FrameShapes &shapes) {
      if (fill) {
        const double b = p.params.d_borderthickness;
        // The fill follows the same inset rectangle and corners as the border, so its edge lies
        // under the middle of the border's stroke and does not show outside it.
        shapes.add(l, b / 2.0, b / 2.0, p.w - b, p.h - b, p.params.d_cornersize);
        jgraphics_set_source_jrgba(l, &p.params.d_boxfillcolor);
        jgraphics_fill(l);
      }
      if (!p.frameLate) paintFrame(l, &p.params, p, shapes);
    });
  }

  if (method m = my_object_getmethod(box_, syms().paint)) {
    jgraphics_save(p.g());
    // The object is kept off the margin. With p.m = 6 a component 212 wide leaves it the pixels
    // from 6 to 206.
    gr.reduceClipRegion(p.m, p.m, getWidth() - 2 * p.m, getHeight() - 2 * p.m);
    // The view carries the context while the object's paint method runs. It is set back to null
    // below because the context is destroyed with p at the end of this function.
    patcherview_set_jgraphics(view, p.g());
    // The object starts with an empty path, and the one it may leave behind is dropped again after
    // the call.
    jgraphics_new_path(p.g());
    jui_callback([&] { selector_call<void (*)(t_object *, t_object *)>(m, box_, view); });
    jgraphics_new_path(p.g());
    jgraphics_restore(p.g());
    patcherview_set_jgraphics(view, nullptr);
  }

  if (fileDragOver_) {
    gr.setColour(juce::Colours::lightblue.withAlpha(0.65f));
    gr.drawRect(0, 0, getWidth() - 3, getHeight() - 3, 3);
  }
}

void BoxComponent::paintOverChildren(juce::Graphics &gr, const juce::AffineTransform &transform) {
  t_object *view = pc_->getPatcherView();
  if (!view) return;
  Pass p(*this, gr, transform);

  // JUCE calls this after the children have painted, so a late frame lies over the contained
  // component and the text field.
  if (p.frameLate) {
    invalidateFrameIfChanged(&p.params);
    p.layer(getLayer(syms().framelayer, true), frameShapes_,
            [&](t_jgraphics *l, FrameShapes &shapes) { paintFrame(l, &p.params, p, shapes); });
  }
  if (p.locked) return;

  const char *annotation = jbox_get_annotation(box_);
  if (annotation && *annotation) {
    jgraphics_rectangle(p.g(), p.w - 11.0, 3.0, 7.0, 9.0);
    set_colour(p.g(), juce::Colours::palegoldenrod.withAlpha(0.75f));
    jgraphics_fill(p.g());
    set_colour(p.g(), juce::Colours::black);
    jgraphics_set_line_width(p.g(), 1.0);
    for (double y : {5.5, 7.5, 9.5}) {
      jgraphics_move_to(p.g(), p.w - 10.0, y);
      jgraphics_line_to(p.g(), p.w - 5.0, y);
      jgraphics_stroke(p.g());
    }
  }

  // The selection is not shown in the presentation, nor on a box whose text is being edited.
  if (p.presentation || jb(box_)->b_editactive || !isSelected()) return;
  const double b = p.params.d_borderthickness;
  inset_rounded(p.g(), p.w, p.h, b, p.params.d_cornersize);
  set_colour(p.g(), pc_->getBoxSelectionColour());
  jgraphics_set_line_width(p.g(), b);
  // The path is kept after the stroke because the fill uses it too.
  jgraphics_stroke_preserve(p.g());
  jgraphics_fill(p.g());
}

void BoxComponent::paintFrame(t_jgraphics *g, t_jboxdrawparams *params) {
  const bool presentation = pc_->getPresentation();
  // A call from outside the painting passes has no stored shapes to reuse, so this empty set is
  // filled and thrown away.
  FrameShapes shapes;
  paintFrame(g, params, pc_->getPatcherView(), pc_->getLocked(), presentation, boxRect(presentation), shapes);
}

void BoxComponent::paintFrame(t_jgraphics *g, t_jboxdrawparams *params, const Pass &p, FrameShapes &shapes) {
  paintFrame(g, params, p.view, p.locked, p.presentation, p.rect, shapes);
}

// The order is from back to front: border, inlets and outlets, edit frame, presentation frame,
// drop highlight. The context must have the box's corner at its origin.
void BoxComponent::paintFrame(t_jgraphics *g, t_jboxdrawparams *params, t_object *view, bool locked,
                              bool presentation, const t_rect &r, FrameShapes &shapes) {
  const double w = r.width, h = r.height;
  const double b = params->d_borderthickness, c = params->d_cornersize;

  if (b > 0.0 && params->d_bordercolor.alpha > 0.0) {
    shapes.add(g, b / 2.0, b / 2.0, w - b, h - b, c);  // inset by half the line: the stroke stays inside
    jgraphics_set_line_width(g, b);
    jgraphics_set_source_jrgba(g, &params->d_bordercolor);
    jgraphics_stroke(g);
  }

  // Inlets and outlets belong to the patching layout. They show while it is unlocked, and in a
  // locked view if the box asks for it with b_drawiolocked.
  if (!presentation && (!locked || jb(box_)->b_drawiolocked)) {
    // Opaque black stands if the patcher has no such colour.
    t_jrgba io{0.0, 0.0, 0.0, 1.0};
    object_attr_getjrgba(pc_->getPatcher(), locked ? syms().locked_iocolor : syms().unlocked_iocolor, &io);
    jgraphics_set_source_jrgba(g, &io);
    // The first round takes the inlets and the second the outlets; the same number tells
    // jbox_ioplacement which is meant. An answer other than 0 leaves that mark out.
    for (t_atom_long outlet = 0; outlet <= 1; ++outlet) {
      const t_atom_long n = outlet ? jbox_numoutlets(jb(box_)) : jbox_numinlets(jb(box_));
      for (t_atom_long i = 0; i < n; ++i) {
        t_rect mark{};
        double radius = 0.0;
        if (jbox_ioplacement(jb(box_), pv(view), i, &mark, &radius, outlet) != 0) continue;
        shapes.add(g, mark.x, mark.y, mark.width, mark.height, radius);
        jgraphics_fill(g);
      }
    }
  }

  // hasKeyboardFocus(true) counts the children, and the editor that holds the focus during an edit
  // is one of them.
  if (!locked && pc_->getCurrentEditBox() == this && hasKeyboardFocus(true)) {
    t_jrgba edit{0.0, 0.0, 0.0, 1.0};
    object_attr_getjrgba(pc_->getPatcher(), syms().edit_framecolor, &edit);
    shapes.add(g, 0.0, 0.0, w, h, c);
    // The line is centred on the box's edge, so 2.5 of its 5 units lie in the margin.
    jgraphics_set_line_width(g, 5.0);
    jgraphics_set_source_jrgba(g, &edit);
    jgraphics_stroke(g);
  }

  // While patching, this tints the edge of a box that is also part of the presentation.
  if (!locked && !presentation && jb(box_)->b_presentation) {
    shapes.add(g, 0.0, 0.0, w, h, c);
    jgraphics_set_line_width(g, 5.0);
    set_colour(g, juce::Colours::salmon.withAlpha(0.25f));
    jgraphics_stroke(g);
  }

  if (jb(box_)->b_draghover) {
    // Inset by half of its line width of 6, so the highlight covers 0 to 6 from each edge and
    // stays off the margin.
    shapes.add(g, 3.0, 3.0, w - 6.0, h - 6.0, c);
    jgraphics_set_line_width(g, 6.0);
    set_colour(g, juce::Colours::mediumblue.withAlpha(0.25f));
    jgraphics_stroke(g);
  }
}
