// What the tests of the numbox plug-in share: number and flonum boxes with their outlets connected
// to the recorders "out" (the value) and "tab" (the bang of Tab), the record behind a box, its
// text field's text, and the mouse and key messages as the box layer sends them.
#ifndef NUMBOX_TESTS_NUMBOX_FIXTURE_H
#define NUMBOX_TESTS_NUMBOX_FIXTURE_H

#include <string>

#include "jnumber.h"
#include "sched/qelem_internal.h"
#include "uibox_fixture.h"
#include "yol/ext_systime.h"

namespace uiboxtest {

class NumboxFixture : public UiBoxFixture {
 protected:
  static void SetUpTestSuite() { load("numbox"); }

  // A box of the class at 10, 10 with the attributes, its outlets connected.
  t_object *box(const char *cls, const std::string &attributes = "", double w = 60) {
    char rect[96];
    std::snprintf(rect, sizeof rect, " @patching_rect 10 10 %g 20 ", w);
    t_object *b = make(std::string("@yolclass ") + cls + rect + attributes);
    if (!b) return nullptr;
    if (!out_) out_ = recorder("out");
    if (!tab_) tab_ = recorder("tab");
    connect(b, 0, out_);
    connect(b, 1, tab_);
    return b;
  }
  t_object *number(const std::string &attributes = "", double w = 60) { return box("number", attributes, w); }
  t_object *flonum(const std::string &attributes = "", double w = 60) { return box("flonum", attributes, w); }

  static t_jnumber *rec(t_object *b) { return reinterpret_cast<t_jnumber *>(b); }
  static t_atom_long ivalue(t_object *b) { return rec(b)->value.a_w.w_long; }
  static float fvalue(t_object *b) { return rec(b)->value.a_w.w_float; }
  // The text the box's text field holds.
  static std::string fieldtext(t_object *b) {
    t_object *tf = jbox_get_textfield(b);
    const char *s = tf ? static_cast<const char *>(object_method(tf, gensym("getptr"))) : nullptr;
    return s ? s : "";
  }
  // The value's text as the box gives it ("tostring").
  static std::string text(t_object *b) {
    char buf[JNUMBER_TEXTSIZE] = "";
    object_method(b, gensym("tostring"), buf,
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(JNUMBER_TEXTSIZE)));
    return buf;
  }
  // Runs the main tick once: queue elements (the display update, the focus request) and the
  // patcher's redraw run. The system queue that holds the redraw drains at most once in its flush
  // interval of real time, so its last drain is put back first: a program that reached here within
  // that interval of its start (or of an earlier tick) would otherwise skip the redraw.
  static void tick() {
    sysqelem_setlastdrain(systimer_gettime() - 1000.0);
    patcherharness::tick(1, 1.);
  }
  // The same without the redraw, whose system queue is made to have just drained: a box's redraw
  // request stays to be seen.
  static void tick_leaving_redraw() {
    sysqelem_setlastdrain(systimer_gettime());
    patcherharness::tick(1, 1.);
  }

  template <typename Fn, typename... A>
  static auto call(t_object *b, const char *msg, A... args) {
    return selector_call<Fn>(object_getmethod(b, gensym(msg)), b, args...);
  }
  // A drag step as the box layer sends it in drag-delta mode: the movement and the modifiers.
  void drag(t_object *b, double dx, double dy, t_atom_long modifiers = 0) {
    call<void (*)(t_object *, t_object *, t_pt, t_atom_long)>(b, "mousedragdelta", paintview(), t_pt{dx, dy},
                                                              modifiers);
  }
  // A key as the box layer sends it: the toolkit's key code, the modifiers and the typed character.
  t_atom_long key(t_object *b, t_atom_long code, t_atom_long character, t_atom_long modifiers = 0,
                  t_object *view = nullptr) {
    return call<t_atom_long (*)(t_object *, t_object *, t_atom_long, t_atom_long, t_atom_long)>(
        b, "key", view ? view : paintview(), code, modifiers, character);
  }
  void TearDown() override {
    out_ = tab_ = nullptr;
    UiBoxFixture::TearDown();
  }
  // The code the kernel binds to a key name ("key_tab" ...).
  static t_atom_long keycode(const char *name) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(gensym(name)->s_thing));
  }

 private:
  t_object *out_ = nullptr, *tab_ = nullptr;  // the recorders every box of a test sends to
};

}  // namespace uiboxtest

#endif
