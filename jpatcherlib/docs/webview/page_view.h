// The component that shows a read page: its blocks laid out as lines of words in the component's
// width (the height follows), links drawn blue and underlined and followed on a click, and one
// found text highlighted.
#ifndef YOL_JPATCHERLIB_DOCS_WEBVIEW_PAGE_VIEW_H
#define YOL_JPATCHERLIB_DOCS_WEBVIEW_PAGE_VIEW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "docs/webview/page_reader.h"

namespace yol::web {

class PageView : public juce::Component {
 public:
  PageView();

  // Called with the link's target as the page writes it when a link is clicked.
  std::function<void(const std::string &)> onLink;

  void setPage(Page page);
  // The picture of the page's image of that index (shown in place of its alternative text).
  void setImage(size_t index, const juce::Image &image);
  const std::vector<juce::Image> &images() const { return images_; }
  const Page &page() const { return page_; }
  // Lays the page out for the width and takes the height it needs.
  void layoutFor(int width);

  // The page's text as it is searched: words joined by one blank, blocks by a line feed.
  const std::string &text() const { return text_; }
  // The byte offsets of every match of the text, ignoring letter case (ASCII), in page order.
  std::vector<size_t> find(const std::string &what) const;
  // Highlights the range (none for an empty one) and answers its bounds in this component.
  juce::Rectangle<int> select(size_t start, size_t length);
  size_t selectionStart() const { return selStart_; }
  size_t selectionLength() const { return selLength_; }

  // The link under the point, or -1.
  int linkAt(juce::Point<float> p) const;
  // Where the first word of the link is drawn (empty when the link shows nowhere).
  juce::Rectangle<float> linkBounds(int link) const;

  void paint(juce::Graphics &g) override;
  void resized() override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  struct Word {
    juce::Rectangle<float> box;
    std::string text;
    size_t offset;  // in text_
    unsigned style;
    int link;
    int block;
  };
  juce::Font fontFor(const Block &b, unsigned style) const;
  void layout();

  Page page_;
  // The fonts in use, by size and style: making a font finds its typeface, which layout and painting
  // would otherwise do for every word.
  mutable std::map<std::pair<float, unsigned>, juce::Font> fonts_;
  std::vector<Word> words_;
  std::vector<juce::Rectangle<float>> rules_, bullets_;
  std::vector<juce::Image> images_;                                   // by index of Page::images
  std::vector<std::pair<size_t, juce::Rectangle<float>>> imageBoxes_;  // where each shown image goes
  std::string text_;
  size_t selStart_ = 0, selLength_ = 0;
  int laidOutWidth_ = -1;
};

}  // namespace yol::web

#endif
