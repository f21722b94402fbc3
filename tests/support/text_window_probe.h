// A window procedure for the layers' tests of text windows: a text child
// (id 257) that fills the client area and follows its size, as the text
// viewer's does; destroyed windows are counted.
#pragma once
#include <cstdint>

#include "windowlayer/os_layer.h"

inline int destroyed_text_windows = 0;

inline intptr_t text_window_probe(OsWindow window, uint32_t message, uintptr_t first, intptr_t second)
{
    OsRect client{};
    switch (message) {
    case OS_RAW_CREATE:
        os_QueryWinClRect(window, &client);
        os_CreateTextChild(window, 257, "x", 0, 0, client.right, client.top, nullptr);
        os_SetFontNameSize(os_SubWin(window, 257), "8.Courier");
        return 0;
    case OS_RAW_SIZE:
        if (OsWindow child = os_SubWin(window, 257)) {
            os_QueryWinClRect(window, &client);
            os_SetWinPos(child, 0, -1, -1, client.right + 1, client.top + 2, OS_POS_MOVE_SIZE);
        }
        return 0;
    case OS_RAW_DESTROY:
        destroyed_text_windows++;
        return 0;
    default:
        return os_DefaultWindowProc(window, message, first, second);
    }
}
