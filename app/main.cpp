// yolapp: the program's entry. The toolkit's event loop is the main loop; the main tick runs from
// its timer.
#include <juce_gui_basics/juce_gui_basics.h>

#include "app_internal.h"
#include "clipboard_ui.h"
#include "display_ui.h"
#include "keyboard_ui.h"
#include "oldwindow_ui.h"
#include "pointer_ui.h"
#include "sketch/sketch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcherlib_ui.h"

namespace {

class YolApplication : public juce::JUCEApplication {
 public:
  ~YolApplication() override = default;

  void initialise(const juce::String &commandLine) override {
    if (jpatcherlib_ui_hasdisplay()) {
      yolui::install_keyboard();  // without a display every key reads as up
      yolui::install_pointer();   // and the pointer neither hides nor moves
    }
    yolui::install_oldwindows();  // the grow box of old windows paints through the toolkit
    sketch_install();             // the drawing object's set-up joins the object extensions' start-up
    jpatcherlib_ui_install();     // the user-interface steps of start-up
    yol_startup();
    yolapplication_initclass();
    t_yolapplication *x = yolapplication_instance();
    yolapplication_setupeventtimer(x);
    // Without a display, a command line that opens nothing ends the program (after whatever the
    // start-up queued for the first tick); with one, the program stays open for the user.
    const t_atom_long headless = !jpatcherlib_ui_hasdisplay();
    if (!headless) {
      yolui::install_systemclipboard();  // else the clipboard stays in memory
      post_mayshow();                    // the console, when the option "Console at Start-up" is on
    }
    const t_atom_long status = yolapp_processcommandline(commandLine.toRawUTF8(), headless);
    if (headless && status != YOLAPP_EXIT_OPENED) app_quitlater(status);
  }

  void shutdown() override {
    yolapplication_destroyeventtimer(yolapplication_instance());
    yol_shutdown();
  }

  const juce::String getApplicationName() override { return "yolapp"; }
  const juce::String getApplicationVersion() override { return "0.1.0"; }
  bool moreThanOneInstanceAllowed() override { return true; }
  void anotherInstanceStarted(const juce::String &commandLine) override {
    yolapp_processcommandline(commandLine.toRawUTF8(), 0);
  }
  // The application receiver object defers the request to the main thread and runs wind_quit.
  void systemRequestedQuit() override {
    if (t_object *yol = gensym("yol")->s_thing) object_method(yol, gensym("quit"));
    else quit();
  }
};

juce::JUCEApplicationBase *create_application() { return new YolApplication(); }

}  // namespace

int main(int argc, char *argv[]) {
  jpatcherlib_ui_decidedisplay();  // before anything touches the toolkit's desktop
  yolui::prepare_display();        // before the toolkit opens it
  juce::JUCEApplicationBase::createInstance = &create_application;
  return juce::JUCEApplicationBase::main(argc, const_cast<const char **>(argv));
}
