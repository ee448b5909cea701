// Web and reference-page messages: a URL to the user's browser, an HTML page from the search path
// to the desktop's viewer, and the URL-encoding rules.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "shell/yolapp_modules.h"
#include "yol/ext_atom.h"
#include "yol/ext_locate.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_strings.h"
#include "yol/ext_yolweb.h"

extern char **environ;

namespace {

t_yolweb_launcher s_launcher = yolweb_desktopopen;

// The toolkit and the desktop give no error code of their own: a failed launch is -1.
void launch(const char *target) {
  if (s_launcher(target) != 0) error("Yol could not launch URL. err = %d", -1);
}

char *put_escape(char *d, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  *d++ = '%';
  *d++ = kHex[c >> 4];
  *d++ = kHex[c & 15];
  return d;
}

}  // namespace

YOL_BEGIN_C

t_atom_long URLUtils_IsDelimiterChar(unsigned char c) { return c == '#' || c == '<' || c == '>'; }

t_atom_long URLUtils_IsUnsafeChar(unsigned char c) { return c && std::strchr("%()[\\]^{|}~", c) != nullptr; }

t_atom_long URLUtils_IsEncodableChar(unsigned char c) {
  return c < 32 || c > 126 || c == ' ' || URLUtils_IsDelimiterChar(c) || URLUtils_IsUnsafeChar(c);
}

short yol_urlencode(const char *source, char *destination) {
  if (!source || !destination) return -1;
  char *d = destination;
  for (const unsigned char *s = reinterpret_cast<const unsigned char *>(source); *s; ++s)
    if (URLUtils_IsEncodableChar(*s))
      d = put_escape(d, *s);
    else
      *d++ = static_cast<char>(*s);
  *d = 0;
  return 0;
}

// No Internet configuration service names a browser for "file" URLs here, so "/" always takes
// the escape of "/" itself.
short yol_localpath2url(const char *path, char *url) {
  if (!path || !url) return -1;
  std::strcpy(url, "file:///");
  char *d = url + std::strlen(url);
  for (const unsigned char *s = reinterpret_cast<const unsigned char *>(path); *s; ++s) {
    if (*s == ':')
      *d++ = '/';
    else if (*s == '/' || URLUtils_IsEncodableChar(*s))
      d = put_escape(d, *s);
    else
      *d++ = static_cast<char>(*s);
  }
  *d = 0;
  return 0;
}

// xdg-open gets the text as its one argument: no shell sees it, and a document is never run as a
// program. The child is reaped in the background, since a browser may keep it waiting.
t_atom_long yolweb_desktopopen(const char *target) {
  if (!target) return -1;
  char *argv[] = {const_cast<char *>("xdg-open"), const_cast<char *>(target), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
#ifdef POSIX_SPAWN_SETSID
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // the terminal's signals stay with us
#endif
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "xdg-open", nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return -1;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

void yolweb_setlauncher(t_yolweb_launcher fn) { s_launcher = fn ? fn : yolweb_desktopopen; }

void yol_dolaunch_browser(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) return;
  launch(atom_getsym(argv)->s_name);
}

void yol_dohtml_ref(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) return;
  const char *page = atom_getsym(argv)->s_name;
  char name[YOL_PATH_CHARS];
  snprintf_zero(name, sizeof name, "%s.html", page);
  short path = 0;
  t_fourcc type = 0;
  char full[YOL_PATH_CHARS];
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || path_topathname(path, name, full) != 0) {
    error("Yol could not locate %s.html", page);
    error("Please make sure that the html object ");
    error("reference is in the Yol search path.");
    return;
  }
  t_fsref ref;
  if (path_tofsref(path, name, &ref) != 0) {
    error("Yol could not launch URL. err = %d", -1);
    return;
  }
  launch(ref.fs_path);
}

void *yol_launch_browser(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  defer_medium(x, yol_method(yol_dolaunch_browser), s, static_cast<short>(argc), argv);
  return nullptr;
}

void *yol_html_ref(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  defer_medium(x, yol_method(yol_dohtml_ref), s, static_cast<short>(argc), argv);
  return nullptr;
}

YOL_END_C
