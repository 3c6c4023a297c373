/*
 * Turns the keys of horses that got nothing into names by searching the list's rows, then shows
 * all the names in one message.
 */
#include "masterdata/ui/HorsesGone.h"

#include <QStringList>

#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/Horses.h"

namespace kelvo {

void TellHorsesGone(QWidget* parent, const SortableList* list, int nameColumn,
                    const std::vector<qint64>& gone) {
    if (gone.empty()) {
        return;
    }
    QStringList names;
    for (qint64 horse : gone) {
        // Linear search for each key; the first matching row gives the name, and a key with no row
        // adds no name.
        for (int i = 0; i < list->count(); ++i) {
            if (SortableList::rowKey(list->row(i)).toLongLong() == horse) {
                names << list->row(i)->text(nameColumn);
                break;
            }
        }
    }
    prompter().info(parent, HorsesGoneText(names));
}

}  // namespace kelvo
