// The byte layout of a compiled resource set, shared by the resource compiler
// that writes it and the registry that reads it. Everything is little-endian.
//
//   set    := "PDRS" u16 version u32 count entry*count
//   entry  := id(type) id(name) u32 size byte*size
//   id     := u8 0 u16 number | u8 1 u16 length byte*length   (names upper-cased)
//
// The data of each entry keeps the Windows 3.1 layout of its type:
//   RT_DIALOG       u32 style, u8 count, u16 x y cx cy, menu, class, caption,
//                   [u16 point size, face] when DS_SETFONT; then per control:
//                   u16 x y cx cy id, u32 style, class (u8 >= 0x80 built-in or
//                   text), text (text, or 0xFF u16 number), u8 extra, extra bytes.
//                   menu/class/caption are zero-ended texts; a menu may be 0xFF u16.
//   RT_MENU         u16 0, u16 0, then items: u16 flags, [u16 id unless MF_POPUP],
//                   zero-ended text; MF_END (0x80) closes each level.
//   RT_ACCELERATOR  entries of u8 flags, u16 key, u16 command; 0x80 marks the last.
//   RT_GROUP_ICON / RT_GROUP_CURSOR  the .ico / .cur file as it stands.
//   RT_BITMAP       the .bmp file without its 14-byte file header (a packed DIB).
#pragma once

#include <cstdint>

namespace pdwin {

inline constexpr char kMagic[4] = {'P', 'D', 'R', 'S'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint8_t kIdNumber = 0;
inline constexpr std::uint8_t kIdText = 1;

// Built-in control classes in a dialog template.
inline constexpr std::uint8_t kClassButton = 0x80;
inline constexpr std::uint8_t kClassEdit = 0x81;
inline constexpr std::uint8_t kClassStatic = 0x82;
inline constexpr std::uint8_t kClassListBox = 0x83;
inline constexpr std::uint8_t kClassScrollBar = 0x84;
inline constexpr std::uint8_t kClassComboBox = 0x85;

// Accelerator entry flags.
inline constexpr std::uint8_t kAccVirtKey = 0x01;
inline constexpr std::uint8_t kAccNoInvert = 0x02;
inline constexpr std::uint8_t kAccShift = 0x04;
inline constexpr std::uint8_t kAccControl = 0x08;
inline constexpr std::uint8_t kAccAlt = 0x10;
inline constexpr std::uint8_t kAccLast = 0x80;

// Menu item flags as they appear in a menu template.
inline constexpr std::uint16_t kMenuGrayed = 0x0001;
inline constexpr std::uint16_t kMenuInactive = 0x0002;
inline constexpr std::uint16_t kMenuChecked = 0x0008;
inline constexpr std::uint16_t kMenuPopup = 0x0010;
inline constexpr std::uint16_t kMenuBarBreak = 0x0020;
inline constexpr std::uint16_t kMenuBreak = 0x0040;
inline constexpr std::uint16_t kMenuEnd = 0x0080;
inline constexpr std::uint16_t kMenuSeparator = 0x0800;
inline constexpr std::uint16_t kMenuHelp = 0x4000;

} // namespace pdwin
