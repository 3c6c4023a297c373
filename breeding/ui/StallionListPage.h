#pragma once
// A page of the stallion windows: one list of the stallion's rows for a
// season with "&Add", "&View" (also a double click), "&Modify" and "&Delete".

#include <QStringList>
#include <QWidget>
#include <vector>

namespace kelvo {

class Database;
class SortableList;

class StallionListPage : public QWidget {
    Q_OBJECT
  public:
    void setStallion(qint64 stallionIR, const QString& name, const QString& season);
    // Fills the list again, keeping the selected row.
    void reload();
    SortableList* list() const { return m_list; }

  protected:
    // The buttons are named buttonPrefix + "Add", "View", "Modify", "Delete".
    StallionListPage(Database& db, const char* pageName, const char* listName,
                     const char* buttonPrefix, const QStringList& columns,
                     const std::vector<int>& widths, QWidget* parent);
    virtual void fillRows() = 0;
    virtual void onAdd() = 0;
    virtual void onOpen(bool modify) = 0;
    virtual void onDelete() = 0;

    Database& m_db;
    qint64 m_stallionIR = 0;
    QString m_stallionName;
    QString m_season;
    SortableList* m_list;
};

}  // namespace kelvo
