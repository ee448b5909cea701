// The page delegate: typed addresses, the link policy, links resolved against their page, what a
// load reports in which order, and find in page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/webview/web_page.h"
#include "temp_tree.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolweb.h"

namespace {

using yol::web::WebPage;

// Every callback of one page, as text.
struct Log {
  std::vector<std::string> lines;
};
void on_title(void *c, const char *t) { static_cast<Log *>(c)->lines.push_back(std::string("title ") + t); }
// n counts the resources begun so far, f those that failed and d those that are done; a resource
// under way is in n alone.
void on_resource(void *c, t_atom_long n, t_atom_long f, t_atom_long d) {
  static_cast<Log *>(c)->lines.push_back("resource " + std::to_string(n) + " " + std::to_string(f) + " " +
                                         std::to_string(d));
}
void on_history(void *c, const char *u) { static_cast<Log *>(c)->lines.push_back(std::string("history ") + u); }
void on_failed(void *c, const char *d) { static_cast<Log *>(c)->lines.push_back(std::string("error ") + d); }
// kind is 0 for a yol: link and 1 for a yolmessage: link. The callback owns text: it is copied
// into the line first and then freed, or it would leak.
void on_yolurl(void *c, t_atom_long kind, char *text) {
  static_cast<Log *>(c)->lines.push_back("link " + std::to_string(kind) + " " + text);
  sysmem_freeptr(text);
}

class WebPageTest : public ::testing::Test {
 protected:
  WebPageTest() : page(&log) {
    page.setCallbacks({on_title, on_resource, on_history, on_failed, on_yolurl});
    page.component().setSize(300, 200);
  }
  std::string file(const std::string &name, const std::string &markup) { return "file://" + tree.file(name, markup); }
  // Swapping leaves the log empty, so the next call returns just what was reported since.
  std::vector<std::string> taken() {
    std::vector<std::string> v;
    v.swap(log.lines);
    return v;
  }

  // The order of these members matters: page holds the address of log, so log is made before it
  // and destroyed after it, and the files outlast the page as well.
  yoltest::TempTree tree{"yolwebpage"};
  Log log;
  WebPage page;
};

TEST_F(WebPageTest, TypedAddresses) {
  const struct {
    const char *typed, *loaded;
  } cases[] = {{"word", "http://word.com"}, {"www.site.org", "http://www.site.org"}, {"ftp://x", "ftp://x"}};
  for (const auto &c : cases) {
    page.connectURL(c.typed);
    EXPECT_EQ(page.url(), c.loaded) << c.typed;
  }
  page.connectURL("yol:showdoc/metro");
  page.connectURL("yolmessage:a/b%2Fc");
  page.connectURL("");
  WebPage::flushAll();
  const std::vector<std::string> got = taken();
  // The links come first although three addresses were given before them: a link doesn't wait for
  // the loads. Lines of those loads may follow, hence at least two.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "link 0 showdoc/metro");  // handed over at once, undecoded
  EXPECT_EQ(got[1], "link 1 a/b%2Fc");
}

// A clicked yol: link is decoded before it is handed over, except for %2F: a decoded slash would
// make two pieces of c%2Fd when the text is later split into atoms at its slashes.
TEST_F(WebPageTest, TheLinkPolicy) {
  page.navigationRequested("yol:openfilefront/a%20b/c%2Fd");
  page.navigationRequested("yolmessage:x/1");
  page.navigationRequested("YOL:quit");  // the scheme, but not written "yol:": ignored
  EXPECT_EQ(taken(), (std::vector<std::string>{"link 0 openfilefront/a b/c%2Fd", "link 1 x/1"}));
  EXPECT_EQ(page.url(), "");  // nothing was loaded
}

TEST_F(WebPageTest, LinksResolveAgainstTheirPage) {
  const struct {
    const char *base, *href, *to;
  } cases[] = {
      {"file:///d/docs/a/b.html", "c.html", "file:///d/docs/a/c.html"},
      {"file:///d/docs/a/b.html", "../x/y.html#top", "file:///d/docs/x/y.html#top"},
      {"file:///d/docs/a/b.html?q=1", "/r.html", "file:///r.html"},
      {"file:///d/a.html", "#part", "file:///d/a.html#part"},
      {"http://h.org/p/q", "./r/../s", "http://h.org/p/s"},
      {"http://h.org", "s", "http://h.org/s"},
      {"http://h.org/p", "//other.org/z", "http://other.org/z"},
      {"file:///d/a.html", "yol:openfilefront/a/a", "yol:openfilefront/a/a"},
      {"", "rel.html", "rel.html"},
  };
  for (const auto &c : cases) EXPECT_EQ(WebPage::resolve(c.base, c.href), c.to) << c.base << " + " << c.href;
}

// The result is a decoded path without query or fragment, or an empty string as refusal: for a
// host other than localhost, a path that isn't absolute, another scheme, or a %00, which would end
// the path early as a C string.
TEST_F(WebPageTest, FileURLsNameOnlyThisComputersFiles) {
  EXPECT_EQ(WebPage::filePath("file:///a%20b/c.html?x#y"), "/a b/c.html");
  EXPECT_EQ(WebPage::filePath("file://localhost/a"), "/a");
  EXPECT_EQ(WebPage::filePath("file://elsewhere/a"), "");
  EXPECT_EQ(WebPage::filePath("file:relative"), "");
  EXPECT_EQ(WebPage::filePath("file:///a%00b"), "");
  EXPECT_EQ(WebPage::filePath("http://h/a"), "");
}

TEST_F(WebPageTest, ALoadReportsResourcesThenTitleThenHistory) {
  const std::string a = file("a.html", "<title>A</title><p>x</p>");
  page.connectURL(a);
  EXPECT_TRUE(taken().empty());
  WebPage::flushAll();
  EXPECT_EQ(taken(), (std::vector<std::string>{"resource 1 0 0", "resource 1 0 1", "title A", "history " + a}));
  const std::string b = file("b.html", "<p>none</p>");
  page.connectURL(b);
  WebPage::flushAll();
  EXPECT_EQ(taken(), (std::vector<std::string>{"resource 1 0 0", "resource 1 0 1", "title " + tree.at("b.html"),
                                               "history " + b}));
  page.connectURL("file:///");
  WebPage::flushAll();
  const std::vector<std::string> got = taken();
  // A failed page reports its start, its failure and the error text, but no title and no history.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], "resource 1 1 0");
  EXPECT_EQ(got[2], "error \"/\" is not a file.");
}

TEST_F(WebPageTest, APagesPicturesAreItsFurtherResources) {
  juce::Image red(juce::Image::ARGB, 40, 20, true);
  red.clear(red.getBounds(), juce::Colours::red);
  {
    // The block closes the stream, so the file is complete before the page reads it.
    juce::FileOutputStream out(juce::File(tree.at("red.png")));
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(red, out));
  }
  tree.file("broken.png", "not a picture");
  const std::string url = file("pics.html", "<title>Pics</title><p>a</p><img src='red.png' alt='Red'>"
                                            "<img src='broken.png' alt='Broken'><img src='http://h/x.png'>");
  page.connectURL(url);
  WebPage::flushAll();
  // Each resource reports at its start and at its end. The page ends with 1 0 1, red.png is done
  // (2 0 2), broken.png fails (3 1 2) and so does the network picture (4 2 2). The title waits for
  // the last picture.
  EXPECT_EQ(taken(), (std::vector<std::string>{"resource 1 0 0", "resource 1 0 1", "resource 2 0 1",
                                               "resource 2 0 2", "resource 3 0 2", "resource 3 1 2",
                                               "resource 4 1 2", "resource 4 2 2", "title Pics", "history " + url}));
  yol::web::PageView &v = page.pageView();
  // A failed picture keeps its place, so the index follows the order in the page.
  ASSERT_EQ(v.images().size(), 3u);
  EXPECT_TRUE(v.images()[0].isValid());
  EXPECT_FALSE(v.images()[1].isValid());
  juce::Image shot(juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
  {
    juce::Graphics g(shot);
    v.paintEntireComponent(g, false);
  }
  // The picture is drawn below the paragraph; the broken one shows its alternative text.
  bool redSeen = false;
  for (int y = 0; y < shot.getHeight() && !redSeen; ++y)
    for (int x = 0; x < shot.getWidth() && !redSeen; ++x) redSeen = shot.getPixelAt(x, y) == juce::Colours::red;
  EXPECT_TRUE(redSeen);
  EXPECT_NE(v.text().find("[Broken]"), std::string::npos);
}

TEST_F(WebPageTest, PagesAndPicturesPastTheirLimits) {
  // A file larger than a page may be is not read.
  page.connectURL(file("big.html", std::string(yol::web::kMaxPageBytes + 1, 'a')));
  WebPage::flushAll();
  EXPECT_EQ(taken(), (std::vector<std::string>{"resource 1 0 0", "resource 1 1 0",
                                               "error The file \"" + tree.at("big.html") +
                                                   "\" is too large to be shown."}));
  // Of a page's pictures only the first 256 are read.
  std::string markup = "<title>Many</title>";
  for (int i = 0; i < 300; ++i) markup += "<img src='none.png'>";
  page.connectURL(file("many.html", markup));
  WebPage::flushAll();
  std::vector<std::string> resources;
  for (const std::string &line : taken())
    if (line.rfind("resource ", 0) == 0) resources.push_back(line);
  ASSERT_FALSE(resources.empty());
  // The page and 256 pictures make 257. Those pictures fail, as there is no none.png, and the one
  // resource done is the page; the other 44 pictures are not begun.
  EXPECT_EQ(resources.back(), "resource 257 256 1");
}

TEST_F(WebPageTest, AClickedLinkLoadsItsPageFromTheMessageLoop) {
  juce::ScopedJuceInitialiser_GUI gui;  // the message loop that delivers the click
  const std::string two = file("two.html", "<title>Two</title>");
  page.connectURL(file("one.html", "<p><a href='two.html'>next</a> <a href='#here'>here</a></p>"));
  WebPage::flushAll();
  taken();
  yol::web::PageView &v = page.pageView();
  ASSERT_FALSE(v.linkBounds(0).isEmpty());
  v.onLink(v.page().links[1]);  // a place on the same page: nothing loads
  v.onLink(v.page().links[0]);
  // Still the old page: the click is just queued. The loop run below starts the load and
  // flushAll() then finishes it.
  EXPECT_EQ(page.url(), "file://" + tree.at("one.html"));
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  EXPECT_EQ(page.url(), two);
  WebPage::flushAll();
  const std::vector<std::string> got = taken();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "history " + two);
}

TEST_F(WebPageTest, APageFollowsTheWidthOfItsView) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";
  page.connectURL(file("w.html", "<p>" + words + "</p>"));
  WebPage::flushAll();
  yol::web::PageView &v = page.pageView();
  EXPECT_EQ(v.getWidth(), 300);
  const int wide = v.getHeight();
  // At 300 the text fits the height of 200 and takes the full width. At 120 it wraps into more
  // lines than fit, so the scroll bar takes part of the width; the new layout needs no new load.
  page.component().setSize(120, 200);
  auto &port = static_cast<juce::Viewport &>(page.component());
  EXPECT_EQ(v.getWidth(), port.getMaximumVisibleWidth());  // narrower than the view: a scroll bar
  EXPECT_LT(v.getWidth(), 120);
  EXPECT_GT(v.getHeight(), wide);
}

// Global because the launcher is a plain function pointer with no place for a context.
std::vector<std::string> g_launched;
t_atom_long record_launch(const char *target) {
  g_launched.push_back(target);
  return 0;
}

TEST_F(WebPageTest, ALinkToTheNetworkGoesToTheDesktop) {
  yolweb_setlauncher(record_launch);
  const std::string here = file("here.html", "<p>x</p>");
  page.connectURL(here);
  WebPage::flushAll();
  page.linkClicked("https://example.org/a");
  page.linkClicked("mailto:someone@example.org");
  // Taken out again so that no later test reaches record_launch.
  yolweb_setlauncher(nullptr);
  EXPECT_EQ(g_launched, (std::vector<std::string>{"https://example.org/a", "mailto:someone@example.org"}));
  EXPECT_EQ(page.url(), here);  // the page stays
}

// In "ab AB x ab" the matches for ab start at 0, 3 and 8, and x is at 6. Going on from 8 wraps to
// 0, and back from 0 wraps to 8. The second argument is true for a new text and false to go on
// from the current match.
TEST_F(WebPageTest, FindWrapsAndANewTextStartsAgain) {
  page.connectURL(file("f.html", "<p>ab AB x ab</p>"));
  WebPage::flushAll();
  auto sel = [&] { return page.pageView().selectionStart(); };
  std::vector<size_t> seen;
  EXPECT_TRUE(page.searchForward("ab", true));
  seen.push_back(sel());
  for (int i = 0; i < 3; ++i) {
    page.searchForward("ab", false);
    seen.push_back(sel());
  }
  EXPECT_EQ(seen, (std::vector<size_t>{0, 3, 8, 0}));
  page.searchBackward("ab", false);
  EXPECT_EQ(sel(), 8u);
  page.searchBackward("x", true);
  EXPECT_EQ(sel(), 6u);
  EXPECT_FALSE(page.searchForward("zz", true));
  EXPECT_EQ(sel(), 6u);  // a text never found leaves the selection
}

}  // namespace
