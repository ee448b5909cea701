// The web view's page reader: markup into titled blocks of styled spans with links; scripts and
// styles dropped; any bytes read without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/webview/page_reader.h"

namespace {

using yol::web::Block;
using yol::web::Page;
using yol::web::readPage;

// A page's blocks as text: each block's kind letter, its indent and its spans, "[text]" for a
// link span and "*text*" for a bold one.
std::vector<std::string> shape(const Page &p) {
  std::vector<std::string> out;
  for (const Block &b : p.blocks) {
    std::string s;
    switch (b.kind) {
      case Block::Paragraph: s = "P"; break;
      case Block::Heading: s = "H" + std::to_string(b.level); break;
      case Block::Item: s = "I"; break;
      case Block::Preformatted: s = "R"; break;
      case Block::Rule: s = "-"; break;
    }
    if (b.indent) s += std::to_string(b.indent);
    s += ":";
    for (const auto &sp : b.spans) {
      std::string t = sp.text;
      if (sp.style & yol::web::kBold) t = "*" + t + "*";
      if (sp.link >= 0) t = "[" + t + "]";
      s += t;
    }
    out.push_back(s);
  }
  return out;
}

TEST(PageReader, BlocksSpansAndLinks) {
  const struct {
    const char *markup;
    std::vector<std::string> blocks;
  } cases[] = {
      {"<p>a  b\n c</p><p>d</p>", {"P:a b c", "P:d"}},
      {"<h2>Head</h2>text", {"H2:*Head*", "P:text"}},
      {"<ul><li>one</li><li>two <b>bold</b></li></ul>", {"I1:one", "I1:two *bold*"}},
      {"<p>go <a href='x.html'>there</a> now</p>", {"P:go [there] now"}},
      {"<pre>\n  a\n  b</pre>", {"R:  a\n  b"}},
      {"a<br>b<hr>c", {"P:a", "P:b", "-:", "P:c"}},
      {"<p>x<script>alert('<p>no')</script>y<style>p{}</style></p>", {"P:xy"}},
      {"<p>&lt;&amp;&gt; &#65;&#x42; &copy; &bogus; &#0;</p>", {"P:<&> AB \xC2\xA9 &bogus; \xEF\xBF\xBD"}},
      {"<!-- <p>hidden</p> --><![CDATA[<raw>]]>", {"P:<raw>"}},
      {"1 < 2 and <3", {"P:1 < 2 and <3"}},
      {"<p>unclosed <b>bold", {"P:unclosed *bold*"}},
      {"</p></b></a>text", {"P:text"}},
  };
  for (const auto &c : cases) EXPECT_EQ(shape(readPage(c.markup)), c.blocks) << c.markup;
}

TEST(PageReader, TheTitleAndTheLinkTargets) {
  const Page p = readPage(
      "<html><head><title>  A &amp;\n B </title><script>x</script></head>"
      "<body><a href=\"a.html?x=1&amp;y\">1</a><a name=top>2</a><a href=yol:openfilefront/f/f>3</a></body></html>");
  EXPECT_EQ(p.title, "A & B");
  EXPECT_EQ(p.links, (std::vector<std::string>{"a.html?x=1&y", "yol:openfilefront/f/f"}));
  EXPECT_EQ(shape(p), (std::vector<std::string>{"P:[1]2[3]"}));
}

// Documentation pages are XML: every element that is not a known inline one is a block, and the
// root element's name stands for a missing title and heads the page.
TEST(PageReader, DocumentationXml) {
  const Page p = readPage(
      "<?xml version='1.0'?><hv9object name='metro'><digest>Output a <m>bang</m> at intervals</digest>"
      "<description>Set the <at>interval</at>.</description></hv9object>");
  EXPECT_EQ(p.title, "metro");
  EXPECT_EQ(shape(p), (std::vector<std::string>{"H1:*metro*", "P:Output a bang at intervals", "P:Set the interval."}));
}

TEST(PageReader, AnyBytesGiveValidText) {
  static const char kBad[] = "<p>\xFF\xC3 ok \xE2\x82\xAC \xED\xA0\x80 \x00 z";
  const std::string bad(kBad, sizeof kBad - 1);
  const Page p = readPage(bad);
  ASSERT_EQ(p.blocks.size(), 1u);
  EXPECT_EQ(yol::web::validUtf8(p.blocks[0].spans[0].text), p.blocks[0].spans[0].text);
  EXPECT_NE(p.blocks[0].spans[0].text.find("\xE2\x82\xAC"), std::string::npos);  // a valid euro sign stays
  // A title from the root element's name is mended the same way and kept to 1023 bytes.
  const Page named = readPage("<?xml version='1.0'?><doc name='a\xFF" + std::string(3000, 'n') + "'/>");
  EXPECT_EQ(named.title.substr(0, 4), "a\xEF\xBF\xBD");
  EXPECT_EQ(named.title.size(), 1023u);
  // Unterminated markup of every kind ends the page without harm.
  for (const char *cut : {"<p", "<a href='x", "<!--", "<![CDATA[", "<title>t", "<script>", "&#x1234567890;", "<"})
    readPage(cut);
}

TEST(PageReader, APageLargerThanItsLimitIsCut) {
  std::string big = "<p>";
  big.append(yol::web::kMaxPageBytes + 100, 'a');
  big += "</p><p>tail</p>";
  const Page p = readPage(big);
  ASSERT_EQ(p.blocks.size(), 1u);
  EXPECT_EQ(p.blocks[0].spans[0].text.size(), yol::web::kMaxPageBytes - 3);
}

}  // namespace
