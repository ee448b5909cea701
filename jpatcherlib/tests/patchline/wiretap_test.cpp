// Watchpoints on patch cords: their ids, what they record of each kind of message, the history
// ring and its texts, the cord's messages that make, change and remove them, saving them with the
// patcher and reading them back (also from entries past their limits), and breaking in the message
// debugger before a delivery.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cords_fixture.h"
#include "obj/msgstack_internal.h"
#include "test_class.h"
#include "obj/outlet_internal.h"
#include "recording_view.h"
#include "sched/timer_region.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jwiretap.h"

namespace {

using V = std::vector<std::string>;
using yoltest::F;
using yoltest::L;
using yoltest::S;

// A box that passes every message on through its one outlet as it came.
struct Relay {
  t_object ob;
  t_outlet *out;
};
t_class *s_relay = nullptr;
void *relay_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<Relay *>(object_alloc(s_relay));
  if (x) x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  return x;
}
void relay_bang(Relay *x) { outlet_bang(x->out); }
void relay_int(Relay *x, t_atom_long n) { outlet_int(x->out, n); }
void relay_float(Relay *x, double f) { outlet_float(x->out, f); }
void relay_list(Relay *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  outlet_list(x->out, nullptr, argc, argv);
}
void relay_anything(Relay *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  outlet_anything(x->out, s, argc, argv);
}

// The application's nested loop of the debugger: "run" is the user at the paused debugger.
std::function<void()> g_user;
void app_run(t_object *) {
  if (g_user) g_user();
}
void app_quit(t_object *) {}

int g_listredraws = 0;
std::vector<t_wiretap *> g_rowsadded;

class Wiretap : public cordstest::CordsFixture {
 protected:
  static void SetUpTestSuite() {
    cordstest::CordsFixture::SetUpTestSuite();
    t_class *c = class_new("wtrelay", yol_method(relay_new), nullptr, sizeof(Relay), nullptr, A_GIMME, 0);
    class_addmethod(c, yol_method(relay_bang), "bang", 0);
    class_addmethod(c, yol_method(relay_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(relay_float), "float", A_FLOAT, 0);
    class_addmethod(c, yol_method(relay_list), "list", A_GIMME, 0);
    class_addmethod(c, yol_method(relay_anything), "anything", A_GIMME, 0);
    class_register(CLASS_BOX, c);
    s_relay = c;
    t_class *app = class_new("wt_app", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(app, yol_method(app_run), "run", A_CANT, 0);
    class_addmethod(app, yol_method(app_quit), "quit", A_CANT, 0);
    s_app = static_cast<t_object *>(object_alloc(app));
    const t_wiretap_uihooks hooks{[](t_wiretap *w) { g_rowsadded.push_back(w); }, [] { ++g_listredraws; }};
    wiretap_setuihooks(&hooks);
  }
  void SetUp() override {
    CordsFixture::SetUp();
    g_user = nullptr;
    g_listredraws = 0;
    g_rowsadded.clear();
    g_yol_savewatchpoints = 0;
  }
  void TearDown() override {
    trace_enable(0);
    gensym("yolapplication")->s_thing = nullptr;
    g_yol_savewatchpoints = 0;
    CordsFixture::TearDown();
    EXPECT_EQ(wiretap_count(), 0);  // every watchpoint went with its cord
  }

  // Two relays joined by a cord, the second's outlet logged by the fixture's recorder.
  t_jpatchline *relays(t_object **a = nullptr, t_object **b = nullptr) {
    t_object *src = obox("wtrelay", 10, 10, "obj-1");
    t_object *dst = obox("wtrelay", 10, 100, "obj-2");
    if (a) *a = src;
    if (b) *b = dst;
    return cord(src, 0, dst, 0);
  }
  static t_wiretap *tap(t_jpatchline *l) { return reinterpret_cast<t_wiretap *>(l->l_wiretap); }
  static void addwiretap(t_jpatchline *l, t_atom_long id, t_atom_long flags) {
    object_method(l, gensym("addwiretap"), reinterpret_cast<void *>(static_cast<t_ptr_int>(id)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(flags)));
  }
  static void send(t_object *box, const char *sel, std::vector<t_atom> atoms = {}) {
    typedmess(jbox_get_object(box), gensym(sel), static_cast<t_atom_long>(atoms.size()), atoms.data());
  }
  static std::string last(t_wiretap *w) {
    char buf[256];
    wiretap_lastmessagetext(w, buf, sizeof buf);
    return buf;
  }
  static std::string recent(t_wiretap *w, t_atom_long n = 0) {
    char buf[256];
    wiretap_historyrecent(w, n, sizeof buf, buf);
    return buf;
  }
  static std::string full(t_wiretap *w) {
    t_atom_long len = 0;
    char *t = wiretap_historytext(w, &len);
    std::string s = t ? t : "";
    if (t) {
      EXPECT_EQ(len, static_cast<t_atom_long>(s.size()) + 1);
    }
    sysmem_freeptr(t);
    return s;
  }
  // The flag word of the kernel connection from the outlet to the receiver (-1: none).
  static t_atom_long connection_flags(t_outlet *o, void *receiver) {
    for (t_dll *d = o ? o->o_dll : nullptr; d; d = d->d_next)
      if (d->d_x == receiver) return static_cast<t_atom_long>(d->d_flags);
    return -1;
  }
  static t_object *s_app;
};
t_object *Wiretap::s_app = nullptr;

// ---- Ids ---------------------------------------------------------------------------------------------

TEST_F(Wiretap, IdsAreTakenAsRequestedElseTheLowestFreeAndRunOutAtAThousand) {
  auto make = [](t_atom_long id) {
    return wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, id, 0);
  };
  std::vector<t_wiretap *> made;
  made.push_back(make(5));
  EXPECT_EQ(made.back()->w_id, 5);  // though 1 to 4 are free
  made.push_back(make(5));
  EXPECT_EQ(made.back()->w_id, 1);  // taken: the lowest free
  for (t_atom_long bad : {0, -3, 1001}) {
    made.push_back(make(bad));
    EXPECT_EQ(made.back()->w_id, static_cast<t_int32>(made.size()) - 1) << bad;  // 2, 3, 4
  }
  made.push_back(make(0));
  EXPECT_EQ(made.back()->w_id, 6);  // past the requested 5
  while (made.size() < WIRETAP_MAXID) made.push_back(make(0));
  EXPECT_EQ(made.back()->w_id, WIRETAP_MAXID);
  made.push_back(make(0));
  EXPECT_EQ(made.back()->w_id, 0);  // none free
  // The list runs by ascending id, the one without an id first.
  EXPECT_EQ(wiretap_count(), WIRETAP_MAXID + 1);
  EXPECT_EQ(wiretap_getindex(0)->w_id, 0);
  EXPECT_EQ(wiretap_getindex(1)->w_id, 1);
  EXPECT_EQ(wiretap_getindex(WIRETAP_MAXID)->w_id, WIRETAP_MAXID);
  EXPECT_EQ(g_rowsadded.size(), made.size());  // a shown list gains a row for each
  // Freeing gives an id back; freeing the one without an id frees nothing.
  object_free(made[0]);
  object_free(made.back());
  made.erase(made.begin());
  made.pop_back();
  made.push_back(make(0));
  EXPECT_EQ(made.back()->w_id, 5);
  for (t_wiretap *w : made) object_free(w);
  EXPECT_EQ(wiretap_count(), 0);
  t_wiretap *again = make(1);
  EXPECT_EQ(again->w_id, 1);
  object_free(again);
}

// ---- Recording -----------------------------------------------------------------------------------------

TEST_F(Wiretap, EachKindOfMessageIsRecordedAsItsAtoms) {
  t_object *a = nullptr;
  t_jpatchline *l = relays(&a);
  ASSERT_NE(l, nullptr);
  addwiretap(l, 0, WIRETAP_WATCH);
  t_wiretap *w = tap(l);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->w_senderclass, gensym("wtrelay"));
  EXPECT_EQ(last(w), "");
  t_atom_long n = -1;
  t_atom *v = nullptr;
  EXPECT_EQ(object_attr_getvalueof(&w->w_ob, gensym("lastmessage"), &n, &v), 0);
  EXPECT_EQ(n, 0);  // before the first message
  sysmem_freeptr(v);
  struct Row {
    const char *sel;
    std::vector<t_atom> atoms;
    const char *recorded;
    t_atom_long count;
  } const rows[] = {
      {"bang", {}, "bang", 1},           {"int", {L(3)}, "3", 1},
      {"float", {F(2.5)}, "2.5", 1},     {"list", {L(1), L(2), L(3)}, "1 2 3", 3},
      {"set", {L(1), L(2)}, "1 2", 2},  // a number first: the atoms alone
      {"foo", {S("bar")}, "foo bar", 2}, {"list", {S("a"), L(1)}, "list a 1", 3},
      {"stop", {}, "stop", 1},
  };
  t_atom_long seen = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.recorded);
    send(a, r.sel, r.atoms);
    EXPECT_EQ(last(w), r.recorded);
    EXPECT_EQ(w->w_lastcount, r.count);
    EXPECT_EQ(w->w_count, ++seen);
  }
  EXPECT_EQ(full(w), "bang 3 2.5 1 2 3 1 2 foo bar list a 1 stop");
  object_free(l);
}

TEST_F(Wiretap, WithHistoryOffMessagesAreCountedAndKeptAsTheLastOnly) {
  t_object *a = nullptr;
  t_jpatchline *l = relays(&a);
  addwiretap(l, 0, WIRETAP_WATCH);
  t_wiretap *w = tap(l);
  send(a, "int", {L(1)});
  w->w_historyon = 0;
  send(a, "int", {L(2)});
  EXPECT_EQ(w->w_count, 2);
  EXPECT_EQ(last(w), "2");
  EXPECT_EQ(wiretap_historycount(w), 1);
  EXPECT_EQ(full(w), "1");
  wiretap_resetcount(w);
  EXPECT_EQ(w->w_count, 0);
  // A count that reached the most it holds stays there (a long run in overdrive), never negative.
  w->w_count = INT32_MAX - 1;
  for (int i = 0; i < 3; ++i) send(a, "int", {L(i)});
  EXPECT_EQ(w->w_count, INT32_MAX);
  object_free(l);
}

// A thread other than the main one records (as the scheduler's in overdrive) while the main thread
// reads what the rows show: messages of changing length swap the last message's array meanwhile.
TEST_F(Wiretap, RecordingOnAnotherThreadWhileTheMainThreadReads) {
  t_object *a = nullptr;
  t_jpatchline *l = relays(&a);
  addwiretap(l, 0, WIRETAP_WATCH);
  t_wiretap *w = tap(l);
  constexpr int kSends = 3000;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    t_atom three[3] = {L(1), L(2), L(3)};
    for (int i = 0; i < kSends; ++i) {
      if (i % 2)
        send(a, "int", {L(i)});
      else
        typedmess(jbox_get_object(a), gensym("list"), 1 + i % 3, three);
    }
    done = true;
  });
  int reads = 0;
  while (!done || reads == 0) {
    const std::string shown = last(w);
    EXPECT_TRUE(shown.empty() || (shown[0] >= '0' && shown[0] <= '9')) << shown;
    char *text = wiretap_historytext(w, nullptr);
    sysmem_freeptr(text);
    recent(w);
    ++reads;
  }
  sender.join();
  EXPECT_EQ(w->w_count, kSends);
  EXPECT_EQ(last(w), std::to_string(kSends - 1));
  object_free(l);
}

// Rows hear of each recorded message by "attr_modified" of "lastmessage", and of the watchpoint's
// end by "free".
struct Client {
  t_object ob;
  std::vector<std::string> *log;
  t_object *tap;
};
t_yol_err client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *data) {
  std::string line = msg->s_name;
  if (msg == gensym("attr_modified") && data)
    for (const char *name : {"lastmessage", "flags"})
      if (data == object_attr_get(x->tap, gensym(name))) line += std::string(" ") + name;
  x->log->push_back(line);
  return 0;
}
TEST_F(Wiretap, AttachedClientsHearOfEachMessageAndOfTheEnd) {
  static t_class *c =
      yoltest::nobox_class("wt_client", sizeof(Client), {{"notify", yol_method(client_notify), A_CANT}});
  std::vector<std::string> log;
  auto *client = static_cast<Client *>(object_alloc(c));
  client->log = &log;
  t_object *a = nullptr;
  t_jpatchline *l = relays(&a);
  addwiretap(l, 0, WIRETAP_WATCH);
  client->tap = &tap(l)->w_ob;
  ASSERT_EQ(object_attach_byptr(client, tap(l)), 0);
  send(a, "bang");
  object_attr_setlong(tap(l), gensym("flags"), 3);
  object_method(l, gensym("removewiretap"));
  ASSERT_GE(log.size(), 3u);  // the kernel may tell "free" more than once
  EXPECT_EQ(V(log.begin(), log.begin() + 3), (V{"attr_modified lastmessage", "attr_modified flags", "free"}));
  object_free(client);
  object_free(l);
}

// A cord freed on one thread while a send of another is inside its watchpoint's notice (held in a
// client's notify of the recorded message): the watchpoint is freed only once the notice is over, at
// the main tick, and meanwhile forgets the cord. The thread other than the main one holds the timer
// region throughout, as the scheduler's thread does around its clock functions.
// Waits until the flag is up, for at most a few seconds: false when it did not come up.
bool wait_for(const std::atomic<bool> &flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  return flag;
}
std::atomic<bool> g_in_notice{false};
std::atomic<bool> g_cord_freed{false};
t_yol_err holder_notify(t_object *, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg != gensym("attr_modified") || g_in_notice) return 0;
  g_in_notice = true;
  wait_for(g_cord_freed);
  return 0;
}
TEST_F(Wiretap, ACordFreedWhileAnotherThreadIsInsideItsWatchpointsNoticeKeepsTheWatchpointUntilTheNoticeEnds) {
  static t_class *c =
      yoltest::nobox_class("wt_holder", sizeof(t_object), {{"notify", yol_method(holder_notify), A_CANT}});
  for (const bool main_sends : {true, false}) {
    SCOPED_TRACE(main_sends ? "the main thread sends" : "the main thread frees the cord");
    g_in_notice = false;
    g_cord_freed = false;
    t_object *a = nullptr;
    t_jpatchline *l = relays(&a);
    addwiretap(l, 0, WIRETAP_WATCH);
    t_wiretap *w = tap(l);
    auto *holder = static_cast<t_object *>(object_alloc(c));
    ASSERT_EQ(object_attach_byptr(holder, w), 0);
    auto send_one = [&] { send(a, "int", {L(8)}); };
    auto free_cord = [&] {
      EXPECT_TRUE(wait_for(g_in_notice));
      object_free(l);
      g_cord_freed = true;
    };
    std::thread other([&] {
      TimerRegion region(CRITICAL_GLOBAL_ALWAYS);
      if (main_sends)
        free_cord();
      else
        send_one();
    });
    if (main_sends)
      send_one();
    else
      free_cord();
    other.join();
    EXPECT_EQ(outlet_keptmonitors(), 1);
    EXPECT_EQ(wiretap_count(), 1);
    EXPECT_EQ(w->w_cord, nullptr);
    EXPECT_EQ(w->w_count, 1);
    outlet_reclaim();  // the main tick's step
    EXPECT_EQ(outlet_keptmonitors(), 0);
    EXPECT_EQ(wiretap_count(), 0);
    object_free(holder);
  }
}

// A cord may hold an object of another class as its watchpoint (the views' stand-in): it is freed
// with the cord as it is, without being taken for a watchpoint of this class.
// As large as a watchpoint, so that taking it for one writes inside it: its free function tells
// whether its own bytes are as they were made.
struct Other {
  t_object ob;
  unsigned char bytes[sizeof(t_wiretap) - sizeof(t_object)];
};
bool g_other_intact = false;
void other_free(Other *x) {
  g_other_intact = std::all_of(std::begin(x->bytes), std::end(x->bytes), [](unsigned char b) { return b == 0xA5; });
}
TEST_F(Wiretap, ACordFreesAWatchpointObjectOfAnotherClassAsItIs) {
  static t_class *c = yoltest::nobox_class("wt_other", sizeof(Other), {}, yol_method(other_free));
  t_jpatchline *l = relays();
  auto *other = static_cast<Other *>(object_alloc(c));
  std::fill(std::begin(other->bytes), std::end(other->bytes), static_cast<unsigned char>(0xA5));
  l->l_wiretap = &other->ob;
  g_other_intact = false;
  object_free(l);
  EXPECT_TRUE(g_other_intact);
  EXPECT_EQ(outlet_keptmonitors(), 0);
}

// ---- History --------------------------------------------------------------------------------------------

TEST_F(Wiretap, TheHistoryKeepsTheNewestAtomsOldestFirst) {
  t_history *h = history_new(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_capacity, HISTORY_DEFAULTSIZE);
  char buf[256];
  t_atom a;
  EXPECT_EQ(history_getatom(h, 0, &a), -1);
  t_atom_long len = -1;
  EXPECT_EQ(history_totext_count(h, &len), nullptr);  // empty: no text
  EXPECT_EQ(len, 0);
  t_atom one = L(1);
  history_appendatom(h, &one);
  history_textrecent(h, 0, sizeof buf, buf);
  EXPECT_STREQ(buf, "");  // the newest alone is left out
  for (t_atom_long i = 2; i <= 2049; ++i) {
    t_atom x = L(i);
    history_appendatom(h, &x);
  }
  EXPECT_EQ(h->h_count, 2048);
  EXPECT_EQ(h->h_start, 1);
  ASSERT_EQ(history_getatom(h, 0, &a), 0);
  EXPECT_EQ(atom_getlong(&a), 2);  // the oldest is the second message
  ASSERT_EQ(history_getatom(h, 2047, &a), 0);
  EXPECT_EQ(atom_getlong(&a), 2049);
  EXPECT_EQ(history_getatom(h, 2048, &a), -1);
  EXPECT_EQ(history_getatom(h, -1, &a), -1);
  char *text = history_totext_count(h, &len);
  ASSERT_NE(text, nullptr);
  std::string expect;
  for (int i = 2; i <= 2049; ++i) expect.append(i > 2 ? " " : "").append(std::to_string(i));
  EXPECT_EQ(text, expect);
  EXPECT_EQ(len, static_cast<t_atom_long>(expect.size()) + 1);
  sysmem_freeptr(text);
  // The atoms before the newest, newest first: three by default, at most sixteen, cut to the buffer.
  struct Row {
    t_atom_long n, size;
    const char *text;
  } const rows[] = {
      {0, 256, "2048 2047 2046"},
      {1, 256, "2048"},
      {20, 256, "2048 2047 2046 2045 2044 2043 2042 2041 2040 2039 2038 2037 2036 2035 2034 2033"},
      {0, 7, "2048 2"}};
  for (const Row &r : rows) {
    history_textrecent(h, r.n, r.size, buf);
    EXPECT_STREQ(buf, r.text) << r.n;
  }
  history_clear(h);
  EXPECT_EQ(h->h_count, 0);
  EXPECT_EQ(h->h_capacity, 2048);
  object_free(h);
}

// ---- The cord's messages ---------------------------------------------------------------------------------

TEST_F(Wiretap, TheCordMakesChangesAndRemovesItsWatchpointAndTellsItsViews) {
  t_object *a = nullptr, *b = nullptr;
  t_jpatchline *l = relays(&a, &b);
  cordstest::CordsFixture::tap(b, 0, 1);
  yoltest::RecordingView *view = yoltest::RecordingView::make({0, 0, 400, 300});
  linklist_append(jp()->p_views, view);
  auto notes = [&] {
    V out;
    for (const yoltest::ViewRecord &r : *view->log)
      if (r.message.rfind("linenotify", 0) == 0 && !r.objects.empty() && r.objects[0] == &l->l_ob)
        out.push_back(r.message.substr(11));
    view->log->clear();
    return out;
  };
  t_outlet *o = l->l_outlet;
  addwiretap(l, 7, WIRETAP_WATCH);
  ASSERT_NE(tap(l), nullptr);
  EXPECT_EQ(tap(l)->w_id, 7);
  EXPECT_EQ(jpatchline_get_wiretap(&l->l_ob), &tap(l)->w_ob);
  EXPECT_EQ(wiretap_get_id(&l->l_ob), 0);  // the cord is no watchpoint
  EXPECT_EQ(wiretap_get_id(&tap(l)->w_ob), 7);
  EXPECT_EQ(connection_flags(o, l->l_inlet), WIRETAP_WATCH);
  EXPECT_EQ(notes(), V{"addwiretap"});
  send(a, "int", {L(4)});
  EXPECT_EQ(log(), V{"1:int 4"});  // still delivered
  EXPECT_EQ(last(tap(l)), "4");

  // A second request only changes the flags.
  t_wiretap *w = tap(l);
  addwiretap(l, 9, WIRETAP_WATCH | WIRETAP_BREAK);
  EXPECT_EQ(tap(l), w);
  EXPECT_EQ(w->w_id, 7);
  EXPECT_EQ(wiretap_get_flags(&w->w_ob), 3);
  EXPECT_EQ(connection_flags(o, l->l_inlet), 3);
  EXPECT_EQ(notes(), V{"linechanged"});
  EXPECT_EQ(wiretap_set_flags(&w->w_ob, WIRETAP_BREAK), 0);
  EXPECT_EQ(connection_flags(o, l->l_inlet), WIRETAP_BREAK);
  EXPECT_EQ(notes(), V{"linechanged"});
  send(a, "int", {L(5)});  // not watched: not recorded (breaking needs tracing)
  EXPECT_EQ(log(), V{"1:int 5"});
  EXPECT_EQ(w->w_count, 1);

  object_method(l, gensym("disablewiretap"));
  EXPECT_EQ(w->w_flags, 0);
  EXPECT_EQ(connection_flags(o, l->l_inlet), 0);
  EXPECT_EQ(notes(), V{"linechanged"});

  addwiretap(l, 0, WIRETAP_WATCH);
  object_method(l, gensym("removewiretap"));
  EXPECT_EQ(tap(l), nullptr);
  EXPECT_EQ(wiretap_count(), 0);
  EXPECT_EQ(connection_flags(o, l->l_inlet), 0);
  EXPECT_EQ(notes(), (V{"linechanged", "removewiretap"}));
  send(a, "int", {L(6)});
  EXPECT_EQ(log(), V{"1:int 6"});
  object_method(l, gensym("removewiretap"));  // none: nothing
  EXPECT_TRUE(notes().empty());

  // A cord freed with its watchpoint takes it along.
  addwiretap(l, 0, WIRETAP_WATCH);
  EXPECT_EQ(wiretap_count(), 1);
  linklist_chuckobject(jp()->p_views, view);
  object_free(view);
  object_free(l);
  EXPECT_EQ(wiretap_count(), 0);
}

// Flags beyond the watch and break bits, from the cord's request, the attribute or the call: the
// watchpoint, its connection and the saved entry keep only those two bits.
TEST_F(Wiretap, FlagsKeepOnlyTheWatchAndBreakBits) {
  g_yol_savewatchpoints = 1;
  t_jpatchline *l = relays();
  struct Row {
    t_atom_long given, kept;
  } const rows[] = {{-1, 3}, {4, 0}, {6, 2}, {7, 3}, {1 << 20 | 1, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.given);
    addwiretap(l, 0, r.given);  // made with the flags
    ASSERT_NE(tap(l), nullptr);
    EXPECT_EQ(tap(l)->w_flags, r.kept);
    EXPECT_EQ(connection_flags(l->l_outlet, l->l_inlet), r.kept);
    t_dictionary *d = dictionary_new();
    jpatchline_appendtodictionary(l, d);
    t_atom_long saved = -99;
    dictionary_getlong(d, gensym("watchpoint_flags"), &saved);
    EXPECT_EQ(saved, r.kept);
    object_free(d);
    addwiretap(l, 0, 0);
    addwiretap(l, 0, r.given);  // changed through the attribute
    EXPECT_EQ(tap(l)->w_flags, r.kept);
    wiretap_setflags(tap(l), 0);
    wiretap_setflags(tap(l), r.given);
    EXPECT_EQ(tap(l)->w_flags, r.kept);
    EXPECT_EQ(connection_flags(l->l_outlet, l->l_inlet), r.kept);
    object_method(l, gensym("removewiretap"));
  }
  object_free(l);
}

TEST_F(Wiretap, AWatchpointOnASecondaryInletActsOnThatConnection) {
  t_object *a = obox("wtrelay", 10, 10);
  t_object *plus = obox("+ 1", 10, 100);
  cordstest::CordsFixture::tap(plus, 0, 1);
  t_jpatchline *main = cord(a, 0, plus, 0);
  t_jpatchline *right = cord(a, 0, plus, 1);
  ASSERT_TRUE(main && right);
  addwiretap(right, 0, WIRETAP_WATCH);
  t_wiretap *w = tap(right);
  EXPECT_EQ(w->w_receiver, right->l_inlet);
  EXPECT_NE(w->w_receiver, jbox_get_object(plus));
  EXPECT_EQ(w->w_destination, jbox_get_object(plus));
  send(a, "int", {L(10)});
  EXPECT_EQ(w->w_count, 1);
  EXPECT_EQ(connection_flags(right->l_outlet, right->l_inlet), WIRETAP_WATCH);
  EXPECT_EQ(connection_flags(main->l_outlet, main->l_inlet), 0);
  wiretap_setflags(w, WIRETAP_BREAK);
  EXPECT_EQ(connection_flags(right->l_outlet, right->l_inlet), WIRETAP_BREAK);
  EXPECT_EQ(connection_flags(main->l_outlet, main->l_inlet), 0);
  send(a, "int", {L(2)});
  EXPECT_EQ(w->w_count, 1);
  object_free(right);
  object_free(main);
}

TEST_F(Wiretap, ACordBeingDrawnTakesNoWatchpoint) {
  t_object *a = obox("wtrelay", 10, 10);
  t_jpatchline *l = open_cord(a, 0);
  ASSERT_NE(l, nullptr);
  addwiretap(l, 0, WIRETAP_WATCH);
  EXPECT_EQ(tap(l), nullptr);
  EXPECT_EQ(wiretap_count(), 0);
  object_free(l);
}

// ---- Saving and reading ---------------------------------------------------------------------------------

TEST_F(Wiretap, APatcherSavedWithWatchpointsRestoresTheirNumbersAndFlags) {
  t_object *a = obox("wtrelay", 10, 10, "obj-1");
  t_object *b = obox("wtrelay", 10, 100, "obj-2");
  t_object *c = obox("wtrelay", 10, 200, "obj-3");
  t_jpatchline *ab = cord(a, 0, b, 0);
  t_jpatchline *bc = cord(b, 0, c, 0);
  t_jpatchline *ac = cord(a, 0, c, 0);
  addwiretap(ab, 12, WIRETAP_WATCH);
  addwiretap(bc, 3, WIRETAP_BREAK | WIRETAP_WATCH);
  auto saved = [&] {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    return d;
  };
  t_dictionary *without = saved();
  g_yol_savewatchpoints = 1;
  t_dictionary *with = saved();
  object_free(p);
  patchers_.clear();
  EXPECT_EQ(wiretap_count(), 0);

  auto reopen = [&](t_dictionary *d) {
    t_object *pd = nullptr;
    EXPECT_EQ(dictionary_getdictionary(d, gensym("patcher"), &pd), 0);
    t_atom arg;
    atom_setobj(&arg, pd);
    auto *q = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg));
    EXPECT_NE(q, nullptr);
    patchers_.push_back(q);
    return q;
  };
  // The cords' taps by the ids of their ends.
  auto taps = [](t_object *q) {
    V out;
    t_linklist *lines = reinterpret_cast<t_jpatcher *>(q)->p_lines;
    for (t_atom_long i = 0; i < linklist_getsize(lines); ++i) {
      auto *l = static_cast<t_jpatchline *>(linklist_getindex(lines, i));
      std::string s = std::string(reinterpret_cast<t_jbox *>(l->l_box1)->b_id->s_name) + ">" +
                      reinterpret_cast<t_jbox *>(l->l_box2)->b_id->s_name;
      if (t_wiretap *w = tap(l))
        s.append(" ").append(std::to_string(w->w_id)).append("/").append(std::to_string(w->w_flags));
      out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  t_object *q = reopen(without);
  EXPECT_EQ(taps(q), (V{"obj-1>obj-2", "obj-1>obj-3", "obj-2>obj-3"}));
  t_object *r = reopen(with);
  EXPECT_EQ(taps(r), (V{"obj-1>obj-2 12/1", "obj-1>obj-3", "obj-2>obj-3 3/3"}));
  // A second copy keeps the flags; its numbers are taken, so it gets the lowest free ones.
  t_object *s = reopen(with);
  EXPECT_EQ(taps(s), (V{"obj-1>obj-2 1/1", "obj-1>obj-3", "obj-2>obj-3 2/3"}));
  // The restored ones watch.
  t_jpatchline *l = nullptr;
  t_linklist *lines = reinterpret_cast<t_jpatcher *>(r)->p_lines;
  for (t_atom_long i = 0; i < linklist_getsize(lines); ++i)
    if (t_jpatchline *x = static_cast<t_jpatchline *>(linklist_getindex(lines, i));
        tap(x) && tap(x)->w_id == 12)
      l = x;
  ASSERT_NE(l, nullptr);
  send(l->l_box1, "int", {L(8)});
  EXPECT_EQ(last(tap(l)), "8");
  object_free(without);
  object_free(with);
  (void)ac;
}

// Entries past the keys' limits: an id out of range takes the lowest free one, flags keep only the
// watch and break bits, and keys that are missing or not numbers give no watchpoint.
TEST_F(Wiretap, CordEntriesWithWatchpointKeysPastTheirLimits) {
  t_object *a = obox("wtrelay", 10, 10, "obj-1");
  t_object *b = obox("wtrelay", 10, 100, "obj-2");
  (void)a;
  (void)b;
  struct Row {
    std::vector<t_atom> id, flags;
    t_atom_long wantid, wantflags;  // -1: no watchpoint
  } const rows[] = {
      {{L(5000)}, {L(1)}, 1, 1},      {{L(-2)}, {L(2)}, 1, 2},    {{L(4)}, {L(255)}, 4, 3},
      {{L(4)}, {L(-1)}, 4, 3},        {{F(6.7)}, {F(1.2)}, 6, 1}, {{S("seven")}, {L(1)}, -1, -1},
      {{L(7)}, {S("watch")}, -1, -1}, {{L(7)}, {}, -1, -1},       {{}, {L(1)}, -1, -1},
  };
  for (const Row &r : rows) {
    t_dictionary *e = line_entry("obj-1", 0, "obj-2", 0);
    t_dictionary *inner = nullptr;
    dictionary_getdictionary(e, gensym("patchline"), reinterpret_cast<t_object **>(&inner));
    if (!r.id.empty())
      dictionary_appendatoms(inner, gensym("watchpoint_id"), 1, const_cast<t_atom *>(r.id.data()));
    if (!r.flags.empty())
      dictionary_appendatoms(inner, gensym("watchpoint_flags"), 1, const_cast<t_atom *>(r.flags.data()));
    t_atom av[2];
    atom_setobj(av, p);
    atom_setobj(av + 1, inner);
    auto *l = static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 2, av));
    ASSERT_NE(l, nullptr) << ::testing::PrintToString(console.texts());
    if (r.wantid < 0) {
      EXPECT_EQ(tap(l), nullptr);
    } else if (tap(l)) {
      EXPECT_EQ(tap(l)->w_id, r.wantid);
      EXPECT_EQ(tap(l)->w_flags, r.wantflags);
    } else {
      ADD_FAILURE() << "no watchpoint for id " << r.wantid;
    }
    object_free(l);
    object_free(e);
  }
}

// ---- Breaking ---------------------------------------------------------------------------------------------

TEST_F(Wiretap, ABreakWatchpointStopsTheTracedSendBeforeDeliveryAndNamesItself) {
  gensym("yolapplication")->s_thing = s_app;
  t_object *a = nullptr, *b = nullptr;
  t_jpatchline *l = relays(&a, &b);
  cordstest::CordsFixture::tap(b, 0, 1);
  addwiretap(l, 42, WIRETAP_BREAK | WIRETAP_WATCH);
  std::vector<std::string> paused;
  g_user = [&] {
    t_msg_stack_node *n = msg_stack_top(msg_stack_current());
    paused.push_back(std::to_string(n ? n->watchpoint : -1) + " pulsating " + std::to_string(l->l_pulsating) +
                     " delivered " + std::to_string(log().size()) + " recorded " + last(tap(l)));
    msg_debug_continue();
  };
  // Not tracing: watched, delivered, no pause.
  send(a, "int", {L(1)});
  EXPECT_TRUE(paused.empty());
  EXPECT_EQ(log(), V{"1:int 1"});
  g_listredraws = 0;
  trace_enable(1);
  EXPECT_EQ(g_listredraws, 1);  // the look of break badges follows tracing
  send(a, "int", {L(2)});
  EXPECT_EQ(paused, V{"42 pulsating 1 delivered 0 recorded 2"});  // recorded, then paused before delivery
  EXPECT_EQ(l->l_pulsating, 0);
  EXPECT_EQ(log(), V{"1:int 2"});
  // Break alone: still pauses; watch alone: does not.
  paused.clear();
  wiretap_setflags(tap(l), WIRETAP_BREAK);
  send(a, "int", {L(3)});
  EXPECT_EQ(paused.size(), 1u);
  EXPECT_EQ(tap(l)->w_count, 2);
  paused.clear();
  wiretap_setflags(tap(l), WIRETAP_WATCH);
  send(a, "int", {L(4)});
  EXPECT_TRUE(paused.empty());
  EXPECT_EQ(tap(l)->w_count, 3);
  // Aborting at the break: the message is not delivered.
  wiretap_setflags(tap(l), WIRETAP_BREAK);
  log();
  g_user = [] { msg_debug_abort(); };
  send(a, "int", {L(5)});
  EXPECT_TRUE(log().empty());
  trace_enable(0);
  EXPECT_EQ(g_listredraws, 2);
  object_free(l);
}

// Paused at a break inside a subpatcher: closing the top-level patcher's window would free what the
// paused send is inside, so it refuses as the subpatcher does and names the box that holds it; a
// patcher with nothing on the stack closes.
TEST_F(Wiretap, WhilePausedInsideASubpatcherItsTopLevelPatcherRefusesToClose) {
  gensym("yolapplication")->s_thing = s_app;
  t_object *holder = obox("p inner", 10, 10);
  ASSERT_NE(holder, nullptr);
  t_object *sub = jbox_get_object(holder);
  t_object *a = box(sub, box_entry("newobj", "wtrelay", 10, 10));
  t_object *b = box(sub, box_entry("newobj", "wtrelay", 10, 100));
  t_jpatchline *l = cord(a, 0, b, 0, sub);
  ASSERT_NE(l, nullptr);
  addwiretap(l, 0, WIRETAP_BREAK);
  t_object *other = make_patcher();
  box(other, box_entry("newobj", "wtrelay", 10, 10));
  auto forbids = [](t_object *q) { return jpatcher_forbidclose(reinterpret_cast<t_jpatcher *>(q)); };
  std::vector<t_atom_long> answers;
  std::vector<t_object *> named;
  g_user = [&] {
    console.clear();  // without a window the refusal is posted against the object
    answers = {forbids(p), forbids(sub), forbids(other)};
    for (const yoltest::CapturedLine &line : console.lines()) named.push_back(line.object);
    msg_debug_continue();
  };
  trace_enable(1);
  send(a, "int", {L(1)});
  trace_enable(0);
  EXPECT_EQ(answers, (std::vector<t_atom_long>{1, 1, 0}));
  // First the object of the top-level box holding the paused send (then the subpatcher's own).
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0], sub);
  EXPECT_EQ(forbids(p), 0);  // the send is over
}

}  // namespace
