/*
 * Holds the main window's menus as a constexpr table that buildMenus walks top to bottom, creating
 * one menu, action or separator per row. Item names double as command ids: trigger() dispatches on
 * them, IsWritingCommand lists the writing ones, and the registry decides which are enabled. Two
 * message texts sit beside the table: the import question, used by the hidden Import command and
 * at start-up, and the notice shown for Racing History.
 */
#pragma once
// The main window's menu tree as data. Each row is a menu, a submenu, an item
// or a separator; "path" names the menus it sits in by object name. Item
// object names are the command ids the subsystems register handlers for.

namespace kelvo {

// buildMenus switches on exactly these three: a Menu row creates a QMenu on the menu bar or inside
// its parent, an Item row creates an action that calls trigger with its object name, and a
// Separator row adds a separator action.
enum class MenuKind { Menu, Item, Separator };

// Every field is a pointer to a string literal, so the whole table is a compile-time constant with
// nothing to build at start-up.
struct MenuEntry {
    // Decides which of the other fields matter; a separator's caption is never shown.
    MenuKind kind;
    const char* parent;      // object name of the menu it belongs to; "" for the menu bar
    const char* objectName;  // menu, item (command id) or separator name
    // Read as UTF-8, while names are read as Latin-1. A '&' marks the Alt access letter, so
    // "He&lp" opens with Alt+L; separator rows carry "-".
    const char* caption;
};

// Row order is significant. A row's parent must be a Menu row that appears earlier in the table,
// and menus and items appear in row order, so the top-level rows set the menu bar from File to
// About. The mnuWindow row must stay, because buildMenus hooks its open-window list onto that
// menu. Reusing an object name would make the later menu replace the earlier one as a parent for
// rows that follow.
inline constexpr MenuEntry kMenuTree[] = {
    {MenuKind::Menu, "", "mnuFile", "&File"},
    {MenuKind::Item, "mnuFile", "mnuBackupDatabase", "&Backup Database"},
    {MenuKind::Item, "mnuFile", "mnuRestoreDatabase", "&Restore Database"},
    {MenuKind::Separator, "mnuFile", "sepFile1", "-"},
    {MenuKind::Item, "mnuFile", "mnuCompactDatabase", "&Compact Database"},
    {MenuKind::Separator, "mnuFile", "sepFile2", "-"},
    {MenuKind::Item, "mnuFile", "mnuExit", "&Exit"},

    {MenuKind::Menu, "", "mnuEdit", "&Edit"},
    {MenuKind::Item, "mnuEdit", "mnuOwners", "&Owners"},
    {MenuKind::Item, "mnuEdit", "mnuHorses", "&Horses"},
    {MenuKind::Item, "mnuEdit", "mnuGeneralLedger", "&General Ledger"},

    {MenuKind::Menu, "", "mnuDebtors", "&Debtors"},
    {MenuKind::Menu, "mnuDebtors", "mnuOwnerCharges", "&Owner Charges"},
    {MenuKind::Item, "mnuOwnerCharges", "mnuChargeOwnerSingle", "Single Charge to &One Owner"},
    {MenuKind::Menu, "mnuDebtors", "mnuOwnerReceiptsCredits", "Owner Receipts and Credits"},
    {MenuKind::Item, "mnuOwnerReceiptsCredits", "mnuCreditOwnerSingle", "Owner &Credits"},
    {MenuKind::Item, "mnuOwnerReceiptsCredits", "mnuReceiptsOwner", "Owner &Receipts"},
    {MenuKind::Menu, "mnuDebtors", "mnuHorseCharges", "&Horse Charges"},
    {MenuKind::Item, "mnuHorseCharges", "mnuChargeHorseStakes", "&Stakes"},
    {MenuKind::Item, "mnuHorseCharges", "mnuMedicalCharges", "&Medical Charges"},
    {MenuKind::Item, "mnuHorseCharges", "mnuChargeHorseSingle", "Single Charge to &One Horse"},
    {MenuKind::Item, "mnuHorseCharges", "mnuChargeHorseMany", "Single Charge to Many &Horses"},
    {MenuKind::Item, "mnuHorseCharges", "mnuHorseRecurring", "&Recurring Charges"},
    {MenuKind::Item, "mnuDebtors", "mnuCreditHorseSingle", "Horse Credits"},
    {MenuKind::Item, "mnuDebtors", "mnuBankStatement", "&Bank Statement"},
    {MenuKind::Separator, "mnuDebtors", "sepDebtors1", "-"},
    {MenuKind::Item, "mnuDebtors", "mnuProcessInterest", "&Process Interest Charges"},
    {MenuKind::Separator, "mnuDebtors", "sepDebtors2", "-"},
    {MenuKind::Menu, "mnuDebtors", "mnuInvoices", "&Invoices"},
    {MenuKind::Item, "mnuInvoices", "mnuInvoiceOwner", "&Owner Invoices"},
    {MenuKind::Item, "mnuInvoices", "mnuInvoiceHorse", "&Horse Invoices"},
    {MenuKind::Separator, "mnuDebtors", "sepDebtorsMonthEnd", "-"},
    {MenuKind::Item, "mnuDebtors", "mnuMonthEnd", "&Month End"},
    {MenuKind::Separator, "mnuDebtors", "sepDebtorsAudit", "-"},
    {MenuKind::Item, "mnuDebtors", "mnuAuditTrail", "Audit &Trail"},

    {MenuKind::Menu, "", "mnuHealth", "&Health"},
    {MenuKind::Item, "mnuHealth", "mnuHealthFarrier", "&Farrier"},
    {MenuKind::Separator, "mnuHealth", "sepHealth1", "-"},
    {MenuKind::Item, "mnuHealth", "mnuHealthDeworming", "De&worming"},
    {MenuKind::Item, "mnuHealth", "mnuHealthImmunisation", "&Immunisation"},
    {MenuKind::Item, "mnuHealth", "mnuHealthDental", "&Dental"},
    {MenuKind::Separator, "mnuHealth", "sepHealth2", "-"},
    {MenuKind::Item, "mnuHealth", "mnuHealthManyHorses", "Health for &Many Horses"},

    {MenuKind::Menu, "", "mnuActivities", "&Activities"},
    {MenuKind::Menu, "mnuActivities", "mnuTrainer", "&Trainer"},
    {MenuKind::Item, "mnuTrainer", "mnuTrainingActivities", "Training &Activities"},
    {MenuKind::Menu, "mnuTrainer", "mnuDailyTraining", "&Daily Training"},
    {MenuKind::Item, "mnuDailyTraining", "mnuTrainingHorseActivities", "&Daily Training Report"},
    {MenuKind::Item, "mnuDailyTraining", "mnuTrainingHorseActivitiesMany",
     "Daily Training for &Many Horses"},
    {MenuKind::Menu, "mnuTrainer", "mnuForecastTraining", "&Forecast Training"},
    {MenuKind::Item, "mnuForecastTraining", "mnuTrainingHorseForecast",
     "&Forecast Training Report"},
    {MenuKind::Item, "mnuForecastTraining", "mnuTrainingHorseForecastMany",
     "Forecast Training for &Many Horses"},
    {MenuKind::Separator, "mnuTrainer", "sepTrainer1", "-"},
    {MenuKind::Menu, "mnuTrainer", "mnuFeedLeavings", "Horse Feed and &Leavings"},
    {MenuKind::Item, "mnuFeedLeavings", "mnuTrainingHorseLeavings",
     "Feed and Leavings for &One Horse"},
    {MenuKind::Item, "mnuFeedLeavings", "mnuTrainingHorseLeavingsMany",
     "Feed and Leavings for &Many Horses"},
    {MenuKind::Separator, "mnuTrainer", "sepTrainer2", "-"},
    {MenuKind::Item, "mnuTrainer", "mnuRacingHistory", "Ra&cing History"},
    {MenuKind::Separator, "mnuTrainer", "sepTrainer3", "-"},
    {MenuKind::Item, "mnuTrainer", "mnuTrainingReportConsole", "Trainer &Report Console"},
    {MenuKind::Separator, "mnuActivities", "sepTrainerBreeder", "-"},
    {MenuKind::Menu, "mnuActivities", "mnuBreeder", "&Breeder"},
    {MenuKind::Item, "mnuBreeder", "mnuBreeding", "&Breeding"},
    {MenuKind::Item, "mnuBreeder", "mnuBreedingStallion", "&Stallion"},
    {MenuKind::Item, "mnuBreeder", "mnuBreedingStallion2", "Stallion NEW"},
    {MenuKind::Separator, "mnuBreeder", "sepBreeder1", "-"},
    {MenuKind::Item, "mnuBreeder", "mnuBreedingReportConsole", "Breeder &Report Console"},

    {MenuKind::Menu, "", "mnuReports", "&Reports"},
    {MenuKind::Item, "mnuReports", "mnuReportConsole", "&Current Month"},
    {MenuKind::Separator, "mnuReports", "sepReports1", "-"},
    {MenuKind::Item, "mnuReports", "mnuReportHistoryConsole", "&Accounting History"},
    {MenuKind::Separator, "mnuReports", "sepReports2", "-"},
    {MenuKind::Item, "mnuReports", "mnuReportConsoleHorseSelection", "&Horse Selection Report"},

    {MenuKind::Menu, "", "mnuSetup", "&Setup"},
    {MenuKind::Item, "mnuSetup", "mnuCompanyDetails", "&Company Details"},
    {MenuKind::Item, "mnuSetup", "mnuSystemDetails", "&Interest Rate"},
    {MenuKind::Item, "mnuSetup", "mnuDatabaseConnection", "&Database Connection"},
    {MenuKind::Item, "mnuSetup", "mnuEmailSetup", "&E-mail"},
    {MenuKind::Separator, "mnuSetup", "sepSetup1", "-"},
    {MenuKind::Item, "mnuSetup", "mnuUsers", "&Users"},

    {MenuKind::Menu, "", "mnuWindow", "&Window"},
    {MenuKind::Item, "mnuWindow", "mnuTileVertically", "Tile &Vertically"},
    {MenuKind::Item, "mnuWindow", "mnuTileHorizontally", "Tile &Horizontally"},
    {MenuKind::Item, "mnuWindow", "mnuCascade", "&Cascade"},
    {MenuKind::Item, "mnuWindow", "mnuArrangeIcons", "&Arrange Icons"},

    {MenuKind::Menu, "", "mnuHelp", "He&lp"},
    {MenuKind::Item, "mnuHelp", "mnuUserGuide", "&User Guide"},

    {MenuKind::Menu, "", "mnuAbout", "Abou&t"},
    {MenuKind::Item, "mnuAbout", "mnuAboutKelvo", "&About Kelvo 2011"},
};

// The question of the legacy-import offer (start-up and the hidden "Import").
inline constexpr const char* kImportQuestion =
    "Horses will be imported.\r\nThis option is not available in the program and can only be used "
    "here.\r\nDo you want to import horses from an existing DOS version of Kelvo? ";

// Racing History has no window yet: the menu item says so.
inline constexpr const char* kRacingHistoryMessage =
    "Racing History is not available in this version. Record a horse's races in the Notes of its "
    "Horse Details.";

}  // namespace kelvo
