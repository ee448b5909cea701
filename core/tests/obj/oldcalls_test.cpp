// The short calls of the older interface.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "../sched/sched_fixture.h"
#include "yol/ext_attr.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_path.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

namespace {

using yoltest::ConsoleCapture;

TEST(OldCalls, LockoutAnswersThePreviousValue) {
  // The flag outlives the test, so the first call also keeps the value it replaces, and the last
  // line puts that back. In between, each call must answer what the one before it set: 0, then 1,
  // then 1 again.
  short saved = lockout_set(0);
  EXPECT_EQ(lockout_set(1), 0);
  EXPECT_EQ(lockout_set(1), 1);
  EXPECT_EQ(lockout_set(0), 1);
  lockout_set(saved);
}

TEST(OldCalls, EventNumbersCountPerThreadKindAndUnbindTheEmptySymbol) {
  t_atom_ulong main0 = evnum_get();
  t_object dummy{};
  // The empty symbol is bound to a local object here, so evnum_incr has to clear the binding;
  // otherwise the symbol would still point into this stack frame after the test.
  ps_->s_thing = &dummy;
  evnum_incr();
  EXPECT_EQ(evnum_get(), main0 + 1);
  EXPECT_EQ(ps_->s_thing, nullptr);

  // The new thread's starting count is not assumed: only the difference between its two readings
  // is checked. Both are read after the join, so they need no lock.
  t_atom_ulong other0 = 0, other1 = 0;
  std::thread t([&] {
    other0 = evnum_get();
    evnum_incr();
    evnum_incr();
    other1 = evnum_get();
  });
  t.join();
  EXPECT_EQ(other1, other0 + 2);
  EXPECT_EQ(evnum_get(), main0 + 1);
}

TEST(OldCalls, StdInletInfoMarksAllButTheLeftmost) {
  for (t_atom_long index : {0, 1, 2}) {
    // 7 is a marker that the call would not write itself, so finding it afterwards shows that the
    // byte for inlet 0 was left alone.
    char cold = 7;
    stdinletinfo(nullptr, nullptr, index, &cold);
    EXPECT_EQ(cold, index == 0 ? 7 : 1) << index;
  }
  stdinletinfo(nullptr, nullptr, 1, nullptr);  // no byte: nothing
}

// String lists for assist_string: list 100 holds "s1" ... "s9"; string 6 is a format.
t_atom_long fake_getstring(short id, t_atom_long index, char *dst, t_ptr_size cap) {
  // Strings run from 1 to 9 in list 100 only. Anything else empties the destination and answers
  // -1, which is how string 12 below comes out as "".
  if (id != 100 || index < 1 || index > 9) {
    dst[0] = 0;
    return -1;
  }
  if (index == 6)
    strncpy_zero(dst, "outlet %d of %s", cap);
  else
    snprintf_zero(dst, cap, "s%d", static_cast<int>(index));
  return 0;
}

TEST(OldCalls, AssistStringPicksTheStringAndFormatsIt) {
  assist_setgetstring(fake_getstring);
  char buf[ASSIST_STRING_MAX];
  assist_string(100, 2, 1, 1, 5, buf, static_cast<t_atom_long>(2), "x");  // 1 + 5: string 6
  EXPECT_STREQ(buf, "outlet 2 of x");
  // For an inlet, the first inlet string is the base: 1 + 2 gives string 3, and the 5 for outlets
  // plays no part.
  assist_string(100, 1, 2, 1, 5, buf);
  EXPECT_STREQ(buf, "s3");
  // The old text is put in first so that an empty result proves the call cleared the buffer.
  std::strcpy(buf, "stale");
  assist_string(100, 2, 7, 1, 5, buf);  // string 12: missing
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "stale");
  assist_string(100, 3, 0, 1, 5, buf);  // neither inlet nor outlet
  EXPECT_STREQ(buf, "");
  // The installed function would stay in place for later tests, and the next one depends on none
  // being installed.
  assist_setgetstring(nullptr);
  assist_string(100, 1, 0, 1, 5, buf);  // no string lists at all
  EXPECT_STREQ(buf, "");
}

// With nothing installed, assistance strings come from the kernel's string lists.
TEST(OldCalls, AssistStringReadsTheStoredStringLists) {
  // A string list: a 16-bit count, then each string as a length byte and its bytes.
  static const unsigned char list[] = {3, 0, 3, 'o', 'n', 'e', 3, 't', 'w', 'o', 5, 't', 'h', 'r', 'e', 'e'};
  sysres_addstring(list, 4711);
  char buf[ASSIST_STRING_MAX];
  assist_string(4711, 2, 1, 0, 1, buf);  // outlet 1 + first outlet string 1: string 2
  EXPECT_STREQ(buf, "two");
  assist_string(4711, 1, 2, 1, 9, buf);  // inlet 2 + 1: string 3
  EXPECT_STREQ(buf, "three");
  assist_string(4711, 2, 5, 0, 1, buf);  // string 6: missing
  EXPECT_STREQ(buf, "");
  assist_string(4712, 1, 0, 1, 1, buf);  // no such list
  EXPECT_STREQ(buf, "");
  sysres_addstring(nullptr, 4711);
}

// Adds nothing to the fixture; the separate name only gives these tests their own suite.
class OldClockCalls : public schedtest::SchedFixture {};

// The older clock names act as the clock calls, and the scheduler's time reads truncated.
TEST_F(OldClockCalls, ActAsTheClockCallsAndTruncateTheTime) {
  t_clock *delayed = named("delayed"), *set = named("set"), *unset = named("unset");
  // Starting at a fractional time separates the two kinds of reading: the older calls answer 2,
  // while a delay of 10 still counts from 2.5 and falls due at 12.5.
  poll_at(2.5);
  EXPECT_EQ(getschedtime(), 2);
  EXPECT_EQ(gettime(), 2);
  clock_xdelay(delayed, 10);  // due at 12.5
  clock_xset(set, 7);
  clock_xset(unset, 8);
  clock_xunset(unset);
  // One poll passes both due times, so the clocks must fire by due time (7, then 12.5) and not in
  // the order they were started. The clock that was unset must not appear.
  poll_at(20);
  EXPECT_EQ(fired, (std::vector<schedtest::Fired>{{"set", 7}, {"delayed", 12.5}}));
  EXPECT_EQ(getschedtime(), 20);
}

// Compares the two calls with each other, so it holds whatever the default path is.
TEST(OldCalls, DefaultVolumeIsTheDefaultPath) { EXPECT_EQ(defvolume(), path_getdefault()); }

// A window's object stand-in: its "patcher" attribute, and the patcher's "dirty" flag.
struct t_windowish {
  // The header has to stay first, because object_alloc's result is used as this struct and as a
  // plain object.
  t_object ob;
  t_object *patcher;
  t_atom_long dirty;
};

TEST(OldCalls, WindCleanMarksTheWindowsPatcherSaved) {
  attr_init();
  // A static local, so the class is registered once even if the test is repeated in the same
  // process.
  static t_class *c = [] {
    t_class *k = class_new("oc_windowish", nullptr, nullptr, sizeof(t_windowish), nullptr, 0);
    class_addattr(k, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(t_windowish, patcher)));
    class_addattr(k, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr, offsetof(t_windowish, dirty)));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *view = static_cast<t_windowish *>(object_alloc(c));
  // One class serves both roles: the window uses only its patcher field, the patcher only its
  // dirty field.
  auto *patcher = static_cast<t_windowish *>(object_alloc(c));
  ASSERT_TRUE(view && patcher);
  patcher->dirty = 1;
  EXPECT_EQ(wind_clean(nullptr), 0);
  EXPECT_EQ(wind_clean(&view->ob), 0);  // no patcher
  EXPECT_EQ(patcher->dirty, 1);
  view->patcher = &patcher->ob;
  EXPECT_EQ(wind_clean(&view->ob), 0);
  // wind_clean answers 0 in all three calls, so only the flag shows whether it reached the
  // patcher.
  EXPECT_EQ(patcher->dirty, 0);
  object_free(view);
  object_free(patcher);
}

TEST(OldCalls, SymbolObjectsHoldASymbolAndMatchIt) {
  t_symobject *a = symobject_new(gensym("alpha"));
  // Made from null, the object must hold the empty symbol, not a null pointer, as checked below.
  t_symobject *e = symobject_new(nullptr);
  ASSERT_TRUE(a && e);
  EXPECT_EQ(a->sym, gensym("alpha"));
  EXPECT_EQ(a->flags, 0);
  EXPECT_EQ(a->thing, nullptr);
  EXPECT_EQ(e->sym, ps_);
  EXPECT_EQ(object_classname(a), gensym("symobject"));
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("symobject")), ob_class(&a->obj));
  EXPECT_EQ(symobject_linklist_match(a, gensym("alpha")), 1);
  EXPECT_EQ(symobject_linklist_match(a, gensym("beta")), 0);
  EXPECT_EQ(object_free(a), 0);
  EXPECT_EQ(object_free(e), 0);
}

TEST(OldCalls, ExternalObjectErrorPostsHeaderThenMessage) {
  ConsoleCapture cap;
  exterror("bad %s %d", "thing", 3);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"\xE2\x80\xA2 external object error:", "bad thing 3"}));
}

TEST(OldCalls, VersionAndExternalTime) {
  // The version is shared by the whole process, so it is kept here and restored after the check.
  short saved = yolversion();
  yolversion_set(0x0512);
  EXPECT_EQ(yolversion(), 0x0512);
  yolversion_set(saved);
  EXPECT_EQ(getexttime(), 0);
  EXPECT_EQ(clock_getextfmt(), 0);
}

}  // namespace
