// The program's display made ready for the toolkit's windows.
#ifndef YOL_APP_DISPLAY_UI_H
#define YOL_APP_DISPLAY_UI_H

namespace yolui {

// The toolkit writes its windows' titles, types and protocols under window-manager atoms that it
// only looks up, once, when it opens its display; a display without a window manager has never made
// them. With a display, they are made here, before the toolkit opens it, on a connection held for
// the program's life (a server whose last client leaves forgets them). Without one, nothing.
void prepare_display();

}  // namespace yolui

#endif
