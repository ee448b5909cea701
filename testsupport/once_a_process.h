// For a test of what happens the first time in a process: a class registered under its name, a
// symbol made, the start-up run, an interface read. The kernel keeps those for the process's life by
// design, so such a test cannot run again in the same process (--gtest_repeat): it skips, saying
// why.
//
//   TEST(ClassRegister, NamespacesDuplicatesAndBoxClasses) {
//     YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
//     ...
#ifndef YOL_TESTSUPPORT_ONCE_A_PROCESS_H
#define YOL_TESTSUPPORT_ONCE_A_PROCESS_H

#include <gtest/gtest.h>

#define YOLTEST_ONCE_A_PROCESS(why)                                 \
  do {                                                              \
    static bool yoltest_ran_ = false;                               \
    if (yoltest_ran_) GTEST_SKIP() << "once a process: " << (why);  \
    yoltest_ran_ = true;                                            \
  } while (0)

#endif
