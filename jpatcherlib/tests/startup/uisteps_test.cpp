// The patcher library's start-up: the word list, the classes in the order of the start-up list
// (each user-interface step runs once, at its place, after the classes it needs and before the
// ones that come later), a second call that does nothing, and the file format it tells the
// application object of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "once_a_process.h"
#include "yol/ext_class.h"
#include "yol/ext_filetype.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_syms.h"

namespace {

std::vector<std::string> g_ran;

// What a step sees: "+name" for a class registered by then, "-name" for one not yet registered.
std::string seen(const std::vector<std::pair<const char *, const char *>> &classes) {
  std::string s;
  for (auto [ns, name] : classes)
    s += std::string(class_findbyname(gensym(ns), gensym(name)) ? " +" : " -") + name;
  return s;
}

template <int N>
void step() {
  static const std::vector<std::pair<const char *, const char *>> around[] = {
      /* keycodes */ {{"nobox", "jpatcher"}},
      /* graphics */ {{"nobox", "jpatcher"}},
      /* views */ {{"nobox", "jpatcher"}, {"nobox", "jpatchline"}},
      /* textfield */ {{"box", "newobj"}, {"nobox", "textfield"}, {"box", "inlet"}},
      /* console */ {{"nobox", "clipboard"}, {"box", "bpatcher"}},
      /* qd */ {{"box", "bpatcher"}},
      /* patcherholder */ {{"box", "bpatcher"}, {"box", "jbogus"}},
      /* testclasses */ {},
      /* dataview */ {},
      /* inspector */ {},
      /* drag */ {},
      /* wiretap */ {{"box", "jbogus"}},
      /* toolwindows */ {{"box", "jbogus"}, {"box", "preset"}},
      /* boxlayer */ {{"box", "preset"}},
      /* objectpalette */ {},
  };
  g_ran.push_back(std::to_string(N) + seen(around[N]));
}

template <int... N>
void install(std::integer_sequence<int, N...>) {
  (jpatcherlib_setuistep(static_cast<t_jpatcher_uistep>(N), step<N>), ...);
}

TEST(StartUp, TheListInItsOrder) {
  YOLTEST_ONCE_A_PROCESS("the library's start-up runs once");
  install(std::make_integer_sequence<int, JPATCHER_UISTEP_COUNT>{});
  jpatcherlib_setuistep(JPATCHER_UISTEP_COUNT, step<0>);      // no such step: ignored
  jpatcherlib_setuistep(JPATCHER_UISTEP_INSPECTOR, nullptr);  // an empty step is skipped
  yolapp_receiver_init();
  internals_init();
  EXPECT_EQ(jps_patching_rect, nullptr);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".json")), 0u);
  jpatcher_api_init();
  jpatcher_api_init();
  jpatcherlib_init();  // the same call
  EXPECT_EQ(g_ran, (std::vector<std::string>{"0 -jpatcher", "1 -jpatcher", "2 +jpatcher -jpatchline",
                                             "3 +newobj +textfield -inlet", "4 +clipboard -bpatcher",
                                             "5 -bpatcher", "6 +bpatcher -jbogus", "7", "8", "10",
                                             "11 -jbogus", "12 +jbogus -preset", "13 +preset", "14"}));
  // The word list: every word interned once, as anywhere else in the program.
  EXPECT_EQ(jps_patching_rect, gensym("patching_rect"));
  EXPECT_EQ(jpatcher_syms_count(), 207);
  EXPECT_EQ(jpatcher_syms_get(0), gensym("key_return"));
  EXPECT_EQ(jpatcher_syms_get(206), gensym("varname_unset"));
  EXPECT_EQ(jpatcher_syms_get(207), nullptr);
  // ".json" files are JSON.
  EXPECT_EQ(fileformat_suffixtotype(gensym(".json")), YOL_FOURCC('J', 'S', 'O', 'N'));
}

}  // namespace
