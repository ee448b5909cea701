// The audio API framework and the test host: signal objects set up with their inlets, chains of
// their perform routines built from their "dsp" methods and run vector by vector, and the ways a
// chain stops running (a freed object, a routine that loses its place).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audiohost.h"
#include "bundle_internal.h"
#include "console_capture.h"
#include "obj/class_internal.h"
#include "test_atoms.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_inlet.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"

namespace {

// A signal object of the tests: out = gain times in, on one channel.
struct t_gaintest {
  t_sigobject ob;
  float gain;
  t_atom_long lastinlet;
  bool lose_place;  // its routine returns a wrong position
};

t_messlist *s_gaintest_class;

t_ptr_int *gaintest_perform(t_ptr_int *w) {
  const auto *in = reinterpret_cast<const float *>(w[0]);
  auto *out = reinterpret_cast<float *>(w[1]);
  const auto n = static_cast<t_atom_long>(w[2]);
  const auto *x = reinterpret_cast<const t_gaintest *>(w[3]);
  for (t_atom_long i = 0; i < n; ++i) out[i] = x->gain * in[i];
  return x->lose_place ? w + 3 : w + 4;
}

void gaintest_dsp(t_gaintest *x, t_signal **sp, short *) {
  dsp_add(gaintest_perform, 4, sp[0]->s_vec, sp[1]->s_vec, static_cast<t_ptr_int>(sp[0]->s_n), x);
}

void gaintest_int(t_gaintest *x, t_atom_long) { x->lastinlet = x->ob.so_inletnum; }

void gaintest_free(t_gaintest *x) { z_dsp_free(&x->ob); }

void gaintest_init(t_atom_long) {
  c_new(gensym("gaintest~"), yol_method(gaintest_free), sizeof(t_gaintest), 0, 0);
  addmess(yol_method(gaintest_dsp), "dsp", A_CANT, 0);
  addmess(yol_method(gaintest_int), "int", A_LONG, 0);
  z_add_signalmethod();
}

class AudioApiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bundle_setmainpath(YOL_TEST_APP_BUNDLE);
    machoglue_init();  // the framework reaches the kernel through the API framework
  }
  void TearDown() override {
    for (t_object *x : made_) object_free(x);
  }
  t_gaintest *make(float gain, short nsignals = 1) {
    auto *x = static_cast<t_gaintest *>(obj_new(&s_gaintest_class, gaintest_init));
    EXPECT_EQ(z_dsp_setup(&x->ob, nsignals), YOL_ERR_NONE);
    x->gain = gain;
    made_.push_back(&x->ob.so_obj);
    return x;
  }
  void release(t_gaintest *x) {
    std::erase(made_, &x->ob.so_obj);
    object_free(&x->ob.so_obj);
  }
  std::vector<t_object *> made_;
};

TEST_F(AudioApiTest, ObjectsRunInSeriesVectorByVector) {
  t_object *chain[2] = {&make(2.0f)->ob.so_obj, &make(3.0f)->ob.so_obj};
  t_audiohost *h = audiohost_new(4, 1);
  ASSERT_EQ(audiohost_build(h, chain, 2), YOL_ERR_NONE);
  // Ten frames: two whole vectors and a partial one padded with zeros.
  std::vector<float> in(10), out(10, -1.0f);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i + 1);
  const float *ins[1] = {in.data()};
  float *outs[1] = {out.data()};
  ASSERT_EQ(audiohost_process(h, ins, outs, 10), YOL_ERR_NONE);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], 6.0f * in[i]) << i;
  EXPECT_EQ(audiohost_output(h, 0)[2], 0.0f);  // the padding went through too
  audiohost_free(h);
}

TEST_F(AudioApiTest, SignalInletsPassMessagesAndTellWhichOneDelivers) {
  t_gaintest *x = make(1.0f, 3);
  t_object *ob = &x->ob.so_obj;
  EXPECT_EQ(x->ob.so_nsignals, 3);
  EXPECT_EQ(inlet_count(ob), 3);
  method signal = zgetfn(ob, gensym("signal"));
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ(signal(ob), reinterpret_cast<void *>(3));
  t_atom a = yoltest::L(7);
  typedmess(static_cast<t_object *>(inlet_nth(ob, 2)), gensym("int"), 1, &a);
  EXPECT_EQ(x->lastinlet, 2);
  typedmess(ob, gensym("int"), 1, &a);
  EXPECT_EQ(x->lastinlet, 0);
  // A user cannot reach the framework's method.
  yoltest::ConsoleCapture cap;
  typedmess(ob, gensym("signal"), 0, nullptr);
  EXPECT_EQ(cap.count(), 1u);
}

TEST_F(AudioApiTest, ChainsStopWhenAnObjectIsFreedOrARoutineLosesItsPlace) {
  t_gaintest *a = make(2.0f), *b = make(3.0f);
  t_object *one[1] = {&a->ob.so_obj};
  t_audiohost *h = audiohost_new(8, 1);
  ASSERT_EQ(audiohost_build(h, one, 1), YOL_ERR_NONE);
  EXPECT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  release(a);
  EXPECT_EQ(audiohost_tick(h), YOL_ERR_GENERIC);
  one[0] = &b->ob.so_obj;
  ASSERT_EQ(audiohost_build(h, one, 1), YOL_ERR_NONE);
  audiohost_input(h, 0)[0] = 1.0f;
  EXPECT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  EXPECT_EQ(audiohost_output(h, 0)[0], 3.0f);
  b->lose_place = true;
  EXPECT_EQ(audiohost_tick(h), YOL_ERR_GENERIC);
  b->lose_place = false;
  EXPECT_EQ(audiohost_tick(h), YOL_ERR_GENERIC);  // stays stopped until it is built again
  audiohost_free(h);
}

TEST_F(AudioApiTest, MisuseIsRefusedAndPosted) {
  yoltest::ConsoleCapture cap;
  dsp_add(gaintest_perform, 0);
  EXPECT_EQ(cap.last(), "dsp_add: no signal chain is being built");
  // Only objects with the framework's "signal" method and a "dsp" method join a chain.
  t_object *plain = static_cast<t_object *>(binbuf_new());
  ASSERT_NE(plain, nullptr);
  made_.push_back(plain);
  t_audiohost *h = audiohost_new(8, 1);
  EXPECT_EQ(audiohost_build(h, &plain, 1), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(cap.last(), "audio host: object 0 is no signal object");
  EXPECT_EQ(audiohost_tick(h), YOL_ERR_GENERIC);
  // One chain is built at a time.
  t_dspchain *c1 = dspchain_new(), *c2 = dspchain_new();
  ASSERT_EQ(dspchain_begin(c1), YOL_ERR_NONE);
  EXPECT_EQ(dspchain_begin(c2), YOL_ERR_GENERIC);
  EXPECT_EQ(dspchain_run(c1), YOL_ERR_GENERIC);
  EXPECT_EQ(dspchain_end(c2), YOL_ERR_GENERIC);
  EXPECT_EQ(dspchain_end(c1), YOL_ERR_NONE);
  EXPECT_EQ(dspchain_length(c1), 0);
  dspchain_free(c1);
  dspchain_free(c2);
  audiohost_free(h);
  EXPECT_EQ(audiohost_new(0, 1), nullptr);
  EXPECT_EQ(z_dsp_setup(nullptr, 1), YOL_ERR_INVALID_PTR);
}

// A routine that multiplies two small numbers whose product is a denormal number.
t_ptr_int *denormal_perform(t_ptr_int *w) {
  volatile float a = 1e-30f, b = 1e-10f;
  *reinterpret_cast<float *>(w[0]) = a * b;
  return w + 1;
}

TEST_F(AudioApiTest, DenormalsAreFlushedToZeroWhileAChainRuns) {
  float product = -1.0f;
  t_dspchain *c = dspchain_new();
  ASSERT_EQ(dspchain_begin(c), YOL_ERR_NONE);
  dsp_add(denormal_perform, 1, &product);
  ASSERT_EQ(dspchain_end(c), YOL_ERR_NONE);
  EXPECT_EQ(dspchain_length(c), 1);
  ASSERT_EQ(dspchain_run(c), YOL_ERR_NONE);
  EXPECT_EQ(product, 0.0f);
  // Outside a run the processor's own setting is back.
  t_ptr_int word = reinterpret_cast<t_ptr_int>(&product);
  denormal_perform(&word);
  EXPECT_GT(product, 0.0f);
  dspchain_free(c);
}

}  // namespace
