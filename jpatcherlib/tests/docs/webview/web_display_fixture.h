// What the web view's display tests share: the display made ready (every test skips without one),
// the toolkit's message loop, and waiting for the loop, the queues and the pages' loads.
#ifndef YOL_JPATCHER_TESTS_DOCS_WEBVIEW_WEB_DISPLAY_FIXTURE_H
#define YOL_JPATCHER_TESTS_DOCS_WEBVIEW_WEB_DISPLAY_FIXTURE_H

#include "docs/webview/web_fixture.h"
#include "ui_support/display_setup.h"
#include "yol/ext_yolapp.h"

namespace webtest {

inline void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The server answers when it answers: the loop runs until done, up to three seconds.
template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 3000; waited += 20) {
    settle(20);
    sched_dequeue();
    yol::web::WebPage::flushAll();
  }
}

// With withApplication the application receiver object is the real one (its preferences and
// messages), made before the library's classes.
template <bool withApplication>
class WebDisplayFixture : public WebFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    if (withApplication) yolapp_receiver_init();
    WebFixture::SetUpTestSuite();
    gui_ = new juce::ScopedJuceInitialiser_GUI;
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  bool recordsYol() const override { return !withApplication; }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    WebFixture::SetUp();
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    WebFixture::TearDown();
    settle();
  }
  static inline juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

}  // namespace webtest

#endif
