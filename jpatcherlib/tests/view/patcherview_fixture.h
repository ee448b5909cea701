// What the patcher view's tests share: the real view class over a patcher, a recording holder class
// ("pvholder", made as the view's holder when its name is the view's second atom) and views made and
// freed by the fixture.
#ifndef YOL_JPATCHER_TESTS_VIEW_PATCHERVIEW_FIXTURE_H
#define YOL_JPATCHER_TESTS_VIEW_PATCHERVIEW_FIXTURE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "view/patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_obj.h"
#include "yol/ext_qelem.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jpatcherview.h"

namespace pvtest {

// What reached a holder: the message and its numbers (a rectangle, a flag).
struct HolderCall {
  std::string message;
  std::vector<double> numbers;
  bool operator==(const HolderCall &) const = default;
};

struct t_pvholder {
  t_object ob;
  void *obex;
  t_object *view;
  std::vector<t_atom> *args;  // the constructor's atoms after the view
  std::vector<HolderCall> *log;
  t_rect rect;  // what "getrect" answers
  t_atom_long answersrect;
  t_atom_long focusonvis;
};

inline std::vector<t_pvholder *> &holders() {
  static std::vector<t_pvholder *> h;
  return h;
}

inline void pvholder_record(t_pvholder *x, const char *message, std::vector<double> numbers = {}) {
  x->log->push_back({message, std::move(numbers)});
}

inline void *pvholder_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_pvholder *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("pvholder"))));
  if (!x) return nullptr;
  x->view = argc > 0 && atom_gettype(argv) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  x->args = new std::vector<t_atom>(argv + (argc > 0 ? 1 : 0), argv + argc);
  x->log = new std::vector<HolderCall>;
  x->rect = t_rect{0, 0, 0, 0};
  x->answersrect = 0;
  x->focusonvis = 0;
  holders().push_back(x);
  return x;
}
inline void pvholder_free(t_pvholder *x) {
  std::erase(holders(), x);
  delete x->args;
  delete x->log;
}
inline void pvholder_vis(t_pvholder *x, t_atom_long front) { pvholder_record(x, "vis", {double(front)}); }
inline void pvholder_invis(t_pvholder *x) { pvholder_record(x, "invis"); }
inline t_atom_long pvholder_getrect(t_pvholder *x, t_rect *r) {
  if (x->answersrect) *r = x->rect;
  return x->answersrect;
}
inline t_atom_long pvholder_setrect(t_pvholder *x, t_rect *r) {
  pvholder_record(x, "setrect", {r->x, r->y, r->width, r->height});
  return 0;
}
inline void pvholder_retain(t_pvholder *x) { pvholder_record(x, "retain"); }
inline void pvholder_imbed(t_pvholder *x) { pvholder_record(x, "imbed"); }
inline void pvholder_unimbed(t_pvholder *x) { pvholder_record(x, "unimbed"); }
inline void pvholder_moveifoffdisplay(t_pvholder *x) { pvholder_record(x, "moveifoffdisplay"); }
inline t_atom_long pvholder_focusonvis(t_pvholder *x) { return x->focusonvis; }

inline void pvholder_register() {
  if (class_findbyname(CLASS_NOBOX, gensym("pvholder"))) return;
  t_class *c = class_new("pvholder", yol_method(pvholder_new), yol_method(pvholder_free), sizeof(t_pvholder),
                         nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(t_pvholder, obex));
  class_addmethod(c, yol_method(pvholder_vis), "vis", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_invis), "invis", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_getrect), "getrect", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_setrect), "setrect", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_retain), "retain", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_imbed), "imbed", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_unimbed), "unimbed", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_moveifoffdisplay), "moveifoffdisplay", A_CANT, 0);
  class_addmethod(c, yol_method(pvholder_focusonvis), "focusonvis", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
}

inline t_patcherview *as_view(t_object *v) { return reinterpret_cast<t_patcherview *>(v); }
inline t_pvholder *holder_of(t_object *v) { return reinterpret_cast<t_pvholder *>(as_view(v)->holder); }

class ViewFixture : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    ApiFixture::SetUpTestSuite();
    patcherview_initclass();
    if (quit()) patcherview_initjuce();  // a repeated run: the layer comes back as start-up makes it
    quit() = false;
    pvholder_register();
  }
  // What the program's quit does: the toolkit layer goes (its quit task with it, as it has run).
  static void TearDownTestSuite() {
    patcherview_quittask();
    quittask_remove(yol_method(patcherview_quittask));
    quit() = true;
  }
  static bool &quit() {
    static bool gone = false;
    return gone;
  }
  void SetUp() override {
    ApiFixture::SetUp();
    instancesBefore = patcherview_instances();
  }
  // The views go with their patchers.
  void TearDown() override {
    ApiFixture::TearDown();
    EXPECT_EQ(patcherview_instances(), instancesBefore);
  }

  // A view of the patcher made from the atoms after the patcher (none: a window view).
  t_object *makeView(t_object *p, std::vector<t_atom> more = {}) {
    std::vector<t_atom> av(1);
    atom_setobj(av.data(), p);
    av.insert(av.end(), more.begin(), more.end());
    return static_cast<t_object *>(
        object_new_typed(CLASS_NOBOX, gensym("patcherview"), static_cast<t_atom_long>(av.size()), av.data()));
  }
  // A view held by a recording holder.
  t_object *recordedView(t_object *p) { return makeView(p, {yoltest::S("pvholder")}); }
  // A new patcher (freed by the test, or with its box).
  static t_object *newPatcher() {
    return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  }

  t_atom_long instancesBefore = 0;
};

}  // namespace pvtest

#endif
