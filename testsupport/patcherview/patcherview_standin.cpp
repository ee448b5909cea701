// The stand-in patcher view.
#include "patcherview_standin.h"

#include <cstddef>

#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox_component.h"
#include "yol/jbox_layers.h"
#include "yol/jpatcher.h"

namespace yoltest {

namespace {

// Null until standinview_register has finished; view_new allocates from it.
t_class *s_class = nullptr;
constexpr char kClassName[] = "standinpatcherview";

// Callers pass a pointer to their own rectangle through the messages, so the order and the type of
// these four members must not change.
struct Rect {  // the layout of a rectangle of the patcher model
  double x, y, width, height;
};

void record(StandinView *v, const char *message, std::vector<t_object *> objects = {},
            std::vector<double> numbers = {}) {
  // The entry is logged before the hook runs, so a hook that looks at the log finds the message it
  // was called for.
  v->log->push_back({message, std::move(objects), std::move(numbers), {}});
  // Both tests are needed: the pointer may be null, and calling an empty std::function throws.
  if (v->onMessage && *v->onMessage) (*v->onMessage)(message);
}

// The canvas rectangle the viewport shows.
Rect visible_canvas(StandinView *v) {
  Rect r{};
  // Without a component the answer is a rectangle of zeros.
  if (!v->component) return r;
  juce::Viewport &vp = v->component->getViewport();
  juce::Component *viewed = vp.getViewedComponent();
  double x1, y1;
  // Two opposite corners are converted and then subtracted, instead of converting the size, so any
  // scale and offset the component applies are taken into account.
  v->component->componentPositionToCanvas(viewed, vp.getViewPositionX(), vp.getViewPositionY(), r.x, r.y);
  v->component->componentPositionToCanvas(viewed, vp.getViewPositionX() + vp.getViewWidth(),
                                          vp.getViewPositionY() + vp.getViewHeight(), x1, y1);
  r.width = x1 - r.x;
  r.height = y1 - r.y;
  return r;
}

// Makes a view for the patcher, which may be null. The log and the hook are C++ objects created
// with new and held by pointer, because object_alloc runs no constructors; view_free deletes them.
void *view_new(t_object *patcher) {
  auto *v = static_cast<StandinView *>(object_alloc(s_class));
  if (!v) return nullptr;
  v->patcher = patcher;
  v->log = new std::vector<ViewMessage>;
  v->onMessage = new std::function<void(const std::string &)>;
  // Locked is the state of a view without a patcher; otherwise the patcher's own attribute
  // replaces it.
  v->locked = 1;
  if (patcher) {
    v->locked = object_attr_getchar(patcher, gensym("locked")) ? 1 : 0;
    v->presentation = object_attr_getchar(patcher, gensym("presentation")) ? 1 : 0;
    // Paired with the unlink in view_free. The view is in the patcher's list before the component
    // is built.
    jpatcher_linkview(reinterpret_cast<t_jpatcher *>(patcher), &v->ob);
  }
  v->component = new PatcherComponent(patcher, &v->ob);
  // Scroll bars would take their thickness off the viewport's visible size, and visible_canvas
  // would report a smaller rectangle.
  v->component->getViewport().setScrollBarsShown(false, false);
  return v;
}

// The component goes first, while the patcher and the log it may still reach exist. Its pointer is
// cleared so that a message arriving during the unlink finds no component, and the log goes last
// because such a message is still recorded.
void view_free(StandinView *v) {
  delete v->component;
  v->component = nullptr;
  if (v->patcher) jpatcher_unlinkview(reinterpret_cast<t_jpatcher *>(v->patcher), &v->ob);
  delete v->log;
  delete v->onMessage;
}

// "boxnotify" and the like: (selector, object).
void *notified(StandinView *v, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // The first atom must be the selector; anything else is dropped without a record.
  if (argc < 1 || atom_gettype(argv) != A_SYM) return nullptr;
  t_symbol *selector = atom_getsym(argv);
  t_object *o =
      argc > 1 && atom_gettype(argv + 1) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv + 1)) : nullptr;
  // Logged under both words, so patchernotify with the selector free becomes "patchernotify free".
  // The object list has one element in each case, a null one when no object came along.
  record(v, (std::string(s->s_name) + " " + selector->s_name).c_str(), {o});
  PatcherComponent *c = v->component;
  if (!c) return nullptr;
  const std::string kind(s->s_name);
  if (kind == "boxnotify") {
    c->boxnotify(selector, o);
  } else if (kind == "linenotify") {
    c->linenotify(selector, o);
  } else {
    // The component hears of the patcher's end before it is deleted.
    c->patchernotify(selector);
    if (selector == gensym("free")) {
      // The view outlives its patcher. From here on the null component makes the other methods
      // answer with defaults, and the null patcher keeps view_free from unlinking from a patcher
      // that is gone.
      delete c;
      v->component = nullptr;
      v->patcher = nullptr;
    }
  }
  return nullptr;
}

// Lends the component; the view keeps ownership and deletes it.
void *patchercomponent(StandinView *v, PatcherComponent **out) {
  if (out) *out = v->component;
  return nullptr;
}
void *getvisiblecanvasrect(StandinView *v, Rect *r) {
  if (r) *r = visible_canvas(v);
  return nullptr;
}
// The conversion goes through int variables, since the caller's t_atom_long is wider on 64-bit
// systems. Either result pointer may be null, and without a component both results are 0.
void *canvastoscreen(StandinView *v, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  int x = 0, y = 0;
  if (v->component) v->component->canvasToScreen(cx, cy, x, y);
  if (sx) *sx = x;
  if (sy) *sy = y;
  return nullptr;
}
void *screentocanvas(StandinView *v, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  double x = 0.0, y = 0.0;
  if (v->component) v->component->screenToCanvas(static_cast<int>(sx), static_cast<int>(sy), x, y);
  if (cx) *cx = x;
  if (cy) *cy = y;
  return nullptr;
}
// Nothing scrolls: the wish is only recorded, as x, y, width, height and then the flag. A null
// rectangle leaves no record.
void *scrollviewtoshow(StandinView *v, const Rect *r, t_atom_long flag) {
  if (r) record(v, "scrollviewtoshow", {}, {r->x, r->y, r->width, r->height, static_cast<double>(flag)});
  return nullptr;
}
void *begineditbox(StandinView *v, t_object *box) {
  record(v, "begineditbox", {box});
  return nullptr;
}
// A patcher key command's message, as the view gets it: (count, arguments, canvas x, canvas y).
void *keycommand(StandinView *v, t_atom_long count, t_atom *args, double x, double y) {
  // The count and the position come first, then the arguments: two arguments 5 and 7 at (10, 20)
  // are logged as 2, 10, 20, 5, 7. With null arguments just the first three are logged.
  std::vector<double> numbers = {static_cast<double>(count), x, y};
  for (t_atom_long i = 0; args && i < count; ++i) numbers.push_back(atom_getfloat(args + i));
  record(v, "keycommand", {}, std::move(numbers));
  return nullptr;
}

// Typed messages recorded with their atoms: objects, numbers and the symbols' text (blank between).
void *typed_record(StandinView *v, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // The atoms are sorted by type, so their order across types is lost: a box, 3, left and right
  // give one object, the number 3 and the text "left right".
  ViewMessage m{s->s_name, {}, {}, {}};
  for (t_atom_long i = 0; i < argc; ++i) {
    if (atom_gettype(argv + i) == A_OBJ) m.objects.push_back(static_cast<t_object *>(atom_getobj(argv + i)));
    if (atom_gettype(argv + i) == A_LONG || atom_gettype(argv + i) == A_FLOAT)
      m.numbers.push_back(atom_getfloat(argv + i));
    if (atom_gettype(argv + i) == A_SYM) {
      if (!m.text.empty()) m.text += ' ';
      m.text += atom_getsym(argv + i)->s_name;
    }
  }
  v->log->push_back(std::move(m));
  // The name is taken from the symbol because m has been moved from.
  if (v->onMessage && *v->onMessage) (*v->onMessage)(s->s_name);
  return nullptr;
}

// The messages recorded by name alone, one function a name (the method does not know its name).
template <const char *Name>
void *plain(StandinView *v) {
  record(v, Name);
  return nullptr;
}
// Named arrays with static storage, because a string literal cannot be a template argument. Each
// name then gives its own instance of plain.
constexpr char kResizenotify[] = "resizenotify", kUpdatelookandfeel[] = "updatelookandfeel", kHelp[] = "help",
               kUpdatecommand[] = "updatecommand", kFinddoneclicked[] = "finddoneclicked",
               kUpdatefind[] = "updatefind";

// Any nonzero value counts as 1. Setting the present value again succeeds without telling the
// component, so it is notified of real changes only.
t_yol_err presentation_set(StandinView *v, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return YOL_ERR_GENERIC;
  const char flag = atom_getlong(argv) ? 1 : 0;
  if (flag == v->presentation) return YOL_ERR_NONE;
  // Stored before the notification, so that a component asking the view back gets the new state.
  v->presentation = flag;
  if (v->component) v->component->patcherviewnotify_presentation();
  return YOL_ERR_NONE;
}
// The attribute accepts a value but does not store it; StandinView::setLocked changes the state
// instead.
t_yol_err locked_set(StandinView *, t_object *, t_atom_long argc, t_atom *) {
  return argc < 1 ? YOL_ERR_GENERIC : YOL_ERR_NONE;  // views stay as they are
}
t_yol_err grid_set(StandinView *v, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return YOL_ERR_GENERIC;
  const char flag = atom_getlong(argv) ? 1 : 0;
  if (flag != v->grid) {
    v->grid = flag;
    if (v->component) v->component->patcherviewnotify_grid();
  }
  return YOL_ERR_NONE;
}
t_yol_err minimum_set(StandinView *v, t_object *, t_atom_long argc, t_atom *argv) {
  // Fewer than four numbers leave the stored span untouched. Unlike the flags, an equal span is
  // not filtered out, so each accepted set notifies the component.
  if (argc < 4) return YOL_ERR_GENERIC;
  for (int i = 0; i < 4; ++i) v->minimumviewspan[i] = atom_getfloat(argv + i);
  if (v->component) v->component->patcherviewnotify_viewspan();
  return YOL_ERR_NONE;
}
// Computed at each request. The getter puts its own block of four atoms into argv without looking
// at what was there, and the block passes to the caller.
t_yol_err visible_get(StandinView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 4));
  if (!*argv) return YOL_ERR_GENERIC;
  const Rect r = visible_canvas(v);
  atom_setfloat(*argv, r.x);
  atom_setfloat(*argv + 1, r.y);
  atom_setfloat(*argv + 2, r.width);
  atom_setfloat(*argv + 3, r.height);
  *argc = 4;
  return YOL_ERR_NONE;
}
t_yol_err zoom_get(StandinView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
  if (!*argv) return YOL_ERR_GENERIC;
  // A view that has lost its component reports a zoom of 1.
  atom_setfloat(*argv, v->component ? v->component->getZoomFactor() : 1.0);
  *argc = 1;
  return YOL_ERR_NONE;
}
t_yol_err zoom_set(StandinView *v, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return YOL_ERR_GENERIC;
  // Without a component the factor is dropped, yet the set still counts as done.
  if (v->component) v->component->ZoomTo(atom_getfloat(argv));
  return YOL_ERR_NONE;
}

// "selectedboxes" and "selectedlines": the component's selections as object atoms.
template <bool Lines>
t_yol_err selected_get(StandinView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  *argc = 0;
  *argv = nullptr;
  // The count and the pointer were cleared above, so a view without a component answers an empty
  // selection and no error.
  if (!v->component) return YOL_ERR_NONE;
  return Lines ? v->component->getSelectedLines(argc, argv) : v->component->getSelectedBoxes(argc, argv);
}
template <bool Lines>
t_yol_err selected_set(StandinView *v, t_object *, t_atom_long argc, t_atom *argv) {
  // Setting differs from getting here: with no component to select in, it is an error.
  if (!v->component) return YOL_ERR_GENERIC;
  return Lines ? v->component->setSelectedLines(argc, argv) : v->component->setSelectedBoxes(argc, argv);
}

// The next view of the patcher's view list, or none.
t_yol_err nextview_get(StandinView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
  if (!*argv) return YOL_ERR_GENERIC;
  t_object *next = nullptr;
  auto *p = reinterpret_cast<t_jpatcher *>(v->patcher);
  // The walk ends at the first null view. With views A and B, A gets B, while B finds null one
  // place further on. The answer is one atom either way, holding a null object for the last view
  // or when the patcher is gone.
  for (t_atom_long i = 0; p && jpatcher_getnthview(p, i); ++i)
    if (jpatcher_getnthview(p, i) == &v->ob) next = jpatcher_getnthview(p, i + 1);
  atom_setobj(*argv, next);
  *argc = 1;
  return YOL_ERR_NONE;
}

// The box's component, and the box layer messages answered from it.
void *boxcomponent(StandinView *v, t_object *box, juce::Component **out) {
  // The caller's pointer is written in both cases, so it never keeps an old value.
  if (out) *out = v->component ? v->component->boxComponentFromBox(box) : nullptr;
  return nullptr;
}
void *getboxlayer(StandinView *v, t_object *box, t_symbol *name) {
  return patchercomponent_getboxlayer(v->component, box, name);
}
// Methods answer a void *, so the error code travels as a pointer-sized integer and the caller has
// to cast it back.
void *as_answer(t_yol_err err) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(err)); }
void *invalidateboxlayer(StandinView *v, t_object *box, t_symbol *name) {
  return as_answer(patchercomponent_invalidateboxlayer(v->component, box, name));
}
void *invalidateallboxlayers(StandinView *v, t_object *box) {
  return as_answer(patchercomponent_invalidateallboxlayers(v->component, box));
}
void *removeboxlayer(StandinView *v, t_object *box, t_symbol *name) {
  return as_answer(patchercomponent_removeboxlayer(v->component, box, name));
}

// The field at the offset must be a single char. With no setter given, as for unlockedinteraction
// and gridsnap, the component is not told of a change.
void add_char(t_class *c, const char *name, size_t offset, method setter = nullptr) {
  class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, setter, static_cast<t_ptr_int>(offset)));
}

}  // namespace

void standinview_register() {
  // One registration serves the whole program; later calls return here.
  if (s_class) return;
  t_class *c = class_new(kClassName, yol_method(view_new), yol_method(view_free), sizeof(StandinView),
                         nullptr, A_CANT, 0);
  class_obexoffset_set(c, offsetof(StandinView, obex));
  add_char(c, "locked", offsetof(StandinView, locked), yol_method(locked_set));
  add_char(c, "presentation", offsetof(StandinView, presentation), yol_method(presentation_set));
  add_char(c, "unlockedinteraction", offsetof(StandinView, unlockedinteraction));
  add_char(c, "grid", offsetof(StandinView, grid), yol_method(grid_set));
  add_char(c, "gridsnap", offsetof(StandinView, gridsnap));
  class_addattr(c, attr_offset_array_new("minimumviewspan", gensym("float64"), 4, 0, nullptr,
                                         yol_method(minimum_set), 0, offsetof(StandinView, minimumviewspan)));
  // There is no setter, since the rectangle follows from the viewport's position, size and scale.
  class_addattr(c,
                attribute_new("visiblecanvasrect", gensym("float64"), 0, yol_method(visible_get), nullptr));
  class_addattr(
      c, attribute_new("zoomfactor", gensym("float64"), 0, yol_method(zoom_get), yol_method(zoom_set)));
  class_addattr(c, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(StandinView, jgraphics)));
  class_addattr(c, attribute_new("nextview", gensym("object"), 0, yol_method(nextview_get), nullptr));
  // One template serves boxes and lines; the bool picks which of the component's selections is
  // read or set.
  class_addattr(c, attribute_new("selectedboxes", gensym("atom"), 0, yol_method(selected_get<false>),
                                 yol_method(selected_set<false>)));
  class_addattr(c, attribute_new("selectedlines", gensym("atom"), 0, yol_method(selected_get<true>),
                                 yol_method(selected_set<true>)));
  class_addattr(
      c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(StandinView, patcher)));
  // The A_CANT methods take plain C arguments, so the parameters of each function above must match
  // what its callers pass.
  class_addmethod(c, yol_method(boxcomponent), "boxcomponent", A_CANT, 0);
  class_addmethod(c, yol_method(getboxlayer), "getboxlayer", A_CANT, 0);
  class_addmethod(c, yol_method(invalidateboxlayer), "invalidateboxlayer", A_CANT, 0);
  class_addmethod(c, yol_method(invalidateallboxlayers), "invalidateallboxlayers", A_CANT, 0);
  class_addmethod(c, yol_method(removeboxlayer), "removeboxlayer", A_CANT, 0);
  // One function serves three names, which works because A_GIMME hands it the message name as its
  // symbol.
  for (const char *m : {"boxnotify", "linenotify", "patchernotify"})
    class_addmethod(c, yol_method(notified), m, A_GIMME, 0);
  class_addmethod(c, yol_method(patchercomponent), "patchercomponent", A_CANT, 0);
  class_addmethod(c, yol_method(getvisiblecanvasrect), "getvisiblecanvasrect", A_CANT, 0);
  class_addmethod(c, yol_method(canvastoscreen), "canvastoscreen", A_CANT, 0);
  class_addmethod(c, yol_method(screentocanvas), "screentocanvas", A_CANT, 0);
  class_addmethod(c, yol_method(scrollviewtoshow), "scrollviewtoshow", A_CANT, 0);
  class_addmethod(c, yol_method(begineditbox), "begineditbox", A_CANT, 0);
  class_addmethod(c, yol_method(keycommand), "keycommand", A_CANT, 0);
  class_addmethod(c, yol_method(plain<kResizenotify>), kResizenotify, A_CANT, 0);
  class_addmethod(c, yol_method(plain<kUpdatelookandfeel>), kUpdatelookandfeel, A_CANT, 0);
  class_addmethod(c, yol_method(plain<kHelp>), kHelp, A_CANT, 0);
  class_addmethod(c, yol_method(plain<kUpdatecommand>), kUpdatecommand, A_CANT, 0);
  class_addmethod(c, yol_method(plain<kFinddoneclicked>), kFinddoneclicked, A_CANT, 0);
  class_addmethod(c, yol_method(plain<kUpdatefind>), kUpdatefind, A_CANT, 0);
  for (const char *m :
       {"insertboxtext", "endeditbox", "sendboxmsg", "seteditboxcaretposition", "seteditboxhighlightedregion", "inspector", "objectlist",
        "nameinspector", "applyboxprototype", "saveboxprototype", "listboxprototype", "boxcontextitems"})
    class_addmethod(c, yol_method(typed_record), m, A_GIMME, 0);
  class_register(CLASS_NOBOX, c);
  // Set last, so a non-null s_class means that all attributes and methods are in place.
  s_class = c;
}

t_class *standinview_class() {
  standinview_register();
  return s_class;
}

StandinView *StandinView::make(t_object *patcher, int width, int height) {
  standinview_register();
  // The patcher travels through object_new to view_new, which links the view and builds the
  // component.
  auto *v = static_cast<StandinView *>(object_new(CLASS_NOBOX, gensym(kClassName), patcher));
  if (v && v->component) v->component->setSize(width, height);
  return v;
}

void StandinView::setLocked(bool flag) {
  // Comparing as bool treats any nonzero state as locked. An unchanged state sends no
  // notification.
  if ((locked != 0) == flag) return;
  locked = flag ? 1 : 0;
  if (component) component->patcherviewnotify_locked();
}

void StandinView::setPresentation(bool flag) {
  // Goes through the attribute, so presentation_set does the comparison and the notification.
  object_attr_setchar(&ob, gensym("presentation"), flag ? 1 : 0);
}

juce::Image StandinView::render() {
  const int w = component ? component->getWidth() : 0, h = component ? component->getHeight() : 0;
  // At least 1 by 1, because an image without area is not valid in JUCE. The software type keeps
  // the pixels in ordinary memory, where a test can read them, and the image starts out cleared,
  // so a view without a component gives one transparent pixel.
  juce::Image image(juce::Image::ARGB, std::max(w, 1), std::max(h, 1), true, juce::SoftwareImageType());
  if (component) {
    juce::Graphics g(image);
    component->paintEntireComponent(g, true);
  }
  return image;
}

// Turns a canvas position into one relative to the view's component, by way of the world
// component, so it follows the world's present place inside the view. Without a component the
// answer is (0, 0).
juce::Point<int> StandinView::at(double x, double y) {
  if (!component) return {};
  int wx, wy;
  component->canvasToWorld(x, y, wx, wy);
  return component->getLocalPoint(component->getWorldComponent(), juce::Point<int>(wx, wy));
}

// The whole name has to match: "boxnotify" alone does not find "boxnotify free". The entries are
// copies, so messages logged later do not alter the answer.
std::vector<ViewMessage> StandinView::of(const std::string &message) const {
  std::vector<ViewMessage> out;
  for (const ViewMessage &r : *log)
    if (r.message == message) out.push_back(r);
  return out;
}

}  // namespace yoltest
