# JUCE, compiled once into one static library that the program's libraries link.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(YOL_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg zlib)

add_library(yol_juce STATIC)
target_link_libraries(yol_juce PRIVATE
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra)
set(YOL_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_XSHM=0
  JUCE_DISABLE_JUCE_VERSION_PRINTING=1)  # the program writes nothing of its own to standard output
target_compile_definitions(yol_juce PUBLIC ${YOL_JUCE_DEFINITIONS})
# The toolkit is a dependency: the sanitizer build checks our code, not its insides.
if(YOL_SANITIZE)
  target_compile_options(yol_juce PRIVATE -fno-sanitize=all)
endif()
target_include_directories(yol_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(yol_juce PUBLIC PkgConfig::YOL_JUCE_DEPS Threads::Threads ${CMAKE_DL_LIBS} rt)
# Debian's modules carry the module settings as INTERFACE definitions: give them to users too.
foreach(m juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra)
  target_compile_definitions(yol_juce INTERFACE $<TARGET_PROPERTY:juce::${m},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
