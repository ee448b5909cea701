#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/symtab_internal.h"
#include "once_a_process.h"
#include "yol/ext_post.h"

namespace {

// Names unique to this test program run, so that every call below really makes a new symbol.
// Only the first 8 bytes enter the hash, so the varying part comes first.
std::string fresh(const std::string &tag, int i) { return std::to_string(i) + "." + tag + ".symtab_test"; }

TEST(Symtab, PredefinedGlobalsAreTheInternedSymbols) {
  struct Case {
    const char *text;
    t_symbol *expected;
  };
  const Case cases[] = {
      {"bang", ps_bang},         {"int", ps_int},         {"float", ps_float},
      {"list", ps_list},         {"anything", ps_anything}, {"symbol", ps_symbol},
      {"set", ps_set},           {"in1", ps_in1},         {"in2", ps_in2},
      {"ft1", ps_ft1},           {"ft2", ps_ft2},         {"assist", ps_assist},
      {"click", ps_click},       {"dblclick", ps_dblclick}, {"update", ps_update},
      {"enable", ps_enable},     {"monitor", ps_monitor}, {"", ps_},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.expected, nullptr) << c.text;
    EXPECT_STREQ(c.expected->s_name, c.text);
    EXPECT_EQ(gensym(c.text), c.expected) << c.text;
  }
}

TEST(Symtab, EveryPredefinedRecordIsFoundInTheStaticTable) {
  const t_symtab_predefined &p = g_symtab_predefined;
  EXPECT_STREQ(p.sym[0].s_name, "yol");
  EXPECT_STREQ(p.sym[SYMTAB_PREDEFINED_COUNT - 1].s_name, "");
  for (const t_symbol &sym : p.sym) {
    EXPECT_EQ(gensym(sym.s_name), &sym) << '"' << sym.s_name << '"';
  }
}

TEST(Symtab, HashReadsTheFirstEightBytesAsSignedChars) {
  // h = c * (h + c) from h = 1, with wrap-around.
  EXPECT_EQ(rawhash(""), 1u);
  EXPECT_EQ(rawhash("ab"), 941192u);     // 97 * 98 = 9506; 98 * (9506 + 98)
  EXPECT_EQ(rawhash("\x80" "a"), 1586241u);  // -128 * (1 - 128) = 16256; 97 * (16256 + 97)
  EXPECT_EQ(rawhash("\xff"), 0u);        // -1 * (1 - 1)
  t_uint32 h = 1;
  for (char c : std::string("abcdefgh")) h = static_cast<t_uint32>(c) * (h + static_cast<t_uint32>(c));
  EXPECT_EQ(rawhash("abcdefgh"), h);
  EXPECT_EQ(rawhash("abcdefghIJKL"), h);
}

TEST(Symtab, TextsSharingEightBytesAreToldApart) {
  YOLTEST_ONCE_A_PROCESS("it counts the symbols it makes");
  const std::string base = "prefix8_";
  std::vector<std::string> texts = {base + "one", base + "two", base + "three", base, base + "one_more"};
  std::vector<t_symbol *> syms;
  t_atom_long first_slot = -1;
  for (const std::string &t : texts) {
    t_atom_long slot = -1;
    {
      // The lookup itself needs the table lock.
      systhread_mutex_newlock(&g_symtab_critical, 0);
      EXPECT_EQ(lookupsym(t.c_str(), &slot), nullptr) << t;
      systhread_mutex_unlock(g_symtab_critical);
    }
    if (first_slot < 0) first_slot = slot;
    EXPECT_EQ(slot, first_slot) << t;
    syms.push_back(gensym(t.c_str()));
  }
  for (std::size_t i = 0; i < texts.size(); i++) {
    EXPECT_STREQ(syms[i]->s_name, texts[i].c_str());
    EXPECT_EQ(gensym(texts[i].c_str()), syms[i]);
    for (std::size_t j = 0; j < i; j++) EXPECT_NE(syms[i], syms[j]);
  }
}

TEST(Symtab, ThreadsInterningAtOnceGetOneSymbolPerText) {
  constexpr int kThreads = 8;
  constexpr int kNames = 3000;
  // Each thread interns the shared names (in its own order) and names of its own.
  std::vector<std::vector<t_symbol *>> shared(kThreads), own(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([t, &shared, &own] {
      shared[t].resize(kNames);
      own[t].resize(kNames);
      for (int k = 0; k < kNames; k++) {
        const int i = (t % 2) ? kNames - 1 - k : k;
        shared[t][i] = gensym(fresh("shared", i).c_str());
        own[t][i] = gensym(fresh("own" + std::to_string(t), i).c_str());
      }
    });
  }
  for (std::thread &th : threads) th.join();
  for (int i = 0; i < kNames; i++) {
    t_symbol *s = gensym(fresh("shared", i).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->s_name, fresh("shared", i));
    for (int t = 0; t < kThreads; t++) {
      EXPECT_EQ(shared[t][i], s) << "thread " << t << " name " << i;
      EXPECT_EQ(own[t][i], gensym(fresh("own" + std::to_string(t), i).c_str()));
      EXPECT_EQ(own[t][i]->s_name, fresh("own" + std::to_string(t), i));
    }
  }
}

TEST(Symtab, NamesSharingTheirStartPastALongChainAreOnePerText) {
  YOLTEST_ONCE_A_PROCESS("it counts the symbols it makes");
  // Ids sharing their first 8 bytes fall on a few chains, hundreds a chain: threads intern
  // overlapping halves at once, in opposite orders, while others look the names up.
  constexpr int kThreads = 6;
  constexpr int kNames = 4000;
  auto name = [](int i) { return "shared8_" + std::to_string(100000 + i); };
  const t_atom_long before = symtab_hashstats(0, 0, 0);
  std::vector<std::vector<t_symbol *>> made(kThreads, std::vector<t_symbol *>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([t, &made, &name] {
      for (int k = 0; k < kNames; k++) {
        const int i = (t % 2) ? kNames - 1 - k : k;
        const std::string n = name(i);
        made[t][i] = t < 4 ? gensym(n.c_str()) : symbol_find(n.c_str());
      }
    });
  }
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(symtab_hashstats(0, 0, 0), before + kNames);
  for (int i = 0; i < kNames; i++) {
    t_symbol *s = gensym(name(i).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->s_name, name(i));
    EXPECT_EQ(symbol_find(name(i).c_str()), s);
    for (int t = 0; t < kThreads; t++) {
      // A look-up that ran before the name was made found nothing; one that found it found this.
      if (t < 4 || made[t][i]) {
        EXPECT_EQ(made[t][i], s) << "thread " << t << " name " << i;
      }
    }
  }
  // Texts that differ past the stored length, or only in length, on such a chain.
  EXPECT_EQ(symbol_find((name(7) + "x").c_str()), nullptr);
  EXPECT_EQ(symbol_find(name(7).substr(0, 12).c_str()), nullptr);
}

TEST(Symtab, OneBufferHoldingTextsInTurnNamesEachTextsOwnSymbol) {
  // Interning remembers recent texts by their address: a buffer reused for another text (longer,
  // shorter, or sharing a start) still names that text's symbol.
  char buf[32];
  const char *texts[] = {"alpha", "beta", "alpha", "alphabet", "alp", "", "beta"};
  for (const char *t : texts) {
    std::snprintf(buf, sizeof buf, "%s", t);
    t_symbol *s = gensym(buf);
    EXPECT_STREQ(s->s_name, t);
    EXPECT_EQ(s, gensym(std::string(t).c_str())) << t;
  }
}

// Local-name rewriting; leaves the context at 0 and rewriting off.
class SymtabContext : public testing::Test {
 protected:
  void TearDown() override {
    utils_usecontext(0);
    utils_setcontext(nullptr, 0);
  }
};

TEST_F(SymtabContext, ThreeDashesTakeTheContextDigits) {
  EXPECT_EQ(utils_usecontext(1), 0);
  utils_setcontext(nullptr, 42);
  struct Case {
    const char *text;
    const char *name;
  };
  const Case cases[] = {
      {"---x", "042x"}, {"---", "042"}, {"----x", "----x"}, {"--x", "--x"}, {"x---", "x---"}, {"-", "-"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(gensym(c.text)->s_name, c.name) << c.text;
    EXPECT_EQ(gensym(c.text), gensym(c.name)) << c.text;
  }
  EXPECT_EQ(utils_usecontext(0), 1);
  EXPECT_STREQ(gensym("---x")->s_name, "---x");
  EXPECT_EQ(utils_usecontext(0), 0);
}

TEST_F(SymtabContext, ContextKeepsThreeDigits) {
  utils_usecontext(1);
  const std::pair<t_atom_long, const char *> cases[] = {
      {0, "000y"}, {7, "007y"}, {999, "999y"}, {1042, "042y"}, {-5, "005y"}, {-2147483647 - 1, "648y"},
  };
  for (const auto &[n, name] : cases) {
    utils_setcontext(nullptr, n);
    EXPECT_STREQ(gensym("---y")->s_name, name) << n;
  }
}

TEST_F(SymtabContext, LongLocalNameIsCut) {
  utils_usecontext(1);
  utils_setcontext(nullptr, 42);
  const std::string text = "---" + std::string(40000, 'q');
  t_symbol *s = gensym(text.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::strlen(s->s_name), std::size_t(SYMTAB_MAX_NAME));
  EXPECT_EQ(std::string(s->s_name, 3), "042");
  EXPECT_EQ(gensym(text.c_str()), s);
}

TEST(Symtab, BlockBoundariesKeepEarlierSymbols) {
  // Enough records to pass several record blocks, and texts that leave the rest of a text block
  // unused because the next one does not fit.
  std::vector<std::string> texts;
  for (int i = 0; i < 3 * SYMTAB_RECORDS_PER_BLOCK + 7; i++) texts.push_back(fresh("block", i));
  for (int i = 0; i < 9; i++) texts.push_back(fresh("big", i) + std::string(9000 + 37 * i, char('a' + i)));
  texts.push_back(std::string(SYMTAB_TEXT_BLOCK - 1, 'Z'));  // exactly one whole block
  texts.push_back(fresh("after", 0));

  std::vector<t_symbol *> syms;
  for (std::size_t i = 0; i < texts.size(); i++) {
    t_symbol *s = gensym(texts[i].c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->s_thing, nullptr);
    // Mark each record, so that overlapping records would show.
    s->s_thing = reinterpret_cast<t_object *>(i + 1);
    syms.push_back(s);
  }
  for (std::size_t i = 0; i < texts.size(); i++) {
    EXPECT_EQ(syms[i]->s_name, texts[i]) << i;
    EXPECT_EQ(syms[i]->s_thing, reinterpret_cast<t_object *>(i + 1)) << i;
    EXPECT_EQ(gensym(texts[i].c_str()), syms[i]) << i;
    syms[i]->s_thing = nullptr;
  }
}

TEST(Symtab, LongTextKeepsItsFirst32767Bytes) {
  std::string text(40000, 'x');
  for (std::size_t i = 0; i < text.size(); i++) text[i] = char('a' + i % 26);
  t_symbol *s = gensym(text.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s->s_name), text.substr(0, SYMTAB_MAX_NAME));
  // The same text, and its cut form, name the same symbol.
  EXPECT_EQ(gensym(text.c_str()), s);
  EXPECT_EQ(gensym(text.substr(0, SYMTAB_MAX_NAME).c_str()), s);
  EXPECT_NE(gensym(text.substr(0, SYMTAB_MAX_NAME - 1).c_str()), s);
}

TEST(Symtab, TotalPostsStaticCountAndCountsEverySymbol) {
  YOLTEST_ONCE_A_PROCESS("it counts the symbols it makes");
  yoltest::ConsoleCapture cap;
  const t_atom_long before = symtab_total();
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"533 static symbols"});
  // The common symbols are in the table from start-up, most of them beyond the predefined ones.
  EXPECT_GT(before, SYMTAB_PREDEFINED_COUNT + 1000);
  gensym(fresh("total", 0).c_str());
  gensym(fresh("total", 0).c_str());
  gensym("bang");
  EXPECT_EQ(symtab_total(), before + 1);
  EXPECT_EQ(symtab_hashstats(0, 0, 0), before + 1 - SYMTAB_PREDEFINED_COUNT);
}

TEST(Symtab, SecondSetUpKeepsTheTable) {
  t_symbol *s = gensym(fresh("again", 0).c_str());
  const t_atom_long total = symtab_total();
  mess_init();
  EXPECT_EQ(gensym(fresh("again", 0).c_str()), s);
  EXPECT_EQ(gensym("bang"), ps_bang);
  EXPECT_EQ(symtab_total(), total);
}

TEST(Symtab, NullTextIsReportedNotFollowed) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(gensym(nullptr), ps_);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

}  // namespace
