#pragma once
// The results a modal window or box ends with.

namespace vel {

inline constexpr int kModalNone = 0;
inline constexpr int kModalOK = 1;
inline constexpr int kModalCancel = 2;
inline constexpr int kModalYes = 6;
inline constexpr int kModalNo = 7;

}  // namespace vel
