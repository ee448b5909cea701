// The binding's walk, seen from stand-in frameworks that record every call: where the framework is
// looked for, "abi_set" before the setters, every entry in the list's order with the address of
// the kernel function of its name, doubles set twice, missing setters skipped, and a start-up
// without a framework.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api_fixture.h"
#include "bundle_internal.h"
#include "console_capture.h"
#include "macho/machoglue_internal.h"
#include "yol/ext_machoglue.h"

namespace {

const std::string k_data = YOL_TEST_DATA;
// expected_calls leaves these out, so the recorded list matches only when the binding passes over
// a missing setter and goes on with the next entry.
const std::set<std::string> k_omitted = {"gensym", "class_new", "jbox_new"};  // the recorders lack these

struct Call {
  std::string name;
  void *value;
  bool operator==(const Call &o) const { return name == o.name && value == o.value; }
};

// The bytes are copied because a cast from a function pointer to void * is only conditionally
// supported in C++. This relies on both pointers having the same size, as they do on POSIX.
void *fn_address(t_machoglue_fn fn) {
  void *p;
  std::memcpy(&p, &fn, sizeof p);
  return p;
}

// Finds a function of the loaded recorder by name. F must be a pointer type as wide as void *, and
// the answer is null when the name is not found, so callers test it before calling.
template <typename F>
F lookup(const char *name) {
  void *p = bundle_getfunctionpointer(machoglue_framework(), name);
  F f = nullptr;
  if (p) std::memcpy(&f, &p, sizeof f);
  return f;
}

// The calls the framework that machoglue_init loaded has recorded.
std::vector<Call> recorded() {
  std::vector<Call> calls;
  auto count = lookup<int (*)(void)>("recorder_count");
  auto name = lookup<const char *(*)(int)>("recorder_name");
  auto value = lookup<void *(*)(int)>("recorder_value");
  // A recorder without these functions gives an empty list, which then fails the size comparison
  // in the tests instead of calling through null.
  if (!count || !name || !value) return calls;
  for (int i = 0; i < count(); i++) calls.push_back({name(i), value(i)});
  return calls;
}

std::string recorder_id() {
  auto id = lookup<const char *(*)(void)>("recorder_id");
  return id ? id() : "";
}

// The calls the binding must make: abi_set with 1, then every entry whose setter exists.
std::vector<Call> expected_calls() {
  // abi_set takes a number, not an address; it is written as a pointer so that it compares with
  // the recorder's void * values.
  std::vector<Call> calls{{"abi_set", reinterpret_cast<void *>(1)}};
  for (const t_machoglue_entry &e : machoglue_entries) {
    const char *name = machoglue_names[e.name];
    if (!k_omitted.count(name)) calls.push_back({name, fn_address(e.fn)});
  }
  return calls;
}

class Machoglue : public ::testing::Test {
 protected:
  // Runs after each test, also when an ASSERT ended it early: the framework and both paths are
  // shared by the process, so one test's choice would otherwise reach the next.
  void TearDown() override {
    machoglue_reset();
    bundle_setmainpath(nullptr);
    bundle_setsystemroot(nullptr);
  }
};

// The totals hang together: six names are listed twice, so 1678 entries less 6 repeats give 1672
// names.
TEST_F(Machoglue, ListHasItsGroupsAndDoubles) {
  EXPECT_EQ(MACHOGLUE_GROUPS, 27);
  EXPECT_EQ(MACHOGLUE_ENTRIES, 1678);
  EXPECT_EQ(MACHOGLUE_NAMES, 1672);
  EXPECT_STREQ(machoglue_groups[0].function, "machoglue_link1_basic");
  EXPECT_STREQ(machoglue_groups[26].function, "machoglue_link27_itm");
  t_int32 next = 0;
  for (const t_machoglue_group &g : machoglue_groups) {
    // Each group has to start where the one before ended, which rules out gaps and overlaps.
    EXPECT_EQ(g.first, next) << g.function;
    next += g.count;
  }
  EXPECT_EQ(next, MACHOGLUE_ENTRIES);
  std::map<std::string, std::vector<int>> seen;  // name -> groups of its entries
  // Groups are counted from 1 here to match the numbers in the function names, so index 12 is
  // stored as 13. A double within one group gives that number twice, as {13, 13}.
  for (int g = 0; g < MACHOGLUE_GROUPS; g++)
    for (t_int32 i = 0; i < machoglue_groups[g].count; i++)
      seen[machoglue_names[machoglue_entries[machoglue_groups[g].first + i].name]].push_back(g + 1);
  std::map<std::string, std::vector<int>> doubles;
  for (auto &[name, groups] : seen)
    if (groups.size() > 1) doubles[name] = groups;
  EXPECT_EQ(doubles, (std::map<std::string, std::vector<int>>{{"atom_getfloat", {13, 13}},
                                                              {"force_install", {1, 1}},
                                                              {"hashtab_store_safe", {13, 13}},
                                                              {"outlet_anything", {1, 1}},
                                                              {"outlet_int", {1, 1}},
                                                              {"setclock_gettime", {2, 2}}}));
}

TEST_F(Machoglue, DistinctNamesAreBoundToDistinctFunctions) {
  std::map<void *, std::string> owner;
  for (const t_machoglue_entry &e : machoglue_entries) {
    // emplace keeps the first owner when the address is already there, and the iterator then
    // points at it. A double passes, as it brings the same name again.
    auto [it, fresh] = owner.emplace(fn_address(e.fn), machoglue_names[e.name]);
    if (!fresh) {
      EXPECT_EQ(it->second, machoglue_names[e.name]) << "two names share one function";
    }
  }
  // A name bound to two addresses would raise this count above 1672, and two names sharing one
  // would lower it.
  EXPECT_EQ(owner.size(), (size_t)MACHOGLUE_NAMES);
}

TEST_F(Machoglue, PrivateFrameworkIsPreferredAndFilledInListOrder) {
  bundle_setmainpath((k_data + "/fake.app").c_str());
  bundle_setsystemroot((k_data + "/root").c_str());
  yoltest::ConsoleCapture cap;
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  EXPECT_EQ(recorder_id(), "private");
  std::vector<Call> calls = recorded();
  std::vector<Call> want = expected_calls();
  // The sizes are settled first so that want[i] stays in range below.
  ASSERT_EQ(calls.size(), want.size());
  for (size_t i = 0; i < calls.size(); i++)
    ASSERT_EQ(calls[i], want[i]) << "call " << i << " " << calls[i].name;
  // The doubles are set twice with the same address.
  std::map<std::string, std::vector<void *>> by_name;
  for (const Call &c : calls) by_name[c.name].push_back(c.value);
  for (const char *d : {"outlet_int", "outlet_anything", "force_install", "setclock_gettime", "atom_getfloat",
                        "hashtab_store_safe"}) {
    ASSERT_EQ(by_name[d].size(), 2u) << d;
    EXPECT_EQ(by_name[d][0], by_name[d][1]) << d;
  }
  EXPECT_EQ(cap.count(), 0u);  // the binding says nothing
}

TEST_F(Machoglue, SystemFrameworkWhenTheProgramBundleHasNone) {
  bundle_setmainpath("");  // the program runs from no bundle
  bundle_setsystemroot((k_data + "/root").c_str());
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  EXPECT_EQ(recorder_id(), "system");
  // Only the number of calls is compared here; their order and addresses are checked in the test
  // of the private framework.
  EXPECT_EQ(recorded().size(), expected_calls().size());
  machoglue_close();
  EXPECT_EQ(machoglue_framework(), nullptr);
}

TEST_F(Machoglue, NoFrameworkOrOneThatDoesNotLoadBindsNothingSilently) {
  apitest::TempTree t;
  bundle_setmainpath(t.dir("app.app").c_str());
  bundle_setsystemroot(t.at().c_str());
  yoltest::ConsoleCapture cap;
  machoglue_init();
  EXPECT_EQ(machoglue_framework(), nullptr);
  machoglue_close();

  // A framework folder whose executable is no shared object: held, not loaded, nothing bound.
  t.dir("app.app/Contents/Frameworks/YolAPI.framework");
  // Plain text in the executable's place makes the load fail while the folder still counts as a
  // bundle.
  t.file("app.app/Contents/Frameworks/YolAPI.framework/libYolAPI.so.1", "not a shared object");
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  EXPECT_FALSE(bundle_isloaded(machoglue_framework()));
  machoglue_close();
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(Machoglue, GetLooksInTheProgramBundleThenTheSystemFolder) {
  apitest::TempTree t;
  t.dir("app.app/Contents/Frameworks/Both.framework");
  t.dir("root/Library/Frameworks/Both.framework");
  t.dir("root/Library/Frameworks/SystemOnly.framework");
  bundle_setmainpath(t.at("app.app").c_str());
  bundle_setsystemroot(t.at("root").c_str());
  struct Case {
    const char *name;
    std::string folder;  // "" for none
  } cases[] = {{"Both.framework", t.at("app.app/Contents/Frameworks/Both.framework")},
               {"SystemOnly.framework", t.at("root/Library/Frameworks/SystemOnly.framework")},
               {"Missing.framework", ""},
               {"", ""}};
  // The folder of the answer tells which place won. Both.framework exists in both places, and the
  // empty name must find nothing rather than the Frameworks folder itself.
  for (const Case &c : cases) {
    t_bundleref b = machoglue_get(c.name);
    EXPECT_EQ(b ? std::string(bundle_getpath(b)) : std::string(), c.folder) << c.name;
    EXPECT_FALSE(b && bundle_isloaded(b));
    bundle_release(b);
  }
}

}  // namespace
