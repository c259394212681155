// The named event on which holder.exe waits to end, set by `probe release`.
#pragma once

inline constexpr wchar_t kReleaseEvent[] = L"modscan-test-holder-release";
