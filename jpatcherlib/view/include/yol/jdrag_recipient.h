// A toolkit component that takes drops of drag objects (yol/jdrag.h): it hands the drag to its
// receiver object (a box or a patcher), which offers drop actions when asked ("acceptsdrag") and is
// told of the drag entering, moving, leaving and being dropped ("dragenter", "dragmove",
// "dragexit", "dragdrop": drag, reference, source component, and the point relative to the
// recipient component). While the drag moves over it the hint window says what a drop would do.
//
// Each event first finds the drag its description names; a description that names no live drag is
// of no interest. The receiver is asked for once and kept, the reference on every event.
#ifndef YOL_JDRAG_RECIPIENT_H
#define YOL_JDRAG_RECIPIENT_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "yol/jdrag.h"

class DragRecipient : public juce::DragAndDropTarget {
 public:
  ~DragRecipient() override = default;

  // Only a receiver with an "acceptsdrag" method is interested: its actions are cleared first, and
  // a nonzero answer accepts.
  bool isInterestedInDragSource(const SourceDetails &details) override;
  void itemDragEnter(const SourceDetails &details) override;
  // "dragmove", then the hint window: "Drag <role> to <target>" and what the drop would do.
  void itemDragMove(const SourceDetails &details) override;
  // "dragexit"; the hint window is cleared.
  void itemDragExit(const SourceDetails &details) override;
  // With a recipient component, the drop's screen point goes to the drag first; then "dragdrop".
  void itemDropped(const SourceDetails &details) override;

  virtual t_object *getDragReceiver() = 0;
  // An extra object passed along (the view, for boxes and patchers).
  virtual t_object *getDragReference() = 0;
  // The component whose position turns drop points into screen points.
  void setRecipientComponent(juce::Component *component) { recipient_ = component; }

  // The hint for a drag over a receiver: the title "Drag <role> to <target>" (the role is the first
  // item's "dragrole", "item" without one; the target "patcher" for a patcher, the object's class
  // for an object box, else the receiver's class) and the description of the action a drop would
  // apply, or the note that a menu will appear.
  static void hintFor(t_jdrag *drag, t_object *receiver, bool option, std::string &title, std::string &text);

 private:
  // The drag the description names and the receiver; false when either is missing.
  bool take(const SourceDetails &details, t_jdrag *&drag, t_object *&receiver);
  // The receiver's message with (drag, reference, source component, x, y).
  void sendAt(t_object *receiver, t_symbol *selector, t_jdrag *drag, const SourceDetails &details);

  t_object *receiver_ = nullptr;
  bool receiverFetched_ = false;
  juce::Component::SafePointer<juce::Component> recipient_;
};

#endif
