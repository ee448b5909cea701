// What the toolbar tests share: the recording view of toolbar_view.h, the toolkit and the
// interface file of the tests' data folder with its icon folder on the search path, and finding
// the strip's buttons.
#ifndef YOL_JPATCHER_TESTS_VIEW_TOOLBAR_FIXTURE_H
#define YOL_JPATCHER_TESTS_VIEW_TOOLBAR_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "view/toolbar_view.h"
#include "yol/ext_path.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_toolbar.h"
#include "yol/juce_nativetext.h"

namespace toolbartest {

// Reads the tests' interface file and puts its icon folder on the search path, once.
inline void load_interface() {
  static bool done = [] {
    jmenu_init();
    const std::string folder = std::string(YOL_TEST_DATA_DIR) + "/view";
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname((folder + "/toolbar_interface.json").c_str(), &path, name), 0);
    EXPECT_EQ(jmenu_interface_fromfile(name, path), 0);
    path_addpath(path, 0, 0);
    return true;
  }();
  (void)done;
}

// The toolkit (freed at the end of the suite) with the installed typefaces, and the interface file.
inline juce::ScopedJuceInitialiser_GUI *start() {
  auto *gui = new juce::ScopedJuceInitialiser_GUI;
  yol::installTypefaces();
  load_interface();
  return gui;
}

// The button of an item id, or null.
inline PatcherToolbarButton *button(PatcherToolbarComponent &strip, int id) {
  for (int i = 0; i < strip.getNumItems(); ++i)
    if (strip.getItemId(i) == id) return dynamic_cast<PatcherToolbarButton *>(strip.getItemComponent(i));
  return nullptr;
}

// The ids of the strip's items, in order.
inline std::vector<int> ids(PatcherToolbarComponent &strip) {
  std::vector<int> out;
  for (int i = 0; i < strip.getNumItems(); ++i) out.push_back(strip.getItemId(i));
  return out;
}

}  // namespace toolbartest

#endif
