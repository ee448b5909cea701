// The pointer over the toolkit: hidden by giving every top-level window no pointer (each keeps the
// pointer it had, to get it back), moved by the mouse utilities.
#include "pointer_ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "yol/ext_retired.h"
#include "yol/jgraphics_utils.h"

namespace yolui {

namespace {

struct Hidden {
  juce::Component::SafePointer<juce::Component> window;
  juce::MouseCursor cursor;
};
std::vector<Hidden> &hidden() {
  static std::vector<Hidden> h;
  return h;
}

void move(t_atom_long h, t_atom_long v) { jmouse_setposition_global(h, v); }

}  // namespace

void pointer_hide() {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i) {
    juce::TopLevelWindow *w = juce::TopLevelWindow::getTopLevelWindow(i);
    hidden().push_back({w, w->getMouseCursor()});
    w->setMouseCursor(juce::MouseCursor::NoCursor);
  }
  juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void pointer_show() {
  for (Hidden &h : hidden())
    if (h.window) h.window->setMouseCursor(h.cursor);
  hidden().clear();
  juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void install_pointer() {
  static const t_yolapp_pointerhooks hooks = {pointer_hide, pointer_show, move};
  yolapp_setpointerhooks(&hooks);
}

}  // namespace yolui
