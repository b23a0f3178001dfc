#pragma once

#include <string>
#include <vector>

// Creates a console for the process and points the standard output and error streams at it.
void AttachDebugConsole();

// The process's command-line arguments after the program path, as UTF-8, in order; empty when
// the command line cannot be split. An argument that is not valid UTF-16 becomes "".
std::vector<std::string> CollectCommandLineArguments();

// UTF-16 text (or nullptr) to UTF-8; invalid UTF-16 such as an unpaired surrogate gives "".
std::string WideToUtf8(const wchar_t* utf16);
