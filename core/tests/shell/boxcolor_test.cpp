// The box colours and the palette: the reverse look-up, the box colour file written and read back,
// the "boxcolor" and "getboxcolor" messages, indices outside the tables, the colour line of a saved
// box and the retired colour calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "prefs_home.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_boxcolor.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

bool same(const RGBColor &a, const RGBColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Gives back {1, 2, 3} when the index is refused, as the look-up then leaves its output alone.
RGBColor boxcolor(short index) {
  RGBColor c = {1, 2, 3};
  yoltest::ConsoleCapture quiet;  // box_getcolor's own line
  box_getcolor(nullptr, index, &c);
  return c;
}

// Works only once yolapp_receiver_init has bound an object to "yol", which the suite's set-up
// does.
void send(const char *text) { yoltest::send_text(gensym("yol")->s_thing, text); }

// Records the "list" replies of "getboxcolor".
std::vector<std::vector<t_atom_long>> g_lists;
// The object header must come first, since the same pointer is used as a t_object.
struct t_listener {
  t_object ob;
};
void listener_list(t_listener *, t_symbol *, t_atom_long argc, t_atom *argv) {
  std::vector<t_atom_long> v;
  for (t_atom_long i = 0; i < argc; ++i) v.push_back(atom_getlong(argv + i));
  g_lists.push_back(v);
}

class BoxColor : public ::testing::Test {
 protected:
  // The built-in colours are read before any test changes them, because TearDown restores from
  // this copy. The listener is bound to a symbol so that "getboxcolor" can be told by name where
  // to send its reply.
  static void SetUpTestSuite() {
    yolapp_receiver_init();
    for (short i = 0; i < BOXCOLOR_COUNT; ++i) builtin_[i] = boxcolor(i);
    t_class *c = class_new("boxcolortest_listener", nullptr, nullptr, sizeof(t_listener), nullptr, 0);
    class_addmethod(c, yol_method(listener_list), "list", A_GIMME, 0);
    class_register(CLASS_NOBOX, c);
    gensym("yt_colours")->s_thing = static_cast<t_object *>(object_alloc(c));
  }
  void TearDown() override {
    // Starts at 1 because colour 0 cannot be changed. The last argument 0 sets the colour without
    // writing the file.
    for (short i = 1; i < BOXCOLOR_COUNT; ++i) boxcolor_setcolor(i, &builtin_[i], 0);
    g_lists.clear();
  }
  static inline RGBColor builtin_[BOXCOLOR_COUNT];
  // A member of the fixture, so it is made anew for each test.
  yoltest::PrefsHome home;
};

// The match is on the full 16 bits of each channel: 0x6148 misses colour 1 by a single step in
// blue, and {0xCCCC, 0x9C00, 0x6100} misses it although its high bytes are the same.
TEST_F(BoxColor, ReverseLookUpNeedsAllThreeChannels) {
  struct Case {
    RGBColor color;
    short index;
  } cases[] = {{{0xAAAA, 0xAAAA, 0xAAAA}, 0},
               {{0xCCCC, 0x9C28, 0x6147}, 1},
               {{0xFFFF, 0x8A3C, 0xD709}, 15},
               {{0xCCCC, 0x9C00, 0x6100}, -1},
               {{0xCCCC, 0x9C28, 0x6148}, -1}};
  for (const Case &c : cases) EXPECT_EQ(boxcolor_rgb2index(&c.color), c.index) << c.index;
}

TEST_F(BoxColor, TheFileKeepsTheHighBytesOnly) {
  const RGBColor red = {0xFF00, 0, 0};
  send("boxcolor 15 255 0 0 1");  // index 15 with the save flag: set, then the file written
  EXPECT_TRUE(same(boxcolor(15), red));
  const std::string text = home.read("yolboxcolors.txt");
  std::vector<std::string> lines;
  // Each line ends in a carriage return; text after the last one would not be counted.
  for (size_t at = 0, cr; (cr = text.find('\r', at)) != std::string::npos; at = cr + 1)
    lines.push_back(text.substr(at, cr - at));
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "yol boxcolor 0 170 170 170 0;");
  // The high bytes of {0xCCCC, 0x9C28, 0x6147}: 0xCC is 204, 0x9C is 156 and 0x61 is 97. Reading
  // them back puts zeros in the low bytes, so 156 becomes 0x9C00 and not 0x9C28.
  EXPECT_EQ(lines[1], "yol boxcolor 1 204 156 97 0;");
  EXPECT_EQ(lines[15], "yol boxcolor 15 255 0 0 0;");

  // Read back at the next start, box colour 1 is no longer the built-in colour.
  boxcolor_setcolor(1, &red, 0);
  // Colour 1 is red in memory only, while the file still holds 204 156 97, so the colour checked
  // next must have come from the file.
  boxcolor_init();
  const RGBColor one = {0xCC00, 0x9C00, 0x6100};
  EXPECT_TRUE(same(boxcolor(1), one));
  EXPECT_EQ(boxcolor_rgb2index(&builtin_[1]), -1);
  EXPECT_EQ(boxcolor_rgb2index(&one), 1);
}

TEST_F(BoxColor, IndicesOutsideOneToFifteenChangeNothing) {
  send("boxcolor 0 1 2 3 1");
  send("boxcolor 16 1 2 3 1");
  EXPECT_FALSE(home.exists("yolboxcolors.txt"));  // nothing changed, nothing written
  // The one valid line comes last, after indices 0, 16 and -1, to show that refused lines do not
  // stop the reading.
  home.write("yolboxcolors.txt",
             "yol boxcolor 0 1 2 3 0;\ryol boxcolor 16 1 2 3 0;\ryol boxcolor -1 1 2 3 0;\ryol boxcolor 2 1 "
             "2 3 0;\r");
  boxcolor_init();
  for (short i = 0; i < BOXCOLOR_COUNT; ++i) {
    if (i != 2) {
      EXPECT_TRUE(same(boxcolor(i), builtin_[i])) << i;
    }
  }
  const RGBColor two = {0x0100, 0x0200, 0x0300};
  EXPECT_TRUE(same(boxcolor(2), two));

  // A table index past its end leaves the caller's colour as it is.
  for (short bad : {short(-1), short(16)}) {
    RGBColor c = {1, 2, 3};
    yoltest::ConsoleCapture cap;
    box_getcolor(nullptr, bad, &c);
    EXPECT_TRUE(same(c, RGBColor{1, 2, 3})) << bad;
    EXPECT_EQ(cap.texts(POST_KIND_BUG),
              std::vector<std::string>{"box_getcolor: we need a simple way to do this."});
  }
  // The palette runs further than the box colours: 48 is its first index past the end, against 16
  // for the box table.
  for (short bad : {short(-1), short(48)}) {
    RGBColor c = {1, 2, 3};
    palette_getcolor(nullptr, bad, &c);
    EXPECT_TRUE(same(c, RGBColor{1, 2, 3})) << bad;
  }
}

TEST_F(BoxColor, PaletteAndQueries) {
  for (short i = 0; i < PALETTE_COUNT; ++i) {
    // The two start colours differ, so a pair of calls that both wrote nothing would fail the
    // comparison.
    RGBColor a = {1, 2, 3}, b = {4, 5, 6};
    palette_getcolor(nullptr, i, &a);
    patcher_getcolor(nullptr, i, &b);
    EXPECT_TRUE(same(a, b)) << i;
  }
  RGBColor c = {0, 0, 0};
  palette_getcolor(nullptr, 21, &c);
  EXPECT_TRUE(same(c, RGBColor{0xDDDD, 0xDDDD, 0xDDDD}));

  // Every box_getcolor reports itself, a valid index too.
  yoltest::ConsoleCapture cap;
  send("getboxcolor 1 yt_colours");
  send("getboxcolor 16 yt_colours");
  send("getboxcolor -1 yt_colours");
  send("getboxcolor 1 yt_nobody");
  // One reply for four queries: only a valid index sent to a bound name gets an answer, and it
  // carries the high bytes, 0xCCCC giving 204.
  EXPECT_EQ(g_lists, (std::vector<std::vector<t_atom_long>>{{204, 156, 97}}));
  EXPECT_EQ(cap.count(POST_KIND_BUG), 2u);
}

TEST_F(BoxColor, SavedBoxLineAndRetiredCalls) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  box_savecolor(b, 5);
  // Starts empty and is filled by binbuf_totext. The text is then built from the returned length,
  // so no terminating zero is relied on.
  t_handle h = sysmem_newhandle(0);
  t_atom_long n = 0;
  binbuf_totext(b, h, &n);
  EXPECT_EQ(std::string(*h, static_cast<size_t>(n)), "#B color 5;\r");
  sysmem_freehandle(h);
  freeobject(reinterpret_cast<t_object *>(b));

  yoltest::ConsoleCapture cap;
  box_color(nullptr);
  forecolor(1, 0);
  backcolor(1, 0);
  colorinfo(nullptr);
  EXPECT_EQ(patchline_color(nullptr, 3), 0);
  EXPECT_EQ(cap.texts(POST_KIND_BUG),
            (std::vector<std::string>{"box_color: not supported", "forecolor: not supported",
                                      "backcolor: not supported", "colorinfo: not supported",
                                      "patchline_color: not supported"}));
  EXPECT_EQ(usecolor(nullptr), 1);
  EXPECT_EQ(c_usecolor(nullptr), 1);
  // Starting from 7 shows that the call really writes its outputs, since an untouched array would
  // add up to 21.
  t_atom_long rgb[3] = {7, 7, 7};
  color_getscreen(10, 10, rgb, rgb + 1, rgb + 2);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
}

}  // namespace
