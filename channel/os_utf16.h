// The program keeps text in UTF-8; Windows keeps names and paths in UTF-16. The Windows files of
// the tree convert at each call of the system with these two (defined in os_win32.cpp), and call
// only the wide ("W") functions with what they give, so that a path never passes through the ANSI
// code page, which cannot hold most of the world's names.
#pragma once

#include <string>

namespace qm::os {

// Text that is not UTF-8 (to_utf8: not UTF-16, a lone surrogate say) throws std::invalid_argument
// naming it, with ASCII as it is and the rest as "\xNN" bytes ("\uNNNN" units), rather than hand
// the system or the user a name with a '?' in it.
std::wstring to_utf16(const std::string& utf8);
std::string to_utf8(const std::wstring& utf16);

}  // namespace qm::os
