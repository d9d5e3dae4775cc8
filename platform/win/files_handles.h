// The set of file descriptors that the file functions opened, so that a stray
// handle cannot reach a descriptor the program does not own (platform only).
#pragma once

namespace pdfiles {

// Records a descriptor opened by the file functions.
void registerHandle(int fd);

// Whether a handle is one the file functions opened and have not closed.
bool isHandle(int fd);

// Forgets a handle; false when it was not one.
bool unregisterHandle(int fd);

} // namespace pdfiles
