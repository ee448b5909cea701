// The environment of the program run as a child process by a test or a benchmark: this process's
// own with the program's preferences, data and temporary folders set to the ones given (never the
// user's). `display` null keeps DISPLAY as it is, an empty text leaves it out (no display), any
// other text sets it.
#ifndef YOL_TESTSUPPORT_PROGRAM_ENV_H
#define YOL_TESTSUPPORT_PROGRAM_ENV_H

#include <string>
#include <vector>

extern char **environ;

namespace yoltest {

inline std::vector<std::string> program_environment(const std::string &config, const std::string &data,
                                                    const std::string &tmp, const char *display) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    const std::string v = *e;
    if ((display && v.rfind("DISPLAY=", 0) == 0) || v.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
        v.rfind("XDG_DATA_HOME=", 0) == 0 || v.rfind("TMPDIR=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("XDG_CONFIG_HOME=" + config);
  env.push_back("XDG_DATA_HOME=" + data);
  env.push_back("TMPDIR=" + tmp);
  if (display && *display) env.push_back(std::string("DISPLAY=") + display);
  return env;
}

}  // namespace yoltest

#endif
