// The graphics device interface: device contexts, pens, brushes, fonts,
// regions, drawing with Windows' pixel rules, text, bitmaps, block
// transfers, device-independent bitmaps and icons. Every call is made on the
// GUI thread; a null or unknown handle makes a call fail, never crash.
#pragma once

#include "platform/win/gdi_bitmap.h"
#include "platform/win/gdi_dc.h"
#include "platform/win/gdi_draw.h"
#include "platform/win/gdi_icon.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/gdi_region.h"
#include "platform/win/gdi_text.h"
#include "platform/win/gdi_types.h"
