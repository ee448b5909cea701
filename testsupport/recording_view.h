// A stand-in for a patcher view (class "recordingview", "nobox"), until the patcher view exists:
// it answers what the patcher model asks of a view and records what it is sent.
//
//   yoltest::RecordingView *v = yoltest::RecordingView::make({0, 0, 400, 300});  // visible canvas
//   jpatchercontroller_setpatcherview(controller, &v->ob);
//   ...paste...
//   EXPECT_EQ(v->log->back().message, "scrollviewtoshow");
//   object_free(v);
//
// Attributes: "presentation", "locked", "unlockedinteraction" (chars), "selectedboxes" (object
// atoms; setting it selects exactly those and is logged), "visiblecanvasrect" (4 floats).
// Messages: "getvisiblecanvasrect" (t_rect *), "scrollviewtoshow" (t_rect *, long), "begineditbox"
// (box), and "boxnotify", "linenotify", "patchernotify" (message, object), all logged.
#ifndef YOL_TESTSUPPORT_RECORDING_VIEW_H
#define YOL_TESTSUPPORT_RECORDING_VIEW_H

#include <string>
#include <vector>

#include "yol/ext_mess.h"
#include "yol/ext_object.h"

namespace yoltest {

struct ViewRecord {
  std::string message;
  std::vector<t_object *> objects;  // boxes, cords, the patcher
  std::vector<double> numbers;      // rectangles, flags
};

struct RecordingView {
  t_object ob;
  void *obex;
  char presentation;
  char locked;
  char unlockedinteraction;
  double visible[4];  // x, y, width, height of the visible canvas
  std::vector<t_object *> *selected;
  std::vector<ViewRecord> *log;

  // A new view with that visible canvas rectangle (free it with object_free).
  static RecordingView *make(const double (&visible)[4]);
  // The records of one message, in order.
  std::vector<ViewRecord> of(const std::string &message) const;
};

void recordingview_register();

}  // namespace yoltest

#endif
