// The demonstration box painted into images through a stand-in view: what its messages change,
// its drawings (every one on a sheet compared with its reference image), the files it reads and the
// cursor it sets on entry.
#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "test_atoms.h"
#include "ui_support/ui_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/jpatcher_api.h"

namespace {

using graphicstest::Canvas;
using yoltest::F;
using yoltest::L;
using yoltest::S;

class TesterTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    box_ = tester_box(10, 20);
    ASSERT_NE(box_, nullptr);
    view_ = view(300, 400);
  }

  // The box painted by its view into a new canvas of its size.
  std::unique_ptr<Canvas> paint() {
    auto c = std::make_unique<Canvas>(128, 128);
    object_attr_setobj(uitest::as_object(view_), gensym("jgraphics"), reinterpret_cast<t_object *>(c->g));
    object_method(box_, gensym("paint"), uitest::as_object(view_));
    // The canvas goes to the caller and may be gone before the view is used again, so the view
    // must not keep its context.
    object_attr_setobj(uitest::as_object(view_), gensym("jgraphics"), nullptr);
    return c;
  }
  // Without atoms the count is 0 and the data pointer may be null. The result is not asked for.
  void send(const char *name, std::vector<t_atom> av = {}) {
    object_method_typed(box_, gensym(name), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
  }
  static int painted_count(const Canvas &c) {
    int n = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) n += c.painted(x, y);
    return n;
  }
  // Exact comparison without tolerance: the same box state must paint the same pixels each time.
  static bool same(const Canvas &a, const Canvas &b) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if (a.at(x, y) != b.at(x, y)) return false;
    return true;
  }

  t_object *box_ = nullptr;
  uitest::t_standinview *view_ = nullptr;
};

TEST_F(TesterTest, ANewBoxIs128SquareAndDrawsNothing) {
  // Made from the class name alone, so the size checked is the class's own default. The paint()
  // below draws box_, which has had no message yet, and not this box.
  t_object *plain = newobject_sprintf(patcher_, "@yolclass jgraphics_tester");
  ASSERT_NE(plain, nullptr);
  t_rect r = {};
  jbox_get_rect_for_view(plain, uitest::as_object(view_), &r);
  EXPECT_EQ(r.width, 128);
  EXPECT_EQ(r.height, 128);
  EXPECT_EQ(painted_count(*paint()), 0);
}

TEST_F(TesterTest, TheDrawingIsChosenByNumberAndANumberOutsideTheTableChangesNothing) {
  send("int", {L(1)});
  const auto arc = paint();
  EXPECT_GT(painted_count(*arc), 100);
  // The table runs from 0 to 28, so these are the nearest numbers outside it on either side.
  // Drawing 1 stays chosen.
  for (t_atom_long n : {29, -1}) {
    send("int", {L(n)});
    EXPECT_TRUE(same(*paint(), *arc)) << n;
  }
  send("int", {L(8)});  // an empty drawing
  EXPECT_EQ(painted_count(*paint()), 0);
  send("paintmeth", {S("rectangle")});
  EXPECT_GT(painted_count(*paint()), 0);
  // An unknown name leaves the box empty, unlike a number outside the table, which keeps the
  // drawing before it.
  send("paintmeth", {S("other")});
  EXPECT_EQ(painted_count(*paint()), 0);
}

TEST_F(TesterTest, ASolidPatternNeedsFloatsAndAGradientTwoStops) {
  send("setpattern", {L(1), L(0), L(0)});
  EXPECT_EQ(painted_count(*paint()), 0);
  send("setpattern", {F(1), F(0), F(0)});
  auto c = paint();
  EXPECT_EQ(c->at(0, 0), juce::Colours::red);
  EXPECT_EQ(c->at(127, 127), juce::Colours::red);
  send("clearcolorstops");  // a solid pattern stays
  EXPECT_EQ(paint()->at(64, 64), juce::Colours::red);

  // The gradient runs along x from 0 to 128. With red at offset 0 and blue at 1, column 2 is about
  // 2% of the way and its red about 250, hence the bound of 240; column 125 mirrors it in blue.
  send("setpattern", {S("linear"), F(0), F(0), F(128), F(0)});
  EXPECT_EQ(painted_count(*paint()), 0);
  send("addcolorstop", {F(0), F(1), F(0), F(0), F(1)});
  EXPECT_EQ(painted_count(*paint()), 0);  // one stop is no gradient
  send("addcolorstop", {F(1), F(0), F(0), F(1), F(1)});
  c = paint();
  EXPECT_GT(c->at(2, 64).getRed(), 240);
  EXPECT_GT(c->at(125, 64).getBlue(), 240);
  send("clearcolorstops");
  EXPECT_EQ(painted_count(*paint()), 0);
  send("setpattern", {S("image")});
  EXPECT_EQ(painted_count(*paint()), 0);
}

TEST_F(TesterTest, RotationTurnsAboutTheCornerOrTheGivenCentre) {
  send("int", {L(20)});  // squares at the top left and the bottom right
  // A quarter turn about (0, 0) takes (10, 10) to (-10, 10) or (10, -10), outside the box
  // whichever way it turns.
  send("rotate", {F(90)});
  EXPECT_EQ(painted_count(*paint()), 0);  // turned out of the box
  // Transforms add up, so each case starts again from the identity.
  send("identity");
  send("rotate", {F(90), F(64), F(64)});  // now at the top right and the bottom left
  auto c = paint();
  EXPECT_TRUE(c->painted(120, 10));
  EXPECT_TRUE(c->painted(10, 120));
  EXPECT_FALSE(c->painted(10, 10));
  EXPECT_FALSE(c->painted(64, 64));
  send("identity");
  send("int", {L(23)});  // the whole box in one colour
  send("translate", {F(64), F(0)});
  // Moved right by 64, the filled box keeps only columns 64 to 127.
  EXPECT_EQ(painted_count(*paint()), 64 * 128);
  send("identity");
  send("scale", {F(0.5), F(0.25)});
  // 128 x 0.5 = 64 columns and 128 x 0.25 = 32 rows. The edges fall on whole pixels, so no partly
  // covered pixel adds to the count.
  EXPECT_EQ(painted_count(*paint()), 64 * 32);
}

TEST_F(TesterTest, DrawingsOfTheUnitSquareFillTheBoxWithAutoscale) {
  send("int", {L(1)});
  const auto normal = paint();
  EXPECT_TRUE(normal->painted(13, 64));  // the arc's end at pi
  send("autoscale", {L(1)});
  const auto scaled = paint();
  EXPECT_TRUE(scaled->painted(13, 64));
  // Counts pixels painted in one image but not in the other, whatever their colours. A few may
  // differ where edges round differently.
  int differing = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) differing += normal->painted(x, y) != scaled->painted(x, y);
  EXPECT_LT(differing, 20);
}

TEST_F(TesterTest, TheEvenOddSquaresAndTheImageSurface) {
  send("int", {L(20)});
  auto c = paint();
  EXPECT_TRUE(c->painted(10, 10));
  EXPECT_TRUE(c->painted(120, 120));
  EXPECT_FALSE(c->painted(64, 64));  // where the squares overlap
  EXPECT_FALSE(c->painted(120, 10));
  send("int", {L(23)});
  c = paint();
  for (auto p : {juce::Point<int>(1, 1), juce::Point<int>(64, 64), juce::Point<int>(120, 3)}) {
    const juce::Colour at = c->at(p.x, p.y);
    EXPECT_TRUE(graphicstest::near_channel(at.getRed(), 26)) << p.x << "," << p.y;
    EXPECT_TRUE(graphicstest::near_channel(at.getGreen(), 26));
    EXPECT_EQ(at.getBlue(), 255);
    EXPECT_EQ(at.getAlpha(), 255);
  }
}

// Every drawing of the table on one sheet, as a person has looked at it.
TEST_F(TesterTest, EveryDrawingMatchesTheReferenceSheet) {
  // 6 columns by 5 rows give 30 cells for 29 drawings, so the last cell stays white. Drawing 8
  // lands in column 2, row 1, at (256, 128).
  constexpr int kColumns = 6;
  juce::Image sheet(juce::Image::ARGB, kColumns * 128, 5 * 128, true);
  juce::Graphics gr(sheet);
  gr.fillAll(juce::Colours::white);
  for (t_atom_long n = 0; n < 29; ++n) {
    send("int", {L(n)});
    const auto c = paint();
    gr.drawImageAt(*c->surface->image, static_cast<int>(n % kColumns) * 128,
                   static_cast<int>(n / kColumns) * 128);
  }
  EXPECT_TRUE(graphicstest::matches_reference(sheet, "graphicstester/snippets.png", 8));
}

TEST_F(TesterTest, ReadLoadsSvgByItsNameAndAnythingElseAsAnImage) {
  graphicstest::Folder folder;
  folder.write("red.png", graphicstest::encode(graphicstest::two_colour_image(4, 4), false));
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<rect x='0' y='0' width='10' height='10' fill='#00ff00'/></svg>";
  folder.write("green.SVG", svg.data(), svg.size());
  // The same SVG bytes under an image's name: the name decides the reader, so this goes to the
  // image reader and fails. The upper-case suffix above must still count as SVG.
  folder.write("green.png", svg.data(), svg.size());  // no image
  auto read = [&](const char *name) {
    char full[YOL_PATH_CHARS];
    // A failed ASSERT leaves only this lambda, not the test. The call must also succeed for a name
    // with no file behind it, as "missing.svg" needs.
    ASSERT_EQ(path_topotentialname(folder.path, name, full, 0), 0);
    send("read", {S(full)});
    sched_dequeue();  // the read is deferred
  };

  read("red.png");
  auto c = paint();
  // Each of the picture's 4 columns covers 32 pixels of the box, so x = 10 falls in the first and
  // x = 120 in the last.
  EXPECT_EQ(c->at(10, 64), juce::Colours::red);  // stretched over the box
  EXPECT_EQ(c->at(120, 64), juce::Colours::blue);
  read("green.png");  // fails: the picture stays
  EXPECT_EQ(paint()->at(10, 64), juce::Colours::red);
  read("green.SVG");
  c = paint();
  // The drawing is only 10 x 10, so green at the centre shows that it was scaled up to the box.
  EXPECT_EQ(c->at(64, 64), juce::Colour(0xff00ff00));
  read("missing.svg");
  EXPECT_EQ(paint()->at(64, 64), juce::Colour(0xff00ff00));
  send("read");  // the open dialog, cancelled without a display
  sched_dequeue();
  EXPECT_EQ(paint()->at(64, 64), juce::Colour(0xff00ff00));
}

TEST_F(TesterTest, EnteringTheBoxSetsTheChosenCursor) {
  juce::Component c;
  (*view_->components)[box_] = &c;
  struct Case {
    t_atom_long choice;
    // How many cursor requests the view records for one entry; 0 means that the choice leaves the
    // cursor alone.
    size_t asked;
  } const cases[] = {{-1, 0}, {3, 1}, {-2, 1}, {-5, 0}};
  for (const Case &k : cases) {
    // Emptied for each case, since the view goes on collecting requests.
    view_->asked->clear();
    send("setmouse", {L(k.choice)});
    object_method(box_, gensym("mouseenter"), uitest::as_object(view_), t_pt{1, 1}, 0);
    EXPECT_EQ(view_->asked->size(), k.asked) << k.choice;
  }
}

}  // namespace
