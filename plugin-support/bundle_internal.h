// Program-private side of the bundle calls: where the fixed system folders and the program's
// bundle are taken from. Tests point them at temporary folders.
#ifndef YOL_BUNDLE_INTERNAL_H
#define YOL_BUNDLE_INTERNAL_H

#include "yol/ext_bundle.h"

YOL_BEGIN_C

// A folder that stands for the file system's root in the fixed paths of these calls
// ("/Library/Frameworks", "/Library/CFMSupport/...", "/Hv9PlugInLibraryLocation.txt" and the
// default support folder). Null or "" restores the real root. The text is copied.
void bundle_setsystemroot(const char *root);
// The system path for a fixed absolute path ("/Library/Frameworks" ...), under the root above.
// Into buf (BUNDLE_PATH_MAX bytes); 0 when it does not fit.
t_atom_long bundle_systempath(const char *fixedpath, char *buf);

// The program's bundle folder; null restores the default (the bundle that holds the running
// executable). "" means the program runs from no bundle.
void bundle_setmainpath(const char *path);

// The bundle folder of an executable's path: the path cut just before the first path component
// "Contents", without the separator in front of it. 0 when the path has no such component or the
// result does not fit in BUNDLE_PATH_MAX bytes.
t_atom_long bundle_folderofexecutable(const char *path, char *buf);

YOL_END_C

#endif
