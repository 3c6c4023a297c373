#include "common/ui/WindowRegistry.h"

namespace kelvo {

// Company and system settings (SettingsRegister.cpp) and users and login
// (UsersRegister.cpp).
void RegisterSettingsWindows(WindowRegistry& registry);
void RegisterUserWindows(WindowRegistry& registry);
// Backup, restore and compaction (BackupRegister.cpp).
void RegisterBackupWindows(WindowRegistry& registry);

void RegisterSetupWindows(WindowRegistry& registry) {
    RegisterSettingsWindows(registry);
    RegisterUserWindows(registry);
    RegisterBackupWindows(registry);
}

}  // namespace kelvo
