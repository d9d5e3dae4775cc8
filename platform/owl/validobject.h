// ValidObject: the validity flag that nearly every class carries as a virtual
// base. Constructors that read from a file or copy, and can fail, clear the
// flag instead of throwing; the caller tests AmIValid and deletes the object.
#pragma once

#include "platform/win/windef.h"

#include <cstdint>

class ValidObject {
public:
    ValidObject() = default;
    ValidObject(const ValidObject&) = default;
    ValidObject& operator=(const ValidObject&) = default;
    virtual ~ValidObject() = default;

    // Marks the object unusable; there is no way back.
    void InvalidateObject() { validflag = 0; }

    // TRUE (1) while the object is valid, FALSE (0) once invalidated.
    BOOL AmIValid() const { return validflag != 0 ? TRUE : FALSE; }

private:
    std::int16_t validflag = 1;
};
