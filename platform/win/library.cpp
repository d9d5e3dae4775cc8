/*
 * Loads host shared objects by DOS name and hands them out as counted handles. LoadLibrary
 * completes the name, searches for the file and reduces it to one real path; then it either counts
 * up an entry of the shared table or opens the file, registers it and runs its LibMain.
 * FreeLibrary and GetProcAddress find the library through the same table, so a handle works only
 * while its entry is there.
 */
#include "platform/win/library.h"

#include "platform/win/dosdrives.h"
#include "platform/win/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Library {
    void* handle = nullptr;
    std::string hostPath;
    int uses = 0;
};

std::map<std::uintptr_t, Library>& libraries()
{
    static std::map<std::uintptr_t, Library> all;
    return all;
}

HINSTANCE Failure(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

bool IsRegularFile(const std::string& host)
{
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithExtension(const std::string& name)
{
    // A dot before the last separator belongs to a directory: in C:\APP.DIR\TOOLS the dot is at 6
    // and the separator at 10, so .DLL is still added.
    const std::size_t slash = name.find_last_of("\\/:");
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name + ".DLL" : name;
}

std::string DirectoryOf(const char* dosPath)
{
    std::string s = dosPath;
    const std::size_t slash = s.rfind('\\');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

// The DOS directories a bare name is looked for in.
std::vector<std::string> SearchDirectories()
{
    std::vector<std::string> dirs{""};
    char buf[260];
    if (GetWindowsDirectory(buf, sizeof buf) > 0)
        dirs.push_back(std::string(buf) + "\\");
    if (GetSystemDirectory(buf, sizeof buf) > 0)
        dirs.push_back(std::string(buf) + "\\");
    if (GetModuleFileName(nullptr, buf, sizeof buf) > 0)
        dirs.push_back(DirectoryOf(buf));
    return dirs;
}

// The host file of a library name; the failure code when there is none.
std::uintptr_t FindLibrary(const std::string& name, std::string& host)
{
    const bool bare = name.find_first_of(":\\/") == std::string::npos;
    if (!bare) {
        const int error = PdResolvePath(name.c_str(), host);
        if (error != 0)
            return 3;
        return IsRegularFile(host) ? 0 : 2;
    }
    for (const std::string& dir : SearchDirectories())
        if (PdResolvePath((dir + name).c_str(), host) == 0 && IsRegularFile(host))
            return 0;
    return 2;
}

} // namespace

HINSTANCE LoadLibrary(LPCSTR libFileName)
{
    if (!libFileName || !*libFileName)
        return Failure(2);
    std::string host;
    if (const std::uintptr_t error = FindLibrary(WithExtension(libFileName), host))
        return Failure(error);
    // Links and different spellings of one file must lead to one entry, or its uses would be
    // counted apart. If realpath fails, the path found is used as it is.
    char* real = ::realpath(host.c_str(), nullptr);
    if (real) {
        host = real;
        std::free(real);
    }
    for (auto& [key, lib] : libraries())
        if (lib.hostPath == host) {
            ++lib.uses;
            return reinterpret_cast<HINSTANCE>(key);
        }
    void* handle = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Failure(11);
    // The first key is 0x4010 and the counter does not go back, so keys stay above HINSTANCE_ERROR
    // and a freed handle is not given to another library.
    static std::uintptr_t next = 0x4000;
    const std::uintptr_t key = next += 0x10;
    // Registered before LibMain runs, so the handle it receives already works with GetProcAddress.
    libraries()[key] = Library{handle, host, 1};
    using Entry = int (*)(HINSTANCE, WORD, WORD, LPSTR);
    if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, "LibMain"))) {
        char empty[] = "";
        if (entry(reinterpret_cast<HINSTANCE>(key), 0, 0, empty) == 0) {
            libraries().erase(key);
            ::dlclose(handle);
            return Failure(20);
        }
    }
    return reinterpret_cast<HINSTANCE>(key);
}

void FreeLibrary(HINSTANCE library)
{
    auto it = libraries().find(reinterpret_cast<std::uintptr_t>(library));
    // Unknown handles, failure codes among them, stop at the first test; the count drops only for
    // a known library.
    if (it == libraries().end() || --it->second.uses > 0)
        return;
    void* handle = it->second.handle;
    // The entry goes before WEP runs, so a FreeLibrary call from WEP with this handle finds
    // nothing to unload again.
    libraries().erase(it);
    using Exit = int (*)(int);
    if (auto wep = reinterpret_cast<Exit>(::dlsym(handle, "WEP")))
        wep(WEP_FREE_DLL);
    ::dlclose(handle);
}

FARPROC GetProcAddress(HINSTANCE library, LPCSTR procName)
{
    auto it = libraries().find(reinterpret_cast<std::uintptr_t>(library));
    if (it == libraries().end() || !procName)
        return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(it->second.handle, procName));
}
