// uidriver: drives the setup program's windows from outside, for GUI tests.
// Run it under the same wine (prefix and wineserver) as setup.exe.
//
//   uidriver COMMAND ARGUMENTS...     one command
//   uidriver -                        commands from standard input, one a line;
//                                     words split at blanks, "double quotes"
//                                     group; stops at the first failing command
//
// WINDOW is a top-level window's title, exact, or a prefix when it ends in
// "*" ("QEL Install*"), or class=NAME for any window of that class
// ("class=ShowTextWindow"). Only visible windows count. TIMEOUT is in seconds
// (default 10); waits are short polls of the window list that never wait on
// a window's own thread, and scripts give long waits as many short ones.
// Texts are read and written as UTF-8.
//
//   list                          WINDOW lines for every visible top-level window
//   wait WINDOW [TIMEOUT]         waits for the window: FOUND line
//   wait-gone WINDOW [TIMEOUT]    waits until no such window is left: GONE
//   text WINDOW [ID]              TEXT line: the window's title or control ID's text
//   controls WINDOW               CONTROL lines: every child, in tab order
//   focus WINDOW                  FOCUS line: id of the control with the focus
//   type WINDOW ID TEXT           types TEXT at the end of edit ID, one character
//                                 at a time (each one notifies the program)
//   clear WINDOW ID               selects all of edit ID and deletes it
//   keys WINDOW KEYS              keys as the keyboard gives them, to whatever
//                                 control of WINDOW's thread has the focus
//                                 (the caret is left where it is): characters,
//                                 and {TAB} {ESC} {ENTER} {PGDN} {END} {ALT+x}
//   fits WINDOW                   FIT lines: for every label, check box and
//                                 button, the width its text needs in the
//                                 dialog's font ("MS Sans Serif", 8 points at the
//                                 screen's DPI) and the width it has; fails when
//                                 one does not fit
//   activate WINDOW               brings the window to the front, as a click on
//                                 its title bar does
//   scroll WINDOW ID              SCROLL line: the first line edit ID shows
//   place WINDOW                  PLACE line: the window's rectangle and the
//                                 work area of the screen, in pixels
//   click WINDOW ID [clock]       clicks button or checkbox ID (fails: DISABLED);
//                                 with "clock", a CLOCK line just before the click
//   close WINDOW                  sends the close message
//   box [TIMEOUT]                 waits for a message box: BOX line, left open
//   answer yes|no|ok|cancel [TIMEOUT]   waits for a message box, prints its BOX
//                                 line and presses that button
//   sleep MILLISECONDS
//   clock                         CLOCK line: milliseconds on a steady clock, for
//                                 timing what happens between two commands
//   hold FILE                     opens FILE as a running program holds it
//                                 (others may read it, not write, replace or
//                                 delete it): HELD line, then keeps it open
//                                 until standard input ends: RELEASED line
//
// Output lines (fields in this order; the text is always last and runs to the
// end of the line; carriage return and line feed are shown as ^M and ^J):
//   WINDOW handle=0x... class=NAME title=TEXT
//   FOUND handle=0x... class=NAME title=TEXT
//   TEXT id=N text=TEXT
//   CONTROL id=N class=NAME enabled=0|1 visible=0|1 checked=0|1|- text=TEXT
//   FOCUS id=N
//   SCROLL id=N line=N
//   PLACE left=N top=N right=N bottom=N work=LEFT,TOP,RIGHT,BOTTOM dpi=N
//   BOX title=TEXT text=TEXT
//   CLOCK ms=N
//   HELD path=PATH, RELEASED path=PATH
//   ERROR message        (on standard error, exit code 1; usage errors 2)
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::wstring>;

constexpr UINT SEND_TIMEOUT_MS = 5000;
constexpr int POLL_MS = 25;  // fine enough to time the installation to its final box
constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;

std::string utf8(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

std::wstring wide(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), length);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

// Texts on one line: control characters in caret notation.
std::string shown(const std::wstring& text)
{
    std::wstring visible;
    for (wchar_t c : text) {
        if (c == L'\r') {
            visible += L"^M";
        } else if (c == L'\n') {
            visible += L"^J";
        } else {
            visible += c;
        }
    }
    return utf8(visible);
}

void say(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "ERROR %s\n", message.c_str());
    return 1;
}

std::string hex(HWND window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

std::wstring class_of(HWND window)
{
    wchar_t name[128] = L"";
    GetClassNameW(window, name, 128);
    return name;
}

// Text of a window of another process: WM_GETTEXT crosses process borders.
// A picture's "text" is its resource ordinal (0xFFFF, id): shown as "#id".
std::wstring text_of(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &length)) {
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        SEND_TIMEOUT_MS, &copied);
    text.resize(static_cast<size_t>(copied));
    if (text.size() >= 2 && text[0] == 0xFFFF) {
        return L"#" + std::to_wstring(static_cast<unsigned>(text[1]));
    }
    return text;
}

// Title of a top-level window, as the window system keeps it: unlike a sent
// WM_GETTEXT this never waits for the window's thread, so a poll over every
// window stays short even while a program is starting or busy.
std::wstring title_of(HWND window)
{
    wchar_t title[512] = L"";
    GetWindowTextW(window, title, 512);
    return title;
}

bool title_matches(const std::wstring& title, const std::wstring& wanted)
{
    if (!wanted.empty() && wanted.back() == L'*') {
        return title.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0;
    }
    return title == wanted;
}

bool window_matches(HWND window, const std::wstring& wanted)
{
    const std::wstring class_prefix = L"class=";
    if (wanted.empty()) {
        return true;
    }
    if (wanted.compare(0, class_prefix.size(), class_prefix) == 0) {
        return lstrcmpiW(class_of(window).c_str(), wanted.c_str() + class_prefix.size()) == 0;
    }
    return title_matches(title_of(window), wanted);
}

bool is_message_box(HWND window)
{
    return class_of(window) == L"#32770" && GetDlgItem(window, MESSAGE_BOX_TEXT_ID) != nullptr;
}

struct Search {
    std::wstring title;       // empty: any
    bool boxes_only;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_window(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    if (search->boxes_only ? is_message_box(window) : window_matches(window, search->title)) {
        search->found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> find_windows(const std::wstring& title, bool boxes_only)
{
    Search search{title, boxes_only, {}};
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND wait_for(const std::wstring& title, bool boxes_only, double seconds)
{
    DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
    for (;;) {
        std::vector<HWND> found = find_windows(title, boxes_only);
        if (!found.empty()) {
            return found.front();
        }
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0) {
            return nullptr;
        }
        Sleep(POLL_MS);
    }
}

double timeout_argument(const Words& words, size_t index)
{
    return words.size() > index ? std::wcstod(words[index].c_str(), nullptr) : 10.0;
}

void window_line(const char* kind, HWND window)
{
    say(std::string(kind) + " handle=" + hex(window) + " class=" + utf8(class_of(window)) +
        " title=" + shown(title_of(window)));
}

// The window named by words[1], which must exist now.
HWND named_window(const Words& words)
{
    std::vector<HWND> found = find_windows(words[1], false);
    return found.empty() ? nullptr : found.front();
}

HWND named_control(const Words& words, int* id)
{
    HWND window = named_window(words);
    *id = std::wcstol(words[2].c_str(), nullptr, 10);
    return window != nullptr ? GetDlgItem(window, *id) : nullptr;
}

bool is_check_button(HWND control)
{
    if (class_of(control) != L"Button") {
        return false;
    }
    LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

constexpr DWORD POST_SETTLE_MS = 40;

void send_and_wait(HWND window, UINT message, WPARAM first, LPARAM second)
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, message, first, second, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &ignored);
}

// Posted, then synchronised: a click may open a modal box, and a sent
// message would wait until that box is closed.
// A sent message overtakes posted ones, so the pause first lets the target
// take the posted message from its queue.
void post_and_settle(HWND window, UINT message, WPARAM first, LPARAM second)
{
    PostMessageW(window, message, first, second);
    Sleep(POST_SETTLE_MS);
    send_and_wait(window, WM_NULL, 0, 0);
}

// --- Commands -------------------------------------------------------------------------------

int command_list(const Words&)
{
    for (HWND window : find_windows(L"", false)) {
        window_line("WINDOW", window);
    }
    return 0;
}

int command_wait(const Words& words)
{
    HWND window = wait_for(words[1], false, timeout_argument(words, 2));
    if (window == nullptr) {
        return fail("timeout waiting for " + utf8(words[1]));
    }
    window_line("FOUND", window);
    return 0;
}

int command_wait_gone(const Words& words)
{
    DWORD deadline = GetTickCount() + static_cast<DWORD>(timeout_argument(words, 2) * 1000);
    while (!find_windows(words[1], false).empty()) {
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0) {
            return fail("still there: " + utf8(words[1]));
        }
        Sleep(POLL_MS);
    }
    say("GONE");
    return 0;
}

int command_text(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return fail("no window " + utf8(words[1]));
    }
    int id = 0;
    HWND target = window;
    if (words.size() > 2) {
        target = named_control(words, &id);
        if (target == nullptr) {
            return fail("no control " + utf8(words[2]));
        }
    }
    say("TEXT id=" + std::to_string(id) + " text=" + shown(text_of(target)));
    return 0;
}

int command_controls(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return fail("no window " + utf8(words[1]));
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string checked = "-";
        if (is_check_button(child)) {
            DWORD_PTR state = 0;
            SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &state);
            checked = state == BST_CHECKED ? "1" : "0";
        }
        say("CONTROL id=" + std::to_string(static_cast<int16_t>(GetDlgCtrlID(child))) +
            " class=" + utf8(class_of(child)) + " enabled=" + (IsWindowEnabled(child) ? "1" : "0") +
            " visible=" + (IsWindowVisible(child) ? "1" : "0") + " checked=" + checked +
            " text=" + shown(text_of(child)));
    }
    return 0;
}

int command_focus(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return fail("no window " + utf8(words[1]));
    }
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || info.hwndFocus == nullptr) {
        return fail("no focus");
    }
    say("FOCUS id=" + std::to_string(static_cast<int16_t>(GetDlgCtrlID(info.hwndFocus))));
    return 0;
}

// The control named by words[1] and words[2] that is to take input; nullptr,
// with the reason said, when it is missing or disabled.
HWND enabled_control(const Words& words)
{
    int id = 0;
    HWND control = named_control(words, &id);
    if (control == nullptr) {
        fail("no control " + utf8(words[2]));
        return nullptr;
    }
    if (!IsWindowEnabled(control)) {
        fail("DISABLED " + std::to_string(id));
        return nullptr;
    }
    return control;
}

int command_type(const Words& words)
{
    HWND edit = enabled_control(words);
    if (edit == nullptr) {
        return 1;
    }
    // Sent, not posted: each character, with the change handling it causes
    // in the program, is done before the next one is typed. Typing never
    // opens a modal box, so the send cannot hang.
    for (wchar_t c : words[3]) {
        size_t end = text_of(edit).size();   // caret to the end, as after a click there
        send_and_wait(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
        send_and_wait(edit, WM_CHAR, c, 1);
    }
    return 0;
}

// The control that has the keyboard focus in the thread of words[1]'s window.
HWND focus_of(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return nullptr;
    }
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

struct NamedKey {
    const wchar_t* name;
    UINT key;
};
constexpr NamedKey named_keys[] = {{L"TAB", VK_TAB}, {L"ESC", VK_ESCAPE}, {L"ENTER", VK_RETURN},
                                   {L"PGDN", VK_NEXT}, {L"END", VK_END}};

// One key, posted as the keyboard driver would queue it, to the control that
// has the focus at that moment; the program's own loop then handles it
// (dialog keys, access keys) as it handles typed ones.
bool post_key(const Words& words, const std::wstring& token)
{
    HWND focus = focus_of(words);
    if (focus == nullptr) {
        return false;
    }
    if (token.size() == 1) {
        post_and_settle(focus, WM_CHAR, token[0], 1);
        return true;
    }
    if (token.compare(0, 4, L"ALT+") == 0 && token.size() == 5) {
        post_and_settle(focus, WM_SYSCHAR, towlower(token[4]), 1 | (1 << 29));
        return true;
    }
    for (const NamedKey& named : named_keys) {
        if (token == named.name) {
            PostMessageW(focus, WM_KEYDOWN, named.key, 1);
            post_and_settle(focus, WM_KEYUP, named.key, 1 | (3u << 30));
            return true;
        }
    }
    return false;
}

int command_keys(const Words& words)
{
    const std::wstring& keys = words[2];
    for (size_t at = 0; at < keys.size();) {
        std::wstring token(1, keys[at]);
        size_t close = keys[at] == L'{' ? keys.find(L'}', at) : std::wstring::npos;
        if (close != std::wstring::npos) {
            token = keys.substr(at + 1, close - at - 1);
            at = close + 1;
        } else {
            ++at;
        }
        if (!post_key(words, token)) {
            return fail("cannot send key " + utf8(token));
        }
    }
    return 0;
}

int command_fits(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return fail("no window " + utf8(words[1]));
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HFONT font = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
    HGDIOBJ old = SelectObject(screen, font);
    int too_narrow = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        std::wstring name = class_of(child);
        std::wstring text = text_of(child);
        if ((name != L"Static" && name != L"Button") || text.empty() || text[0] == L'#') {
            continue;
        }
        RECT need = {0, 0, 0, 0};
        DrawTextW(screen, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
        RECT client = {};
        GetClientRect(child, &client);
        int have = client.right;
        if (is_check_button(child)) {
            have -= GetSystemMetrics(SM_CXMENUCHECK) + 4;   // the box and its gap
        } else if (name == L"Button") {
            have -= 2 * GetSystemMetrics(SM_CXEDGE);
        }
        bool fits = need.right <= have;
        too_narrow += fits ? 0 : 1;
        say("FIT id=" + std::to_string(static_cast<int16_t>(GetDlgCtrlID(child))) + " dpi=" + std::to_string(dpi) +
            " need=" + std::to_string(need.right) + " have=" + std::to_string(have) + (fits ? " ok" : " CUT") +
            " text=" + shown(text));
    }
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return too_narrow == 0 ? 0 : fail(std::to_string(too_narrow) + " texts do not fit");
}

int command_activate(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return fail("no window " + utf8(words[1]));
    }
    // The click on the title bar: the window system activates the window.
    SetForegroundWindow(window);
    send_and_wait(window, WM_NULL, 0, 0);
    return 0;
}

int command_scroll(const Words& words)
{
    int id = 0;
    HWND edit = named_control(words, &id);
    if (edit == nullptr) {
        return fail("no control " + utf8(words[2]));
    }
    DWORD_PTR line = 0;
    SendMessageTimeoutW(edit, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &line);
    say("SCROLL id=" + std::to_string(id) + " line=" + std::to_string(line));
    return 0;
}

int command_place(const Words& words)
{
    HWND window = named_window(words);
    RECT area = {}, work = {};
    if (window == nullptr || !GetWindowRect(window, &area) || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        return fail("no window " + utf8(words[1]));
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    auto number = [](LONG value) { return std::to_string(value); };
    say("PLACE left=" + number(area.left) + " top=" + number(area.top) + " right=" + number(area.right) +
        " bottom=" + number(area.bottom) + " work=" + number(work.left) + "," + number(work.top) + "," +
        number(work.right) + "," + number(work.bottom) + " dpi=" + std::to_string(dpi));
    return 0;
}

int command_clear(const Words& words)
{
    int id = 0;
    HWND edit = named_control(words, &id);
    if (edit == nullptr) {
        return fail("no control " + utf8(words[2]));
    }
    send_and_wait(edit, EM_SETSEL, 0, -1);
    send_and_wait(edit, WM_CHAR, VK_BACK, 1);
    return 0;
}

int command_clock(const Words&)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    say("CLOCK ms=" + std::to_string(count.QuadPart * 1000 / frequency.QuadPart));
    return 0;
}

int command_click(const Words& words)
{
    HWND control = enabled_control(words);
    if (control == nullptr) {
        return 1;
    }
    if (words.size() > 3 && words[3] == L"clock") {
        command_clock(words);
    }
    post_and_settle(control, BM_CLICK, 0, 0);
    return 0;
}

int command_close(const Words& words)
{
    HWND window = named_window(words);
    if (window == nullptr) {
        return fail("no window " + utf8(words[1]));
    }
    post_and_settle(window, WM_CLOSE, 0, 0);
    return 0;
}

std::wstring box_text(HWND box)
{
    HWND text = GetDlgItem(box, MESSAGE_BOX_TEXT_ID);
    return text != nullptr ? text_of(text) : std::wstring();
}

int command_box(const Words& words)
{
    HWND box = wait_for(L"", true, timeout_argument(words, 1));
    if (box == nullptr) {
        return fail("timeout waiting for a message box");
    }
    say("BOX title=" + shown(title_of(box)) + " text=" + shown(box_text(box)));
    return 0;
}

int command_answer(const Words& words)
{
    struct Button {
        const wchar_t* name;
        int id;
    };
    constexpr Button buttons[] = {{L"yes", IDYES}, {L"no", IDNO}, {L"ok", IDOK}, {L"cancel", IDCANCEL}};
    int id = 0;
    for (const Button& button : buttons) {
        if (words[1] == button.name) {
            id = button.id;
        }
    }
    if (id == 0) {
        return fail("unknown button " + utf8(words[1]));
    }
    HWND box = wait_for(L"", true, timeout_argument(words, 2));
    if (box == nullptr) {
        return fail("timeout waiting for a message box");
    }
    say("BOX title=" + shown(title_of(box)) + " text=" + shown(box_text(box)));
    HWND button = GetDlgItem(box, id);
    if (button == nullptr) {
        return fail("the box has no button " + utf8(words[1]));
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // Let the box go before the next command looks for windows.
    DWORD deadline = GetTickCount() + 5000;
    while (IsWindow(box) && static_cast<LONG>(GetTickCount() - deadline) < 0) {
        Sleep(20);
    }
    return 0;
}

int command_sleep(const Words& words)
{
    Sleep(static_cast<DWORD>(std::wcstoul(words[1].c_str(), nullptr, 10)));
    return 0;
}

int command_hold(const Words& words)
{
    HANDLE file = CreateFileW(words[1].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return fail("cannot open " + utf8(words[1]));
    }
    say("HELD path=" + utf8(words[1]));
    std::fflush(stdout);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    }
    CloseHandle(file);
    say("RELEASED path=" + utf8(words[1]));
    return 0;
}

struct Command {
    const wchar_t* name;
    size_t least_words;       // with the command's name
    int (*run)(const Words&);
};

constexpr Command commands[] = {
    {L"list", 1, command_list},     {L"wait", 2, command_wait},   {L"wait-gone", 2, command_wait_gone},
    {L"text", 2, command_text},     {L"controls", 2, command_controls}, {L"focus", 2, command_focus},
    {L"type", 4, command_type},     {L"clear", 3, command_clear}, {L"keys", 3, command_keys},
    {L"activate", 2, command_activate}, {L"fits", 2, command_fits}, {L"click", 3, command_click},
    {L"scroll", 3, command_scroll}, {L"place", 2, command_place},
    {L"close", 2, command_close},   {L"box", 1, command_box},     {L"answer", 2, command_answer},
    {L"sleep", 2, command_sleep},   {L"hold", 2, command_hold},   {L"clock", 1, command_clock},
};

int run_command(const Words& words)
{
    if (words.empty()) {
        return 0;
    }
    for (const Command& command : commands) {
        if (words[0] == command.name) {
            if (words.size() < command.least_words) {
                std::fprintf(stderr, "ERROR usage: %s needs %zu arguments\n", utf8(words[0]).c_str(),
                             command.least_words - 1);
                return 2;
            }
            return command.run(words);
        }
    }
    std::fprintf(stderr, "ERROR unknown command %s\n", utf8(words[0]).c_str());
    return 2;
}

Words split_line(const std::wstring& line)
{
    Words words;
    std::wstring word;
    bool quoted = false, have_word = false;
    for (wchar_t c : line) {
        if (c == L'"') {
            quoted = !quoted;
            have_word = true;
        } else if ((c == L' ' || c == L'\t' || c == L'\r') && !quoted) {
            if (have_word) {
                words.push_back(word);
            }
            word.clear();
            have_word = false;
        } else {
            word += c;
            have_word = true;
        }
    }
    if (have_word) {
        words.push_back(word);
    }
    return words;
}

int run_script()
{
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        int result = run_command(split_line(wide(line)));
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) {
        std::fprintf(stderr, "ERROR usage: uidriver COMMAND ARGUMENTS... | uidriver - (see the source's header)\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);   // lines end in a bare line feed
    Words words(arguments + 1, arguments + count);
    LocalFree(arguments);
    return words[0] == L"-" ? run_script() : run_command(words);
}
