/*
 * Checks the posting calls from the formatted text to where it ends up: a console sink, standard
 * output, or an alert. ConsoleCapture, StdoutCapture and AlertLog stand at those ends and record
 * what arrives, while small recording functions are installed through the post_set... hooks.
 * Hooks, flags and the error count are process-wide, so the fixtures put hooks and flags back
 * after each test, and tests that count errors set the count first. PostTest holds a console
 * capture for its whole life; StdoutTest has none, so that lines can fall through to standard
 * output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/console.h"
#include "test_atoms.h"
#include "yol/ext_post.h"

namespace {

using yoltest::ConsoleCapture;

// Stand-ins for kernel objects: posting only passes the pointer on.
alignas(void *) char g_fake1[64];
alignas(void *) char g_fake2[64];
// Good for comparing addresses only: the storage holds no real t_object, so a hook that receives
// one of these must not read through it.
t_object *const kObj1 = reinterpret_cast<t_object *>(g_fake1);
t_object *const kObj2 = reinterpret_cast<t_object *>(g_fake2);

// Sends standard output to a temporary file while it lives; text() reads what was written.
class StdoutCapture {
 public:
  StdoutCapture() {
    // Empties what is already queued into the real standard output, so that earlier lines do not
    // land in the file.
    console_flush();
    file_ = std::tmpfile();
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file_), STDOUT_FILENO);
  }
  ~StdoutCapture() {
    // Harmless after text(), which has already restored; without text() this is what gives
    // standard output back.
    restore();
    std::fclose(file_);
  }
  // Ends the capture as well as reading it: anything posted afterwards goes to the real standard
  // output again.
  std::string text() {
    restore();
    std::string out;
    // The redirected descriptor shares its file offset with file_, so after writing the offset
    // stands at the end and reading would find nothing.
    std::rewind(file_);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }

 private:
  void restore() {
    // A negative saved_ marks the work as done, which lets text() and the destructor both call
    // this.
    if (saved_ < 0) return;
    // Must run while standard output still points at the file, or lines not yet flushed would miss
    // the capture.
    console_flush();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE *file_;
  int saved_ = -1;
};

// Records the alerts shown and answers a chosen result.
struct AlertLog {
  struct Shown {
    t_atom_long kind;
    std::string message, explanation;
    std::vector<std::string> buttons;  // "" marks a missing button
    void *syswind;
  };
  std::vector<Shown> shown;
  t_atom_long answer = 0;  // 0: the default result

  // Plays the user: ctx is the AlertLog given to post_setalert, and the returned number is the
  // button pressed. With answer 0 the request's own default comes back.
  static t_atom_long fn(void *ctx, const t_alert_request *req) {
    auto *log = static_cast<AlertLog *>(ctx);
    Shown s{req->kind, req->message, req->explanation, {}, req->syswind};
    // A missing button arrives as null, which a std::string cannot be built from, so it is stored
    // as "".
    for (const char *b : req->buttons) s.buttons.push_back(b ? b : "");
    log->shown.push_back(s);
    return log->answer ? log->answer : req->defaultresult;
  }
};

// The deferred calls queued by ouchstring, run when the test says.
std::vector<std::pair<void (*)(void *), void *>> g_deferred;
void record_defer(void (*fn)(void *), void *arg) { g_deferred.emplace_back(fn, arg); }
void run_deferred() {
  // The queue is moved out before the calls run, so a call that defers again adds to the fresh
  // list instead of upsetting this loop. Such a new call waits for the next run.
  auto calls = std::move(g_deferred);
  g_deferred.clear();
  for (auto &c : calls) c.first(c.second);
}

// Common ground for the console and alert tests. The console member is still alive during
// TearDown, so whatever the last deferred calls post is caught there too.
class PostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook keeps a bare pointer to this fixture's log, so TearDown has to remove it before the
    // fixture goes away.
    post_setalert(&AlertLog::fn, &alerts);
    g_deferred.clear();
  }
  void TearDown() override {
    post_setalert(nullptr, nullptr);
    post_setdefer(nullptr);
    post_seterrordispatch(nullptr);
    post_setschedstop(nullptr);
    post_setignorecancel(nullptr);
    post_setnocursor(nullptr);
    post_setshowconsole(nullptr);
    post_setgetsyswind(nullptr);
    console_setrefname(nullptr);
    g_yol_mirrortoconsole = 0;
    g_yol_advise_nocancel = 0;
    g_yol_startupwind = 0;
    g_timer_in_isr = 0;
    inISR = 0;
    g_yol_overflow_owner = nullptr;
    run_deferred();  // leaves no deferred alert pending for the next test
  }
  ConsoleCapture console;
  AlertLog alerts;
};

TEST_F(PostTest, EachCallMakesOneLineOfItsKindAndObject) {
  struct Case {
    std::function<void()> call;
    t_object *object;
    t_atom_long kind;
  };
  const std::vector<Case> cases = {
      {[] { post("%s", "50%d"); }, nullptr, POST_KIND_POST},
      {[] { error("%s", "50%d"); }, nullptr, POST_KIND_ERROR},
      {[] { warn("%s", "50%d"); }, nullptr, POST_KIND_WARNING},
      {[] { bug("%s", "50%d"); }, nullptr, POST_KIND_BUG},
      {[] { object_post(kObj1, "%s", "50%d"); }, kObj1, POST_KIND_POST},
      {[] { object_error(kObj1, "%s", "50%d"); }, kObj1, POST_KIND_ERROR},
      {[] { object_warn(kObj2, "%s", "50%d"); }, kObj2, POST_KIND_WARNING},
      {[] { object_bug(kObj2, "%s", "50%d"); }, kObj2, POST_KIND_BUG},
      {[] { object_error_obtrusive(kObj1, "%s", "50%d"); }, kObj1, POST_KIND_ERROR},
      {[] { poststring("50%d"); }, nullptr, POST_KIND_POST},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Cleared for each case, so the count of one line below speaks for this call alone.
    console.clear();
    cases[i].call();
    auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u) << "case " << i;
    // The argument's "%d" is text, never a format.
    EXPECT_EQ(lines[0].text, "50%d") << "case " << i;
    EXPECT_EQ(lines[0].kind, cases[i].kind) << "case " << i;
    EXPECT_EQ(lines[0].object, cases[i].object) << "case " << i;
    EXPECT_EQ(lines[0].level, POST_LEVEL_LINE) << "case " << i;
  }
}

TEST_F(PostTest, FixedTextsOfTheSmallCalls) {
  struct Case {
    std::function<void()> call;
    t_atom_long kind;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[] { postlong(-42); }, POST_KIND_POST, "-42"},
      {[] { postfloat(1.5); }, POST_KIND_POST, "1.500000"},
      {[] { xsetpost(); }, POST_KIND_POST, "\n"},
      {[] { post_displayrecent(); }, POST_KIND_BUG, "post_displayrecent: needs to be updated"},
      {[] { readerror("foo.txt"); }, POST_KIND_ERROR, "foo.txt: read failed"},
      {[] { post("%d %s %.2f", 3, "x", 2.25); }, POST_KIND_POST, "3 x 2.25"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    console.clear();
    cases[i].call();
    auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u) << "case " << i;
    EXPECT_EQ(lines[0].text, cases[i].text) << "case " << i;
    EXPECT_EQ(lines[0].kind, cases[i].kind) << "case " << i;
  }
}

// Atoms post their texts as atoms_totext writes them, each with its blank, one line per atom;
// separators and empty atoms post nothing.
TEST_F(PostTest, PostatomsMakesOneLinePerAtomThatHasText) {
  using namespace yoltest;
  // Eight atoms give five lines: the semicolon, the comma and the A_NOTHING atom post nothing. The
  // empty symbol does count as text and leaves its blank alone, " ".
  t_atom atoms[] = {L(3), F(2.5), S("foo bar"), T(A_SEMI, 0), T(A_DOLLAR, 2), T(A_COMMA, 0), S(""), T(A_NOTHING, 0)};
  postatoms(8, atoms);
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"3 ", "2.500000 ", "foo bar ", "$2 ", " "}));
  for (const auto &line : console.lines()) EXPECT_EQ(line.kind, POST_KIND_POST);
  console.clear();
  // A null atom and a null list post nothing, whatever the count says; the single line expected
  // below would show it otherwise.
  postatom(nullptr);
  postatoms(3, nullptr);
  t_atom big = S(std::string(5000, 'x').c_str());
  postatom(&big);
  ASSERT_EQ(console.texts().size(), 1u);
  // The cut spares the trailing blank: 2046 letters and the blank make the limit of 2047.
  EXPECT_EQ(console.texts()[0], std::string(2046, 'x') + " ");
}

TEST_F(PostTest, LongTextsAreCutAt2047) {
  std::string big(3000, 'a');
  post("%s", big.c_str());
  object_error(kObj1, "<%s>", big.c_str());
  auto texts = console.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::string(2047, 'a'));
  // The limit covers the finished text, not the argument: "<" and 2046 letters fill the 2047
  // bytes, and the closing ">" is lost.
  std::string cut = "<";
  cut.append(2046, 'a');
  EXPECT_EQ(texts[1], cut);

  // The boundary itself: a text of exactly 2047 bytes passes whole.
  std::string exact(2047, 'b');
  post("%s", exact.c_str());
  EXPECT_EQ(console.last(), exact);
}

TEST_F(PostTest, NullFormatsAndTextsPostEmptyLines) {
  const char *none = nullptr;
  poststring(none);
  object_poststring(kObj1, POST_KIND_WARNING, POST_LEVEL_LINE, none);
  readerror(none);
  // A null name is treated as an empty one, so readerror still adds its fixed ending.
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"", "", ": read failed"}));
}

TEST_F(PostTest, OnlyErrorsRaiseTheErrorCount) {
  errorcount_set(10);
  EXPECT_EQ(errorcount_get(), 10);
  post("p");
  warn("w");
  bug("b");
  object_post(kObj1, "p");
  object_warn(kObj1, "w");
  object_bug(kObj1, "b");
  EXPECT_EQ(errorcount_get(), 10);
  error("e");
  object_error(kObj1, "e");
  object_error_obtrusive(kObj1, "e");
  readerror("f");
  // Four calls above count as errors, the obtrusive one and readerror included: 10 + 4 = 14. Bugs
  // and warnings do not count.
  EXPECT_EQ(errorcount_get(), 14);
  errorcount_set(0);
  EXPECT_EQ(errorcount_get(), 0);
}

std::vector<std::pair<t_object *, std::string>> g_dispatched;
void record_dispatch(t_object *x, const char *text) { g_dispatched.emplace_back(x, text); }

TEST_F(PostTest, ErrorsAreOfferedToTheSubscribers) {
  // The list is global and outlives a test, so it is emptied before use.
  g_dispatched.clear();
  post_seterrordispatch(record_dispatch);
  error("one %d", 1);
  object_error(kObj1, "two");
  warn("not an error");
  object_post(kObj1, "not an error");
  ASSERT_EQ(g_dispatched.size(), 2u);
  // Subscribers get the formatted text, "one 1", and a null object when the error came from no
  // object.
  EXPECT_EQ(g_dispatched[0], std::make_pair(static_cast<t_object *>(nullptr), std::string("one 1")));
  EXPECT_EQ(g_dispatched[1], std::make_pair(kObj1, std::string("two")));
}

TEST_F(PostTest, ThreadsPostingAtOnceLoseNoLine) {
  constexpr int kThreads = 8, kEach = 500;
  errorcount_set(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // Odd numbers go out as errors and even ones as posts, 250 of each per thread. Every text is
      // unique, so the set below would shrink if one line were repeated in place of another.
      for (int i = 0; i < kEach; ++i) (i % 2 ? error : post)("t%d n%d", t, i);
    });
  for (auto &th : threads) th.join();
  auto texts = console.texts();
  EXPECT_EQ(texts.size(), size_t(kThreads * kEach));
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), size_t(kThreads * kEach));
  // 8 * 500 / 2 = 2000 errors; the halving holds as long as kEach is even. A lower count would
  // mean that an increment was lost between threads.
  EXPECT_EQ(errorcount_get(), kThreads * kEach / 2);
  errorcount_set(0);
}

// ---- standard output ----

t_symbol g_name{const_cast<char *>("thing"), nullptr};
t_symbol g_empty{const_cast<char *>(""), nullptr};
// Covers three cases: a name, a name with empty text, and no name at all for other objects.
t_symbol *name_of(t_object *x) { return x == kObj1 ? &g_name : x == kObj2 ? &g_empty : nullptr; }

// Has no console capture of its own, as an installed sink would keep lines from standard output.
// Tests that need a sink make a local one.
class StdoutTest : public ::testing::Test {
 protected:
  void TearDown() override {
    console_setrefname(nullptr);
    g_yol_mirrortoconsole = 0;
  }
};

TEST_F(StdoutTest, WithoutASinkLinesGoToStandardOutputWithTheObjectName) {
  StdoutCapture out;
  post("plain");
  object_post(kObj1, "nameless yet");
  console_setrefname(name_of);
  object_error(kObj1, "bad %s", "thing");
  object_warn(kObj2, "empty name");
  post("again");
  // The object's name goes in front with ": " once the name hook is set. Before that, or with an
  // empty name, the text stands alone.
  EXPECT_EQ(out.text(), "plain\nnameless yet\nthing: bad thing\nempty name\nagain\n");
}

TEST_F(StdoutTest, MirroringWritesPostAndErrorAfterTheConsole) {
  ConsoleCapture console;
  {
    StdoutCapture out;
    post("not mirrored");
    EXPECT_EQ(out.text(), "");
  }
  g_yol_mirrortoconsole = 1;
  StdoutCapture out;
  post("p %d", 1);
  error("e %d", 2);
  warn("w");
  object_post(kObj1, "o");
  cpost("c%s", "-no-newline");
  poststring("s");
  // The warning and the object's post are missing because they are not mirrored. cpost adds no
  // line feed, so "s" follows on the same line.
  EXPECT_EQ(out.text(), "p 1\ne 2\nc-no-newline" "s\n");
  // The six are "not mirrored", "p 1", "e 2", "w", "o" and "s".
  EXPECT_EQ(console.count(), 6u);  // the console still gets every line, cpost aside
}

TEST_F(StdoutTest, MirroredLongLineIsCutBeforeItsLineFeed) {
  ConsoleCapture console;
  g_yol_mirrortoconsole = 1;
  StdoutCapture out;
  std::string big(2100, 'z');
  post("%s", big.c_str());
  cpost("%s", big.c_str());
  // The line feed comes on top of the 2047 bytes and is not cut off with the rest. cpost has the
  // same limit but no line feed.
  std::string expected(2047, 'z');
  expected += '\n';
  expected.append(2047, 'z');
  EXPECT_EQ(out.text(), expected);
}

TEST_F(StdoutTest, LinesOfManyThreadsAreNeverInterleaved) {
  constexpr int kThreads = 8, kEach = 300;
  std::string pad(300, 'x');  // long lines make torn writes likely if they could happen
  StdoutCapture out;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &pad] {
      for (int i = 0; i < kEach; ++i) post("<%d:%d:%s>", t, i, pad.c_str());
    });
  for (auto &th : threads) th.join();
  std::string text = out.text();
  std::set<std::string> seen;
  size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    std::string line = text.substr(start, end - start);
    int t = -1, i = -1;
    char tail[400] = {0};
    // The width 399 leaves room for the closing null in tail. The result 3 counts the conversions
    // only and says nothing about the final ">", which is why line.back() is checked as well.
    ASSERT_EQ(std::sscanf(line.c_str(), "<%d:%d:%399[x]>", &t, &i, tail), 3) << line;
    EXPECT_EQ(std::string(tail), pad);
    EXPECT_EQ(line.back(), '>');
    seen.insert(line);
    start = end + 1;
  }
  // Equality means that the output ends with a line feed, with no partial line left over.
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
}

// ---- alerts ----

TEST_F(PostTest, OuchstringOnTheMainThreadShowsANoteAlertAtOnce) {
  // Both interrupt flags are 0 and this is the main thread, so no deferral comes in between. A
  // null format gives an empty message.
  ouchstring("%s", "50%d");
  ouchstring(nullptr);
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[0].kind, ALERT_NOTE);
  EXPECT_EQ(alerts.shown[0].message, "50%d");
  EXPECT_EQ(alerts.shown[0].explanation, "");
  EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"OK", "", ""}));
  EXPECT_EQ(alerts.shown[1].message, "");
}

TEST_F(PostTest, DeferredAlertKeepsOnePendingText) {
  post_setdefer(record_defer);
  g_timer_in_isr = 1;
  ouchstring("first %d", 1);
  ouchstring("second");
  // Raised before the timer flag drops, so the third call is deferred because of inISR alone;
  // either flag is enough.
  inISR = 1;
  g_timer_in_isr = 0;
  ouchstring("third");
  inISR = 0;
  EXPECT_TRUE(alerts.shown.empty());
  // While one alert waits, later ones are dropped and not queued: "second" and "third" are gone,
  // and the first text is the one shown.
  ASSERT_EQ(g_deferred.size(), 1u);

  run_deferred();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].message, "first 1");

  // Once shown, the next deferred alert is taken again; its text is cut at 255 bytes.
  g_timer_in_isr = 1;
  std::string big(400, 'q');
  ouchstring("%s", big.c_str());
  g_timer_in_isr = 0;
  ASSERT_EQ(g_deferred.size(), 1u);
  run_deferred();
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[1].message, std::string(255, 'q'));
}

TEST_F(PostTest, DeferredAlertWithImmediateDeferIsShownAndNotLeftPending) {
  // The default deferral calls at once; each alert must then still be shown.
  g_timer_in_isr = 1;
  ouchstring("a");
  // If the first alert still counted as pending here, this one would be dropped, as "second" is in
  // the test above.
  ouchstring("b");
  g_timer_in_isr = 0;
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[1].message, "b");
}

TEST_F(PostTest, OuchstringFromAnotherThreadIsDeferred) {
  post_setdefer(record_defer);
  // The thread is enough for the deferral, as both interrupt flags are 0. The join makes sure that
  // the call is queued before the checks read the list.
  std::thread([] { ouchstring("from a worker"); }).join();
  EXPECT_TRUE(alerts.shown.empty());
  run_deferred();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].message, "from a worker");
}

TEST_F(PostTest, MemoryAlertTexts) {
  memouch();
  memloadouch("big.pat");
  memwriteouch("out.txt");
  ASSERT_EQ(alerts.shown.size(), 3u);
  EXPECT_EQ(alerts.shown[0].message, "Out of memory");
  EXPECT_EQ(alerts.shown[1].message, "Not enough memory to open big.pat");
  EXPECT_EQ(alerts.shown[2].message, "Not enough memory to write out.txt");
}

std::vector<t_atom_long> g_ignorecancel_calls;
int g_nocursor_calls = 0;
// Answers the previous state, as the real hook would be asked to: the caller sets 1, is told 5,
// and has to hand 5 back when it is done.
t_atom_long record_ignorecancel(t_atom_long flag) {
  g_ignorecancel_calls.push_back(flag);
  return flag ? 5 : 0;  // 5: an odd previous value, to see it restored
}
void record_nocursor() { ++g_nocursor_calls; }

TEST_F(PostTest, AdviseShowsACautionAlertAndSuspendsCommandPeriod) {
  g_ignorecancel_calls.clear();
  g_nocursor_calls = 0;
  post_setignorecancel(record_ignorecancel);
  post_setnocursor(record_nocursor);
  alerts.answer = 2;
  EXPECT_EQ(advise("Save %s?", "50%d"), 2);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].kind, ALERT_CAUTION);
  EXPECT_EQ(alerts.shown[0].message, "Save 50%d?");
  EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
  // The second call carries the value the first one returned, which shows a restore and not a
  // plain reset to 0.
  EXPECT_EQ(g_ignorecancel_calls, (std::vector<t_atom_long>{1, 5}));
  EXPECT_EQ(g_nocursor_calls, 1);

  std::string big(300, 'm');
  advise("%s", big.c_str());
  EXPECT_EQ(alerts.shown[1].message, std::string(255, 'm'));
}

TEST_F(PostTest, WindNocancelDropsCancelFromTheNextCautionAlertOnly) {
  wind_nocancel();
  EXPECT_EQ(g_yol_advise_nocancel, 1);
  // Answer 3 is held for all three alerts: it counts as 1 where Cancel was dropped, and stays 3
  // for "two", which has the button again.
  alerts.answer = 3;  // a Cancel that is not there is taken as the default
  EXPECT_EQ(advise("one"), 1);
  EXPECT_EQ(g_yol_advise_nocancel, 0);
  EXPECT_EQ(advise("two"), 3);
  // The flag was used up by the first alert and has to be set anew; wind_advise obeys and consumes
  // it just as advise does.
  wind_nocancel();
  EXPECT_EQ(wind_advise(nullptr, "three"), 1);
  ASSERT_EQ(alerts.shown.size(), 3u);
  EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Yes", "No", ""}));
  EXPECT_EQ(alerts.shown[1].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
  EXPECT_EQ(alerts.shown[2].buttons, (std::vector<std::string>{"Save", "Don't Save", ""}));
}

char g_syswind;
// Gives a system window to kObj1 alone, so the same call yields a sheet for it and an ordinary
// caution alert for kObj2.
void *syswind_of(t_object *w) { return w == kObj1 ? &g_syswind : nullptr; }

TEST_F(PostTest, WindAdviseUsesASheetWhenTheWindowHasASystemWindow) {
  post_setgetsyswind(syswind_of);
  alerts.answer = 2;
  EXPECT_EQ(wind_advise(kObj1, "Save changes to %s?", "a.pat"), 2);
  EXPECT_EQ(wind_advise(kObj2, "No system window"), 2);
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[0].kind, ALERT_SHEET);
  EXPECT_EQ(alerts.shown[0].syswind, &g_syswind);
  EXPECT_EQ(alerts.shown[0].message, "Save changes to a.pat?");
  EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
  EXPECT_EQ(alerts.shown[1].kind, ALERT_CAUTION);
  EXPECT_EQ(alerts.shown[1].buttons, (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
}

TEST_F(PostTest, AdviseExplainButtons) {
  struct Case {
    const char *def, *cancel, *other;
    std::vector<std::string> buttons;
  };
  // Null and "" differ for the cancel button: null leaves it out, while "" asks for the standard
  // label "Cancel". A null default becomes "OK", and a null third button is left out.
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, {"OK", "", ""}},
      {"Go", "", nullptr, {"Go", "Cancel", ""}},
      {"Go", "Stop", "Later", {"Go", "Stop", "Later"}},
      {nullptr, nullptr, "Later", {"OK", "", "Later"}},
  };
  for (const auto &c : cases) advise_explain("msg", "why", c.def, c.cancel, c.other);
  ASSERT_EQ(alerts.shown.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(alerts.shown[i].kind, ALERT_NOTE);
    EXPECT_EQ(alerts.shown[i].message, "msg");
    EXPECT_EQ(alerts.shown[i].explanation, "why");
    EXPECT_EQ(alerts.shown[i].buttons, cases[i].buttons) << "case " << i;
  }
  // The same answer 3 is valid with a third button and falls back to 1 without one.
  alerts.answer = 3;
  EXPECT_EQ(advise_explain("m", "", "A", "B", "C"), 3);
  EXPECT_EQ(advise_explain("m", "", "A", "B", nullptr), 1);  // no third button: the default
}

int g_schedstop_calls = 0;
void record_schedstop() { ++g_schedstop_calls; }

// Runs both paths of stackouch: first with an owner, which gets an error line in the console and
// an explained alert, then without one. Both stop the scheduler.
TEST_F(PostTest, StackouchReportsTheOwnerAndStopsTheScheduler) {
  g_schedstop_calls = 0;
  post_setschedstop(record_schedstop);
  errorcount_set(0);
  g_yol_overflow_owner = kObj1;
  stackouch();
  EXPECT_EQ(g_yol_overflow_owner, nullptr);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].object, kObj1);
  EXPECT_EQ(lines[0].kind, POST_KIND_ERROR);
  EXPECT_EQ(lines[0].text, "this object was involved in a stack overflow");
  EXPECT_EQ(errorcount_get(), 1);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].message, "Stack overflow.");
  EXPECT_EQ(alerts.shown[0].explanation,
            "Objects are probably connected in a loop. Choose Resume to restart the scheduler.");
  EXPECT_EQ(g_schedstop_calls, 1);

  // The first call has cleared the owner, so this one shows the shorter flow: a single message
  // without naming an object.
  stackouch();
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[1].message, "Stack overflow. Choose Resume to restart the scheduler");
  EXPECT_EQ(g_schedstop_calls, 2);
  errorcount_set(0);
}

TEST_F(PostTest, WithoutAWindowAlertsPostTheirTextAndTakeTheDefault) {
  post_setalert(nullptr, nullptr);
  // Set to prove that the log is not asked: the calls below still return 1, the default, and not
  // 3.
  alerts.answer = 3;
  EXPECT_EQ(advise("Really?"), 1);
  EXPECT_EQ(wind_advise(nullptr, "Save?"), 1);
  EXPECT_EQ(advise_explain("Message", "Explanation", "A", "B", "C"), 1);
  ouchstring("Note");
  // Four calls make five lines, because advise_explain posts its message and its explanation
  // separately.
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"Really?", "Save?", "Message", "Explanation", "Note"}));
  EXPECT_TRUE(alerts.shown.empty());
}

int g_show_calls = 0;
void record_show() { ++g_show_calls; }

TEST_F(PostTest, ConsoleWindowShowCalls) {
  g_show_calls = 0;
  g_yol_startupwind = 0;  // the option "yolatstartup" off (it starts on)
  post_mayshow();
  post_show();  // nothing installed yet: nothing happens
  post_setshowconsole(record_show);
  // The hook is installed now but the startup flag is still 0, so post_mayshow must not call it.
  post_mayshow();
  EXPECT_EQ(g_show_calls, 0);
  g_yol_startupwind = 1;
  post_mayshow();
  post_shownew();
  post_show();
  // With the flag at 1 each of the three calls above reaches the hook once.
  EXPECT_EQ(g_show_calls, 3);
}

TEST(ConsoleCaptureTest, NestedCapturesRestoreThePreviousSink) {
  ConsoleCapture outer;
  post("to outer");
  {
    // Has to end before outer does, since its destructor puts the previous sink back; the block
    // around it ensures that order.
    ConsoleCapture inner(true);  // passes lines on to the outer one
    post("to both");
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"to both"});
  }
  post("outer again");
  EXPECT_EQ(outer.texts(), (std::vector<std::string>{"to outer", "to both", "outer again"}));
  // Three lines because the inner capture passed "to both" on; without its true argument the outer
  // one is not promised that line.
  EXPECT_EQ(outer.count(POST_KIND_POST), 3u);
  EXPECT_EQ(outer.count(POST_KIND_ERROR), 0u);
  EXPECT_TRUE(outer.contains("again"));
}

}  // namespace
