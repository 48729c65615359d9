// FollowLinks (POSIX): the file a path finally names, through a chain of
// symbolic links, relative or absolute, so that the file is replaced and
// the links stay links, as writing through them would have done. Header
// only, without allocation, so that d88cut's cut step, which needs the C
// library alone, follows links the same way as safe_write does.
#ifndef D88CUT_SAFE_WRITE_FOLLOW_LINKS_H_
#define D88CUT_SAFE_WRITE_FOLLOW_LINKS_H_

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace d88 {

// Links followed before giving up, as many as Linux itself follows.
inline constexpr int kMaxLinks = 40;
// The longest path followed, with its terminating zero: Linux's PATH_MAX.
inline constexpr size_t kFollowedPathSize = 4096;

// Follows the path in `path` until it names something that is not a link,
// or nothing; `path` then holds that name. `exists` tells which; `info`
// describes it then. A relative link is read from the folder that holds
// it. 0, or an errno value: lstat's or readlink's (but ENOENT, which is
// nothing there yet), ENOENT for an empty link, ENAMETOOLONG for a name
// that does not fit in `path`, ELOOP past kMaxLinks links.
template <size_t kSize>
int FollowLinks(char (&path)[kSize], struct stat& info, bool& exists) {
  exists = false;
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (lstat(path, &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      return 0;
    }
    char link[kSize];
    const ssize_t length = readlink(path, link, sizeof link);
    if (length < 0) return errno;
    if (length == 0) return ENOENT;
    size_t folder = 0;
    if (link[0] != '/') {
      for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '/') folder = i + 1;
      }
    }
    const auto size = static_cast<size_t>(length);
    if (folder + size >= kSize) return ENAMETOOLONG;
    std::memcpy(path + folder, link, size);
    path[folder + size] = '\0';
  }
  return ELOOP;
}

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_FOLLOW_LINKS_H_
