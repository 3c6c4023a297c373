#pragma once
// The bookings of a stallion for the mares of its shares in one season: the
// "Bookings" page of "Stallion Breeding" and the booking dialog "Stallion
// Bookings" (BreedingStallionBookings).

#include <QDialog>
#include <QWidget>

#include "breeding/Stallion.h"
#include "breeding/ui/StallionListPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;
class DateField;
class SortableList;
class TimeBoxes;

class BreedingStallionBookings : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kView = 2;
    static constexpr int kModify = 3;

    explicit BreedingStallionBookings(Database& db, QWidget* parent = nullptr);

    int g_DetailView = kAdd;
    qint64 g_BreedingStallionBookingsIR = 0;
    qint64 g_StallionID = 0;
    QString g_Stallion;
    QString g_Season;

    void InitForm();
    // The share picked in the share number list (0: none).
    qint64 shareKey() const { return m_share ? m_share->shareIR : 0; }

  private:
    void onShare(int index);
    void onAccept();

    Database& m_db;
    RecordStamp m_loaded;  // the booking as opened
    std::vector<StallionShare> m_shares;
    std::optional<StallionShare> m_share;
    QLineEdit* m_season;
    QLineEdit* m_stallion;
    QComboBox* m_shareNumber;
    DateField* m_date;
    TimeBoxes* m_time;
    QComboBox* m_bookedFor;
    QCheckBox* m_finished;
    QCheckBox* m_successful;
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
    QLineEdit* m_lastService;
    QPushButton* m_accept;
};

// The bookings list.
class StallionBookingsPage : public StallionListPage {
    Q_OBJECT
  public:
    explicit StallionBookingsPage(Database& db, QWidget* parent = nullptr);

  private:
    void fillRows() override;
    void onAdd() override;
    void onOpen(bool modify) override;
    void onDelete() override;
};

}  // namespace kelvo
