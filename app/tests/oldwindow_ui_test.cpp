// Old windows over the toolkit, painted into images: the grow box stays within its corner, and the
// old editor's printing draws its lines and tab stops where the port's pen puts them.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "oldwindow_ui.h"

namespace {

// Whether any pixel of the area differs from white.
bool inked(const juce::Image &im, juce::Rectangle<int> r) {
  for (int y = r.getY(); y < r.getBottom(); ++y)
    for (int x = r.getX(); x < r.getRight(); ++x)
      if (im.getPixelAt(x, y).getARGB() != 0xffffffff) return true;
  return false;
}

void save(const juce::Image &im, const char *name) {
  juce::PNGImageFormat png;
  juce::FileOutputStream out(juce::File::getCurrentWorkingDirectory().getChildFile(name));
  if (out.openedOk()) {
    out.setPosition(0);
    out.truncate();
    png.writeImageToStream(im, out);
  }
}

TEST(OldWindowUi, TheGrowBoxPaintsItsCornerOnly) {
  juce::Image im(juce::Image::ARGB, 400, 300, true);
  {
    juce::Graphics g(im);
    g.fillAll(juce::Colours::white);
    yolui::install_oldwindows();
    t_oldwindow w = {{0, 0, 300, 400}, &g, nullptr};
    MyDrawGrowIcon(&w, 1);
    oldwindow_setgrowpainter(nullptr);
  }
  save(im, "oldwindow_growbox.png");
  EXPECT_TRUE(inked(im, {386, 286, 14, 14}));
  EXPECT_FALSE(inked(im, {0, 0, 400, 286}));
  EXPECT_FALSE(inked(im, {0, 286, 386, 14}));
  EXPECT_NE(im.getPixelAt(396, 296), im.getPixelAt(387, 287));  // ridges on the ground
}

TEST(OldWindowUi, PrintingDrawsLinesAtThePen) {
  juce::Image im(juce::Image::ARGB, 300, 120, true);
  juce::Graphics g(im);
  g.fillAll(juce::Colours::white);
  t_oldport port = {};
  port.size = 12;
  yolui::oldport_open(&port, g);
  oldport_setcurrent(&port);
  const char text[] = "abc\tx\rsecond line";
  const t_oldeditor ed = {text, static_cast<t_atom_long>(sizeof text - 1)};
  const t_oldrect page = {0, 0, 120, 300};
  const t_oldport edport = {nullptr, nullptr, 0, 12, 0, 0};
  t_int16 n = 1;
  ed_doprint(&ed, &page, &n, &edport);
  oldport_setcurrent(nullptr);
  save(im, "oldprint_page.png");
  EXPECT_EQ(n, -1);
  t_oldfontinfo info = {};
  port.ops->fontinfo(&port, &info);
  const int lh = info.ascent + info.descent + info.leading;
  const int tab = port.ops->textwidth(&port, "mmmm", 4);
  const int abc = port.ops->textwidth(&port, "abc", 3);
  ASSERT_GT(tab, abc + 4);
  EXPECT_TRUE(inked(im, {20, 0, abc, lh + 2}));                       // "abc" from 20
  EXPECT_FALSE(inked(im, {20 + abc + 2, 0, tab - abc - 4, lh + 2}));  // then nothing up to the stop
  EXPECT_TRUE(inked(im, {20 + tab, 0, 10, lh + 2}));                  // "x" at the stop
  EXPECT_TRUE(inked(im, {20, lh + 2, 60, lh}));                       // the second line below
  EXPECT_FALSE(inked(im, {0, 0, 19, 120}));                           // the margin
}

}  // namespace
