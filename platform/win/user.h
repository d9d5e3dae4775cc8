// USER: windows and window classes, messages and the message loop, timers,
// capture, focus and activation, the non-client area, menus and
// accelerators, cursors, message boxes, system metrics and colours,
// starting programs and ending the session.
#pragma once

#include "platform/win/windef.h"
#include "platform/win/messages.h"
#include "platform/win/wndclass.h"
#include "platform/win/window.h"
#include "platform/win/menu.h"
#include "platform/win/cursor.h"
#include "platform/win/msgbox.h"
#include "platform/win/metrics.h"
#include "platform/win/rect.h"
#include "platform/win/exec.h"
