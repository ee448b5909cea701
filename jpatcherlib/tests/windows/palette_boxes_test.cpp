// The picture box "fpic" of the palettes, painted in a view without a display: its "pic" is an image
// file or an SVG file found on the search path, fitted to the box; a picture that cannot be found or
// read leaves the box empty and says so.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "patcher_fixture.h"
#include "temp_tree.h"
#include "windows/palette_boxes.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jpatcherview.h"

namespace {

// The fixture writes a PNG, an SVG and a text file posing as a PNG into a temporary folder, adds
// that folder to the search path and builds a white 300 by 100 patcher. The test places one box
// per case through picture(), then renders the whole patcher into an image and samples pixels from
// it. Class registration happens once for the suite, while the files and the patcher are made anew
// for each test.
class PaletteBoxes : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    PatcherFixture::SetUpTestSuite();
    patcherview_initclass();
    paletteboxes_initclasses();
  }
  void SetUp() override {
    juce::Image image(juce::Image::ARGB, 6, 6, true);
    // At 6 by 6 the picture is far smaller than its 40 by 40 box, so red near both corners proves
    // that it was scaled.
    image.clear(image.getBounds(), juce::Colours::red);
    juce::FileOutputStream out(juce::File(tree_.at("red.png")));
    juce::PNGImageFormat().writeImageToStream(image, out);
    // The stream stays open until SetUp returns, so its bytes are pushed out before the file is
    // looked up.
    out.flush();
    tree_.file("blue.svg",
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
               R"(<rect x="0" y="0" width="10" height="10" fill="#0000ff"/></svg>)");
    tree_.file("notapicture.png", "no picture here");
    short parent = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(tree_.at("red.png").c_str(), &parent, name), 0);
    path_addpath(parent, 0, 0);
    const t_rect r = {0, 0, 300, 100};
    patcher_ = paletteboxes_makepatcher(r, "pictures", t_jrgba{1, 1, 1, 1}, false);
    ASSERT_NE(patcher_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the patcher may still be null.
    if (patcher_) object_free(patcher_);
  }
  t_object *picture(const char *pic, double x) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("yolclass"), gensym("fpic"));
    const t_rect r = {x, 20, 40, 40};
    dictionary_appendtrect(d, gensym("patching_rect"), &r);
    dictionary_appendlong(d, gensym("autofit"), 1);
    dictionary_appendsym(d, gensym("pic"), gensym(pic));
    return paletteboxes_make(patcher_, d);
  }

  yoltest::TempTree tree_{"paletteboxes"};
  t_object *patcher_ = nullptr;
};

TEST_F(PaletteBoxes, APictureFileOnTheSearchPathFillsItsBox) {
  struct Case {
    const char *pic;
    t_jrgba colour;  // at the box's centre and near its corner: the picture fills the box
    bool error;
  };
  // White is the patcher's own background, which shows through a box left empty.
  const Case cases[] = {
      {"red.png", {1, 0, 0, 1}, false},
      {"blue.svg", {0, 0, 1, 1}, false},
      {"missing.png", {1, 1, 1, 1}, true},
      {"notapicture.png", {1, 1, 1, 1}, true},
  };
  double x = 10;
  for (const Case &c : cases) {
    // Clearing per case keeps an earlier box's message from counting for this one.
    console.clear();
    ASSERT_NE(picture(c.pic, x), nullptr) << c.pic;
    EXPECT_EQ(console.contains(c.pic), c.error) << c.pic << ": " << console.last();
    x += 60;
  }
  t_atom a;
  atom_setobj(&a, patcher_);
  t_object *view = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
  ASSERT_NE(view, nullptr);
  t_rect all = {0, 0, 300, 100};
  auto *image = static_cast<t_jsurface *>(object_method(view, gensym("getimage"), &all));
  ASSERT_NE(image, nullptr);
  x = 10;
  for (const Case &c : cases) {
    // The offset is added to both x and y, so samples lie on the box's diagonal: the box at x 70
    // is read at (90, 40), (72, 22) and (107, 57).
    for (const double at : {20.0, 2.0, 37.0}) {
      t_jrgba p{};
      jgraphics_image_surface_get_pixel(image, static_cast<t_atom_long>(x + at), static_cast<t_atom_long>(20 + at),
                                        &p);
      EXPECT_NEAR(p.red, c.colour.red, 0.02) << c.pic << " at " << at;
      EXPECT_NEAR(p.green, c.colour.green, 0.02) << c.pic << " at " << at;
      EXPECT_NEAR(p.blue, c.colour.blue, 0.02) << c.pic << " at " << at;
    }
    x += 60;
  }
  jgraphics_surface_destroy(image);
}

}  // namespace
