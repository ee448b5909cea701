// The notifications a view hands on to its patcher component: "boxnotify", "linenotify" and
// "patchernotify" from the patcher, each selector looked up in its table. A selector that is not in
// the table does nothing here (the view handles it alone).
#include <string_view>

#include "obj/selectorcall.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_component.h"
#include "yol/jvalues.h"

namespace {

template <class Handler>
struct Row {
  std::string_view selector;
  Handler handler;
};

template <class Handler, size_t N>
Handler find(const Row<Handler> (&table)[N], t_symbol *selector) {
  if (!selector) return nullptr;
  const std::string_view s(selector->s_name);
  for (const Row<Handler> &r : table)
    if (r.selector == s) return r.handler;
  return nullptr;
}

using BoxHandler = void (*)(PatcherComponent &, t_object *);
using PatcherHandler = void (*)(PatcherComponent &);

// A change of the content's extent: one deferred bounds update, however many come in one pass.
void extent(PatcherComponent &c, t_object *) { c.updateBounds(true); }

// What a change of a box does to its component, when it has one.
template <void (BoxComponent::*Change)()>
void tell_box(PatcherComponent &c, t_object *box) {
  if (BoxComponent *b = c.boxComponentFromBox(box)) (b->*Change)();
}

// The box's component takes keyboard focus (its contained component, when it has one), unless it or
// one of its children has it already.
void grab_focus(PatcherComponent &c, t_object *box) {
  BoxComponent *b = c.boxComponentFromBox(box);
  if (!b) return;
  juce::Component *target = b->getContainedComponent() ? b->getContainedComponent() : b;
  if (!target->hasKeyboardFocus(true) && target->isShowing()) target->grabKeyboardFocus();
}

// A long switch of the box, read in its low byte.
bool low_byte(t_object *box, const char *attr) {
  return (object_attr_getlong(box, gensym(attr)) & 0xff) != 0;
}

// The box fills a text of 128 bytes and the rectangle, relative to its component, to show it below.
void show_caption(PatcherComponent &c, t_object *box) {
  BoxComponent *b = c.boxComponentFromBox(box);
  method m = b ? my_object_getmethod(box, gensym("getcaptioninfo")) : nullptr;
  if (!m) return;
  char text[128] = {};
  t_atom_long x = 0, y = 0, w = 0, h = 0;
  selector_call<void (*)(t_object *, char *, t_atom_long, t_atom_long *, t_atom_long *, t_atom_long *,
                         t_atom_long *)>(m, box, text, static_cast<t_atom_long>(sizeof text), &x, &y, &w, &h);
  text[sizeof text - 1] = 0;  // whatever the box wrote
  b->showCaption(juce::String::fromUTF8(text), static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                 static_cast<int>(h));
}

void redraw_frame(PatcherComponent &c, t_object *box) {
  if (BoxComponent *b = c.boxComponentFromBox(box)) {
    b->invalidateFrame();
    b->repaint();
  }
}

const Row<BoxHandler> s_box[] = {
    {"newobject", [](PatcherComponent &c, t_object *box) { c.boxnotify_newobject(box); }},
    {"free", [](PatcherComponent &c, t_object *box) { c.boxnotify_free(box); }},
    {"patching_rect",
     [](PatcherComponent &c, t_object *box) {
       tell_box<&BoxComponent::notify_rect>(c, box);
       extent(c, box);
     }},
    {"presentation_rect",
     [](PatcherComponent &c, t_object *box) {
       tell_box<&BoxComponent::notify_presentation_rect>(c, box);
       extent(c, box);
     }},
    {"presentation", [](PatcherComponent &c, t_object *box) { c.boxnotify_presentation(box); }},
    {"hidden",
     [](PatcherComponent &c, t_object *box) {
       c.boxnotify_hidden(box);
       extent(c, box);
     }},
    {"background",
     [](PatcherComponent &c, t_object *box) {
       c.boxnotify_zorder(box);
       extent(c, box);
     }},
    {"zorder", [](PatcherComponent &c, t_object *box) { c.boxnotify_zorder(box); }},
    {"ignoreclick", [](PatcherComponent &c, t_object *box) { c.boxnotify_ignoreclick(box); }},
    {"canhilite", [](PatcherComponent &c, t_object *box) { c.boxnotify_canhilite(box); }},
    {"redraw",
     [](PatcherComponent &c, t_object *box) {
       if (BoxComponent *b = c.boxComponentFromBox(box)) b->repaintCanvasInset(0.0);
     }},
    // Inside the border only.
    {"redrawcontents",
     [](PatcherComponent &c, t_object *box) {
       BoxComponent *b = c.boxComponentFromBox(box);
       if (!b) return;
       t_jboxdrawparams params{};
       jbox_getdrawparams(reinterpret_cast<t_jbox *>(box),
                          reinterpret_cast<struct _patcherview *>(c.getPatcherView()), &params);
       b->repaintCanvasInset(params.d_borderthickness);
     }},
    {"outline", [](PatcherComponent &, t_object *box) { jbox_redraw(reinterpret_cast<t_jbox *>(box)); }},
    // The box's text and size follow from its text field's own notifications.
    {"fontchanged", [](PatcherComponent &, t_object *) {}},
    {"color",
     [](PatcherComponent &c, t_object *box) {
       if (BoxComponent *b = c.boxComponentFromBox(box)) b->repaint();
     }},
    // The frame drawn again: a box buffered to an image is only painted again after a repaint.
    {"annotation", redraw_frame},
    {"inletoutlet", redraw_frame},
    {"grabfocus", grab_focus},
    {"opaque",
     [](PatcherComponent &c, t_object *box) {
       if (BoxComponent *b = c.boxComponentFromBox(box)) b->setOpaque(low_byte(box, "opaque"));
     }},
    {"useimagebuffer",
     [](PatcherComponent &c, t_object *box) {
       if (BoxComponent *b = c.boxComponentFromBox(box))
         b->setBufferedToImage(low_byte(box, "useimagebuffer"));
     }},
    {"textmargins", tell_box<&BoxComponent::notify_textmargins>},
    {"textcolor", tell_box<&BoxComponent::notify_textcolor>},
    {"textchanged", tell_box<&BoxComponent::notify_textchanged>},
    {"readonly", tell_box<&BoxComponent::notify_readonly>},
    {"wordwrap", tell_box<&BoxComponent::notify_wordwrap>},
    {"useellipsis", tell_box<&BoxComponent::notify_useellipsis>},
    {"autoscroll", tell_box<&BoxComponent::notify_autoscroll>},
    {"wantsreturn", tell_box<&BoxComponent::notify_wantsreturn>},
    {"wantstab", tell_box<&BoxComponent::notify_wantstab>},
    {"showcaption", show_caption},
    {"hidecaption",
     [](PatcherComponent &c, t_object *box) {
       if (c.boxComponentFromBox(box)) BoxComponent::hideCaption();
     }},
};

// Cords: each operation finds the cord's component itself.
template <void (PatcherComponent::*Change)(t_object *)>
void tell_line(PatcherComponent &c, t_object *line) {
  (c.*Change)(line);
}

const Row<BoxHandler> s_line[] = {
    {"newobject", tell_line<&PatcherComponent::linenotify_newobject>},
    {"free", tell_line<&PatcherComponent::linenotify_free>},
    {"linechanged", tell_line<&PatcherComponent::linenotify_linechanged>},
    {"hidden", tell_line<&PatcherComponent::linenotify_hidden>},
    {"color", tell_line<&PatcherComponent::linenotify_color>},
    {"addwiretap", tell_line<&PatcherComponent::linenotify_addwiretap>},
    {"removewiretap", tell_line<&PatcherComponent::linenotify_removewiretap>},
    {"pulsate", tell_line<&PatcherComponent::linenotify_pulsate>},
};

const Row<PatcherHandler> s_patcher[] = {
    {"redraw", [](PatcherComponent &c) { c.repaint(); }},
    {"rect", [](PatcherComponent &c) { c.patchernotify_rect(); }},
    {"bgcolor", [](PatcherComponent &c) { c.repaint(); }},
    {"bglocked", [](PatcherComponent &c) { c.patchernotify_bglocked(); }},
    {"free", [](PatcherComponent &c) { c.patchernotify_free(); }},
    {"dirty", [](PatcherComponent &c) { c.patchernotify_dirty(); }},
};

}  // namespace

void PatcherComponent::boxnotify(t_symbol *selector, t_object *box) {
  if (BoxHandler h = find(s_box, selector)) h(*this, box);
}

void PatcherComponent::linenotify(t_symbol *selector, t_object *line) {
  static t_symbol *const freed = gensym("free");
  if (selector == freed) pendingLineFreed(line);
  if (BoxHandler h = find(s_line, selector)) h(*this, line);
}

void PatcherComponent::patchernotify(t_symbol *selector) {
  if (PatcherHandler h = find(s_patcher, selector)) h(*this);
}
