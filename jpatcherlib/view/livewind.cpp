// The overlay device window: a "nobox" object whose component floats as a child window of a host
// application's X window.
#include "yol/jlivewind.h"

#include <X11/Xlib.h>

#include <cstdint>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_atom.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

// Shows the component of another object, the device, inside a window that belongs to a host
// application. livewind_new takes the device object and creates a LiveDeviceComponent for it; the
// host's window id must be stored in windowhandle before vis, which checks the id, borrows the
// device's component as a child and attaches the overlay to that window. Changes to devicerects
// come back through livewind_notify and move both components. invis undoes vis but keeps the
// overlay component, so the device can be shown again.
class LiveDeviceComponent;

// The header must stay the first member, because the object system works with pointers to this
// struct as plain objects.
struct t_livewind {
  t_object ob;
  void *obex;
  // Owned: made in livewind_new and deleted in livewind_free.
  LiveDeviceComponent *component;
  // The device object; attached to and detached from, but not freed here.
  t_object *assoc;
  // In order: device x, y, width, height, then the x, y, width, height of the part to show,
  // relative to the device. updateDeviceRects turns them into bounds.
  t_atom_long devicerects[8];
  t_object *windowhandle;  // the host's X window id
};

namespace {

// Null until livewind_initclass has run; livewind_new allocates from it.
t_class *s_livewind_class = nullptr;

// Whether an X window id names a live window, asked on a connection of our own under an error trap,
// so that a stale id cannot end the program with an X error.
bool g_xerror = false;
// Xlib's default handler would exit the process; this one only notes the error and returns.
int trap_xerror(Display *, XErrorEvent *) {
  g_xerror = true;
  return 0;
}

bool live_xwindow(unsigned long id) {
  if (id == 0) return false;
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XSync(display, False);
  g_xerror = false;
  // The handler belongs to the whole process, not to this connection, so the previous one is put
  // back below.
  XErrorHandler previous = XSetErrorHandler(trap_xerror);
  XWindowAttributes attributes;
  const Status ok = XGetWindowAttributes(display, static_cast<Window>(id), &attributes);
  // Waits until the server has answered, so that an error arrives while the trap is still set.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return ok != 0 && !g_xerror;
}

}  // namespace

// The component that shows the device view; opaque and white behind it.
class LiveDeviceComponent : public juce::Component {
 public:
  // Opaque is a promise to cover the full bounds, which paint keeps by filling them.
  LiveDeviceComponent(t_livewind *owner, t_object *assoc) : owner_(owner), assoc_(assoc) { setOpaque(true); }
  // The hosted component is only removed, not deleted, since it was borrowed from the device
  // object.
  ~LiveDeviceComponent() override {
    setVisible(false);
    if (isOnDesktop()) removeFromDesktop();
    if (hosted_ != nullptr) removeChildComponent(hosted_);
  }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }

  // Places the overlay in the host and shifts the hosted component inside it, so that the overlay
  // works as a cut-out of the device. Anything but eight values leaves the bounds as they are.
  void updateDeviceRects() {
    if (assoc_ == nullptr) return;
    t_atom_long v[8];
    if (object_attr_getlong_array(owner_, gensym("devicerects"), 8, v) != 8) return;
    // With 100, 50, 300, 200, 20, 10, 120, 80 the overlay is 120 by 80 at 120, 60 and the hosted
    // component 300 by 200 at -20, -10. The device's corner thus falls on 100, 50 of the host, and
    // only the part from 20, 10 on is seen.
    const juce::Rectangle<int> placement(static_cast<int>(v[0] + v[4]), static_cast<int>(v[1] + v[5]),
                                         static_cast<int>(v[6]), static_cast<int>(v[7]));
    // The component is the overlay window itself: its bounds are its place in the host window.
    setBounds(placement);
    if (hosted_ != nullptr)
      hosted_->setBounds(static_cast<int>(-v[4]), static_cast<int>(-v[5]), static_cast<int>(v[2]),
                         static_cast<int>(v[3]));
  }

  // Returns false, with nothing shown, if there is no device object or the host window is gone. A
  // device already on show is taken down first, even when the new host then proves dead.
  bool makeVisible(unsigned long host) {
    if (assoc_ == nullptr) return false;
    if (hosted_ != nullptr || isOnDesktop()) makeInvisible();
    if (!live_xwindow(host)) return false;
    if (auto *c = static_cast<juce::Component *>(object_method(assoc_, gensym("getcomponent")))) {
      // Set before updateDeviceRects, which places the hosted component only through this pointer.
      hosted_ = c;
      c->setBounds(0, 0, c->getWidth(), c->getHeight());
      addChildComponent(c);
      updateDeviceRects();
      c->setVisible(true);
    }
    setVisible(true);
    // The toolkit takes the host's window id as a pointer-sized handle and makes the overlay's
    // window a child of it.
    addToDesktop(0, reinterpret_cast<void *>(static_cast<uintptr_t>(host)));
    return true;
  }

  // Forgets the hosted component, so the next makeVisible asks the device object for it afresh.
  void makeInvisible() {
    setVisible(false);
    if (isOnDesktop()) removeFromDesktop();
    if (hosted_ != nullptr) {
      removeChildComponent(hosted_);
      hosted_ = nullptr;
    }
  }

  juce::Component *hosted() const { return hosted_; }

 private:
  t_livewind *owner_;
  t_object *assoc_;
  juce::Component *hosted_ = nullptr;
};

namespace {

// Needs a non-null object as first argument; otherwise no livewind is made.
void *livewind_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != A_OBJ || atom_getobj(argv) == nullptr) return nullptr;
  auto *assoc = static_cast<t_object *>(atom_getobj(argv));
  auto *x = static_cast<t_livewind *>(object_alloc(s_livewind_class));
  if (x == nullptr) return nullptr;
  object_register(CLASS_NOBOX, symbol_unique(), x);
  x->assoc = assoc;
  object_attach_byptr(x, assoc);
  // Attached to itself as well, so that changes of its own attributes reach livewind_notify.
  object_attach_byptr(x, x);
  // Starts as zeros, for a device object that gives no windowrect.
  t_rect r{};
  object_attr_get_rect(assoc, gensym("windowrect"), &r);
  x->component = new LiveDeviceComponent(x, assoc);
  if (r.x == 0 && r.y == 0)
    x->component->setSize(static_cast<int>(r.width), static_cast<int>(r.height));
  else
    x->component->setBounds(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                            static_cast<int>(r.height));
  return x;
}

// Undoes both attachments of livewind_new, then deletes the component, whose destructor takes it
// off the desktop.
void livewind_free(t_livewind *x) {
  if (x->assoc) object_detach_byptr(x, x->assoc);
  object_detach_byptr(x, x);
  delete x->component;
  x->component = nullptr;
}

void livewind_scrollto(t_livewind *x, double a, double b) {
  if (x->assoc) object_method(x->assoc, gensym("scrollto"), a, b);
}

void livewind_notify(t_livewind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The device object's notifications arrive here too; only changes of our own attributes matter.
  if (sender != x || msg != gensym("attr_modified") || data == nullptr) return;
  if (static_cast<t_symbol *>(object_method(data, gensym("getname"))) == gensym("devicerects") &&
      x->component)
    x->component->updateDeviceRects();
}

void livewind_close(t_livewind *x) {
  if (x->assoc) object_method(x->assoc, gensym("close"));
}

void livewind_vis(t_livewind *x) {
  // The attribute is typed as an object but holds a number; it is converted and not dereferenced.
  const auto host = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x->windowhandle));
  if (x->component == nullptr || x->assoc == nullptr) return;
  if (!x->component->makeVisible(host))
    object_error(&x->ob, "vis: no window %#lx to show the device in", host);
}

void livewind_invis(t_livewind *x) {
  if (x->component) x->component->makeInvisible();
}

t_atom_long livewind_getrect(t_livewind *x, t_rect *r) {
  if (x->component == nullptr || r == nullptr) return 0;
  const juce::Rectangle<int> b = x->component->getBounds();
  *r = t_rect{static_cast<double>(b.getX()), static_cast<double>(b.getY()), static_cast<double>(b.getWidth()),
              static_cast<double>(b.getHeight())};
  return 1;
}

// Moves the overlay only and leaves devicerects alone, so the next change of that attribute
// replaces these bounds.
t_atom_long livewind_setrect(t_livewind *x, t_rect *r) {
  if (x->component == nullptr || r == nullptr) return 0;
  x->component->setBounds(static_cast<int>(r->x), static_cast<int>(r->y), static_cast<int>(r->width),
                          static_cast<int>(r->height));
  return 1;
}

t_object *livewind_getassoc(t_livewind *x) { return x->assoc; }

void livewind_repaint(t_livewind *x) {
  if (x->component) x->component->repaint();
}

void livewind_screentocanvas(t_livewind *x, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  if (x->component == nullptr) return;
  // A null source means that the point is in screen coordinates. The result is relative to the
  // overlay, in whole pixels.
  const juce::Point<int> p =
      x->component->getLocalPoint(nullptr, juce::Point<int>(static_cast<int>(sx), static_cast<int>(sy)));
  if (cx) *cx = p.x;
  if (cy) *cy = p.y;
}

void livewind_canvastoscreen(t_livewind *x, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  if (x->component == nullptr) return;
  const juce::Point<int> p =
      x->component->localPointToGlobal(juce::Point<int>(static_cast<int>(cx), static_cast<int>(cy)));
  if (sx) *sx = p.x;
  if (sy) *sy = p.y;
}

}  // namespace

// Null until the overlay is on the desktop, since it has no native window before that.
void *livewind_getsyswind(t_livewind *x) {
  if (x == nullptr || x->component == nullptr) return nullptr;
  juce::ComponentPeer *peer = x->component->getPeer();
  return peer ? peer->getNativeHandle() : nullptr;
}

juce::Component *livewind_getcomponent(t_livewind *x) { return x ? x->component : nullptr; }

void livewind_initclass() {
  // Makes repeated calls harmless: the class is registered once.
  if (s_livewind_class) return;
  t_class *c = class_new("livewind", yol_method(livewind_new), yol_method(livewind_free), sizeof(t_livewind),
                         nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(t_livewind, obex));
  class_addattr(c, attr_offset_new("assoc", gensym("object"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, nullptr,
                                   nullptr, offsetof(t_livewind, assoc)));
  class_addattr(c, attr_offset_new("windowhandle", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(t_livewind, windowhandle)));
  class_addattr(c, attr_offset_array_new("devicerects", gensym("long"), 8, 0, nullptr, nullptr, 0,
                                         offsetof(t_livewind, devicerects)));
  // A_CANT marks methods with plain C arguments, which are called from code and cannot be sent as
  // messages from a patcher.
  class_addmethod(c, yol_method(livewind_scrollto), "scrollto", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_close), "close", 0);
  class_addmethod(c, yol_method(livewind_vis), "vis", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_invis), "invis", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_getrect), "getrect", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_setrect), "setrect", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_getassoc), "getassoc", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_repaint), "repaint", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_screentocanvas), "screentocanvas", A_CANT, 0);
  class_addmethod(c, yol_method(livewind_canvastoscreen), "canvastoscreen", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_livewind_class = c;
}
