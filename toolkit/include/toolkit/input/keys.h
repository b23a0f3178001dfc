// Key codes of the keys the toolkit reacts to, in the Windows virtual-key numbering the host
// reports in KeyEvent::keyCode.
#pragma once

namespace toolkit::keys {

inline constexpr int backspace = 0x08;
inline constexpr int tab = 0x09;
inline constexpr int enter = 0x0D;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int pageUp = 0x21;
inline constexpr int pageDown = 0x22;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int insert = 0x2D;
inline constexpr int del = 0x2E;
// Letters are their upper-case ASCII codes ('A' .. 'Z'), digits their ASCII codes.
inline constexpr int a = 'A';
inline constexpr int c = 'C';
inline constexpr int v = 'V';
inline constexpr int x = 'X';
inline constexpr int y = 'Y';
inline constexpr int z = 'Z';

}  // namespace toolkit::keys
