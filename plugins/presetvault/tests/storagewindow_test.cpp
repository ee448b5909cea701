// The storage's storage window without a display: one column per used slot in slot order, kept in
// step with stores, removals, renumbering, names and locks; the cells' stored values and their
// edits; the highlight of the recalled slot, shared between two slots by an interpolated recall.
#include <string>
#include <thread>

#include "window_fixture.h"

namespace pvtest {
namespace {

class StorageWindow : public WindowFixture {
 protected:
  // The storage of clients.yolpat with foo's value stored into each slot as that slot's number.
  t_pattrstorage *with_slots(std::initializer_list<int> slots, bool open = true) {
    p_ = loaded("clients.yolpat");
    t_pattrstorage *x = storage(p_, "pv");
    for (int n : slots) {
      send(obj(p_, "foo"), "int " + std::to_string(n));
      send(x, "store " + std::to_string(n));
    }
    if (open) send(x, "storagewindow");
    run();
    return x;
  }
  t_object *p_ = nullptr;
};

TEST_F(StorageWindow, OneColumnPerUsedSlotInSlotOrder) {
  t_pattrstorage *x = with_slots({1, 3, 7});
  ASSERT_NE(swin(x), nullptr);
  EXPECT_EQ(object_classname(swin(x)), gensym("pattrwin_swin"));
  EXPECT_STREQ(object_attr_getsym(swin(x)->patcher, gensym("title"))->s_name, "Storage Slots [pv]");
  t_object *d = dv(swin(x));
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1", "3", "7"}));
  for (const char *c : {"1", "3", "7"})
    EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(d, gensym(c))), 1);
  // A rebuild leaves the highest used slot highlighted.
  EXPECT_EQ(sbox(x)->current_slot, 7);

  send(x, "store 5");
  send(x, "store 9");
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1", "3", "5", "7", "9"}));
  EXPECT_EQ(sbox(x)->current_slot, 9);
  send(x, "delete 3");
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1", "5", "7", "9"}));
  send(x, "renumber");
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1", "2", "3", "4"}));
  send(x, "slotname 4 chorus");
  send(x, "lock 4 1");
  send(x, "slotname 2 verse");
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1", "2:2: verse", "3", "4:[4]: chorus"}));
  send(x, "lock 4 0");
  send(x, "lock 1 1");
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1:[1]", "2:2: verse", "3", "4:4: chorus"}));
  char *title = nullptr, *body = nullptr;
  char flag = 0;
  object_method(swin(x)->viewer, gensym("columnclue"), jdataview_getnamedcolumn(d, gensym("3")), 0, &title,
                &body, &flag);
  ASSERT_TRUE(title && body);
  EXPECT_STREQ(title, "Storage Slot");
  EXPECT_STREQ(body, "Data stored at numbered preset location.");
  send(x, "clear");
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name"}));
}

TEST_F(StorageWindow, CellsShowAndEditTheStoredValues) {
  t_pattrstorage *x = with_slots({1, 2});
  t_object *d = dv(swin(x));
  void *foo = row_of(x, d, "foo");
  void *voice = row_of(x, d, "voice");
  ASSERT_TRUE(foo && voice);
  EXPECT_EQ(text(d, "1", foo), "1");
  EXPECT_EQ(text(d, "2", foo), "2");
  EXPECT_EQ(value_of(d, "2", foo), "2");
  EXPECT_EQ(text(d, "1", voice), "");
  EXPECT_EQ(text(d, "active", foo), "");
  EXPECT_EQ(value_of(d, "active", foo), "1");
  EXPECT_EQ(component(d, "1", foo), std::make_pair(t_atom_long{2}, t_atom_long{0}));
  EXPECT_EQ(component(d, "active", foo), std::make_pair(t_atom_long{1}, t_atom_long{0}));

  edit(d, "2", foo, "1 2 3");
  t_pattrslot *r = record(item(x, "foo"), 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ac, 3);
  EXPECT_EQ(text(d, "2", foo), "1 2 3");
  send(x, "int 2");
  EXPECT_EQ(value(obj(p_, "foo")), "1 2 3");

  // A row without a stored value takes no edit; an edit to nothing leaves the cell empty and the
  // cell takes no further edit.
  edit(d, "1", voice, "9");
  EXPECT_EQ(text(d, "1", voice), "");
  void *bar = row_of(x, d, "bar");
  ASSERT_NE(bar, nullptr);
  edit(d, "1", bar, "9");
  EXPECT_EQ(text(d, "1", bar), "9");
  edit(d, "1", bar, "");
  EXPECT_EQ(text(d, "1", bar), "");
  EXPECT_EQ(record(item(x, "bar"), 1)->ac, 0);
  edit(d, "1", bar, "5");
  EXPECT_EQ(text(d, "1", bar), "");

  edit_long(d, "active", foo, 0);
  EXPECT_EQ(item(x, "foo")->active, 0);
}

TEST_F(StorageWindow, TheRecalledSlotIsTintedAndAnInterpolatedRecallSharesTheTint) {
  t_pattrstorage *x = with_slots({1, 2, 3});
  t_object *d = dv(swin(x));
  void *foo = row_of(x, d, "foo");
  ASSERT_NE(foo, nullptr);
  const std::string tint = "0.84 0.91 0.54 1.00", white = "1.00 1.00 1.00 1.00";
  send(x, "store 2");
  EXPECT_EQ(colour(d, "2", foo, 0), tint);
  EXPECT_EQ(colour(d, "1", foo, 0), white);
  EXPECT_EQ(colour(d, "name", foo, 0), white);
  send(x, "int 1");
  EXPECT_EQ(colour(d, "1", foo, 0), tint);
  EXPECT_EQ(colour(d, "2", foo, 0), white);
  // Odd rows are a tenth darker in every column.
  EXPECT_EQ(colour(d, "name", foo, 1), "0.90 0.90 0.90 1.00");
  EXPECT_EQ(colour(d, "1", foo, 1), "0.76 0.82 0.49 1.00");

  send(x, "float 1.5");
  EXPECT_EQ(colour(d, "1", foo, 0), "0.92 0.96 0.77 1.00");
  EXPECT_EQ(colour(d, "2", foo, 0), "0.92 0.96 0.77 1.00");
  EXPECT_EQ(colour(d, "3", foo, 0), white);
  send(x, "float 1.25");
  EXPECT_EQ(colour(d, "1", foo, 0), "0.88 0.93 0.66 1.00");
  EXPECT_EQ(colour(d, "2", foo, 0), "0.96 0.98 0.89 1.00");

  // Removing the highlighted slot leaves no highlight.
  send(x, "int 2");
  send(x, "delete 2");
  EXPECT_EQ(sbox(x)->current_slot, -1);
  EXPECT_EQ(colour(d, "1", foo, 0), white);
}

// Reading a storage file brings its slots' columns, with no slot highlighted.
TEST_F(StorageWindow, AFileReadShowsItsSlotsWithoutAHighlight) {
  TempFolder folder;
  t_pattrstorage *x = with_slots({2, 5});
  send(x, "write " + folder.path("slots.xml"));
  send(x, "clear");
  t_object *d = dv(swin(x));
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name"}));
  send(x, "read " + folder.path("slots.xml"));
  run();
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "2", "5"}));
  EXPECT_EQ(sbox(x)->current_slot, -1);
  EXPECT_EQ(text(d, "5", row_of(x, d, "foo")), "5");
}

TEST_F(StorageWindow, OpeningAfterARecallHighlightsTheHighestUsedSlot) {
  t_pattrstorage *x = with_slots({1, 7}, false);
  send(x, "int 1");
  send(x, "storagewindow");
  ASSERT_NE(swin(x), nullptr);
  EXPECT_EQ(sbox(x)->current_slot, 7);
  EXPECT_EQ(sbox(x)->fraction, 0.);
  // Open: "storagewindow" brings it to the front without rebuilding the columns.
  send(x, "store 4");
  sbox(x)->current_slot = 1;
  send(x, "storagewindow");
  EXPECT_EQ(sbox(x)->current_slot, 1);
  send(x, "storage_close");
  EXPECT_EQ(swin(x), nullptr);
}

TEST_F(StorageWindow, FlatModeSortsEveryColumnAndAutopattrRowsArePlain) {
  p_ = loaded("autopattr.yolpat");
  t_pattrstorage *x = storage(p_, "pv");
  send(x, "store 1");
  send(x, "autopattr_vis 1");
  send(x, "flat 1");
  send(x, "storagewindow");
  run();
  t_object *d = dv(swin(x));
  for (const std::string &c : columns(d)) {
    const std::string name = c.substr(0, c.find(':'));
    EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(d, gensym(name.c_str()))), 1) << c;
  }
  for (t_atom_long i = 0; i < nrows(d); ++i) {
    auto *it = static_cast<t_pattritem *>(row(d, i));
    EXPECT_EQ(component(d, "1", it).first, it->isautopattr ? 0 : 2) << it->longname->s_name;
    EXPECT_EQ(jdataview_getcellindent(d, gensym("name"), it), 0);
  }
}

// Off the main thread the windows and their columns do not change: the work waits for the main
// thread's next pass.
TEST_F(StorageWindow, MessagesOffTheMainThreadChangeTheWindowsOnTheMainThread) {
  t_pattrstorage *x = with_slots({1}, false);
  std::thread([&] { send(x, "storagewindow"); }).join();
  EXPECT_EQ(swin(x), nullptr);
  run(1);
  ASSERT_NE(swin(x), nullptr);
  t_object *d = dv(swin(x));
  std::thread([&] {
    send(x, "store 4");
    send(x, "flat 1");
  }).join();
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1"}));
  run(1);
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "1", "4"}));
  EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(d, gensym("name"))), 1);
  std::thread([&] { send(x, "storage_close"); }).join();
  EXPECT_NE(swin(x), nullptr);
  run(1);
  EXPECT_EQ(swin(x), nullptr);
}

}  // namespace
}  // namespace pvtest
