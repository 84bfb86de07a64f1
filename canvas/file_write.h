// Writing a file the way a careful command-line tool does, for the saved pictures:
// - a symbolic link is written through, to the file it names (which is made if it is not
//   there); the link stays as it is;
// - a file the user may not write is refused and left as it was;
// - a new file gets the usual mode, 0666 less the umask;
// - an existing file keeps its mode, its owner and its group: the new contents go to a
//   temporary file beside it that is given the file's mode and owner and then renamed over
//   it, so that a failed write leaves the old file whole and no partial or temporary file;
// - where that cannot keep the file as it was (the user may write the file but not its
//   folder, the file belongs to someone else and the user is not root, or it has other
//   hard links), the file is written in place: its space is reserved first, so a disk or
//   size limit refuses the write before anything is changed. Only an error in the middle
//   of writing (an I/O error) can then leave the file part written;
// - something that is not a regular file (a device, a pipe) is written as it is;
// - a file-size limit (ulimit -f) fails the write as a full disk does, with "File too
//   large": the signal that would end the program there is ignored while the file is written.
// Errors are one line for a person, the system's reason ("Permission denied").
#pragma once

#include <string>

namespace canvas_detail {

// Whether writing path would be allowed now: the file reached through links is writable,
// or it does not exist and its folder is. Changes nothing.
bool mayWriteFile(const std::string& path, std::string& error);

// Replaces the contents of the file at path by bytes, as described above.
bool writeFile(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace canvas_detail
