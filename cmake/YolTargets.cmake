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

# yol_plain_shared(target): a shared library or plug-in that the program loads and that links with
# --no-undefined (the API framework, plug-ins, the test frameworks). It is built without the
# sanitizers: their runtime is in the program alone (clang links it into executables only), so
# references to it would be undefined here. Call it before adding the target's own link options.
function(yol_plain_shared target)
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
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

# Warnings for our own C code (plug-ins and the audio framework). Methods are registered through
# the kernel's generic method type, hence the casts between function types.
set(YOL_C_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wformat=2 -Wno-unused-parameter
    -Wno-cast-function-type)

# yol_plugin_bundle(target NAME name [DIR folder] [IMPORTS list] SOURCES ... [LIBS ...]): a plug-in
# bundle folder/name.ylo with its executable in Contents/MacOS/name, a MODULE library without
# prefix or suffix. The folder is by default the program bundle's start-up folder "extensions"
# (Contents/support/extensions/), whose bundles the program loads at start-up, each under the
# class name of its bundle's name. It links the API framework (and the frameworks or libraries of
# LIBS) with -Wl,--no-undefined, so a call the frameworks lack is a link error. With IMPORTS (a file
# of names, one a line) the build fails when the plug-in takes from the API framework a name the
# file does not list. Plug-ins are built with exceptions on (the kernel's abort unwinds through
# them). The program's bundle target builds every plug-in but the tests' (TEST).
function(yol_plugin_bundle target)
  cmake_parse_arguments(ARG "TEST" "NAME;DIR;IMPORTS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${YOL_BUNDLE_DIR}/support/extensions)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  yol_plain_shared(${target})
  # A bundle of a folder of the program's support folder finds the frameworks of a copied program
  # too: MacOS, the bundle, its folder, support, then the program's Contents.
  set(rpath "")
  foreach(lib YolAPI ${ARG_LIBS})
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND rpath "$ORIGIN/../../../../../Frameworks/${lib}.framework")
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_DIR}/${ARG_NAME}.ylo/Contents/MacOS
    BUILD_RPATH "${rpath}")
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C>:${YOL_C_WARNINGS}>
                         $<$<COMPILE_LANGUAGE:CXX>:${YOL_WARNINGS}> -fexceptions)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/core/include)
  target_link_libraries(${target} PRIVATE YolAPI ${ARG_LIBS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  if(ARG_IMPORTS)
    set(imports ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_IMPORTS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${imports})  # a changed list checks again
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gen_api.py check-imports ${imports} ${CMAKE_NM}
              $<TARGET_FILE:YolAPI> $<TARGET_FILE:${target}>
      COMMENT "Checking the names ${ARG_NAME} takes from the API framework"
      VERBATIM)
  endif()
  if(NOT ARG_TEST)
    add_dependencies(yolapp_bundle ${target})
  endif()
endfunction()

# yol_plugin_imports_test(target IMPORTS list WITHOUT import): the test TARGET.imports_checked, which
# runs the build's import check on a copy of the plug-in with the list less one name it takes:
# the check must fail and remove the copy.
function(yol_plugin_imports_test target)
  cmake_parse_arguments(ARG "" "IMPORTS;WITHOUT" "" ${ARGN})
  set(reduced ${CMAKE_CURRENT_BINARY_DIR}/imports_without_${ARG_WITHOUT}.txt)
  file(STRINGS ${ARG_IMPORTS} imports REGEX "^[a-z]")
  list(REMOVE_ITEM imports ${ARG_WITHOUT})
  list(JOIN imports "\n" imports)
  file(WRITE ${reduced} "${imports}\n")
  add_test(NAME ${YOL_TEST_PREFIX}${target}.imports_checked
           COMMAND sh -c "cp \"$1\" \"$2\" && ! \"$3\" \"$4\" check-imports \"$5\" \"$6\" \"$7\" \"$2\" && test ! -e \"$2\""
                   sh $<TARGET_FILE:${target}> ${CMAKE_CURRENT_BINARY_DIR}/${target}.copy ${Python3_EXECUTABLE}
                   ${PROJECT_SOURCE_DIR}/tools/gen_api.py ${reduced} ${CMAKE_NM} $<TARGET_FILE:YolAPI>)
endfunction()

# The name under which the dynamic loader knows a library file (its SONAME), for code that opens the
# library itself when it first needs it instead of linking it.
function(yol_library_soname out path)
  set(name "")
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${path} OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \n]+)")
      set(name ${CMAKE_MATCH_1})
    endif()
  endif()
  if(NOT name)
    # The linked file's own name is often the development link (libX.so), which only the -dev
    # packages install: the program would then find no library where only the runtime one is.
    get_filename_component(name ${path} NAME)
    message(WARNING "No SONAME read from ${path} (is objdump there?): the program will open ${name}")
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()
