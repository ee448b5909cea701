// What the web view's tests share: the real patcher view over a patcher (no display), web view
// boxes whose outlet goes to a recording box ("webrec": every message it gets, as text), a
// stand-in application receiver bound to "yol" that records its messages the same way, pages
// written into a temporary folder, and the pages' loads finished on demand.
#ifndef YOL_JPATCHER_TESTS_DOCS_WEBVIEW_WEB_FIXTURE_H
#define YOL_JPATCHER_TESTS_DOCS_WEBVIEW_WEB_FIXTURE_H

#include <string>
#include <vector>

#include "docs/webview/jweb_internal.h"
#include "docs/webview/web_component.h"
#include "temp_tree.h"
#include "view/patcherview_fixture.h"
#include "yol/ext_atomconv.h"
#include "sched/sched_internal.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "yol/jweb.h"

namespace webtest {

using yoltest::L;
using yoltest::O;
using yoltest::S;

// A message as text: the selector and the atoms, blank-separated.
inline std::string as_text(t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string out = s ? s->s_name : "";
  char *text = nullptr;
  t_ptr_size size = 0;
  if (argc > 0 && atom_gettext(argc, argv, &size, &text, 0) == 0 && text) out += std::string(" ") + text;
  if (text) sysmem_freeptr(text);
  return out;
}

inline std::vector<std::string> &received() {
  static std::vector<std::string> r;
  return r;
}
inline std::vector<std::string> &yolreceived() {
  static std::vector<std::string> r;
  return r;
}

struct WebRec {
  t_jbox b;
};
inline void *webrec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<WebRec>(class_findbyname(CLASS_BOX, gensym("webrec")), JBOX_DRAWFIRSTIN, argc, argv);
  if (x) jbox_ready(&x->b);
  return x;
}
inline void webrec_free(WebRec *x) { jbox_free(&x->b); }
inline void webrec_anything(WebRec *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  received().push_back(as_text(s, argc, argv));
}

struct YolRec {
  t_object ob;
};
inline void yolrec_anything(YolRec *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  yolreceived().push_back(as_text(s, argc, argv));
}

inline void register_classes() {
  if (class_findbyname(CLASS_BOX, gensym("webrec"))) return;
  t_class *c = class_new("webrec", yol_method(webrec_new), yol_method(webrec_free), sizeof(WebRec), nullptr,
                         A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(webrec_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, c);
  t_class *y = class_new("webyolrec", nullptr, nullptr, sizeof(YolRec), nullptr, 0);
  class_addmethod(y, yol_method(yolrec_anything), "anything", A_GIMME, 0);
  class_register(CLASS_NOBOX, y);
}

class WebFixture : public pvtest::ViewFixture {
 protected:
  static void SetUpTestSuite() {
    ViewFixture::SetUpTestSuite();
    register_classes();
  }
  void SetUp() override {
    ViewFixture::SetUp();
    received().clear();
    yolreceived().clear();
    savedYol_ = gensym("yol")->s_thing;
    if (recordsYol()) {
      yol_ = static_cast<t_object *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("webyolrec"))));
      gensym("yol")->s_thing = yol_;
    }
    rec_ = newobject_sprintf(patcher, "@yolclass webrec @patching_rect 400 400 20 20");
  }
  void TearDown() override {
    gensym("yol")->s_thing = savedYol_;
    if (yol_) object_free(yol_);
    yol_ = nullptr;
    ViewFixture::TearDown();
  }

  // Whether a recorder stands for the application receiver during each test.
  virtual bool recordsYol() const { return true; }

  // A web view box from the attribute text, its outlet connected to the recorder.
  t_jweb *web(const std::string &attrs = "") {
    t_object *b = newobject_sprintf(patcher, "@yolclass jweb @patching_rect 10 10 200 150 %s", attrs.c_str());
    if (b) connect(b, 0, rec_, 0);
    return reinterpret_cast<t_jweb *>(b);
  }
  static t_object *ob(t_jweb *x) { return reinterpret_cast<t_object *>(x); }
  // The box's web components in order.
  static std::vector<yol::web::WebComponent *> components(t_jweb *x) {
    std::vector<yol::web::WebComponent *> v;
    for (t_atom_long i = 0; x->components && i < linklist_getsize(x->components); ++i)
      v.push_back(static_cast<yol::web::WebComponent *>(linklist_getindex(x->components, i)));
    return v;
  }
  // Every pending page load finishes.
  static void settle() { yol::web::WebPage::flushAll(); }
  // The scheduler's time moves to t ms and its calls run.
  static void run_until(double t) {
    sched_settimertime(t);
    sched_poll();
    for (int i = 0; i < 5; ++i) sched_dequeue();
  }
  // A page file in the temporary folder and its URL.
  std::string page(const std::string &name, const std::string &markup) {
    return "file://" + tree_.file(name, markup);
  }
  void read(t_jweb *x, const std::string &url) {
    t_atom a = S(url.c_str());
    typedmess(ob(x), gensym("read"), 1, &a);
  }

  yoltest::TempTree tree_{"yolweb"};
  t_object *rec_ = nullptr;
  t_object *yol_ = nullptr;
  t_object *savedYol_ = nullptr;
};

}  // namespace webtest

#endif
