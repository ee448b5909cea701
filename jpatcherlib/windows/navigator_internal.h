// The navigation palette's geometry: fitting the patcher's miniature into the preferred size and
// turning the zoom rectangle (fractions of the miniature) into the canvas area the target shows.
#ifndef YOL_NAVIGATOR_INTERNAL_H
#define YOL_NAVIGATOR_INTERNAL_H

#include "yol/ext_obj.h"
#include "yol/jgraphics_types.h"

namespace navigator {

constexpr double kMargin = 15;  // around the miniature, on each side

struct Size {
  double width, height;
};
// The miniature's size for an image of width by height: 120 high while no size is preferred (a
// preferred width of 0), else the preferred width for a landscape image and the preferred height
// for a portrait one, keeping the image's proportions. An empty image counts as one pixel.
Size fit(double width, double height, double preferred_width, double preferred_height);
// The canvas rectangle for the zoom rectangle x, y, w, h over the view span: the height follows
// the width, so the span's proportions hold.
t_rect visible_rect(const t_rect &span, double x, double y, double w, double h);

// The palette object's parts, for tests: the shared preferred size back to none, and its boxes.
void reset_preferred_size();
t_object *picture_box(t_object *palette);
t_object *zoomer_box(t_object *palette);

}  // namespace navigator

#endif
