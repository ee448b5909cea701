// The page reader of the web view: markup (HTML, XHTML or other XML) read into a page of text
// blocks with styled spans and links. Scripts, styles and the head are dropped; nothing of a page
// is run. Reading never fails: any bytes give some page, text that is no valid UTF-8 is mended.
//
//   yol::web::Page page = yol::web::readPage("<title>T</title><p>a <a href='b.html'>b</a>");
//   page.title == "T"; page.blocks[0].spans[1].link == 0; page.links[0] == "b.html";
#ifndef YOL_JPATCHERLIB_DOCS_WEBVIEW_PAGE_READER_H
#define YOL_JPATCHERLIB_DOCS_WEBVIEW_PAGE_READER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yol::web {

enum SpanStyle : unsigned { kBold = 1, kItalic = 2, kMono = 4 };

struct Span {
  std::string text;    // UTF-8; inside a preformatted block it may hold line feeds
  unsigned style = 0;  // SpanStyle bits
  int link = -1;       // index into Page::links, or -1
};

struct Block {
  enum Kind { Paragraph, Heading, Item, Preformatted, Rule, Image };
  Kind kind = Paragraph;
  int level = 0;   // 1 to 6 for a heading
  int indent = 0;  // list and quotation depth
  std::vector<Span> spans;  // of an image block: its alternative text, when it has one
  int image = -1;           // of an image block: index into Page::images
};

struct Page {
  std::string title;               // empty when the page has none
  std::vector<Block> blocks;
  std::vector<std::string> links;   // the link targets as written (entities decoded)
  std::vector<std::string> images;  // the image sources as written, one block each
};

// The most bytes of a page that are read; the rest is left out.
constexpr size_t kMaxPageBytes = size_t(4) << 20;

Page readPage(std::string_view markup);

// The text with invalid UTF-8 sequences (and NUL bytes) replaced by U+FFFD.
std::string validUtf8(std::string_view text);

}  // namespace yol::web

#endif
