// Text windows for the product's documents. Each window of the class
// "ShowTextWindow" is filled by a read-only, scrollable edit in 8-point
// Courier; the windows cascade over the screen, and closing the last one
// dismisses the install dialog, which ends the program.
#include "installer/text_viewer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "installer/catalogue.h"
#include "installer/file_system.h"
#include "installer/settings.h"
#include "installer/setup_contract.h"

int text_windows_created = 0;
int text_windows_open = 0;

namespace {

constexpr const char* TEXT_WINDOW_CLASS = "ShowTextWindow";
constexpr const char* TEXT_FONT = "8.Courier";

struct ClientSize {
    int width;
    int height;
};

ClientSize client_size(OsWindow window)
{
    OsRect client = {};
    os_QueryWinClRect(window, &client);
    return {client.right - client.left, client.top - client.bottom};
}

void create_edit(OsWindow window)
{
    ++text_windows_open;
    ClientSize size = client_size(window);
    OsWindow edit = os_CreateTextChild(window, TEXT_EDIT_ID, "x", 0, 0, size.width, size.height,
                                       settings.module_instance);
    if (edit != nullptr)
        os_SetFontNameSize(edit, TEXT_FONT);
}

// The edit reaches one pixel past the client's left, bottom and top edges,
// so no border line of its own shows inside the window.
void fit_edit(OsWindow window)
{
    OsWindow edit = os_SubWin(window, TEXT_EDIT_ID);
    if (edit == nullptr)
        return;
    ClientSize size = client_size(window);
    os_SetWinPos(edit, 0, -1, -1, size.width + 1, size.height + 2, OS_POS_MOVE_SIZE);
}

void text_window_destroyed()
{
    if (text_windows_open > 0 && --text_windows_open == 0)
        os_DismissDlg(settings.dialog_window, 0);
}

}  // namespace

// The whole document, terminated, in a buffer of its own size; null when it
// cannot be read. too_large tells a document the text window cannot hold.
std::unique_ptr<char[]> read_document(const char* name, bool* too_large)
{
    *too_large = false;
    // A directory of that name is no document (some systems open it).
    InputFile file(regular_file_exists(name) ? std::fopen(name, "rb") : nullptr);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return nullptr;
    long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return nullptr;
    std::unique_ptr<char[]> text(size <= MAX_DOCUMENT_SIZE ? new (std::nothrow) char[size + 1] : nullptr);
    if (!text) {
        *too_large = true;
        return nullptr;
    }
    std::size_t read = std::fread(text.get(), 1, static_cast<std::size_t>(size), file.get());
    if (std::ferror(file.get()))
        return nullptr;
    // The text also ends at a zero byte inside it.
    text[read] = '\0';
    return text;
}

void show_documents()
{
    for (const char* name : document_names) {
        bool too_large = false;
        std::unique_ptr<char[]> text = read_document(name, &too_large);
        if (text) {
            show_text_window(text.get(), name);
        } else if (too_large) {
            char message[256];
            std::snprintf(message, sizeof message, catalogue_text(msg_document_too_large), name);
            show_error(message);
        }
    }
}

void show_text_window(const char* text, const char* title)
{
    ++text_windows_created;
    if (text_windows_created == 1)
        os_RegisterClass(TEXT_WINDOW_CLASS, text_window_proc, 0, 0);
    OsWindow window = os_CreateTopWindow(TEXT_WINDOW_CLASS, title, settings.module_instance);
    if (window == nullptr)
        return;

    int screen_width = os_QuerySysValue(OS_SV_SCREEN_WIDTH);
    int screen_height = os_QuerySysValue(OS_SV_SCREEN_HEIGHT);
    int step = os_QuerySysValue(OS_SV_CASCADE_B) + os_QuerySysValue(OS_SV_CASCADE_A);
    int offset = step * text_windows_created;
    // Upward coordinates: the top edge ends up offset pixels below the
    // screen's top, the left edge as far from the left.
    // Shown and activated: the newest window, on top, takes the keyboard.
    os_SetWinPos(window, 0, offset, screen_height / 4 - offset, screen_width * 3 / 4, screen_height * 3 / 4,
                 OS_POS_MOVE_SIZE_SHOW | OS_POS_ACTIVATE);
    OsWindow edit = os_SubWin(window, TEXT_EDIT_ID);
    os_SetWindowText(edit, text);
    os_SetFocus(edit);
}

intptr_t text_window_proc(OsWindow window, uint32_t message, uintptr_t first, intptr_t second)
{
    switch (message) {
    case OS_RAW_CREATE:
        create_edit(window);
        return 0;
    case OS_RAW_SIZE:
        fit_edit(window);
        return 0;
    case OS_RAW_SETFOCUS:
        // Activated by its title bar or from the task bar: the keys go to the text.
        os_SetFocus(os_SubWin(window, TEXT_EDIT_ID));
        return 0;
    case OS_RAW_CLOSE:
        os_DestroyWindow(window);
        return 0;
    case OS_RAW_DESTROY:
        text_window_destroyed();
        return 0;
    default:
        return os_DefaultWindowProc(window, message, first, second);
    }
}
