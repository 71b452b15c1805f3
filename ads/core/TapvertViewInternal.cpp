#include "ads/core/TapvertViewInternal.h"

#include "ads/core/TapvertController.h"

namespace tapvert {

// Here, where the controller is a complete type.
TapvertViewInternal::~TapvertViewInternal() = default;

} // namespace tapvert
