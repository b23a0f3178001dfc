#pragma once

#include <string_view>

namespace plugins::os {

// Whether `url` may be handed to the system's URL handler: only http and https URLs with a host,
// and mailto URLs with an address part. Anything else (file:, other schemes, relative paths,
// white space or control characters, backslashes, quotes) is refused, because the system
// handler would otherwise run programs or open local files on the strength of outside text.
bool isLaunchableUrl(std::string_view url);

}  // namespace plugins::os
