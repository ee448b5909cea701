// Bundles on this platform, the bundle helpers and the plug-in library locator.
//
// A bundle is a folder: the program's own (yolapp.app, whose executable is Contents/MacOS/yolapp),
// a plug-in bundle (name.ylo/Contents/MacOS/name), or a framework (Name.framework, whose executable
// is libName.so.1). A bundle reference names such a folder and, once its executable is loaded,
// holds the loaded shared object. Every reference returned by these calls belongs to the caller,
// who releases it with bundle_release.
#ifndef YOL_EXT_BUNDLE_H
#define YOL_EXT_BUNDLE_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

typedef struct _yolbundle *t_bundleref;

// Result codes of the bundle calls.
enum {
  BUNDLE_ERR_PARAM = -50,     // a required argument is missing
  BUNDLE_ERR_FNF = -43,       // a folder that the call needs is missing
  BUNDLE_ERR_UNKNOWN = -4960  // the bundle is missing or its executable does not load
};

// Path buffers of these calls hold 512 bytes.
#define BUNDLE_PATH_MAX 512

// ---- Bundle references --------------------------------------------------------------------------

// A reference for the folder at path; none when no folder lies there. The executable is not loaded.
t_bundleref bundle_create(const char *path);
void bundle_release(t_bundleref b);         // unloads the executable if loaded
const char *bundle_getpath(t_bundleref b);  // the folder, without a trailing separator
// The bundle's executable file: Contents/MacOS/<stem>, else lib<stem>.so.1, lib<stem>.so or <stem>
// inside the folder (stem: the folder's name without its suffix). Null when none exists.
const char *bundle_getexecutablepath(t_bundleref b);
// Loads the executable (dlopen, RTLD_NOW | RTLD_LOCAL). 0 on success (also when loaded already).
t_yol_err bundle_loadexecutable(t_bundleref b);
void bundle_unloadexecutable(t_bundleref b);
t_atom_long bundle_isloaded(t_bundleref b);
void *bundle_gethandle(t_bundleref b);  // the dlopen handle, null when not loaded
// An exported function of the loaded executable by name; null when not loaded or not there.
void *bundle_getfunctionpointer(t_bundleref b, const char *name);

// The program's bundle (the folder that holds the running executable's Contents folder); none
// when the program does not run from a bundle. A new reference for each call.
t_bundleref bundle_getmain(void);
// The main bundle's Frameworks and Resources folders into a buffer of BUNDLE_PATH_MAX bytes;
// 0 when there is no main bundle.
t_atom_long bundle_getprivateframeworkspath(char *buf);
t_atom_long bundle_getresourcespath(char *buf);

// ---- Bundle helpers -----------------------------------------------------------------------------

// Loads the framework named frameworkname (for instance "Name.framework") from the system's
// Frameworks folder. 0 and the loaded bundle in *bundlePtr, or a nonzero code and *bundlePtr null.
t_atom_long LoadFrameworkBundle(const char *frameworkname, t_bundleref *bundlePtr);
// The bundle whose executable holds code, or none.
t_bundleref GetCurrentlyExecutingBundleOfFunction(const void *code);
// The bundle of the code that holds this function: the program's bundle.
t_bundleref GetCurrentlyExecutingBundle(void);

// ---- Plug-in library locator --------------------------------------------------------------------

// Reads the first line of the location file into buf (BUNDLE_PATH_MAX bytes). 1 and the folder
// named there, or 0 and an empty string when the file cannot be opened.
t_atom_long pluginlib_getlocation(char *buf);
// The bundle of that name in the folder of the location file or the default support folder.
t_bundleref pluginlib_find(const char *name);

YOL_END_C

#endif
