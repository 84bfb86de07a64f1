// Writing a file the way a careful command-line tool does, for the saved pictures:
// - the path is followed one name at a time, each from the folder reached so far, so that
//   nothing can be switched under the write once it is found. A symbolic link is written
//   through, to the file it names (which is made if it is not there), and the link stays as
//   it is; but, as the kernel's protected-symlinks rule has it, in a sticky folder that
//   everyone may write (a shared temporary folder) only a link owned by the user or by the
//   folder's owner is followed: another's is refused, naming the link, and what it points
//   to is left alone;
// - a file the user may not write is refused and left as it was;
// - a new file gets the usual mode, 0666 less the umask;
// - an existing file keeps its mode, its owner and its group: the new contents go to a new
//   file in the same folder, made without a name (O_TMPFILE) where the file system allows
//   it, given the file's mode and owner, written, flushed to the disk, and only then given a
//   short hidden name and renamed over the file. A failed write, or SIGINT or SIGTERM at any
//   moment of it, leaves the old file whole (or the new one complete) and no temporary
//   file; SIGKILL can leave the temporary name only between the naming and the rename. The
//   temporary name is short, so any name the file system accepts can be written;
// - where that cannot keep the file as it was (the user may write the file but not its
//   folder, the file belongs to someone else and the user is not root, or it has other
//   hard links), the file is written in place: the new contents, complete in memory, are
//   copied over the old ones only after the disk space is reserved and the file-size limit
//   checked, so that a full disk or a limit refuses the write with the old contents as they
//   were. SIGINT or SIGTERM during the copy completes it before the program ends. What
//   stays possible there is what no in-place write can avoid: SIGKILL, a crash of the
//   machine or an I/O error in the middle of the copy leaves the file part new and part old
//   (new contents, then the old ones' remainder, or the new ones cut short);
// - something that is not a regular file (a device, a pipe) is written as it is; a link of
//   /proc (as /dev/stdout leads to) is opened as the kernel follows it, and a regular file
//   reached so is written in place;
// - a file-size limit (ulimit -f) fails the write as a full disk does, with "File too
//   large": the signal that would end the program there is ignored while the file is written.
// Errors are one line for a person, the system's reason ("Permission denied").
#pragma once

#include <string>

namespace canvas_detail {

// Whether writing path would be allowed now: the file reached through links is writable,
// or it does not exist and its folder is; a link that would not be followed is an error
// too. Changes nothing.
bool mayWriteFile(const std::string& path, std::string& error);

// Replaces the contents of the file at path by bytes, as described above.
bool writeFile(const std::string& path, const std::string& bytes, std::string& error);

// Writes bytes to a new file in the working folder, named stem + extension, or else
// stem-2 + extension, stem-3 + extension and so on: the first of those names that nothing
// has, not even a symbolic link (the file is made exclusively, never through a link, and
// appears complete). Sets name to the name used.
bool writeNewFile(const std::string& stem, const std::string& extension, const std::string& bytes,
                  std::string& name, std::string& error);

}  // namespace canvas_detail
