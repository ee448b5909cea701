// The notifications a view hands on to its patcher component: "boxnotify", "linenotify" and
// "patchernotify" from the patcher, each selector looked up in its table. A selector that is not in
// the table does nothing here (the view handles it alone).
#include <string_view>

#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_component.h"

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
    {"hidden", extent},
    {"background",
     [](PatcherComponent &c, t_object *box) {
       c.boxnotify_zorder(box);
       extent(c, box);
     }},
    {"zorder", [](PatcherComponent &c, t_object *box) { c.boxnotify_zorder(box); }},
    {"redraw",
     [](PatcherComponent &c, t_object *box) {
       if (BoxComponent *b = c.boxComponentFromBox(box)) b->repaintCanvasInset(0.0);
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
    {"bgcolor", [](PatcherComponent &c) { c.repaint(); }},
    {"bglocked", [](PatcherComponent &c) { c.patchernotify_bglocked(); }},
};

}  // namespace

void PatcherComponent::boxnotify(t_symbol *selector, t_object *box) {
  if (BoxHandler h = find(s_box, selector)) h(*this, box);
}

void PatcherComponent::linenotify(t_symbol *selector, t_object *line) {
  if (BoxHandler h = find(s_line, selector)) h(*this, line);
}

void PatcherComponent::patchernotify(t_symbol *selector) {
  if (PatcherHandler h = find(s_patcher, selector)) h(*this);
}
