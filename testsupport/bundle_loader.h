// Loads a plug-in bundle the way the program does, for tests and benchmarks that link the program's
// libraries and the API binding (system): the first call binds the API framework of the program
// bundle, then each bundle name.ylo of the folder is loaded with the loader, which calls its main.
//
//   ASSERT_TRUE(yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_EXTENSIONS, "presetvault"));
#ifndef YOL_TESTSUPPORT_BUNDLE_LOADER_H
#define YOL_TESTSUPPORT_BUNDLE_LOADER_H

#include <string>

#include "bundle_internal.h"
#include "files/loader_internal.h"
#include "files/path_internal.h"
#include "yol/ext_loader.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_symbol.h"

namespace yoltest {

inline bool load_bundle(const char *appbundle, const char *folder, const char *name) {
  static bool bound = false;
  if (!bound) {
    loader_init();
    bundle_setmainpath(appbundle);
    machoglue_init();
    bound = true;
  }
  t_fsref ref;
  if (fsref_fromnative(&ref, folder) != 0) return false;
  const short path = path_fromfsref(&ref);
  return path && external_load((std::string(name) + ".ylo").c_str(), path, gensym(name)) == 0;
}

}  // namespace yoltest

#endif
