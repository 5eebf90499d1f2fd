// Where a name finally leads, the symbolic links in it followed by the kit
// itself (a dangling link names the file it will make), as the kernel
// follows them with its protection of shared folders on, whatever the
// machine's own setting: a link in a sticky, world-writable folder (/tmp)
// is followed only when it belongs to whoever follows it or to the folder's
// owner. Anybody may plant a link there; followed, it would have the kit
// replace a file its planter could not touch.
//
// The walk goes folder by folder through descriptors, never by the name
// again: each part is looked at (its link not followed) in the folder held
// open, and a folder is entered only when what is opened is what was
// looked at. The caller gets the last folder held and what its entry was
// when judged, and works relative to that folder, so that nobody who
// changes a name meanwhile can move the work somewhere else.
#pragma once

#include <sys/stat.h>

#include <string>

#include "kit/files/held_descriptor.h"

namespace velqua {

struct LinkTarget {
  std::string path;         // the name, its links followed; empty on failure, errno set
  bool changed = false;     // failed: a part was replaced between its look and its opening
  bool descriptor = false;  // a /proc/PID/fd/N name: written through as it stands
  int ownDescriptor = -1;   // N, when the PID is ours
  HeldDescriptor folder;    // the folder the last part stands in (O_PATH)
  std::string leaf;         // the last part's name in that folder
  bool exists = false;      // whether something stood there when judged
  struct stat status {};    // what stood there, a link not followed
};

LinkTarget FollowLinks(const std::string& name);

// A folder held for work relative to it: O_PATH, no link followed at its
// last part unless FOLLOW. -1 on failure, errno set.
int OpenFolder(int at, const std::string& name, bool follow = false);

// Whether two looks saw the same file (device and inode, and its kind).
bool SameFile(const struct stat& a, const struct stat& b);

// The whole text of the link NAME in FOLDER, however long, whatever size
// lstat gives it (links under /proc report 0). Empty on failure, errno set;
// ENOENT for an empty text.
std::string ReadLinkText(int folder, const std::string& name, off_t reportedSize);

// The folder part of a path ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string LeafOf(const std::string& path);

}  // namespace velqua
