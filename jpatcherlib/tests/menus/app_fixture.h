// What the tests of the application's commands share: an application bundle in a temporary tree
// (its support folder found as the program's own), the application receiver object and its answer
// to the menu-state protocol.
#ifndef YOL_JPATCHER_TESTS_MENUS_APP_FIXTURE_H
#define YOL_JPATCHER_TESTS_MENUS_APP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/path_internal.h"
#include "temp_tree.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu_app.h"

namespace apptest {

// The program's bundle "Yol.app" in a tree that lives as long as the test program (folders are not
// removed while it runs, so no new folder takes over the identity of a removed one).
class Bundle {
 public:
  Bundle() : tree_("yolappmenus") {
    tree_.dir("Yol.app/Contents/MacOS");
    tree_.dir("Yol.app/Contents/support");
    fileref_fromapp(&saved_ref_);
    FSRefMakePathFormC(&saved_ref_.fr_ref, saved_, sizeof saved_);
    path_setappbundle(tree_.at("Yol.app").c_str());
    path_setuplists(1);
  }
  ~Bundle() {
    path_setappbundle(saved_);
    path_setuplists(0);
  }
  Bundle(const Bundle &) = delete;
  Bundle &operator=(const Bundle &) = delete;
  // A folder or file inside the bundle's support folder.
  std::string dir(const std::string &rel) const { return tree_.dir("Yol.app/Contents/support/" + rel); }
  std::string file(const std::string &rel, const std::string &text = "{}") const {
    return tree_.file("Yol.app/Contents/support/" + rel, text);
  }
  const yoltest::TempTree &tree() const { return tree_; }

 private:
  yoltest::TempTree tree_;
  t_fileref saved_ref_;
  char saved_[YOL_PATH_CHARS] = "";
};

inline t_object *app() { return &yolapp_receiver()->ob; }

// The answer of the receiver's menu-state protocol for a command message.
inline t_atom_long update(const char *message) {
  t_atom_long state = 0;
  return static_cast<t_atom_long>(
      reinterpret_cast<t_ptr_int>(object_method(app(), gensym("updatecommand"), gensym(message), &state)));
}

}  // namespace apptest

#endif
