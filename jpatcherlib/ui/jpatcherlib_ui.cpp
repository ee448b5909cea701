// The start-up steps of the user-interface library.
#include "yol/jpatcherlib_ui.h"

#include "yol/ext_jpatcherlib.h"
#include "yol/jgraphics.h"
#include "yol/juce_nativetext.h"

namespace {

// The 2D graphics layer (then the scriptable drawing class, when it exists): its shared patterns,
// the toolkit's typefaces from the installed font files, and the default family as start-up
// finds it.
void graphics_step() {
  jgraphics_init();
  yol::installTypefaces();
  jfont_copy_juce_platform_fontname(nullptr, 0);
}

}  // namespace

YOL_BEGIN_C

void jpatcherlib_ui_install(void) { jpatcherlib_setuistep(JPATCHER_UISTEP_GRAPHICS, graphics_step); }

YOL_END_C
