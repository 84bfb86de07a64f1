// Loading the canvas's modules (modules.h): found in their folder beside the program, checked
// against the program's build, and kept for the rest of the run.
#include "canvas/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "canvas/canvas.h"

namespace canvas_detail {

namespace {

// The modules' folder: TOOLKIT_MODULE_DIR, relative to the folder of the program's own file.
bool moduleFolder(std::string& folder, std::string& why) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) {
    why = std::string("the program cannot find its own file (/proc/self/exe: ") +
          (n < 0 ? std::strerror(errno) : "too long") + ")";
    return false;
  }
  self.resize(static_cast<std::size_t>(n));
  // The program's folder, and from it the relative path (each "../" one folder up): the
  // program's file is named without links or dots, so the folder is too.
  folder = self.substr(0, self.find_last_of('/'));
  std::string relative = TOOLKIT_MODULE_DIR;
  while (relative.rfind("../", 0) == 0 && !folder.empty()) {
    folder.erase(folder.find_last_of('/'));
    relative.erase(0, 3);
  }
  folder += "/" + relative;
  return true;
}

// The module's table, or null with why set to one line for a person.
const void* load(const char* file, const char* entryName, const Host& host, std::string& why) {
  std::string folder;
  if (!moduleFolder(folder, why)) return nullptr;
  const std::string path = folder + "/" + file;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    why = error ? error : path + ": cannot be loaded";
    return nullptr;
  }
  const auto entry = reinterpret_cast<ModuleEntry>(dlsym(handle, entryName));
  const ModuleInfo* info = entry ? entry(&host) : nullptr;
  if (!info || info->interface != kModuleInterface || info->stateSize != sizeof(State) ||
      info->shapeSize != sizeof(ShapeData) || std::strcmp(info->version, TOOLKIT_VERSION) != 0) {
    why = path + " is not this build's module (version " + TOOLKIT_VERSION + ")";
    dlclose(handle);
    return nullptr;
  }
  return info->table;  // the module stays loaded to the end
}

void endOutput() {
  std::cout.flush();
  std::fflush(stdout);
}

}  // namespace

const DrawingModule& drawing() {
  static const DrawingModule* table = [] {
    static const Host host{&state(), nullptr, takeWake, sleepUntilWoken, saveSnapshot, cannotOpenWindow};
    std::string why;
    const void* t = load("drawing.so", kDrawingEntry, host, why);
    if (!t) {
      endOutput();
      std::fprintf(stderr, "%s: cannot draw: the drawing module cannot be loaded: %s\n",
                   program_invocation_short_name, why.c_str());
      std::fflush(stderr);
      std::exit(1);
    }
    return static_cast<const DrawingModule*>(t);
  }();
  return *table;
}

const WindowModule& window() {
  static const WindowModule* table = [] {
    static const Host host{&state(), &drawing(), takeWake, sleepUntilWoken, saveSnapshot, cannotOpenWindow};
    std::string why;
    const void* t = load("window.so", kWindowEntry, host, why);
    if (!t) cannotOpenWindow("the window module cannot be loaded: " + why);
    return static_cast<const WindowModule*>(t);
  }();
  return *table;
}

}  // namespace canvas_detail
