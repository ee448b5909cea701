// The navigation palette's geometry.
#include <algorithm>

#include "navigator_internal.h"

namespace navigator {

Size fit(double width, double height, double preferred_width, double preferred_height) {
  // Both sides are at least 1, so the divisions below are defined even for an empty image. A 300
  // by 200 image with a preferred width of 240 comes out 240 by 160.
  width = std::max(width, 1.0);
  height = std::max(height, 1.0);
  if (preferred_width <= 0) return {120 * width / height, 120};
  if (width > height) return {preferred_width, preferred_width * height / width};
  return {width / height * preferred_height, preferred_height};
}

t_rect visible_rect(const t_rect &span, double x, double y, double w, double h) {
  (void)h;
  return {span.x + x * span.width, span.y + y * span.height, w * span.width, w * span.height};
}

}  // namespace navigator
