/*
 * Appends the note stored under NOTE_ROLE, after two spaces, to the drawn text only; rows without
 * a note draw unchanged.
 */
#include "collections/NodeNoteDelegate.h"

namespace kelo::desktop {

void NodeNoteDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString note = index.data(NOTE_ROLE).toString();
    if (!note.isEmpty())
        option->text += QStringLiteral("  ") + note;
}

} // namespace kelo::desktop
