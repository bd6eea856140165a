#pragma once

#include <string>
#include <string_view>
#include <vector>

// Loading libraries by their Windows names. "X.dll" (any case) loads "X.so" from the same
// folder; "TWAIN_32.DLL" reaches the TWAIN manager "libtwaindsm.so" (the one already running
// in a TWAIN process); "dcmacc32.dll" loads "dcmacc32.so". A name without a folder is looked for
// in the program's folder, then along the system search path, then in the current folder.
// Modules are opened with RTLD_NOW | RTLD_LOCAL, so each keeps its own singletons.
namespace win32 {

using ModuleHandle = void*;

// Null on failure; LastModuleError tells why.
ModuleHandle LoadModule(std::string_view name);
// Drops one reference; true when the system call succeeded.
bool FreeModule(ModuleHandle module);
// The address of an export, null when absent or when module is null.
void* GetModuleSymbol(ModuleHandle module, const char* name);
// Full path of a loaded module; null means the program itself. Empty when unknown.
std::string ModuleFileName(ModuleHandle module);
// Full path of the module (library or program) holding this address; empty when unknown.
std::string ModulePathOfAddress(const void* address);

// The Linux file name for a Windows library name, folder removed: "TWAIN_32.DLL" ->
// "libtwaindsm.so", "Foo.DLL" -> "Foo.so"; other names stay as they are.
std::string MapModuleName(std::string_view name);
// The paths LoadModule tries for a name, in order (a bare name means the system search path).
std::vector<std::string> ModuleCandidates(std::string_view name);

// Text of the last loading failure on this thread.
std::string LastModuleError();

} // namespace win32
