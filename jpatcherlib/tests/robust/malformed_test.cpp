// Malformed patcher, box and cord dictionaries, loaded through every path that reads them: the
// patcher's constructor, a paste into a patcher, and whole files through the loader. None of them
// may crash, hang or leak (this program runs under the sanitizers too); wrong input gets a posted
// error, and what was right in it is still built.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/binfile_internal.h"
#include "harness/patcher_harness.h"
#include "obj/sysmem_internal.h"
#include "patcher_fixture.h"
#include "temp_tree.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_linklist.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatchline.h"

namespace {

// Two boxes that take cords: "obj-1" (one outlet) and "obj-2" (two inlets).
const std::string kPair =
    R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [10, 10, 40, 22]}},)"
    R"({"box": {"yolclass": "newobj", "id": "obj-2", "text": "+ 1", "patching_rect": [10, 60, 40, 22]}})";

// Puts one or more comma-separated entries into "lines" behind the two boxes of kPair, so whatever
// goes wrong lies in the cord alone and both boxes must still be built. cord("5") gives "lines":
// [5], for which the table expects 2 boxes and 0 cords.
std::string cord(const std::string &entry) { return R"({"patcher": {"boxes": [)" + kPair + R"(], "lines": [)" + entry + "]}}"; }
// The same wrapping for box entries. It writes no "lines" key at all, so each case made with it
// also covers a patcher dictionary that lacks one and must end with 0 cords.
std::string boxes(const std::string &entries) { return R"({"patcher": {"boxes": [)" + entries + "]}}"; }

// The length can pass n by one character, because each step adds two: for n = 200000 the text
// starts at 1, takes 100000 rounds of " b" and ends at 200001 characters, an object name followed
// by 100000 arguments.
std::string long_text(size_t n) {
  std::string t = "t";
  while (t.size() < n) t += " b";
  return t;
}

// Many boxes without ids, and one outlet feeding all the others.
std::string crowd(int n) {
  // With no ids in the boxes, the cords can only find their ends through the scripting names "v0",
  // "v1" and so on. Box 0 is the source of each cord and boxes 1 to n - 1 are the destinations, so
  // crowd(300) must give 300 boxes and 299 cords.
  std::string b, l;
  for (int i = 0; i < n; ++i) b += std::string(i ? "," : "") + R"({"box": {"yolclass": "newobj", "text": "t b b", "varname": "v)" + std::to_string(i) + R"("}})";
  // This loop starts at 1, so the test for the separating comma is i > 1; with the test of the
  // loop above, the array would open with a comma and the whole file would fail to parse.
  for (int i = 1; i < n; ++i) l += std::string(i > 1 ? "," : "") + R"({"patchline": {"source": ["v0", 0], "destination": ["v)" + std::to_string(i) + R"(", 0]}})";
  return R"({"patcher": {"boxes": [)" + b + R"(], "lines": [)" + l + "]}}";
}

// One row of the table that the constructor, paste, loader and memory tests share. The constructor
// and the first paste check the message and both counts, the loader checks the message only, and
// the memory test uses nothing but the file text, so a new row is run through all four.
struct Case {
  const char *what;
  std::string file;   // the whole file: {"patcher": {...}}
  // Compared as a case-sensitive substring of the posted text. Null switches the check off and
  // does not demand silence: a message posted for such a row fails nothing.
  const char *posted;  // a part of a posted error; null when the input is acceptable
  // A box of an unknown class counts too, since a placeholder stands in for it: the row "unknown
  // yolclass" expects an error and 1 box. Entries that give no box at all, such as a number, are
  // left out of the count.
  int boxes;          // boxes built (-1: not checked)
  // Cords that were refused or merged are not counted: the row with the same cord twice expects 1.
  // The cord from a box to itself is the row that uses -1, so either outcome passes there as long
  // as nothing breaks.
  int cords;          // cords built (-1: not checked)
};

// clang-format off
const std::vector<Case> &cases() {
  // Built at the first call and then shared, so the very long texts are made once per run. Counts
  // are for the top patcher only. In the row about a subpatcher's missing inlets, "p sub" holds a
  // single inlet box and no outlet: the cord to inlet 0 is built, the one to inlet 3 and the one
  // from outlet 0 are out of range, which leaves 2 boxes and 1 cord.
  static const std::vector<Case> v = {
      // The patcher's own keys.
      {"boxes is a number", R"({"patcher": {"boxes": 5}})", "not an array", 0, 0},
      {"boxes is a string", R"({"patcher": {"boxes": "obj-1"}})", "not an array", 0, 0},
      {"boxes is a dictionary", R"({"patcher": {"boxes": {"box": {"yolclass": "newobj", "text": "t b"}}}})", "not an array", 0, 0},
      {"lines is a dictionary", R"({"patcher": {"boxes": [)" + kPair + R"(], "lines": {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}}})", "not an array", 2, 0},
      {"boxes empty", R"({"patcher": {"boxes": [], "lines": []}})", nullptr, 0, 0},
      {"patcher settings of wrong types", R"({"patcher": {"rect": [1], "gridsize": "big", "fileversion": "one", "default_fontsize": "x", "bgcolor": [1, 2], "title": 5, "name": [1, 2]}})", nullptr, 0, 0},
      {"arguments of every type", R"({"patcher": {"arguments": [1, "two", 3.5, {"a": 1}]}})", nullptr, 0, 0},
      // Box entries.
      {"box entry is a number", boxes(R"(5, {"box": {"yolclass": "newobj", "text": "t b"}})"), "not a dictionary", 1, 0},
      {"box entry holds no dictionary", boxes(R"({"box": 5}, {"box": {"yolclass": "newobj", "text": "t b"}})"), "yolclass", 1, 0},
      {"box without yolclass", boxes(R"({"box": {"text": "t b", "id": "obj-1"}})"), "yolclass", 0, 0},
      {"yolclass is a number", boxes(R"({"box": {"yolclass": 5, "text": "t b"}})"), "yolclass", 0, 0},
      {"unknown yolclass", boxes(R"({"box": {"yolclass": "nosuchboxclass", "id": "obj-1", "patching_rect": [0, 0, 10, 10]}})"), "no such object", 1, 0},
      {"object box without text", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1"}})"), nullptr, 1, 0},
      {"empty text", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": ""}})"), nullptr, 1, 0},
      {"text is a number", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": 5}})"), nullptr, 1, 0},
      {"text is an array", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": ["t", "b"]}})"), nullptr, 1, 0},
      {"unknown object text", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "nosuchobjectclass 1 2"}})"), "nosuchobjectclass", 1, 0},
      {"very long text", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": ")" + long_text(200000) + R"("}})"), nullptr, 1, 0},
      {"very long word", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": ")" + std::string(100000, 'x') + R"("}})"), "x", 1, 0},
      {"patching_rect with 2 numbers", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [1, 2]}})"), nullptr, 1, 0},
      {"patching_rect of strings", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": ["a", "b", "c", "d"]}})"), nullptr, 1, 0},
      {"patching_rect is a string", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": "wide"}})"), nullptr, 1, 0},
      {"patching_rect empty", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": []}})"), nullptr, 1, 0},
      {"placeholder with 2-number position", boxes(R"({"box": {"yolclass": "nosuchboxclass", "id": "obj-1", "patching_position": [1]}})"), "no such object", 1, 0},
      {"placeholder with huge io counts", boxes(R"({"box": {"yolclass": "nosuchboxclass", "id": "obj-1", "numinlets": 2000000000, "numoutlets": -5}})"), "no such object", 1, 0},
      {"huge numbers", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [1e300, -1e300, 1e308, 1e308], "fontsize": 1e300, "numinlets": 99999999999}})"), nullptr, 1, 0},
      {"id is a number", boxes(R"({"box": {"yolclass": "newobj", "id": 5, "text": "t b"}})"), nullptr, 1, 0},
      {"duplicate ids", R"({"patcher": {"boxes": [)" + kPair + R"(, {"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b"}}], "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})", nullptr, 3, 1},
      {"duplicate scripting names", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "varname": "a"}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t b", "varname": "a"}})"), nullptr, 2, 0},
      {"order keys naming no box", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "orderbefore": "obj-9"}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t b", "orderbefore": 5, "orderfront": "yes"}})"), nullptr, 2, 0},
      {"saved attributes of wrong types", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "saved_attribute_attributes": 5, "saved_object_attributes": [1, 2], "hidden": "x", "color": [1], "presentation_rect": ["a"], "presentation": [1, 2, 3]}})"), nullptr, 1, 0},
      {"invalid and cut UTF-8 in text", boxes("{\"box\": {\"yolclass\": \"newobj\", \"id\": \"obj-1\", \"text\": \"t \xff\xfe b \xc3\"}}, {\"box\": {\"yolclass\": \"newobj\", \"id\": \"obj-2\", \"text\": \"t b \xe2\x82\"}}"), nullptr, 2, 0},
      {"text of separators only", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": " , ; "}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "\\"}}, {"box": {"yolclass": "newobj", "id": "obj-3", "text": "   "}})"), nullptr, 3, 0},
      {"arguments named but none given", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t #1 #2 $1 #0"}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "#1"}})"), nullptr, 2, 0},
      {"empty id", boxes(R"({"box": {"yolclass": "newobj", "id": "", "text": "t b"}}, {"box": {"yolclass": "newobj", "id": "", "text": "t b"}})"), nullptr, 2, 0},
      {"box entry is an array", boxes(R"([{"box": {"yolclass": "newobj", "text": "t b"}}], {"box": {"yolclass": "newobj", "text": "t b"}})"), "not a dictionary", 1, 0},
      {"subpatcher inlets and outlets outside a subpatcher", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "inlet"}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "outlet"}})"), nullptr, 2, 0},
      {"reserved keys in a box", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "#P": 5, "#B": {"a": 1}, "realclass": 3}}, {"box": {"yolclass": "nosuchboxclass", "id": "obj-2", "#P": "x", "realclass": {"b": 2}}})"), "no such object", 2, 0},
      {"replaced arguments naming themselves", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "replaced_args": {"replaced_args": 1, "text": "t i"}}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t b", "replaced_args": 5}})"), nullptr, 2, 0},
      {"placeholder entries holding dictionaries", boxes(R"({"box": {"yolclass": "nosuchboxclass", "id": "obj-1", "x": {"a": 1}, "y": [1, {"b": [2, {"c": 3}]}], "z": {}}})"), "no such object", 1, 0},
      {"many boxes without ids, many cords from one outlet", crowd(300), nullptr, 300, 299},
      // Subpatchers.
      {"p box whose patcher is a number", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "p sub", "patcher": 5}})"), "patcher", 1, 0},
      {"p box whose patcher is an array", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "p sub", "patcher": [1, 2]}})"), "patcher", 1, 0},
      {"p box whose patcher is malformed", boxes(R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "p sub", "patcher": {"boxes": 7, "lines": [{"patchline": {"source": ["obj-5", 0], "destination": ["obj-6", 0]}}]}}})"), "boxes", 1, 0},
      {"cords to a subpatcher's missing inlets", R"({"patcher": {"boxes": [{"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b"}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "p sub", "patcher": {"boxes": [{"box": {"yolclass": "newobj", "id": "obj-1", "text": "inlet"}}]}}}], "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}, {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 3]}}, {"patchline": {"source": ["obj-2", 0], "destination": ["obj-1", 0]}}]}})", "out of range", 2, 1},
      // Cord entries.
      {"cord entry is a number", cord("5"), "not a dictionary", 2, 0},
      {"cord entry holds no dictionary", cord(R"({"patchline": "obj-1"})"), "patchline", 2, 0},
      {"cord without source", cord(R"({"patchline": {"destination": ["obj-2", 0]}})"), "source", 2, 0},
      {"cord with empty source", cord(R"({"patchline": {"source": [], "destination": ["obj-2", 0]}})"), "source", 2, 0},
      {"source with one atom", cord(R"({"patchline": {"source": ["obj-1"], "destination": ["obj-2", 0]}})"), nullptr, 2, 1},
      {"source is a number", cord(R"({"patchline": {"source": [3, 0], "destination": ["obj-2", 0]}})"), "can't find box", 2, 0},
      {"source box missing", cord(R"({"patchline": {"source": ["obj-9", 0], "destination": ["obj-2", 0]}})"), "can't find box", 2, 0},
      {"destination box missing", cord(R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-9", 0]}})"), "destination", 2, 0},
      {"cord without destination", cord(R"({"patchline": {"source": ["obj-1", 0]}})"), "destination", 2, 0},
      {"cord with empty destination", cord(R"({"patchline": {"source": ["obj-1", 0], "destination": []}})"), "destination", 2, 0},
      {"outlet negative", cord(R"({"patchline": {"source": ["obj-1", -1], "destination": ["obj-2", 0]}})"), "out of range", 2, 0},
      {"outlet huge", cord(R"({"patchline": {"source": ["obj-1", 2147483647], "destination": ["obj-2", 0]}})"), "out of range", 2, 0},
      {"outlet beyond 32 bits", cord(R"({"patchline": {"source": ["obj-1", 1e12], "destination": ["obj-2", 0]}})"), "out of range", 2, 0},
      {"inlet negative", cord(R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", -1]}})"), "out of range", 2, 0},
      {"inlet huge", cord(R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 2147483647]}})"), "out of range", 2, 0},
      {"indexes are strings", cord(R"({"patchline": {"source": ["obj-1", "zero"], "destination": ["obj-2", "one"]}})"), nullptr, 2, 1},
      {"the same cord twice", cord(R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}, {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}})"), nullptr, 2, 1},
      {"cord from a box to itself", R"({"patcher": {"boxes": [{"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b"}}], "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-1", 0]}}]}})", nullptr, 1, -1},
      {"placeholder ends out of range", R"({"patcher": {"boxes": [{"box": {"yolclass": "nosuchboxclass", "id": "obj-1"}}, {"box": {"yolclass": "newobj", "id": "obj-2", "text": "+ 1"}}], "lines": [{"patchline": {"source": ["obj-1", 2147483647], "destination": ["obj-2", 0]}}, {"patchline": {"source": ["obj-2", 0], "destination": ["obj-1", -3]}}]}})", "no such object", 2, 0},
      {"midpoints malformed", cord(R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0], "midpoints": [1, 2, 3], "color": "red", "hidden": [1, 2]}})"), nullptr, 2, 1},
  };
  return v;
}
// clang-format on

// Bytes of the kernel's heaps in use (blocks too large for them come from the system allocator,
// which the leak checker of the sanitizer build watches).
t_ptr_size heap_in_use() {
  // Adds up, over both heaps, the bytes handed out less the bytes given back. The sum means little
  // by itself; ReadFilesGiveBackEveryByte takes it before and after the same work and compares the
  // two.
  t_ptr_size n = 0;
  // A heap pointer may be null, and such a heap counts as 0 bytes.
  for (t_memoryheap *h : {s_util_heap_yol_mem, s_util_heap_yol_16mem})
    if (h) n += memoryheap_gotten(h) - memoryheap_freed(h);
  return n;
}

// The cast checks nothing, so p must be a patcher and not null. The tests compare a new or loaded
// patcher with null before they count anything in it.
t_jpatcher *J(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
// Counts the boxes of this patcher alone; what its subpatchers hold is not added. That is why 200
// nested subpatchers still count as 1 box at the top.
int nboxes(t_object *p) { return static_cast<int>(linklist_getsize(J(p)->p_boxes)); }
int ncords(t_object *p) { return static_cast<int>(linklist_getsize(J(p)->p_lines)); }

// Holds the steps the tests are put together from: parse a text, pick out its "patcher"
// dictionary, make a patcher of it, compare messages and counts, then write the patcher out and
// build it again. Ownership is the thing to watch: the caller frees the parsed file and the
// patcher, while the dictionary from patcher_of() goes with the file that contains it.
class Malformed : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    // A static SetUpTestSuite declared here hides the one of the base class, and the test
    // framework calls only this one. Without the explicit call the shared setup of the base
    // fixture would be skipped.
    patchertest::PatcherFixture::SetUpTestSuite();
    patcherharness::start(false);
  }
  // Runs after a test body that an ASSERT ended early as well, so what such a test left in the
  // loadbang queue does not reach the next one.
  void TearDown() override { loadbang_clearqueue(); }

  // The parsed file (the caller frees it).
  static t_dictionary *parse(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    t_atom top;
    // The atom starts as a null object, so a reader that reported success without storing a result
    // would give the caller null and not whatever was on the stack.
    atom_setobj(&top, nullptr);
    const bool ok = jsonreader_parse(r, text.c_str(), &top) == 0;
    // The reader goes before its result is used; the dictionary has to stand on its own from here
    // on.
    object_free(r);
    // An EXPECT, because the framework's ASSERT macros can only be used in functions that return
    // void; callers therefore test the result for null themselves. The message is cut to 200
    // characters since some texts of the table run to 100000 and more.
    EXPECT_TRUE(ok) << text.substr(0, 200);
    return ok ? static_cast<t_dictionary *>(atom_getobj(&top)) : nullptr;
  }
  // Gives a dictionary that still belongs to file: it must not be freed separately and must not be
  // used once file is gone. If the key is missing or holds something else, the EXPECT fails and pd
  // is still the null it started with.
  static t_dictionary *patcher_of(t_dictionary *file) {
    t_object *pd = nullptr;
    EXPECT_EQ(dictionary_getdictionary(file, gensym("patcher"), &pd), 0);
    return reinterpret_cast<t_dictionary *>(pd);
  }
  // Passes the dictionary to the patcher's constructor as a single object atom. The dictionary
  // stays with the caller, who frees it, or the file around it, separately from the patcher.
  static t_object *make(t_dictionary *pd) {
    t_atom a;
    atom_setobj(&a, pd);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  }
  // Whatever was built can be written again, and the written form builds again.
  static void write_and_rebuild(t_object *p) {
    t_dictionary *w = dictionary_new();
    EXPECT_EQ(jpatcher_appendtodictionary(p, w), 0);
    // The written dictionary has the form of a whole file, with the patcher under "patcher", so it
    // goes through patcher_of() just as a parsed one does.
    t_object *again = make(patcher_of(w));
    // A failure here returns from this helper only; the calling test goes on and frees p.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(nboxes(again), nboxes(p));
    EXPECT_EQ(ncords(again), ncords(p));
    object_free(again);
    object_free(w);
  }
  void expect_posted(const Case &c, const char *path) {
    if (c.posted) {
      EXPECT_TRUE(console.contains(c.posted)) << path << ": no error posted containing \"" << c.posted << "\"";
    }
  }
  void expect_counts(const Case &c, t_object *p, const char *path) {
    std::string lines;
    // Each posted line is cut to 120 characters for the failure message, because the row with the
    // very long word can post a name of 100000 characters.
    for (const std::string &t : console.texts()) lines += "\n  " + t.substr(0, 120);
    if (c.boxes >= 0) {
      EXPECT_EQ(nboxes(p), c.boxes) << path << ", posted:" << lines;
    }
    if (c.cords >= 0) {
      EXPECT_EQ(ncords(p), c.cords) << path << ", posted:" << lines;
    }
  }

  // The framework makes a new fixture object for each test, so no two tests share this tree.
  // Within one test the same file name is written again for each row, which replaces the former
  // content.
  yoltest::TempTree tmp_{"yolrobust"};
};

// The direct path: the "patcher" dictionary goes straight into the constructor, with no file on
// disk. Even the worst row must give a patcher that is not null; wrong entries cost their own box
// or cord, not the patcher.
TEST_F(Malformed, ThroughTheConstructor) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    // Without this, messages of an earlier row could satisfy a later one: the first three rows all
    // look for "not an array", so the second and third would pass even if they posted nothing.
    console.clear();
    t_dictionary *file = parse(c.file);
    ASSERT_NE(file, nullptr);
    t_object *p = make(patcher_of(file));
    ASSERT_NE(p, nullptr);
    loadbang_clearqueue();
    expect_posted(c, "constructor");
    expect_counts(c, p, "constructor");
    object_free(file);  // as the loader frees what it read: the patcher keeps nothing of it
    // Comes after the file is freed on purpose. A pointer that the patcher had kept into the
    // file's dictionaries would be followed here, and the sanitizer build would report the use of
    // freed memory.
    write_and_rebuild(p);
    object_free(p);
  }
}

// Every file of the table, read and freed, gives back every byte of the kernel's heaps (which the
// sanitizer's leak checker does not see into): dictionaries inside arrays inside arrays too.
TEST_F(Malformed, ReadFilesGiveBackEveryByte) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    object_free(parse(c.file));  // the first read makes the symbols it needs
    // Taken after the warm-up read. Symbols stay in the kernel's table once made, so measured any
    // earlier the first read of a row would look like a leak.
    const t_ptr_size before = heap_in_use();
    // The reader itself is made and freed inside parse(), so its memory is part of the balance as
    // well as the dictionaries, arrays and strings of the result.
    object_free(parse(c.file));
    EXPECT_EQ(heap_in_use(), before);
  }
}

// Starts from a patcher without boxes, so after the first paste the counts must equal the row's
// own. The second paste then meets boxes that already carry the same ids and scripting names.
TEST_F(Malformed, ThroughAPaste) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    t_dictionary *empty = dictionary_new();
    t_object *p = make(empty);
    ASSERT_NE(p, nullptr);
    loadbang_clearqueue();
    // Cleared after the empty patcher was made, so that only messages of the paste can satisfy the
    // row.
    console.clear();
    t_dictionary *file = parse(c.file);
    ASSERT_NE(file, nullptr);
    // Both forms a paste takes: the file's dictionary and its "patcher" dictionary.
    jpatcher_pastefromdictionary(p, file);
    expect_posted(c, "paste");
    expect_counts(c, p, "paste");
    jpatcher_pastefromdictionary(p, patcher_of(file));
    if (c.boxes >= 0) {
      // Boxes with ids already in use must be added and not replace the old ones: "duplicate ids"
      // has 3 boxes after the first paste and 6 after the second. The cords are not compared here.
      EXPECT_EQ(nboxes(p), 2 * c.boxes) << "second paste";
    }
    write_and_rebuild(p);
    object_free(p);
    object_free(file);
    // This is the dictionary the patcher was made from; it was only lent to the constructor and is
    // still the test's to free.
    object_free(empty);
  }
}

// The path a user's file takes, from disk to patcher. It checks that the file counts as loaded in
// spite of its errors and that the expected message is among the captured lines; box and cord
// counts are left to the two tests above.
TEST_F(Malformed, ThroughTheLoader) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string path = tmp_.at("malformed.yolpat");
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the loader opens it.
    std::ofstream(path) << c.file;
    const patcherharness::Result r = patcherharness::run(path);
    EXPECT_TRUE(r.loaded);
    if (c.posted) {
      bool found = false;
      for (const std::string &line : r.lines) found = found || line.find(c.posted) != std::string::npos;
      EXPECT_TRUE(found) << "loader: no error posted containing \"" << c.posted << "\"";
    }
  }
}

// What a placeholder cannot hold as attributes (entries holding dictionaries) it keeps and writes
// back as read; the written dictionary owns its copies and outlives the patcher.
TEST_F(Malformed, PlaceholderEntriesOutliveThePatcher) {
  // The two entries as they must come back out. The strings in it contain no spaces, which the
  // comparison at the end relies on.
  const std::string box = R"({"x": {"a": 1}, "y": [1, {"b": [2, {"c": 3}]}]})";
  t_dictionary *file = parse(boxes(R"({"box": {"yolclass": "nosuchboxclass", "id": "obj-1", "x": {"a": 1}, "y": [1, {"b": [2, {"c": 3}]}]}})"));
  ASSERT_NE(file, nullptr);
  t_object *p = make(patcher_of(file));
  ASSERT_NE(p, nullptr);
  loadbang_clearqueue();
  object_free(file);  // the placeholder holds nothing of the file's dictionaries
  t_dictionary *w = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary(p, w), 0);
  // The patcher goes before anything is read from w. If the written dictionary only pointed at
  // entries of the placeholder, the reads below would touch freed memory.
  object_free(p);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(patcher_of(w), gensym("boxes"), &n, &av), 0);
  ASSERT_EQ(n, 1);
  t_object *entry = nullptr;
  ASSERT_EQ(dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(av)), gensym("box"), &entry), 0);
  t_dictionary *kept = dictionary_new();
  for (const char *k : {"x", "y"}) {  // in this order, whatever the order of the written entry
    // A key list that ends with null, holding one key. Copying with one call per key fixes the
    // order in kept as x, then y, so the text comparison does not depend on how the entry was
    // ordered.
    t_symbol *one[] = {gensym(k), nullptr};
    dictionary_copyentries(reinterpret_cast<t_dictionary *>(entry), kept, one);
  }
  t_jsonwriter *jw = jsonwriter_new();
  jsonwriter_writedictionary(jw, kept);
  t_handle h = nullptr;
  jsonwriter_getoutput(jw, &h);
  // Copied into a string before the writer is freed. A missing output becomes an empty text, which
  // fails the comparison at the end and does not crash the test.
  std::string text = h && *h ? *h : "";
  object_free(jw);
  std::string compact;
  // The writer's layout is not under test, so blanks, line breaks and tabs are dropped here and
  // blanks from the expected text below. Both sides should then read
  // {"x":{"a":1},"y":[1,{"b":[2,{"c":3}]}]}.
  for (char ch : text)
    if (ch != ' ' && ch != '\n' && ch != '\t') compact += ch;
  std::string want;
  for (char ch : box)
    if (ch != ' ') want += ch;
  EXPECT_EQ(compact, want);
  object_free(kept);
  object_free(w);
}

// Abstractions that load themselves, directly or through another, stop with an error instead of
// recursing without end.
TEST_F(Malformed, RecursiveAbstractions) {
  // Makes a patcher file with one object box whose text is the given name. Written under that same
  // name plus ".yolpat", it becomes a file that asks for itself.
  auto abstraction = [](const char *inside) {
    return std::string(R"({"patcher": {"boxes": [{"box": {"yolclass": "newobj", "id": "obj-1", "text": ")") + inside +
           R"("}}]}})";
  };
  std::ofstream(tmp_.at("selfabs.yolpat")) << abstraction("selfabs");
  // The pair refers to each other, so neither file names itself. A check that compared an
  // abstraction only with its direct parent would miss this loop.
  std::ofstream(tmp_.at("pingabs.yolpat")) << abstraction("pongabs");
  std::ofstream(tmp_.at("pongabs.yolpat")) << abstraction("pingabs");
  std::ofstream(tmp_.at("top.yolpat")) << R"({"patcher": {"boxes": [)"
                                       << R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "selfabs"}},)"
                                       << R"({"box": {"yolclass": "newobj", "id": "obj-2", "text": "pingabs"}}]}})";
  // Three ways into a loop: the opened file is the abstraction itself, the loop goes through a
  // second file, and the loops start inside an ordinary patcher. In each one the opened patcher
  // must still load, with the error posted.
  for (const char *file : {"selfabs.yolpat", "pingabs.yolpat", "top.yolpat"}) {
    SCOPED_TRACE(file);
    const patcherharness::Result r = patcherharness::run(tmp_.at(file));
    EXPECT_TRUE(r.loaded);
    bool found = false;
    for (const std::string &line : r.lines) found = found || line.find("attempting to load itself") != std::string::npos;
    EXPECT_TRUE(found);
  }
}

// Subpatchers nested deeper than any real patcher: built and freed without running out of stack.
TEST_F(Malformed, DeeplyNestedSubpatchers) {
  std::string text = R"({"boxes": []})";
  // Wraps from the inside out, so the empty patcher ends up at the bottom. Each round adds four
  // levels of JSON (patcher, "boxes" array, entry, box), which makes 1 + 200 * 4 + 2 = 803 in all,
  // well below the reader's limit of 4096 tested further down. Many more rounds would test the
  // reader and not the patcher.
  for (int i = 0; i < 200; ++i)
    text = R"({"boxes": [{"box": {"yolclass": "newobj", "id": "obj-1", "text": "p deep", "patcher": )" + text + "}}]}";
  t_dictionary *file = parse(R"({"patcher": )" + text + "}");
  ASSERT_NE(file, nullptr);
  t_object *p = make(patcher_of(file));
  ASSERT_NE(p, nullptr);
  loadbang_clearqueue();
  EXPECT_EQ(nboxes(p), 1);
  // Writes the nest out and builds it a second time, so the recursion of writing, building and
  // freeing all run at full depth.
  write_and_rebuild(p);
  object_free(p);
  object_free(file);
}

// Files nested far past the reader's limit fail to load with the reader's error naming the line,
// and nothing else is done with them.
TEST_F(Malformed, DocumentsNestedPastTheReadersLimit) {
  // Gives well-formed JSON, with as many closing marks as opening ones, so depth is the one thing
  // the reader can object to.
  auto nest = [](const char *open, const char *close, int depth) {
    std::string s = "{\"patcher\":\n{\"boxes\": [], \"deep\": ";
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s + "}}";
  };
  // Dictionaries and arrays are tried separately, both far beyond 4096 levels, so a limit kept for
  // only one of them would show.
  for (const std::string &file : {nest("{\"d\":", "}", 50000), nest("[", "]", 300000)}) {
    const std::string path = tmp_.at("deep.yolpat");
    std::ofstream(path) << file;
    const patcherharness::Result r = patcherharness::run(path);
    EXPECT_FALSE(r.loaded);
    std::string lines;
    for (const std::string &line : r.lines) lines += line + "\n";
    EXPECT_NE(lines.find("error parsing patcher file deep.yolpat"), std::string::npos) << lines;
    // The comma after the number belongs to the check: without it "line=20" would match as well.
    EXPECT_NE(lines.find("nested deeper than 4096 levels: line=2,"), std::string::npos) << lines;
  }
}

// The messages of older-format patcher text written as the binary patcher file of that full name,
// as the program writes one.
void write_binary(const std::string &text, const std::string &file) {
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  // binbuf_text takes the address of a pointer to writable characters, which the const text cannot
  // give. The copy must stay alive and unchanged in size until the call returns, because t points
  // into it.
  std::string copy = text;
  char *t = copy.data();
  binbuf_text(b, &t, static_cast<t_atom_long>(copy.size()));
  const size_t slash = file.rfind('/');
  short folder = 0;
  char none[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(file.substr(0, slash).c_str(), &folder, none), 0);
  ASSERT_EQ(bf_opentowrite(file.c_str() + slash + 1, folder, 1), 0);
  t_atom_long index = 0, offset = 0;
  // binbuf_getatom moves index and offset on by itself, so both start at 0 and are not touched in
  // the loop; the first result other than 0 ends it.
  for (t_atom a; binbuf_getatom(b, &index, &offset, &a) == 0;) bf_putatom(&a);
  EXPECT_EQ(bf_closewrite(), 0);
  freeobject(reinterpret_cast<t_object *>(b));
}

// Older-format patchers through the loader, as message text and as binary files: the file's last
// "pop" gives the loaded patcher, and a patcher header followed at once by a box of the newest
// object (the patcher itself) is refused instead of making a patcher that holds itself.
TEST_F(Malformed, OlderFormatPatchers) {
  // Stricter than the rows of the big table: a null message here demands that nothing at all is
  // posted, and -1 boxes demands that the loader returns null, where in Case both only switch a
  // check off.
  struct OldCase {
    const char *what;
    const char *text;
    int boxes;           // -1: the file gives no patcher
    const char *posted;  // null: nothing may be posted
  } const old_cases[] = {
      {"header and pop", "#N vpatcher 10 10 300 300;\n#P pop;\n", 0, nullptr},
      {"boxes, a subpatcher and a cord",
       "#N vpatcher 10 10 300 300;\n#N vpatcher 20 20 200 200;\n#P pop;\n#P newobj 10 10 50 196617 p sub;\n"
       "#P newex 10 40 30 196617 t b;\n#P newex 10 80 30 196617 + 1;\n#P connect 1 0 0 0;\n#P pop;\n",
       3, nullptr},
      {"a box of a box",
       "#N vpatcher 10 10 300 300;\n#P newex 10 40 30 196617 t b;\n#P newobj 10 10 50 196617 t b;\n#P pop;\n",
       2, "the newest object is a box already"},
      {"a box of a cord",
       "#N vpatcher 10 10 300 300;\n#P newex 10 40 30 196617 t b;\n#P newex 10 80 30 196617 + 1;\n#P connect 1 0 0 0;\n"
       "#P newobj 10 10 50 196617 t b;\n#P pop;\n",
       3, "the newest object is a patch cord"},
      {"no pop", "#N vpatcher 10 10 300 300;\n#N vpatcher 20 20 200 200;\n#P newex 10 40 30 196617 t b;\n", -1,
       "no \"pop\" closes it"},
      {"a pop too many", "#N vpatcher 10 10 300 300;\n#P pop;\n#P pop;\n", 0, "no such object"},
      {"a subpatcher saved open", "#N vpatcher 10 10 300 300;\n#N vpatcher 20 20 200 200;\n#P pop 1;\n#P pop;\n", 0,
       nullptr},
      {"a window at the ends of the numbers", "#N vpatcher -2147483648 -2147483648 2147483647 2147483647;\n#P pop;\n",
       0, nullptr},
      {"a box of the patcher being built",
       "#N vpatcher 10 10 300 300;\n#P newobj 10 100 50 196617 t b;\n#P pop;\n", 1,
       "cannot be boxed inside itself"},
  };
  for (const OldCase &c : old_cases) {
    // The expectations are the same for both forms, so a message lost or changed on the way
    // through the binary file shows up as a difference between the two.
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " (binary file)" : " (text file)"));
      const std::string path = tmp_.at(binary ? "old.ylb" : "old.txt");
      if (binary)
        write_binary(c.text, path);
      else
        std::ofstream(path) << c.text;
      std::vector<std::string> lines;
      t_object *p = nullptr;
      {
        // The capture lives only in this block, so lines holds what the load posted and nothing
        // from the checks or the freeing that follow.
        patcherharness::Capture capture(&lines);
        p = patcherharness::load(path);
      }
      if (c.boxes < 0) {
        EXPECT_EQ(p, nullptr);
      } else {
        ASSERT_NE(p, nullptr);
        // Looks at the class before nboxes() casts the object to a patcher.
        EXPECT_EQ(object_classname(p), gensym("jpatcher"));
        EXPECT_EQ(nboxes(p), c.boxes);
      }
      std::string all;
      for (const std::string &line : lines) all += line + "\n";
      if (c.posted)
        EXPECT_NE(all.find(c.posted), std::string::npos) << all;
      else
        EXPECT_EQ(all, "");
      // The loaded patcher belongs to the test. It is null for the row without a closing "pop",
      // where there is nothing to free.
      if (p) object_free(p);
    }
  }
}

}  // namespace
