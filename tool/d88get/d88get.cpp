#include "d88get.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "d88_filesystem.h"
#include "d88reader/d88_reader.h"
#include "fs_words.h"
#include "host_name.h"
#include "image_input.h"
#include "output_folder.h"
#include "output_reader.h"
#include "text_format.h"
#include "translator.h"
#include "words.h"

namespace d88 {

namespace {

constexpr char kUsage[] =
    N_("Usage: %s [--image N] [-d FOLDER] [--force] IMAGE [NAME...]\n");

constexpr char kHelp[] = N_(
    "Writes the files of the disk's own file system (Hu-BASIC, disk BASIC,\n"
    "F-BASIC, FAT12 or CP/M) in IMAGE into FOLDER: the files NAME, or all\n"
    "of them. A NAME is the name d88ls lists, folders and all (DIR/A.TXT);\n"
    "a name that differs only in case is found too, where only one file has\n"
    "it; a folder's name gets everything in it. A name that is no safe file\n"
    "name here is changed, and the change is said. Each file is written\n"
    "whole or not at all, and nothing is written outside FOLDER.\n"
    "IMAGE may be a zip, LHA, 7z or gzip file holding one D88 image; with\n"
    "several, name one as ARCHIVE:ENTRY, as d88ls lists it.\n"
    "\n"
    "  --image N   read disk image N of the file (from 0; default 0)\n"
    "  -d FOLDER   write into FOLDER, made if missing (default: the current\n"
    "              folder)\n"
    "  --force     replace files that are there already\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: the arguments after it are IMAGE and\n"
    "              NAMEs even if they start with '-'\n");

// One line on standard error.
void Say(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "d88get: %s\n", message.c_str());
}

int Fail(const std::string& message) {
  Say(message);
  return 1;
}

// True when `folder` (an index of Files()) holds `file`, at any depth.
bool Inside(const std::vector<DiskFile>& files, size_t file, size_t folder) {
  // The chain of parents is as deep as the folders, at most the list.
  int32_t at = files[file].parent;
  for (size_t steps = 0; at >= 0 && steps < files.size(); ++steps) {
    if (static_cast<size_t>(at) == folder) return true;
    at = files[static_cast<size_t>(at)].parent;
  }
  return false;
}

// The file `name` asks for: one whose name is `name`, or else the one
// whose name is `name` in other case. -1 when none is, -2 when several.
int32_t Find(const std::vector<DiskFile>& files, const std::string& name,
             std::string& several) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].name == name) return static_cast<int32_t>(i);
  }
  const std::string folded = FoldCase(name);
  int32_t found = -1;
  for (size_t i = 0; i < files.size(); ++i) {
    if (FoldCase(files[i].name) != folded) continue;
    if (found >= 0) {
      several = files[static_cast<size_t>(found)].name + ", " + files[i].name;
      return -2;
    }
    found = static_cast<int32_t>(i);
  }
  return found;
}

// What a failed write says, of the path `shown`.
std::string WriteFailure(const Words& words, const FolderWriteResult& result,
                         const std::string& shown,
                         const std::string& folderShown) {
  const char* reason = std::strerror(result.error);
  switch (result.step) {
    case FolderWriteStep::kFolder:
      if (result.error == ELOOP) {
        return Format(words.Tr("%s is a symbolic link: nothing is written "
                               "through it"),
                      folderShown.c_str());
      }
      if (result.error == ENOTDIR) {
        return Format(words.Tr("%s is in the way: it is not a folder"),
                      folderShown.c_str());
      }
      return Format(words.Tr("cannot make the folder %s: %s"),
                    folderShown.c_str(), reason);
    case FolderWriteStep::kTarget:
      if (result.error == EEXIST) {
        return Format(words.Tr("%s is there already: it is not replaced "
                               "(--force replaces it)"),
                      shown.c_str());
      }
      return Format(words.Tr("%s is a symbolic link, a folder or a device: "
                             "it is not replaced"),
                    shown.c_str());
    case FolderWriteStep::kSyncFolder:
      return Format(words.Tr("%s is written, but whether its name is on the "
                             "disk is not known: %s"),
                    shown.c_str(), reason);
    default:
      return Format(words.Tr("cannot write %s: %s"), shown.c_str(), reason);
  }
}

}  // namespace

int RunD88Get(int argc, char* argv[]) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88get";
  const Words words = Words::Local();
  const char* imageArgument = nullptr;
  const char* destination = nullptr;
  std::vector<std::string> names;
  int32_t imageIndex = 0;
  bool force = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(Format(words.Tr(kUsage), "d88get").c_str(), stdout);
      std::fputs(words.Tr(kHelp), stdout);
      return StatusAfterOutput(0);
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("d88get %s\n", D88CUT_VERSION);
      return StatusAfterOutput(0);
    } else if (options && std::strcmp(arg, "--force") == 0) {
      force = true;
    } else if (options && std::strcmp(arg, "--image") == 0) {
      // A number from 0 to 999: more images than that fit in no file.
      const char* number = i + 1 < argc ? argv[i + 1] : "";
      const size_t length = std::strlen(number);
      if (length == 0 || length > 3 ||
          std::strspn(number, "0123456789") != length) {
        return Fail(
            words.Tr("--image needs an image number, from 0 (see "
                     "d88get --help)"));
      }
      imageIndex = static_cast<int32_t>(std::strtol(number, nullptr, 10));
      ++i;
    } else if (options && std::strcmp(arg, "-d") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        return Fail(
            words.Tr("-d needs the name of the folder to write into "
                     "(see d88get --help)"));
      }
      destination = argv[++i];
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      return Fail(
          Format(words.Tr("unknown option %s (see d88get --help)"), arg));
    } else if (imageArgument == nullptr) {
      imageArgument = arg;
    } else {
      names.emplace_back(arg);
    }
  }
  if (imageArgument == nullptr) {
    std::fputs(Format(words.Tr(kUsage), program).c_str(), stderr);
    return 1;
  }

  // The image is read once, whole; the reader and the file system walk
  // these bytes and no others. A pipe or a device is refused unread. An
  // archive gives the D88 image inside it.
  ImageInput input;
  std::string message;
  if (!ReadImageFile(words, imageArgument, input, message) ||
      !UnpackImage(words, input, message)) {
    return Fail(message);
  }
  const char* image = input.shown.c_str();
  static D88Reader reader;
  reader.OpenMemory(input.bytes.data(), input.bytes.size());
  const int32_t count = reader.GetImageCount();
  if (count == 0) {
    return Fail(Format(words.Tr("%s holds no complete disk image"), image));
  }
  if (imageIndex >= count) {
    return Fail(
        Format(words.TrN("%s has no image %d: it holds %d image",
                         "%s has no image %d: it holds %d images", count),
               image, static_cast<int>(imageIndex), static_cast<int>(count)));
  }
  if (!reader.SelectImage(imageIndex)) {
    return Fail(Format(words.Tr("image %d of %s cannot be read"),
                       static_cast<int>(imageIndex), image));
  }
  DiskFileSystem disk(reader);
  const FileSystemKind kind = disk.Kind();
  if (kind == FileSystemKind::kNone) {
    return Fail(Format(words.Tr("image %d of %s holds no file system d88get "
                                "reads"),
                       static_cast<int>(imageIndex), image));
  }
  const std::vector<DiskFile>& files = disk.Files();

  // Every name is found before anything is written: a name mistyped
  // writes nothing.
  std::vector<bool> chosen(files.size(), names.empty());
  for (const std::string& name : names) {
    std::string several;
    const int32_t found = Find(files, name, several);
    if (found == -2) {
      return Fail(Format(words.Tr("%s could be any of %s: give the name as "
                                  "d88ls lists it"),
                         name.c_str(), several.c_str()));
    }
    if (found < 0) {
      return Fail(Format(words.Tr("image %d of %s holds no file %s"),
                         static_cast<int>(imageIndex), image, name.c_str()));
    }
    chosen[static_cast<size_t>(found)] = true;
    // A folder brings everything in it.
    if (files[static_cast<size_t>(found)].isFolder) {
      for (size_t i = 0; i < files.size(); ++i) {
        if (Inside(files, i, static_cast<size_t>(found))) chosen[i] = true;
      }
    }
  }

  int status = 0;
  // A damaged directory may hide files past the damage: getting "all the
  // files" is then not known to be all of them.
  for (const FileDamage& damage : disk.Info().directoryDamage) {
    Say(Format(words.Tr("the directory is damaged, and files past the "
                        "damage may be missing: %s"),
               DamageText(words, damage, kind).c_str()));
    if (names.empty()) status = 1;
  }
  if (files.empty()) {
    std::printf(
        "%s\n",
        Format(words.Tr("image %d of %s: its %s file system holds no "
                        "files"),
               static_cast<int>(imageIndex), image, FileSystemKindWord(kind))
            .c_str());
    return StatusAfterOutput(status);
  }

  OutputFolder folder;
  const std::string base =
      destination != nullptr ? std::string(destination) : std::string(".");
  const int opened = folder.Open(base.c_str());
  if (opened != 0) {
    return Fail(Format(words.Tr("cannot write into the folder %s: %s"),
                       base.c_str(), std::strerror(opened)));
  }
  // Paths are shown as the user would type them: inside -d's folder, or
  // as they are in the current one.
  const auto shownPath = [destination](const std::vector<std::string>& parts,
                                       size_t count) {
    std::string path = destination != nullptr ? destination : "";
    if (!path.empty() && path.back() != '/') path += '/';
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
      if (i > 0) path += '/';
      path += parts[i];
    }
    return path;
  };

  // Names written in this run, in one case: two disk names that the safe
  // names (or a host that ignores case) make one are not written over each
  // other, whatever --force says.
  std::set<std::string> written;
  // Folders that could not be made: what they hold is not written, and
  // not said again.
  std::vector<bool> failed(files.size(), false);
  std::vector<uint8_t> contents;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!chosen[i]) continue;
    const DiskFile& file = files[i];
    if (file.parent >= 0 && failed[static_cast<size_t>(file.parent)]) {
      failed[i] = true;
      continue;
    }
    const std::vector<std::string> parts = HostPath(file.name);
    const std::string hostName = JoinPath(parts);
    const std::string shown = shownPath(parts, parts.size());
    if (file.isFolder && !file.damage.Damaged()) {
      const FolderWriteResult made = folder.MakeFolders(parts);
      if (!made.ok) {
        Say(WriteFailure(words, made, shown,
                         shownPath(parts, made.partsDone + 1)));
        failed[i] = true;
        status = 1;
      }
      continue;
    }
    const FileDamage damage =
        file.damage.Damaged() ? file.damage : disk.ReadFile(i, contents);
    if (damage.Damaged()) {
      Say(Format(words.Tr("%s is damaged, and is not written: %s"),
                 file.name.c_str(), DamageText(words, damage, kind).c_str()));
      status = 1;
      continue;
    }
    if (!written.insert(FoldCase(hostName)).second) {
      Say(Format(words.Tr("%s is not written: as a file here it would be %s, "
                          "which another file of the disk has become"),
                 file.name.c_str(), shown.c_str()));
      status = 1;
      continue;
    }
    const FolderWriteResult result =
        folder.WriteFile(parts, contents.data(), contents.size(), force);
    if (!result.ok) {
      Say(WriteFailure(words, result, shown,
                       shownPath(parts, result.partsDone + 1)));
      status = 1;
      continue;
    }
    if (hostName == file.name) {
      std::printf(
          "%s\n",
          Format(words.Tr("getting ... %s"), file.name.c_str()).c_str());
    } else {
      // TRANSLATORS: the first name is the disk's, the second the safe
      // file name it is written as.
      std::printf("%s\n", Format(words.Tr("getting ... %s as %s (the name "
                                          "is made safe as a file name)"),
                                 file.name.c_str(), hostName.c_str())
                              .c_str());
    }
    // A reader that has gone wanted no more: the files not yet written
    // stay unwritten, as where SIGPIPE ends the program at this flush.
    if (FlushFindsOutputReaderGone()) return 1;
  }
  return StatusAfterOutput(status);
}

}  // namespace d88
