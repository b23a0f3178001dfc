#pragma once

#include <string>

// The user's local app data folder as a UTF-8 path the process can open: under Wine the
// prefix's folder as a Unix path (the form the g++-built store needs), on Windows as is.
// Created when missing; "" when the system cannot name it.
std::string LocalAppDataFolder();
