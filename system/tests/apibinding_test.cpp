// The API framework bound by the program: calls through the framework reach the kernel with all
// their arguments, functions not built yet answer through their stubs, and a plug-in bundle built
// against the framework alone loads, registers its class and posts.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bundle_internal.h"
#include "console_capture.h"
#include "macho/machoglue_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_mess.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

class ApiBinding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bundle_setmainpath(YOL_TEST_APP_BUNDLE);
    machoglue_init();
  }
  static void TearDownTestSuite() {
    // The plug-in's class stays registered, so the framework it calls stays loaded too.
    bundle_setmainpath(nullptr);
  }

  // A function of the framework by name.
  template <typename F>
  static F api(const char *name) {
    void *p = bundle_getfunctionpointer(machoglue_framework(), name);
    EXPECT_NE(p, nullptr) << name;
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
  }
};

TEST_F(ApiBinding, FrameworkOfTheProgramBundleIsLoaded) {
  ASSERT_NE(machoglue_framework(), nullptr);
  EXPECT_TRUE(bundle_isloaded(machoglue_framework()));
  EXPECT_EQ(std::string(bundle_getpath(machoglue_framework())),
            std::string(YOL_TEST_APP_BUNDLE) + "/Contents/Frameworks/YolAPI.framework");
  // Its own image: the framework file of the build.
  Dl_info info;
  ASSERT_NE(dladdr(api<void *>("gensym"), &info), 0);
  char a[PATH_MAX], b[PATH_MAX];
  ASSERT_NE(realpath(info.dli_fname, a), nullptr);
  ASSERT_NE(realpath(YOL_TEST_FRAMEWORK, b), nullptr);
  EXPECT_STREQ(a, b);
}

TEST_F(ApiBinding, CallsReachTheKernelWithTheirResults) {
  auto fw_gensym = api<t_symbol *(*)(const char *)>("gensym");
  EXPECT_EQ(fw_gensym("api binding"), gensym("api binding"));
  auto fw_method_true = api<void *(*)(void *, ...)>("method_true");
  auto fw_method_false = api<void *(*)(void *, ...)>("method_false");
  EXPECT_EQ(fw_method_true(nullptr), (void *)1);
  EXPECT_EQ(fw_method_false(nullptr), (void *)0);
  // The framework defines these itself: they are not the kernel's.
  EXPECT_NE(reinterpret_cast<void *>(fw_method_true), reinterpret_cast<void *>(&method_true));
}

TEST_F(ApiBinding, VariadicCallsPassThroughUnchanged) {
  yoltest::ConsoleCapture cap;
  auto fw_post = api<void (*)(const char *, ...)>("post");
  auto fw_error = api<void (*)(const char *, ...)>("error");
  fw_post("%d %s %.2f %ld %c", 3, "three", 2.25, (long)1 << 40, 'z');
  fw_error("failed %d", 12);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"3 three 2.25 1099511627776 z", "failed 12"}));
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

TEST_F(ApiBinding, FunctionsNotBuiltYetSayItOncePerName) {
  const t_machoglue_entry *stub = nullptr;
  const t_machoglue_entry *other = nullptr;
  for (const t_machoglue_entry &e : machoglue_entries) {
    if (e.implemented) continue;
    if (!stub)
      stub = &e;
    else if (e.name != stub->name) {
      other = &e;
      break;
    }
  }
  if (!stub || !other) GTEST_SKIP() << "every exported function exists";
  const char *name = machoglue_names[stub->name];
  const char *name2 = machoglue_names[other->name];
  yoltest::ConsoleCapture cap;
  auto f = api<t_ptr_int (*)(void *, void *)>(name);
  EXPECT_EQ(f(nullptr, nullptr), 0);
  EXPECT_EQ(f(nullptr, nullptr), 0);
  api<t_ptr_int (*)(void)>(name2)();
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{std::string(name) + ": not implemented",
                                                   std::string(name2) + ": not implemented"}));
}

TEST_F(ApiBinding, KernelNamesThatTheCLibraryAlsoHasAreBoundToTheKernel) {
  EXPECT_EQ(machoglue_kernelfunction("error"), reinterpret_cast<t_machoglue_fn>(&yol_error));
  EXPECT_EQ(machoglue_kernelfunction("post"), reinterpret_cast<t_machoglue_fn>(&post));
  EXPECT_EQ(machoglue_kernelfunction("no_such_export"), nullptr);
}

// The older interface's calls reach the kernel, not the stubs.
TEST_F(ApiBinding, OlderInterfaceCallsAreBoundToTheKernel) {
  for (const char *name : {"postatom", "clock_xdelay", "clock_xset", "clock_xunset", "getschedtime", "gettime",
                           "defvolume", "wind_clean", "assist_string"}) {
    bool found = false;
    for (const t_machoglue_entry &e : machoglue_entries) {
      if (std::strcmp(machoglue_names[e.name], name) != 0) continue;
      found = true;
      EXPECT_TRUE(e.implemented) << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(ApiBinding, PluginBundleLoadsRegistersItsClassAndPosts) {
  const std::string bundle_path = std::string(YOL_TEST_DATA) + "/apitest.ylo";
  void *h = dlopen((bundle_path + "/Contents/MacOS/apitest").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  void *entry = dlsym(h, "main");
  ASSERT_NE(entry, nullptr);
  t_bundleref bundle = bundle_create(bundle_path.c_str());
  ASSERT_NE(bundle, nullptr);

  yoltest::ConsoleCapture cap;
  void (*plugin_main)(void *);
  std::memcpy(&plugin_main, &entry, sizeof plugin_main);
  plugin_main(bundle);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"x 5"});

  ASSERT_NE(class_findbyname(CLASS_BOX, gensym("apitest")), nullptr);
  // Made from atoms: the constructor takes a selector, a count and atoms (object_new would pass it
  // only the words given here).
  t_object *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("apitest"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_method(x, gensym("value")), (void *)7);
  object_method(x, gensym("int"), (void *)(t_ptr_int)9);
  EXPECT_EQ(object_method(x, gensym("value")), (void *)9);
  // The plug-in's error goes to the kernel's error path (the C library's would end the process).
  object_method(x, gensym("bang"));
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  EXPECT_TRUE(cap.contains("apitest: value 9"));
  object_free(x);

  // The bundle that holds the plug-in's code, and the one that holds the framework's.
  t_bundleref of_plugin = GetCurrentlyExecutingBundleOfFunction(entry);
  ASSERT_NE(of_plugin, nullptr);
  EXPECT_EQ(std::string(bundle_getpath(of_plugin)), bundle_path);
  bundle_release(of_plugin);
  t_bundleref of_framework = GetCurrentlyExecutingBundleOfFunction(api<void *>("post"));
  ASSERT_NE(of_framework, nullptr);
  EXPECT_EQ(std::string(bundle_getpath(of_framework)), YOL_TEST_APP_BUNDLE);
  bundle_release(of_framework);
  bundle_release(bundle);
  // The plug-in stays loaded: its class is registered.
}

}  // namespace
