// The start-up steps of the user-interface library.
#include "yol/jpatcherlib_ui.h"

#include "yol/ext_jpatcherlib.h"
#include "yol/jgraphics.h"

namespace {

// The 2D graphics layer (then the scriptable drawing class, when it exists).
void graphics_step() { jgraphics_init(); }

}  // namespace

YOL_BEGIN_C

void jpatcherlib_ui_install(void) { jpatcherlib_setuistep(JPATCHER_UISTEP_GRAPHICS, graphics_step); }

YOL_END_C
