// The recording stand-in of a patcher view.
#include "recording_view.h"

#include <cstddef>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace yoltest {

namespace {

t_class *s_class = nullptr;

struct Rect {  // the layout of a rectangle of the patcher model
  double x, y, width, height;
};

// Only allocates. RecordingView::make attaches the two vectors afterwards, and the methods below
// need both.
void *view_new() { return object_alloc(s_class); }

// The view owns the two vectors but not the objects they point to, so those are left alone here.
void view_free(RecordingView *v) {
  delete v->selected;
  delete v->log;
}

void add(RecordingView *v, const char *message, std::vector<t_object *> objects,
         std::vector<double> numbers) {
  v->log->push_back({message, std::move(objects), std::move(numbers)});
}

// Answers from the rectangle given to make and leaves no record in the log.
void *getvisiblecanvasrect(RecordingView *v, Rect *r) {
  if (r) *r = Rect{v->visible[0], v->visible[1], v->visible[2], v->visible[3]};
  return nullptr;
}

void *scrollviewtoshow(RecordingView *v, const Rect *r, t_atom_long flag) {
  if (r) add(v, "scrollviewtoshow", {}, {r->x, r->y, r->width, r->height, static_cast<double>(flag)});
  return nullptr;
}

void *begineditbox(RecordingView *v, t_object *box) {
  add(v, "begineditbox", {box}, {});
  return nullptr;
}

// The record's message joins the selector and the leading symbol: "boxnotify" with the atoms
// "free" and a box is logged as "boxnotify free" with that box as its object. Without a leading
// symbol the text ends in the space.
void *notified(RecordingView *v, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::vector<t_object *> objects;
  // Starts at 1 because atom 0 is the place of the message name.
  for (t_atom_long i = 1; i < argc; ++i)
    if (atom_gettype(argv + i) == A_OBJ) objects.push_back(static_cast<t_object *>(atom_getobj(argv + i)));
  add(v,
      (std::string(s->s_name) + " " +
       (argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv)->s_name : ""))
          .c_str(),
      objects, {});
  return nullptr;
}

t_yol_err selected_get(RecordingView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  // Room for at least one atom is requested even when nothing is selected, so an empty selection
  // gives a valid pointer with a count of 0 and a null pointer means only that the allocation
  // failed.
  const auto n = static_cast<t_atom_long>(v->selected->size());
  *argc = 0;
  *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * (n > 0 ? n : 1))));
  if (!*argv) return -1;
  for (t_atom_long i = 0; i < n; ++i) atom_setobj(*argv + i, (*v->selected)[static_cast<size_t>(i)]);
  *argc = n;
  return 0;
}

// Replaces the whole selection. Atoms that hold no object are skipped, and the record is a copy of
// what was kept, so later changes of the selection don't alter it.
t_yol_err selected_set(RecordingView *v, t_object *, t_atom_long argc, t_atom *argv) {
  v->selected->clear();
  for (t_atom_long i = 0; i < argc; ++i)
    if (atom_gettype(argv + i) == A_OBJ)
      v->selected->push_back(static_cast<t_object *>(atom_getobj(argv + i)));
  add(v, "selectedboxes", *v->selected, {});
  return 0;
}

t_yol_err visible_get(RecordingView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 4));
  if (!*argv) return -1;
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, v->visible[i]);
  *argc = 4;
  return 0;
}

}  // namespace

void recordingview_register() {
  if (s_class) return;
  t_class *c = class_new("recordingview", yol_method(view_new), yol_method(view_free), sizeof(RecordingView),
                         nullptr, 0);
  class_obexoffset_set(c, offsetof(RecordingView, obex));
  for (const char *name : {"presentation", "locked", "unlockedinteraction"}) {
    // The first letter alone picks the field, so a name added to this list needs a new initial and
    // its own branch.
    const size_t off = name[0] == 'p'   ? offsetof(RecordingView, presentation)
                       : name[0] == 'l' ? offsetof(RecordingView, locked)
                                        : offsetof(RecordingView, unlockedinteraction);
    class_addattr(c,
                  attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, static_cast<t_atom_long>(off)));
  }
  class_addattr(c, attribute_new("selectedboxes", gensym("atom"), 0, yol_method(selected_get),
                                 yol_method(selected_set)));
  class_addattr(c,
                attribute_new("visiblecanvasrect", gensym("float64"), 0, yol_method(visible_get), nullptr));
  class_addmethod(c, yol_method(getvisiblecanvasrect), "getvisiblecanvasrect", A_CANT, 0);
  class_addmethod(c, yol_method(scrollviewtoshow), "scrollviewtoshow", A_CANT, 0);
  class_addmethod(c, yol_method(begineditbox), "begineditbox", A_CANT, 0);
  // One handler serves all three messages, since A_GIMME passes it the selector that it logs.
  for (const char *m : {"boxnotify", "linenotify", "patchernotify"})
    class_addmethod(c, yol_method(notified), m, A_GIMME, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

RecordingView *RecordingView::make(const double (&visible)[4]) {
  recordingview_register();
  auto *v = static_cast<RecordingView *>(object_new(CLASS_NOBOX, gensym("recordingview")));
  if (!v) return nullptr;
  for (int i = 0; i < 4; ++i) v->visible[i] = visible[i];
  v->selected = new std::vector<t_object *>;
  v->log = new std::vector<ViewRecord>;
  return v;
}

// The text must match in full: "boxnotify free" finds such notifications, "boxnotify" alone does
// not. The result holds copies, which stay valid when the log grows.
std::vector<ViewRecord> RecordingView::of(const std::string &message) const {
  std::vector<ViewRecord> out;
  for (const ViewRecord &r : *log)
    if (r.message == message) out.push_back(r);
  return out;
}

}  // namespace yoltest
