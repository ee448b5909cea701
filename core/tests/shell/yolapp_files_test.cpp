// The receiver's listing of plug-in classes and its file-format entries with every argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "test_atoms.h"
#include "obj/class_internal.h"
#include "temp_tree.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filetype.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace {

// The receiver is found through the symbol's s_thing, so the suite's set-up has to run before the
// first message.
void send(const char *text) { yoltest::send_text(gensym("yol")->s_thing, text); }

class FileMessages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
};

TEST_F(FileMessages, ExternsListsEachPluginClassByWhereItCameFrom) {
  yoltest::TempTree tree("yolexterns");
  short folder = 0;
  ASSERT_EQ(path_frompathname(tree.at().c_str(), &folder, nullptr), 0);
  char full[YOL_PATH_CHARS];
  // The expected prefix is made from the folder id and not from the tree's own path, so it is
  // spelled as the id converts back, even if the two differ.
  ASSERT_EQ(path_topathname(folder, "", full), 0);
  std::string prefix = full;
  if (prefix.back() != '/') prefix += '/';

  // The path number given to the class is all that sets the three plug-ins apart: a real folder's
  // id, 12 for one from a collective, and 0 for a built-in, which must not be listed.
  auto plugin = [](const char *name, short path) {
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_setpath(c, path);
    class_register(CLASS_BOX, c);
  };
  plugin("ext_fromfolder", folder);
  plugin("ext_fromcoll", 12);
  plugin("ext_builtin", 0);

  yoltest::ConsoleCapture cap;
  send("externs");
  const auto lines = cap.texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Installed external objects:");
  // Drops the heading; the assertion above guarantees there is a first line to skip.
  std::vector<std::string> rest(lines.begin() + 1, lines.end());
  std::sort(rest.begin(), rest.end());  // the namespace's own order
  EXPECT_EQ(rest, (std::vector<std::string>{" " + prefix + "ext_fromfolder",
                                            " ext_fromcoll (installed from a collective)"}));
}

TEST_F(FileMessages, FileformatTakesFlagsDescriptionAndKind) {
  // The atoms are the suffix, the type, the flags, the description and the kind; the last three
  // may be left out.
  send("fileformat .ytflag TEXT 1 Flagged ytkind");
  EXPECT_EQ(fileformat_suffixtotype(gensym(".ytflag")), YOL_FOURCC('T', 'E', 'X', 'T'));
  EXPECT_EQ(fileformat_subok(gensym(".ytflag")), 0);  // flag 1: never substituted
  // With no flags given, substitution stays allowed, so the 0 above comes from the flag.
  send("fileformat .ytplain JSON");
  EXPECT_EQ(fileformat_subok(gensym(".ytplain")), 1);
  send("fileformat 3 TEXT");  // the first two atoms must be symbols
  send("fileformat .ytnum 5");
  // The type 5 is not a symbol, so no entry is made and the suffix looks up as 0.
  EXPECT_EQ(fileformat_suffixtotype(gensym(".ytnum")), 0u);
}

}  // namespace
