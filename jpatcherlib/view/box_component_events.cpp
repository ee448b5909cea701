// The box component's input: mouse, keys, focus, the cursor, hit testing, tooltips and the hint
// window's text, help and files dragged from the desktop. Every event is offered to the patcher
// component first; the box's object gets its message only when that answers 1. Every callback that
// reaches the object runs under the abort point of toolkit callbacks.
#include <cstring>
#include <vector>

#include "obj/selectorcall.h"
#include "view/docs_hooks.h"
#include "view/object_calls.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jtextfield_component.h"
#include "yol/jui_callback.h"
#include "yol/jvalues.h"

namespace {

struct Symbols {
  t_symbol *mouseenter = gensym("mouseenter"), *mousemove = gensym("mousemove"),
           *mouseleave = gensym("mouseleave"), *mousedown = gensym("mousedown"),
           *mousedrag = gensym("mousedrag"), *mousedragdelta = gensym("mousedragdelta"),
           *mouseup = gensym("mouseup"), *mousedoubleclick = gensym("mousedoubleclick"),
           *mousewheel = gensym("mousewheel"), *key = gensym("key"), *focusgained = gensym("focusgained"),
           *focuslost = gensym("focuslost"), *candropfiles = gensym("candropfiles"),
           *dropfiles = gensym("dropfiles"), *boxscreenrectchanged = gensym("boxscreenrectchanged"),
           *help = gensym("help"), *owner = gensym("owner"), *hint_disabled = gensym("hint_disabled"),
           *annotation_name = gensym("annotation_name"), *newobj = gensym("newobj"),
           *jbogus = gensym("jbogus"), *gettextptr = gensym("gettextptr"), *hv9object = gensym("hv9object"),
           *digest = gensym("digest"), *jpatcher = gensym("jpatcher"), *objargs = gensym("objargs"),
           *fullname = gensym("fullname"), *type = gensym("type"), *optional = gensym("optional"),
           *boxmouseenter = gensym("boxmouseenter"), *boxmousemove = gensym("boxmousemove"),
           *boxmouseleave = gensym("boxmouseleave");
};
const Symbols &syms() {
  static const Symbols s;
  return s;
}

constexpr size_t kTextMax = 1023;  // titles and texts of the hint window
constexpr size_t kEntryMax = 127;  // one argument entry

std::string cut(std::string s, size_t max) {
  // The limits count bytes, as std::string does.
  if (s.size() > max) s.resize(max);
  return s;
}

t_atom_long modifier_bits(const juce::ModifierKeys &m) { return yol_modifiers_from_juce_modifier_keys(m); }

// The files as symbol atoms, one per path.
std::vector<t_atom> file_atoms(const juce::StringArray &files) {
  // The vector has its full size from the start, so the loop fills slots in place. gensym interns
  // each path, so the atoms stay valid after the string array is gone.
  std::vector<t_atom> atoms(static_cast<size_t>(files.size()));
  for (int i = 0; i < files.size(); ++i)
    atom_setsym(&atoms[static_cast<size_t>(i)], gensym(files[i].toRawUTF8()));
  return atoms;
}

// "boxmouseenter" and the like to the patcher's box listeners.
void tell_box_listeners(t_object *box, t_symbol *selector) {
  auto *p = reinterpret_cast<t_jpatcher *>(jbox_get_patcher(box));
  // A patcher without listeners, or a box without a patcher, is passed over silently.
  if (p && p->p_boxlisteners) linklist_methodall(p->p_boxlisteners, selector, box);
}

// The first word of a box's text, or null.
t_symbol *first_word(t_object *box) {
  t_object *tf = jbox_get_textfield(box);
  if (!tf) return nullptr;
  method m = my_object_getmethod(tf, syms().gettextptr);
  if (!m) return nullptr;
  char *text = nullptr;  // the buffer; its capacity is not its length
  // The third argument is null because the text is read up to its terminator.
  selector_call<t_yol_err (*)(t_object *, char **, t_atom_ulong *)>(m, tf, &text, nullptr);
  if (!text) return nullptr;
  const std::string s(text);
  // Leading white space is skipped, so a text of two spaces and "button 3" gives "button". A text
  // of white space alone gives null, as an empty one does.
  const size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return nullptr;
  const size_t end = s.find_first_of(" \t\r\n", start);
  return gensym(s.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
}

std::string argument_entries(t_dictionary *info) {
  t_object *args = nullptr;
  std::string text = "Arguments: ";
  // A missing list and an empty one read the same, as "Arguments: none".
  if (dictionary_getdictionary(info, syms().objargs, &args) != YOL_ERR_NONE || !args) return text + "none";
  auto *d = reinterpret_cast<t_dictionary *>(args);
  const t_atom_long n = dictionary_getentrycount(d);
  if (n == 0) return text + "none";
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *key = dictionary_keyatindex(d, i);
    t_object *entry = nullptr;
    const char *fullname = nullptr;
    t_symbol *type = nullptr;
    t_atom_long optional = 0;
    if (key && dictionary_getdictionary(d, key, &entry) == YOL_ERR_NONE && entry) {
      auto *e = reinterpret_cast<t_dictionary *>(entry);
      dictionary_getstring(e, syms().fullname, &fullname);
      dictionary_getsym(e, syms().type, &type);
      dictionary_getlong(e, syms().optional, &optional);
    }
    // The entry's key stands in when it has no full name. An entry with the name size, the type
    // int and the optional flag becomes "size (int) [optional]".
    const std::string name = fullname ? fullname : (key ? key->s_name : "");
    std::string one = type && type->s_name[0] ? name + " (" + type->s_name + ")" : name;
    if (optional) one += " [optional]";
    if (i) text += ", ";
    // Each entry is cut by itself, so one long name cannot push out the others; the caller cuts
    // the whole.
    text += cut(one, kEntryMax);
  }
  return text;
}

}  // namespace

// ---- Messages -----------------------------------------------------------------------------------

void BoxComponent::sendMouseMessage(const juce::MouseEvent &e, t_symbol *selector, double d1, double d2) {
  // An object without a method for this message is passed over, so callers need not ask first.
  method m = my_object_getmethod(box_, selector);
  if (!m) return;
  t_object *view = pc_->getPatcherView();
  // The event may have been reported relative to another component, so it is converted to this one
  // first.
  const juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
  double cx = 0.0, cy = 0.0;
  pc_->componentPositionToCanvas(this, p.x, p.y, cx, cy);
  t_rect r{};
  jbox_get_rect_for_view(box_, view, &r);
  // The point is sent relative to the box's corner in canvas units, so the zoom does not matter to
  // the object. A press at canvas 130, 45 on a box at 100, 40 arrives as 30, 5. The last two
  // numbers carry the wheel's movement and are 0 for the other mouse messages.
  selector_call<void (*)(t_object *, t_object *, t_pt, t_atom_long, double, double)>(
      m, box_, view, t_pt{cx - r.x, cy - r.y}, modifier_bits(e.mods), d1, d2);
}

void BoxComponent::help() {
  t_object *view = pc_->getPatcherView();
  // A view that has an owner asks for no help.
  if (view && object_attr_getobj(view, syms().owner)) return;
  object_method_typed(box_, syms().help, 0, nullptr, nullptr);
}

// ---- Mouse ----------------------------------------------------------------------------------------

void BoxComponent::mouseDown(const juce::MouseEvent &e) {
  // A press can lead to the box being deleted, so self is checked after each call that may reach
  // foreign code.
  juce::Component::SafePointer<BoxComponent> self(this);
  jui_callback([&] {
    if (!pc_->mouseDown(e, this, 0, 0, true) || !self) return;
    if (!pc_->getLocked()) {
      if (textField_) {
        // The text field sees the press first, and the object still gets its own mousedown below.
        textField_->mouseDown(e.getEventRelativeTo(textField_));
        if (!self) return;
      } else if (contained_ && (containedClicks_ || containedChildClicks_) &&
                 !(e.mods.isCommandDown() && e.mods.isShiftDown())) {
        // getComponentAt passes over components that take no clicks, so they are turned on before
        // the search. mouseUp turns them off again after a press handed to a child.
        contained_->setInterceptsMouseClicks(containedClicks_, containedChildClicks_);
        juce::Component *child = getComponentAt(e.getEventRelativeTo(this).getPosition());
        if (child && child != this) {
          // From here until mouseUp the drag belongs to this child, and the box's object gets no
          // mouse messages for it.
          mouseTarget_ = child;
          // Asked for before the press, which might delete the child.
          const juce::MouseCursor childCursor = child->getMouseCursor();
          child->mouseDown(e.getEventRelativeTo(child));
          if (!self) return;
          // The base class is asked because this class's own getMouseCursor can answer the plain
          // arrow for an unlocked view.
          savedCursor_ = Component::getMouseCursor();
          setMouseCursor(childCursor);
          return;
        }
      }
    } else if (g_yol_helpinlocked && e.mods.isAltDown()) {
      help();
      return;
    }
    sendMouseMessage(e, syms().mousedown, 0.0, 0.0);
    // Read after the message, so the object can ask for a relative drag while it handles
    // mousedown. The pointer is then hidden, and its place is kept for mouseUp to bring it back.
    if (self && jbox_get_mousedragdelta(box_)) {
      relativeDrag_ = true;
      savedCursor_ = Component::getMouseCursor();
      setMouseCursor(juce::MouseCursor::NoCursor);
      s_lastorigin = pressScreen_ = e.getScreenPosition();
    }
  });
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (juce::Component *target = mouseTarget_.getComponent()) {
      target->mouseDrag(e.getEventRelativeTo(target));
      // The drag may have deleted the child, so the reference is tested again before its cursor is
      // copied to the box.
      if (mouseTarget_) setMouseCursor(mouseTarget_->getMouseCursor());
      return;
    }
    if (!pc_->mouseDrag(e, this)) return;
    if (!relativeDrag_) {
      sendMouseMessage(e, syms().mousedrag, 0.0, 0.0);
      return;
    }
    // Where the event is, not where the pointer is now (the source's position is read live).
    const juce::Point<float> now = e.eventComponent->localPointToGlobal(e.position);
    // Movement is reported in whole screen pixels since the last event. From 100, an event at
    // 103.6 gives 3 and makes 103 the new origin; an event that moves by less than a pixel both
    // ways is not sent.
    const int dx = static_cast<int>(now.x - static_cast<float>(s_lastorigin.x));
    const int dy = static_cast<int>(now.y - static_cast<float>(s_lastorigin.y));
    s_lastorigin = now.toInt();
    if (dx == 0 && dy == 0) return;
    if (method m = my_object_getmethod(box_, syms().mousedragdelta))
      selector_call<void (*)(t_object *, t_object *, t_pt, t_atom_long)>(
          m, box_, pc_->getPatcherView(), t_pt{static_cast<double>(dx), static_cast<double>(dy)},
          modifier_bits(e.mods));
    // Keep the pointer away from the display's edges, so that the drag never ends there.
    if (const juce::Displays::Display *d =
            juce::Desktop::getInstance().getDisplays().getDisplayForPoint(pressScreen_)) {
      const juce::Rectangle<int> area = d->userArea.reduced(10);
      // At 10 pixels from the edge of the display's user area the pointer jumps to the centre. The
      // origin moves with it, or the jump itself would count as movement at the next event.
      if (!area.contains(now.toInt())) {
        juce::Desktop::setMousePosition(area.getCentre());
        s_lastorigin = area.getCentre();
      }
    }
  });
}

void BoxComponent::mouseUp(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (juce::Component *target = mouseTarget_.getComponent()) {
      target->mouseUp(e.getEventRelativeTo(target));
      // Letting go ends the child's claim, and in an unlocked view the contained component stops
      // taking clicks again. The patcher component still hears of the release, but the object does
      // not.
      mouseTarget_ = nullptr;
      if (contained_ && !pc_->getLocked()) contained_->setInterceptsMouseClicks(false, false);
      setMouseCursor(savedCursor_);
      pc_->mouseUp(e, this);
      return;
    }
    const bool relative = relativeDrag_;
    // The drag state and the cursor are restored before the patcher component is asked, since its
    // refusal returns early and the pointer would otherwise stay hidden.
    if (relative) {
      relativeDrag_ = false;
      setMouseCursor(savedCursor_);
    }
    if (!pc_->mouseUp(e, this)) return;
    if (relative) {
      // The pointer reappears where it was pressed, and the object's mouseup carries that same
      // position, as the hidden pointer's own place means nothing to it.
      juce::Desktop::setMousePosition(pressScreen_);
      sendMouseMessage(e.withNewPosition(e.getMouseDownPosition()), syms().mouseup, 0.0, 0.0);
    } else {
      sendMouseMessage(e, syms().mouseup, 0.0, 0.0);
    }
  });
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (pc_->mouseEnter(e, this)) sendMouseMessage(e, syms().mouseenter, 0.0, 0.0);
  });
}
void BoxComponent::mouseMove(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (pc_->mouseMove(e, this)) sendMouseMessage(e, syms().mousemove, 0.0, 0.0);
  });
}
void BoxComponent::mouseExit(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (pc_->mouseExit(e, this)) sendMouseMessage(e, syms().mouseleave, 0.0, 0.0);
  });
}
void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e) {
  jui_callback([&] {
    if (pc_->mouseDoubleClick(e, this)) sendMouseMessage(e, syms().mousedoubleclick, 0.0, 0.0);
  });
}
// A wheel the box's object does not take (none is sent, or the object has no "mousewheel") goes on
// to the view, which scrolls as over empty canvas.
void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  bool taken = false;
  jui_callback([&] {
    if (!pc_->mouseWheelMove(e, wheel.deltaX, wheel.deltaY, this) || !my_object_getmethod(box_, syms().mousewheel))
      return;
    // Set before the message goes out, so that a wheel handed to the object does not scroll the
    // view as well.
    taken = true;
    sendMouseMessage(e, syms().mousewheel, wheel.deltaX, wheel.deltaY);
  });
  if (!taken) juce::Component::mouseWheelMove(e, wheel);
}

bool BoxComponent::hitTest(int x, int y) {
  // The usual JUCE test, which honours the click settings, is skipped in the special mode; the
  // box's own test below applies in both.
  if (!s_specialHitTestMode && !Component::hitTest(x, y)) return false;
  double cx = 0.0, cy = 0.0;
  // The point is relative to this component, so its position is added before the conversion to the
  // canvas.
  pc_->worldToCanvas(getX() + x, getY() + y, cx, cy);
  t_atom_long code = 0, index = 0;
  // A hit needs both a positive answer and a code other than 0. A point inside the component can
  // therefore still miss, for example in the margin, and the click goes to what lies behind.
  return jbox_hittest(reinterpret_cast<t_jbox *>(box_),
                      reinterpret_cast<struct _patcherview *>(pc_->getPatcherView()), t_pt{cx, cy}, &code,
                      &index) != 0 &&
         code != 0;
}

juce::MouseCursor BoxComponent::getMouseCursor() {
  // The box's own cursor is shown where the box can be operated. While it is being arranged the
  // plain arrow is used.
  if (pc_->getLocked() || pc_->getUnlockedInteraction()) return Component::getMouseCursor();
  return juce::MouseCursor::NormalCursor;
}

// ---- Keys and focus -------------------------------------------------------------------------------

bool BoxComponent::keyPressed(const juce::KeyPress &key) {
  bool used = false;
  jui_callback([&] {
    if (!pc_->keyPressed(key, this)) return;
    method m = my_object_getmethod(box_, syms().key);
    if (!m) return;
    // The answer tells JUCE whether the key was used; an unused one is offered to the parent
    // components. An object without a key method uses none.
    used = selector_call<t_atom_long (*)(t_object *, t_object *, t_atom_long, t_atom_long, t_atom_long)>(
               m, box_, pc_->getPatcherView(), static_cast<t_atom_long>(key.getKeyCode()),
               modifier_bits(key.getModifiers()), yol_character_from_juce_keypress(key)) != 0;
  });
  return used;
}

void BoxComponent::focusOfChildComponentChanged(FocusChangeType cause) {
  juce::Component::SafePointer<BoxComponent> self(this);
  jui_callback([&] {
    auto send = [&](t_symbol *s) { call_with_view(box_, s, pc_->getPatcherView()); };
    // Children count, so the focus going to the box's own text editor is not a loss of focus.
    if (hasKeyboardFocus(true)) {
      if (pc_->focusGained(cause, this)) {
        // Remembered so that focuslost is sent just to an object that was told focusgained, even
        // if the patcher component's answer would differ by then.
        focusGainedSent_ = true;
        send(syms().focusgained);
        if (!self) return;  // the box's own answer may have closed the view
        // A text field that does not keep from activating is edited.
        t_object *tf = jbox_get_textfield(box_);
        // A field that is closing its editor is left alone; otherwise focus returning to the box
        // at that moment would start a new edit.
        const TextfieldComponent *field = getTextfieldComponent();
        if (tf && field && !field->isClosing() && !isEditing() && !textfield_get_noactivate(tf))
          beginEdit(nullptr);
      } else {
        invalidateFrame();
        repaint();
      }
      return;
    }
    if (!self) return;
    invalidateFrame();
    repaint();
    if (focusGainedSent_) {
      // Cleared before the message, so that a further focus change caused by the object's answer
      // does not send it twice.
      focusGainedSent_ = false;
      send(syms().focuslost);
    }
  });
}

// ---- Tooltips and the hint window ------------------------------------------------------------------

juce::String BoxComponent::getTooltip() {
  // Hints belong to a locked view. An empty string makes JUCE show no tooltip.
  if (!pc_->getLocked()) return {};
  if (object_attr_getchar(jbox_get_object(box_), syms().hint_disabled)) return {};
  const char *hint = jbox_get_hintstring(box_);
  if (!hint || !*hint) return {};
  return juce::String::fromUTF8(hint);
}

BoxComponent::Annotation BoxComponent::annotationText() {
  Annotation a;
  t_object *object = jbox_get_object(box_);
  const char *annotation = jbox_get_annotation(box_);
  // The box's own annotation comes before the reference text. Its title is the annotation's name
  // if there is one, else the class with the scripting name, as in "slider (volume)", else the
  // object's description.
  if (annotation && *annotation) {
    t_symbol *name = object_attr_getsym(object, syms().annotation_name);
    if (name && name->s_name[0]) {
      a.title = name->s_name;
    } else {
      // Marks a title that was put together here instead of being given with the annotation.
      a.flag = 1;
      t_symbol *varname = jbox_get_varname(box_);
      if (varname && varname->s_name[0]) {
        a.title = std::string(object_classname(object)->s_name) + " (" + varname->s_name + ")";
      } else if (t_symbol *d = object_attr_getsym(object, gensym("description"))) {
        a.title = d->s_name;
      }
    }
    a.title = cut(a.title, kTextMax);
    a.text = cut(annotation, kTextMax);
    return a;
  }
  // A hook that may not be set; the answer is then empty and nothing is shown.
  if (!object_refpage_get_class_info_fromclassname) return a;
  t_symbol *boxclass = object_classname(box_);
  const bool objectBox = boxclass == syms().newobj || boxclass == syms().jbogus;
  // An object box is looked up by the first word of its text, which also works while it is typed.
  // Other boxes are looked up by the class of their object.
  t_symbol *classname = objectBox ? first_word(box_) : object_classname(object);
  if (!classname) return a;
  t_dictionary *info = object_refpage_get_class_info_fromclassname(classname);
  if (!info) return a;
  t_symbol *display = nullptr;
  const char *digest = nullptr;
  dictionary_getsym(info, syms().hv9object, &display);
  dictionary_getstring(info, syms().digest, &digest);
  std::string shown = display ? display->s_name : "";
  // For a patcher the class name says little, so its own description takes its place, or nothing
  // if it has none.
  if (display == syms().jpatcher) {
    t_symbol *d = object_attr_getsym(object, gensym("description"));
    shown = d ? d->s_name : "";
  }
  // The name "gate" with the digest "Pass input" gives "gate (Pass input)"; without a digest the
  // brackets are empty.
  a.title = cut(shown + " (" + (digest ? digest : "") + ")", kTextMax);
  if (objectBox && pc_->getCurrentEditBox() == this) a.text = cut(argument_entries(info), kTextMax);
  // Freed after the title and text have been copied into strings, since digest was read from this
  // dictionary.
  object_free(info);
  return a;
}

void BoxComponent::showAnnotation() {
  const Annotation a = annotationText();
  // With nothing to say the hint window keeps what it shows, and annotationShown_ keeps its value.
  if (a.title.empty() && a.text.empty()) return;
  annotationShown_ = true;
  if (jclue_writetext) jclue_writetext(a.flag, a.title.c_str(), a.text.c_str());
}

void BoxComponent::clearAnnotation() {
  annotationShown_ = false;
  if (jclue_clear) jclue_clear();
}

BoxComponent::EventListener::EventListener(BoxComponent *o) : owner(o) {
  // The second argument includes the children, so the hint window also follows the pointer over
  // the text field or a contained component.
  owner->addMouseListener(this, true);
}
// The listener unhooks itself from its owner, so it must be destroyed while the owner still
// exists.
BoxComponent::EventListener::~EventListener() { owner->removeMouseListener(this); }

void BoxComponent::EventListener::mouseEnter(const juce::MouseEvent &) {
  jui_callback([&] {
    owner->showAnnotation();
    tell_box_listeners(owner->box_, syms().boxmouseenter);
  });
}
void BoxComponent::EventListener::mouseMove(const juce::MouseEvent &) {
  jui_callback([&] { tell_box_listeners(owner->box_, syms().boxmousemove); });
}
void BoxComponent::EventListener::mouseDrag(const juce::MouseEvent &) {}
void BoxComponent::EventListener::mouseExit(const juce::MouseEvent &) {
  jui_callback([&] {
    owner->clearAnnotation();
    tell_box_listeners(owner->box_, syms().boxmouseleave);
  });
}

std::unique_ptr<BoxComponent::MovementWatcher> BoxComponent::MovementWatcher::forBox(BoxComponent *o) {
  // An object without this message gets no watcher, so moving its box costs nothing extra. Callers
  // must be ready for null.
  if (!my_object_getmethod(o->box_, syms().boxscreenrectchanged)) return nullptr;
  return std::make_unique<MovementWatcher>(o);
}

void BoxComponent::MovementWatcher::componentMovedOrResized(bool, bool) {
  t_object *box = owner->box_;
  if (method m = my_object_getmethod(box, syms().boxscreenrectchanged))
    jui_callback(
        [&] { selector_call<void (*)(t_object *, t_object *)>(m, box, owner->pc_->getPatcherView()); });
}
// A change of window can move the box on the screen without moving it in its parent, so it is
// reported as a move.
void BoxComponent::MovementWatcher::componentPeerChanged() { componentMovedOrResized(true, false); }

// ---- Files from the desktop ---------------------------------------------------------------------

bool BoxComponent::isInterestedInFileDrag(const juce::StringArray &files) {
  if (files.isEmpty()) return false;
  method m = my_object_getmethod(box_, syms().candropfiles);
  if (!m) return false;
  std::vector<t_atom> atoms = file_atoms(files);
  // Stays 0 if the object gives no answer, which refuses the files. The answer must be above 0 to
  // accept them.
  t_atom_long answer = 0;
  jui_callback([&] {
    answer = selector_call<t_atom_long (*)(t_object *, t_object *, t_atom_long, t_atom *)>(
        m, box_, pc_->getPatcherView(), static_cast<t_atom_long>(atoms.size()), atoms.data());
  });
  return answer > 0;
}

void BoxComponent::fileDragEnter(const juce::StringArray &, int, int) {
  // paint draws the blue outline while this is set.
  fileDragOver_ = true;
  invalidateFrame();
  repaint();
}

void BoxComponent::fileDragExit(const juce::StringArray &) {
  fileDragOver_ = false;
  invalidateFrame();
  repaint();
}

void BoxComponent::filesDropped(const juce::StringArray &files, int x, int y) {
  juce::Component::SafePointer<BoxComponent> self(this);
  if (!files.isEmpty()) {
    if (method m = my_object_getmethod(box_, syms().dropfiles)) {
      std::vector<t_atom> atoms = file_atoms(files);
      jui_callback([&] {
        // The point is in the component's own coordinates as JUCE gives it, not converted to
        // canvas units as in sendMouseMessage.
        selector_call<void (*)(t_object *, t_object *, t_pt, t_atom_long, t_atom *)>(
            m, box_, pc_->getPatcherView(), t_pt{static_cast<double>(x), static_cast<double>(y)},
            static_cast<t_atom_long>(atoms.size()), atoms.data());
      });
    }
  }
  // JUCE does not report an exit after a drop, so the highlight is taken off here, unless the
  // object's answer has deleted the box.
  if (self) fileDragExit(files);
}
