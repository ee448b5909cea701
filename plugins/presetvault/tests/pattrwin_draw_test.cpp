// The storage's windows painted in process, without a display: the window's patcher shown in a
// stand-in view, whose patcher component paints the box and the table it holds. The client window
// shows the tree with its cells; the storage window its slot columns, the two slots an
// interpolated recall stands between sharing the tint.
#include "window_fixture.h"  // first: the standard library's headers before the kernel's

#include "reference_image.h"
#include "view/dataview_support.h"
#include "ui_support/toolkit_typefaces.h"
#include "yol/jpatcherlib_ui.h"

namespace pvtest {
namespace {

class PattrwinDraw : public WindowFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    WindowFixture::SetUpTestSuite();
    uitest::take_typefaces_back();
    dvtest::dataview_setup();
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void TearDown() override {
    for (yoltest::StandinView *v : views_) object_free(v);
    views_.clear();
    WindowFixture::TearDown();
  }
  // The window's patcher in a view of the rectangle's size, its table laid out, painted.
  juce::Image painted(t_pattrwin *w, int width, int height) {
    yoltest::StandinView *v = yoltest::StandinView::make(w->patcher, width, height);
    views_.push_back(v);
    dvtest::attach(v);
    run(2);  // the table's layout and the data view's repaint
    return v->render();
  }
  t_object *p_ = nullptr;
  std::vector<yoltest::StandinView *> views_;
  inline static juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

TEST_F(PattrwinDraw, TheClientWindowShowsTheTreeWithItsCells) {
  p_ = loaded("tree.yolpat");
  t_pattrstorage *x = storages(p_).at(0);
  send(x, "interp gain thresh 0.25");
  send(obj(p_, "gain"), "int 5");
  send(x, "client_rect 0 0 360 240");
  send(x, "clientwindow");
  ASSERT_NE(cwin(x), nullptr);
  EXPECT_TRUE(yoltest::matches_reference(painted(cwin(x), 360, 240), "client_window_painted.png", 8));
}

TEST_F(PattrwinDraw, TheStorageWindowTintsTheSlotsOfTheRecall) {
  p_ = loaded("clients.yolpat");
  t_pattrstorage *x = storage(p_, "pv");
  for (int n : {1, 2, 3}) {
    send(obj(p_, "foo"), "int " + std::to_string(10 * n));
    send(x, "store " + std::to_string(n));
  }
  send(x, "slotname 2 verse");
  send(x, "lock 3 1");
  send(x, "storage_rect 0 0 400 200");
  send(x, "storagewindow");
  ASSERT_NE(swin(x), nullptr);
  send(x, "float 1.25");
  EXPECT_TRUE(yoltest::matches_reference(painted(swin(x), 400, 200), "storage_window_painted.png", 8));
}

}  // namespace
}  // namespace pvtest
