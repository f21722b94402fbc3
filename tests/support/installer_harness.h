// Small pieces the installer's headless tests share: filling a text field of
// the installer's records, the environment, and a dialog procedure that
// leaves every message to the layer's default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "windowlayer/os_layer.h"

// Copies text into a fixed-size field of InstallSettings (cut to the field).
template <std::size_t N>
void set(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

inline void set_environment(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

inline intptr_t plain_dialog(OsWindow window, uint32_t message, uintptr_t first, intptr_t second)
{
    return os_DefDlgProc(window, message, first, second);
}
