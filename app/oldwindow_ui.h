// Old windows and their printing over the toolkit's graphics: the grow box painted into a
// juce::Graphics, and a drawing port whose text goes into one.
#ifndef YOL_APP_OLDWINDOW_UI_H
#define YOL_APP_OLDWINDOW_UI_H

#include <juce_graphics/juce_graphics.h>

#include "yol/ext_oldprint.h"

namespace yolui {

// The grow box: three ridges in the corner of the clip, on a light ground.
void paint_growicon(juce::Graphics &g, const t_oldrect &clip);
// Installs it as the kernel's grow-box painter (a window's target is then a juce::Graphics).
void install_oldwindows();
// Makes port draw into g with the toolkit's default typeface (the font number is not mapped): its
// pen at (0, 0), its font and size kept.
void oldport_open(t_oldport *port, juce::Graphics &g);

}  // namespace yolui

#endif
