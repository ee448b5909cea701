// A recording stand-in for the patcher view object, for the tests of the patcher component and its
// parts: a "nobox" object of a class of its own ("standinpatcherview", beside the real
// "patcherview") that owns a real patcher component over its patcher, answers what the component
// asks of its view, hands the patcher's "boxnotify", "linenotify" and "patchernotify" (and so every
// redraw) to the component, and records the messages the component sends it. Unlike the real view,
// a test can unlock it and change its lock at any time.
//
//   yoltest::StandinView *v = yoltest::StandinView::make(patcher, 300, 200);  // locked, as patchers are
//   v->setLocked(false);                         // the component is told, as a view would tell it
//   juce::Image image = v->render();             // the component painted
//   juce::Point<int> p = v->at(50, 20);           // where canvas (50, 20) is in the image
//   EXPECT_EQ(v->of("resizenotify").size(), 1u);
//   object_free(v);                              // before its patcher
//
// Attributes: "locked" (read-only to the generic setter, as in the real view), "presentation" (the
// component is told), "unlockedinteraction", "grid" (a change repaints), "gridsnap" (chars),
// "minimumviewspan" (4 floats; the bounds are updated), "visiblecanvasrect" (4 floats: the canvas
// rectangle the viewport shows), "zoomfactor" (the component's; setting it zooms), "jgraphics" (the
// drawing context of the paint in progress), "nextview" (the next of the patcher's views), "patcher"
// (its patcher, null once the patcher is gone), "selectedboxes" and "selectedlines" (the
// component's selections as object atoms; setting them selects). Messages
// answered: "patchercomponent" (component out), "getvisiblecanvasrect" (rectangle out),
// "canvastoscreen", "screentocanvas", "boxcomponent" (box, component out), and the box layer messages
// "getboxlayer", "invalidateboxlayer", "invalidateallboxlayers", "removeboxlayer". Recorded: "resizenotify",
// "updatelookandfeel", "help", "updatecommand", "finddoneclicked", "updatefind", "scrollviewtoshow"
// (rectangle, flag), "begineditbox" (box), "keycommand" (a patcher key command's message: the count,
// the canvas x and y, then the arguments as numbers), and the notifications (as "boxnotify <selector>"
// with the box and so on). Recorded as typed messages, with their objects, numbers and symbols:
// "insertboxtext" (box, text), "endeditbox", "sendboxmsg" (box), "seteditboxcaretposition" (index),
// "seteditboxhighlightedregion" (start, length), and the editing commands' "inspector",
// "nameinspector" (boxes), the inspector button's "objectlist" (box), "applyboxprototype" (box, name), "saveboxprototype" (box),
// "listboxprototype" and "boxcontextitems" (box, menu, command).
//
// When the patcher goes ("patchernotify" "free") the view deletes its component and forgets the
// patcher; the object itself is freed by whoever made it.
#ifndef YOL_TESTSUPPORT_PATCHERVIEW_STANDIN_H
#define YOL_TESTSUPPORT_PATCHERVIEW_STANDIN_H

#include <functional>
#include <string>
#include <vector>

#include "yol/jpatcher_component.h"

namespace yoltest {

struct ViewMessage {
  std::string message;
  std::vector<t_object *> objects;  // boxes, cords
  std::vector<double> numbers;      // rectangles, flags
  std::string text;                 // the symbols of a typed message
};

struct StandinView {
  t_object ob;
  void *obex;
  t_object *patcher;
  t_object *jgraphics;
  char locked;
  char presentation;
  char unlockedinteraction;
  char grid;
  char gridsnap;
  double minimumviewspan[4];
  PatcherComponent *component;
  std::vector<ViewMessage> *log;
  // Run after each message is recorded, with its name (a test makes a message do something).
  std::function<void(const std::string &)> *onMessage;

  // A new view of the patcher, linked into its view list, with a component of that size whose
  // scroll bars are hidden. Locked as the patcher is (patchers are made locked).
  static StandinView *make(t_object *patcher, int width = 300, int height = 200);

  // What the real view never does: changes the lock and tells the component.
  void setLocked(bool flag);
  // Sets "presentation" through the attribute, as the component's own setPresentation does.
  void setPresentation(bool flag);

  // The component painted into a new image of its size.
  juce::Image render();
  // Where a canvas point is in the component's pixels (and so in the rendered image).
  juce::Point<int> at(double x, double y);
  // The records of one message, in order.
  std::vector<ViewMessage> of(const std::string &message) const;
};

// Registers the stand-in's class in "nobox" (once). make() calls it.
void standinview_register();
// The stand-in's class, registered when it was not (a test adds the methods it needs to it).
t_class *standinview_class();

}  // namespace yoltest

#endif
