// What the tests of the user-interface plug-ins share: the plug-in loaded from its bundle through the
// loader, as the program loads it; a patcher to make boxes in; recorder boxes that log what reaches
// them ("name: message", the name being the recorder's scripting name) and a listener that logs the
// notifications of a box, each marked " (redraw)" when the box had already asked to be redrawn;
// painting a box's own drawing into a canvas, or the whole box as its view paints it (frame and
// background of the box layer included) through the stand-in view.
//
//   t_object *t = make("@yolclass toggle @patching_rect 10 10 30 20");
//   t_object *r = recorder("out");
//   connect(t, 0, r);
//   watch(t);
//   send(t, "int", {L(5)});                      // log(): {"out: int 5", "modified"}
//   EXPECT_TRUE(redraw_asked(t));                // and clears the request
#ifndef UIBOX_TESTS_UIBOX_FIXTURE_H
#define UIBOX_TESTS_UIBOX_FIXTURE_H

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bundle_loader.h"
#include "console_capture.h"
#include "graphics/graphics_fixture.h"
#include "harness/patcher_harness.h"
#include "obj/selectorcall.h"
#include "patcherview_standin.h"
#include "test_atoms.h"
#include "test_box.h"
#include "ui_support/view_standin.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/jbox.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace uiboxtest {

using Lines = std::vector<std::string>;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

inline Lines &log() {
  static Lines l;
  return l;
}
// The box whose redraw requests the log marks.
inline t_jbox *&watched() {
  static t_jbox *b = nullptr;
  return b;
}
inline void record(const std::string &line) {
  log().push_back(watched() && watched()->b_redrawpending ? line + " (redraw)" : line);
}

inline std::string atoms_text(t_atom_long argc, const t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    char buf[64];
    const t_atom &a = argv[i];
    if (a.a_type == A_LONG)
      std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(a.a_w.w_long));
    else if (a.a_type == A_FLOAT)
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(a.a_w.w_float));
    else if (a.a_type == A_SYM)
      std::snprintf(buf, sizeof buf, "%s", a.a_w.w_sym->s_name);
    else
      std::snprintf(buf, sizeof buf, "?");
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// ---- The recorder box ("uirec"): one inlet, logs every message with its scripting name ----------

struct Recorder {
  t_jbox b;
};
inline std::string rec_name(Recorder *x) { return x->b.b_name ? x->b.b_name->s_name : "?"; }
inline void rec_bang(Recorder *x) { record(rec_name(x) + ": bang"); }
inline void rec_int(Recorder *x, t_atom_long n) { record(rec_name(x) + ": int " + std::to_string(n)); }
inline void rec_float(Recorder *x, double f) {
  t_atom a = F(f);
  record(rec_name(x) + ": float " + atoms_text(1, &a));
}
inline void rec_anything(Recorder *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string line = rec_name(x) + ": " + s->s_name;
  if (argc) {
    line += ' ';
    line += atoms_text(argc, argv);
  }
  record(line);
}
inline void *rec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<Recorder>(class_findbyname(gensym("box"), gensym("uirec")),
                                            JBOX_DRAWFIRSTIN, argc, argv);
  if (x) jbox_ready(&x->b);
  return x;
}
inline void rec_free(Recorder *x) { jbox_free(&x->b); }
inline void rec_register() {
  if (class_findbyname(gensym("box"), gensym("uirec"))) return;
  t_class *c =
      class_new("uirec", yol_method(rec_new), yol_method(rec_free), sizeof(Recorder), nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(rec_bang), "bang", 0);
  class_addmethod(c, yol_method(rec_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(rec_float), "float", A_FLOAT, 0);
  class_addmethod(c, yol_method(rec_anything), "list", A_GIMME, 0);
  class_addmethod(c, yol_method(rec_anything), "anything", A_GIMME, 0);
  class_register(gensym("box"), c);
}

// ---- The listener: logs the notifications of what it is attached to -------------------------------

struct Listener {
  t_object ob;
};
inline t_yol_err listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("modified") || msg == gensym("mousedown") || msg == gensym("mouseup") ||
      msg == gensym("mousedrag") || msg == gensym("mousedoubleclick"))
    record(msg->s_name);
  return 0;
}
inline t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("uiboxtest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, yol_method(listener_notify), "notify", A_CANT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- The fixture ----------------------------------------------------------------------------------

class UiBoxFixture : public ::testing::Test {
 protected:
  // Loads the plug-in of the bundle name from the program's "extensions" folder (once).
  static void load(const char *bundle) {
    jpatcherlib_ui_install();
    patcherharness::start(false);
    if (!gui_) gui_ = new juce::ScopedJuceInitialiser_GUI;
    ASSERT_TRUE(yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_EXTENSIONS, bundle)) << bundle;
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void SetUp() override {
    rec_register();
    log().clear();
    watched() = nullptr;
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
  }
  void TearDown() override {
    for (auto &[l, box] : listeners_) {
      object_detach_byptr(l, box);
      object_free(l);
    }
    listeners_.clear();
    watched() = nullptr;
    for (yoltest::StandinView *v : views_) object_free(v);
    views_.clear();
    if (paintview_) object_free(paintview_);
    paintview_ = nullptr;
    if (patcher) object_free(patcher);
    patcher = nullptr;
  }

  // A box of the patcher from attribute text ("@yolclass toggle @patching_rect ...").
  t_object *make(const std::string &attributes) {
    t_object *b = newobject_sprintf(patcher, "%s", attributes.c_str());
    EXPECT_NE(b, nullptr) << attributes;
    return b;
  }
  // A recorder named name at a place of its own.
  t_object *recorder(const char *name) {
    return make("@yolclass uirec @varname " + std::string(name) + " @patching_rect " +
                std::to_string(300 + 60 * recorders_++) + " 300 40 20");
  }
  t_atom_long connect(t_object *from, t_atom_long outlet, t_object *to) {
    t_atom av[4] = {O(from), L(outlet), O(to), L(0)};
    return reinterpret_cast<t_ptr_int>(typedmess(patcher, gensym("connect"), 4, av));
  }
  // Logs the box's notifications; with marks, lines logged while the box has asked to be redrawn
  // are marked, from a cleared request on.
  void watch(t_object *box, bool marks = true) {
    auto *l = static_cast<Listener *>(object_alloc(listener_class()));
    object_attach_byptr(l, box);
    listeners_.emplace_back(&l->ob, box);
    reinterpret_cast<t_jbox *>(box)->b_redrawpending = 0;
    if (marks) watched() = reinterpret_cast<t_jbox *>(box);
  }
  // Whether the box asked to be redrawn since the last call; the request is cleared.
  static bool redraw_asked(t_object *box) {
    t_jbox *b = reinterpret_cast<t_jbox *>(box);
    const bool asked = b->b_redrawpending != 0;
    b->b_redrawpending = 0;
    return asked;
  }
  // The log since the last call, which empties it.
  static Lines take() {
    Lines l = log();
    log().clear();
    return l;
  }
  static void send(t_object *x, const char *msg, std::vector<t_atom> av = {}) {
    object_method_typed(x, gensym(msg), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
  }
  static t_atom_long getlong(t_object *x, const char *attr) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym(attr), &ac, &av);
    const t_atom_long v = ac > 0 ? atom_getlong(av) : -999;
    if (av) sysmem_freeptr(av);
    return v;
  }
  static std::vector<double> getfloats(t_object *x, const char *attr) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym(attr), &ac, &av);
    std::vector<double> v;
    for (t_atom_long i = 0; i < ac; ++i) v.push_back(atom_getfloat(av + i));
    if (av) sysmem_freeptr(av);
    return v;
  }
  // The symbol an attribute-attribute holds ("label", "category" ...), or null.
  static t_symbol *attrattr_sym(t_object *x, const char *attr, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &ac, &av);
    t_symbol *s = ac > 0 && av[0].a_type == A_SYM ? av[0].a_w.w_sym : nullptr;
    if (av) sysmem_freeptr(av);
    return s;
  }
  static void setattr(t_object *x, const char *attr, std::vector<t_atom> av) {
    object_attr_setvalueof(x, gensym(attr), static_cast<t_atom_long>(av.size()), av.data());
  }
  // One message to a box and what must follow: the log it makes, the box's "state" after it and
  // whether it asked to be redrawn.
  struct Step {
    const char *msg;
    std::vector<t_atom> args;
    Lines log;
    t_atom_long state;
    bool redraw;
  };
  void steps(t_object *box, const std::vector<Step> &steps) {
    take();
    redraw_asked(box);
    for (const Step &s : steps) {
      SCOPED_TRACE(testing::Message()
                   << s.msg << " " << atoms_text(static_cast<t_atom_long>(s.args.size()), s.args.data()));
      send(box, s.msg, s.args);
      EXPECT_EQ(take(), s.log);
      EXPECT_EQ(getlong(box, "state"), s.state);
      EXPECT_EQ(redraw_asked(box), s.redraw);
    }
  }

  // The box's "assist" text.
  static std::string assist(t_object *x, t_atom_long kind, t_atom_long index) {
    char text[512] = "";
    object_method(x, gensym("assist"), x, reinterpret_cast<void *>(kind), reinterpret_cast<void *>(index),
                  text);
    return text;
  }

  // The view that paint() paints through and the mouse messages name.
  t_object *paintview() {
    if (!paintview_) paintview_ = uitest::standin_view();
    return uitest::as_object(paintview_);
  }
  // The box's own drawing ("paint") into a canvas of w x h.
  std::unique_ptr<graphicstest::Canvas> paint(t_object *box, int w, int h) {
    auto c = std::make_unique<graphicstest::Canvas>(w, h);
    t_object *v = paintview();
    object_attr_setobj(v, gensym("jgraphics"), reinterpret_cast<t_object *>(c->g));
    object_method(box, gensym("paint"), v);
    object_attr_setobj(v, gensym("jgraphics"), nullptr);
    return c;
  }
  // A mouse message as the box layer sends it: the view, the point in box coordinates, the
  // modifier bits.
  void mouse(t_object *box, const char *msg, double x, double y, t_atom_long modifiers = 0) {
    method m = object_getmethod(box, gensym(msg));
    ASSERT_NE(m, nullptr) << msg;
    selector_call<void (*)(t_object *, t_object *, t_pt, t_atom_long, double, double)>(
        m, box, paintview(), t_pt{x, y}, modifiers, 0.0, 0.0);
  }
  // A locked view of the patcher painted by its patcher component.
  yoltest::StandinView *view(int w = 300, int h = 200) {
    yoltest::StandinView *v = yoltest::StandinView::make(patcher, w, h);
    views_.push_back(v);
    return v;
  }
  // Where a test writes the images it renders, for a person to look at.
  static std::string out_path(const std::string &name) {
    return std::string(YOL_TEST_OUTPUT_DIR) + "/" + name + ".png";
  }
  static void save(const juce::Image &image, const std::string &name) {
    juce::File f(out_path(name));
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(image, out);
  }

  t_object *patcher = nullptr;

 private:
  std::vector<std::pair<t_object *, t_object *>> listeners_;
  std::vector<yoltest::StandinView *> views_;
  uitest::t_standinview *paintview_ = nullptr;
  int recorders_ = 0;
  static juce::ScopedJuceInitialiser_GUI *gui_;
};
inline juce::ScopedJuceInitialiser_GUI *UiBoxFixture::gui_ = nullptr;

}  // namespace uiboxtest

#endif
