// What the web view box's parts share beyond the public header.
#ifndef YOL_JPATCHERLIB_DOCS_WEBVIEW_JWEB_INTERNAL_H
#define YOL_JPATCHERLIB_DOCS_WEBVIEW_JWEB_INTERNAL_H

#include "docs/webview/web_page.h"
#include "yol/jweb.h"

namespace yol::web {

class WebComponent;

// The five callbacks of the box, which every web component installs on its page.
const Callbacks &boxCallbacks();
// The view's component was resized: the box follows it when autosize is on.
void boxViewResized(t_jweb *x, t_object *view);
// A web component goes without its view telling the box.
void boxComponentGone(t_jweb *x, WebComponent *c);

}  // namespace yol::web

#endif
