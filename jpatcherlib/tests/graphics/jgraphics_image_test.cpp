// Image surfaces: caller memory, image files by name and path, from memory and from a bundle's
// resources, the shared table, writing PNG and JPEG, pixels, scrolling, drawing, the messages and
// bad files.
#include <cstring>
#include <functional>

#include "graphics_fixture.h"
#include "yol/ext_bundle.h"
#include "yol/ext_filetype.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

using graphicstest::Canvas;
using graphicstest::encode;
using graphicstest::Folder;
using graphicstest::near_channel;
using graphicstest::two_colour_image;

// A 1 x 1 GIF of one red pixel.
const unsigned char kRedGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0,  0,
                                 0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, ';'};

// The colour is whatever the call stores in c. A point outside the surface gives red 0 and alpha
// 0, which the ReadAndWriteInsideOnly test depends on.
t_jrgba pixel(t_jsurface *s, int x, int y) {
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, x, y, &c);
  return c;
}

// The colour channels have a slack of 0.1 because some of the pictures have been through JPEG,
// which is lossy. Alpha is compared exactly, so a picture that is even slightly transparent fails.
bool is_red(const t_jrgba &c) { return c.red > 0.9 && c.green < 0.1 && c.blue < 0.1 && c.alpha == 1.; }
bool is_blue(const t_jrgba &c) { return c.red < 0.1 && c.green < 0.1 && c.blue > 0.9 && c.alpha == 1.; }

// GoogleTest constructs a new fixture for each test, so the folder and the console capture are not
// carried over from one test to the next.
struct ImageFiles : ::testing::Test {
  Folder folder;
  yoltest::ConsoleCapture console;
};

// The colours are sampled near the left and right ends of the 20 x 10 picture, since JPEG may mix
// the two colours close to where they meet.
TEST_F(ImageFiles, JpegFromAFileIsArgbFromMemoryTheDecodersRgb) {
  const juce::MemoryBlock jpeg = encode(two_colour_image(), true);
  folder.write("pic.jpg", jpeg);
  t_jsurface *file = jgraphics_image_surface_create_from_file("pic.jpg", folder.path);
  t_jsurface *mem = jgraphics_image_surface_create_from_filedata(jpeg.getData(), jpeg.getSize());
  ASSERT_NE(file, nullptr);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(file->image->getFormat(), juce::Image::ARGB);
  EXPECT_EQ(mem->image->getFormat(), juce::Image::RGB);
  // JPEG carries no alpha, so a surface that has an alpha channel must have it filled with full
  // opacity at every pixel.
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(pixel(file, x, y).alpha, 1.) << x << "," << y;
  EXPECT_TRUE(is_red(pixel(file, 2, 5)));
  EXPECT_TRUE(is_blue(pixel(mem, 17, 5)));
  jgraphics_surface_destroy(file);
  jgraphics_surface_destroy(mem);
  EXPECT_EQ(console.count(), 0u);
}

TEST_F(ImageFiles, PngAndGifFromMemory) {
  juce::Image img(juce::Image::ARGB, 4, 4, true);
  img.setPixelAt(1, 1, juce::Colour(juce::uint8(255), 0, 0, juce::uint8(128)));
  const juce::MemoryBlock png = encode(img, false);
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(png.getData(), png.getSize());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->image->getFormat(), juce::Image::ARGB);
  // At alpha 128 the surface stores red 255 as about 128, and reading the pixel divides the alpha
  // out again to about 255. Rounding on the way is why red gets a tolerance of 5.
  const t_jrgba half = pixel(s, 1, 1);
  EXPECT_TRUE(near_channel(static_cast<int>(half.red * 255), 255, 5));  // premultiplied on the way
  EXPECT_TRUE(near_channel(static_cast<int>(half.alpha * 255), 128));
  EXPECT_EQ(pixel(s, 0, 0).alpha, 0.);
  jgraphics_surface_destroy(s);

  t_jsurface *gif = jgraphics_image_surface_create_from_filedata(kRedGif, sizeof kRedGif);
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(is_red(pixel(gif, 0, 0)));
  jgraphics_surface_destroy(gif);
  // Null data with a size, and good data with size 0, are both answered with null.
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(nullptr, 4), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(kRedGif, 0), nullptr);
}

// The import's picture (A, R, G, B bytes, colours as the file has them) becomes a premultiplied
// surface.
TEST_F(ImageFiles, ImportedFilesArePremultipliedSurfaces) {
  juce::Image img(juce::Image::ARGB, 2, 1, true);
  img.setPixelAt(0, 0, juce::Colour(juce::uint8(255), 0, 0, juce::uint8(128)));
  img.setPixelAt(1, 0, juce::Colour(0, 0, 255));
  folder.write("half.png", encode(img, false));
  t_jsurface *s = jgraphics_image_surface_create_from_qtfile("half.png", folder.path);
  ASSERT_NE(s, nullptr);
  // The stored words are read directly here, because get_pixel divides the alpha out again and
  // would hide whether the surface is premultiplied.
  const juce::Image::BitmapData bits(*s->image, juce::Image::BitmapData::readOnly);
  const auto *p = reinterpret_cast<const juce::PixelARGB *>(bits.getPixelPointer(0, 0));
  EXPECT_EQ(p->getAlpha(), 128);
  EXPECT_TRUE(near_channel(p->getRed(), 128, 2));  // stored premultiplied
  EXPECT_NEAR(pixel(s, 0, 0).red, 1.0, 0.02);
  EXPECT_TRUE(is_blue(pixel(s, 1, 0)));
  jgraphics_surface_destroy(s);
  folder.write("text.png", "not a picture", 13);
  EXPECT_EQ(jgraphics_image_surface_create_from_qtfile("text.png", folder.path), nullptr);
  // A missing file gives null silently here, whereas jgraphics_image_surface_create_from_file
  // posts an error for one; see MessagesOfTheFileCalls.
  EXPECT_EQ(jgraphics_image_surface_create_from_qtfile("missing.png", folder.path), nullptr);
  EXPECT_EQ(console.count(), 0u);
}

// GIF fixtures: a 5 x 9 interlaced image whose rows cycle red, green, blue, white; a 6 x 4 image
// with a transparent colour; and 64 x 3 of long runs, whose codes name entries as they are made.
TEST_F(ImageFiles, GifsAreReadAsTheirPixels) {
  // An interlaced GIF of 9 rows stores them in the order 0, 8, 4, 2, 6, 1, 3, 5, 7. If they were
  // left in that order, row 1 would show the red of row 8 instead of green, so the cycle reveals
  // rows put in the wrong place.
  const juce::Colour cycle[4] = {juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                 juce::Colours::white};
  struct Case {
    const char *file;
    int w, h;
    // The format follows the file: ARGB for the one with a transparent colour, RGB for the other
    // two.
    juce::Image::PixelFormat format;
    std::function<juce::Colour(int, int)> expected;
  };
  const Case cases[] = {
      {"interlaced.gif", 5, 9, juce::Image::RGB, [&](int, int y) { return cycle[y % 4]; }},
      {"transparent.gif", 6, 4, juce::Image::ARGB,
       [](int x, int y) { return x < 3 && y < 3 ? juce::Colour() : juce::Colours::red; }},
      {"runs.gif", 64, 3, juce::Image::RGB,
       [&](int x, int y) {
         // Blue fills row 0 and runs on to x 29 of row 1, 94 pixels in one run. White takes the
         // other 34 pixels of row 1, then row 2 alternates: (0, 2) is white and (1, 2) is blue.
         return y == 0 || (y == 1 && x < 30) ? cycle[2] : (y == 1 || x % 2 == 0 ? cycle[3] : cycle[2]);
       }},
  };
  for (const Case &k : cases) {
    juce::MemoryBlock bytes;
    ASSERT_TRUE(juce::File(std::string(YOL_TEST_DATA_DIR) + "/graphics/" + k.file).loadFileAsData(bytes));
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(bytes.getData(), bytes.getSize());
    ASSERT_NE(s, nullptr) << k.file;
    EXPECT_EQ(s->image->getFormat(), k.format) << k.file;
    // The size is asserted before the pixels are compared, so the loop below stays inside the
    // surface.
    ASSERT_EQ(jgraphics_image_surface_get_width(s), k.w);
    ASSERT_EQ(jgraphics_image_surface_get_height(s), k.h);
    for (int y = 0; y < k.h; y++)
      for (int x = 0; x < k.w; x++)
        ASSERT_EQ(s->image->getPixelAt(x, y), k.expected(x, y)) << k.file << " " << x << "," << y;
    jgraphics_surface_destroy(s);
    // Without its last pixels' codes the file gives nothing.
    for (size_t cut : {bytes.getSize() - 4, bytes.getSize() / 2})
      EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bytes.getData(), cut), nullptr)
          << k.file << " " << cut;
  }
}

TEST_F(ImageFiles, ReferencedSurfacesAreSharedUntilTheLastHolderGoes) {
  folder.write("shared.png", encode(two_colour_image(), false));
  // Both calls give the same surface, and each counts as one reference that its caller must give
  // back with its own destroy.
  t_jsurface *a = jgraphics_image_surface_create_referenced("shared.png", folder.path);
  t_jsurface *b = jgraphics_image_surface_create_referenced("shared.png", folder.path);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refcount, 2);
  // A changed file is seen only once every reference to the old surface is gone.
  juce::Image green(juce::Image::RGB, 20, 10, true);
  // Lime is told from the red and blue of the first picture by one pixel, so the test can see
  // which version of the file a surface was loaded from.
  green.clear(green.getBounds(), juce::Colours::lime);
  folder.write("shared.png", encode(green, false));
  t_jsurface *c = jgraphics_image_surface_create_referenced("shared.png", folder.path);
  EXPECT_EQ(c, a);
  EXPECT_TRUE(is_red(pixel(c, 2, 2)));
  // a, b and c are one pointer held three times, so it takes all three destroys to let the surface
  // go. None of the three may be used after this loop.
  for (t_jsurface *s : {a, b, c}) jgraphics_surface_destroy(s);
  t_jsurface *d = jgraphics_image_surface_create_referenced("shared.png", folder.path);
  ASSERT_NE(d, nullptr);
  // A count of 1 and the new file's colour show that the picture was loaded afresh. The pointer is
  // not compared with a, since a freed address may be handed out again.
  EXPECT_EQ(d->refcount, 1);
  EXPECT_EQ(pixel(d, 2, 2).green, 1.);
  jgraphics_surface_destroy(d);
}

TEST_F(ImageFiles, WrittenPngReadsBackWithTheSamePixels) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 6);
  // Red varies with x and green with y, so swapped rows, columns or channels show up in the
  // comparison. Alpha stays 1, so premultiplying loses nothing and the pixels can be compared
  // exactly.
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) jgraphics_image_surface_set_pixel(s, x, y, t_jrgba{x / 7., y / 5., 0.5, 1});
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "out.png", folder.path, 72), 0);
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "out.png", folder.path, 72), 0);  // over the old file
  t_jsurface *back = jgraphics_image_surface_create_from_file("out.png", folder.path);
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++)
      ASSERT_EQ(s->image->getPixelAt(x, y), back->image->getPixelAt(x, y)) << x << "," << y;
  jgraphics_surface_destroy(back);

  // Every failure answers -1.
  juce::Image img(juce::Image::ARGB, 2, 2, true);
  juce::Graphics gr(img);
  t_jgraphics *internal = jgraphics_create_internal(gr, {}, 2, 2);
  EXPECT_EQ(jgraphics_image_surface_writepng(internal->target, "none.png", folder.path, 72), -1);  // no image
  jgraphics_destroy(internal);
  EXPECT_EQ(jgraphics_image_surface_writepng(s, "out.png", -32000, 72), -1);  // no such folder
  // The file inside makes the folder non-empty, so a plain delete of that path cannot clear the
  // way for the picture.
  folder.dir("taken");
  folder.file("taken/inside");
  EXPECT_EQ(jgraphics_image_surface_writepng(s, "taken", folder.path, 72), -1);  // a folder in the way
  EXPECT_EQ(jgraphics_image_surface_writepng(nullptr, "out.png", folder.path, 72), -1);
  jgraphics_surface_destroy(s);
}

TEST_F(ImageFiles, WritingToMemory) {
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(kRedGif, sizeof kRedGif);
  struct Case {
    // Type 0 writes PNG and type 1 writes JPEG. Type 2 stands for a type that is not written,
    // which is reported through a size of 0 and a null pointer.
    t_atom_long type;
    const char *magic;
  };
  for (const Case &k : {Case{0, "\x89PNG"}, Case{1, "\xff\xd8"}, Case{2, ""}}) {
    void *data = nullptr;
    // The size starts at -1 so that the 0 expected for a type that is not written has to come from
    // the call.
    t_atom_long size = -1;
    jgraphics_write_image_surface_to_filedata(s, k.type, &data, &size);
    if (!*k.magic) {
      EXPECT_EQ(size, 0);
      EXPECT_EQ(data, nullptr);
      continue;
    }
    // This also guards the memcmp below, which reads up to 4 bytes, the length of the PNG
    // signature start.
    ASSERT_GT(size, 4);
    EXPECT_EQ(std::memcmp(data, k.magic, std::strlen(k.magic)), 0) << k.type;
    t_jsurface *back = jgraphics_image_surface_create_from_filedata(data, static_cast<t_atom_ulong>(size));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(is_red(pixel(back, 0, 0)));
    jgraphics_surface_destroy(back);
    // The written bytes belong to the caller, who frees them with sysmem_freeptr.
    sysmem_freeptr(data);
  }
  jgraphics_surface_destroy(s);
}

TEST_F(ImageFiles, FileTypes) {
  t_atom_long count = 0, *types = nullptr;
  // The flag starts at 1 so that the 0 checked below must have been set by the call. The test
  // accordingly frees nothing.
  char alloc = 1;
  jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
  // An assert, because the checks below index the table up to 33.
  ASSERT_EQ(count, 34);
  EXPECT_EQ(alloc, 0);
  // Codes are four characters, with shorter names padded by a space. "FLI " stands at both 7 and
  // 30, so the table keeps duplicates and is checked by position.
  auto code = [](const char *s) { return static_cast<t_atom_long>(YOL_FOURCC(s[0], s[1], s[2], s[3])); };
  EXPECT_EQ(types[0], code("MooV"));
  EXPECT_EQ(types[7], code("FLI "));
  EXPECT_EQ(types[30], code("FLI "));
  EXPECT_EQ(types[24], code("PNG "));
  EXPECT_EQ(types[33], code("svg "));
}

TEST_F(ImageFiles, MessagesOfTheFileCalls) {
  // No such file: the path cannot be resolved.
  EXPECT_EQ(jgraphics_image_surface_create_from_file("missing.png", folder.path), nullptr);
  EXPECT_EQ(jsvg_create_from_file("missing.svg", folder.path), nullptr);
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"jgraphics_image_surface_create_from_file: can't get pathname",
                                      "jsvg_create_from_file: can't get pathname"}));
  // A path id above 0 names a collective; with none open, no temporary copy can be made.
  EXPECT_EQ(jgraphics_image_surface_create_from_file("pic.png", 7), nullptr);
  // The failed copy is looked for among the plain posts, not the errors. The list has one entry,
  // so the two failures above posted nothing of this kind.
  EXPECT_EQ(
      console.texts(POST_KIND_POST),
      (std::vector<std::string>{"jgraphics_image_surface_create_from_file: unable to write temp file"}));
}

TEST_F(ImageFiles, BadFilesGiveNullWithoutMessagesAndDisturbNothing) {
  const juce::MemoryBlock png = encode(two_colour_image(), false), jpeg = encode(two_colour_image(), true);
  folder.write("good.png", png);
  // This reference is held while the bad files go through the shared table, so that the test can
  // check afterwards that the entry is still there.
  t_jsurface *good = jgraphics_image_surface_create_referenced("good.png", folder.path);
  ASSERT_NE(good, nullptr);
  // A PNG's closing IEND chunk takes 12 bytes and the checksum before it 4, so cutting 20 also
  // loses 4 bytes of pixel data. The first 20 bytes of the GIF hold its header, its palette and
  // the comma that opens the image, but no size or pixels.
  const std::pair<const char *, juce::MemoryBlock> bad[] = {
      {"cut.png", juce::MemoryBlock(png.getData(), png.getSize() - 20)},  // into the pixel data
      {"cut2.png", juce::MemoryBlock(png.getData(), png.getSize() / 2)},
      {"cut.jpg", juce::MemoryBlock(jpeg.getData(), jpeg.getSize() / 2)},
      {"head.jpg", juce::MemoryBlock(jpeg.getData(), 40)},
      {"text.png", juce::MemoryBlock("this is not an image at all", 27)},
      {"cut.gif", juce::MemoryBlock(kRedGif, 20)},
  };
  // Each bad file is tried by path, through the shared table and from memory, since all three ways
  // must refuse it.
  for (const auto &[name, bytes] : bad) {
    folder.write(name, bytes);
    EXPECT_EQ(jgraphics_image_surface_create_from_file(name, folder.path), nullptr) << name;
    EXPECT_EQ(jgraphics_image_surface_create_referenced(name, folder.path), nullptr) << name;
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bytes.getData(), bytes.getSize()), nullptr)
        << name;
  }
  // These files exist and their paths resolve, so the path message does not apply; undecodable
  // contents are reported by the null alone.
  EXPECT_EQ(console.count(), 0u);
  EXPECT_EQ(jgraphics_image_surface_create_referenced("good.png", folder.path), good);
  EXPECT_TRUE(is_red(pixel(good, 2, 2)));
  // One destroy for each of the two references taken on good.png.
  jgraphics_surface_destroy(good);
  jgraphics_surface_destroy(good);
}

TEST_F(ImageFiles, SizesPastTheLimitAreRefused) {
  // A PNG header that claims 70000 x 70000 pixels in a few bytes.
  juce::MemoryBlock png = encode(two_colour_image(), false);
  auto *b = static_cast<unsigned char *>(png.getData());
  const unsigned char big[8] = {0, 1, 0x11, 0x70, 0, 1, 0x11, 0x70};
  // A PNG has 8 signature bytes, a 4-byte length and the 4 letters IHDR before its width, so width
  // and height are the big-endian words at 16 and 20. 0x00011170 is 70000, and 70000 x 70000 is
  // 4,900,000,000 pixels, more than a 32-bit count can hold.
  std::memcpy(b + 16, big, 8);
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(png.getData(), png.getSize()), nullptr);
  // Below the limit a file loads; with the limit lowered under its size it does not.
  const juce::MemoryBlock jpeg = encode(two_colour_image(), true);
  // The limit outlives this test, so the old value is kept and put back at the end.
  const t_atom_ulong limit = jgraphics_get_image_pixel_limit();
  // The JPEG has 20 x 10 = 200 pixels, so 199 is one too few. The limit is inclusive: at 200 the
  // same bytes load.
  jgraphics_set_image_pixel_limit(199);
  for (const juce::MemoryBlock *m : {&jpeg, static_cast<const juce::MemoryBlock *>(&png)})
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(m->getData(), m->getSize()), nullptr);
  jgraphics_set_image_pixel_limit(200);
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(jpeg.getData(), jpeg.getSize());
  // An EXPECT, because a failing ASSERT would return from the test before the limit is restored.
  EXPECT_NE(s, nullptr);
  jgraphics_surface_destroy(s);
  jgraphics_set_image_pixel_limit(limit);
}

TEST_F(ImageFiles, BundleResources) {
  const std::string contents = folder.dir("thing.ylo/Contents/Resources");
  folder.write("thing.ylo/Contents/Resources/only.jpg", encode(two_colour_image(), true));
  folder.write("thing.ylo/Contents/Resources/both.png", encode(two_colour_image(), false));
  // The green picture is 2 pixels wide against the other's 20, so the width alone tells whether
  // both.png or both.jpg was opened.
  juce::Image green(juce::Image::RGB, 2, 2, true);
  green.clear(green.getBounds(), juce::Colours::lime);
  folder.write("thing.ylo/Contents/Resources/both.jpg", encode(green, true));
  folder.write("thing.ylo/Contents/Resources/plain", encode(green, false));
  folder.write("thing.ylo/Contents/Resources/pic.svg", "<svg width='4' height='2'/>", 27);
  t_bundleref bundle = bundle_create(folder.at("thing.ylo").c_str());
  ASSERT_NE(bundle, nullptr);
  // The resource names are given without an extension: "only" finds only.jpg, while "plain"
  // matches a file that has none.
  t_jsurface *only = jgraphics_image_surface_create_from_resource(bundle, "only");
  t_jsurface *both = jgraphics_image_surface_create_from_resource(bundle, "both");
  t_jsurface *plain = jgraphics_image_surface_create_from_resource(bundle, "plain");
  ASSERT_NE(only, nullptr);
  ASSERT_NE(both, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(both), 20);  // the png comes first
  EXPECT_EQ(jgraphics_image_surface_get_width(plain), 2);
  EXPECT_EQ(jgraphics_image_surface_create_from_resource(bundle, "missing"), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_resource(nullptr, "only"), nullptr);
  t_jsvg *svg = jsvg_create_from_resource(bundle, "pic");
  ASSERT_NE(svg, nullptr);
  jsvg_destroy(svg);
  EXPECT_EQ(jsvg_create_from_resource(bundle, "missing"), nullptr);
  for (t_jsurface *s : {only, both, plain}) jgraphics_surface_destroy(s);
  bundle_release(bundle);
}

// ---- Caller memory ------------------------------------------------------------------------------------

int g_freed = 0;
// It adds the number behind arg instead of 1, so the count also shows that the caller's argument
// reached the callback.
void count_free(void *arg) { g_freed += *static_cast<int *>(arg); }

TEST(ImageData, SurfacesOverCallerMemoryDrawIntoItAndFreeItOnce) {
  // Rows are 16 bytes, or 4 words, for a surface 3 pixels wide, so the last word of each row is
  // padding. Pixel (x, y) is pixels[4 * y + x], which puts (1, 1) at index 5.
  t_uint32 pixels[4 * 3] = {};
  int weight = 1;
  g_freed = 0;
  t_jsurface *s = jgraphics_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(pixels), JGRAPHICS_FORMAT_ARGB32, 3, 3, 16, count_free, &weight);
  ASSERT_NE(s, nullptr);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  jgraphics_rectangle_fill_fast(g, 1, 1, 1, 1);
  jgraphics_destroy(g);
  EXPECT_EQ(pixels[4 + 1], 0xff0000ffu);  // row 1 starts 16 bytes in
  EXPECT_EQ(pixels[0], 0u);
  // Destroying the drawing context does not release the caller's memory; the callback runs when
  // the surface itself goes.
  EXPECT_EQ(g_freed, 0);
  jgraphics_surface_destroy(s);
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(
      jgraphics_image_surface_create_for_data(nullptr, JGRAPHICS_FORMAT_ARGB32, 3, 3, 16, nullptr, nullptr),
      nullptr);
  // Five pixels of 4 bytes need 20 bytes, but the rows are only 16 bytes apart.
  EXPECT_EQ(jgraphics_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels),
                                                    JGRAPHICS_FORMAT_ARGB32, 5, 3, 16, nullptr, nullptr),
            nullptr);  // rows shorter than the width
}

TEST(ImageData, PremultiplyingCallerPixels) {
  struct Case {
    t_uint32 in, out;
  };
  // Each channel becomes channel * alpha / 255, rounded. In the last case alpha is 64, so 128, 64
  // and 32 become 32, 16 and 8.
  const Case cases[] = {
      {0x80ff0000u, 0x80800000u},  // red 255 at alpha 128 becomes 128
      {0x00ffffffu, 0x00000000u},  // alpha 0 clears the colour
      {0xff123456u, 0xff123456u},  // alpha 255 leaves it
      {0x40804020u, 0x40201008u},
  };
  for (const Case &k : cases) {
    t_uint32 p = k.in;
    // The caller's own word is rewritten in place while the surface is made, so p is checked
    // before the destroy.
    t_jsurface *s = jgraphics_image_surface_create_for_data_premult(
        reinterpret_cast<unsigned char *>(&p), JGRAPHICS_FORMAT_ARGB32, 1, 1, 4, nullptr, nullptr);
    EXPECT_EQ(p, k.out) << std::hex << k.in;
    jgraphics_surface_destroy(s);
  }
}

// ---- Pixels --------------------------------------------------------------------------------------------

TEST(Pixels, ReadAndWriteInsideOnly) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
  jgraphics_image_surface_set_pixel(s, 1, 2, t_jrgba{1, 0, 0, 0.5});
  jgraphics_image_surface_set_pixel(s, -1, 0, t_jrgba{1, 1, 1, 1});
  // Valid coordinates run from 0 to 3, so (4, 4) is the first point past both edges. Writes
  // outside are ignored.
  jgraphics_image_surface_set_pixel(s, 4, 4, t_jrgba{1, 1, 1, 1});
  const t_jrgba in = pixel(s, 1, 2);
  EXPECT_NEAR(in.red, 1., 0.01);
  // An alpha of 0.5 is stored in 8 bits as 128, so it reads back as 128 / 255, a little over a
  // half.
  EXPECT_EQ(in.alpha, 128 / 255.);
  for (auto [x, y] : {std::pair{-1, 0}, {4, 4}, {0, 100}}) {
    const t_jrgba out = pixel(s, x, y);
    EXPECT_EQ(out.alpha, 0.);
    EXPECT_EQ(out.red, 0.);
  }
  // Locked pixels: premultiplied 0xAARRGGBB words at (x, y), with the strides.
  t_atom_long line = 0, px = 0;
  // Locking the whole surface gives the address of (0, 0), from which the address of the partial
  // lock below can be worked out.
  unsigned char *base = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, 4, 4, &line, &px);
  // Columns 1 to 3 and rows 2 to 3 reach exactly to the right and bottom edges, which is still
  // allowed. The address is 2 * 16 + 1 * 4 = 36 bytes after base.
  unsigned char *at = jgraphics_image_surface_lockpixels(s, 1, 2, 3, 2, &line, &px);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(px, 4);
  EXPECT_EQ(line, 16);
  EXPECT_EQ(at, base + 2 * line + 1 * px);
  t_uint32 word;
  std::memcpy(&word, at, 4);
  EXPECT_EQ(word, juce_color_from_doubles(1, 0, 0, 0.5).getPixelARGB().getNativeARGB());
  jgraphics_image_surface_unlockpixels(s, at);
  jgraphics_image_surface_unlockpixels_readonly(s, base);
  // Columns 2 to 4 would need a fifth column. The rectangle is refused, not clipped.
  EXPECT_EQ(jgraphics_image_surface_lockpixels(s, 2, 2, 3, 1, nullptr, nullptr), nullptr);  // past the edge
  EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 1, 1, nullptr, nullptr), nullptr);
  jgraphics_image_surface_clear(s, 0, 0, 4, 4);
  EXPECT_EQ(pixel(s, 1, 2).alpha, 0.);
  jgraphics_surface_destroy(s);
}

TEST(Pixels, ScrollingMovesPixelsAndReportsTheExposedStrip) {
  // The surface is wider than the 100 x 100 area that is scrolled. Moving that area 10 to the
  // right takes the red pixel from x 5 to 15 and uncovers its leftmost 10 columns.
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 120, 100);
  jgraphics_image_surface_set_pixel(s, 5, 5, t_jrgba{1, 0, 0, 1});
  t_jpath *exposed = nullptr;
  jgraphics_image_surface_scroll(s, 0, 0, 100, 100, 10, 0, &exposed);
  ASSERT_NE(exposed, nullptr);
  EXPECT_EQ(exposed->path.getBounds(), juce::Rectangle<float>(0, 0, 10, 100));
  EXPECT_TRUE(is_red(pixel(s, 15, 5)));
  // The exposed path belongs to the caller. A caller that does not need it passes null, as the
  // next call does.
  jgraphics_path_destroy(exposed);
  jgraphics_image_surface_scroll(s, 0, 0, 100, 100, 0, 10, nullptr);
  EXPECT_TRUE(is_red(pixel(s, 15, 15)));
  jgraphics_surface_destroy(s);
}

TEST(Pixels, DrawingASurfaceScalesItIntoTheDestinationAtTheColoursOpacity) {
  t_jsurface *src = jgraphics_image_surface_create_from_filedata(kRedGif, sizeof kRedGif);
  Canvas c(40, 20);
  jgraphics_scale(c.g, 2, 2);
  // The destination rectangle is in user space: (1, 1) with size 4 x 4 under scale(2, 2) covers
  // device pixels 2 to 9 each way. So (9, 9) is the last one painted and (10, 10) is outside.
  jgraphics_image_surface_draw(c.g, src, t_rect{0, 0, 1, 1}, t_rect{1, 1, 4, 4});
  EXPECT_EQ(c.at(2, 2), juce::Colours::red);
  EXPECT_EQ(c.at(9, 9), juce::Colours::red);
  EXPECT_FALSE(c.painted(10, 10));
  jgraphics_identity_matrix(c.g);
  jgraphics_translate(c.g, 30, 3);
  // Only the alpha of this colour matters here: the picture is drawn at half opacity, giving alpha
  // 128.
  jgraphics_set_source_rgba(c.g, 0, 0, 0, 0.5);
  // No rectangles are given, so the picture is drawn at its own size from the user origin. Being 1
  // x 1, it covers (30, 3) and leaves (31, 3) unpainted.
  jgraphics_image_surface_draw_fast(c.g, src);
  EXPECT_TRUE(near_channel(c.at(30, 3).getAlpha(), 128));
  EXPECT_FALSE(c.painted(31, 3));
  jgraphics_surface_destroy(src);
}

}  // namespace
