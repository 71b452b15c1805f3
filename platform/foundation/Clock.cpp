/*
 * Wall-clock time: g_get_real_time's microseconds since 1970, converted to seconds.
 */
#include "platform/foundation/Clock.h"

#include <glib.h>

namespace platform {

double RealClock::now() const { return static_cast<double>(g_get_real_time()) / 1e6; }

} // namespace platform
