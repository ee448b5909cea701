// Services over the toolkit's desktop for the patcher views' windows: hiding every temporary
// window at once (tooltips, bubbles), and the process-wide active-window lock, under which a window
// brought forward takes neither activation nor keyboard focus. Main thread only.
#ifndef YOL_JDESKTOP_H
#define YOL_JDESKTOP_H

#include <juce_gui_basics/juce_gui_basics.h>

struct DesktopServices {
  // Hides every desktop window whose window was made with the toolkit's temporary style; they are
  // neither deleted nor taken off the desktop.
  static void removeTemporaryWindows();
  static void setActiveWindowLocked(bool locked);
  static bool getActiveWindowLocked();
  // Brings a desktop window to the front; with activation asked for, it becomes the active window
  // and takes the keyboard focus, unless the lock is on.
  static void toFront(juce::Component &window, bool activate);
  // Moves the keyboard focus to the component, unless the lock is on.
  static void grabKeyboardFocus(juce::Component &component);
};

#endif
