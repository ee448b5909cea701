/* The font of a user-interface box, from its font attributes. */
#include "uibox.h"
#include "yol/jpatcher_api.h"

t_jfont *uibox_createfont(t_object *box) {
  t_symbol *name = jbox_get_fontname(box);
  return jfont_create(name ? name->s_name : "", jbox_get_font_slant(box), jbox_get_font_weight(box),
                      jbox_get_fontsize(box));
}
