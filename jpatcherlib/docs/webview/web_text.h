// Text helpers of the web view shared by the box, its page reader and the link policy.
#ifndef YOL_JPATCHERLIB_DOCS_WEBVIEW_WEB_TEXT_H
#define YOL_JPATCHERLIB_DOCS_WEBVIEW_WEB_TEXT_H

#include <string>
#include <string_view>

namespace yol::web {

// Every "%" followed by two hex digits replaced by its byte; with keepSlash an escaped "/" (%2F)
// stays escaped. Other "%" are kept as they are.
std::string percentDecode(std::string_view text, bool keepSlash = false);
// The text cut to at most maxBytes bytes, never inside a UTF-8 sequence.
std::string utf8Cut(std::string_view text, size_t maxBytes);

}  // namespace yol::web

#endif
