// Stand-ins for the tool windows the patcher component's commands open, until the editors' library
// has them: a font panel object (class "fontpanelstandin", "nobox") that records "set" (with its
// objects and view), "show" and "hide", and a colour popup that records the objects it was shown
// for.
//
//   yoltest::ToolsStandin &tools = yoltest::tools_standin();  // installed, records cleared
//   pc->menu_showfontpanel();
//   EXPECT_EQ(tools.fontpanel, (std::vector<std::string>{"set", "show"}));
//   yoltest::tools_standin_remove();
#ifndef YOL_TESTSUPPORT_TOOLS_STANDIN_H
#define YOL_TESTSUPPORT_TOOLS_STANDIN_H

#include <string>
#include <vector>

#include "yol/ext_mess.h"

namespace yoltest {

struct ToolsStandin {
  std::vector<std::string> fontpanel;    // the messages the font panel got, in order
  std::vector<t_object *> fontpanelset;  // the objects of its last "set"
  t_object *fontpanelview = nullptr;     // and the view
  std::vector<t_object *> colourpopup;   // the objects the colour popup was last shown for
  int colourpopups = 0;                  // how often it was shown
};

// Installs the stand-ins as the patcher component's tools and clears what they recorded.
ToolsStandin &tools_standin();
// Unsets the tools again (the commands that need them do nothing).
void tools_standin_remove();

}  // namespace yoltest

#endif
