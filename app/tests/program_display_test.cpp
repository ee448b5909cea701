// The program as a user sees it: run as a child process on the test command's display with a
// fixture patcher, its window is found by its title, its pixels are read from the X server once two
// reads in a row agree (with no window manager the server holds exactly what the toolkit painted)
// and compared with a reference image. Without a display the test skips.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "display_support.h"
#include "reference_image.h"
#include "temp_tree.h"

// Last: the X headers define words (None, Status ...) that the others use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char **environ;

namespace {

using namespace std::chrono_literals;

// The program on the file, on this display, its output into a file of the folder.
class Child {
 public:
  Child(const std::string &file, const std::string &cwd) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("XDG_DATA_HOME=", 0) == 0 || v.rfind("TMPDIR=", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("TMPDIR=" + cwd);
    env.push_back(std::string("XDG_CONFIG_HOME=") + YOL_TEST_HOME + "/config");
    env.push_back(std::string("XDG_DATA_HOME=") + YOL_TEST_HOME + "/data");
    std::vector<char *> envp;
    for (std::string &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = YOL_PROGRAM;
    std::vector<char *> argv{program.data(), const_cast<char *>(file.c_str()), nullptr};
    const std::string log = cwd + "/output.txt";
    pid_ = fork();
    if (pid_ == 0) {
      if (FILE *f = std::freopen(log.c_str(), "w", stdout)) dup2(fileno(f), 2);
      if (chdir(cwd.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Child() { end(); }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  bool running() {
    if (pid_ <= 0) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  // Asked to end, then ended: its status, or -1 when it had to be killed.
  int end() {
    if (pid_ <= 0) return 0;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
      }
      std::this_thread::sleep_for(100ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// The window's title as the toolkit sets it (WM_NAME, in whatever encoding: compared as bytes).
std::string title_of(Display *d, Window w) {
  XTextProperty p{};
  if (!XGetWMName(d, w, &p) || !p.value) return "";
  std::string t(reinterpret_cast<const char *>(p.value), p.nitems);
  XFree(p.value);
  return t;
}

// The mapped window with that title, searched from the root down, or 0.
Window find_window(Display *d, Window under, const std::string &title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a{};
    if (title_of(d, children[i]) == title && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
      found = children[i];
    if (!found) found = find_window(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// The window's pixels as the server holds them (opaque), or an invalid image.
juce::Image read_window(Display *d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0) return {};
  XImage *xi = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                         ZPixmap);
  if (!xi) return {};
  juce::Image image(juce::Image::RGB, a.width, a.height, false);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(xi, x, y);
      image.setPixelAt(x, y,
                       juce::Colour(static_cast<juce::uint8>((p & xi->red_mask) >> 16),
                                    static_cast<juce::uint8>((p & xi->green_mask) >> 8),
                                    static_cast<juce::uint8>(p & xi->blue_mask)));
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

std::string read_text(const std::string &path) {
  juce::File f(path);
  return f.existsAsFile() ? f.loadFileAsString().toStdString() : "";
}

// The fixture patcher opens in its window, titled with its name, locked, at the size the file
// gives, its boxes and cords drawn as a box and a cord are drawn.
TEST(ProgramDisplay, AFileOpensInItsWindowAsTheUserSeesIt) {
  if (!texttest::prepare_display()) GTEST_SKIP() << "needs a display";
  texttest::ignore_x_errors();
  std::unique_ptr<Display, int (*)(Display *)> connection(XOpenDisplay(nullptr), XCloseDisplay);
  Display *d = connection.get();
  ASSERT_NE(d, nullptr);
  yoltest::TempTree tree("yolshow");
  const std::string file = tree.file("yolshow.yolpat", read_text(std::string(YOL_APP_TESTDATA) + "/yolshow.yolpat"));
  Child child(file, tree.at());

  Window w = 0;
  juce::Image last, image;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline && child.running()) {
    std::this_thread::sleep_for(200ms);
    if (!w) w = find_window(d, DefaultRootWindow(d), "yolshow");
    if (!w) continue;
    juce::Image now = read_window(d, w);
    if (same(now, last)) {
      image = now;
      break;
    }
    last = now;
  }
  const std::string output = read_text(tree.at("output.txt"));
  ASSERT_NE(w, 0u) << "no window titled yolshow; the program wrote:\n" << output;
  ASSERT_TRUE(image.isValid()) << "the window's pixels never settled";
  EXPECT_EQ(image.getWidth(), 320);
  EXPECT_TRUE(yoltest::matches_reference(image, "program_window.png", 8)) << output;
  EXPECT_TRUE(child.running()) << "a program with a display stays open";
}

}  // namespace
