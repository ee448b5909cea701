// A user's preferences folder for one test: XDG_CONFIG_HOME points into a fresh temporary tree while
// it lives (the earlier value comes back at the end), so the application's preferences folder is
// "<tree>/config/yolapp Folder".
//
//   yoltest::PrefsHome home;
//   home.write("yolboxcolors.txt", "yol boxcolor 1 0 0 0 0;\r");
//   boxcolor_init();
//   EXPECT_EQ(home.read("yolboxcolors.txt"), ...);
#ifndef YOL_TESTSUPPORT_PREFS_HOME_H
#define YOL_TESTSUPPORT_PREFS_HOME_H

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "temp_tree.h"

namespace yoltest {

class PrefsHome {
 public:
  PrefsHome() : tree_("yolprefs") {
    if (const char *old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    config_ = tree_.dir("config");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  ~PrefsHome() {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  PrefsHome(const PrefsHome &) = delete;
  PrefsHome &operator=(const PrefsHome &) = delete;

  const std::string &config() const { return config_; }
  // The application's preferences folder, made when asked for.
  std::string folder() const {
    std::string f = config_ + "/yolapp Folder";
    mkdir(f.c_str(), 0755);
    return f;
  }
  std::string file(const std::string &name) const { return folder() + "/" + name; }
  void write(const std::string &name, const std::string &bytes) const {
    if (FILE *f = std::fopen(file(name).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  std::string read(const std::string &name) const {
    std::string out;
    if (FILE *f = std::fopen(file(name).c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      std::fclose(f);
    }
    return out;
  }
  bool exists(const std::string &name) const {
    struct stat st;
    return stat(file(name).c_str(), &st) == 0;
  }
  // The names in the preferences folder.
  std::set<std::string> names() const {
    std::set<std::string> out;
    if (DIR *d = opendir(folder().c_str())) {
      while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
      closedir(d);
    }
    return out;
  }

 private:
  TempTree tree_;
  std::optional<std::string> saved_;
  std::string config_;
};

}  // namespace yoltest

#endif
