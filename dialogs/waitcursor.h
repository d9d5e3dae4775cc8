// The wait cursor for as long as the object lives.
#pragma once

#include "platform/win/cursor.h"
#include "platform/win/resources.h"

class cvWaitCursor {
public:
    cvWaitCursor() : previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~cvWaitCursor() { SetCursor(previous); }
    cvWaitCursor(const cvWaitCursor&) = delete;
    cvWaitCursor& operator=(const cvWaitCursor&) = delete;

private:
    HCURSOR previous;
};
