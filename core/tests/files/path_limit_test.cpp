// The path table's upper limit: a path id is 16 bits, so no folder may take a slot above 32,767
// (its id would wrap into the collectives' positive range).
#include <gtest/gtest.h>

#include "console_capture.h"
#include "files/path_internal.h"
#include "path_fixture.h"
#include "yol/ext_post.h"

TEST(PathTableLimit, SlotsAbove32767AreRefusedWithAPostedError) {
  path_init();
  pathtest::TempTree tree;
  short first = pathtest::folder_id(tree.dir("first"));
  ASSERT_LT(first, 0);
  t_pathobject po;
  ASSERT_EQ(pathobject_frompath(&po, first), 0);

  // Fill every remaining slot (entries of the same record: only the slots matter here).
  for (t_atom_long slot = path_tablemaxindex() + 1; slot <= PATH_TABLE_MAXSLOT; ++slot) {
    t_pathobject copy = po;
    copy.po_path = 0;
    ASSERT_EQ(path_newfrompathobject(&copy), (short)-slot);
  }
  EXPECT_EQ(path_tablemaxindex(), 32767);
  EXPECT_EQ(path_tablesize(), 32768);
  ASSERT_NE(path_indexlookup(-32767), nullptr);

  yoltest::ConsoleCapture cap;
  short fresh = pathtest::folder_id(tree.dir("one-too-many"));
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  EXPECT_TRUE(cap.contains("path table full")) << cap.last();
  EXPECT_EQ(path_tablesize(), 32768);

  // Folders already entered keep their ids; nothing wrapped into the positive range.
  EXPECT_EQ(pathtest::folder_id(tree.at("first")), first);
  short sub = 1;
  EXPECT_EQ(path_getpath(first, "missing", &sub), -1);
  EXPECT_EQ(sub, 1);
}
