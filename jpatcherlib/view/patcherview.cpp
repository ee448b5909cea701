// The patcher view: the class, the toolkit layer it starts, creation and freeing, the exported
// calls and the tooltip calls.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

#include "patcherview_internal.h"
#include "patcherview_services.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_obj.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"
#include "yol/jconsole.h"
#include "yol/jgraphics.h"
#include "yol/jlookandfeel.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jtooltip.h"

namespace {

// Null until patcherview_initclass has finished. patcherview_new allocates from it and
// patcherview_cast compares against it.
t_class *s_class = nullptr;
// Views that were made completely and not yet freed; patcherview_new raises it only at its very
// end.
t_atom_long s_instances = 0;
bool s_unlockedatcreation = false;
// Borrowed from TrackingTooltipWindow. It is set only between patcherview_initjuce and
// patcherview_uninitjuce, hence the null tests in the tooltip calls.
TrackingTooltipWindow *s_tooltip = nullptr;
// The toolkit's plain look, the default of every component that has no look of its own.
std::unique_ptr<juce::LookAndFeel> s_defaultlook;

void report_instances() { yoldebug_setformat(pvnames().patcherview_instances, "l", s_instances); }

// A patcher's "gridonopen" (or "gridsnaponopen"): 0 takes the preference, 1 is off, others on.
char grid_on_open(t_object *patcher, t_symbol *attr, t_uint8 preference) {
  const t_atom_long v = object_attr_getlong(patcher, attr);
  if (v == 0) return preference ? 1 : 0;
  return v == 1 ? 0 : 1;
}

// The arguments are the patcher object, then optionally a symbol naming the holder's class, then
// arguments meant for that holder. Without a patcher object in first place there is no view. A
// second argument that is not a symbol is ignored, along with whatever follows it, and the holder
// is a "jwind".
void *patcherview_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ || !atom_getobj(argv)) return nullptr;
  auto *patcher = static_cast<t_object *>(atom_getobj(argv));
  const PvNames &n = pvnames();
  t_symbol *holderclass = n.jwind;
  t_atom_long holderargc = 1;
  if (argc >= 2 && atom_gettype(argv + 1) == A_SYM) {
    holderclass = atom_getsym(argv + 1);
    // The patcher and the class name drop out and the view itself comes in. For patcher, class, a,
    // b the argc is 4 and the holder gets 3 atoms: view, a, b.
    holderargc = argc - 1;
  }
  // Allocated before the view, so that a failure here leaves nothing else to undo.
  auto *holderargv = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * holderargc));
  if (!holderargv) return nullptr;
  auto *x = static_cast<t_patcherview *>(object_alloc(s_class));
  if (!x) {
    sysmem_freeptr(holderargv);
    return nullptr;
  }
  object_register(CLASS_NOBOX, symbol_unique(), x);
  object_attach_byptr(patcher, x);

  x->patcher = patcher;
  x->owner = nullptr;
  // The creation switch overrides the patcher's own lock state, and the view keeps the result,
  // since the "locked" attribute's setter does not change it.
  x->locked = s_unlockedatcreation ? 0 : (jpatcher_get_locked(patcher) ? 1 : 0);
  x->presentation = jpatcher_get_presentation(patcher) ? 1 : 0;
  x->enablehscroll = object_attr_getchar(patcher, n.enablehscroll) ? 1 : 0;
  x->enablevscroll = object_attr_getchar(patcher, n.enablevscroll) ? 1 : 0;
  x->listwindow = 1;
  x->skipactivate = 0;
  x->recreating = 0;
  x->grid = grid_on_open(patcher, n.gridonopen, g_yol_gridshow_default);
  x->gridsnap = grid_on_open(patcher, n.gridsnaponopen, g_yol_gridsnap_default);
  x->toolbarvisible = object_attr_getchar(patcher, n.toolbarvisible) ? 1 : 0;
  x->toolbarheight = object_attr_getlong(patcher, n.toolbarheight);
  x->toolbarid = object_attr_getsym(patcher, n.toolbarid);
  x->title = nullptr;
  x->holder = nullptr;
  for (double &d : x->minimumviewspan) d = 0.0;
  x->findindex = -1;
  x->findcount = x->findsubcount = 0;
  x->findresults = x->findsubresults = nullptr;
  x->jgraphics = nullptr;

  // The view owns this component and patcherview_free deletes it. It is given the view's pointer,
  // so the fields above get their starting values first.
  x->component = new PatcherComponent(patcher, &x->ob);
  patcherview_showcontained(x);
  x->findqelem = qelem_new(x, yol_method(patcherview_findqfn));
  // Only a view in the default window class gets a frame, so code that deals with the toolbar has
  // to allow for a null frame.
  if (holderclass == n.jwind) x->frame = patcherview_makeframe(x);

  atom_setobj(holderargv, &x->ob);
  // Slot 0 already holds the view, and argv + 2 is the first atom past the class name, so the
  // index is shifted by one.
  for (t_atom_long i = 1; i < holderargc; ++i) holderargv[i] = argv[i + 1];
  auto *holder = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, holderclass, holderargc, holderargv));
  sysmem_freeptr(holderargv);
  if (holder) {
    if (jpatcher_get_parentpatcher(patcher)) object_method(holder, n.retain);
    object_attach_byptr_register(x, holder, CLASS_NOBOX);
  }
  // May be null when the holder could not be made. The view is still returned, and the rectangle
  // calls test for this.
  x->holder = holder;

  jpatcher_linkview(reinterpret_cast<t_jpatcher *>(patcher), &x->ob);
  // Runs once the holder is set and the view is linked to its patcher, so the notices it sends
  // meet a view that is already connected.
  patcherview_init(x);
  ++s_instances;
  report_instances();
  return x;
}

// Undoes patcherview_new with the users going before what they use: the view is hidden, the queue
// element is freed before the component, the component before the frame, and the holder last.
void patcherview_free(t_patcherview *x) {
  patcherview_forgetclosing(x);
  patcherview_freepalettes(x);
  patcherview_invis(&x->ob);
  qelem_free(x->findqelem);
  x->findqelem = nullptr;
  patcherview_clearsearchresults(x);
  // The find master may be this very view, in which case there is no attachment to undo.
  if (x->findmaster && x->findmaster != &x->ob) object_detach_byptr(x, x->findmaster);
  x->findmaster = nullptr;
  delete x->component;
  x->component = nullptr;
  patcherview_deleteframe(x);
  if (x->patcher) jpatcher_unlinkview(reinterpret_cast<t_jpatcher *>(x->patcher), &x->ob);
  if (t_object *holder = x->holder) {
    // Cleared before the holder is freed, so that a call coming back into the view meanwhile finds
    // no holder instead of one half destroyed.
    x->holder = nullptr;
    object_detach_byptr(x, holder);
    object_free(holder);
  }
  --s_instances;
  report_instances();
}

}  // namespace

// The symbols are looked up once, on the first call, and kept for the life of the program. The
// same text yields the same symbol, so code elsewhere can compare names by pointer, as
// selectedboxes_get does.
const PvNames &pvnames() {
  static const PvNames n = [] {
    PvNames m{};
    m.jwind = gensym("jwind");
    m.retain = gensym("retain");
    m.enablehscroll = gensym("enablehscroll");
    m.enablevscroll = gensym("enablevscroll");
    m.gridonopen = gensym("gridonopen");
    m.gridsnaponopen = gensym("gridsnaponopen");
    m.toolbarvisible = gensym("toolbarvisible");
    m.toolbarheight = gensym("toolbarheight");
    m.toolbarid = gensym("toolbarid");
    m.patcherview_instances = gensym("patcherview_instances");
    m.vis = gensym("vis");
    m.invis = gensym("invis");
    m.getdefaultfocuscomponent = gensym("getdefaultfocuscomponent");
    m.patcherview_vis = gensym("patcherview_vis");
    m.patcherview_invis = gensym("patcherview_invis");
    m.focusonvis = gensym("focusonvis");
    m.defaultfocusbox = gensym("defaultfocusbox");
    m.closebang = gensym("closebang");
    m.numviews = gensym("numviews");
    m.numwindowviews = gensym("numwindowviews");
    m.assoc = gensym("assoc");
    m.getrect = gensym("getrect");
    m.setrect = gensym("setrect");
    m.getwindowrect = gensym("getwindowrect");
    m.setwindowrect = gensym("setwindowrect");
    m.defrect = gensym("defrect");
    m.moveifoffdisplay = gensym("moveifoffdisplay");
    m.recreate_vis = gensym("recreate_vis");
    m.recreate_invis = gensym("recreate_invis");
    m.rect = gensym("rect");
    m.attr_modified = gensym("attr_modified");
    m.title = gensym("title");
    m.presentation = gensym("presentation");
    m.active = gensym("active");
    // The member cannot be called int, which is a keyword.
    m.intsym = gensym("int");
    m.redraw = gensym("redraw");
    m.filepath = gensym("filepath");
    m.bgcolor = gensym("bgcolor");
    m.freesym = gensym("free");
    m.bglocked = gensym("bglocked");
    m.imbed = gensym("imbed");
    m.unimbed = gensym("unimbed");
    m.snaptogrid = gensym("snaptogrid");
    m.obtrusiveerror = gensym("obtrusiveerror");
    m.newobject = gensym("newobject");
    m.hasgrow = gensym("hasgrow");
    m.getname = gensym("getname");
    m.dirty = gensym("dirty");
    m.name = gensym("name");
    m.savefilepath = gensym("savefilepath");
    m.filename = gensym("filename");
    m.selectedboxes = gensym("selectedboxes");
    m.fonttarget = gensym("fonttarget");
    m.editbox = gensym("editbox");
    m.zoomfactor = gensym("zoomfactor");
    m.subpatch = gensym("sub patch");
    m.empty = gensym("");
    return m;
  }();
  return n;
}

t_class *patcherview_class() { return s_class; }

// The gate for calls that receive a view as a plain object. Null, an object of another class, or a
// call made before the class exists gives nullptr, and the callers then return without doing their
// work.
t_patcherview *patcherview_cast(t_object *view) {
  return view && s_class && object_class(view) == s_class ? reinterpret_cast<t_patcherview *>(view) : nullptr;
}

// Tells a new component about what the patcher already contains, boxes first and then cords,
// because those objects were there before the view. The span, the background lock and the scroll
// bars follow.
void patcherview_init(t_patcherview *x) {
  PatcherComponent *c = x->component;
  if (!c) return;
  // The component made the boxes' and cords' components with itself; these find them there.
  for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) c->boxnotify_newobject(b);
  for (t_object *l = jpatcher_get_firstline(x->patcher); l; l = jpatchline_get_nextline(l))
    c->linenotify_newobject(l);
  c->patcherviewnotify_viewspan();
  c->patchernotify_bglocked();
  // patcherview_new only stored the two flags; this passes them on to the viewport.
  patcherview_setenablescrollbars(&x->ob, x->enablehscroll, x->enablevscroll);
}

// Pointers and counts are reset together, so no count is left describing a freed array and a
// second call finds nothing to free.
void patcherview_clearsearchresults(t_patcherview *x) {
  if (x->findresults) sysmem_freeptr(x->findresults);
  if (x->findsubresults) sysmem_freeptr(x->findsubresults);
  x->findresults = x->findsubresults = nullptr;
  x->findcount = x->findsubcount = 0;
}

YOL_BEGIN_C

// ---- The toolkit layer -------------------------------------------------------------------------------

void patcherview_initjuce(void) {
  juce::initialiseJuce_GUI();
  jfont_copy_juce_platform_fontname(nullptr, 0);
  yollookandfeel_get();
  if (!s_defaultlook) {
    // The windows' default look answers the program's typefaces, so that the toolkit's look-up
    // keeps them after any later look-and-feel takes it over.
    s_defaultlook = std::make_unique<YolTypefacesLookAndFeel>();
    // The toolkit keeps only a pointer, so s_defaultlook must live for as long as it is the
    // default.
    juce::LookAndFeel::setDefaultLookAndFeel(s_defaultlook.get());
  }
  s_tooltip = &TrackingTooltipWindow::getShared();
  quittask_install(yol_method(patcherview_quittask), nullptr);
  // The toolkit shows a wait cursor only when asked: there is no delay before it to set.
}

void patcherview_uninitjuce(void) {
  // The tooltip window is a component too and goes while the look and the toolkit still exist. The
  // borrowed pointer is cleared right after, which turns later tooltip calls into no-ops.
  TrackingTooltipWindow::deleteShared();
  s_tooltip = nullptr;
  // Taken out of use before it is destroyed; in the other order components would for a moment be
  // drawn through a dangling pointer.
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
  s_defaultlook.reset();
  // The program's application object shuts the toolkit down itself once it has quit.
  if (!juce::JUCEApplicationBase::getInstance()) juce::shutdownJuce_GUI();
}

void patcherview_quittask(void) {
  jyolwindow_shutdown();  // the console window goes before the toolkit
  patcherview_uninitjuce();
}

// ---- The class -------------------------------------------------------------------------------------------

void patcherview_initclass(void) {
  // Further calls do nothing, so the class is registered and the toolkit started only once from
  // here.
  if (s_class) return;
  pvnames();
  // Comes before the class is registered, because making a view creates toolkit components
  // straight away.
  patcherview_initjuce();
  t_class *c = class_new("patcherview", yol_method(patcherview_new), yol_method(patcherview_free),
                         sizeof(t_patcherview), nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(t_patcherview, obex));
  patcherview_addattributes(c);
  patcherview_addmethods(c);
  class_register(CLASS_NOBOX, c);
  // Set last: until the attributes and methods are in place, patcherview_cast rejects every
  // object.
  s_class = c;
}

t_atom_long patcherview_instances(void) { return s_instances; }

// Affects views made from now on. Existing views keep the lock they have.
void patcherview_setunlockedatcreation(t_atom_long on) { s_unlockedatcreation = on != 0; }

// ---- Exported calls ------------------------------------------------------------------------------------------

t_object *patcherview_findpatcherview(int x, int y) {
  // Takes a screen position. The search starts at the innermost component there and climbs through
  // the parents, so with patchers nested in one another the innermost view is the answer. A point
  // over no patcher gives nullptr.
  juce::Component *c = juce::Desktop::getInstance().findComponentAt(juce::Point<int>(x, y));
  for (; c; c = c->getParentComponent())
    if (auto *pc = dynamic_cast<PatcherComponent *>(c)) return pc->getPatcherView();
  return nullptr;
}

// ---- Tooltips ------------------------------------------------------------------------------------------------

void patcherview_start_tooltip_tracking(void) {
  if (s_tooltip) s_tooltip->startTracking();
}
void patcherview_set_tooltip_tracking(t_atom_long on) {
  if (s_tooltip) s_tooltip->setTracking(on != 0);
}
// Answers 0 when there is no tooltip window, the same as when tracking is off.
t_atom_long patcherview_get_tooltip_tracking(void) { return s_tooltip && s_tooltip->isTracking() ? 1 : 0; }
void patcherview_stop_tooltip_tracking(void) {
  if (s_tooltip) s_tooltip->stopTracking();
}
void patcherview_track_tooltip_for_component(void *component) {
  // The cast from void is unchecked and shifts no address, so the caller must pass a pointer that
  // was a juce::Component pointer when it became void, not one to some other base or class.
  if (s_tooltip) s_tooltip->trackMouse(static_cast<juce::Component *>(component));
}

YOL_END_C
