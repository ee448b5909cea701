// A stand-in for the window class "jwind" until the windows exist. Its class method "iterate"
// visits the views of the top-level windows shown here; each view answers "filepath" (the
// kernel's full path name of the file it shows) and "patcher", which is what the loader asks when
// a file must be opened only once, and "subpatcher", through which patcher_eachdo reaches every
// patcher shown.
//
//   yoltest::FakeWindows windows;
//   windows.show(patcher);          // a window on a loaded patcher, under its "filepath"
//   fileload_unique(name, path, 0, 1);  // now answers that patcher
//
// The windows go when the stand-in is destroyed. One at a time per test program.
#ifndef YOL_TESTSUPPORT_FAKE_WINDOWS_H
#define YOL_TESTSUPPORT_FAKE_WINDOWS_H

#include <vector>

#include "yol/ext_mess.h"

namespace yoltest {

class FakeWindows {
 public:
  FakeWindows();  // registers "jwind" and its view class in "nobox" (once per program)
  ~FakeWindows();
  FakeWindows(const FakeWindows &) = delete;
  FakeWindows &operator=(const FakeWindows &) = delete;

  // A window showing the patcher; filepath null: the patcher's own "filepath" attribute.
  void show(t_object *patcher, t_symbol *filepath = nullptr);
  // Closes every window showing the patcher.
  void close(t_object *patcher);
  // How many times "iterate" was called.
  int iterations() const;
};

}  // namespace yoltest

#endif
