// Fixture patchers run end to end through the harness: loaded from their files, loadbang delivered,
// the main tick run by hand, their console output compared; and the same patchers written as files
// and loaded again.
#include <algorithm>
#include <cstdlib>

#include "file_fixture.h"
#include "yol/ext_attr.h"

namespace filetest {
namespace {

// "zero: <n>" lines carry a patcher's own "#0", which rises with every load: the value is checked
// apart and the line compared as "zero: #".
struct Normalised {
  std::vector<std::string> lines;
  std::vector<t_atom_long> zeros;
};
Normalised normalise(const std::vector<std::string> &lines) {
  Normalised n;
  for (const std::string &l : lines) {
    if (l.rfind("zero: ", 0) == 0) {
      n.zeros.push_back(std::strtol(l.c_str() + 6, nullptr, 10));
      n.lines.push_back("zero: #");
    } else {
      n.lines.push_back(l);
    }
  }
  return n;
}

class Fixtures : public FileFixture {
 protected:
  // The fixture and the abstraction it uses, side by side in the temporary folder.
  std::string fixture(const std::string &name) {
    for (const char *abstraction : {"argsabs.yolpat", "busabs.yolpat"}) copy_data(abstraction);
    return copy_data(name);
  }
};

const std::vector<std::string> kNested = {"inner: bang", "zero: #", "one: 3", "zero: #", "one: 4"};

TEST_F(Fixtures, ConsoleOutputOfEachFixture) {
  struct Case {
    const char *file;
    std::vector<t_atom> args;
    std::vector<std::string> lines;
  } cases[] = {
      {"sum.yolpat", {}, {"sum: 5"}},
      // Receivers at one place are fed in connection order, the last connected first; one 0.5
      // further right counts as the same place.
      {"ties.yolpat", {}, {"third: bang", "second: bang", "first: bang"}},
      // Cords listed newest first (as files were once written) load too, connected as listed.
      {"ties_newestfirst.yolpat", {}, {"first: bang", "second: bang", "third: bang"}},
      // An abstraction's first argument and its own "#0".
      {"argsabs.yolpat", {L(3)}, {"zero: #", "one: 3"}},
      // A subpatcher in its box runs its loadbang first, then the abstractions in box order.
      {"nested.yolpat", {}, kNested},
      // Each abstraction's bus named with its "#0" reaches only its own receiver.
      {"buses.yolpat", {}, {"got: 1", "got: 2"}},
      // Through a subpatcher's inlet and outlet.
      {"plusten.yolpat", {}, {"out: 14"}},
      // Subpatchers inside subpatchers: the innermost is told first.
      {"deep.yolpat", {}, {"three: bang", "two: bang", "one: bang"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    patcherharness::Options o;
    o.args = c.args;
    const patcherharness::Result r = patcherharness::run(fixture(c.file), o);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(normalise(r.lines).lines, c.lines);
  }
  EXPECT_EQ(patcherharness::run(data("missing.yolpat")).loaded, false);
}

TEST_F(Fixtures, ABadFileIsReportedAndGivesNoPatcher) {
  struct Case {
    const char *text;
    const char *line;
  } cases[] = {
      {R"({"notapatcher": {}})", "patcher file bad.yolpat missing patcher!"},
      {R"({"patcher": {"boxes": [)", "error parsing patcher file bad.yolpat"},
      {R"([1, 2])", "patcher file bad.yolpat missing patcher!"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(tmp_.at("bad.yolpat")) << c.text;
    const patcherharness::Result r = patcherharness::run(tmp_.at("bad.yolpat"));
    EXPECT_FALSE(r.loaded);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.line), r.lines.end());
  }
}

TEST_F(Fixtures, EachPatcherHasItsOwnZeroArgument) {
  const Normalised n = normalise(patcherharness::run(fixture("nested.yolpat")).lines);
  ASSERT_EQ(n.zeros.size(), 2u);
  EXPECT_EQ(n.zeros[1], n.zeros[0] + 1);  // one more per loaded abstraction
  const Normalised later = normalise(patcherharness::run(fixture("argsabs.yolpat"), {{L(3)}}).lines);
  ASSERT_EQ(later.zeros.size(), 1u);
  EXPECT_GT(later.zeros[0], n.zeros[1]);
}

// Every fixture written as a file and loaded again prints what the original printed, trip after
// trip: boxes and cords come back in their order, so receivers at one place keep their fan-out.
TEST_F(Fixtures, WrittenFilesRunAsTheOriginals) {
  for (const char *file : {"sum.yolpat", "ties.yolpat", "nested.yolpat", "buses.yolpat", "plusten.yolpat",
                           "deep.yolpat"}) {
    SCOPED_TRACE(file);
    std::string path = fixture(file);
    const std::vector<std::string> want = normalise(patcherharness::run(path).lines).lines;
    for (int trip = 1; trip <= 2; ++trip) {
      t_object *p = patcherharness::load(path);
      ASSERT_NE(p, nullptr);
      path = save(p, "trip" + std::to_string(trip) + "_" + file);
      object_free(p);
      EXPECT_EQ(normalise(patcherharness::run(path).lines).lines, want) << "trip " << trip;
    }
  }
}

TEST_F(Fixtures, SubpatchersAreWrittenInsideTheirBoxesAbstractionsAreNot) {
  console.clear();
  t_object *p = own(patcherharness::load(fixture("nested.yolpat")));
  ASSERT_NE(p, nullptr);
  t_dictionary *pd = written(p);
  std::vector<t_dictionary *> boxes = entries(pd, "boxes", "box");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(box_ids(pd), (std::vector<std::string>{"obj-1", "obj-2", "obj-3"}));
  EXPECT_EQ(text_of(boxes[0]), "p sub");
  t_object *sub = nullptr;
  ASSERT_EQ(dictionary_getdictionary(boxes[0], gensym("patcher"), &sub), 0);
  t_dictionary *spd = reinterpret_cast<t_dictionary *>(sub);
  EXPECT_EQ(box_ids(spd), (std::vector<std::string>{"obj-1", "obj-2"}));
  EXPECT_EQ(cord_ends(spd), (std::vector<std::string>{"obj-1:0>obj-2:0"}));
  EXPECT_FALSE(dictionary_hasentry(spd, gensym("visible")));  // no view shows it
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(text_of(boxes[i]), i == 1 ? "argsabs 3" : "argsabs 4");
    EXPECT_FALSE(dictionary_hasentry(boxes[i], gensym("patcher")));
  }
}

TEST_F(Fixtures, AnArgumentsBoxKeepsItsOriginalText) {
  t_object *p = own(patcherharness::load(fixture("argsabs.yolpat"), {L(3)}));
  ASSERT_NE(p, nullptr);
  t_object *t = jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-2"));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(object_attr_get(t, gensym("frozen_text")), nullptr);
  std::vector<t_dictionary *> boxes = entries(written(p), "boxes", "box");
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(text_of(boxes[1]), "t #1 #0");
}

}  // namespace
}  // namespace filetest
