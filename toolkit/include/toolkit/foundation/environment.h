// Switches read from the process environment.
#pragma once

namespace toolkit {

// Whether the environment variable `name` is set to something other than "" or "0". Reads it
// each call; callers that ask often keep the answer.
bool environmentFlag(const char* name);

}  // namespace toolkit
