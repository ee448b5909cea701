// The patcher window's toolbar: the strip, its buttons with their caption bubbles, and the factory
// that makes the buttons of a toolbar definition and runs their clicks.
#include "yol/jpatcher_toolbar.h"

#include <cstring>

#include "yol/ext_attrargs.h"
#include "yol/ext_locate.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics_juce.h"
#include "yol/jlookandfeel.h"
#include "yol/jui_callback.h"

namespace {

// Tolerates a null item and an item without a name, so callers need no checks of their own.
bool named(const t_jtoolbaritem *item, const char *name) {
  return item && item->name && std::strcmp(item->name->s_name, name) == 0;
}

// The toolkit's id for the separator, spacer and flexible spacer items; 0 for any other item.
int builtinId(const t_jtoolbaritem *item) {
  if (named(item, "-")) return juce::ToolbarItemFactory::separatorBarId;
  if (named(item, " ")) return juce::ToolbarItemFactory::spacerId;
  if (named(item, "--")) return juce::ToolbarItemFactory::flexibleSpacerId;
  return 0;
}

juce::String text(t_symbol *s) { return s ? juce::String::fromUTF8(s->s_name) : juce::String(); }
// A null symbol and one with no characters count alike as "not given", which the caption and icon
// fallbacks rely on.
bool empty(t_symbol *s) { return !s || !*s->s_name; }

// The icon's name drawn as text, for an icon without a loadable file.
std::unique_ptr<juce::Drawable> textDrawable(const juce::String &name) {
  auto d = std::make_unique<juce::DrawableText>();
  const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
  d->setText(name);
  d->setFont(font, true);
  d->setColour(juce::Colours::darkslategrey);
  d->setJustification(juce::Justification::centred);
  // At least 1 wide, so that an empty name does not give a bounding box without width.
  const float w = juce::jmax(1.0f, font.getStringWidthFloat(name));
  d->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, w, font.getHeight())));
  return d;
}

// Has the shape jtoolbar_funall() calls: the item first, then the factory that was passed as the
// argument.
void *append_item(void *item, void *factory) {
  static_cast<PatcherToolbarItemFactory *>(factory)->appendToolbarItem(static_cast<t_jtoolbaritem *>(item));
  return nullptr;
}

}  // namespace

// ---- The mouse over the strip ----------------------------------------------------------------------

PatcherToolbarMouseListener::PatcherToolbarMouseListener(PatcherToolbarComponent *strip) : strip_(strip) {
  // The second argument also brings in events from child components, so the pointer over a button
  // counts as inside the strip.
  strip_->addMouseListener(this, true);
}

// Uses the strip, so the listener has to be destroyed while the strip still exists; the strip's
// destructor resets it first.
PatcherToolbarMouseListener::~PatcherToolbarMouseListener() { strip_->removeMouseListener(this); }

void PatcherToolbarMouseListener::mouseEnter(const juce::MouseEvent &) { strip_->setIsMouseInside(true); }

void PatcherToolbarMouseListener::mouseExit(const juce::MouseEvent &) { strip_->setIsMouseInside(false); }

// ---- A button --------------------------------------------------------------------------------------

PatcherToolbarButton::PatcherToolbarButton(PatcherToolbarComponent *strip, int id,
                                           const juce::String &caption, const juce::String &downCaption,
                                           std::unique_ptr<juce::Drawable> normalImage,
                                           std::unique_ptr<juce::Drawable> downImage, t_jcommand *command,
                                           bool popsUpMenu)
    : juce::ToolbarItemComponent(id, caption, true),
      strip_(strip),
      normalImage_(std::move(normalImage)),
      downImage_(std::move(downImage)),
      downCaption_(downCaption),
      command_(command),
      popsUpMenu_(popsUpMenu) {
  // Clicking a button must not take the keyboard focus away from whatever holds it.
  setMouseClickGrabsKeyboardFocus(false);
  setWantsKeyboardFocus(false);
  setLookAndFeel(&yollookandfeel_get());
}

PatcherToolbarButton::~PatcherToolbarButton() {
  // The bubble goes first, while the button it was shown for is still whole. The shared look and
  // feel is then released, as the toolkit expects before a component goes.
  destroyCaptionComponent();
  setLookAndFeel(nullptr);
}

void PatcherToolbarButton::mouseEnter(const juce::MouseEvent &e) {
  juce::ToolbarItemComponent::mouseEnter(e);
  createCaptionComponent();
}

void PatcherToolbarButton::mouseExit(const juce::MouseEvent &e) {
  juce::ToolbarItemComponent::mouseExit(e);
  destroyCaptionComponent();
  // Only buttons with a command put up a clue, so only those take it down. Menu buttons carry a
  // null command.
  if (command_) jcommand_showclue(nullptr, nullptr);
}

// Preferred, minimum and maximum are all the strip's depth: a strip 24 deep gives buttons 24 long
// that neither stretch nor shrink.
bool PatcherToolbarButton::getToolbarItemSizes(int depth, bool, int &preferred, int &minimum, int &maximum) {
  preferred = minimum = maximum = depth;
  return true;
}

// An enabled button is drawn directly, a disabled one through a faded copy. When toggled on it
// uses the down image if there is one, else the normal image. Two units are left free on each
// side, so a 30 by 30 area holds a 26 by 26 picture; an area with nothing left draws nothing.
void PatcherToolbarButton::paintButtonArea(juce::Graphics &g, int width, int height, bool, bool) {
  juce::Drawable *image = getToggleState() && downImage_ ? downImage_.get() : normalImage_.get();
  const int w = width - 4, h = height - 4;
  if (!image || w <= 0 || h <= 0) return;
  if (isEnabled()) {
    image->drawWithin(g, juce::Rectangle<float>(2.0f, 2.0f, static_cast<float>(w), static_cast<float>(h)),
                      juce::RectanglePlacement::centred, 1.0f);
    return;
  }
  // The drawing is rendered whole into a clear image and faded afterwards, so overlapping shapes
  // do not show through one another as they would if each were drawn translucent.
  juce::Image faded(juce::Image::ARGB, w, h, true);
  {
    // Lives in its own block so that drawing into the image is finished before its alpha is
    // changed.
    juce::Graphics fg(faded);
    image->drawWithin(fg, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)),
                      juce::RectanglePlacement::centred, 1.0f);
  }
  faded.multiplyAllAlphas(0.3f);
  g.drawImageAt(faded, 2, 2);
}

// Picks the caption for the current toggle state and records that state, which updateCaption()
// compares later. Assigning caption_ also destroys any bubble still showing.
void PatcherToolbarButton::createCaptionComponent() {
  const bool on = getToggleState();
  captionState_ = on ? 1 : 0;
  const juce::String &caption = on ? downCaption_ : getButtonText();
  caption_ = std::make_unique<ToolbarCaptionComponent>(caption, isEnabled());
  caption_->showBelow(this);
  if (command_) jcommand_showclue(command_, caption.toRawUTF8());
}

void PatcherToolbarButton::destroyCaptionComponent() { caption_.reset(); }

// Runs on each toolbar refresh, so the bubble is rebuilt only when it is showing and the toggle
// state has changed. That lets the text change under a resting pointer without flicker.
void PatcherToolbarButton::updateCaption() {
  if (caption_ && (getToggleState() ? 1 : 0) != captionState_) {
    destroyCaptionComponent();
    createCaptionComponent();
  }
}

// ---- The factory -----------------------------------------------------------------------------------

PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent *strip, t_object *view,
                                                     t_symbol *toolbarId)
    : strip_(strip), view_(view), toolbarId_(toolbarId) {
  // Collects the item pointers in the order of the definition. If the id has no definition the
  // list stays empty, and so does the strip.
  if (t_jtoolbar *definition = jtoolbar_lookup(toolbarId_))
    jtoolbar_funall(definition, reinterpret_cast<method>(append_item), this);
}

// The position in items_ gives an item its id, so the order must not change once buttons exist.
// The pointers are kept but never freed here.
void PatcherToolbarItemFactory::appendToolbarItem(t_jtoolbaritem *item) { items_.push_back(item); }

t_jtoolbaritem *PatcherToolbarItemFactory::getItem(int id) const {
  // Ids start at 1: with three items, 1 to 3 are valid. 0 and the toolkit's negative ids give
  // null.
  return id >= 1 && id <= static_cast<int>(items_.size()) ? items_[static_cast<size_t>(id - 1)] : nullptr;
}

// Keeps every position, repeats included. A command, a separator and another command give 1, -1,
// 3: the separator uses up number 2, so ids still match places in items_.
void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids) {
  for (size_t i = 0; i < items_.size(); ++i) {
    const int builtin = builtinId(items_[i]);
    ids.add(builtin ? builtin : static_cast<int>(i) + 1);
  }
}

// Lists each kind of separator or spacer once, after the ordinary items. The same three items give
// 1, 3, -1.
void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids) {
  bool builtins[3] = {false, false, false};
  for (size_t i = 0; i < items_.size(); ++i) {
    if (const int builtin = builtinId(items_[i]))
      builtins[-builtin - 1] = true;
    else
      ids.add(static_cast<int>(i) + 1);
  }
  for (int b = 0; b < 3; ++b)
    if (builtins[b]) ids.add(-(b + 1));
}

// Returns null for an unknown id, for separators and spacers, which the toolkit makes itself, and
// for an item with no icon. An item with both a menu and a command is built from its menu.
juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int itemId) {
  t_jtoolbaritem *item = getItem(itemId);
  if (!item || builtinId(item)) return nullptr;
  t_symbol *caption = nullptr, *downCaption = nullptr, *icon = nullptr, *downIcon = nullptr;
  t_jcommand *command = nullptr;
  bool popsUp = false;
  if (item->menu) {
    t_jmenu *m = item->menu;
    // The label stands in for a missing caption, and the caption for a missing down caption, so
    // both states have the best text available.
    caption = empty(m->caption) ? m->label : m->caption;
    downCaption = empty(m->downcaption) ? caption : m->downcaption;
    icon = m->icon;
    downIcon = m->downicon;
    popsUp = true;
  } else if (item->command) {
    command = item->command;
    caption = empty(command->caption) ? command->label : command->caption;
    downCaption = empty(command->downcaption) ? caption : command->downcaption;
    icon = command->icon;
    downIcon = command->downicon;
    popsUp = (command->flags & JCOMMAND_POPSUPMENU) != 0;
  }
  // An item without an icon has nothing to show.
  if (empty(icon)) return nullptr;
  std::unique_ptr<juce::Drawable> normal = createDrawableForIcon(icon);
  // An icon that cannot be loaded still gives a usable button showing its name. The down icon has
  // no such fallback: it stays null and the normal image is painted instead.
  if (!normal) normal = textDrawable(text(icon));
  std::unique_ptr<juce::Drawable> down = empty(downIcon) ? nullptr : createDrawableForIcon(downIcon);
  auto *button = new PatcherToolbarButton(strip_, itemId, text(caption), text(downCaption), std::move(normal),
                                          std::move(down), command, popsUp);
  // The factory listens to every button it makes, so it must outlive them. The button itself
  // passes to the caller, the toolbar, which owns it.
  button->addListener(this);
  return button;
}

// Finds the file by name, turns it into a native path, reads it and decodes it. Every failure
// returns null, which createItem() handles.
std::unique_ptr<juce::Drawable> PatcherToolbarItemFactory::createDrawableForIcon(t_symbol *name) {
  // Names that would fill the buffer are refused, so the copy below always ends with a terminator.
  if (empty(name) || std::strlen(name->s_name) >= YOL_PATH_CHARS) return nullptr;
  char found[YOL_PATH_CHARS];
  std::strncpy(found, name->s_name, sizeof found);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return nullptr;
  char full[YOL_PATH_CHARS], native[YOL_PATH_CHARS];
  if (path_topathname(path, found, full) != 0) return nullptr;
  if (path_nameconform(full, native, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT) != 0) return nullptr;
  // Read by the graphics layer's decoders, which refuse damaged files and sizes no one can hold
  // (the toolkit's own image readers do neither), then made a toolkit drawing: a PNG, JPEG or GIF
  // image, else an SVG drawing.
  juce::MemoryBlock bytes;
  if (!jgraphics_read_file(native, bytes)) return nullptr;
  // The image decoder gets the first try; only bytes it rejects are parsed as SVG text.
  juce::Image image = jgraphics_decode_image(bytes.getData(), bytes.getSize());
  if (image.isValid()) {
    auto d = std::make_unique<juce::DrawableImage>();
    d->setImage(image);
    return d;
  }
  return jsvg_drawable_from_text(static_cast<const char *>(bytes.getData()), bytes.getSize());
}

// Maps the button back to its item by id, then runs the item's click with the window and a screen
// position.
void PatcherToolbarItemFactory::buttonClicked(juce::Button *button) {
  auto *component = dynamic_cast<juce::ToolbarItemComponent *>(button);
  if (!component) return;
  t_jtoolbaritem *item = getItem(component->getItemId());
  if (!item) return;
  jui_callback([&] {
    // The window written through the pointer, or answered.
    t_object *window = nullptr;
    void *answer = object_method(view_, gensym("getwind"), &window);
    if (!window) window = static_cast<t_object *>(answer);
    // The button's lower left corner in screen coordinates, so that anything opened there appears
    // beneath the button.
    const juce::Point<int> corner =
        component->localPointToGlobal(juce::Point<int>(0, component->getHeight()));
    auto *patcherButton = dynamic_cast<PatcherToolbarButton *>(component);
    // Removed before the click is processed, so the bubble does not linger over whatever the click
    // opens.
    if (patcherButton && patcherButton->shouldDestroyCaptionOnClick())
      patcherButton->destroyCaptionComponent();
    jtoolbaritem_processclick(item, window, 1, corner.x, corner.y);
  });
}

// Brings every button into line with its item. While the strip is neither active nor under the
// mouse, no status is asked for and all buttons are disabled, but their toggle state stays as it
// was.
void PatcherToolbarItemFactory::updateToolbar() {
  const bool live = strip_->getActive() || strip_->getIsMouseInside();
  for (int i = 0, n = strip_->getNumItems(); i < n; ++i) {
    auto *button = dynamic_cast<PatcherToolbarButton *>(strip_->getItemComponent(i));
    if (!button) continue;
    t_jtoolbaritem *item = getItem(button->getItemId());
    if (!item) continue;
    // These hold if the status call writes nothing: enabled and not toggled.
    t_atom_long enabled = 1, state = 0;
    if (live) {
      jtoolbaritem_getstatus(item, view_, &state, &enabled);
      button->setEnabled(enabled != 0);
      // Sent without notification, because this only mirrors a state and must not look like a
      // click.
      button->setToggleState(state != 0, juce::dontSendNotification);
    } else {
      button->setEnabled(false);
    }
    button->updateCaption();
  }
}

// ---- The strip -------------------------------------------------------------------------------------

PatcherToolbarComponent::PatcherToolbarComponent(t_object *view) : view_(view) {
  setMouseClickGrabsKeyboardFocus(false);
  setWantsKeyboardFocus(false);
  setLookAndFeel(&yollookandfeel_get());
  init();
  // Made after init(); from here on, mouse movement can call setIsMouseInside() and refresh the
  // buttons.
  mouseListener_ = std::make_unique<PatcherToolbarMouseListener>(this);
}

PatcherToolbarComponent::~PatcherToolbarComponent() {
  // Order matters. The listener lets go of the strip first, then clear() deletes the buttons while
  // the factory that listens to them still exists, and only then does the factory go.
  mouseListener_.reset();
  clear();
  factory_.reset();
  stopTimer();
  setLookAndFeel(nullptr);
}

// Builds the factory and the items once; later calls, such as those from resized(), return at
// once.
void PatcherToolbarComponent::init() {
  if (factory_) return;
  t_symbol *id = view_ ? object_attr_getsym(view_, gensym("toolbarid")) : nullptr;
  factory_ = std::make_unique<PatcherToolbarItemFactory>(this, view_, id ? id : gensym(""));
  // The toolkit calls back into the factory here, for the default ids and then for a component for
  // each of them.
  addDefaultItems(*factory_);
  for (int i = 0; i < getNumItems(); ++i) getItemComponent(i)->setMouseClickGrabsKeyboardFocus(false);
}

void PatcherToolbarComponent::setActive(bool active) { changeFlag(active_, active); }

void PatcherToolbarComponent::setIsMouseInside(bool inside) { changeFlag(mouseInside_, inside); }

// Shared by the active and mouse-inside flags. The flag is stored first because updateTimer() and
// updateToolbar() read it, and an unchanged value costs no repaint.
void PatcherToolbarComponent::changeFlag(bool &flag, bool value) {
  if (flag == value) return;
  flag = value;
  updateTimer();
  updateToolbar();
  repaint();
}

void PatcherToolbarComponent::updateToolbar() {
  if (factory_) factory_->updateToolbar();
}

// The timer runs only while the strip is visible and active. Otherwise one last refresh is made
// before it stops, so the buttons do not keep a stale look.
void PatcherToolbarComponent::updateTimer() {
  if (isVisible() && active_) {
    // Starting a running timer again would restart its interval, and frequent calls could hold off
    // the refresh.
    if (!isTimerRunning()) startTimer(kRefreshMs);
  } else {
    updateToolbar();
    stopTimer();
  }
}

void PatcherToolbarComponent::timerCallback() {
  jui_callback([this] { updateToolbar(); });
}

void PatcherToolbarComponent::visibilityChanged() { updateTimer(); }

void PatcherToolbarComponent::resized() {
  // Items must exist and show their current state before the toolkit's resized() lays them out.
  init();
  updateToolbar();
  juce::Toolbar::resized();
}

void PatcherToolbarComponent::paint(juce::Graphics &g) {
  const juce::Colour base = active_ ? juce::Colour(202, 202, 202) : juce::Colour(232, 232, 232);
  const juce::Colour end = base.darker(active_ ? 0.3f : 0.1f);
  const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  // The shading runs across the strip's thickness: left to right when vertical, top to bottom when
  // horizontal. An active strip is darker and shades more strongly.
  g.setGradientFill(isVertical() ? juce::ColourGradient(base, 0.0f, 0.0f, end, w, 0.0f, false)
                                 : juce::ColourGradient(base, 0.0f, 0.0f, end, 0.0f, h, false));
  g.fillAll();
}
