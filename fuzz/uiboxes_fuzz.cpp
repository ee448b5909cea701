// Reads arbitrary bytes as a patcher file whose boxes the interface plug-ins make (toggles, text
// buttons, number and float boxes, with whatever settings the file saved for them): when the JSON
// text holds a "patcher" dictionary, a patcher is built from it, every box paints itself, answers
// its assistance, takes the messages a patcher sends most (bang, a number, a float, "set"), the
// message text that follows a zero byte in the input, and a click and drag, the patcher is written back to a
// dictionary, built again from what was written, and both are freed. Whatever the settings say, nothing may
// crash, read memory it does not own or stay behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "fuzz_support.h"
#include "obj/selectorcall.h"
#include "ui_support/view_standin.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_sched.h"
#include "yol/jbox.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

extern "C" {
// The plug-ins' entry points, renamed from "main" when their objects were copied into the target.
int togglebox_main(void *bundle);
int labelbutton_main(void *bundle);
int numbox_main(void *bundle);
}

namespace {

void send(t_object *x, const char *selector, std::vector<t_atom> av) {
  object_method_typed(x, gensym(selector), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
}

struct Painter {
  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 48);
  t_jgraphics *g = jgraphics_create(surface);
  t_object *view = uitest::as_object(uitest::standin_view());

  void paint(t_object *box) const {
    object_attr_setobj(view, gensym("jgraphics"), reinterpret_cast<t_object *>(g));
    object_method(box, gensym("paint"), view);
    object_attr_setobj(view, gensym("jgraphics"), nullptr);
  }
};

// Every box of the patcher paints, answers its assistance texts and takes the common messages and
// those of the text.
void exercise(t_object *patcher, Painter &painter, const std::string &messages) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (!o) continue;
    painter.paint(o);
    for (long kind = 1; kind <= 2; ++kind) {
      char text[512] = "";
      object_method(o, gensym("assist"), o, reinterpret_cast<void *>(kind), reinterpret_cast<void *>(0),
                    text);
    }
    t_atom a[2];
    atom_setlong(a, 7);
    atom_setfloat(a + 1, 0.5);
    send(o, "bang", {});
    send(o, "int", {a[0]});
    send(o, "float", {a[1]});
    send(o, "set", {a[0], a[1]});
    fuzzsupport::send_message_text(o, messages, 16, [](const char *) { return false; });
    // A click and a drag as the box layer sends them (the view, the point, modifiers, deltas).
    for (const char *msg : {"mouseenter", "mousedown", "mousedrag", "mousedragdelta", "mousewheel", "mouseup",
                            "mousedoubleclick", "mouseleave"})
      if (method m = object_getmethod(o, gensym(msg)))
        selector_call<void (*)(t_object *, t_object *, t_pt, t_atom_long, double, double)>(
            m, o, painter.view, t_pt{5., 5.}, 0, 0., -12.);
    painter.paint(o);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Painter *painter = [] {
    jpatcherlib_ui_install();
    fuzzsupport::start_patchers();
    static juce::ScopedJuceInitialiser_GUI gui;
    togglebox_main(nullptr);
    labelbutton_main(nullptr);
    numbox_main(nullptr);
    console_setsink(fuzzsupport::quiet, nullptr);  // after the toolkit's set-up, which installs its own
    return new Painter;
  }();
  const std::string input(reinterpret_cast<const char *>(data), size);
  const size_t zero = input.find('\0');
  const std::string file = input.substr(0, zero);
  const std::string messages = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  fuzzsupport::with_patcher_file(reinterpret_cast<const uint8_t *>(file.data()), file.size(),
                                 [&messages](t_object *p) { exercise(p, *painter, messages); });
  yol_tick();
  return 0;
}
