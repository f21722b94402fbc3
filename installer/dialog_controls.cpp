#include "installer/dialog_controls.h"

#include "installer/settings.h"
#include "windowlayer/os_layer.h"

void show_status(const char* text)
{
    os_SetWindowText(os_SubWin(settings.dialog_window, ID_STATUS_LINE), text);
}

void show_progress(uint32_t percent)
{
    os_SendMsg(os_SubWin(settings.dialog_window, ID_PROGRESS_BAR), OS_MSG_PROGRESS, percent, 0);
}
