// The font-name map, filled by the application messages as the start-up text files send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_fontmap.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace {

void send(const char *text) { yoltest::send_text(gensym("yol")->s_thing, text); }

std::string lookup(const char *name, char *found) { return fontmap_getmapping(gensym(name), found)->s_name; }

// Every mapping of one map, as "from to generic".
std::vector<std::string> entries(t_atom_long save) {
  std::vector<std::string> out;
  for (t_atom_long i = 0; const t_fontmapping *m = fontmap_getentry(save, i); ++i)
    out.push_back(std::string(m->from->s_name) + " " + m->to->s_name + " " + std::to_string(m->generic));
  return out;
}

class FontMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
};

// One program, one map: the cases run in order on the same tables.
TEST_F(FontMap, LoadAndSaveMaps) {
  char found = 9;
  EXPECT_EQ(lookup("Geneva", &found), "Geneva");  // before the maps exist: nothing found
  EXPECT_EQ(found, 0);
  EXPECT_EQ(fontmap_getsavemapping(gensym("Geneva")), gensym("Geneva"));
  fontmap_init();
  fontmap_init();

  send("fontmap Geneva Arial");
  EXPECT_EQ(lookup("Geneva", &found), "Arial");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(lookup("Monaco", &found), "Monaco");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(lookup("geneva", &found), "geneva");  // case counts
  EXPECT_EQ(found, 0);
  EXPECT_EQ(fontmap_getmapping(gensym("Geneva"), nullptr), gensym("Arial"));

  // a second mapping of a name replaces the name to use and keeps its generic mark
  send("genericfontmap Geneva Helvetica");
  send("genericfontmap Courier Monaco");
  EXPECT_EQ(entries(0), (std::vector<std::string>{"Geneva Helvetica 0", "Courier Monaco 1"}));

  // the save map keeps every line; the first of a name wins
  send("savefontmap Geneva Arial");
  send("genericsavefontmap Geneva Helvetica");
  EXPECT_EQ(entries(1), (std::vector<std::string>{"Geneva Arial 0", "Geneva Helvetica 1"}));
  EXPECT_EQ(fontmap_getsavemapping(gensym("Geneva")), gensym("Arial"));
  EXPECT_EQ(fontmap_getsavemapping(gensym("Times")), gensym("Times"));

  // lines with fewer than two symbols get the kernel's argument error and change nothing
  yoltest::ConsoleCapture cap;
  send("fontmap Times");
  send("savefontmap 3 Arial");
  EXPECT_EQ(entries(0).size(), 2u);
  EXPECT_EQ(entries(1).size(), 2u);
  EXPECT_GE(cap.count(POST_KIND_ERROR), 1u);
}

}  // namespace
