// The program as a user sees it on a display: run as a child process on the test command's display
// with a fixture patcher, its window is found by its title, its pixels are read from the X server once
// two reads in a row agree (with no window manager or compositor the server holds exactly what the
// toolkit painted) and compared with a reference image. The child is ended by its pid whatever
// happens, and dies with this program. Without a display the tests skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "display_support.h"
#include "program_env.h"
#include "reference_image.h"
#include "temp_tree.h"

// Last: the X headers define words (None, Status ...) that the others use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the program may take to show its window (a sanitizer build starts slowly), and how long
// anything after that may take.
constexpr auto kShowDeadline = 60s;
constexpr auto kStepDeadline = 20s;
constexpr auto kPoll = 150ms;

std::string read_text(const std::string &path) {
  const juce::File f(path);
  return f.existsAsFile() ? f.loadFileAsString().toStdString() : "";
}

// The program on a file, on this display, with its preferences in the build tree and its output in a
// file of the folder it runs in.
class Child {
 public:
  Child(const std::string &file, const std::string &cwd) : log_(cwd + "/output.txt") {
    std::vector<std::string> env = yoltest::program_environment(
        std::string(YOL_TEST_HOME) + "/config", std::string(YOL_TEST_HOME) + "/data", cwd, nullptr);
    std::vector<char *> envp;
    for (std::string &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = YOL_PROGRAM;
    std::vector<char *> argv{program.data(), const_cast<char *>(file.c_str()), nullptr};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // Killed with the test program, should that end first (a crash, a sanitizer's abort).
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      // Only calls that are safe between fork and exec: no allocation, no stdio.
      const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      if (chdir(cwd.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Child() { end(); }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  bool running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  // Asked to end by its pid, and killed when it does not within a few seconds.
  void end() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(50ms))
      if (!running()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  std::string output() const { return read_text(log_); }

 private:
  std::string log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// The window's title as the toolkit sets it (WM_NAME, compared as bytes).
std::string title_of(Display *d, Window w) {
  XTextProperty p{};
  if (!XGetWMName(d, w, &p) || !p.value) return "";
  std::string t(reinterpret_cast<const char *>(p.value), p.nitems);
  XFree(p.value);
  return t;
}

// The viewable window with that title, searched from the root down, or 0.
Window find_window(Display *d, Window under, const std::string &title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
        title_of(d, children[i]) == title)
      found = children[i];
    if (!found) found = find_window(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// The lowest bit of a colour mask, so that a channel of any visual reads as 0-255.
int shift_of(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// The window's pixels as the server holds them (opaque), or an invalid image.
juce::Image read_window(Display *d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0) return {};
  XImage *xi = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                         AllPlanes, ZPixmap);
  if (!xi) return {};
  const int rs = shift_of(xi->red_mask), gs = shift_of(xi->green_mask), bs = shift_of(xi->blue_mask);
  juce::Image image(juce::Image::RGB, a.width, a.height, false);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(xi, x, y);
      image.setPixelAt(x, y,
                       juce::Colour(static_cast<juce::uint8>((p & xi->red_mask) >> rs),
                                    static_cast<juce::uint8>((p & xi->green_mask) >> gs),
                                    static_cast<juce::uint8>((p & xi->blue_mask) >> bs)));
    }
  XDestroyImage(xi);
  return image;
}

bool same(const juce::Image &a, const juce::Image &b) {
  if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds()) return false;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x)
      if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
  return true;
}

// A window that only has its background (mapped, not painted yet) is one colour.
bool painted(const juce::Image &a) {
  const juce::Colour first = a.getPixelAt(0, 0);
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x)
      if (a.getPixelAt(x, y) != first) return true;
  return false;
}

// The program on a fixture patcher of the tests' data folder, and a connection of this program's own
// to the display (the toolkit's window-manager atoms made first: no window manager makes them).
class ProgramDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!texttest::prepare_display()) GTEST_SKIP() << "needs a display";
    texttest::ignore_x_errors();  // the window may go while it is read
    display_.reset(XOpenDisplay(nullptr));
    ASSERT_NE(display_, nullptr);
  }

  void start(const std::string &fixture) {
    const std::string file = tree_.file(fixture, read_text(std::string(YOL_APP_TESTDATA) + "/" + fixture));
    child_ = std::make_unique<Child>(file, tree_.at());
  }

  // The program's viewable window of that title, once it shows (0 when it does not, or the program
  // ended first).
  Window wait_for_window(const std::string &title) {
    for (const auto until = Clock::now() + kShowDeadline; Clock::now() < until && child_->running();
         std::this_thread::sleep_for(kPoll))
      if (Window w = find_window(d(), DefaultRootWindow(d()), title)) return w;
    return 0;
  }

  // The window's pixels once two reads in a row agree on a painted window (invalid when they never
  // do in time).
  juce::Image settled_pixels(Window w) {
    juce::Image last;
    for (const auto until = Clock::now() + kStepDeadline; Clock::now() < until && child_->running();
         std::this_thread::sleep_for(kPoll)) {
      juce::Image now = read_window(d(), w);
      if (now.isValid() && painted(now) && same(now, last)) return now;
      last = now;
    }
    return {};
  }

  Display *d() const { return display_.get(); }

  struct CloseDisplay {
    void operator()(Display *d) const { XCloseDisplay(d); }
  };
  std::unique_ptr<Display, CloseDisplay> display_;
  yoltest::TempTree tree_{"yolshow"};
  std::unique_ptr<Child> child_;  // ended before the tree goes
};

// The patcher opens in its window, titled with its name, at the place and size the file gives,
// locked, its boxes and cords drawn; the program stays open.
TEST_F(ProgramDisplay, AFileOpensInItsWindowAsTheUserSeesIt) {
  start("yolshow.yolpat");
  const Window w = wait_for_window("yolshow");
  ASSERT_NE(w, 0u) << "no window titled yolshow; the program wrote:\n" << child_->output();
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(d(), w, &a));
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(d(), w, DefaultRootWindow(d()), 0, 0, &x, &y, &child);
  EXPECT_EQ(juce::Rectangle<int>(x, y, a.width, a.height), juce::Rectangle<int>(120, 110, 320, 180));
  const juce::Image image = settled_pixels(w);
  ASSERT_TRUE(image.isValid()) << "the window's pixels never settled; the program wrote:\n"
                               << child_->output();
  EXPECT_TRUE(yoltest::matches_reference(image, "program_window.png", 8)) << child_->output();
  // Locked: the first box's inlet mark (the box at 20, 20 under the 24-pixel menu bar) has the
  // patcher's locked inlet colour, 0.45 grey, not the unlocked 0.33.
  const juce::Colour mark = image.getPixelAt(28, 45);
  EXPECT_NEAR(mark.getRed(), 115, 2) << mark.toDisplayString(false);
  EXPECT_EQ(mark.getRed(), mark.getBlue());
  EXPECT_TRUE(child_->running()) << "a program with a display stays open";
}

// With the option "Console at Start-up" on (as it is by default), the console opens with the program;
// the document's window opens as well.
TEST_F(ProgramDisplay, TheConsoleOpensAtStartUp) {
  start("yolshow.yolpat");
  ASSERT_NE(wait_for_window("yolshow"), 0u) << child_->output();
  EXPECT_NE(wait_for_window("Yol"), 0u) << "no console window; the program wrote:\n" << child_->output();
}

// Closing the window of the last document (the close box: the window manager's delete request)
// takes the window off the screen; the program runs on, as a program with a display does.
TEST_F(ProgramDisplay, ClosingTheLastWindowLeavesTheProgramRunning) {
  start("yolshow.yolpat");
  const Window w = wait_for_window("yolshow");
  ASSERT_NE(w, 0u) << "no window titled yolshow; the program wrote:\n" << child_->output();
  ASSERT_TRUE(settled_pixels(w).isValid()) << child_->output();

  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d(), w, False, NoEventMask, &e);
  XFlush(d());

  bool gone = false;
  for (const auto until = Clock::now() + kStepDeadline; Clock::now() < until && !gone && child_->running();
       std::this_thread::sleep_for(kPoll))
    gone = find_window(d(), DefaultRootWindow(d()), "yolshow") == 0;
  EXPECT_TRUE(gone) << child_->output();
  std::this_thread::sleep_for(500ms);  // time to quit, were it to
  EXPECT_TRUE(child_->running()) << "the program ended with its last window; it wrote:\n" << child_->output();
}

}  // namespace
