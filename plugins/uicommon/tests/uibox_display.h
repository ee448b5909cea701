// What the display tests of the user-interface plug-ins share (uibox_display.cpp, built into every
// *_display_test): the toolkit run for a while, where a canvas point of a patcher component is in
// its window, and a window's pixel as the X server holds it.
#ifndef UIBOX_TESTS_UIBOX_DISPLAY_H
#define UIBOX_TESTS_UIBOX_DISPLAY_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/jpatcher_component.h"

namespace uiboxtest {

// Runs the toolkit's message loop for ms milliseconds.
void settle(int ms = 50);
// Where the canvas point (x, y) of the component is in its window.
juce::Point<int> in_window(PatcherComponent *c, double x, double y);
// The window's pixel at p (the test command's display is 24-bit true colour).
juce::Colour window_pixel(juce::ComponentPeer *peer, juce::Point<int> p);

}  // namespace uiboxtest

#endif
