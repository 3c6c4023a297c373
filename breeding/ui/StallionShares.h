#pragma once
// The shares of one stallion in one season: the "Shares" page of the stallion
// windows and the share dialog "Stallion Breeding" (BreedingStallionDetails).

#include <QDialog>
#include <QWidget>

#include "breeding/ui/StallionListPage.h"
#include "db/RecordStamp.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;
class SortableList;

class BreedingStallionDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kView = 2;
    static constexpr int kModify = 3;

    explicit BreedingStallionDetails(Database& db, QWidget* parent = nullptr);

    int g_DetailView = kAdd;
    qint64 g_BreedingStallionIR = 0;
    qint64 g_StallionID = 0;

    // Clears every box and loads the share g_BreedingStallionIR (when above 0).
    void InitForm();
    // What the caller writes into the locked boxes (season and number when adding).
    void setStallionName(const QString& name);
    void setNewShare(const QString& season, int share);

  private:
    void onAccept();

    Database& m_db;
    RecordStamp m_loaded;  // the share as opened
    QLineEdit* m_season;
    QLineEdit* m_stallion;
    QLineEdit* m_shareNum;
    QLineEdit* m_holder;
    QLineEdit* m_mareName;
    QLineEdit* m_mareSire;
    QLineEdit* m_mareDam;
    QLineEdit* m_owner;
    QLineEdit* m_phone;
    QLineEdit* m_fax;
    QLineEdit* m_address[5];
    QCheckBox* m_signed;
    QPushButton* m_accept;
    QString m_lastService;
};

// The shares list.
class StallionSharesPage : public StallionListPage {
    Q_OBJECT
  public:
    // olderForm: the list without "Signed Contract" and "&Add" always asking
    // for one extra share (the modal window's page).
    StallionSharesPage(Database& db, bool olderForm, QWidget* parent = nullptr);

    // Asks for the number of shares of a stallion without shares and creates
    // them; false (after "Invalid number of shares!" when the answer was no
    // number) when none were created.
    bool createShares();

  private:
    void fillRows() override;
    void onAdd() override;
    void onOpen(bool modify) override;
    void onDelete() override;
    void addExtraShare(int count);

    bool m_olderForm;
};

}  // namespace kelvo
