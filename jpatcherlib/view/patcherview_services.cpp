// The patcher view's service methods, which the window object, box classes, palettes, scripting
// and the patcher component call on a view: its components, what goes on to its window, the default
// file type, scrolling, tinges, images of the view and of single boxes, box layers, inserting boxes
// and box text, and the menu of the patchers above a subpatcher.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "obj/selectorcall.h"
#include "obj/strings_internal.h"
#include "view/patcherview_internal.h"
#include "view/patcherview_services.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_sysmenu.h"
#include "yol/jbox_component.h"
#include "yol/jbox_layers.h"
#include "yol/jgraphics_juce.h"
#include "yol/jmenu.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_frame.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatcher_target.h"
#include "yol/jpatcher_tinge.h"
#include "yol/jpatcherview.h"
#include "yol/jpatchercontroller.h"
#include "yol/jvalues.h"

namespace {

// Answers the messages other parts send to a patcher view. A handler checks its pointers and
// passes the call to the patcher component, the holder (window side), the owner or the patcher;
// the owner's method, where there is one, replaces the built-in answer for file types, extension
// and saving. The three register functions at the end tie the handlers to message names through
// tables. State shared between calls is small: a list of contained components that arrived before
// the patcher component existed, emptied per view by patcherview_showcontained. Snapshots change
// the zoom, scroll position and selection for a moment, and guard objects restore them on every
// way out.
void *word(t_ptr_int v) { return reinterpret_cast<void *>(v); }
// Lets a handler write its answer without testing whether the caller gave a pointer for it.
template <class T>
void store(T **out, T *value) {
  if (out) *out = value;
}

// The owner's method of that name, or null.
method owner_hook(t_patcherview *x, const char *name) {
  // A view or owner that is null gives null as well, so callers test only the result and may then
  // use x->owner without a further check.
  return x && x->owner ? my_object_getmethod(x->owner, gensym(name)) : nullptr;
}

// Null while the patcher component does not exist yet, so callers need only this one test for a
// view, component or box that is missing.
BoxComponent *box_component(t_patcherview *x, t_object *box) {
  return x && x->component && box ? x->component->boxComponentFromBox(box) : nullptr;
}

// ---- Components ----------------------------------------------------------------------------------

void pv_patchercomponent(t_patcherview *x, PatcherComponent **out) {
  // Writes null when the view has no component yet; without a view, out keeps its old value.
  if (x && out) *out = x->component;
}

// "getholder", "getcomponent" and "getwind" answer what they find: the model, the window object and
// the toolbar ask them without a pointer to write to.
void *pv_getholder(t_patcherview *x) { return x ? x->holder : nullptr; }

// The owner's component when it has the hook (asked the same way), else the frame, else the patcher
// component.
void *pv_getcomponent(t_patcherview *x) {
  if (!x) return nullptr;
  if (method m = owner_hook(x, "getcomponent")) return selector_call<void *(*)(t_object *)>(m, x->owner);
  // Both arms are brought to juce::Component * before they become void *. The receiver gets an
  // untyped pointer, and a frame or patcher component pointer passed on unconverted could have
  // another address than its Component base.
  return x->frame ? static_cast<juce::Component *>(x->frame) : static_cast<juce::Component *>(x->component);
}

void pv_nativewindow(t_patcherview *x, void **out) {
  // Cleared first, so the caller reads null whichever of the things below is missing.
  store(out, static_cast<void *>(nullptr));
  // A component has a peer only while it sits in a window on the desktop; before that there is no
  // native handle to give.
  juce::ComponentPeer *peer = x && x->component ? x->component->getPeer() : nullptr;
  if (peer) store(out, peer->getNativeHandle());
}

void pv_boxcomponent(t_patcherview *x, t_object *box, BoxComponent **out) {
  store(out, static_cast<BoxComponent *>(nullptr));
  store(out, box_component(x, box));
}

// Components that boxes hand their view while its patcher component is being made (the boxes
// already in the patcher announce themselves from its constructor): they are shown once it is there.
struct Contained {
  // The key of an entry: patcherview_showcontained picks out the entries of one view by comparing
  // this pointer.
  t_patcherview *view;
  t_object *box;
  juce::Component *component;
};
// One list for all views, made at the first call. Entries of several views can be mixed in it, in
// order of arrival.
std::vector<Contained> &waiting() {
  static std::vector<Contained> w;
  return w;
}

void pv_setcontainedcomponent(t_patcherview *x, t_object *box, juce::Component *component) {
  // No patcher component means no box component to put this in, so the request is queued. Once the
  // view has its component this branch is skipped and the call takes effect at once.
  if (x && !x->component && box && component) {
    waiting().push_back({x, box, component});
    return;
  }
  if (BoxComponent *c = box_component(x, box)) c->setContainedComponent(component);
}

}  // namespace

// Must run after x->component is set: before that, pv_setcontainedcomponent would just queue the
// entries again.
void patcherview_showcontained(t_patcherview *x) {
  std::vector<Contained> later;
  std::vector<Contained> now;
  // Splits the list and keeps the order. With entries A1, B1, A2 and x being A, now gets A1 and
  // A2, and later keeps B1 for the other view.
  for (const Contained &c : waiting()) (c.view == x ? now : later).push_back(c);
  // The shared list is replaced before any component is shown. A call that adds to it during the
  // loop below then neither disturbs the iteration nor gets overwritten.
  waiting() = std::move(later);
  for (const Contained &c : now) pv_setcontainedcomponent(x, c.box, c.component);
}

namespace {

void pv_getcontainedcomponent(t_patcherview *x, t_object *box, juce::Component **out) {
  store(out, static_cast<juce::Component *>(nullptr));
  if (BoxComponent *c = box_component(x, box)) store(out, c->getContainedComponent());
}

void pv_getvisiblecanvasrect(t_patcherview *x, t_rect *r) {
  if (x && r) patcherview_getvisiblecanvasrect(&x->ob, r);
}

void pv_dragactive(t_patcherview *x, t_atom_long flag) {
  // A negative flag counts as off; the component is handed plain 1 or 0.
  if (x && x->component) x->component->setDragAndDropActive(flag > 0 ? 1 : 0);
}

// ---- Scrolling, targets, tinges -------------------------------------------------------------------

void pv_scrollto(t_patcherview *x, t_pt *point, t_atom_long animate) {
  // Here a negative animate means no animation, while the two scroll methods below take any
  // non-zero value as yes.
  if (x && x->component) x->component->scrollViewportTo(point, animate > 0);
}

void pv_scrollviewtoshow(t_patcherview *x, t_rect *rect, t_atom_long animate) {
  if (x && x->component && rect) x->component->scrollViewportToShow(*rect, animate != 0);
}

void pv_scrollselectedobjectsintoview(t_patcherview *x, t_atom_long animate) {
  if (x && x->component) x->component->scrollSelectedObjectsIntoView(animate != 0);
}

void pv_showtarget(t_patcherview *x, t_atom_long show, t_atom_long left, t_atom_long top) {
  if (!x || !x->component) return;
  // Position matters only when showing; hiding looks for whatever target the component's tools
  // layer has.
  if (show)
    PaletteTargetComponent::showTarget(*x->component, static_cast<int>(left), static_cast<int>(top));
  else
    PaletteTargetComponent::hideTarget(*x->component);
}

// Lays one tinge over the area the given boxes span together. Null means that nothing was shown,
// or that the tinge was not to be kept and so has no handle for the caller.
void *pv_tinge(t_patcherview *x, t_atom_long count, t_atom *atoms, t_atom_long scroll, t_atom_long animate,
               t_atom_long keep) {
  if (!x || count <= 0 || !atoms || !x->component || !x->patcher) return nullptr;
  std::vector<t_atom> boxes;
  // Turns each reference into its box object, found under "#B" in the named object. A reference
  // that leads to no box is passed over: of five with two unknown, the tinge covers the other
  // three.
  for (t_atom_long i = 0; i < count; ++i) {
    t_object *named = jpatcher_resolveboxref(x->patcher, atoms + i);
    t_object *box = nullptr;
    if (named && object_obex_lookup(named, gensym("#B"), &box) == YOL_ERR_NONE && box) {
      t_atom a;
      atom_setobj(&a, box);
      boxes.push_back(a);
    }
  }
  if (boxes.empty()) return nullptr;
  // A span without width or height has nothing to colour, so it ends the call like a failed
  // lookup.
  t_rect span{};
  if (jpatcher_boxspan(x->patcher, &x->ob, static_cast<t_atom_long>(boxes.size()), boxes.data(), &span) !=
          YOL_ERR_NONE ||
      span.width <= 0.0 || span.height <= 0.0)
    return nullptr;
  TingeComponent *t = TingeComponent::tinge(*x->component, span, scroll != 0, animate != 0, keep != 0);
  // Only a kept tinge needs a handle, to be faded later with "fadetinge"; the other kind starts
  // its own fade from a timer.
  return keep ? t->getHandle() : nullptr;
}

// The handle is the weak one "tinge" gave out: a tinge that is gone is not looked for.
void pv_fadetinge(t_patcherview *x, void *handle) {
  if (x) TingeComponent::fadeHandle(handle);
}

// ---- Images ---------------------------------------------------------------------------------------

t_jsurface *surface_of(std::unique_ptr<juce::Image> image) {
  // An image without pixels gets no surface; the unique_ptr frees it on this return.
  if (!image || !image->isValid()) return nullptr;
  // After release() this function no longer frees the image; the raw pointer goes to the surface.
  return jgraphics_image_surface_create_from_juce_image(image.release());
}

// Puts back the zoom and the scroll position (a zoom moves the view) however the snapshot ends.
struct KeepZoom {
  PatcherComponent &pc;
  double zoom;
  juce::Point<int> scroll;
  // Reads zoom and scroll position at construction, so the guard has to be made before the first
  // ZoomTo.
  explicit KeepZoom(PatcherComponent &c) : pc(c), zoom(c.getZoomFactor()), scroll(c.getViewport().getViewPosition()) {}
  // Not copyable, since a copy's destructor would put the zoom back a second time, at another
  // moment.
  KeepZoom(const KeepZoom &) = delete;
  KeepZoom &operator=(const KeepZoom &) = delete;
  ~KeepZoom() {
    // Zoom first, scroll position second: in the other order the zoom would move the view away
    // from the position just restored.
    pc.ZoomTo(zoom);
    pc.getViewport().setViewPosition(scroll);
  }
};

t_jsurface *dogetimage(t_patcherview *x, const t_rect *rect, double zoom) {
  if (!x || !x->component) return nullptr;
  // Declared outside the block so that it outlives the guard. The view is back at its own zoom
  // before the surface is made.
  std::unique_ptr<juce::Image> snapshot;
  {
    KeepZoom keep(*x->component);
    x->component->ZoomTo(zoom);
    snapshot = x->component->createPatcherSnapshot(rect);
  }
  return surface_of(std::move(snapshot));
}

// The zooms the view takes images at: from a sixteenth, where a patcher still shows its boxes, to the
// box image's 4 (an image of a whole patcher at a higher zoom takes gigabytes, and at a zoom near 0
// the canvas no longer maps onto the world's pixels).
constexpr double kBoxImageZoom = 4.0;
constexpr double kMinImageZoom = 1.0 / 16, kMaxImageZoom = kBoxImageZoom;

void *pv_getimage(t_patcherview *x, t_rect *rect) { return dogetimage(x, rect, 1.0); }
// A zoom outside the range is brought into it; one that is no zoom at all gets no image.
void *pv_getzoomedimage(t_patcherview *x, t_rect *rect, double zoom) {
  if (!x) return nullptr;
  // Written as a negated comparison because NaN fails every comparison: zoom <= 0.0 would let it
  // through. The test has to come before the clamp, which would turn infinity into 4 and hand NaN
  // back unchanged.
  if (!(zoom > 0.0) || !std::isfinite(zoom)) {
    object_error(&x->ob, "getzoomedimage: the zoom factor %g is not above 0", zoom);
    return nullptr;
  }
  // For example 10 becomes 4, 0.01 becomes 0.0625, and 2 stays 2.
  return dogetimage(x, rect, std::clamp(zoom, kMinImageZoom, kMaxImageZoom));
}

// The selection, taken away for a snapshot and given back (with its list freed) afterwards.
struct HiddenSelection {
  PatcherComponent &pc;
  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  explicit HiddenSelection(PatcherComponent &c) : pc(c) {
    // When the selection can't be read the count is forced to 0, so the destructor restores an
    // empty selection instead of trusting a half-filled answer.
    if (pc.getSelectedBoxes(&count, &atoms) != YOL_ERR_NONE) count = 0;
    pc.setSelectedBoxes(0, nullptr);
  }
  // Not copyable: two copies would free the same list twice.
  HiddenSelection(const HiddenSelection &) = delete;
  HiddenSelection &operator=(const HiddenSelection &) = delete;
  ~HiddenSelection() {
    // The list is handed back before it is freed, since the component reads it here.
    pc.setSelectedBoxes(count, atoms);
    sysmem_freeptr(atoms);
  }
};

// Image of one box at the fixed zoom of 4, cropped to the box itself. Of rect only the width and
// height are used; the position comes from the box component's margin.
void *pv_getboximage(t_patcherview *x, t_object *box, t_rect *rect) {
  if (!x || !x->component) return nullptr;
  PatcherComponent &pc = *x->component;
  std::unique_ptr<juce::Image> snapshot;
  {
    // Made before the zoom changes. As the first guard it is also destroyed last, so the selection
    // comes back while the zoom is still 4, and zoom and scroll follow.
    KeepZoom keep(pc);
    pc.ZoomTo(kBoxImageZoom);
    // Looked up after the zoom, and its bounds are read below at that zoom.
    BoxComponent *c = box ? pc.boxComponentFromBox(box) : nullptr;
    // This return also passes through the guard, so the zoom is restored even when there is no
    // image.
    if (!c || !rect) return nullptr;
    // The component is larger than its box by a margin, which is scaled along with the box to find
    // the box's corner inside the component.
    const int m = static_cast<int>(BoxComponent::getMargin() * kBoxImageZoom);
    const int w = static_cast<int>(rect->width * kBoxImageZoom);
    const int h = static_cast<int>(rect->height * kBoxImageZoom);
    // A rect of 50 by 20 gives an area of 200 by 80 starting at (m, m). Fractions are cut off, and
    // what reaches past the component's edge is dropped.
    const juce::Rectangle<int> area = juce::Rectangle<int>(m, m, w, h).getIntersection(c->getLocalBounds());
    // The selection is off while the box is painted, so the image does not show the box as
    // selected.
    HiddenSelection hidden(pc);
    // An empty area leaves the snapshot null, which surface_of answers with null.
    if (!area.isEmpty()) snapshot = std::make_unique<juce::Image>(c->createComponentSnapshot(area, true));
  }
  return surface_of(std::move(snapshot));
}

// ---- Box layers and box text ------------------------------------------------------------------------

void *answer(t_yol_err err) { return word(static_cast<t_ptr_int>(err)); }

void *pv_getboxlayer(t_patcherview *x, t_object *box, t_symbol *name) {
  return x ? patchercomponent_getboxlayer(x->component, box, name) : nullptr;
}
void *pv_invalidateboxlayer(t_patcherview *x, t_object *box, t_symbol *name) {
  // The error code travels back as a pointer-sized word, -1 when there is no view.
  return answer(x ? patchercomponent_invalidateboxlayer(x->component, box, name) : -1);
}
void *pv_removeboxlayer(t_patcherview *x, t_object *box, t_symbol *name) {
  return answer(x ? patchercomponent_removeboxlayer(x->component, box, name) : -1);
}
void *pv_invalidateallboxlayers(t_patcherview *x, t_object *box) {
  return answer(x ? patchercomponent_invalidateallboxlayers(x->component, box) : -1);
}

void pv_insertboxtext(t_patcherview *x, t_object *box, const char *text) {
  if (x && x->component && box) x->component->beginEditBox(box, text);
}

// Ends the text entry under way in the view (the box then commits its text).
void pv_endeditbox(t_patcherview *x) {
  if (x && x->component) x->component->endEditBox();
}

// The typed forms, as boxes send them: the box and its text as a symbol; nothing.
void *pv_insertboxtext_typed(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Atom types are checked before they are read: first an object, then a symbol. Anything else is
  // ignored without a message, and further atoms are not looked at.
  if (argc >= 2 && argv && atom_gettype(argv) == A_OBJ && atom_gettype(argv + 1) == A_SYM)
    pv_insertboxtext(x, static_cast<t_object *>(atom_getobj(argv)), atom_getsym(argv + 1)->s_name);
  return nullptr;
}
void *pv_endeditbox_typed(t_patcherview *x, t_symbol *, t_atom_long, t_atom *) {
  pv_endeditbox(x);
  return nullptr;
}

// ---- The window ----------------------------------------------------------------------------------

t_object *window_of(t_patcherview *x) {
  // Asked of the holder at each call and not kept, so the answer follows the holder's present
  // window.
  return x && x->holder ? static_cast<t_object *>(object_method(x->holder, gensym("getwind"))) : nullptr;
}

void *pv_getwind(t_patcherview *x) { return window_of(x); }

void *pv_getsyswind(t_patcherview *x) {
  return x && x->holder ? object_method(x->holder, gensym("getsyswind")) : nullptr;
}

void pv_popupmenu(t_patcherview *x, t_jmenu *menu, t_atom_long left, t_atom_long top) {
  t_object *window = window_of(x);
  // The menu opens in the window's coordinates, so without a window nothing is shown.
  if (window && menu) jmenu_popup(menu, window, left, top, nullptr);
}

// The holder's (or the patcher's) message with both words unchanged.
template <const char *name, bool toPatcher>
void pass_two(t_patcherview *x, void *a, void *b) {
  // toPatcher is fixed when the handler is registered and picks the receiver at compile time.
  t_object *to = x ? (toPatcher ? x->patcher : x->holder) : nullptr;
  // A receiver without such a method is left alone and the message is dropped. The two words are
  // never read here, so they may be numbers or pointers.
  if (to && my_object_getmethod(to, gensym(name))) object_method(to, gensym(name), a, b);
}
// Named arrays because a string literal can't be a template argument; each array makes its own
// pass_two handler.
constexpr char kSavewindow[] = "savewindow", kFullscreen[] = "fullscreen", kTopmost[] = "topmost",
               kExtension[] = "extension";

void pv_window(t_patcherview *x, t_object *sender, t_atom_long count, t_atom *atoms) {
  if (!x || count <= 0 || !atoms || !x->holder) return;
  // Kept so that the old value can be restored rather than 0: an "exec" arriving inside another
  // one then doesn't end the outer one's state early.
  const char recreating = x->recreating;
  // Only "exec" on a view already visible sets the flags; other window messages go through with
  // the flags as they were.
  if (x->visible && atom_gettype(atoms) == A_SYM && atom_getsym(atoms) == gensym("exec")) {
    x->recreating = 1;
    x->skipactivate = 1;
  }
  object_method(x->holder, gensym("window"), sender, word(static_cast<t_ptr_int>(count)), atoms);
  // recreating lasts only for the holder's call; skipactivate is not reset here.
  x->recreating = recreating;
}

void *pv_ownerdrawsresizer(t_patcherview *x) {
  t_symbol *s = gensym("drawsresizer");
  // An owner without the method answers null, which reads as no.
  return x && x->owner && my_object_getmethod(x->owner, s) ? object_method(x->owner, s) : nullptr;
}

void pv_wclose(t_patcherview *x) {
  if (x && x->holder) object_method(x->holder, gensym("close"));
}

void pv_updatelookandfeel(t_patcherview *x) {
  t_symbol *s = gensym("updatelookandfeel");
  if (x && x->owner && my_object_getmethod(x->owner, s)) object_method(x->owner, s);
}

void pv_invalidatetoolbar(t_patcherview *x) {
  if (x && x->frame) x->frame->invalidateToolbar();
}

// ---- The default file type -------------------------------------------------------------------------

const t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
// The size of the buffer that "getdefext" writes into: a caller has to supply at least this many
// bytes.
constexpr t_ptr_size kExtensionBytes = 64;

// 0 for success and -1 for failure, unless the owner answers; then its result is passed on as it
// is.
t_atom_long pv_gettypelist(t_patcherview *x, short *count, t_fourcc **list) {
  if (!x || !count || !list) return -1;
  // An owner with the method fills count and list itself, so the default list below isn't
  // allocated.
  if (method m = owner_hook(x, "gettypelist"))
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        selector_call<void *(*)(t_object *, t_patcherview *, short *, t_fourcc **)>(m, x->owner, x, count, list)));
  *list = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  // Without memory the count is left as it was and the caller gets -1.
  if (!*list) return -1;
  (*list)[0] = kJSON;
  *count = 1;
  return 0;
}

// Whether the patcher was made in the old form from a file whose name ends in ".help".
bool from_old_help_file(t_object *patcher) {
  auto *p = reinterpret_cast<t_jpatcher *>(patcher);
  // A patcher that was not converted is never taken for an old help file, whatever its name.
  if (!p || !p->p_converted) return false;
  // The source file name wins unless it is missing or empty; then the patcher's own file name
  // decides.
  t_symbol *file = p->p_sourcefilename && p->p_sourcefilename->s_name[0] ? p->p_sourcefilename : p->p_filename;
  // Only the last dot counts: "a.b.help" passes, "a.help.txt" does not. The comparison is
  // case-sensitive.
  const char *dot = file ? std::strrchr(file->s_name, '.') : nullptr;
  return dot && std::strcmp(dot, ".help") == 0;
}

t_atom_long pv_getdefext(t_patcherview *x, char *ext) {
  if (!x || !ext) return -1;
  if (method m = owner_hook(x, "getdefext"))
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        selector_call<void *(*)(t_object *, t_patcherview *, char *)>(m, x->owner, x, ext)));
  strncpy_zero(ext, from_old_help_file(x->patcher) ? ".yolhelp" : ".yolpat", kExtensionBytes);
  return 0;
}

t_atom_long pv_getdeftype(t_patcherview *x, t_fourcc *type) {
  if (!x || !type) return -1;
  if (method m = owner_hook(x, "getdeftype"))
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        selector_call<void *(*)(t_object *, t_patcherview *, t_fourcc *)>(m, x->owner, x, type)));
  *type = kJSON;
  return 0;
}

// ---- The menu of the patchers above a subpatcher ------------------------------------------------------

constexpr t_int16 kHierarchyMenuId = 1266;
// Shifts the menu left of the click: a click at 100 in a view whose left edge is at 40 opens it at
// 125.
constexpr t_atom_long kHierarchyMenuInset = 15;

// The patcher and those above it, the top-level patcher first.
std::vector<t_object *> patcher_chain(t_object *patcher) {
  std::vector<t_object *> chain;
  // Collected from the patcher upwards, then reversed: C inside B inside A becomes A, B, C, so the
  // patcher itself is the last item.
  for (t_object *p = patcher; p; p = jpatcher_get_parentpatcher(p)) chain.push_back(p);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

void pv_atbclick(t_patcherview *x, t_atom_long left, t_atom_long) {
  // A top-level patcher has nothing above it and gets no menu.
  if (!x || !x->patcher || !jpatcher_get_parentpatcher(x->patcher)) return;
  std::vector<t_object *> chain = patcher_chain(x->patcher);
  const ViewSurvives survives(x);  // messages run while the menu is open and may free the view
  t_sysmenu *menu = sysmenu_new(kHierarchyMenuId, "");
  if (!menu) return;
  for (size_t i = 0; i < chain.size(); ++i) {
    t_symbol *name = jpatcher_get_name(chain[i]);
    // A patcher without a name is listed by its window title.
    if (!name || !name->s_name[0]) name = jpatcher_get_windowtitle(reinterpret_cast<t_jpatcher *>(chain[i]), nullptr);
    char text[SYSMENU_TEXTSIZE];
    // Text is copied, cut to the menu's limit, so debracket gets a local buffer and not the
    // symbol's shared characters.
    strncpy_zero(text, name ? name->s_name : "", sizeof text);
    sysmenu_appenditem(menu, debracket(text));
    // Items count from 1, which leaves 0 free to mean that nothing was chosen.
    sysmenu_cmdid_set(menu, static_cast<t_int16>(i + 1), static_cast<t_uint32>(i + 1));
  }
  sysmenu_insert(menu, -1);
  t_rect r{};
  patcherview_getrect(&x->ob, &r);
  // Height comes from the view's rectangle; the click's own vertical position is not used.
  const auto at_top = static_cast<t_int16>(static_cast<t_atom_long>(r.y));
  const auto at_left =
      static_cast<t_int16>(static_cast<t_atom_long>(static_cast<double>(left) + r.x) - kHierarchyMenuInset);
  // Keeps the low 15 bits as the item number: a result of 0x10002 gives 2.
  const t_atom_long choice = sysmenu_popup(menu, at_top, at_left, 1) & 0x7fff;
  // Released before the returns below, so the menu is freed whether or not the view is still
  // there.
  sysmenu_deletemh(menu);
  sysmenu_dispose(menu);
  // survives() has to be asked first: if the view was freed, x->patcher must not be read.
  if (!survives() || !x->patcher) return;
  // Built again because the patchers collected before the menu opened may be gone by now.
  chain = patcher_chain(x->patcher);
  // Also guards the index below, since the new chain can be shorter than the menu was.
  if (choice <= 0 || choice > static_cast<t_atom_long>(chain.size())) return;
  t_object *chosen = chain[static_cast<size_t>(choice - 1)];
  // The last item is the patcher itself, for which the original is opened; a patcher higher up is
  // made visible.
  if (chosen == x->patcher)
    jpatcher_openoriginal(reinterpret_cast<t_jpatcher *>(chosen));
  else
    object_method(chosen, gensym("vis"));
}

// ---- Accepted and ignored --------------------------------------------------------------------------

void *pv_ignore(t_patcherview *) { return nullptr; }
// Patchers are not written from their views: nothing was saved, which is not a success. An owner
// that saves (the console's text) is asked.
t_atom_long pv_saveto(t_patcherview *x, char *name, t_ptr_int path) {
  if (method m = owner_hook(x, "saveto"))
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        selector_call<void *(*)(t_object *, char *, t_ptr_int)>(m, x->owner, name, path)));
  return -1;
}

// One row of a registration table: the message name and the handler that answers it.
struct Service {
  const char *name;
  method fn;
};

}  // namespace

YOL_BEGIN_C

void patcherview_insertobjwithrect(t_object *view, t_symbol *classname, const t_rect *rect, const char *text) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !x->patcher || !classname || !rect) return;
  t_object *controller = jpatcher_get_controller(x->patcher);
  if (!controller) return;
  // A rect of 10, 20, 50.5, 22 and class "button" give "@patching_rect 10.00 20.00 50.50 22.00
  // @yolclass button @orderfront 1 ". The caller's text is put at the end as further attributes.
  t_dictionary *box = dictionary_sprintf("@patching_rect %.2f %.2f %.2f %.2f @yolclass %s @orderfront 1 %s",
                                         rect->x, rect->y, rect->width, rect->height, classname->s_name,
                                         text ? text : "");
  if (!box) return;
  t_dictionary *wrapper = dictionary_new();
  if (wrapper) {
    dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
    // Set before the box is made, as it applies to the next one.
    jpatchercontroller_setautoeditnextbox(controller);
    // The controller knows this view only for the length of the call; it is cleared afterwards so
    // that no pointer to the view stays behind.
    jpatchercontroller_setpatcherview(controller, view);
    t_atom a;
    atom_setobj(&a, wrapper);
    jpatchercontroller_newobjects(controller, 81, 1, &a);
    jpatchercontroller_setpatcherview(controller, nullptr);
    // The box dictionary was stored without being given away.
    dictionary_chuckentry(wrapper, gensym("box"));
    object_free(wrapper);
  }
  // Freed here once, whether or not a wrapper could be made. That is why its entry had to leave
  // the wrapper before the wrapper was freed.
  object_free(box);
}

YOL_END_C

void patcherview_addfilemethods(t_class *c) {
  const Service services[] = {
      {"gettypelist", yol_method(pv_gettypelist)},
      {"getdefext", yol_method(pv_getdefext)},
      {"getdeftype", yol_method(pv_getdeftype)},
      {"getimage", yol_method(pv_getimage)},
      {"getzoomedimage", yol_method(pv_getzoomedimage)},
      {"getboximage", yol_method(pv_getboximage)},
      {"popupmenu", yol_method(pv_popupmenu)},
      {"saveboxprototype", yol_method(pv_ignore)},
      {"listprototypes", yol_method(pv_ignore)},
      {"listboxprototype", yol_method(pv_ignore)},
      {"applyboxprototype", yol_method(pv_ignore)},
      {"saveto", yol_method(pv_saveto)},
      {"listboxcontextitems", yol_method(pv_ignore)},
      {"boxcontextitems", yol_method(pv_ignore)},
      {"insertboxtext", yol_method(pv_insertboxtext)},
      {"endeditbox", yol_method(pv_endeditbox)},
  };
  // A_CANT marks handlers with plain C arguments, which are called from code and can't be reached
  // by typed messages.
  for (const Service &s : services) class_addmethod(c, s.fn, s.name, A_CANT, 0);
  // The same two names a second time, for callers that send atoms.
  class_addtypedwrapper(c, yol_method(pv_insertboxtext_typed), "insertboxtext", A_GIMME, 0);
  class_addtypedwrapper(c, yol_method(pv_endeditbox_typed), "endeditbox", A_GIMME, 0);
}

void patcherview_addcomponentmethods(t_class *c) {
  const Service services[] = {
      {"patchercomponent", yol_method(pv_patchercomponent)},
      {"getholder", yol_method(pv_getholder)},
      {"getcomponent", yol_method(pv_getcomponent)},
      {"nativewindow", yol_method(pv_nativewindow)},
      {"boxcomponent", yol_method(pv_boxcomponent)},
      {"setcontainedcomponent", yol_method(pv_setcontainedcomponent)},
      {"getcontainedcomponent", yol_method(pv_getcontainedcomponent)},
      {"getvisiblecanvasrect", yol_method(pv_getvisiblecanvasrect)},
      {"dragactive", yol_method(pv_dragactive)},
      {"scrollto", yol_method(pv_scrollto)},
      {"scrollviewtoshow", yol_method(pv_scrollviewtoshow)},
      {"scrollselectedobjectsintoview", yol_method(pv_scrollselectedobjectsintoview)},
      {"tinge", yol_method(pv_tinge)},
      {"fadetinge", yol_method(pv_fadetinge)},
  };
  for (const Service &s : services) class_addmethod(c, s.fn, s.name, A_CANT, 0);
}

void patcherview_addwindowmethods(t_class *c) {
  // The extra parentheses around pass_two keep the comma of its template arguments inside one
  // argument of yol_method. Of these pass-through messages only "extension" goes to the patcher,
  // the rest to the holder.
  const Service services[] = {
      {"savewindow", yol_method((pass_two<kSavewindow, false>))},
      {"window", yol_method(pv_window)},
      {"fullscreen", yol_method((pass_two<kFullscreen, false>))},
      {"topmost", yol_method((pass_two<kTopmost, false>))},
      {"extension", yol_method((pass_two<kExtension, true>))},
      {"getwind", yol_method(pv_getwind)},
      {"ownerdrawsresizer", yol_method(pv_ownerdrawsresizer)},
      {"getsyswind", yol_method(pv_getsyswind)},
      {"atbclick", yol_method(pv_atbclick)},
      {"showtarget", yol_method(pv_showtarget)},
      {"invalidateboxlayer", yol_method(pv_invalidateboxlayer)},
      {"removeboxlayer", yol_method(pv_removeboxlayer)},
      {"getboxlayer", yol_method(pv_getboxlayer)},
      {"invalidateallboxlayers", yol_method(pv_invalidateallboxlayers)},
      {"invalidatetoolbar", yol_method(pv_invalidatetoolbar)},
      {"updatelookandfeel", yol_method(pv_updatelookandfeel)},
      {"wclose", yol_method(pv_wclose)},
  };
  for (const Service &s : services) class_addmethod(c, s.fn, s.name, A_CANT, 0);
}
