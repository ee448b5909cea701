// What the font panel's files share: the window the panel object drives, as the object sees it,
// and the font list files.
#ifndef YOL_JPATCHERLIB_TOOLS_FONTPANEL_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_FONTPANEL_INTERNAL_H

#include <memory>

#include "yol/jfontpanel.h"
#include "yol/jgraphics_types.h"

namespace fontpanel {

// A font as the window shows it.
struct Font {
  t_symbol *name;
  double size;
  t_atom_long face;  // 1 bold, 2 italic
  t_jrgba colour;
};

// The font panel window. The panel object makes one (make_window) the first time it is shown with
// a display; tests put their own in place with set_window.
class Window {
 public:
  virtual ~Window() = default;
  virtual bool showing() const = 0;
  virtual void setShowing(bool show) = 0;
  // The targets' font; or no single style (several fonts among them).
  virtual void showFont(const Font &font) = 0;
  virtual void showMixed() = 0;
};

// The real window on the desktop (fontpanel_window.cpp).
std::unique_ptr<Window> make_window();
// Puts a window in place of the current one (null: none, and the next show makes the real one
// again when there is a display). The panel object keeps it until it is replaced.
void set_window(std::unique_ptr<Window> window);
Window *window();

// A client window's font changed: the window shows it when the window is the only target.
void client_font_changed(t_object *window);

// ---- Font list files ----------------------------------------------------------------------------

// What reading a list file found.
enum class ListRead { Missing, Read, Unreadable };

// Copies into list (in order) every entry of the file's dictionary that names a font: a key that
// is not empty whose value is a symbol; other entries are skipped. The number copied.
t_atom_long list_fromdictionary(t_dictionary *file, t_dictionary *list);
// Reads the list file of the preferences folder into list. A file that cannot be read or is no
// dictionary posts one error naming it and leaves the list as it was.
ListRead list_read(const char *filename, t_dictionary *list);
// Writes the list as the file of the preferences folder: 0 or the error.
t_yol_err list_write(const char *filename, t_dictionary *list);

constexpr const char *kRecentFile = "recentfonts.yolfonts";
constexpr const char *kFavoritesFile = "favoritefonts.yolfonts";

}  // namespace fontpanel

#endif
