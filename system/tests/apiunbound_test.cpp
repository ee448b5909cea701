// The API framework before the program has bound it: a call says which function was called and
// does no harm. The framework is opened here directly, so nothing has filled it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

template <typename F>
F fn(void *h, const char *name) {
  void *p = dlsym(h, name);
  EXPECT_NE(p, nullptr) << name;
  F f = nullptr;
  if (p) std::memcpy(&f, &p, sizeof f);
  return f;
}

TEST(ApiUnbound, CallBeforeBindingReportsTheFunctionAndAnswersZero) {
  void *h = dlopen(YOL_TEST_FRAMEWORK, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto fw_gensym = fn<void *(*)(const char *)>(h, "gensym");
  auto fw_post = fn<void (*)(const char *, ...)>(h, "post");
  auto fw_getfloat = fn<double (*)(void *)>(h, "atom_getfloat");
  ASSERT_TRUE(fw_gensym && fw_post && fw_getfloat);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fw_gensym("x"), nullptr);
  fw_post("%d %s", 1, "two");
  EXPECT_EQ(fw_getfloat(nullptr), 0.0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("YolAPI: gensym called before the framework was bound\n"), std::string::npos) << err;
  EXPECT_NE(err.find("YolAPI: post called before the framework was bound\n"), std::string::npos) << err;
  EXPECT_NE(err.find("YolAPI: atom_getfloat called before the framework was bound\n"), std::string::npos)
      << err;

  // A setter given null puts the function back to its unbound state.
  auto fset_gensym = fn<void (*)(void *)>(h, "fset_gensym");
  auto answer = +[](const char *) -> void * { return reinterpret_cast<void *>(42); };
  void *a;
  std::memcpy(&a, &answer, sizeof a);
  fset_gensym(a);
  EXPECT_EQ(fw_gensym("x"), reinterpret_cast<void *>(42));
  fset_gensym(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fw_gensym("x"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("gensym called before"), std::string::npos);
  dlclose(h);
}

}  // namespace
