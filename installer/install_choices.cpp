#include "installer/install_choices.h"

#include <cstdio>

#include "installer/dialog_controls.h"
#include "windowlayer/os_layer.h"

InstallChoices install_choices;
std::atomic<int32_t> install_choices_taken{0};

namespace {

int checkbox_enabled(int id)
{
    return os_IsWindowEnabled(os_SubWin(settings.dialog_window, id)) != 0;
}

}  // namespace

void take_install_choices()
{
    InstallChoices& choices = install_choices;
    copy_text(choices.existing_path, settings.existing_path);
    copy_text(choices.destination_path, settings.destination_path);
    copy_text(choices.log_path, settings.log_path);
    copy_text(choices.options_path, settings.options_path);
    copy_text(choices.script_path, settings.script_path);
    copy_text(choices.upload_path, settings.upload_path);
    copy_text(choices.download_path, settings.download_path);
    copy_text(choices.previous_options_dir, settings.previous_options_dir);
    copy_text(choices.previous_script_dir, settings.previous_script_dir);
    copy_text(choices.previous_version, settings.previous_version);
    choices.copy_options = settings.copy_options;
    choices.copy_phone_book = settings.copy_phone_book;
    choices.copy_scripts = settings.copy_scripts;
    choices.options_enabled = checkbox_enabled(ID_COPY_OPTIONS);
    choices.phone_book_enabled = checkbox_enabled(ID_COPY_PHONE_BOOK);
    choices.scripts_enabled = checkbox_enabled(ID_COPY_SCRIPTS);
    choices.renaming_failed = 0;
    install_choices_taken = 1;
}
