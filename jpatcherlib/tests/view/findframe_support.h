// What the tests of the find bar, the message bar and the window frame share: a master object that
// records the find bar's messages, a fixture base with the toolkit's user-interface layer, mouse
// events made for a component, and a component painted into an image.
#ifndef YOL_JPATCHER_TESTS_VIEW_FINDFRAME_SUPPORT_H
#define YOL_JPATCHER_TESTS_VIEW_FINDFRAME_SUPPORT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/juce_nativetext.h"

namespace findframetest {

// A find master ("findtestmaster", "nobox"): every find message it is sent, with the two doubles
// of the result labels' clicks.
struct Heard {
  std::string message;
  double x = 0, y = 0;
  bool operator==(const Heard &) const = default;
};
inline std::vector<Heard> &heard() {
  static std::vector<Heard> log;
  return log;
}
inline std::vector<std::string> messages() {
  std::vector<std::string> m;
  for (const Heard &h : heard()) m.push_back(h.message);
  return m;
}

struct Master {
  t_object ob;
};

template <const char *Name>
void master_plain(Master *) {
  heard().push_back({Name});
}
template <const char *Name>
void master_at(Master *, double x, double y) {
  heard().push_back({Name, x, y});
}
inline void *master_new() { return object_alloc(class_findbyname(gensym("nobox"), gensym("findtestmaster"))); }

inline constexpr char kTextChanged[] = "findtextchanged", kReturn[] = "findreturnkeypressed",
                      kDone[] = "finddoneclicked", kSelectAll[] = "findselectallclicked",
                      kNext[] = "findnextclicked", kPrev[] = "findprevclicked",
                      kResults1[] = "findresults1clicked", kResults2[] = "findresults2clicked";

inline t_object *master_make() {
  if (!class_findbyname(gensym("nobox"), gensym("findtestmaster"))) {
    t_class *c = class_new("findtestmaster", yol_method(master_new), nullptr, sizeof(Master), nullptr, 0);
    class_addmethod(c, yol_method(master_plain<kTextChanged>), kTextChanged, A_CANT, 0);
    class_addmethod(c, yol_method(master_plain<kReturn>), kReturn, A_CANT, 0);
    class_addmethod(c, yol_method(master_plain<kDone>), kDone, A_CANT, 0);
    class_addmethod(c, yol_method(master_plain<kSelectAll>), kSelectAll, A_CANT, 0);
    class_addmethod(c, yol_method(master_plain<kNext>), kNext, A_CANT, 0);
    class_addmethod(c, yol_method(master_plain<kPrev>), kPrev, A_CANT, 0);
    class_addmethod(c, yol_method(master_at<kResults1>), kResults1, A_CANT, 0);
    class_addmethod(c, yol_method(master_at<kResults2>), kResults2, A_CANT, 0);
    class_register(gensym("nobox"), c);
  }
  heard().clear();
  return static_cast<t_object *>(object_new(gensym("nobox"), gensym("findtestmaster")));
}

// A fixture base with the toolkit's user-interface layer and the program's typefaces for the suite.
template <class Base = ::testing::Test>
class WithGui : public Base {
 protected:
  static void SetUpTestSuite() {
    Base::SetUpTestSuite();
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    yol::installTypefaces();
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
    Base::TearDownTestSuite();
  }
  static inline juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

// A mouse event at a point of the component (the main mouse source, the left button unless told).
inline juce::MouseEvent mouse(juce::Component &c, int x, int y,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
  using Source = juce::MouseInputSource;
  const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
  const juce::Time now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, Source::defaultPressure,
                          Source::defaultOrientation, Source::defaultRotation, Source::defaultTiltX,
                          Source::defaultTiltY, &c, &c, now, at, now, 1, false);
}

// The component and its children painted into a new image of its size.
inline juce::Image render(juce::Component &c) {
  juce::Image img(juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
  juce::Graphics g(img);
  c.paintEntireComponent(g, true);
  return img;
}

// Runs the messages the toolkit posted (a button's click, a text editor's notifications).
inline void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

}  // namespace findframetest

#endif
