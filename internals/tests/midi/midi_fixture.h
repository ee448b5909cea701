// What the tests of the MIDI tools share: a recorder logging what reaches it tagged with the
// outlet ("0:int 60", "1:list 60 100", "1:bang"), the scheduler stepped by hand, the console
// captured, and the events of a sequence as text.
#ifndef YOL_TESTS_MIDI_FIXTURE_H
#define YOL_TESTS_MIDI_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "midi/midiseq_internal.h"
#include "sched/sched_internal.h"
#include "test_atoms.h"
#include "typed_fixture.h"
#include "yol/ext_internals.h"
#include "yol/ext_post.h"

namespace miditest {

using V = std::vector<std::string>;
using yoltest::F;
using yoltest::L;
using yoltest::S;

inline std::vector<std::string> &log_lines() {
  static std::vector<std::string> g;
  return g;
}

using internalstest::atom_text;

// When set, every logged line starts with the scheduler time: "120@0:int 144".
inline bool &timed() {
  static bool g = false;
  return g;
}

using internalstest::Rec;
inline void note(Rec *x, const std::string &s) {
  std::string t = std::to_string(x->tag) + ":" + s;
  if (timed()) {
    char b[32];
    std::snprintf(b, sizeof b, "%g@", scheduler_gettime_global());
    t = b + t;
  }
  log_lines().push_back(t);
}
inline void *rec_int(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  return nullptr;
}
inline void *rec_bang(Rec *x) {
  note(x, "bang");
  return nullptr;
}
inline void *rec_any(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string t = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    t.push_back(' ');
    t += atom_text(argv[i]);
  }
  note(x, t);
  return nullptr;
}
inline t_class *rec_class() {
  static t_class *c = internalstest::recorder_class(
      "miditest_rec", sizeof(Rec),
      {.on_int = yol_method(rec_int), .on_bang = yol_method(rec_bang), .on_any = yol_method(rec_any)});
  return c;
}

// The meaningful bytes of each event, "delta: b0 b1 ...", as playback sends them: a filler "254",
// a system-exclusive piece up to its 0xF7 (or four bytes), other messages by their length.
inline V events(const t_midiseq *x) {
  static const int system_length[16] = {0, 2, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  V out;
  bool open = false;
  for (const t_msblock *b = &x->s_first; b; b = b->b_next) {
    const t_atom_long n = midiseq_blockcount(x, b);
    for (t_atom_long i = 0; i < n; ++i) {
      const t_seqevent &e = b->b_events[i];
      const t_uint8 s = e.e_bytes[0];
      int len = 3;
      if (s == MIDISEQ_FILLER) {
        len = 1;
      } else if (open || s == 0xF0) {
        open = true;
        for (len = 1; len <= 4; ++len)
          if (e.e_bytes[len - 1] == 0xF7) {
            open = false;
            break;
          }
        if (len > 4) len = 4;
      } else if (s >= 0xF0) {
        len = system_length[s & 15];
      } else if (s >= 0xC0 && s < 0xE0) {
        len = 2;
      }
      std::string t = std::to_string(e.e_delta) + ":";
      for (int k = 0; k < len; ++k) {
        t.push_back(' ');
        t += std::to_string(e.e_bytes[k]);
      }
      out.push_back(t);
    }
  }
  return out;
}

// The events without fillers, each with the time since the previous one kept.
inline V notes(const t_midiseq *x) {
  V out;
  long long pending = 0;
  for (const std::string &e : events(x)) {
    const size_t colon = e.find(':');
    pending += std::stoll(e.substr(0, colon));
    if (e.substr(colon) == ": 254") continue;
    out.push_back(std::to_string(pending) + e.substr(colon));
    pending = 0;
  }
  return out;
}

// Sends a message without arguments to its target for each int or bang it receives, `left` times:
// what the outlets reach sending the object messages while it sends.
struct t_feedback {
  t_object ob;
  t_object *target;
  const char *message;
  int left;
};
inline void *feedback_any(t_feedback *x) {
  if (x->left-- > 0) typedmess(x->target, gensym(x->message), 0, nullptr);
  return nullptr;
}
inline void *feedback_int(t_feedback *x, t_atom_long) { return feedback_any(x); }
inline t_class *feedback_class() {
  static t_class *c = [] {
    t_class *k = class_new("miditest_feedback", nullptr, nullptr, sizeof(t_feedback), nullptr, 0);
    class_addmethod(k, yol_method(feedback_int), "int", A_LONG, 0);
    class_addmethod(k, yol_method(feedback_any), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class MidiFixture : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
  }
  void SetUp() override {
    sched_reset();
    sched_settimertime(0);
    sched_poll();
    log_lines().clear();
    timed() = false;
  }
  void TearDown() override {
    internalstest::TypedFixture::TearDown();
    sched_reset();
  }

  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  // Connects a feedback object to the outlet of x; freed at the end.
  void feedback(t_object *x, t_atom_long outlet, t_object *target, const char *message, int times) {
    auto *f = static_cast<t_feedback *>(object_alloc(feedback_class()));
    f->target = target;
    f->message = message;
    f->left = times;
    made_.push_back(&f->ob);
    t_outlet *o = static_cast<t_outlet *>(outlet_nth(x, outlet));
    outlet_add(o, &f->ob);
    cords_.push_back({o, &f->ob});
  }
  t_midiseq *seq(const char *text = "seq") { return reinterpret_cast<t_midiseq *>(make(text)); }

  static V log() {
    V l = log_lines();
    log_lines().clear();
    return l;
  }
  // Sends ints one after the other into an inlet.
  static void ints(t_object *x, std::initializer_list<t_atom_long> values, t_atom_long inlet = 0) {
    for (t_atom_long v : values) in(x, inlet, ps_int, {L(v)});
  }
  static void msg(void *x, const char *sel, std::vector<t_atom> args = {}) {
    in(static_cast<t_object *>(x), 0, sel, std::move(args));
  }
  // Moves the scheduler's time to t (ms), firing the clocks due on the way, one ms at a time.
  static void run_to(double t) {
    double now = scheduler_gettime_global();
    while (now < t) {
      now = now + 1 > t ? t : now + 1;
      sched_settimertime(now);
      sched_poll();
    }
  }
  // Sets the time at once and fires what is due.
  static void jump_to(double t) {
    sched_settimertime(t);
    sched_poll();
  }
  static double now() { return scheduler_gettime_global(); }
};

}  // namespace miditest

#endif
