// The image class: construction and size, copies from drawing objects and images, loading files
// and their failures, chroma keying, pixel and channel editing, flipping, transposing and
// resampling.
#include <juce_graphics/juce_graphics.h>

#include <fstream>
#include <string>

#include "console_capture.h"
#include "sketch_fixture.h"
#include "sketchimage/sketchimage.h"
#include "temp_tree.h"
#include "yol/ext_path.h"

namespace {

using yoltest::expect_near;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// Each test gets a new fixture, and with it a folder and console capture of its own. Images are
// made through image(), then driven by tell() when the result doesn't matter and by answer() when
// it does.
class SketchImage : public yoltest::SketchTest {
 protected:
  t_sketch_image *image(std::initializer_list<t_atom> args = {}) {
    std::vector<t_atom> a(args);
    auto *x = static_cast<t_sketch_image *>(
        object_new_typed(CLASS_NOBOX, gensym("sketch_image"), static_cast<t_atom_long>(a.size()), a.data()));
    // Only an object that was really made is handed to keep(); the caller gets the null otherwise.
    if (x) keep(&x->ob);
    return x;
  }
  static void tell(t_sketch_image *x, const char *msg, std::initializer_list<t_atom> args = {}) {
    send(reinterpret_cast<t_sketch *>(x), msg, args);
  }
  // The result starts at -99, so a message that leaves it alone can be told from one that answers
  // 0 or -1.
  static t_atom_long answer(t_sketch_image *x, const char *msg, std::initializer_list<t_atom> args = {}) {
    std::vector<t_atom> a(args);
    t_atom rv;
    atom_setlong(&rv, -99);
    object_method_typed(x, gensym(msg), static_cast<t_atom_long>(a.size()), a.data(), &rv);
    return atom_getlong(&rv);
  }
  // Bytes a, r, g, b of a pixel.
  static std::vector<int> argb(t_sketch_image *x, t_atom_long px, t_atom_long py) {
    // Rows are a row stride apart, which may be more than 4 bytes times the width. Nothing checks
    // the coordinates, so they must lie inside the image.
    const unsigned char *p = x->image->data + py * x->image->rowstride + 4 * px;
    return {p[0], p[1], p[2], p[3]};
  }
  // The vector must hold at least four values, in the order a, r, g, b.
  static void put(t_sketch_image *x, t_atom_long px, t_atom_long py, std::vector<int> argb) {
    unsigned char *p = x->image->data + py * x->image->rowstride + 4 * px;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(argb[static_cast<size_t>(i)]);
  }
  // A file of the bytes in the test's folder, by the full name the locator takes.
  std::string file(const std::string &leaf, const std::string &bytes) {
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are in
    // the file before anyone reads it.
    std::ofstream(tree_.at(leaf), std::ios::binary) << bytes;
    return "Root:" + tree_.at(leaf);
  }
  static std::string png(int w, int h, juce::Colour c) {
    juce::Image img(juce::Image::ARGB, w, h, true);
    img.clear(img.getBounds(), c);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(img, out);
    // The length is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    return std::string(static_cast<const char *>(out.getData()), out.getDataSize());
  }

  yoltest::TempTree tree_{"sketchimage"};
  yoltest::ConsoleCapture console_;
};

TEST_F(SketchImage, SizesAndTheBlankImage) {
  t_sketch_image *x = image();
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->image, nullptr);
  EXPECT_EQ(x->image->width, 32);
  EXPECT_EQ(argb(x, 31, 31), (std::vector<int>{255, 0, 0, 0}));
  x = image({L(3), L(7)});
  EXPECT_EQ(x->image->width, 3);
  EXPECT_EQ(x->image->height, 7);
  // A single number serves for both sides, and a negative one is raised to 1.
  x = image({L(-2)});
  EXPECT_EQ(x->image->width, 1);
  EXPECT_EQ(x->image->height, 1);
  std::vector<t_atom> five = {L(5)};
  object_attr_setvalueof(&x->ob, gensym("size"), 1, five.data());
  EXPECT_EQ(x->image->width, 5);
  EXPECT_EQ(x->image->height, 5);

  // Resampled: each side at least 4.
  tell(x, "scale", {L(2), L(3)});
  EXPECT_EQ(x->image->width, 4);
  EXPECT_EQ(x->image->height, 4);
  tell(x, "scale", {L(9)});
  EXPECT_EQ(x->width, 9);
  EXPECT_EQ(x->image->height, 9);
  EXPECT_EQ(argb(x, 4, 4), (std::vector<int>{255, 0, 0, 0}));  // black stays black

  // Transposed.
  x = image({L(2), L(3)});
  put(x, 1, 0, {255, 10, 20, 30});
  // Column and row change places: the 2 x 3 image becomes 3 x 2, and the pixel at (1, 0) moves to
  // (0, 1).
  tell(x, "swapxy");
  EXPECT_EQ(x->image->width, 3);
  EXPECT_EQ(x->image->height, 2);
  EXPECT_EQ(argb(x, 0, 1), (std::vector<int>{255, 10, 20, 30}));
}

TEST_F(SketchImage, CopiesOfADrawingObject) {
  // A doubled 32 x 32 sketch: the image is 32 x 32, each pixel the mean of a 2 x 2 block, opaque.
  t_sketch *sk = make({L(32), L(32)});
  ASSERT_EQ(sk->offscreen->width, 64);
  sketch_offscreen_willwrite(sk);
  // Means of the four rows: red (100 + 200 + 0 + 100) / 4 = 100, green 8 / 4 = 2, blue 40. The
  // alphas 0 to 3 must not show in the result, which is 255.
  const unsigned char c[4][4] = {{0, 100, 0, 40}, {1, 200, 0, 40}, {2, 0, 0, 40}, {3, 100, 8, 40}};
  for (int k = 0; k < 4; ++k) {
    // k runs through the block row by row: k = 2 gives row 1, column 0.
    unsigned char *p = sk->offscreen->data + (k >> 1) * sk->offscreen->rowstride + 4 * (k & 1);
    for (int i = 0; i < 4; ++i) p[i] = c[k][i];
  }
  sketch_offscreen_written(sk);
  t_sketch_image *x = image({O(sk)});
  EXPECT_EQ(x->image->width, 32);
  EXPECT_EQ(x->image->height, 32);
  EXPECT_EQ(argb(x, 0, 0), (std::vector<int>{255, 100, 2, 40}));

  // An undoubled one keeps its size; its alpha becomes 255.
  t_sketch *plain = make_plain(8, 4);
  // The last 0 is the alpha, so the 255 expected below can't come from the sketch.
  send(plain, "setpixel", {L(1), L(2), L(1), L(0), L(0), L(0)});
  t_sketch_image *y = image({O(plain)});
  EXPECT_EQ(y->image->width, 8);
  EXPECT_EQ(argb(y, 1, 2), (std::vector<int>{255, 255, 0, 0}));

  // From another image, unchanged; from anything else a blank image and -1.
  put(y, 0, 0, {7, 1, 2, 3});
  t_sketch_image *z = image({O(y)});
  EXPECT_EQ(argb(z, 0, 0), (std::vector<int>{7, 1, 2, 3}));
  // The call fails, yet z doesn't keep its old pixels: it stays 8 wide and turns opaque black.
  EXPECT_EQ(sketch_image_fromobject(z, nullptr), -1);
  EXPECT_EQ(z->image->width, 8);
  EXPECT_EQ(argb(z, 0, 0), (std::vector<int>{255, 0, 0, 0}));

  // Block copies: from a sketch the written alpha is 255 (or the blend's constant).
  t_sketch_image *dst = image({L(4), L(4)});
  // The numbers are the target position (2, 1), the source position (1, 2) and the size 1 x 1, so
  // the red pixel set in the sketch lands at (2, 1).
  tell(dst, "copypixels", {O(plain), L(2), L(1), L(1), L(2), L(1), L(1)});
  EXPECT_EQ(argb(dst, 2, 1), (std::vector<int>{255, 255, 0, 0}));
  // Half of red 255 over black 0 gives about 127; the tolerance of 1 leaves room for rounding.
  tell(dst, "blendpixels", {O(plain), F(0.5), L(0), L(0), L(1), L(2), L(1), L(1)});
  EXPECT_NEAR(argb(dst, 0, 0)[1], 127, 1);
  tell(dst, "copypixels", {O(z), L(0), L(3)});
  EXPECT_EQ(argb(dst, 0, 3), (std::vector<int>{255, 0, 0, 0}));
  tell(dst, "copypixels", {L(3), L(0), L(0)});  // not an object: nothing
}

TEST_F(SketchImage, ReadingFiles) {
  t_sketch_image *x = image({L(2), L(2)});
  put(x, 0, 0, {1, 2, 3, 4});
  t_sketch_native_image *before = x->image;
  // The same pointer shows that a failed read did not replace the native image, and the marked
  // pixel that it did not write into it.
  auto unchanged = [&](const std::string &what) {
    EXPECT_EQ(x->image, before) << what;
    EXPECT_EQ(argb(x, 0, 0), (std::vector<int>{1, 2, 3, 4})) << what;
  };

  // A file that can't be found is reported on the console but answers 0, whereas a missing
  // argument or an unreadable file answers -1.
  EXPECT_EQ(answer(x, "read", {S("no such picture.png")}), 0);
  EXPECT_TRUE(console_.contains("sketch_image: can't find file no such picture.png"));
  unchanged("missing");
  EXPECT_EQ(answer(x, "read"), -1);

  const std::string good = png(3, 5, juce::Colours::red);
  const struct {
    const char *leaf;
    std::string bytes;
  } bad[] = {
      {"short.png", good.substr(0, good.size() / 2)}, {"text.jpg", "plain words\n"}, {"empty.png", ""}};
  for (const auto &b : bad) {
    // Cleared for each file, so that an earlier message can't satisfy the check.
    console_.clear();
    const std::string name = file(b.leaf, b.bytes);
    EXPECT_EQ(answer(x, "read", {S(name.c_str())}), -1) << b.leaf;
    EXPECT_TRUE(console_.contains(std::string("sketch_image: ") + b.leaf + " error -2048 opening file"))
        << b.leaf;
    unchanged(b.leaf);
  }

  // Memory running out is said so.
  const std::string pic = file("red.png", good);
  console_.clear();
  // The failing allocator stays in place for this one read and is taken out before anything else
  // runs. The same file loads further down, so only the memory was at fault.
  sketch_sys_setallocator([](t_ptr_size) -> void * { return nullptr; });
  EXPECT_EQ(answer(x, "read", {S(pic.c_str())}), -1);
  sketch_sys_setallocator(nullptr);
  EXPECT_TRUE(console_.contains("sketch_image: not enough memory to open red.png"));
  unchanged("no memory");

  EXPECT_EQ(answer(x, "read", {S(pic.c_str())}), 0);
  EXPECT_EQ(x->width, 3);
  EXPECT_EQ(x->height, 5);
  EXPECT_EQ(argb(x, 2, 4), (std::vector<int>{255, 255, 0, 0}));
  t_sketch_image *y = image({S(pic.c_str())});
  EXPECT_EQ(y->image->height, 5);
}

TEST_F(SketchImage, AlphaChroma) {
  t_sketch_image *x = image({L(5), L(1)});
  // All pixels start with alpha 9, a value that appears in none of the expected results, so each
  // alpha must really be written.
  const std::vector<std::vector<int>> px = {{0, 255, 0}, {0, 230, 0}, {0, 200, 0}, {0, 215, 0}, {0, 0, 0}};
  for (size_t i = 0; i < px.size(); ++i)
    put(x, static_cast<t_atom_long>(i), 0, {9, px[i][0], px[i][1], px[i][2]});
  tell(x, "alphachroma", {L(0), L(1), L(0), F(0.1), F(0.1)});
  // Distance from the green key: 230 is 25 / 255 = 0.098 away, within the tolerance of 0.1, so
  // alpha is 0. 200 is 0.216 away, past 0.1 + 0.1, so it is 255. 215 is 0.157 away and falls in
  // the fade between.
  const int expected[] = {0, 0, 255, 152, 255};
  for (size_t i = 0; i < px.size(); ++i)
    EXPECT_EQ(argb(x, static_cast<t_atom_long>(i), 0)[0], expected[i]) << i;
  EXPECT_EQ(argb(x, 3, 0)[2], 215);  // only alpha changes
  // The defaults key out black.
  tell(x, "alphachroma");
  // Black had alpha 255 and green 0 after the first keying; with the defaults the two swap.
  EXPECT_EQ(argb(x, 4, 0)[0], 0);
  EXPECT_EQ(argb(x, 0, 0)[0], 255);
  tell(x, "alphachroma", {L(0), L(0), L(0), F(1e30), F(-1e30)});  // huge tolerances: everything keyed
  EXPECT_EQ(argb(x, 0, 0)[0], 0);
}

TEST_F(SketchImage, PixelsChannelsAndFlips) {
  t_sketch_image *x = image({L(3), L(2)});
  // 0.5 becomes 127, as 127.5 is cut, and 2 is limited to 255. Without a fifth number the alpha is
  // 255.
  tell(x, "setpixel", {L(2), L(1), L(1), F(0.5), L(2)});
  EXPECT_EQ(argb(x, 2, 1), (std::vector<int>{255, 255, 127, 255}));
  expect_near(ask(reinterpret_cast<t_sketch *>(x), "getpixel", {L(2), L(1)}), {1, 127.f / 255.f, 1, 1});
  // Outside the image the answer is opaque black, not an error.
  expect_near(ask(reinterpret_cast<t_sketch *>(x), "getpixel", {L(9), L(9)}), {0, 0, 0, 1});

  // "flip" alone flips both ways.
  tell(x, "flip");
  EXPECT_EQ(argb(x, 0, 0), (std::vector<int>{255, 255, 127, 255}));
  // Only the horizontal flip is on, so the pixel goes from (0, 0) to (2, 0) and stays in its row.
  tell(x, "flip", {L(1), L(0)});
  EXPECT_EQ(argb(x, 2, 0), (std::vector<int>{255, 255, 127, 255}));

  tell(x, "clear", {F(0.2)});
  EXPECT_EQ(argb(x, 1, 1), (std::vector<int>{255, 51, 0, 0}));
  tell(x, "clearchannel", {S("blue"), F(0.5)});
  EXPECT_EQ(argb(x, 1, 1)[3], 127);
  // Red was 51 after the clear: 51 * 2 = 102, plus 0.1 * 255 cut to 25, gives 127.
  tell(x, "adjustchannel", {S("red"), L(2), F(0.1)});
  EXPECT_EQ(argb(x, 1, 1)[1], 25 + 102);

  // Channel copies from another image only.
  t_sketch_image *y = image({L(3), L(2)});
  put(y, 0, 0, {255, 10, 20, 200});
  EXPECT_EQ(answer(x, "copychannel", {O(y), S("blue"), S("green")}), 0);
  EXPECT_EQ(argb(x, 0, 0)[2], 200);
  // The trailing 1 inverts the copied channel: 255 - 10 = 245.
  EXPECT_EQ(answer(x, "copychannel", {O(y), S("red"), S("alpha"), L(1)}), 0);
  EXPECT_EQ(argb(x, 0, 0)[0], 245);
  // Blue 200 is mixed into the red of 127 left by "adjustchannel", both weighted 128 of 256:
  // (25600 + 16256) >> 8 = 163.
  EXPECT_EQ(answer(x, "blendchannel", {O(y), F(0.5), S("blue"), S("red")}), 0);
  EXPECT_EQ(argb(x, 0, 0)[1], (200 * 128 + 128 * 127) >> 8);
  // A drawing object is refused as a channel source, and so is an unknown channel name on the next
  // line.
  EXPECT_EQ(answer(x, "copychannel", {O(make_plain(8, 8)), S("red"), S("red")}), -1);
  EXPECT_EQ(answer(x, "copychannel", {O(y), S("purple"), S("red")}), -1);
  EXPECT_EQ(answer(x, "tonamedmatrix", {S("m")}), -1);  // no video/matrix extension here
  EXPECT_EQ(answer(x, "fromnamedmatrix", {S("m")}), -1);
}

}  // namespace
