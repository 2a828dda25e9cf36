// The shortest text that reads back as a double, in the style the bridge uses
// for floats in its replies and its messages: 1.5, 2.0, 1e20, 0.0001, 1e-7.
#pragma once

#include <string>

namespace olvane::json {

[[nodiscard]] std::string format_float(double value);

}  // namespace olvane::json
