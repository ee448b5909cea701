// The image import: files decoded into native images, the alpha rule, the scale modes, the options
// record, bad files, files inside collectives and the temporary files they are read through.
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "qtimage/imagedecode.h"
#include "qtimage/nativeimage.h"
#include "yol/ext_collective.h"
#include "yol/ext_qtimage.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

namespace {

[[maybe_unused]] ::testing::Environment *const s_root_env =
    ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("qtimage_test"));

constexpr t_fourcc kCollective = YOL_FOURCC('y', 'l', '@', 'c');

std::string encode(const juce::Image &img, bool jpeg) {
  juce::MemoryOutputStream out;
  if (jpeg) {
    juce::JPEGImageFormat f;
    f.setQuality(1.0f);
    f.writeImageToStream(img, out);
  } else {
    juce::PNGImageFormat().writeImageToStream(img, out);
  }
  return std::string(static_cast<const char *>(out.getData()), out.getDataSize());
}

// 4 x 2: the left half opaque red, the right half blue at half alpha (or opaque without alpha).
std::string two_halves(bool alpha, bool jpeg = false) {
  juce::Image img(alpha ? juce::Image::ARGB : juce::Image::RGB, 4, 2, true);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      img.setPixelAt(x, y,
                     x < 2 ? juce::Colour(255, 0, 0)
                           : juce::Colour(juce::uint8(0), 0, 255, juce::uint8(alpha ? 128 : 255)));
  return encode(img, jpeg);
}

// A, R, G, B of a pixel.
std::vector<int> argb(t_sketch_native_image *im, t_atom_long x, t_atom_long y) {
  const unsigned char *p = im->data + y * im->rowstride + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

class Import : public filestest::FolderTest {
 protected:
  static void SetUpTestSuite() {
    // Temporary files go under the test's own root.
    setenv("TMPDIR", filestest::TempRoot::root().c_str(), 1);
    xpcoll_init_base();
  }
  void TearDown() override {
    sketch_native_image_free(world_);
    qti_extra_free(opt_);
  }
  t_atom_long open(const char *name, short path) { return qtimage_open(name, path, &world_, opt_); }
  t_qti_extra *opt() {
    if (!opt_) opt_ = qti_extra_new();
    return opt_;
  }
  static std::string tempdir() {
    t_fsref ref;
    path_tofsref(path_tempfolder(), nullptr, &ref);
    return ref.fs_path;
  }
  // A collective in the test's folder holding one entry.
  short collective(const char *entry, const std::string &bytes) {
    t_xpcoll *x = nullptr;
    EXPECT_EQ(xpcoll_beginwrite("set.ylf", path_, &x), 0);
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    EXPECT_NE(xpcoll_addhandle(x, h, entry, YOL_FOURCC('P', 'N', 'G', ' '), 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    t_xpcoll *c = xpcoll_open("set.ylf", path_, kCollective, 0, 0, nullptr);
    EXPECT_NE(c, nullptr);
    if (!c) return 0;
    xpcoll_reference(c);  // held for the test: the last entry handle closed would free it
    colls_.push_back(c);
    return c->c_volume;
  }
  ~Import() override {
    for (t_xpcoll *c : colls_) xpcoll_dereference(c);
  }

  t_sketch_native_image *world_ = nullptr;
  t_qti_extra *opt_ = nullptr;
  std::vector<t_xpcoll *> colls_;
};

TEST_F(Import, AlphaIsKeptOnlyWhereTheFileHasSome) {
  put("alpha.png", two_halves(true));
  ASSERT_EQ(open("alpha.png", path_), 0);
  ASSERT_NE(world_, nullptr);
  EXPECT_EQ(world_->width, 4);
  EXPECT_EQ(world_->height, 2);
  EXPECT_EQ(argb(world_, 0, 1), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(argb(world_, 3, 0)[0], 128);
  EXPECT_GE(argb(world_, 3, 0)[3], 250);  // not premultiplied (the fixture's writer rounds)

  // A JPEG, a PNG without alpha and a PNG whose alpha is 0 everywhere are opaque.
  put("pic.jpg", two_halves(false, true));
  juce::Image clear(juce::Image::ARGB, 3, 3, true);
  clear.setPixelAt(1, 1, juce::Colour(juce::uint8(10), 20, 30, juce::uint8(0)));
  put("clear.png", encode(clear, false));
  put("rgb.png", two_halves(false));
  for (const char *name : {"pic.jpg", "clear.png", "rgb.png"}) {
    sketch_native_image_free(world_);
    world_ = nullptr;
    ASSERT_EQ(open(name, path_), 0) << name;
    for (t_atom_long y = 0; y < world_->height; ++y)
      for (t_atom_long x = 0; x < world_->width; ++x) ASSERT_EQ(argb(world_, x, y)[0], 255) << name;
  }
  EXPECT_GT(argb(world_, 0, 0)[1], 250);  // the last one's red half
}

TEST_F(Import, ScaleModes) {
  put("pic.png", two_halves(false));
  // 2: fitted to a box with an offset; the new world reaches from (0, 0) to its far corner.
  const t_rect16 box = {10, 20, 110, 220};
  ASSERT_EQ(qti_extra_scalemode_set(opt(), QTI_SCALE_RECT), 0);
  ASSERT_EQ(qti_extra_rect_set(opt(), &box), 0);
  ASSERT_EQ(open("pic.png", path_), 0);
  EXPECT_EQ(world_->width, 220);
  EXPECT_EQ(world_->height, 110);
  EXPECT_EQ(argb(world_, 60, 60), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(argb(world_, 190, 100), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(argb(world_, 5, 5), (std::vector<int>{255, 255, 255, 255}));  // outside: erased to white

  // 1: under a matrix that doubles x and moves by (1, 0).
  sketch_native_image_free(world_);
  world_ = nullptr;
  t_qti_matrix m = {};
  m.m[0][0] = 0x20000;
  m.m[1][1] = 0x10000;
  m.m[2][0] = 0x10000;
  m.m[2][2] = 0x40000000;
  ASSERT_EQ(qti_extra_scalemode_set(opt(), QTI_SCALE_MATRIX), 0);
  ASSERT_EQ(qti_extra_matrix_set(opt(), &m), 0);
  ASSERT_EQ(open("pic.png", path_), 0);
  EXPECT_EQ(world_->width, 9);
  EXPECT_EQ(world_->height, 2);
  EXPECT_EQ(argb(world_, 1, 0), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(argb(world_, 8, 1), (std::vector<int>{255, 0, 0, 255}));

  // 3: fitted to the world passed in, drawn over what it holds; 0 into a world: its own size.
  sketch_native_image_free(world_);
  world_ = sketch_native_image_new(8, 8);
  const unsigned char green[4] = {0, 255, 0, 255};
  sketch_native_image_clearchar(world_, green);
  ASSERT_EQ(qti_extra_scalemode_set(opt(), QTI_SCALE_WORLD), 0);
  ASSERT_EQ(open("pic.png", path_), 0);
  EXPECT_EQ(world_->width, 8);
  EXPECT_EQ(argb(world_, 1, 7), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(argb(world_, 7, 0), (std::vector<int>{255, 0, 0, 255}));
  sketch_native_image_clearchar(world_, green);
  ASSERT_EQ(qti_extra_scalemode_set(opt(), QTI_SCALE_NATURAL), 0);
  ASSERT_EQ(open("pic.png", path_), 0);
  EXPECT_EQ(argb(world_, 3, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(argb(world_, 4, 1), (std::vector<int>{255, 0, 255, 0}));  // past the image: kept
}

TEST_F(Import, OptionsRecord) {
  t_qti_extra *x = opt();
  t_atom_long v = -7;
  t_qti_matrix m;
  t_rect16 r;
  double t = -1;
  ASSERT_EQ(qti_extra_scalemode_get(x, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(qti_extra_pixelformat_get(x, &v), 0);
  EXPECT_EQ(v, 32);
  ASSERT_EQ(qti_extra_matrix_get(x, &m), 0);
  EXPECT_EQ(m.m[0][0], 0x10000);
  EXPECT_EQ(m.m[1][1], 0x10000);
  EXPECT_EQ(m.m[2][2], 0x40000000);
  EXPECT_EQ(m.m[1][0], 0);
  ASSERT_EQ(qti_extra_rect_get(x, &r), 0);
  EXPECT_EQ(r.bottom, 0);
  ASSERT_EQ(qti_extra_time_set(x, 5000), 0);
  ASSERT_EQ(qti_extra_time_get(x, &t), 0);
  EXPECT_EQ(t, 5000);
  ASSERT_EQ(qti_extra_flags_set(x, 9), 0);
  ASSERT_EQ(qti_extra_flags_get(x, &v), 0);
  EXPECT_EQ(v, 9);

  // Null arguments, and a pixel format of 0.
  EXPECT_EQ(qti_extra_scalemode_get(nullptr, &v), -1);
  EXPECT_EQ(qti_extra_scalemode_get(x, nullptr), -1);
  EXPECT_EQ(qti_extra_scalemode_set(nullptr, 1), -1);
  EXPECT_EQ(qti_extra_matrix_get(x, nullptr), -1);
  EXPECT_EQ(qti_extra_matrix_set(nullptr, &m), -1);
  EXPECT_EQ(qti_extra_rect_set(x, nullptr), -1);
  EXPECT_EQ(qti_extra_rect_get(nullptr, &r), -1);
  EXPECT_EQ(qti_extra_time_get(x, nullptr), -1);
  EXPECT_EQ(qti_extra_time_set(nullptr, 1), -1);
  EXPECT_EQ(qti_extra_flags_get(nullptr, &v), -1);
  EXPECT_EQ(qti_extra_pixelformat_get(x, nullptr), -1);
  EXPECT_EQ(qti_extra_pixelformat_set(x, 0), -1);
  qti_extra_pixelformat_get(x, &v);
  EXPECT_EQ(v, 32);
  qti_extra_free(nullptr);

  // Another pixel format is refused by the import.
  put("pic.png", two_halves(false));
  ASSERT_EQ(qti_extra_pixelformat_set(x, 16), 0);
  EXPECT_EQ(open("pic.png", path_), QTI_ERR_PARAM);
  EXPECT_EQ(world_, nullptr);
}

TEST_F(Import, BadFilesAnswerAnErrorAndLeaveTheWorldAlone) {
  const std::string png = two_halves(true);
  put("short.png", png.substr(0, png.size() / 2));
  put("text.jpg", "this is not a picture\n");
  put("empty.png", "");
  put("movie.mov", std::string("\0\0\0\x14"
                               "ftypqt  ",
                               12) +
                       std::string(64, '\0'));
  world_ = sketch_native_image_new(2, 2);
  const unsigned char grey[4] = {9, 9, 9, 9};
  sketch_native_image_clearchar(world_, grey);
  t_sketch_native_image *before = world_;
  for (const char *name : {"short.png", "text.jpg", "empty.png", "movie.mov"}) {
    EXPECT_EQ(open(name, path_), QTI_ERR_NOIMAGE) << name;
    EXPECT_EQ(world_, before);
    EXPECT_EQ(argb(world_, 1, 1), (std::vector<int>{9, 9, 9, 9})) << name;
  }
  EXPECT_EQ(open("missing.png", path_), SYSFILE_ERR_NOTFOUND);
  t_rect16 r = {1, 1, 1, 1};
  EXPECT_EQ(qtimage_getrect("text.jpg", path_, &r), QTI_ERR_NOIMAGE);
  EXPECT_EQ(qtimage_getrect("missing.png", path_, &r), SYSFILE_ERR_NOTFOUND);
  EXPECT_EQ(qtimage_open(nullptr, path_, &world_, nullptr), QTI_ERR_PARAM);
  EXPECT_EQ(qtimage_getrect("text.jpg", path_, nullptr), QTI_ERR_PARAM);
}

TEST_F(Import, PastThePixelLimitIsNotEnoughMemory) {
  // A header may claim any size; the import never makes what the limit refuses, nor a scaled
  // picture past it.
  put("pic.png", two_halves(false));
  const t_atom_ulong old = jgraphics_get_image_pixel_limit();
  jgraphics_set_image_pixel_limit(7);
  EXPECT_EQ(open("pic.png", path_), QTI_ERR_NOIMAGE);
  jgraphics_set_image_pixel_limit(1000);
  const t_rect16 box = {0, 0, 100, 100};
  qti_extra_scalemode_set(opt(), QTI_SCALE_RECT);
  qti_extra_rect_set(opt(), &box);
  EXPECT_EQ(open("pic.png", path_), QTI_ERR_NOMEM);
  EXPECT_EQ(world_, nullptr);
  jgraphics_set_image_pixel_limit(old);
}

TEST_F(Import, FilesInsideACollectiveGoThroughTemporaryFiles) {
  const short vol = collective("pic.png", two_halves(true));
  ASSERT_GT(vol, 0);
  ASSERT_EQ(open("pic.png", vol), 0);
  EXPECT_EQ(argb(world_, 3, 1)[0], 128);

  // With mtf_1-tmp.png held by another, the bounds query writes mtf_2-tmp.png and leaves the
  // held one as it is.
  t_qti_tempfile held;
  ASSERT_EQ(handle2tempfile_held(&held, YOL_FOURCC('P', 'N', 'G', ' '), nullptr, "x.png"), 0);
  EXPECT_EQ(std::string(held.path), tempdir() + "/mtf_1-tmp.png");
  t_rect16 r = {};
  ASSERT_EQ(qtimage_getrect("pic.png", vol, &r), 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 2);
  EXPECT_EQ(r.right, 4);
  struct stat st;
  EXPECT_EQ(stat(held.path, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  t_qti_tempfile next;
  ASSERT_EQ(handle2tempfile(&next, YOL_FOURCC('P', 'N', 'G', ' '), nullptr, "y.png"), 0);
  EXPECT_EQ(std::string(next.path), tempdir() + "/mtf_2-tmp.png");
  unlink(next.path);
  qti_tempfile_release(&held);
  // Released, the name is taken again: the file left there is deleted and made anew.
  ASSERT_EQ(handle2tempfile(&next, YOL_FOURCC('P', 'N', 'G', ' '), nullptr, "z.png"), 0);
  EXPECT_EQ(std::string(next.path), tempdir() + "/mtf_1-tmp.png");
  unlink(next.path);
}

TEST_F(Import, TemporaryFilesHoldTheHandlesBytes) {
  t_handle h = sysmem_newhandle(3);
  std::memcpy(*h, "abc", 3);
  t_qti_tempfile file;
  ASSERT_EQ(handle2tempfile(&file, YOL_FOURCC('P', 'I', 'C', 'T'), h, "pic.pct"), 0);
  EXPECT_EQ(std::string(file.path), tempdir() + "/mtf_1-tmp.pct");
  std::ifstream in(file.path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string(512, '\0') + "abc");
  unlink(file.path);
  // Another type has no header; without a name, no suffix.
  ASSERT_EQ(handle2tempfile(&file, YOL_FOURCC('T', 'E', 'X', 'T'), h, nullptr), 0);
  EXPECT_EQ(std::string(file.path), tempdir() + "/mtf_1-tmp");
  std::ifstream in2(file.path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>()), "abc");
  unlink(file.path);
  sysmem_freehandle(h);
  EXPECT_EQ(handle2tempfile(nullptr, 0, nullptr, nullptr), QTI_ERR_PARAM);
}

TEST_F(Import, AFolderOfHeldNamesStopsAfterAThousandTries) {
  std::vector<t_qti_tempfile> held(1000);
  for (auto &s : held) ASSERT_EQ(handle2tempfile_held(&s, 0, nullptr, "a.gif"), 0);
  EXPECT_EQ(std::string(held.back().path), tempdir() + "/mtf_1000-tmp.gif");
  t_qti_tempfile file;
  EXPECT_EQ(handle2tempfile(&file, 0, nullptr, "b.gif"), QTI_ERR_FILEOPEN);
  EXPECT_EQ(file.path[0], 0);
  // Names that are folders cannot be deleted: passed over, the last try's error the answer.
  for (auto &s : held) {
    qti_tempfile_release(&s);
    unlink(s.path);
    ASSERT_EQ(mkdir(s.path, 0700), 0);
  }
  EXPECT_NE(handle2tempfile(&file, 0, nullptr, "b.gif"), 0);
  for (auto &s : held) rmdir(s.path);
}

}  // namespace
