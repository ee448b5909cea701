// The start-up steps of the user-interface library.
#include "yol/jpatcherlib_ui.h"

#include "yol/ext_jpatcherlib.h"
#include "yol/jautocompletion.h"
#include "yol/jbox_layers.h"
#include "yol/jclue.h"
#include "yol/jcolorpicker.h"
#include "yol/jconsole.h"
#include "yol/jdataview.h"
#include "yol/jdocwindow.h"
#include "yol/jdrag.h"
#include "yol/jed.h"
#include "yol/jfiledialog.h"
#include "yol/jfontpanel.h"
#include "yol/jgraphics.h"
#include "yol/jgraphics_tester.h"
#include "yol/jobjectbox.h"
#include "yol/jinspector.h"
#include "yol/jlivewind.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_tools.h"
#include "yol/jpatcherview.h"
#include "yol/jplaceholder_paint.h"
#include "yol/jpreset_paint.h"
#include "yol/jqd.h"
#include "yol/jsubpatch_paint.h"
#include "yol/jtextfield_drawing.h"
#include "yol/jweb.h"
#include "yol/juce_nativetext.h"
#include "yol/jwatchpoints.h"
#include "yol/jwind.h"
#include "yol/mgraphics.h"

namespace {

// The 2D graphics layer: its shared patterns, the toolkit's typefaces from the installed font
// files, and the default family as start-up finds it; then the scriptable drawing class.
void graphics_step() {
  jgraphics_init();
  yol::installTypefaces();
  jfont_copy_juce_platform_fontname(nullptr, 0);
  mgraphics_initclass();
}

// The views and their windows: the patcher view (only with a display: without one no view is
// made), the window object, then the overlay device window; and the drawing of the subpatchers'
// inlet and outlet boxes, of placeholder boxes and of the preset box.
void views_step() {
  if (jpatcherlib_ui_hasdisplay()) patcherview_initclass();
  jwind_initclass();
  livewind_initclass();
  jsubpatch_setpainter(jsubpatch_paintinview);  // the subpatchers' inlet and outlet boxes
  juibogus_setpainter(juibogus_paintinview);    // the boxes whose class is missing
  jpreset_setpainter(jpreset_paintinview);      // the preset box
}

// The console's window and box, then the web view box.
void console_step() {
  jyolwindow_initclass();
  jweb_initclass();
}

// The tool windows: the Clue window (when the program has it), the text editor window, the boxes'
// completion lists, the documentation window, the tools the patcher view's commands open, and the
// file dialogs (with a display).
void toolwindows_step() {
  static const PatcherTools kPatcherTools = {fontpanel_getinstance, patchercolourpopup_show};
  if (jclue_initclass) jclue_initclass();
  jed_initclass();
  autocompletion_install();
  docwindow_initclass();
  patchertools_set(&kPatcherTools);
  jfiledialog_install();
}

// The developer test classes: the graphics layer's, then the data view's ("jdatatest", "fcb").
void testclasses_step() {
  jgraphics_tester_initclass();
  jdatatest_initclass();
}

}  // namespace

YOL_BEGIN_C

void jpatcherlib_ui_install(void) {
  jpatcherlib_setuistep(JPATCHER_UISTEP_KEYCODES, jpatcher_api_initkeycodes);
  jpatcherlib_setuistep(JPATCHER_UISTEP_GRAPHICS, graphics_step);
  jpatcherlib_setuistep(JPATCHER_UISTEP_VIEWS, views_step);
  jpatcherlib_setuistep(JPATCHER_UISTEP_TEXTFIELD, textfield_drawing_install);
  jpatcherlib_setuistep(JPATCHER_UISTEP_CONSOLE, console_step);
  jpatcherlib_setuistep(JPATCHER_UISTEP_QD, qd_initclass);
  jpatcherlib_setuistep(JPATCHER_UISTEP_PATCHERHOLDER, jpatcherholder_initclass);
  jpatcherlib_setuistep(JPATCHER_UISTEP_TESTCLASSES, testclasses_step);
  jpatcherlib_setuistep(JPATCHER_UISTEP_DATAVIEW, dataviewcomponent_install);
  jpatcherlib_setuistep(JPATCHER_UISTEP_INSPECTOR, jinspector_initclass);
  jpatcherlib_setuistep(JPATCHER_UISTEP_DRAG, jdrag_initclass);
  jpatcherlib_setuistep(JPATCHER_UISTEP_WIRETAP, tapwindow_initclass);
  jpatcherlib_setuistep(JPATCHER_UISTEP_TOOLWINDOWS, toolwindows_step);
  jpatcherlib_setuistep(JPATCHER_UISTEP_BOXLAYER, boxlayer_initclass);
  jpatcherlib_setuistep(JPATCHER_UISTEP_OBJECTPALETTE, objectpalette_definepreferences);
}

YOL_END_C
