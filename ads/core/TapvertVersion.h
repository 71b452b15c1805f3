#pragma once
// The ad library's version. It is part of the user agent, the ad request and the
// localization cache's path, so a new version starts with fresh translations.

namespace tapvert {

inline constexpr const char* kTapvertSDKVersion = "20090605";

} // namespace tapvert
