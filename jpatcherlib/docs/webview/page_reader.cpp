/*
 * Turns markup into a Page in one pass over the bytes, without building an element tree. readPage
 * cuts the input to its limit and gives a view of it to a Reader, whose run loop hands each "<" to
 * markup and the text between tags to text. Style, link and block tags change state: depth
 * counters, the current link and the kind of the next block. Text then opens a block on demand and
 * adds spans in that state. flush closes the open block and comes before a change that only a new
 * block should show.
 */
#include "docs/webview/page_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace yol::web {

namespace {

constexpr size_t kMaxNameBytes = 64;        // of a tag or attribute name
constexpr size_t kMaxTitleBytes = 1023;     // of the page title

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Zero, surrogates and values past the Unicode range are written as U+FFFD. The rest take one to
// four bytes by size: 0x2014 gives E2 80 94, from its top bits 2, the middle six bits 0 and the
// low six bits 0x14.
void appendUtf8(std::string &out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

struct Entity {
  const char *name;
  uint32_t cp;
};
constexpr Entity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"hellip", 0x2026}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"bull", 0x2022},  {"middot", 0xB7},  {"laquo", 0xAB},   {"raquo", 0xBB},
    {"times", 0xD7},   {"deg", 0xB0},     {"larr", 0x2190},  {"rarr", 0x2192},  {"uarr", 0x2191},
    {"darr", 0x2193},  {"para", 0xB6},    {"sect", 0xA7},    {"shy", 0xAD},     {"micro", 0xB5}};

// Text with its character references replaced.
std::string decodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // The output is not read again, so "&amp;lt;" becomes the text "&lt;" and not "<". A reference
  // that is not understood keeps its "&" and reading goes on at the next character, so "&x&amp;"
  // gives "&x&".
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out.push_back(s[i]);
      continue;
    }
    const size_t semi = s.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 12) {
      out.push_back('&');
      continue;
    }
    const std::string_view ref = s.substr(i + 1, semi - i - 1);
    bool done = false;
    if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      uint32_t cp = 0;
      size_t digits = 0;
      bool ok = true;
      // "#x41" starts at index 2 and gives 4 * 16 + 1 = 65, an "A"; "#65" starts at index 1 and
      // gives the same. One character that is no digit of the base rejects the whole reference.
      for (size_t k = hex ? 2 : 1; k < ref.size() && ok; ++k) {
        const char c = ref[k];
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
        ok = v >= 0;
        if (ok) {
          cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
          if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range, never overflows
          ++digits;
        }
      }
      if (ok && digits) {
        appendUtf8(out, cp);
        done = true;
      }
    } else {
      for (const Entity &e : kEntities) {
        if (ref == e.name) {
          appendUtf8(out, e.cp);
          done = true;
          break;
        }
      }
    }
    if (done) {
      i = semi;
    } else {
      out.push_back('&');
    }
  }
  return out;
}

// Names with the same effect on the reader share one kind. Inline leaves the text state alone, and
// Root ends the open block just as Block does.
enum class TagKind { Inline, Block, Skip, Title, Break, Rule, Pre, List, Item, Heading, Quote, Link, Bold, Italic,
                     Mono, Image, Root };

struct TagInfo {
  const char *name;
  TagKind kind;
};
constexpr TagInfo kTags[] = {
    {"p", TagKind::Block},       {"div", TagKind::Block},      {"section", TagKind::Block},
    {"article", TagKind::Block}, {"header", TagKind::Block},   {"footer", TagKind::Block},
    {"nav", TagKind::Block},     {"main", TagKind::Block},     {"aside", TagKind::Block},
    {"figure", TagKind::Block},  {"figcaption", TagKind::Block}, {"center", TagKind::Block},
    {"form", TagKind::Block},    {"address", TagKind::Block},  {"table", TagKind::Block},
    {"tr", TagKind::Block},      {"dl", TagKind::Block},       {"dt", TagKind::Block},
    {"caption", TagKind::Block}, {"body", TagKind::Root},      {"html", TagKind::Root},
    {"ul", TagKind::List},       {"ol", TagKind::List},        {"menu", TagKind::List},
    {"li", TagKind::Item},       {"dd", TagKind::Quote},       {"blockquote", TagKind::Quote},
    {"h1", TagKind::Heading},    {"h2", TagKind::Heading},     {"h3", TagKind::Heading},
    {"h4", TagKind::Heading},    {"h5", TagKind::Heading},     {"h6", TagKind::Heading},
    {"pre", TagKind::Pre},       {"listing", TagKind::Pre},    {"xmp", TagKind::Pre},
    {"br", TagKind::Break},      {"hr", TagKind::Rule},        {"a", TagKind::Link},
    {"b", TagKind::Bold},        {"strong", TagKind::Bold},    {"th", TagKind::Bold},
    {"i", TagKind::Italic},      {"em", TagKind::Italic},      {"cite", TagKind::Italic},
    {"var", TagKind::Italic},    {"code", TagKind::Mono},      {"tt", TagKind::Mono},
    {"kbd", TagKind::Mono},      {"samp", TagKind::Mono},      {"img", TagKind::Image},
    {"title", TagKind::Title},   {"script", TagKind::Skip},    {"style", TagKind::Skip},
    {"head", TagKind::Root},     {"noscript", TagKind::Skip},  {"template", TagKind::Skip},
    {"iframe", TagKind::Skip},   {"object", TagKind::Skip},    {"svg", TagKind::Skip},
    {"textarea", TagKind::Skip}, {"select", TagKind::Skip},    {"math", TagKind::Skip}};

// Inline elements of the program's documentation XML (object, message and attribute names).
constexpr const char *kXmlInline[] = {"o", "m", "at", "ar", "i", "b", "a", "u", "code", "link", "span"};

// The tag table comes first in both modes, so "p" or "code" means the same in XML as in HTML. Only
// names outside it differ: an unknown "foo" is a block in XML and inline in HTML. The map is built
// once, on the first call.
TagKind kindOf(const std::string &name, bool xml) {
  static const std::unordered_map<std::string, TagKind> kinds = [] {
    std::unordered_map<std::string, TagKind> m;
    for (const TagInfo &t : kTags) m.emplace(t.name, t.kind);
    return m;
  }();
  if (const auto it = kinds.find(name); it != kinds.end()) return it->second;
  if (xml) {
    for (const char *n : kXmlInline)
      if (name == n) return TagKind::Inline;
    return TagKind::Block;
  }
  return TagKind::Inline;
}

struct Tag {
  std::string name;  // lower case
  bool end = false;
  bool selfClosing = false;
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded

  const std::string *attribute(const char *n) const {
    for (const auto &a : attributes)
      if (a.first == n) return &a.second;
    return nullptr;
  }
};

// Reads one page and is then spent, since run moves the page out. s_ is a view, so the caller's
// bytes have to outlive the run. While open_ is set, the last entry of page_.blocks is the block
// being filled; a rule is therefore added only after flush.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  Page run() {
    xml_ = looksLikeXml();
    while (pos_ < s_.size()) {
      // When markup refuses the "<" it has left pos_ alone, and the search from pos_ + 1 takes
      // that "<" along as text: "a < b" is read as "a " and then "< b". Each round moves pos_
      // forward, so the loop ends.
      if (s_[pos_] == '<' && markup()) continue;
      const size_t next = s_.find('<', pos_ + 1);
      const size_t end = next == std::string_view::npos ? s_.size() : next;
      text(decodeEntities(s_.substr(pos_, end - pos_)));
      pos_ = end;
    }
    flush();
    if (page_.title.empty()) page_.title = titleText(rootName_);
    // A documentation document shows its name as its heading.
    if (xml_ && !rootName_.empty()) {
      Block heading{Block::Heading, 1, 0, {Span{titleText(rootName_), kBold, -1}}};
      if (!heading.spans[0].text.empty()) page_.blocks.insert(page_.blocks.begin(), std::move(heading));
    }
    return std::move(page_);
  }

 private:
  // A page is read as documentation XML (every unknown element a block) unless it is HTML.
  bool looksLikeXml() const {
    // XHTML can hold both "<?xml" and "<html", so the HTML signs are looked for first and win.
    const size_t n = std::min<size_t>(s_.size(), 1024);
    std::string head(s_.substr(0, n));
    std::transform(head.begin(), head.end(), head.begin(), lower);
    if (head.find("<html") != std::string::npos || head.find("<!doctype html") != std::string::npos ||
        head.find("<body") != std::string::npos)
      return false;
    return head.find("<?xml") != std::string::npos;
  }

  // Markup at pos_: a comment, declaration, CDATA section or tag. False when the "<" is plain text.
  bool markup() {
    const std::string_view rest = s_.substr(pos_);
    // The order matters: comments and CDATA sections also start with "<!" but may hold a ">", so
    // they are tested before the general case, which stops at the first ">".
    if (rest.starts_with("<!--")) {
      skipPast("-->", 4);
      return true;
    }
    if (rest.starts_with("<![CDATA[")) {
      const size_t end = s_.find("]]>", pos_ + 9);
      const size_t stop = end == std::string_view::npos ? s_.size() : end;
      text(std::string(s_.substr(pos_ + 9, stop - pos_ - 9)));
      pos_ = end == std::string_view::npos ? s_.size() : end + 3;
      return true;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
      skipPast(">", 2);
      return true;
    }
    Tag tag;
    if (!readTag(tag)) return false;
    handle(tag);
    return true;
  }

  void skipPast(const char *end, size_t from) {
    const size_t at = s_.find(end, pos_ + from);
    pos_ = at == std::string_view::npos ? s_.size() : at + std::strlen(end);
  }

  std::string readName(size_t &i) const {
    std::string name;
    while (i < s_.size() && isNameChar(s_[i])) {
      if (name.size() < kMaxNameBytes) name.push_back(lower(s_[i]));
      ++i;
    }
    return name;
  }

  // Reads the tag at pos_. On false pos_ is unchanged, as for a "<" before a blank or a digit. On
  // true it lies after the closing ">", or at the end of the page when there is none.
  bool readTag(Tag &tag) {
    size_t i = pos_ + 1;
    if (i < s_.size() && s_[i] == '/') {
      tag.end = true;
      ++i;
    }
    if (i >= s_.size() || !isNameStart(s_[i])) return false;
    tag.name = readName(i);
    // Attributes up to the closing ">" (quoted values may hold one).
    while (i < s_.size() && s_[i] != '>') {
      if (isSpace(s_[i])) {
        ++i;
        continue;
      }
      if (s_[i] == '/') {
        tag.selfClosing = true;
        ++i;
        continue;
      }
      if (!isNameChar(s_[i]) && s_[i] != '"' && s_[i] != '\'') {
        ++i;
        continue;
      }
      std::string name = readName(i);
      if (name.empty()) {  // a stray quote: skip its quoted text
        const char q = s_[i];
        const size_t close = s_.find(q, i + 1);
        i = close == std::string_view::npos ? s_.size() : close + 1;
        continue;
      }
      // A slash counts only when no attribute follows it: "<a b />" is self-closing, "<a / b>" is
      // not.
      tag.selfClosing = false;
      while (i < s_.size() && isSpace(s_[i])) ++i;
      std::string value;
      if (i < s_.size() && s_[i] == '=') {
        ++i;
        while (i < s_.size() && isSpace(s_[i])) ++i;
        if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'')) {
          const char q = s_[i];
          const size_t close = s_.find(q, i + 1);
          const size_t stop = close == std::string_view::npos ? s_.size() : close;
          value = decodeEntities(s_.substr(i + 1, stop - i - 1));
          i = close == std::string_view::npos ? s_.size() : close + 1;
        } else {
          // An unquoted value ends at a blank or ">", so a slash is part of it: "<a href=x/>"
          // gives "x/" and the tag is not self-closing.
          const size_t start = i;
          while (i < s_.size() && !isSpace(s_[i]) && s_[i] != '>') ++i;
          value = decodeEntities(s_.substr(start, i - start));
        }
      }
      tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    pos_ = i < s_.size() ? i + 1 : s_.size();
    return true;
  }

  // Skips past the end tag of the element (or to the end of the page): where the end tag begins.
  size_t skipElement(const std::string &name) {
    const std::string close = "</" + name;
    size_t at = pos_;
    while (true) {
      at = s_.find("</", at);
      if (at == std::string_view::npos) {
        pos_ = s_.size();
        return s_.size();
      }
      // The name is already lower case, so only the page's bytes are lowered for the comparison.
      // The byte after the match must not be a name character, or "</scripts>" would end a
      // "script". Without an end tag the rest of the page belongs to the element.
      bool match = at + close.size() <= s_.size();
      for (size_t k = 0; match && k < close.size(); ++k) match = lower(s_[at + k]) == close[k];
      if (match && (at + close.size() == s_.size() || !isNameChar(s_[at + close.size()]))) {
        const size_t gt = s_.find('>', at);
        pos_ = gt == std::string_view::npos ? s_.size() : gt + 1;
        return at;
      }
      at += 2;
    }
  }

  void handle(const Tag &tag) {
    // Only the first start tag of an XML page can name it; sawRoot_ keeps a nested element's name
    // from being used when the root has none.
    if (!tag.end && rootName_.empty() && !sawRoot_ && xml_) {
      sawRoot_ = true;
      if (const std::string *n = tag.attribute("name")) rootName_ = *n;
    }
    const TagKind kind = kindOf(tag.name, xml_);
    if (tag.end) {
      end(kind, tag);
      return;
    }
    switch (kind) {
      case TagKind::Skip:
        // The content is passed over without being read as markup, so a "<b>" inside a script
        // raises no counter. A self-closing tag has no end tag to look for.
        if (!tag.selfClosing) skipElement(tag.name);
        return;
      case TagKind::Title:
        title(tag);
        return;
      case TagKind::Break:
        lineBreak();
        return;
      case TagKind::Rule:
        flush();
        page_.blocks.push_back(Block{Block::Rule, 0, indent_, {}});
        return;
      case TagKind::Image:
        if (const std::string *alt = tag.attribute("alt"); alt && !alt->empty()) text("[" + *alt + "]");
        return;
      case TagKind::Link:
        if (tag.selfClosing) return;
        if (const std::string *href = tag.attribute("href")) {
          link_ = static_cast<int>(page_.links.size());
          page_.links.push_back(validUtf8(*href));
        }
        return;
      default:
        break;
    }
    // No end tag will follow to undo it, so a self-closing tag may end the open block but must not
    // raise a counter.
    if (tag.selfClosing) {
      if (kind != TagKind::Inline) flush();
      return;
    }
    switch (kind) {
      case TagKind::Bold: ++bold_; break;
      case TagKind::Italic: ++italic_; break;
      case TagKind::Mono: ++mono_; break;
      case TagKind::Block: case TagKind::Root: flush(); break;
      case TagKind::List: flush(); ++indent_; break;
      case TagKind::Quote: flush(); ++indent_; break;
      case TagKind::Item:
        flush();
        // Set after flush, because flush puts next_ back to Paragraph.
        next_ = Block::Item;
        break;
      case TagKind::Heading:
        flush();
        next_ = Block::Heading;
        level_ = tag.name[1] - '0';
        break;
      case TagKind::Pre:
        flush();
        ++pre_;
        break;
      default:
        break;
    }
  }

  // The counters stop at 0, so a stray "</b>" cannot cancel a later "<b>". Block ends are not
  // matched to their starts: the end of a block, item or heading closes whatever block is open.
  void end(TagKind kind, const Tag &) {
    switch (kind) {
      case TagKind::Bold: bold_ = std::max(0, bold_ - 1); break;
      case TagKind::Italic: italic_ = std::max(0, italic_ - 1); break;
      case TagKind::Mono: mono_ = std::max(0, mono_ - 1); break;
      case TagKind::Link: link_ = -1; break;
      case TagKind::Block: case TagKind::Root: case TagKind::Item: case TagKind::Heading: flush(); break;
      case TagKind::List: case TagKind::Quote:
        flush();
        indent_ = std::max(0, indent_ - 1);
        break;
      case TagKind::Pre:
        flush();
        pre_ = std::max(0, pre_ - 1);
        break;
      default:
        break;
    }
  }

  void title(const Tag &tag) {
    const size_t start = pos_;
    if (tag.selfClosing) return;
    // skipElement moves pos_ past the end tag, which is why start is kept first. It runs even when
    // a title is already known, or the text of a second one would show up in the page.
    const size_t stop = skipElement(tag.name);
    if (!page_.title.empty()) return;
    page_.title = titleText(decodeEntities(s_.substr(start, stop - start)));
  }

  // A title as it is shown: valid UTF-8, blanks collapsed, at most kMaxTitleBytes bytes.
  static std::string titleText(const std::string &raw) {
    std::string t;
    bool space = false;
    for (char c : validUtf8(raw)) {
      if (isSpace(c)) {
        // A blank is only remembered here and written before the next character, so blanks at both
        // ends vanish: "  a  b " gives "a b".
        space = !t.empty();
        continue;
      }
      if (space) t.push_back(' ');
      space = false;
      t.push_back(c);
    }
    if (t.size() > kMaxTitleBytes) {
      // t[n] is the first byte to be cut off. While it is a continuation byte, n steps back, so a
      // character is dropped whole: with a three-byte one starting at 1022, n goes from 1023 to
      // 1022.
      size_t n = kMaxTitleBytes;
      while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
      t.resize(n);
    }
    return t;
  }

  unsigned style() const {
    // Headings are bold through next_, which keeps its value until flush and so covers the whole
    // block.
    return (bold_ || next_ == Block::Heading ? kBold : 0u) | (italic_ ? kItalic : 0u) | (mono_ || pre_ ? kMono : 0u);
  }

  Block &current() {
    // A block is made only when text arrives, so "<p></p>" leaves none. Kind, level and indent are
    // fixed here, and later changes reach only the next block. Preformatted wins over a heading or
    // an item.
    if (!open_) {
      Block b;
      b.kind = pre_ ? Block::Preformatted : next_;
      b.level = b.kind == Block::Heading ? level_ : 0;
      b.indent = indent_;
      page_.blocks.push_back(std::move(b));
      open_ = true;
    }
    return page_.blocks.back();
  }

  void addSpan(std::string t) {
    Block &b = current();
    const unsigned st = style();
    // Text of equal style and link joins the last span: "a<span>b</span>c" ends as one span,
    // "abc".
    if (!b.spans.empty() && b.spans.back().style == st && b.spans.back().link == link_) {
      b.spans.back().text += t;
    } else {
      b.spans.push_back(Span{std::move(t), st, link_});
    }
  }

  void text(const std::string &raw) {
    const std::string t = validUtf8(raw);
    if (pre_) {
      std::string kept;
      for (char c : t)
        if (c != '\r') kept.push_back(c);
      // The line feed right after the opening tag belongs to no line.
      if (!open_ && !kept.empty() && kept[0] == '\n') kept.erase(0, 1);
      if (!kept.empty()) addSpan(std::move(kept));
      return;
    }
    // space_ lives across calls, so blanks on both sides of a tag count as one: "a <b> b</b>"
    // gives the spans "a " and "b".
    std::string collapsed;
    for (char c : t) {
      if (isSpace(c)) {
        if (!space_) collapsed.push_back(' ');
        space_ = true;
      } else {
        collapsed.push_back(c);
        space_ = false;
      }
    }
    // No blank at the start of a block.
    if (!open_ || current().spans.empty()) {
      size_t k = 0;
      while (k < collapsed.size() && collapsed[k] == ' ') ++k;
      collapsed.erase(0, k);
    }
    if (!collapsed.empty()) addSpan(std::move(collapsed));
  }

  void lineBreak() {
    if (pre_) {
      addSpan("\n");
      return;
    }
    // The kind is read before flush, which resets next_. A second break in a row adds no empty
    // block, since nothing is open by then.
    const Block::Kind kind = open_ ? page_.blocks.back().kind : next_;
    flush();
    // The rest of the paragraph goes on as a plain paragraph of the same indent.
    next_ = kind == Block::Heading ? Block::Heading : Block::Paragraph;
  }

  void flush() {
    if (open_) {
      Block &b = page_.blocks.back();
      // No blank at the end of a block.
      while (!b.spans.empty()) {
        std::string &t = b.spans.back().text;
        if (b.kind != Block::Preformatted)
          while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) break;
        b.spans.pop_back();
      }
      // Spans emptied by the trimming are dropped from the end, back to the last one with text. If
      // none is left the block goes too.
      if (b.spans.empty()) page_.blocks.pop_back();
    }
    open_ = false;
    space_ = true;
    next_ = Block::Paragraph;
  }

  std::string_view s_;
  size_t pos_ = 0;
  Page page_;
  bool xml_ = false, sawRoot_ = false, open_ = false, space_ = true;
  std::string rootName_;
  int bold_ = 0, italic_ = 0, mono_ = 0, pre_ = 0, indent_ = 0, level_ = 0, link_ = -1;
  Block::Kind next_ = Block::Paragraph;
};

}  // namespace

// In the first loop, subtracting 1 makes a NUL byte wrap to a huge unsigned value, so one
// comparison lets just 0x01 to 0x7F through. Further on, a bad byte is replaced alone and reading
// resumes at the next: the bytes C3 28 give U+FFFD and "(".
std::string validUtf8(std::string_view s) {
  // Plain ASCII text (the most of any page) needs no look at its sequences.
  size_t plain = 0;
  while (plain < s.size() && static_cast<unsigned char>(s[plain]) - 1u < 0x7Fu) ++plain;
  if (plain == s.size()) return std::string(s);
  std::string out(s.substr(0, plain));
  out.reserve(s.size());
  size_t i = plain;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c >= 0x01 && c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The first byte tells how many continuation bytes follow and holds the top bits of the value.
    // A lone continuation byte, C0, C1 and F5 to FF start no valid sequence and leave n at 0.
    if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
    bool ok = n > 0 && i + n < s.size();
    for (size_t k = 1; ok && k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no valid sequences.
    if (ok) ok = !(n == 2 && cp < 0x800) && !(n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                 !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(s.substr(i, n + 1));
      i += n + 1;
    } else {
      appendUtf8(out, 0xFFFD);
      ++i;
    }
  }
  return out;
}

Page readPage(std::string_view markup) {
  // The cut may fall inside a tag or a character. An open tag then ends with the input, and a
  // broken character in the text becomes U+FFFD.
  if (markup.size() > kMaxPageBytes) markup = markup.substr(0, kMaxPageBytes);
  return Reader(markup).run();
}

}  // namespace yol::web
