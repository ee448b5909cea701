// "setoption": the named global switches, seen through what they change (look-ups in collectives,
// the search path, the receiver's options), and lines that name nothing or give no value.
#include <gtest/gtest.h>

#include <vector>

#include "../files/locate_fixture.h"
#include "console_capture.h"
#include "test_atoms.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

using locatetest::Name;
using yoltest::L;
using yoltest::S;

// The option name and its values travel as the arguments of one "setoption" message. An empty
// vector goes out as count 0 with a null pointer, so a bare "setoption" can be sent too.
void setoption(std::vector<t_atom> atoms) {
  typedmess(&yolapp_receiver()->ob, gensym("setoption"), static_cast<t_atom_long>(atoms.size()),
            atoms.empty() ? nullptr : atoms.data());
}

// Reads back through the receiver's attribute of that name, so a test sees what the message
// changed and not just that it was accepted.
t_atom_long option(const char *name) { return object_attr_getlong(yolapp_receiver(), gensym(name)); }

class SetOption : public locatetest::LocateTest {
 protected:
  // This static function hides the base one of the same name and gtest calls only this one, so the
  // base set-up has to be called by hand.
  static void SetUpTestSuite() {
    locatetest::LocateTest::SetUpTestSuite();
    yolapp_receiver_init();
  }
};

TEST_F(SetOption, SearchForMissingFilesDecidesWhetherCollectivesAreLeft) {
  search("s");
  tree.file("s/note.txt");
  yoltest::ConsoleCapture cap;
  short path = 0;
  t_fourcc type = 0;
  setoption({S("searchformissingfiles"), L(0)});
  Name n("note.txt");
  // The file is on the search path throughout, so the switch alone decides the result: 1 is not
  // found, 0 is found.
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, nullptr, 0), 1);  // kept inside the collectives
  EXPECT_TRUE(cap.contains("note.txt: no such file in collective"));
  setoption({S("searchformissingfiles"), L(1)});
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, nullptr, 0), 0);  // on to the search path
}

TEST_F(SetOption, UseSearchPathAddsTheApplicationFolderOnlyWhenOn) {
  tree.dir("app/Yol.app/Contents/MacOS");
  tree.dir("app/sub");
  ASSERT_EQ(path_setappbundle(tree.at("app/Yol.app").c_str()), 0);
  search("s");
  // Counted after search("s"), so that folder is already in the number and only the switch can
  // change it.
  const t_atom_long before = path_listcount(g_path_pathlist_search);
  setoption({S("usesearchpath"), L(0)});
  EXPECT_EQ(path_listcount(g_path_pathlist_search), before);
  setoption({S("usesearchpath"), L(1)});
  // The application folder alone would give exactly before + 1; app/sub has to be counted as well,
  // so the list grows by at least two.
  EXPECT_GT(path_listcount(g_path_pathlist_search), before + 1);  // the folder with its subfolders
}

TEST_F(SetOption, SwitchesAndOptions) {
  setoption({S("cantclosetoplevelpatchers"), L(1)});
  EXPECT_EQ(g_yol_nopclose, 1);
  setoption({S("cantclosetoplevelpatchers"), L(0)});
  EXPECT_EQ(g_yol_nopclose, 0);
  setoption({S("noloadbangdisable"), L(1)});
  EXPECT_EQ(noloadbangdisable_get(), 1);
  setoption({S("noloadbangdisable"), L(0)});
  for (const char *name : {"allwindowsactive", "overdrive"}) {
    SCOPED_TRACE(name);
    setoption({S(name), L(1)});
    EXPECT_EQ(option(name), 1);
    setoption({S(name), L(0)});
    EXPECT_EQ(option(name), 0);
  }
  // This option reads back under another name, the attribute "yolatstartup"; the two in the loop
  // above share one name for message and attribute.
  setoption({S("yolwindowvisible"), L(0)});
  EXPECT_EQ(option("yolatstartup"), 0);
  setoption({S("yolwindowvisible"), L(1)});
  EXPECT_EQ(option("yolatstartup"), 1);

  // Nothing given to read, or a name nobody knows: nothing changes.
  yoltest::ConsoleCapture cap;
  // Both switches stand at 0 here, so a missing value taken as 1 would show in the checks below.
  setoption({S("cantclosetoplevelpatchers")});
  setoption({S("overdrive")});
  setoption({});
  setoption({S("nosuchoption"), L(1)});
  EXPECT_EQ(g_yol_nopclose, 0);
  EXPECT_EQ(option("overdrive"), 0);
  // The unknown name and the missing values are passed over silently, with no line on the console.
  EXPECT_EQ(cap.count(), 0u);
}

}  // namespace
