/*
 * Lays a Page out as boxes of words and draws them, with search, selection and link hits on top.
 * layout walks the blocks, splits spans into pieces and fills words_ and text_ side by side: a
 * word's offset is its byte position in text_, the same unit that find returns and select and
 * paint work in. Words refer to page_ by block and link index, so setPage lays out anew at once.
 * layoutFor skips work it has done for the same width; setPage and setImage set laidOutWidth_ to
 * -1 to force it.
 */
#include "docs/webview/page_view.h"

#include <algorithm>

#include "yol/juce_nativetext.h"

namespace yol::web {

namespace {

constexpr float kMargin = 8.f;
constexpr float kIndent = 20.f;
constexpr float kBlockGap = 6.f;
constexpr float kBodySize = 13.f;
const juce::Colour kLinkColour(0xff1a0dab);
const juce::Colour kTextColour(0xff202020);
const juce::Colour kHighlight(0xffffd84a);

float headingSize(int level) {
  switch (level) {
    case 1: return 22.f;
    case 2: return 18.f;
    case 3: return 15.f;
    default: return kBodySize;
  }
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The pieces of a span's text: words and, inside preformatted text, line feeds ("\n" alone).
std::vector<std::string> pieces(const std::string &text, bool pre) {
  // In preformatted text blanks stay inside the word, so runs of them survive. Elsewhere each
  // blank is a piece of its own: "a b" gives "a", " " and "b".
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == '\n' && pre) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      out.emplace_back("\n");
    } else if (c == ' ' && !pre) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      out.emplace_back(" ");
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

}  // namespace

// Being opaque promises that paint covers the whole area, which its white fill does.
PageView::PageView() { setOpaque(true); }

void PageView::setPage(Page page) {
  page_ = std::move(page);
  images_.assign(page_.images.size(), juce::Image());
  selStart_ = selLength_ = 0;
  laidOutWidth_ = -1;
  layoutFor(getWidth());
  repaint();
}

void PageView::setImage(size_t index, const juce::Image &image) {
  if (index >= images_.size()) return;
  images_[index] = image;
  laidOutWidth_ = -1;
  layoutFor(getWidth());
  repaint();
}

juce::Font PageView::fontFor(const Block &b, unsigned style) const {
  const float size = b.kind == Block::Heading ? headingSize(b.level) : kBodySize;
  // The font follows from size and style alone, so these two are the cache key. Headings below
  // level 3 share the body size.
  const auto key = std::make_pair(size, style);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const juce::Font font = style & kMono
                              ? yol::makeFont("Courier", (style & kBold) != 0, (style & kItalic) != 0, size - 1.f)
                              : yol::makeFont("Arial", (style & kBold) != 0, (style & kItalic) != 0, size);
  fonts_.emplace(key, font);
  return font;
}

void PageView::layoutFor(int width) {
  if (width == laidOutWidth_ && !words_.empty()) return;
  laidOutWidth_ = width;
  layout();
}

void PageView::layout() {
  words_.clear();
  rules_.clear();
  bullets_.clear();
  imageBoxes_.clear();
  text_.clear();
  const float right = std::max(kMargin + 40.f, static_cast<float>(laidOutWidth_) - kMargin);
  float y = kMargin;
  for (size_t bi = 0; bi < page_.blocks.size(); ++bi) {
    const Block &b = page_.blocks[bi];
    const float left = kMargin + kIndent * static_cast<float>(std::min(b.indent, 10));
    // A line feed keeps the blocks apart in text_, so a phrase typed with blanks is not found
    // across two of them.
    if (!text_.empty()) text_.push_back('\n');
    if (b.kind == Block::Rule) {
      rules_.emplace_back(left, y + 3.f, right - left, 1.f);
      y += 7.f + kBlockGap;
      continue;
    }
    // Until its picture is valid, the block fails this test and falls through to its spans, which
    // hold the alternative text.
    if (b.kind == Block::Image && b.image >= 0 && static_cast<size_t>(b.image) < images_.size() &&
        images_[static_cast<size_t>(b.image)].isValid()) {
      // A picture at its own size, made smaller to fit the width.
      const juce::Image &img = images_[static_cast<size_t>(b.image)];
      const float scale = std::min(1.f, (right - left) / static_cast<float>(img.getWidth()));
      const juce::Rectangle<float> box(left, y, img.getWidth() * scale, img.getHeight() * scale);
      imageBoxes_.emplace_back(static_cast<size_t>(b.image), box);
      y += box.getHeight() + kBlockGap;
      continue;
    }
    const bool pre = b.kind == Block::Preformatted;
    float x = left, lineHeight = 0.f;
    size_t lineStart = words_.size();
    // Ends a line. The words get a common bottom edge, which is known only now that the tallest
    // one is, so their y is set again here. A line without words takes the height of the block's
    // plain font, so empty preformatted lines keep their space.
    auto newLine = [&] {
      const float h = lineHeight > 0 ? lineHeight : fontFor(b, 0).getHeight();
      for (size_t k = lineStart; k < words_.size(); ++k) words_[k].box.setY(y + (h - words_[k].box.getHeight()));
      y += h;
      x = left;
      lineHeight = 0.f;
      lineStart = words_.size();
    };
    if (b.kind == Block::Item) bullets_.emplace_back(left - 11.f, y + 5.f, 4.f, 4.f);
    bool first = true;
    for (const Span &s : b.spans) {
      const juce::Font font = fontFor(b, s.style);
      const float space = yol::juce_getStringWidth(font, " ");
      for (const std::string &piece : pieces(s.text, pre)) {
        if (piece == "\n") {
          newLine();
          text_.push_back('\n');
          continue;
        }
        if (piece == " ") {
          // The blank goes into text_ even when the next word wraps, so a phrase is still found
          // across a wrapped line. Blanks before the first word of the block are dropped.
          if (!first) {
            x += space;
            text_.push_back(' ');
          }
          continue;
        }
        const juce::String js = juce::String::fromUTF8(piece.c_str(), static_cast<int>(piece.size()));
        const float w = yol::juce_getStringWidth(font, js);
        // With right at 192, a word of width 30 at x = 180 would end at 210 and moves to the next
        // line. A word already at the left edge stays there even if it is too wide, since a new
        // line would give it no more room.
        if (!pre && x > left && x + w > right) newLine();
        // The offset has to be taken before the word is added to text_.
        words_.push_back(Word{{x, y, w, font.getHeight()}, piece, text_.size(), s.style, s.link, static_cast<int>(bi)});
        text_ += piece;
        x += w;
        lineHeight = std::max(lineHeight, font.getHeight());
        first = false;
      }
    }
    newLine();
    y += kBlockGap + (b.kind == Block::Heading ? 4.f : 0.f);
  }
  // The height follows from the content. If setSize leads to resized, nothing is laid out again,
  // because laidOutWidth_ already holds this width.
  setSize(std::max(laidOutWidth_, 0), static_cast<int>(std::ceil(y + kMargin)));
}

void PageView::resized() {
  if (getWidth() != laidOutWidth_) layoutFor(getWidth());
}

std::vector<size_t> PageView::find(const std::string &what) const {
  std::vector<size_t> at;
  if (what.empty() || what.size() > text_.size()) return at;
  std::string hay(text_), needle(what);
  // Folding ASCII letters keeps the length, so a position in hay is also one in text_. Going on
  // from p + 1 finds overlapping matches too: "aa" in "aaa" gives 0 and 1.
  std::transform(hay.begin(), hay.end(), hay.begin(), lowerAscii);
  std::transform(needle.begin(), needle.end(), needle.begin(), lowerAscii);
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) at.push_back(p);
  return at;
}

juce::Rectangle<int> PageView::select(size_t start, size_t length) {
  selStart_ = start;
  selLength_ = length;
  repaint();
  juce::Rectangle<float> bounds;
  for (const Word &w : words_) {
    if (w.offset + w.text.size() <= start || w.offset >= start + length) continue;
    bounds = bounds.isEmpty() ? w.box : bounds.getUnion(w.box);
  }
  return bounds.getSmallestIntegerContainer();
}

int PageView::linkAt(juce::Point<float> p) const {
  for (const Word &w : words_)
    if (w.link >= 0 && w.box.expanded(0.f, 1.f).contains(p)) return w.link;
  return -1;
}

juce::Rectangle<float> PageView::linkBounds(int link) const {
  for (const Word &w : words_)
    if (w.link == link) return w.box;
  return {};
}

void PageView::paint(juce::Graphics &g) {
  g.fillAll(juce::Colours::white);
  const juce::Rectangle<float> clip = g.getClipBounds().toFloat();
  g.setColour(juce::Colour(0xffc0c0c0));
  for (const auto &r : rules_) g.fillRect(r);
  for (const auto &[index, box] : imageBoxes_)
    if (box.intersects(clip)) g.drawImage(images_[index], box, juce::RectanglePlacement::stretchToFit);
  g.setColour(kTextColour);
  for (const auto &r : bullets_) g.fillEllipse(r);
  for (const Word &w : words_) {
    if (!w.box.intersects(clip)) continue;
    const Block &b = page_.blocks[static_cast<size_t>(w.block)];
    const juce::Font font = fontFor(b, w.style);
    const juce::String js = juce::String::fromUTF8(w.text.c_str(), static_cast<int>(w.text.size()));
    if (selLength_ && w.offset < selStart_ + selLength_ && w.offset + w.text.size() > selStart_) {
      // The highlighted part of the word, measured through its characters' edges.
      std::vector<float> edges(static_cast<size_t>(js.length()) + 1, 0.f);
      // The first entry stays 0, so edges[k] is used as the left edge of character k and the last
      // entry as the end of the word.
      if (js.length() > 0) yol::juce_getStringCharacterWidths(font, js, edges.data() + 1);
      // For "hello" at offset 10 and a selection of 2 bytes from 12, from is 2 and to is min(5, 14
      // - 10) = 4. The overlap test above keeps these unsigned subtractions from going below zero.
      const size_t from = selStart_ > w.offset ? selStart_ - w.offset : 0;
      const size_t to = std::min(w.text.size(), selStart_ + selLength_ - w.offset);
      // Byte offsets to character indices.
      auto charIndex = [&](size_t bytes) {
        // A character may take several bytes, "é" two, while edges has one entry per character.
        return juce::String::fromUTF8(w.text.c_str(), static_cast<int>(bytes)).length();
      };
      const float x0 = edges[static_cast<size_t>(charIndex(from))], x1 = edges[static_cast<size_t>(charIndex(to))];
      g.setColour(kHighlight);
      g.fillRect(w.box.getX() + x0, w.box.getY(), x1 - x0, w.box.getHeight());
    }
    g.setColour(w.link >= 0 ? kLinkColour : kTextColour);
    const float baseline = w.box.getY() + font.getAscent();
    yol::juce_drawLineOfText(g, font, js, w.box.getX(), baseline);
    if (w.link >= 0) g.fillRect(w.box.getX(), baseline + 1.f, w.box.getWidth(), 1.f);
  }
}

void PageView::mouseMove(const juce::MouseEvent &e) {
  setMouseCursor(linkAt(e.position) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PageView::mouseUp(const juce::MouseEvent &e) {
  // A drag that ends over a link does not open it.
  if (e.mouseWasDraggedSinceMouseDown() || !e.mods.isLeftButtonDown()) return;
  const int link = linkAt(e.position);
  if (link >= 0 && onLink) onLink(page_.links[static_cast<size_t>(link)]);
}

}  // namespace yol::web
