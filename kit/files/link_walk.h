// Where a name finally leads, the symbolic links in it followed by the kit
// itself (a dangling link names the file it will make), as the kernel
// follows them with its protection of shared folders on, whatever the
// machine's own setting: a link in a sticky, world-writable folder (/tmp)
// is followed only when it belongs to whoever follows it or to the folder's
// owner. Anybody may plant a link there; followed, it would have the kit
// replace a file its planter could not touch.
#pragma once

#include <string>

namespace velqua {

struct LinkTarget {
  std::string path;         // empty on failure, errno set
  bool descriptor = false;  // a /proc/PID/fd/N name: written through as it stands
  int ownDescriptor = -1;   // N, when the PID is ours
};

LinkTarget FollowLinks(const std::string& name);

// The folder part of a path ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string LeafOf(const std::string& path);

}  // namespace velqua
