// The native glyph arrangement: lines kept whole with the right edges of their characters, cut,
// wrapped, split and moved without measuring again; or, in fallback mode, the toolkit's own
// arrangement.
#include "yol/juce_glypharrangement.h"

#include <algorithm>
#include <cstdint>

#include "yol/juce_nativetext.h"

namespace yol {
namespace {

constexpr juce::juce_wchar kCR = 13, kLF = 10;

bool is_break(juce::juce_wchar c) { return c == kCR || c == kLF; }

// The text less its run of carriage returns and line feeds at the end.
juce::String without_line_ends(const juce::String &text) {
  auto end = text.getCharPointer().findTerminatingNull();
  const auto begin = text.getCharPointer();
  // Walking back character by character stops at the first one that is no line break, so breaks
  // inside the text survive: "a\n\nb\r\n" becomes "a\n\nb". Text made of breaks alone comes out
  // empty.
  while (end != begin) {
    auto before = end;
    --before;
    if (!is_break(*before)) break;
    end = before;
  }
  return juce::String(begin, end);
}

// Horizontal placement of a line of width w in a line width of maxw from x: the first flag set of
// left, horizontally justified (not spread here), centred and right wins.
float aligned_x(juce::Justification j, float x, float maxw, float w) {
  const int f = j.getFlags();
  if (f & juce::Justification::left) return x;
  if (f & juce::Justification::horizontallyJustified) return x;
  // With x 10, maxw 100 and w 40 a centred line starts at 40 and a right-aligned one at 70. A line
  // wider than maxw makes the difference negative, so it starts to the left of x.
  if (f & juce::Justification::horizontallyCentred) return x + (maxw - w) * 0.5f;
  if (f & juce::Justification::right) return x + maxw - w;
  return x;
}

}  // namespace

// ---- Lines ---------------------------------------------------------------------------------------------

NativeGlyphArrangementLine::NativeGlyphArrangementLine(const juce::Font &f, const juce::String &t, float lx,
                                                       float ly)
    : text(without_line_ends(t)), font(f), x(lx), y(ly) {
  numChars = text.length();
  if (numChars > 0) {
    // One edge for each character, measured from the start of the line and not from the canvas:
    // the glyph queries add x. That is why a line can be moved by changing x alone. An empty line
    // has no array at all.
    charRightEdges.reset(new float[static_cast<size_t>(numChars)]());
    juce_getStringCharacterWidths(font, text, charRightEdges.get());
  }
}

// Measures nothing and holds no characters yet; splitLine fills it with text and edges that were
// measured already.
NativeGlyphArrangementLine::NativeGlyphArrangementLine(const juce::Font &f, float ly) : font(f), y(ly) {}

NativeGlyphArrangementLine::NativeGlyphArrangementLine(const NativeGlyphArrangementLine &o)
    : text(o.text), numChars(o.numChars), font(o.font), x(o.x), y(o.y) {
  // Copies numChars edges and no more, since the source's array may be longer than its text after
  // a split or a trim. The copy has an array of its own, so cutting one line leaves the other
  // alone.
  if (numChars > 0) {
    charRightEdges.reset(new float[static_cast<size_t>(numChars)]);
    std::copy(o.charRightEdges.get(), o.charRightEdges.get() + numChars, charRightEdges.get());
  }
}

// Drops breaks at the end by lowering numChars first and cutting the text to match. The edge array
// keeps its length, so only its first numChars entries have a meaning; it is freed when nothing
// remains.
void NativeGlyphArrangementLine::trimLineEnds() {
  while (numChars > 0 && is_break(text[numChars - 1])) --numChars;
  if (numChars < text.length()) text = text.substring(0, numChars);
  if (numChars == 0) charRightEdges.reset();
}

// Cuts the line after character k: this line keeps 0 to k, and a new line, which the caller must
// own, takes the rest. It returns null when k is numChars or more. With k at numChars - 1 the
// result is an empty line, not null; with -1 or less everything moves to the new line.
NativeGlyphArrangementLine *NativeGlyphArrangementLine::splitLine(int k) {
  if (k >= numChars) return nullptr;
  if (k < -1) k = -1;
  auto *n = new NativeGlyphArrangementLine(font, y);
  // The new line starts where the cut falls, so its characters stay in place on the canvas. With
  // edges 10, 20, 30, 40 and k 1, base is 20, the new x is x + 20 and the new edges are 10 and 20.
  const float base = getRightEdge(k);
  n->x = x + base;
  n->text = text.substring(k + 1);
  n->numChars = numChars - (k + 1);
  n->trimLineEnds();
  // The edges are copied before this line is shortened below, because a cut at -1 frees the array
  // they are read from.
  if (n->numChars > 0) {
    n->charRightEdges.reset(new float[static_cast<size_t>(n->numChars)]);
    for (int j = 0; j < n->numChars; ++j) n->charRightEdges[j] = charRightEdges[k + 1 + j] - base;
  }
  numChars = k + 1;
  text = text.substring(0, numChars);
  if (numChars == 0) charRightEdges.reset();
  return n;
}

// ---- The arrangement ------------------------------------------------------------------------------------

NativeGlyphArrangement::NativeGlyphArrangement(bool forceFallback) {
  // The mode is settled here for the object's life: a set fallback holds everything and lines
  // stays empty, otherwise lines holds everything. The other methods choose their path by testing
  // fallback.
  if (forceFallback || !getNativeTextRendering())
    fallback = std::make_unique<juce::GlyphArrangement>();
  else
    lines.reserve(8);
}

// Native mode needs the global setting and a renderer that draws to an image. That image must be
// RGB, which has no alpha channel, unless native text on transparent images is enabled too.
// Without an image the fallback is used.
NativeGlyphArrangement::NativeGlyphArrangement(juce::Graphics &g) {
  bool native = false;
  if (getNativeTextRendering())
    if (const juce::Image *image = getRendererImage(g))
      native = image->getFormat() == juce::Image::RGB || getEnableNativeTextRenderingToTransparentImages();
  if (native)
    lines.reserve(8);
  else
    fallback = std::make_unique<juce::GlyphArrangement>();
}

// The copy takes over the mode of the source, whatever the current setting says, and clones each
// line, so the two arrangements share no line objects.
NativeGlyphArrangement::NativeGlyphArrangement(const NativeGlyphArrangement &other) {
  if (other.fallback) {
    fallback = std::make_unique<juce::GlyphArrangement>();
    fallback->addGlyphArrangement(*other.fallback);
    return;
  }
  lines.reserve(std::max<size_t>(8, other.lines.size()));
  for (const auto &l : other.lines) lines.push_back(std::make_unique<NativeGlyphArrangementLine>(*l));
}

NativeGlyphArrangement::~NativeGlyphArrangement() {
  fallback.reset();
  lines.clear();
}

// Takes ownership of the line. Pointers to lines stay valid when the vector grows, because only
// the owning pointers move; addJustifiedText relies on this.
void NativeGlyphArrangement::appendLine(NativeGlyphArrangementLine *line) { lines.emplace_back(line); }

void NativeGlyphArrangement::clear() {
  if (fallback)
    fallback->clear();
  else
    lines.clear();
}

void NativeGlyphArrangement::addLineOfText(const juce::Font &font, const juce::String &text, float x,
                                           float y) {
  if (fallback) {
    fallback->addLineOfText(font, text, x, y);
    return;
  }
  // Breaks inside the text do not start a new line here; only addJustifiedText splits at them.
  appendLine(new NativeGlyphArrangementLine(font, text, x, y));
}

void NativeGlyphArrangement::addCurtailedLineOfText(const juce::Font &font, const juce::String &text, float x,
                                                    float y, float maximumWidth, bool useEllipsis) {
  if (fallback) {
    fallback->addCurtailedLineOfText(font, text, x, y, maximumWidth, useEllipsis);
    return;
  }
  auto line = std::make_unique<NativeGlyphArrangementLine>(font, text, x, y);
  if (line->numChars == 0 || maximumWidth >= line->getWidth()) {
    lines.push_back(std::move(line));
    return;
  }
  // The search starts at the last but one character, since the full width is already known to be
  // too much. It ends on the last character whose right edge fits.
  int i = line->numChars - 2;
  while (i >= 0 && line->charRightEdges[i] > maximumWidth) --i;
  if (i < 0) {  // not even the first character fits: the whole text stays
    lines.push_back(std::move(line));
    return;
  }
  // With the ellipsis one more character gives way to the dots, unless it is the only one that
  // fits. Edges 10, 20, 30, 40 and a maximum of 25 give i = 1: "abcd" becomes "a..." with the
  // ellipsis and "ab" without.
  const int keep = useEllipsis && i > 0 ? i : i + 1;
  juce::String cut = line->text.substring(0, keep);
  if (useEllipsis) cut += "...";
  appendLine(new NativeGlyphArrangementLine(font, cut, x, y));
}

void NativeGlyphArrangement::addJustifiedText(const juce::Font &font, const juce::String &text, float x,
                                              float y, float maximumLineWidth,
                                              juce::Justification justification) {
  if (fallback) {
    fallback->addJustifiedText(font, text, x, y, maximumLineWidth, justification);
    return;
  }
  // The whole text is measured once as a single line. Each pass then cuts the current line at its
  // first break or overflow and goes on with the remainder, whose edges splitLine derives from the
  // first measurement.
  auto *line = new NativeGlyphArrangementLine(font, text, x, y);
  appendLine(line);
  for (;;) {
    // The break: the index of the last character that stays on the line, or none.
    int p = -2;
    const int n = line->numChars;
    if (n > 0) {
      const juce::String &t = line->text;
      auto c = t.getCharPointer();
      const juce::juce_wchar first = *c;
      if (is_break(first)) {
        // A break at the very start leaves an empty line behind, which keeps its height in the
        // layout. CR followed by LF counts as one break, so both go with this line.
        p = first == kCR && n > 1 && c[1] == kLF ? 1 : 0;
      } else {
        // The last whitespace seen, as a place to wrap. The scan starts at the second character,
        // so the first stays on the line even if it is too wide; each cut thus takes at least one
        // character and the loop ends.
        int w = -1;
        ++c;
        for (int i = 1; i < n; ++i) {
          const juce::juce_wchar ch = c.getAndAdvance();
          if (juce::CharacterFunctions::isWhitespace(ch)) w = i;
          if (is_break(ch)) {
            p = ch == kCR && i + 1 < n && *c == kLF ? i + 1 : i;
            break;
          }
          if (line->charRightEdges[i] > maximumLineWidth) {
            // Wraps after the last whitespace, which stays on this line, or else just before the
            // character that overflows. "ab cd" with edges 10, 20, 25, 35, 45 and a maximum of 30
            // overflows at i = 3 with w = 2, giving "ab " and "cd".
            p = w > 0 ? w : i - 1;
            break;
          }
        }
      }
    }
    NativeGlyphArrangementLine *next = p >= 0 ? line->splitLine(p) : nullptr;
    if (next) {
      // splitLine placed the remainder at the cut on the same baseline; it goes back to the left
      // margin and one font height down.
      next->x = x;
      next->y = line->y + line->font.getHeight();
    }
    // The break characters must go before the line is aligned, or they would count in its width.
    // Whitespace left by a wrap does count.
    line->trimLineEnds();
    line->x = aligned_x(justification, x, maximumLineWidth, line->getWidth());
    if (!next) break;
    appendLine(next);
    line = next;
  }
}

void NativeGlyphArrangement::addFittedText(const juce::Font &font, const juce::String &text, float x, float y,
                                           float width, float height, juce::Justification justification,
                                           int maximumLines, float minimumHorizontalScale) {
  if (fallback) {
    fallback->addFittedText(font, text, x, y, width, height, justification, maximumLines,
                            minimumHorizontalScale);
    return;
  }
  if (maximumLines == 1)
    addCurtailedLineOfText(font, text, x, y, width, true);
  else
    addJustifiedText(font, text, x, y, width, justification);
  // The lines are already aligned horizontally, so the block is moved only when a vertical flag
  // asks for it.
  if (justification.getOnlyVerticalFlags() != 0) justifyGlyphs(x, y, width, height, justification);
}

// Moves all lines by one common offset, so their positions relative to each other stay as they
// were. The box is that of the whole arrangement, including lines added by earlier calls.
void NativeGlyphArrangement::justifyGlyphs(float x, float y, float width, float height,
                                           juce::Justification justification) {
  if (fallback) {
    fallback->justifyGlyphs(0, fallback->getNumGlyphs(), x, y, width, height, justification);
    return;
  }
  if (lines.empty()) return;
  float left, top, right, bottom;
  getBoundingBox(left, top, right, bottom);
  const int f = justification.getFlags();
  float dx, dy;
  // Here right is tested before centred, and left is what remains. A box from 10 to 50 in a width
  // of 100 from x 0 moves by 50 for right, by 20 for centred and by -10 for left.
  if (f & juce::Justification::right)
    dx = (x + width) - right;
  else if (f & juce::Justification::horizontallyCentred)
    dx = x + (width - (right - left)) * 0.5f - left;
  else if (f & juce::Justification::horizontallyJustified)
    dx = 0.f;
  else
    dx = x - left;
  // Without top or bottom the block is centred vertically, also when no vertical flag is set.
  if (f & juce::Justification::top)
    dy = y - top;
  else if (f & juce::Justification::bottom)
    dy = (y + height) - bottom;
  else
    dy = y + (height - (bottom - top)) * 0.5f - top;
  for (auto &l : lines) {
    l->x += dx;
    l->y += dy;
  }
}

void NativeGlyphArrangement::getBoundingBox(float &left, float &top, float &right, float &bottom) const {
  left = top = right = bottom = 0.f;
  if (fallback) {
    const juce::Rectangle<float> r = fallback->getBoundingBox(0, -1, true);
    left = r.getX();
    top = r.getY();
    right = r.getRight();
    bottom = r.getBottom();
    return;
  }
  bool first = true;
  for (const auto &l : lines) {
    const float lt = l->y - l->font.getAscent(), lb = l->y + l->font.getDescent(), lr = l->x + l->getWidth();
    // The first line sets the box outright; merging it with the initial zeros would pull the
    // origin into the result. Lines without characters count too, and an arrangement without lines
    // gives all zeros.
    if (first) {
      left = l->x;
      top = lt;
      right = lr;
      bottom = lb;
      first = false;
      continue;
    }
    left = std::min(left, l->x);
    top = std::min(top, lt);
    right = std::max(right, lr);
    bottom = std::max(bottom, lb);
  }
}

// Natively a glyph is one character kept in a line. Breaks removed while wrapping are not counted,
// so an index may differ from the position in the text that was added.
int NativeGlyphArrangement::getNumGlyphs() const {
  if (fallback) return fallback->getNumGlyphs();
  int n = 0;
  for (const auto &l : lines) n += l->numChars;
  return n;
}

NativeGlyphArrangementLine *NativeGlyphArrangement::getLineWithGlyphIndex(int index,
                                                                          int &lineStartIndex) const {
  lineStartIndex = 0;
  if (fallback || index < 0) return nullptr;
  int start = 0;
  for (const auto &l : lines) {
    // Lines without characters can never match and are passed over. With lines of 3, 0 and 4
    // characters, index 3 finds the third line and lineStartIndex 3.
    if (start + l->numChars > index) {
      lineStartIndex = start;
      return l.get();
    }
    start += l->numChars;
  }
  return nullptr;
}

// Glyph queries: an index no glyph has answers 0 (the character 0) rather than reading past the
// lines.
juce::juce_wchar NativeGlyphArrangement::getGlyphCharacter(int index) const {
  if (fallback)
    return index >= 0 && index < fallback->getNumGlyphs() ? fallback->getGlyph(index).getCharacter() : 0;
  int start = 0;
  const NativeGlyphArrangementLine *l = getLineWithGlyphIndex(index, start);
  return l ? l->text[index - start] : 0;
}

float NativeGlyphArrangement::getGlyphLeft(int index) const {
  if (fallback)
    return index >= 0 && index < fallback->getNumGlyphs() ? fallback->getGlyph(index).getLeft() : 0.f;
  int start = 0;
  const NativeGlyphArrangementLine *l = getLineWithGlyphIndex(index, start);
  // A character's left edge is the right edge of the one before it. For the first in a line this
  // asks for edge -1, which has to mean the start of the line.
  return l ? l->x + l->getRightEdge(index - start - 1) : 0.f;
}

float NativeGlyphArrangement::getGlyphRight(int index) const {
  if (fallback)
    return index >= 0 && index < fallback->getNumGlyphs() ? fallback->getGlyph(index).getRight() : 0.f;
  int start = 0;
  const NativeGlyphArrangementLine *l = getLineWithGlyphIndex(index, start);
  return l ? l->x + l->getRightEdge(index - start) : 0.f;
}

float NativeGlyphArrangement::getGlyphTop(int index) const {
  if (fallback)
    return index >= 0 && index < fallback->getNumGlyphs() ? fallback->getGlyph(index).getTop() : 0.f;
  int start = 0;
  const NativeGlyphArrangementLine *l = getLineWithGlyphIndex(index, start);
  return l ? l->y - l->font.getAscent() : 0.f;
}

float NativeGlyphArrangement::getGlyphBottom(int index) const {
  if (fallback) {
    if (index < 0 || index >= fallback->getNumGlyphs()) return 0.f;
    const juce::PositionedGlyph &g = fallback->getGlyph(index);
    return g.getTop() + g.getBounds().getHeight();
  }
  int start = 0;
  const NativeGlyphArrangementLine *l = getLineWithGlyphIndex(index, start);
  return l ? l->y + l->font.getDescent() : 0.f;
}

float NativeGlyphArrangement::getGlyphBaselineY(int index) const {
  if (fallback)
    return index >= 0 && index < fallback->getNumGlyphs() ? fallback->getGlyph(index).getBaselineY() : 0.f;
  int start = 0;
  const NativeGlyphArrangementLine *l = getLineWithGlyphIndex(index, start);
  return l ? l->y : 0.f;
}

void NativeGlyphArrangement::getGlyphBox(int index, float &left, float &top, float &right,
                                         float &bottom) const {
  left = getGlyphLeft(index);
  top = getGlyphTop(index);
  right = getGlyphRight(index);
  bottom = getGlyphBottom(index);
}

int NativeGlyphArrangement::getNumLinesWithDifferentBaselines() const {
  float previous = -100000000.f;
  int count = 0;
  auto see = [&](float baseline) {
    // Counts changes from one baseline to the next, not distinct values: 10, 20, 10 gives 3.
    // Neighbouring lines on the same baseline, such as the parts left by removeRangeOfGlyphs,
    // count once.
    if (baseline != previous) {
      ++count;
      previous = baseline;
    }
  };
  if (fallback) {
    for (const juce::PositionedGlyph &g : *fallback) see(g.getBaselineY());
  } else {
    for (const auto &l : lines) see(l->y);
  }
  return count;
}

// Removes characters without closing the gap: what follows keeps its place on the canvas. A
// negative count means up to the end, and a start that no glyph has changes nothing natively.
void NativeGlyphArrangement::removeRangeOfGlyphs(int start, int count) {
  if (fallback) {
    fallback->removeRangeOfGlyphs(start, count);
    return;
  }
  const int total = getNumGlyphs();
  if (count < 0) count = total - start;
  if (count <= 0) return;
  if (start == 0 && count == total) {
    clear();
    return;
  }
  int sf = 0, sg = 0;
  NativeGlyphArrangementLine *f = getLineWithGlyphIndex(start, sf);
  if (!f) return;
  // Summed in 64 bits and capped, as start plus a very large count would overflow an int.
  const auto last =
      static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(start) + count - 1, INT32_MAX));
  NativeGlyphArrangementLine *g = getLineWithGlyphIndex(last, sg);
  if (!g) {  // the range runs past the end: to the end of the last line
    g = lines.back().get();
    sg = total - g->numChars;
  }
  size_t fi = 0, gi = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].get() == f) fi = i;
    if (lines[i].get() == g) gi = i;
  }
  // Lines strictly between the two ends go whole. After this g sits directly behind f, which the
  // code below relies on when it uses fi + 1.
  if (gi > fi + 1)
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(fi + 1),
                lines.begin() + static_cast<std::ptrdiff_t>(gi));
  if (f == g) {
    std::unique_ptr<NativeGlyphArrangementLine> tail;
    if (start > sf) {
      // Within one line two cuts isolate the range. Removing 2 characters from index 2 of "abcdef"
      // leaves "ab" in f, "cd" in tail and "ef" in rest; tail is freed on return.
      tail.reset(f->splitLine(start - sf - 1));
      if (!tail) return;
    }
    NativeGlyphArrangementLine *removed = tail ? tail.get() : f;
    std::unique_ptr<NativeGlyphArrangementLine> rest(removed->splitLine(count - 1));
    if (rest) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(fi + 1), std::move(rest));
    // When the range starts at the line's first character, f itself holds the removed part. It is
    // erased only now, after rest has been inserted behind it.
    if (!tail) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(fi));
    return;
  }
  // Across lines f loses its end and g its beginning. For three lines of 5, start 3 and count 9
  // cut f after its character 2 and g after its character 1, so 3 characters remain in each.
  delete f->splitLine(start - sf - 1);
  const auto gat = lines.begin() + static_cast<std::ptrdiff_t>(fi + 1);
  std::unique_ptr<NativeGlyphArrangementLine> rest(g->splitLine(static_cast<int>(
      std::min<std::int64_t>(static_cast<std::int64_t>(start) + count - sg - 1, INT32_MAX))));
  if (rest)
    *gat = std::move(rest);
  else
    lines.erase(gat);
}

namespace {

// Whether text whose metric box (advance by ascent and descent) is given, in the caller's
// coordinates and drawn under the transform, may show within the context's clip. Ink reaches past
// the metrics (accents above the ascent, an italic's overhang, a swash): the box grows by the font's
// height on every side first.
bool may_show(const juce::Graphics &g, const juce::Rectangle<float> &box, float height,
              const juce::AffineTransform &t) {
  // The margin is added before the transform, so it scales and turns with the text.
  const float margin = std::max(4.f, height);
  return box.expanded(margin).transformedBy(t).intersects(g.getClipBounds().toFloat());
}

}  // namespace

// Only what may show is drawn: the toolkit's edge tables keep coordinates in 24 bits, so that a
// glyph millions of pixels outside the canvas (text laid out in a box saved that wide) overflows
// them and is painted outside the image. A fallback arrangement that lies wholly within reach is
// drawn at once (underlines joined); else glyph by glyph.
void NativeGlyphArrangement::draw(juce::Graphics &g, const juce::AffineTransform &transform) const {
  if (fallback) {
    const juce::Rectangle<float> all = fallback->getBoundingBox(0, -1, true).transformedBy(transform);
    const juce::Rectangle<float> reach = g.getClipBounds().toFloat().expanded(1 << 16);
    if (reach.contains(all)) {
      fallback->draw(g, transform);
      return;
    }
    for (int i = 0; i < fallback->getNumGlyphs(); ++i) {
      const juce::PositionedGlyph &glyph = fallback->getGlyph(i);
      const juce::Rectangle<float> box = glyph.getBounds();  // its height is the font's
      if (may_show(g, box, box.getHeight(), transform)) glyph.draw(g, transform);
    }
    return;
  }
  for (const auto &l : lines) {
    if (l->numChars <= 0) continue;
    const juce::Rectangle<float> box(l->x, l->y - l->font.getAscent(), l->getWidth(),
                                     l->font.getAscent() + l->font.getDescent());
    // A line is drawn whole or not at all; its height stands for the margin that its ink may need.
    if (!may_show(g, box, l->font.getHeight(), transform)) continue;
    if (transform.isIdentity())
      juce_drawLineOfText(g, l->font, l->text, l->x, l->y);
    else
      juce_drawLineOfTextTransformed(g, l->font, transform, l->text, l->x, l->y);
  }
}

void NativeGlyphArrangement::draw(juce::Graphics &g) const { draw(g, juce::AffineTransform()); }

}  // namespace yol
