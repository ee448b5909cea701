# Helpers shared by every folder's CMakeLists.

# Warnings for our own code (never applied to JUCE).
set(YOL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wno-unused-parameter)

# yol_kernel_library(name SOURCES ...): a static kernel library of one folder.
function(yol_kernel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${YOL_WARNINGS})
  target_compile_definitions(${name} PRIVATE YOL_KERNEL=1)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden)
endfunction()

# yol_plugin_bundle(target NAME name DIR folder SOURCES ...): a plug-in bundle folder/name.ylo with
# its executable in Contents/MacOS/name (a MODULE library without prefix or suffix), built against
# the API framework alone (-Wl,--no-undefined: every kernel call must be an exported one). Part of
# what the program needs to run.
function(yol_plugin_bundle target)
  cmake_parse_arguments(ARG "" "NAME;DIR" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_DIR}/${ARG_NAME}.ylo/Contents/MacOS)
  target_compile_options(${target} PRIVATE ${YOL_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/core/include)
  target_link_libraries(${target} PRIVATE YolAPI)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  add_dependencies(yolapp_bundle ${target})
endfunction()

# yol_test(name SOURCES ... LIBS ... [LOCK resource]): a GoogleTest program registered with CTest;
# with LOCK its tests never run at the same time as other tests holding the same resource.
function(yol_test name)
  cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${YOL_WARNINGS})
  target_compile_definitions(${name} PRIVATE YOL_KERNEL=1)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} yol_testsupport GTest::gtest Threads::Threads)
  set(lock "")
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${YOL_TEST_PREFIX}" DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1" ${lock})
endfunction()

# yol_benchmark(name SOURCES ... LIBS ...): a Google Benchmark program; a short smoke run is a test.
function(yol_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core)
  target_compile_options(${name} PRIVATE ${YOL_WARNINGS})
  target_compile_definitions(${name} PRIVATE YOL_KERNEL=1)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  add_test(NAME ${YOL_TEST_PREFIX}bench.${name} COMMAND ${name} --benchmark_min_time=0.001)
endfunction()
