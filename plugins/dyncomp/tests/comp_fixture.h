// What the tests of the compressor object share: the bundle loaded once through the loader, as the
// program loads it; objects made by class name with recorders on their parameter and meter
// outlets; messages; and runs of audio through the test host.
#ifndef DYNCOMP_TESTS_COMP_FIXTURE_H
#define DYNCOMP_TESTS_COMP_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audiohost.h"
#include "lmqcomp.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

namespace comptest {

using List = std::vector<t_atom>;
using Vec = std::vector<float>;

// A receiver that keeps every list reaching it, and the kernel's lockout flag as it was then.
struct Rec {
  t_object ob;
  std::vector<List> *sink;
  std::vector<short> *lockouts;
};

inline void rec_list(Rec *r, t_symbol *, t_atom_long argc, t_atom *argv) {
  r->sink->emplace_back(argv, argv + argc);
  const short lockout = lockout_set(0);
  lockout_set(lockout);
  r->lockouts->push_back(lockout);
}

// A list as text: "1 range 67 0 100 24 dB".
inline std::string text(const List &l) {
  std::string s;
  for (const t_atom &a : l) {
    if (!s.empty()) s += ' ';
    if (a.a_type == A_LONG)
      s += std::to_string(a.a_w.w_long);
    else if (a.a_type == A_SYM)
      s += a.a_w.w_sym->s_name;
    else
      s += "?";
  }
  return s;
}

// A sine of peak amplitude (dBFS) and frequency at 48 kHz.
inline Vec sine(double dbfs, double hz, size_t frames) {
  const double peak = std::pow(10.0, dbfs / 20.0);
  Vec v(frames);
  for (size_t i = 0; i < frames; ++i)
    v[i] = static_cast<float>(peak * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 48000.0));
  return v;
}

inline float peak_of(const float *v, size_t from, size_t to) {
  float p = 0.0f;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}

inline double dbfs(float peak) { return 20.0 * std::log10(static_cast<double>(peak)); }

class CompFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool loaded =
        audiohost_loadplugin(YOL_TEST_APP_BUNDLE, YOL_TEST_EXTENSIONS, "lmq.comp~") == YOL_ERR_NONE;
    ASSERT_TRUE(loaded);
    if (!s_rec) {
      s_rec = class_new("comprec", nullptr, nullptr, sizeof(Rec), nullptr, 0);
      class_addmethod(s_rec, yol_method(rec_list), "list", A_GIMME, 0);
      class_register(gensym("nobox"), s_rec);
    }
  }
  void TearDown() override {
    for (t_audiohost *h : hosts_) audiohost_free(h);
    for (t_object *x : made_) object_free(x);
    for (Rec *r : recs_) object_free(&r->ob);
  }

  // A new compressor with recorders on its parameter and meter outlets (null when none was made).
  t_lmqcomp *make() {
    auto *x = static_cast<t_lmqcomp *>(newload(gensym("lmq.comp~"), 0, nullptr));
    if (!x) return nullptr;
    made_.push_back(&x->ob.so_obj);
    listen(x, 2, &params);
    listen(x, 3, &meters);
    return x;
  }
  void listen(t_lmqcomp *x, t_atom_long outlet, std::vector<List> *sink) {
    Rec *r = static_cast<Rec *>(object_alloc(s_rec));
    r->sink = sink;
    r->lockouts = &lockouts;
    recs_.push_back(r);
    outlet_add(static_cast<t_outlet *>(outlet_nth(&x->ob.so_obj, outlet)), &r->ob);
  }
  void free_object(t_lmqcomp *x) {
    std::erase(made_, &x->ob.so_obj);
    object_free(&x->ob.so_obj);
  }

  static void send(t_lmqcomp *x, const char *selector, List args = {}) {
    typedmess(&x->ob.so_obj, gensym(selector), static_cast<t_atom_long>(args.size()),
              args.empty() ? nullptr : args.data());
  }
  static void set(t_lmqcomp *x, const char *selector, t_atom_long v) {
    t_atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = v;
    typedmess(&x->ob.so_obj, gensym(selector), 1, &a);
  }
  static t_int32 value(const t_lmqcomp *x, t_int32 index) { return x->value[index]; }

  // A host running the object alone with this vector size.
  t_audiohost *host(t_lmqcomp *x, t_atom_long vectorsize) {
    t_audiohost *h = audiohost_new(vectorsize, 2);
    hosts_.push_back(h);
    t_object *ob = &x->ob.so_obj;
    EXPECT_EQ(audiohost_build(h, &ob, 1), YOL_ERR_NONE);
    return h;
  }
  // Runs the two inputs through the host; the two outputs.
  static std::vector<Vec> run(t_audiohost *h, const Vec &left, const Vec &right) {
    std::vector<Vec> out(2, Vec(left.size()));
    const float *in[2] = {left.data(), right.data()};
    float *o[2] = {out[0].data(), out[1].data()};
    EXPECT_EQ(audiohost_process(h, in, o, static_cast<t_atom_long>(left.size())), YOL_ERR_NONE);
    return out;
  }

  std::vector<List> params, meters;
  std::vector<short> lockouts;
  std::vector<t_object *> made_;
  std::vector<Rec *> recs_;
  std::vector<t_audiohost *> hosts_;
  static inline t_class *s_rec = nullptr;
};

}  // namespace comptest

#endif
