// The grow box and the old editor's drawing port over juce::Graphics.
#include "oldwindow_ui.h"

namespace yolui {

namespace {

juce::Rectangle<int> area(const t_oldrect &r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

juce::Graphics &graphics(t_oldport *p) { return *static_cast<juce::Graphics *>(p->ctx); }
juce::Font font(const t_oldport *p) { return juce::Font(static_cast<float>(p->size > 0 ? p->size : 12)); }
juce::String text_of(const char *text, t_atom_long length) {
  return juce::String::fromUTF8(text, static_cast<int>(length));
}

void port_fontinfo(t_oldport *p, t_oldfontinfo *info) {
  const juce::Font f = font(p);
  info->ascent = static_cast<t_int16>(std::ceil(f.getAscent()));
  info->descent = static_cast<t_int16>(std::ceil(f.getDescent()));
  info->widmax = static_cast<t_int16>(f.getStringWidth("W"));
  info->leading = 0;
}
t_int16 port_textwidth(t_oldport *p, const char *text, t_atom_long length) {
  return static_cast<t_int16>(font(p).getStringWidth(text_of(text, length)));
}
void port_drawtext(t_oldport *p, const char *text, t_atom_long length) {
  juce::Graphics &g = graphics(p);
  g.setFont(font(p));
  g.setColour(juce::Colours::black);
  g.drawSingleLineText(text_of(text, length), p->penh, p->penv);
}
const t_oldport_ops kPortOps = {port_fontinfo, port_textwidth, port_drawtext};

void paint(void *target, const t_oldrect *clip) {
  paint_growicon(*static_cast<juce::Graphics *>(target), *clip);
}

}  // namespace

void paint_growicon(juce::Graphics &g, const t_oldrect &clip) {
  const juce::Rectangle<int> box = area(clip);
  juce::Graphics::ScopedSaveState state(g);
  g.reduceClipRegion(box);
  g.setColour(juce::Colour(0xffe8e8e8));
  g.fillRect(box);
  g.setColour(juce::Colour(0xff808080));
  const float right = static_cast<float>(box.getRight()), bottom = static_cast<float>(box.getBottom());
  for (float d = 3.0f; d <= 11.0f; d += 4.0f)
    g.drawLine(right - d, bottom - 1.0f, right - 1.0f, bottom - d, 1.0f);
}

void install_oldwindows() { oldwindow_setgrowpainter(paint); }

void oldport_open(t_oldport *port, juce::Graphics &g) {
  port->ops = &kPortOps;
  port->ctx = &g;
  port->penh = 0;
  port->penv = 0;
}

}  // namespace yolui
