#pragma once
// The windows that write for many chosen horses tell which of them were
// deleted on another computer meanwhile.

#include <QtGlobal>
#include <vector>

class QWidget;

namespace kelvo {

class SortableList;

// After a write for many chosen horses: names to the user, from the list's
// name column, the horses deleted on another computer that got nothing
// (HorsesGoneText); nothing when there are none.
void TellHorsesGone(QWidget* parent, const SortableList* list, int nameColumn,
                    const std::vector<qint64>& gone);

}  // namespace kelvo
