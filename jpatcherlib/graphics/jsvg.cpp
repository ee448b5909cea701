// SVG drawings: the document is read as XML (expat) into the toolkit's element tree, checked, and
// made into a toolkit drawable.
//
// The toolkit's SVG reader recurses along the document and along its references, and decodes the
// images that a drawing names. So a document is refused when it nests deeper than the toolkit
// can follow or when its references form a cycle (a circular reference is an error in SVG), and
// the images are decoded here first: the toolkit gets each as a clean PNG, or, when its data does
// not decode or its size is out of reach, without its link.
#include "graphics/jgraphics_internal.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/ext_mess.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"

struct _jsvg {
  std::unique_ptr<juce::Drawable> drawable;
};

namespace {

// Deeper documents are refused.
constexpr size_t kMaxDepth = 256;
// The most children a drawing or group hands the toolkit: each child it adds measures all those
// before it again, so that a file of many shapes side by side would read in quadratic time.
constexpr size_t kMaxDrawnChildren = 64;

// ---- Reading the XML --------------------------------------------------------------------------------------

using Children = std::vector<std::unique_ptr<juce::XmlElement>>;

// The children of a drawing or group put into plain groups of kMaxDrawnChildren, and those groups
// again, until no more than that many are left. The toolkit finds what an element names by its id
// anywhere below the root and gives a group without attributes nothing of its own, so the drawing
// stays as it was.
void group_children(Children &children) {
  while (children.size() > kMaxDrawnChildren) {
    Children groups;
    for (size_t at = 0; at < children.size(); at += kMaxDrawnChildren) {
      auto g = std::make_unique<juce::XmlElement>("g");
      for (size_t i = std::min(children.size(), at + kMaxDrawnChildren); i-- > at;)
        g->prependChildElement(children[i].release());
      groups.push_back(std::move(g));
    }
    children = std::move(groups);
  }
}

struct TreeBuilder {
  XML_Parser parser = nullptr;
  std::unique_ptr<juce::XmlElement> root;
  std::vector<juce::XmlElement *> open;
  // The children of each open element, in order, until it ends: the toolkit's append walks the
  // whole list of children, so that a file of many siblings would read in quadratic time; at the
  // end they are put in front one by one from the last.
  std::vector<Children> children;
  // Character data not yet placed, gathered as bytes: the parser hands it on in pieces as small as
  // one character (each character an entity stands for), and the toolkit's text grows by each piece.
  std::string text;
  bool failed = false;

  void place_text() {
    if (!open.empty() && !text.empty()) {
      const juce::String t = juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
      if (t.containsNonWhitespaceChars())
        children.back().push_back(std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(t)));
    }
    text.clear();
  }
  void fail() {
    failed = true;
    XML_StopParser(parser, XML_FALSE);
  }

  static void on_start(void *data, const XML_Char *name, const XML_Char **atts) {
    auto *b = static_cast<TreeBuilder *>(data);
    if (b->failed) return;
    b->place_text();
    if (b->open.size() >= kMaxDepth) return b->fail();
    auto e = std::make_unique<juce::XmlElement>(juce::String::fromUTF8(name));
    for (int i = 0; atts[i] && atts[i + 1]; i += 2)
      e->setAttribute(juce::Identifier(juce::String::fromUTF8(atts[i])), juce::String::fromUTF8(atts[i + 1]));
    juce::XmlElement *raw = e.get();
    if (b->open.empty())
      b->root = std::move(e);
    else
      b->children.back().push_back(std::move(e));
    b->open.push_back(raw);
    b->children.emplace_back();
  }
  static void on_end(void *data, const XML_Char *) {
    auto *b = static_cast<TreeBuilder *>(data);
    if (b->failed) return;
    b->place_text();
    Children &mine = b->children.back();
    const juce::String tag = b->open.back()->getTagNameWithoutNamespace();
    if (tag == "svg" || tag == "g") group_children(mine);
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) b->open.back()->prependChildElement(it->release());
    b->children.pop_back();
    b->open.pop_back();
  }
  static void on_text(void *data, const XML_Char *s, int len) {
    auto *b = static_cast<TreeBuilder *>(data);
    if (b->failed) return;
    if (b->text.size() + static_cast<size_t>(len) > static_cast<size_t>(INT32_MAX)) return b->fail();
    b->text.append(s, static_cast<size_t>(len));
  }
};

std::unique_ptr<juce::XmlElement> read_xml(const char *text, size_t length) {
  if (length > static_cast<size_t>(INT32_MAX)) return nullptr;
  TreeBuilder b;
  b.parser = XML_ParserCreate(nullptr);
  if (!b.parser) return nullptr;
  XML_SetUserData(b.parser, &b);
  XML_SetElementHandler(b.parser, TreeBuilder::on_start, TreeBuilder::on_end);
  XML_SetCharacterDataHandler(b.parser, TreeBuilder::on_text);
  const bool ok = XML_Parse(b.parser, text, static_cast<int>(length), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(b.parser);
  if (!ok || b.failed) return nullptr;
  return std::move(b.root);
}

// ---- Checking the tree ------------------------------------------------------------------------------------

// The ids that a value names: "#id" of a link, "url(#id)" of a paint, clip or style.
void linked_ids(const juce::String &value, bool link, juce::StringArray &out) {
  if (link && value.startsWithChar('#')) out.add(value.substring(1));
  for (int i = value.indexOfIgnoreCase("url("); i >= 0; i = value.indexOfIgnoreCase(i + 4, "url(")) {
    const juce::String rest = value.substring(i);
    out.add(rest.fromFirstOccurrenceOf("#", false, false).upToFirstOccurrenceOf(")", false, false).trim());
  }
}

// What the toolkit would decode for an image element: false when it reads nothing (no link, data
// of another kind, a file that is not there); else the bytes, empty when they cannot be read.
bool linked_image_bytes(const juce::String &link, juce::MemoryBlock &out) {
  if (link.isEmpty()) return false;
  if (link.startsWith("data:")) {
    const int comma = link.indexOf(",");
    const juce::String format = link.substring(5, comma).trim();
    const int semi = format.indexOf(";");
    const juce::String mime = format.substring(0, semi).trim();
    if (!format.substring(semi + 1).trim().equalsIgnoreCase("base64") ||
        !(mime.equalsIgnoreCase("image/png") || mime.equalsIgnoreCase("image/jpeg")))
      return false;
    juce::MemoryOutputStream bytes;
    if (!juce::Base64::convertFromBase64(bytes, link.substring(comma + 1).removeCharacters("\t\n\r ")))
      return false;
    out = bytes.getMemoryBlock();
    return true;
  }
  const juce::File f = juce::File().getParentDirectory().getChildFile(link);
  if (!f.existsAsFile()) return false;
  if (!jgraphics_read_file(f.getFullPathName().toRawUTF8(), out)) out.reset();
  return true;
}

bool size_in_reach(const juce::XmlElement &e, const char *attr, int natural, int &out) {
  const double v = e.hasAttribute(attr) ? e.getStringAttribute(attr).getFloatValue() : natural;
  if (!std::isfinite(v) || v < 0. || v > 65535.) return false;
  out = static_cast<int>(v);
  return true;
}

// The toolkit decodes an image element's bytes itself, and its readers fail badly on damaged
// files: so the image is decoded here and handed over as a PNG of our own making. An image whose
// bytes do not decode (or cannot be read), or that would be scaled past the pixel limit, keeps no
// link.
void check_image(juce::XmlElement &e) {
  juce::MemoryBlock bytes;
  if (!linked_image_bytes(e.getStringAttribute("xlink:href"), bytes)) return;
  const juce::Image image = jgraphics_decode_image(bytes.getData(), bytes.getSize());
  int w = 0, h = 0;
  juce::MemoryOutputStream png;
  if (!image.isValid() || !size_in_reach(e, "width", image.getWidth(), w) ||
      !size_in_reach(e, "height", image.getHeight(), h) ||
      (w > 0 && h > 0 && !jgraphics_image_size_allowed(w, h)) ||
      !juce::PNGImageFormat().writeImageToStream(image, png)) {
    e.removeAttribute("xlink:href");
    return;
  }
  e.setAttribute("xlink:href",
                 "data:image/png;base64," + juce::Base64::toBase64(png.getData(), png.getDataSize()));
}

// The longest start of SVG path data that is whole commands by the grammar of path data. The
// toolkit's reader steps past the end of data that ends inside a command; the rest of data that
// breaks the grammar is not drawn, as SVG renders a path up to its first error.
size_t path_data_prefix(const std::string &d) {
  const size_t n = d.size();
  size_t i = 0, good = 0;
  auto digit = [&](size_t k) { return k < n && d[k] >= '0' && d[k] <= '9'; };
  auto wsp = [&] {
    while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\n' || d[i] == '\r')) i++;
  };
  auto number = [&] {
    size_t j = i, digits = 0;
    if (j < n && (d[j] == '+' || d[j] == '-')) j++;
    for (; digit(j); j++) digits++;
    if (j < n && d[j] == '.')
      for (j++; digit(j); j++) digits++;
    if (!digits) return false;
    if (j < n && (d[j] == 'e' || d[j] == 'E')) {
      size_t k = j + 1;
      if (k < n && (d[k] == '+' || d[k] == '-')) k++;
      if (!digit(k)) return false;
      while (digit(k)) k++;
      j = k;
    }
    i = j;
    return true;
  };
  auto flag = [&] {
    if (i >= n || (d[i] != '0' && d[i] != '1')) return false;
    i++;
    return true;
  };
  static const std::string kCommands = "MmLlTtHhVvCcSsQqAaZz";
  static const int kArity[] = {2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 6, 6, 4, 4, 4, 4, 7, 7, 0, 0};
  wsp();
  while (i < n) {
    const size_t which = kCommands.find(d[i]);
    if (which == std::string::npos || (good == 0 && d[i] != 'M' && d[i] != 'm')) break;
    const int arity = kArity[which];
    const bool arc = d[i] == 'A' || d[i] == 'a';
    i++;
    wsp();
    if (arity == 0) {
      good = i;
      continue;
    }
    int groups = 0;
    for (;;) {
      const size_t start = i;
      bool ok = true;
      for (int a = 0; a < arity && ok; a++) {
        if (a > 0) {
          wsp();
          if (i < n && d[i] == ',') i++;
          wsp();
        }
        ok = arc && (a == 3 || a == 4) ? flag() : number();
      }
      if (!ok) {
        i = start;
        break;
      }
      groups++;
      good = i;
      wsp();
      if (i < n && d[i] == ',') {
        i++;
        wsp();
      }
    }
    if (groups == 0) break;
    i = good;
    wsp();
  }
  return good;
}

// Path data the toolkit can read whole.
void check_path(juce::XmlElement &e) {
  if (!e.hasAttribute("d")) return;
  const std::string d = e.getStringAttribute("d").toStdString();
  const size_t keep = path_data_prefix(d);
  if (keep < d.size()) e.setAttribute("d", juce::String::fromUTF8(d.data(), static_cast<int>(keep)));
}

// Every element in document order, with its place; image links checked on the way.
struct Node {
  juce::XmlElement *element;
  std::vector<size_t> edges;  // children, then the elements it names
};

// False when the document's references (with each element standing for its subtree) form a cycle.
bool references_acyclic(juce::XmlElement &root) {
  std::vector<Node> nodes;
  std::unordered_map<juce::XmlElement *, size_t> index;
  std::vector<juce::XmlElement *> todo{&root};
  juce::String css;
  while (!todo.empty()) {
    juce::XmlElement *e = todo.back();
    todo.pop_back();
    index[e] = nodes.size();
    nodes.push_back({e, {}});
    if (e->getTagNameWithoutNamespace() == "style") css += e->getAllSubText();
    if (e->getTagNameWithoutNamespace() == "image") check_image(*e);
    if (e->getTagNameWithoutNamespace() == "path") check_path(*e);
    std::vector<juce::XmlElement *> children;
    for (auto *c : e->getChildIterator())
      if (!c->isTextElement()) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(*it);
  }
  // Ids as the toolkit finds them: the first element in document order below the root, not a defs.
  std::unordered_map<juce::String, size_t> ids;
  for (size_t i = 1; i < nodes.size(); i++) {
    const juce::XmlElement *e = nodes[i].element;
    if (e->hasAttribute("id") && !e->hasTagName("defs")) ids.emplace(e->getStringAttribute("id"), i);
  }
  juce::StringArray css_ids;
  linked_ids(css, false, css_ids);
  for (Node &n : nodes) {
    for (auto *c : n.element->getChildIterator())
      if (!c->isTextElement()) n.edges.push_back(index[c]);
    juce::StringArray named;
    for (int a = 0; a < n.element->getNumAttributes(); a++)
      linked_ids(n.element->getAttributeValue(a), n.element->getAttributeName(a) == "xlink:href", named);
    if (n.element->hasAttribute("class")) named.addArray(css_ids);
    for (const juce::String &id : named)
      if (auto it = ids.find(id); it != ids.end()) n.edges.push_back(it->second);
  }
  // Depth-first search without recursion: 1 on the current path, 2 done.
  std::vector<char> state(nodes.size(), 0);
  std::vector<std::pair<size_t, size_t>> stack;
  for (size_t start = 0; start < nodes.size(); start++) {
    if (state[start]) continue;
    stack.push_back({start, 0});
    state[start] = 1;
    while (!stack.empty()) {
      auto &[n, next] = stack.back();
      if (next == nodes[n].edges.size()) {
        state[n] = 2;
        stack.pop_back();
        continue;
      }
      const size_t m = nodes[n].edges[next++];
      if (state[m] == 1) return false;
      if (state[m] == 0) {
        state[m] = 1;
        stack.push_back({m, 0});
      }
    }
  }
  return true;
}

t_jsvg *svg_from_text(const char *text, size_t length) {
  std::unique_ptr<juce::XmlElement> xml = read_xml(text, length);
  if (!xml || !references_acyclic(*xml)) return nullptr;
  auto *svg = new t_jsvg;
  svg->drawable = juce::Drawable::createFromSVG(*xml);
  return svg;
}

}  // namespace

std::unique_ptr<juce::Drawable> jsvg_drawable_from_text(const char *text, size_t length) {
  std::unique_ptr<t_jsvg> svg(text ? svg_from_text(text, length) : nullptr);
  return svg ? std::move(svg->drawable) : nullptr;
}

YOL_BEGIN_C

t_jsvg *jsvg_create_from_file(const char *filename, short path) {
  char native[MAX_PATH_CHARS];
  if (!jgraphics_native_path(filename, path, native)) {
    error("jsvg_create_from_file: can't get pathname");
    return nullptr;
  }
  juce::MemoryBlock bytes;
  if (!jgraphics_read_file(native, bytes)) return nullptr;
  return svg_from_text(static_cast<const char *>(bytes.getData()), bytes.getSize());
}

t_jsvg *jsvg_create_from_xmlstring(const char *xmlstring) {
  return xmlstring ? svg_from_text(xmlstring, std::strlen(xmlstring)) : nullptr;
}

t_jsvg *jsvg_create_from_resource(const void *bundle, const char *resource_name) {
  juce::MemoryBlock bytes;
  if (!jgraphics_read_resource(bundle, resource_name, {"svg"}, bytes)) return nullptr;
  bytes.append("", 1);  // the text ends at its first zero
  return jsvg_create_from_xmlstring(static_cast<const char *>(bytes.getData()));
}

void jsvg_get_size(t_jsvg *svg, double *width, double *height) {
  if (width) *width = 0.;
  if (height) *height = 0.;
  if (!svg || !svg->drawable) return;
  const juce::Rectangle<float> b = svg->drawable->getDrawableBounds();
  if (width) *width = b.getX() + b.getWidth();
  if (height) *height = b.getY() + b.getHeight();
}

void jsvg_render(t_jsvg *svg, t_jgraphics *g) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!svg || !svg->drawable || !gr) return;
  svg->drawable->draw(*gr, 1.f, jgraphics_get_user_to_screen_transform(g));
}

void jsvg_destroy(t_jsvg *svg) { delete svg; }

YOL_END_C
