// The toolkit's side of drag and drop: components that take drops of drag objects (the patcher
// component and the box components), the hint while a drag moves over them, and starting a
// toolkit drag from a drag object's first item.
#include "yol/jdrag_recipient.h"

#include "view/docs_hooks.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcher_component.h"
#include "yol/jui_callback.h"

namespace {

void write_hint(const std::string &title, const std::string &text) {
  // The hint function may not be linked in, in which case its address is null and the hint is
  // dropped.
  if (jclue_writetext) jclue_writetext(0, title.c_str(), text.c_str());
}

// Widens an integer to pointer size, for passing it as an untyped argument of object_method.
void *ptr(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

// The first item's "dragrole", "item" when it has none.
std::string role_of(t_jdrag *drag) {
  t_object *object = jdrag_getobject(drag, 0);
  std::string role = "item";
  if (!object) return role;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(object, gensym("dragrole"), &ac, &av);
  t_symbol *s = ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
  // A missing attribute, a value that is no symbol and an empty symbol all leave the role at
  // "item".
  if (s && s->s_name[0]) role = s->s_name;
  // The atoms are the caller's to free; the role has been copied out by now.
  if (av) sysmem_freeptr(av);
  return role;
}

std::string target_of(t_object *receiver) {
  t_symbol *cls = object_classname(receiver);
  if (cls == gensym("jpatcher")) return "patcher";
  // A newobj box is named by the class of the object it holds, and by its own class when it holds
  // none.
  if (cls == gensym("newobj"))
    if (t_object *inner = jbox_get_object(receiver)) cls = object_classname(inner);
  return cls ? cls->s_name : "";
}

// The item's component: its own function's, else the box component that shows it in the view.
juce::Component *component_of(t_dragitem *item, t_object *view) {
  if (!item) return nullptr;
  // The item's own function wins even if it returns null; the view is not tried after it.
  if (item->i_componentfn) return static_cast<juce::Component *>(item->i_componentfn(item->i_object));
  if (!view) return nullptr;
  PatcherComponent *pc = nullptr;
  object_method(view, gensym("patchercomponent"), &pc);
  return pc ? pc->boxComponentFromBox(item->i_object) : nullptr;
}

}  // namespace

// ---- DragRecipient

bool DragRecipient::take(const SourceDetails &details, t_jdrag *&drag, t_object *&receiver) {
  // The drag travels as text in the toolkit's description, the one jdrag_start passes on. Text
  // that gives no drag makes every handler here return early.
  drag = jdrag_fromstring(details.description.toString().toRawUTF8());
  if (!drag) return false;
  // Asked once and kept, even when the answer is null, so a receiver that changes later is not
  // noticed.
  if (!receiverFetched_) {
    receiver_ = getDragReceiver();
    receiverFetched_ = true;
  }
  receiver = receiver_;
  return receiver != nullptr;
}

bool DragRecipient::isInterestedInDragSource(const SourceDetails &details) {
  t_jdrag *drag;
  t_object *receiver;
  if (!take(details, drag, receiver)) return false;
  // A receiver without this method takes no drops and is not called.
  if (!zgetfn(receiver, gensym("acceptsdrag"))) return false;
  bool interested = false;
  jui_callback([&] {
    // Clears the actions left by an earlier target, so that those hintFor counts do not include
    // them.
    jdrag_clearactions(drag);
    interested = object_method(receiver, gensym("acceptsdrag"), drag, getDragReference()) != nullptr;
  });
  return interested;
}

// The common argument order of dragenter, dragmove and dragdrop. The dragexit message has no
// position and is sent by itemDragExit itself.
void DragRecipient::sendAt(t_object *receiver, t_symbol *selector, t_jdrag *drag,
                           const SourceDetails &details) {
  object_method(receiver, selector, drag, getDragReference(), details.sourceComponent.get(),
                ptr(details.localPosition.x), ptr(details.localPosition.y));
}

void DragRecipient::itemDragEnter(const SourceDetails &details) {
  t_jdrag *drag;
  t_object *receiver;
  if (!take(details, drag, receiver)) return;
  jui_callback([&] { sendAt(receiver, gensym("dragenter"), drag, details); });
}

void DragRecipient::hintFor(t_jdrag *drag, t_object *receiver, bool option, std::string &title,
                            std::string &text) {
  // With option held, exactly two actions show the second and three or more show the menu
  // sentence. In all other cases, such as option with a single action, the first is shown.
  const t_atom_long n = jdrag_actioncount(drag);
  t_dropaction *shown = nullptr;
  text.clear();
  if (option && n == 2)
    shown = jdrag_getaction(drag, 1);
  else if (option && n > 2)
    text = "Multiple actions possible, menu will appear when item dropped";
  else
    shown = jdrag_getaction(drag, 0);
  // With no action or no description the text stays empty, but the title is still set.
  if (shown && shown->a_description) text = shown->a_description;
  title = "Drag " + role_of(drag) + " to " + target_of(receiver);
}

void DragRecipient::itemDragMove(const SourceDetails &details) {
  t_jdrag *drag;
  t_object *receiver;
  if (!take(details, drag, receiver)) return;
  jui_callback([&] {
    sendAt(receiver, gensym("dragmove"), drag, details);
    std::string title, text;
    // The modifiers are read on each move, so pressing a key in mid-drag changes the hint with the
    // next move.
    hintFor(drag, receiver, (jkeyboard_getcurrentmodifiers() & 8) != 0, title, text);
    write_hint(title, text);
  });
}

void DragRecipient::itemDragExit(const SourceDetails &details) {
  t_jdrag *drag;
  t_object *receiver;
  if (!take(details, drag, receiver)) return;
  jui_callback([&] {
    object_method(receiver, gensym("dragexit"), drag, getDragReference(), details.sourceComponent.get());
    // Empty strings replace the hint that the last move wrote.
    write_hint("", "");
  });
}

void DragRecipient::itemDropped(const SourceDetails &details) {
  t_jdrag *drag;
  t_object *receiver;
  if (!take(details, drag, receiver)) return;
  // The screen position is stored in the drag before dragdrop is sent, so the receiver can already
  // read it there. Without a recipient component this step is left out.
  if (juce::Component *c = recipient_.getComponent()) {
    const juce::Point<int> screen = c->localPointToGlobal(details.localPosition);
    jdrag_setglobalcoords(drag, screen.x, screen.y);
  }
  jui_callback([&] { sendAt(receiver, gensym("dragdrop"), drag, details); });
}

// ---- The patcher component and the box components as recipients

t_object *PatcherComponent::getDragReceiver() { return patcher_; }
t_object *PatcherComponent::getDragReference() { return view_; }

// Sets the screen position from this component, so it is there even if no recipient component has
// been set for the base method.
void PatcherComponent::itemDropped(const SourceDetails &details) {
  if (t_jdrag *drag = jdrag_fromstring(details.description.toString().toRawUTF8())) {
    const juce::Point<int> screen = localPointToGlobal(details.localPosition);
    object_method(drag, gensym("setglobalcoords"), ptr(screen.x), ptr(screen.y));
  }
  DragRecipient::itemDropped(details);
}

t_object *BoxComponent::getDragReceiver() { return box_; }
// A box not tied to a patcher component has no view to give as reference.
t_object *BoxComponent::getDragReference() { return pc_ ? pc_->getPatcherView() : nullptr; }

void BoxComponent::itemDropped(const SourceDetails &details) {
  // Must come before the base method, which converts the drop position through the recipient
  // component.
  setRecipientComponent(this);
  DragRecipient::itemDropped(details);
}

// ---- Starting a drag

YOL_BEGIN_C

void jdrag_start(t_jdrag *x, t_object *view) {
  if (!x) return;
  const t_atom_long n = jdrag_itemcount(x);
  if (n == 0) return;
  auto *items = x->d_items;
  // A source already set is kept; otherwise the first item's component becomes the source and is
  // stored in the drag.
  if (!x->d_source) x->d_source = component_of(static_cast<t_dragitem *>(linklist_getindex(items, 0)), view);
  auto *source = static_cast<juce::Component *>(x->d_source);
  if (!source) return;
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(source);
  if (!container) return;
  // The image: every item's component painted at its place in the union of their bounds, at 0.6
  // of its opacity.
  juce::Rectangle<int> area;
  std::vector<juce::Component *> shown;
  for (t_atom_long i = 0; i < n; ++i) {
    juce::Component *c = component_of(static_cast<t_dragitem *>(linklist_getindex(items, i)), view);
    // An item without a component is missing from the image only; it remains in the drag.
    if (!c) continue;
    shown.push_back(c);
    const auto r = c->getScreenBounds();
    // Bounds of (100, 100, 50, 20) and (200, 140, 60, 20) give (100, 100, 160, 60), and the second
    // component is then painted at (100, 40) in the image.
    area = area.isEmpty() ? r : area.getUnion(r);
  }
  // With nothing to show, the image is a transparent one of the source's size, and at least 1 by
  // 1.
  if (area.isEmpty()) area = source->getScreenBounds();
  juce::Image image(juce::Image::ARGB, juce::jmax(1, area.getWidth()), juce::jmax(1, area.getHeight()), true);
  {
    juce::Graphics g(image);
    for (juce::Component *c : shown) {
      const auto at = c->getScreenPosition() - area.getPosition();
      // Restores the origin after each component; otherwise the offsets would add up.
      juce::Graphics::ScopedSaveState saved(g);
      g.setOrigin(at);
      c->paintEntireComponent(g, false);
    }
  }
  image.multiplyAllAlphas(0.6f);
  // The image's top-left relative to the mouse, so it starts out exactly over the components: an
  // area at (100, 100) with the mouse at (130, 110) gives (-30, -10).
  const auto offset = area.getPosition() - juce::Desktop::getMousePosition();
  container->startDragging(juce::String(jdrag_tostring(x)), source, juce::ScaledImage(image), true, &offset);
}

YOL_END_C
