#pragma once
// "Stallion Breeding": one stallion's shares and bookings for a season.
// BreedingStallion2 is the child window with the "Shares" and "Bookings"
// pages; BreedingStallion is the modal window that offers the shares page
// behind a selection page.

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kelvo {

class Database;
class StallionBookingsPage;
class StallionSharesPage;

class BreedingStallion2 : public QWidget {
    Q_OBJECT
  public:
    explicit BreedingStallion2(Database& db, QWidget* parent = nullptr);

    // Fills the stallion list (first selected) and, when that stallion has
    // shares in the season, the shares list.
    void InitForm();
    // Shows the current page again with fresh data ("Refresh").
    void refresh();

    StallionSharesPage* sharesPage() const { return m_shares; }
    StallionBookingsPage* bookingsPage() const { return m_bookings; }

  private:
    void showPage(int index, bool tellNoShares);

    Database& m_db;
    QComboBox* m_stallion;
    QLineEdit* m_season;
    QTabWidget* m_tabs;
    StallionSharesPage* m_shares;
    StallionBookingsPage* m_bookings;
};

class BreedingStallion : public QDialog {
    Q_OBJECT
  public:
    explicit BreedingStallion(Database& db, QWidget* parent = nullptr);

    void InitForm();
    StallionSharesPage* sharesPage() const { return m_shares; }

  private:
    void onNext();
    void onBack();

    Database& m_db;
    QStackedWidget* m_stack;
    QComboBox* m_stallion;
    QLineEdit* m_season;
    StallionSharesPage* m_shares;
    QPushButton* m_next;
    QPushButton* m_back;
};

}  // namespace kelvo
