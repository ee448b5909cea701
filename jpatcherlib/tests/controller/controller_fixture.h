// What the editing controller's tests share: a patcher of object boxes, its controller, atoms of
// boxes and cords, the patcher's saved form as text (to compare whole states), the stacks' names,
// and a recording stand-in of a view.
#ifndef YOL_JPATCHER_TESTS_CONTROLLER_FIXTURE_H
#define YOL_JPATCHER_TESTS_CONTROLLER_FIXTURE_H

#include <algorithm>
#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "recording_view.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_json.h"
#include "yol/ext_linklist.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"

namespace ctltest {

using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// A message's answer comes back as a void pointer; the step through t_ptr_int keeps a result such
// as -1 intact on its way to t_atom_long.
inline t_atom_long W(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }

// Each test owns one new patcher, p. The controller c is obtained from p and is not freed here,
// and there is a view only if the test calls use_view.
class ControllerFixture : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    loadbang_init();
    p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    jpatcher_pop(p, 0);
    loadbang_clearqueue();
    c = jpatcher_get_controller(p);
    ASSERT_NE(c, nullptr);
    // The clipboard's contents outlive a single clipboard object, so they are cleared before and
    // after each test; otherwise a test could paste what an earlier one had copied.
    clip("clear");
  }
  void TearDown() override {
    // The controller lets go of the view before the view is freed, and both happen while p, from
    // which c came, still exists.
    if (view) {
      jpatchercontroller_setpatcherview(c, nullptr);
      object_free(view);
    }
    object_free(p);
    clip("clear");
  }

  t_jpatcher *jp() const { return reinterpret_cast<t_jpatcher *>(p); }
  t_jpatchercontroller *ctl() const { return reinterpret_cast<t_jpatchercontroller *>(c); }

  // The entry {"box": {...}} of an object box with the text at x, y (60 by 22).
  static t_dictionary *box_entry(const char *text, double x, double y) {
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
    dictionary_appendstring(inner, gensym("text"), text);
    t_atom r[4] = {F(x), F(y), F(60), F(22)};
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
    // The inner dictionary goes into the outer one, and the caller frees only the outer, as obox
    // does.
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
    return outer;
  }
  // An object box with the text at x, y.
  t_object *obox(const char *text, double x, double y) {
    t_dictionary *outer = box_entry(text, x, y);
    t_atom a = O(outer), rv;
    jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    // The entry is still the caller's once the box is made, so it is freed here; the box itself is
    // the answer in rv.
    object_free(outer);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  t_object *cord(t_object *a, t_atom_long o, t_object *b, t_atom_long i) {
    t_atom av[4] = {O(a), L(o), O(b), L(i)};
    // The message goes to the patcher rather than the controller, so the cord adds no undo step.
    // It is then looked up by its two ends, which gives null when no such cord exists.
    typedmess(p, gensym("connect"), 4, av);
    return jpatcher_getpatchline(jp(), a, o, b, i);
  }

  t_rect rect(t_object *b, const char *which = "patching_rect") const {
    t_rect r{};
    jbox_get_rect_for_sym(b, gensym(which), &r);
    return r;
  }
  t_atom_long nboxes() const { return linklist_getsize(jp()->p_boxes); }
  t_atom_long ncords() const { return linklist_getsize(jp()->p_lines); }
  t_object *nth(t_atom_long i) const { return static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i)); }
  // The list runs from back to front: with the boxes a, b, k, nth(0) is a and front() is nth(2),
  // which is k.
  t_object *front() const { return nth(nboxes() - 1); }
  std::string id(t_object *b) const { return jbox_get_id(b)->s_name; }
  std::vector<std::string> ids() const {
    std::vector<std::string> v;
    for (t_atom_long i = 0; i < nboxes(); ++i) v.push_back(id(nth(i)));
    return v;
  }

  // The patcher's saved form as JSON text.
  std::string saved() const {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string s = h && *h ? *h : "";
    object_free(w);
    object_free(d);
    return s;
  }

  // The lines where two saved forms differ (for failure messages).
  static std::string diff(const std::string &a, const std::string &b) {
    // The rest after the last newline is added too, so a text ending in a newline has an empty
    // last line and an empty text has one line.
    auto lines = [](const std::string &s) {
      std::vector<std::string> v;
      size_t at = 0;
      for (size_t n; (n = s.find('\n', at)) != std::string::npos; at = n + 1) v.push_back(s.substr(at, n - at));
      v.push_back(s.substr(at));
      return v;
    };
    const std::vector<std::string> x = lines(a), y = lines(b);
    std::string out;
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
      const std::string &l = i < x.size() ? x[i] : std::string("<end>");
      const std::string &r = i < y.size() ? y[i] : std::string("<end>");
      if (l != r) out += "\n  line " + std::to_string(i) + ": " + l + "  |  " + r;
    }
    return out;
  }

  std::string undoname() const {
    // The name is null when there is no step to undo, and a std::string cannot be made from null.
    const char *n = jpatchercontroller_topundoname(c);
    return n ? n : "<none>";
  }
  std::string redoname() const {
    const char *n = jpatchercontroller_topredoname(c);
    return n ? n : "<none>";
  }
  t_atom_long undos() const { return jundo_commandgroup_getsize(ctl()->c_undo->u_undostack); }
  t_atom_long redos() const { return jundo_commandgroup_getsize(ctl()->c_undo->u_redostack); }
  t_atom_long transactions() const { return linklist_getsize(ctl()->c_transactions); }

  // A message of the controller with atoms; its answer.
  t_atom_long edit(const char *msg, std::vector<t_atom> av) {
    return W(typedmess(c, gensym(msg), static_cast<t_atom_long>(av.size()), av.data()));
  }

  // The clipboard.
  template <class... A>
  t_atom_long clip(const char *msg, A... args) {
    // Each call makes its own clipboard object and frees it after the message; put_text and
    // clip_text meet only through the contents they share.
    t_object *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
    const t_atom_long r = W(object_method(cb, gensym(msg), args...));
    object_free(cb);
    return r;
  }
  void put_text(const std::string &text) {
    clip("setdata", reinterpret_cast<void *>(0), reinterpret_cast<void *>(1), text.c_str());
  }
  std::string clip_text() {
    t_handle h = sysmem_newhandle(0);
    // Only an answer of 0 means that the handle was filled. The text is copied, up to its first
    // NUL, before the handle is freed.
    std::string s = clip("getdata", h, reinterpret_cast<void *>(1)) == 0 ? std::string(*h) : "<none>";
    sysmem_freehandle(h);
    return s;
  }

  // A view over the visible canvas, set as the controller's view.
  yoltest::RecordingView *use_view(double x = 0, double y = 0, double w = 800, double h = 600) {
    // Call this at most once in a test: TearDown detaches and frees only the view remembered here.
    view = yoltest::RecordingView::make({x, y, w, h});
    jpatchercontroller_setpatcherview(c, &view->ob);
    return view;
  }

  t_object *p = nullptr;
  t_object *c = nullptr;
  yoltest::RecordingView *view = nullptr;
};

}  // namespace ctltest

#endif
